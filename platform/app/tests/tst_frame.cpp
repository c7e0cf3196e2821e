/*
 * Exercises the path of an exception from an event handler through guard() to a custom handler or
 * the default box, and also the wait cursor and window ownership. Most of the error tests put a
 * ScriptedDialogs in place first, which records the boxes asked for instead of opening them. One
 * test opens a real QMessageBox to check the same call with Qt behind it. The tests share the
 * LibraryApplication singleton, so its handler is reset after each one.
 */
#include "app/abort.h"
#include "app/dialogs.h"
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "app/waitcursor.h"
#include "tests/support/scripteddialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using app::LibraryApplication;

// The application object, the guard around event handlers, the dialog seam
// and the wait cursor.
class tst_Frame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void guardRoutesExceptions_data();
    void guardRoutesExceptions();
    void defaultHandlingShowsPlainErrorBox();
    void failingHandlerKeepsBothMessages();
    void guardedConnectionPassesSender();
    void realMessageBoxAnswersThroughSeam();
    void waitCursorRestoresOnEveryPath();
    void ownedWindowsAndRelease();
};

void tst_Frame::cleanup()
{
    // QTest runs this after each test and each data row. The handler set in
    // guardRoutesExceptions() refers to that function's locals, so it must not outlive them.
    LibraryApplication::instance().clearExceptionHandler();
}

void tst_Frame::guardRoutesExceptions_data()
{
    QTest::addColumn<int>("kind"); // 0 none, 1 abort, 2 error
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("handled");
    QTest::newRow("no exception") << 0 << true << QString();
    QTest::newRow("silent abort shows nothing") << 1 << false << QString();
    QTest::newRow("error reaches the handler") << 2 << false << QStringLiteral("falhou");
}

void tst_Frame::guardRoutesExceptions()
{
    QFETCH(int, kind);
    QFETCH(bool, completed);
    QFETCH(QString, handled);
    ScriptedDialogs dialogs;
    QString seen;
    QObject *seenSender = nullptr;
    LibraryApplication::instance().setExceptionHandler(
        [&](QObject *sender, const std::exception &e) {
            seen = QString::fromUtf8(e.what());
            seenSender = sender;
        });
    QObject sender;
    const bool done = app::guard(&sender, [&] {
        // Kind 0 passes both conditions and completes, so guard() returns true; 1 and 2 leave by
        // an exception, so it returns false.
        if (kind == 1)
            app::abort();
        if (kind == 2)
            throw std::runtime_error("falhou");
    });
    QCOMPARE(done, completed);
    QCOMPARE(seen, handled);
    // The sender is compared just where the handler is expected to run; in the other rows it stays
    // null.
    if (!handled.isEmpty())
        QCOMPARE(seenSender, &sender);
    // An installed handler replaces the default box, so no dialog is expected even in the error
    // row.
    QVERIFY(dialogs.shown.isEmpty());
}

void tst_Frame::defaultHandlingShowsPlainErrorBox()
{
    ScriptedDialogs dialogs;
    // No handler is installed here, so the error passes from guard() through handleException() to
    // showDefault().
    app::guard(nullptr, [] { throw std::runtime_error("Sem conexão"); });
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Sem conexão")});
    QCOMPARE(dialogs.shown.first().icon, app::Dialogs::Icon::Critical);
}

void tst_Frame::failingHandlerKeepsBothMessages()
{
    ScriptedDialogs dialogs;
    LibraryApplication::instance().setExceptionHandler(
        [](QObject *, const std::exception &) { throw std::runtime_error("tradução falhou"); });
    // The handler throws while reporting, so report() joins both texts, the handler's first, then
    // a blank line and the original, and shows them in a single box.
    app::guard(nullptr, [] { throw std::runtime_error("erro original"); });
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown.first().text.contains(QStringLiteral("erro original")));
    QVERIFY(dialogs.shown.first().text.contains(QStringLiteral("tradução falhou")));
    // A handler that failed stays installed for later errors.
    QVERIFY(LibraryApplication::instance().hasExceptionHandler());
}

class Receiver : public QObject
{
public:
    QObject *clickedBy = nullptr;
    void B_SairClick(QObject *sender)
    {
        // The sender is stored before the throw, so the test can check both the argument passed
        // and the error shown.
        clickedBy = sender;
        throw std::runtime_error("depois do clique");
    }
};

void tst_Frame::guardedConnectionPassesSender()
{
    ScriptedDialogs dialogs;
    Receiver receiver;
    QPushButton button;
    // The adapter takes no arguments, so the signal's checked flag is dropped, and the button
    // reaches the handler as the captured sender.
    connect(&button, &QPushButton::clicked, &receiver,
            app::guarded(&receiver, &Receiver::B_SairClick, &button));
    button.click();
    QCOMPARE(receiver.clickedBy, &button);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("depois do clique")});
}

void tst_Frame::realMessageBoxAnswersThroughSeam()
{
    // The real seam: a modal box in the event loop, answered by a click.
    QTimer::singleShot(0, [] {
        // Runs inside the box's own event loop; the timer is set first because messageBox() does
        // not return until a button is clicked.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral(".:: Advertência ::."));
        // Answers No although Yes is the default button, so the result must come from the click.
        box->button(QMessageBox::No)->click();
    });
    const auto answer = app::dialogs().messageBox(
        nullptr, QStringLiteral(".:: Advertência ::."), QStringLiteral("Substituir?"),
        app::Dialogs::Icon::Question, app::Dialogs::Yes | app::Dialogs::No, app::Dialogs::Yes);
    QCOMPARE(answer, app::Dialogs::No);
}

void tst_Frame::waitCursorRestoresOnEveryPath()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    try {
        app::WaitCursor wait;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Unwinding destroys the WaitCursor before the catch block is entered.
        throw std::runtime_error("falha");
    } catch (const std::exception &) {
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_Frame::ownedWindowsAndRelease()
{
    LibraryApplication &app = LibraryApplication::instance();
    QVERIFY(!app.ensureGuiApplication()); // the test's QApplication is the host's
    // QPointer turns null when its widget is deleted, which is how the checks below see the
    // deletion.
    QPointer<QWidget> kept = new QWidget;
    QPointer<QWidget> released = new QWidget;
    app.own(kept);
    app.own(released);
    app.release(released);
    // Gone at once, not at a later turn of an event loop the library may
    // never see again.
    QVERIFY(!released);
    QVERIFY(app.ownedWindows().contains(kept.data()));
    app.destroyWindows();
    QVERIFY(!kept);
}

QTEST_MAIN(tst_Frame)
#include "tst_frame.moc"
