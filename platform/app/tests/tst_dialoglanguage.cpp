/*
 * Checks that the library's boxes, Qt's translated texts and the save dialog follow the
 * dispatcher's active language. The boxes and the dialog run modally and block their caller, so
 * each test sets a timer before the call; its callback reads the window from inside the modal
 * loop, then closes it so that the call returns. The dispatchers are local to the tests, which
 * ends their effect with the scope.
 */
#include "app/dialogs.h"
#include "i18n/langdispatcher.h"
#include "i18n/qttranslations.h"
#include "regional/regionalsettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The library's boxes and Qt's own dialogs in the language of the
// application's dispatcher.
class tst_DialogLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesSpeakTheLanguage_data();
    void boxesSpeakTheLanguage();
    void qtDialogsFollowTheLanguage();
    void saveDialogSpeaksTheLanguage_data();
    void saveDialogSpeaksTheLanguage();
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
    // 7 is none of the numbers in the rows above; the texts expected are those of row 1.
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
    // Must be called before the box is shown, because the box blocks until answered. `which` is
    // captured by copy: the callback runs after this lambda has returned, when its parameter is
    // gone. The strings captured by reference belong to the test and are still alive.
    const auto answer = [&](QList<QMessageBox::StandardButton> which) {
        QTimer::singleShot(0, [&, which] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownTitle = box->windowTitle();
            for (QMessageBox::StandardButton button : which)
                shownButtons << box->button(button)->text();
            // The click ends the box's modal loop; without it the call under test would not
            // return.
            box->button(which.first())->click();
        });
    };
    answer({QMessageBox::Ok});
    app::showError(QStringLiteral("falhou"));
    // Compared before the second box is shown, whose callback overwrites shownTitle with its own
    // title.
    QCOMPARE(shownTitle, title);
    answer({QMessageBox::Yes, QMessageBox::No});
    app::dialogs().messageBox(nullptr, QStringLiteral(".:: Advertência ::."),
                              QStringLiteral("Substituir?"), app::Dialogs::Icon::Question,
                              app::Dialogs::Yes | app::Dialogs::No, app::Dialogs::Yes);
    // The list has grown over both boxes, OK from the first, then Yes and No from the second,
    // which is the order of the data column: "OK", "&Sí", "&No" for language 2.
    QCOMPARE(shownButtons, buttons);
}

// Qt's own dialogs (print set-up, files) speak the language too, until the
// dispatcher goes at unload.
void tst_DialogLanguage::qtDialogsFollowTheLanguage()
{
    // A lambda, so that each call looks the text up again with the translators installed at that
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
        // Goes back to a language whose translation differs from the source text, so the checks
        // after the block would notice a translator left behind.
        dispatcher.setActiveLanguage(1);
    }
    QCOMPARE(i18n::QtTranslations::installed(), QString());
    QCOMPARE(saveAs(), QStringLiteral("Save As"));
    QCOMPARE(i18n::LangDispatcher::uiLanguage(), 1);
}

void tst_DialogLanguage::saveDialogSpeaksTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("folder");
    QTest::newRow("Portuguese") << 1 << QStringLiteral("Pasta");
    QTest::newRow("Spanish") << 2 << QStringLiteral("Carpeta");
    QTest::newRow("English") << 3 << QStringLiteral("Folder");
}

// The real save dialog: a folder's type in the language, its date in the
// regional settings, and every column as wide as what it shows.
void tst_DialogLanguage::saveDialogSpeaksTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, folder);
    // The same regional settings serve every row, so the date expected does not vary with the
    // language.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
    i18n::LangDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    QTemporaryDir dir;
    // This folder and the file below make the two rows that the poll waits for.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("entrada")));
    QFile file(dir.filePath(QStringLiteral("planilha de inventário.xlsx")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime modified = QFileInfo(dir.filePath(QStringLiteral("entrada"))).lastModified();

    QStringList folderRow;
    QStringList cut;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    // The folder is read after the dialog opens, so the state is sampled every 20 ms; a tick that
    // finds no dialog, no view or no model waits for the next.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *view = dialog ? dialog->findChild<QTreeView *>(QStringLiteral("treeView")) : nullptr;
        if (!view || !view->model())
            return;
        const QAbstractItemModel *model = view->model();
        const QModelIndex root = view->rootIndex();
        QHeaderView *header = view->header();
        const auto cutColumns = [&] {
            QStringList found;
            for (int column = 0; column < header->count(); ++column) {
                // The wider of contents and caption counts: with contents of 90, a caption of 70
                // and a section of 80, the column is reported as cut. The cast is needed because
                // QTreeView makes sizeHintForColumn() protected, while its base class has it
                // public.
                const int needed =
                    qMax(static_cast<QAbstractItemView *>(view)->sizeHintForColumn(column),
                         header->sectionSizeHint(column));
                if (header->sectionSize(column) < needed)
                    found << model->headerData(column, Qt::Horizontal).toString();
            }
            if (header->length() > view->viewport()->width())
                found << QStringLiteral("(wider than the view)");
            return found;
        };
        // Goes on once both rows are in and no column is cut. If a column is still cut after 3000
        // ms it goes on as well, so the test fails with the names of the columns.
        if (model->rowCount(root) < 2 || (!cutColumns().isEmpty() && waited.elapsed() < 3000))
            return;
        // Stopped first, so that no later tick adds a second set of cells to folderRow.
        poll.stop();
        for (int row = 0; row < model->rowCount(root); ++row) {
            if (model->index(row, 0, root).data().toString() != u"entrada")
                continue;
            for (int column = 0; column < model->columnCount(root); ++column)
                folderRow << model->index(row, column, root).data().toString();
        }
        cut = cutColumns();
        dialog->reject();
    });
    poll.start(20);
    app::Dialogs::SaveFile request;
    request.fileName = dir.filePath(QStringLiteral("dados"));
    app::dialogs().saveFileName(nullptr, request);

    // Checked first because the lines below index cells 2 and 3; a failed QCOMPARE leaves the
    // function.
    QCOMPARE(folderRow.size(), 4);
    QCOMPARE(folderRow[2], folder);
    // A folder changed on 5 March 2024 at 14:07 must read "05/03/2024 14:07".
    QCOMPARE(folderRow[3], modified.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
}

QTEST_MAIN(tst_DialogLanguage)
#include "tst_dialoglanguage.moc"
