/*
 * Checks the language of message boxes and of Qt's own dialogs. Both tests create a
 * LangDispatcher, set its language number and compare the captions with the expected ones. The
 * data-driven test opens real boxes and answers them from a timer, while the other looks up one Qt
 * string without opening a dialog.
 */
#include "app/dialogs.h"
#include "i18n/langdispatcher.h"
#include "i18n/qttranslations.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The library's boxes and Qt's own dialogs in the language of the
// application's dispatcher.
class tst_DialogLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesSpeakTheLanguage_data();
    void boxesSpeakTheLanguage();
    void qtDialogsFollowTheLanguage();
};

void tst_DialogLanguage::boxesSpeakTheLanguage_data()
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
    // No language has the number 7 in this table, so the row expects the same captions as language
    // 1.
    QTest::newRow("unknown number speaks Portuguese")
        << 7 << QStringLiteral("Erro")
        << QStringList{QStringLiteral("OK"), QStringLiteral("&Sim"), QStringLiteral("&Não")};
}

// The real boxes: the standard captions and every button in the language
// of the application's dispatcher, not in Qt's English.
void tst_DialogLanguage::boxesSpeakTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    i18n::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);

    QString shownTitle;
    QStringList shownButtons;
    // Has to be called before the box opens: the box blocks in its own event loop, and the zero
    // timer fires inside that loop. The button list is captured by copy because the timer runs
    // after this lambda has returned.
    const auto answer = [&](QList<QMessageBox::StandardButton> which) {
        QTimer::singleShot(0, [&, which] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownTitle = box->windowTitle();
            for (QMessageBox::StandardButton button : which)
                shownButtons << box->button(button)->text();
            // Clicking the first button listed closes the box and lets the blocked call return.
            box->button(which.first())->click();
        });
    };
    answer({QMessageBox::Ok});
    app::showError(QStringLiteral("falhou"));
    QCOMPARE(shownTitle, title);
    answer({QMessageBox::Yes, QMessageBox::No});
    app::dialogs().messageBox(nullptr, QStringLiteral(".:: Advertência ::."),
                              QStringLiteral("Substituir?"), app::Dialogs::Icon::Question,
                              app::Dialogs::Yes | app::Dialogs::No, app::Dialogs::Yes);
    // The captions pile up over both boxes: OK from the first, then Yes and No from the second,
    // which is the order of the "buttons" column.
    QCOMPARE(shownButtons, buttons);
}

// Qt's own dialogs (print set-up, files) speak the language too, until the
// dispatcher goes at unload.
void tst_DialogLanguage::qtDialogsFollowTheLanguage()
{
    // The lookup runs anew at each call, so it follows the translators installed at that moment.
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
        // Goes back to Portuguese before the dispatcher is destroyed. Had it stayed at English,
        // "Save As" would be expected below whether or not the translation was removed.
        dispatcher.setActiveLanguage(1);
    }
    QCOMPARE(i18n::QtTranslations::installed(), QString());
    QCOMPARE(saveAs(), QStringLiteral("Save As"));
    // With the dispatcher gone, the language falls back to 1.
    QCOMPARE(i18n::LangDispatcher::uiLanguage(), 1);
}

QTEST_MAIN(tst_DialogLanguage)
#include "tst_dialoglanguage.moc"
