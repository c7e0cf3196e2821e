/*
 * Tests how exceptions from event handlers are routed to a handler or an error box, which language
 * the boxes speak, and how the wait cursor and owned windows are released. Tests of error routing
 * put a ScriptedDialogs on the stack and read from it which boxes were shown. Tests of the real
 * boxes queue a zero timer first, which answers the modal box from inside its own event loop. The
 * exception handler belongs to the single application instance, so it is cleared after each test.
 */
#include "abort.h"
#include "dialogs.h"
#include "guard.h"
#include "langdispatcher.h"
#include "libraryapplication.h"
#include "qttranslations.h"
#include "scripteddialogs.h"
#include "waitcursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

using frame::LibraryApplication;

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
    void boxesSpeakTheLanguage_data();
    void boxesSpeakTheLanguage();
    void qtDialogsFollowTheLanguage();
    void waitCursorRestoresOnEveryPath();
    void ownedWindowsAndDeferredRelease();
};

// Qt Test runs this after each test function and data row. The handler set in
// guardRoutesExceptions captures locals by reference, so it must not outlive that call.
void tst_Frame::cleanup()
{
    LibraryApplication::instance().clearExceptionHandler();
}

void tst_Frame::guardRoutesExceptions_data()
{
    QTest::addColumn<int>("kind"); // 0 none, 1 abort, 2 error
    QTest::addColumn<bool>("completed");
    QTest::addColumn<QString>("handled");
    QTest::newRow("no exception") << 0 << true << QString();
    // An abort still makes guard() return false, but neither the handler nor a box hears of it.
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
    // While a handler is set it takes the place of the error box, which is why no box may appear
    // in any row, not even for kind 2.
    LibraryApplication::instance().setExceptionHandler(
        [&](QObject *sender, const std::exception &e) {
            seen = QString::fromUtf8(e.what());
            seenSender = sender;
        });
    QObject sender;
    const bool done = frame::guard(&sender, [&] {
        if (kind == 1)
            frame::abort();
        if (kind == 2)
            throw std::runtime_error("falhou");
    });
    QCOMPARE(done, completed);
    QCOMPARE(seen, handled);
    // In the other rows the handler never runs and seenSender stays null.
    if (!handled.isEmpty())
        QCOMPARE(seenSender, &sender);
    QVERIFY(dialogs.shown.isEmpty());
}

void tst_Frame::defaultHandlingShowsPlainErrorBox()
{
    ScriptedDialogs dialogs;
    // No handler is set here, so the error goes to the box. The accented text also checks that
    // what() is read as UTF-8.
    frame::guard(nullptr, [] { throw std::runtime_error("Sem conexão"); });
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Sem conexão")});
    QCOMPARE(dialogs.shown.first().icon, frame::Dialogs::Icon::Critical);
}

void tst_Frame::failingHandlerKeepsBothMessages()
{
    ScriptedDialogs dialogs;
    // The handler fails while handling an error. Its exception must not leave guard(), and both
    // texts must share one box so that the first error is not lost.
    LibraryApplication::instance().setExceptionHandler(
        [](QObject *, const std::exception &) { throw std::runtime_error("tradução falhou"); });
    frame::guard(nullptr, [] { throw std::runtime_error("erro original"); });
    QCOMPARE(dialogs.shown.size(), 1);
    QVERIFY(dialogs.shown.first().text.contains(QStringLiteral("erro original")));
    QVERIFY(dialogs.shown.first().text.contains(QStringLiteral("tradução falhou")));
    // A handler that threw stays installed and would get the next error too.
    QVERIFY(LibraryApplication::instance().hasExceptionHandler());
}

class Receiver : public QObject
{
public:
    QObject *clickedBy = nullptr;
    void B_SairClick(QObject *sender)
    {
        // Stored before the throw, so the test can check both the sender and the error box after
        // one click.
        clickedBy = sender;
        throw std::runtime_error("depois do clique");
    }
};

void tst_Frame::guardedConnectionPassesSender()
{
    ScriptedDialogs dialogs;
    Receiver receiver;
    QPushButton button;
    // clicked() carries a bool, while the handler wants the sender, so guarded() is given the
    // button to pass on. It also keeps the exception from travelling through Qt's signal delivery,
    // which does not support that.
    connect(&button, &QPushButton::clicked, &receiver,
            frame::guarded(&receiver, &Receiver::B_SairClick, &button));
    button.click();
    QCOMPARE(receiver.clickedBy, &button);
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("depois do clique")});
}

void tst_Frame::realMessageBoxAnswersThroughSeam()
{
    // The real seam: a modal box in the event loop, answered by a click.
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral(".:: Advertência ::."));
        box->button(QMessageBox::No)->click();
    });
    const auto answer =
        frame::dialogs().messageBox(nullptr, QStringLiteral(".:: Advertência ::."),
                                    QStringLiteral("Substituir?"), frame::Dialogs::Icon::Question,
                                    frame::Dialogs::Yes | frame::Dialogs::No, frame::Dialogs::Yes);
    // Yes was the last argument of the call, so No can only come from the click.
    QCOMPARE(answer, frame::Dialogs::No);
}

void tst_Frame::boxesSpeakTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons"); // OK, Yes, No
    QTest::newRow("Portuguese") << 1 << QStringLiteral("Erro")
                                << QStringList{QStringLiteral("OK"), QStringLiteral("&Sim"),
                                               QStringLiteral("&Não")};
    QTest::newRow("Spanish") << 2 << QStringLiteral("Error")
                             << QStringList{QStringLiteral("OK"), QStringLiteral("&Sí"),
                                            QStringLiteral("&No")};
    QTest::newRow("English") << 3 << QStringLiteral("Error")
                             << QStringList{QStringLiteral("OK"), QStringLiteral("&Yes"),
                                            QStringLiteral("&No")};
    QTest::newRow("unknown number speaks Portuguese")
        << 7 << QStringLiteral("Erro")
        << QStringList{QStringLiteral("OK"), QStringLiteral("&Sim"), QStringLiteral("&Não")};
}

// The real boxes: the standard captions and every button in the language
// of the application's dispatcher, not in Qt's English.
void tst_Frame::boxesSpeakTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    i18n::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);

    QString shownTitle;
    QStringList shownButtons;
    // Must be called before the box opens, because the call that shows it blocks until it is
    // answered. The list is captured by value since the timer fires after this lambda has
    // returned.
    const auto answer = [&](QList<QMessageBox::StandardButton> which) {
        QTimer::singleShot(0, [&, which] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownTitle = box->windowTitle();
            for (QMessageBox::StandardButton button : which)
                shownButtons << box->button(button)->text();
            // Clicking closes the box, so the title and captions are read first.
            box->button(which.first())->click();
        });
    };
    answer({QMessageBox::Ok});
    frame::showError(QStringLiteral("falhou"));
    // Compared before the second box opens, which overwrites shownTitle with its own title.
    QCOMPARE(shownTitle, title);
    answer({QMessageBox::Yes, QMessageBox::No});
    frame::dialogs().messageBox(nullptr, QStringLiteral(".:: Advertência ::."),
                                QStringLiteral("Substituir?"), frame::Dialogs::Icon::Question,
                                frame::Dialogs::Yes | frame::Dialogs::No, frame::Dialogs::Yes);
    // The captions add up over both boxes: OK from the error, then Yes and No from the question.
    QCOMPARE(shownButtons, buttons);
}

// Qt's own dialogs (print set-up, files) speak the language too, until the
// dispatcher goes at unload.
void tst_Frame::qtDialogsFollowTheLanguage()
{
    // A lambda, so that each call looks the text up again under the translation installed at that
    // moment.
    const auto saveAs = [] { return QCoreApplication::translate("QFileDialog", "Save As"); };
    QCOMPARE(saveAs(), QStringLiteral("Save As"));
    {
        i18n::LangDispatcher dispatcher;
        dispatcher.setActiveLanguage(2);
        QCOMPARE(i18n::QtTranslations::installed(), QStringLiteral("qtbase_es"));
        QCOMPARE(saveAs(), QStringLiteral("Guardar como"));
        dispatcher.setActiveLanguage(1);
        QCOMPARE(i18n::QtTranslations::installed(), QStringLiteral("qtbase_pt_BR"));
        QCOMPARE(saveAs(), QStringLiteral("Salvar como"));
        dispatcher.setActiveLanguage(3);
        QCOMPARE(saveAs(), QStringLiteral("Save As"));
        // Back to a translated language before the dispatcher dies. After English, "Save As" would
        // be read below even if nothing had been removed.
        dispatcher.setActiveLanguage(1);
    }
    QCOMPARE(i18n::QtTranslations::installed(), QString());
    QCOMPARE(saveAs(), QStringLiteral("Save As"));
    QCOMPARE(i18n::LangDispatcher::uiLanguage(), 1);
}

void tst_Frame::waitCursorRestoresOnEveryPath()
{
    QVERIFY(!QGuiApplication::overrideCursor());
    try {
        // Declared inside the try block, so unwinding destroys it before the check after the
        // catch.
        frame::WaitCursor wait;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("falha");
    } catch (const std::exception &) {
    }
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_Frame::ownedWindowsAndDeferredRelease()
{
    LibraryApplication &app = LibraryApplication::instance();
    QVERIFY(!app.ensureGuiApplication()); // the test's QApplication is the host's
    // QPointer turns null when its widget is deleted, which lets the test see the moment of
    // deletion.
    QPointer<QWidget> kept = new QWidget;
    QPointer<QWidget> released = new QWidget;
    app.own(kept);
    app.own(released);
    app.release(released);
    QVERIFY(released); // still alive until pending events are handled
    // The test does not return to an event loop here, so the deferred deletion is delivered by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!released);
    QVERIFY(app.ownedWindows().contains(kept.data()));
    app.destroyWindows();
    // Unlike release(), destroyWindows() has deleted the window by the time it returns.
    QVERIFY(!kept);
}

QTEST_MAIN(tst_Frame)
#include "tst_frame.moc"
