/*
 * Drives the export dialog and its hidden print form with a test server, an open query and a
 * temporary folder, then checks the files written, the boxes shown and the programs started.
 * init() builds these anew for each test and sends exceptions caught by the event guard to
 * m_errors, which tests read after a click. Most tests use ScriptedDialogs, whose answers must be
 * queued before the click that needs them. One test lets the real boxes open and has BoxAnswerer
 * press their buttons from a timer.
 */
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "db/database.h"
#include "db/query.h"
#include "forms/printformlang.h"
#include "forms/speedbutton.h"
#include "forms/tf_print_form5.h"
#include "forms/u_relatorioexportar.h"
#include "office/openofficedesktop.h"
#include "report/label.h"
#include "report/report.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using app::LibraryApplication;

namespace {

// The report is a child of the dialog or form passed in, so the tests never delete it. One header
// label is all the content the PDF tests need.
report::Report *makeReport(QObject *parent)
{
    auto *report = new report::Report(parent);
    report->pageHeader()->setHeight(20);
    auto *title = report->pageHeader()->add<report::Label>(QStringLiteral("title"));
    title->setCaption(QStringLiteral("Relatório de teste"));
    title->setGeometry(0, 2, 150);
    return report;
}

// Four bytes are enough to tell a zip-based spreadsheet (PK, 3, 4) from a PDF (%PDF). A file that
// cannot be opened gives an empty array, so a missing file fails the comparison.
QByteArray head(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

// Objects released with deleteLater() go only when their event is handled. No event loop runs
// between the test's statements, so the events are sent by hand.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Compared character for character, including the space before the line break.
const QString question = QStringLiteral("Exportação concluída! \r\nDeseja visualizar a planilha?");

// Answers the real message boxes as they open, No where there is one and OK
// otherwise, and notes what each showed.
class BoxAnswerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QStringList buttons; // in the order OK, Yes, No, those it has
        QRect geometry;
        int titleWidth = 0; // the title's text in a bold title font
    };
    QList<Box> boxes;

    BoxAnswerer()
    {
        // A modal box blocks the click that opened it while its own event loop runs. The timer
        // fires inside that loop, which is how the box gets answered.
        connect(&m_poll, &QTimer::timeout, this, [this] { answer(); });
        m_poll.start(10);
    }

private:
    void answer()
    {
        // With no modal widget, or one that is not a message box or not yet visible, nothing
        // happens and the next tick looks again.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // The box is recorded before its button is pressed, because the press closes it.
        Box seen{box->windowTitle(), box->text(), {}, box->frameGeometry(), 0};
        QFont bold = box->font();
        bold.setBold(true);
        seen.titleWidth = QFontMetrics(bold).horizontalAdvance(seen.title);
        // Asking for the buttons in a fixed order makes the list independent of how the platform's
        // style arranges them. button() gives null for one the box lacks.
        for (QMessageBox::StandardButton which :
             {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No})
            if (QAbstractButton *button = box->button(which))
                seen.buttons << button->text();
        boxes << seen;
        // No wins where it exists, so an overwrite is declined and a finished spreadsheet is not
        // opened in a program.
        QAbstractButton *no = box->button(QMessageBox::No);
        (no ? no : box->button(QMessageBox::Ok))->click();
    }

    QTimer m_poll;
};

} // namespace

// The export dialog, and opening a finished spreadsheet in the office
// programs (stand-in programs on PATH that record their arguments).
class tst_FormsExportDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void componentsAndHiddenPrintForm();
    void emptyPathIsRefusedAndFocused();
    void saveExportsInTheChosenFormat_data();
    void saveExportsInTheChosenFormat();
    void folderButtonFillsThePath();
    void restoringKeepsTheChosenFormat();
    void altSIsTheExitButtons();
    void missingQueryOrReportIsAnError();
    void exportarRelatorioRunsTheDialogModally();
    void boxesOpenOverTheDialogInOneLanguage_data();
    void boxesOpenOverTheDialogInOneLanguage();
    void openingTheFinishedFile_data();
    void openingTheFinishedFile();
    void fileUrl_data();
    void fileUrl();

private:
    // Members are destroyed in reverse order, so the query goes before its database and the
    // database before the server whose handle it uses. cleanup() keeps the same order.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::Query> m_query;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_errors;
};

void tst_FormsExportDialog::init()
{
    m_errors.clear();
    // Exceptions raised in guarded handlers are collected here as text, so a test can assert that
    // there were none or compare their messages.
    LibraryApplication::instance().setExceptionHandler(
        [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
    m_server = std::make_unique<TestServer>();
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setDriverName(TestServer::driverName());
    m_database->setHandle(m_server->hostHandle());
    // A code kept as text and a weight, in a server table without constraints.
    m_server->run(QStringLiteral("INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"
                                 " (DOCUMENTO, CHAVE) VALUES ('00123', 1.5)"));
    // The query finds its database by name, so the string must match the one given to
    // setDatabaseName() above.
    m_query = std::make_unique<db::Query>(QStringLiteral("Data_Base"));
    m_query->setSqlText(QStringLiteral("SELECT DOCUMENTO AS CODIGO, CHAVE AS PESO"
                                       " FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    m_query->open();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_FormsExportDialog::cleanup()
{
    // The handler captures this object and is removed before anything is torn down.
    LibraryApplication::instance().clearExceptionHandler();
    // Forms still waiting for deletion may point at the query, so they go before it is released.
    flushDeferredDeletes();
    m_query.reset();
    m_database.reset();
    m_server.reset();
}

void tst_FormsExportDialog::componentsAndHiddenPrintForm()
{
    // Declared outside the block so that it can still be asked about the print form after the
    // dialog is gone.
    QPointer<TF_Print_Form5> printForm;
    {
        TF_RelatorioExportar dialog;
        QCOMPARE(dialog.objectName(), QStringLiteral("F_RelatorioExportar"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Exportar"));
        QCOMPARE(dialog.size(), QSize(489, 168));
        QCOMPARE(dialog.B_Localiza->text(), QStringLiteral("&Salvar"));
        QCOMPARE(dialog.B_Localiza->toolTip(), QStringLiteral("Salvar"));
        QVERIFY(dialog.b_detalhe->isHidden());
        QVERIFY(dialog.b_imprime->isHidden());
        QVERIFY(dialog.b_grafico->isHidden());
        QCOMPARE(dialog.Label1->text(), QStringLiteral("Formato"));
        QCOMPARE(dialog.Label11->text(), QStringLiteral("Caminho"));
        QCOMPARE(dialog.cxComboFormaExportar->count(), 2);
        QCOMPARE(dialog.cxComboFormaExportar->itemText(0), QStringLiteral("Excel"));
        QCOMPARE(dialog.cxComboFormaExportar->itemText(1), QStringLiteral("PDF"));
        QCOMPARE(dialog.b_arquivo->geometry(), QRect(413, 93, 20, 22));
        QCOMPARE(dialog.SaveDialog1.defaultSuffix, QStringLiteral("xlsx"));
        QVERIFY(dialog.SaveDialog1.filter.isEmpty());

        printForm = dialog.printForm();
        QVERIFY(printForm);
        QCOMPARE(F_Print_Form5, printForm.data());
        QVERIFY(!printForm->isVisible());

        // PDF is chosen before the dialog shows, so finding index 0 afterwards means that showing
        // it reset the format to Excel.
        dialog.cxComboFormaExportar->setCurrentIndex(1);
        dialog.show();
        QCOMPARE(dialog.cxComboFormaExportar->currentIndex(), 0);
    }
    // The print form's deletion may still be queued when the dialog's destructor returns, so the
    // queue is emptied before the check.
    flushDeferredDeletes();
    QVERIFY(!printForm);
}

void tst_FormsExportDialog::emptyPathIsRefusedAndFocused()
{
    ScriptedDialogs dialogs;
    TF_RelatorioExportar dialog;
    dialog.Q_Registro = m_query.get();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // focusWidget() is null while the application has no active window, so the focus check at the
    // end needs the activation to have happened.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The focus starts on another control; otherwise finding it on the path edit would show
    // nothing.
    dialog.cxComboFormaExportar->setFocus();

    dialog.B_Localiza->Click();

    // Comparing the whole list also checks that exactly one box appeared.
    QCOMPARE(dialogs.texts(),
             QStringList{QStringLiteral(
                 "Não foi informado o caminho para salvar o arquivo. Por favor, verifique!")});
    QCOMPARE(dialogs.shown[0].icon, app::Dialogs::Icon::Information);
    QCOMPARE(dialogs.shown[0].buttons, app::Dialogs::Buttons(app::Dialogs::Ok));
    QCOMPARE(QApplication::focusWidget(), dialog.caminho);
    QVERIFY(m_errors.isEmpty());
}

void tst_FormsExportDialog::saveExportsInTheChosenFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("signature");
    // The dialog's default suffix is xlsx, yet the name typed without one is kept: "dados" is
    // written as "dados".
    QTest::newRow("Excel uses the path as typed")
        << QStringLiteral("Excel") << QStringLiteral("dados") << QStringLiteral("dados")
        << QByteArray("PK\x03\x04");
    QTest::newRow("PDF appends the extension")
        << QStringLiteral("PDF") << QStringLiteral("relatorio") << QStringLiteral("relatorio.pdf")
        << QByteArray("%PDF");
    QTest::newRow("PDF appends it even after .pdf")
        << QStringLiteral("PDF") << QStringLiteral("relatorio.pdf")
        << QStringLiteral("relatorio.pdf.pdf") << QByteArray("%PDF");
    // The format box is editable, so its text can match neither item; such text takes the PDF
    // route.
    QTest::newRow("typed text matching no item exports PDF")
        << QStringLiteral("Planilha") << QStringLiteral("rel") << QStringLiteral("rel.pdf")
        << QByteArray("%PDF");
}

void tst_FormsExportDialog::saveExportsInTheChosenFormat()
{
    QFETCH(QString, format);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QByteArray, signature);
    ScriptedDialogs dialogs;
    // Answers the offer to open the spreadsheet, so no program starts. The PDF rows show a plain
    // notice instead of that question.
    dialogs.answers << app::Dialogs::No;
    TF_RelatorioExportar dialog;
    dialog.Q_Registro = m_query.get();
    dialog.ppRelatorio = makeReport(&dialog);
    dialog.show();
    // setEditText() leaves the current index at 0, the Excel item, so the PDF rows pass only when
    // the export goes by the text.
    dialog.cxComboFormaExportar->setEditText(format);
    dialog.caminho->setText(m_dir->filePath(typed));

    dialog.B_Localiza->Click();

    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    QCOMPARE(head(m_dir->filePath(written)), signature);
    // Listing the folder also catches a stray second file, such as "relatorio" beside
    // "relatorio.pdf".
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{written});
    // The expected message follows from the signature: a spreadsheet ends in the question, a PDF
    // in the success notice.
    QCOMPARE(dialogs.texts(), QStringList{signature.startsWith("PK")
                                              ? question
                                              : QStringLiteral("Relatório exportado com sucesso")});
    QVERIFY(dialog.isVisible());
}

void tst_FormsExportDialog::folderButtonFillsThePath()
{
    ScriptedDialogs dialogs;
    TF_RelatorioExportar dialog;
    const QString chosen = m_dir->filePath(QStringLiteral("escolhido.xlsx"));
    // One name is queued for two clicks: the first request takes it and the second finds none.
    dialogs.fileNames << chosen;

    dialog.b_arquivo->Click();
    QCOMPARE(dialog.caminho->text(), chosen);
    QCOMPARE(dialogs.saveRequests.size(), 1);
    QCOMPARE(dialogs.saveRequests[0].defaultSuffix, QStringLiteral("xlsx"));

    // Cancelled: the path stays.
    dialog.b_arquivo->Click();
    QCOMPARE(dialog.caminho->text(), chosen);
    QCOMPARE(dialogs.saveRequests.size(), 2);
}

void tst_FormsExportDialog::restoringKeepsTheChosenFormat()
{
    ScriptedDialogs dialogs;
    TF_RelatorioExportar dialog;
    dialog.Q_Registro = m_query.get();
    dialog.ppRelatorio = makeReport(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The choice has to follow show(), which sets the format back to Excel.
    dialog.cxComboFormaExportar->setCurrentIndex(1);

    // Restoring a minimised window can deliver a show event too, and that must not count as a new
    // showing that resets the format.
    dialog.showMinimized();
    dialog.showNormal();
    QCOMPARE(dialog.cxComboFormaExportar->currentIndex(), 1);
    dialog.caminho->setText(m_dir->filePath(QStringLiteral("restaurado")));
    dialog.B_Localiza->Click();
    QVERIFY(m_errors.isEmpty());
    // The .pdf name shows that the export used the kept format, not just that the box still
    // displayed it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             QStringList{QStringLiteral("restaurado.pdf")});

    // A new showing starts at "Excel" again.
    dialog.hide();
    dialog.show();
    QCOMPARE(dialog.cxComboFormaExportar->currentIndex(), 0);
}

// Both "&Salvar" and the exit button's "&Sair" claim Alt+S. The test fixes that the key closes the
// dialog and saves nothing.
void tst_FormsExportDialog::altSIsTheExitButtons()
{
    ScriptedDialogs dialogs;
    TF_RelatorioExportar dialog;
    dialog.Q_Registro = m_query.get();
    // With a query and a path in place, a save started by the key would leave a file or a box
    // behind, which the last two checks would catch.
    dialog.caminho->setText(m_dir->filePath(QStringLiteral("atalho.xlsx")));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Shortcuts are matched only in the active window, so the key must wait for the activation.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QTest::keyClick(dialog.caminho, Qt::Key_S, Qt::AltModifier);

    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void tst_FormsExportDialog::missingQueryOrReportIsAnError()
{
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("nada"));
    // guard() returns false when the call inside threw, and the exception's text goes to m_errors.
    QVERIFY(!app::guard(&form, [&] { form.exportar_excel(nullptr, path, 0); }));
    QVERIFY(!app::guard(&form, [&] { form.exportar_pdf(nullptr, path); }));
    // The messages come in the order of the two calls, one from each.
    QCOMPARE(m_errors, QStringList({QStringLiteral("No query to export"),
                                    QStringLiteral("No report to export")}));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
}

void tst_FormsExportDialog::exportarRelatorioRunsTheDialogModally()
{
    TF_Print_Form5 form;
    report::Report *report = makeReport(&form);
    QPointer<TF_RelatorioExportar> shown;
    QPointer<TF_Print_Form5> hidden;
    bool modal = false;
    bool handedOver = false;
    // The dialog's create handler processes pending events itself, so wait
    // for it to be on screen.
    QTimer poll;
    // exportar_relatorio() returns only after the dialog closes, so the dialog has to be examined
    // and closed from a timer running in its modal loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!F_RelatorioExportar || !F_RelatorioExportar->isVisible())
            return;
        // Stopped first, so that no later tick examines the dialog while it closes.
        poll.stop();
        shown = F_RelatorioExportar;
        // Results are kept in plain flags because the dialog is gone by the time they are
        // verified. A failing check inside the lambda would also leave only the lambda, not the
        // test.
        modal = shown->isModal();
        hidden = shown->printForm();
        handedOver = hidden && shown->Q_Registro == m_query.get() && shown->ppRelatorio == report &&
                     shown->NumeroTotalColunas == 7;
        shown->B_Sair->Click();
    });
    // Must start before the blocking call below, or nothing would ever close the dialog.
    poll.start(20);

    form.exportar_relatorio(m_query.get(), report, 7);

    QVERIFY(modal);
    QVERIFY(handedOver);
    // The dialog and its hidden print form are freed before the call returns.
    QVERIFY(!shown);
    QVERIFY(!hidden);
}

void tst_FormsExportDialog::boxesOpenOverTheDialogInOneLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("words"); // warning, information, OK, Yes, No
    // The print form's table gives the Portuguese the platform's own words.
    const QStringList english{QStringLiteral("Warning"), QStringLiteral("Information"),
                              QStringLiteral("OK"), QStringLiteral("&Yes"), QStringLiteral("&No")};
    QTest::newRow("Portuguese") << 1 << english;
    QTest::newRow("Spanish") << 2
                             << QStringList{QStringLiteral("Advertencia"),
                                            QStringLiteral("Información"), QStringLiteral("OK"),
                                            QStringLiteral("&Sí"), QStringLiteral("&No")};
    QTest::newRow("English") << 3 << english;
}

// The real boxes of one dialog: each opens over the dialog, wide enough for
// its caption, its title and buttons from the same table.
void tst_FormsExportDialog::boxesOpenOverTheDialogInOneLanguage()
{
    QFETCH(int, language);
    QFETCH(QStringList, words);
    const QString &warning = words[0];
    const QString &information = words[1];
    const QString &ok = words[2];
    const QString &yes = words[3];
    const QString &no = words[4];

    TF_RelatorioExportar dialog;
    dialog.Q_Registro = m_query.get();
    dialog.ppRelatorio = makeReport(&dialog);
    // The language is set on the hidden print form's table, which supplies the words for the
    // dialog's boxes.
    dialog.printForm()->siLang_F_Print_Form5->setActiveLanguage(language);
    // Moved away from the screen's corner, so a box opened at the top left instead of over the
    // dialog would fail the position check.
    dialog.move(400, 300);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // No ScriptedDialogs exists in this test, so real boxes open and this object must be alive
    // before the first save.
    BoxAnswerer answerer;

    const auto save = [&](const QString &format, const QString &path) {
        dialog.cxComboFormaExportar->setEditText(format);
        dialog.caminho->setText(path);
        dialog.B_Localiza->Click();
    };
    // Five saves give five boxes: no path, a new PDF, the same PDF again (an overwrite question
    // answered No), a spreadsheet, and a spreadsheet in a folder that does not exist.
    save(QStringLiteral("PDF"), QString());
    save(QStringLiteral("PDF"), m_dir->filePath(QStringLiteral("relatorio")));
    save(QStringLiteral("PDF"), m_dir->filePath(QStringLiteral("relatorio")));
    save(QStringLiteral("Excel"), m_dir->filePath(QStringLiteral("dados.xlsx")));
    save(QStringLiteral("Excel"), m_dir->filePath(QStringLiteral("nenhuma/pasta/dados.xlsx")));
    // The failed write is reported in a box and does not reach the exception handler.
    QVERIFY(m_errors.isEmpty());

    const struct
    {
        QString title;
        QStringList buttons;
    } expected[] = {
        {information, {ok}},                                       // no path
        {information, {ok}},                                       // PDF written
        {warning, {yes, no}},                                      // overwrite?
        {QStringLiteral(".:: Processo Concluído ::."), {yes, no}}, // spreadsheet written
        {information, {ok}},                                       // spreadsheet failed
    };
    // The count is checked first because the loop uses the box number as an index into the
    // expected table.
    QCOMPARE(answerer.boxes.size(), int(std::size(expected)));
    const QRect over = dialog.frameGeometry();
    for (int i = 0; i < answerer.boxes.size(); ++i) {
        // For the width check below, a title 180 pixels wide needs a box of at least 180 + 4 * 24
        // = 276 pixels.
        const BoxAnswerer::Box &box = answerer.boxes[i];
        const QString which = QStringLiteral("box %1: %2").arg(i + 1).arg(box.text);
        QVERIFY2(box.title == expected[i].title,
                 qPrintable(which + QStringLiteral(" / ") + box.title));
        QVERIFY2(box.buttons == expected[i].buttons,
                 qPrintable(which + QStringLiteral(" / ") + box.buttons.join(u' ')));
        QVERIFY2(over.contains(box.geometry.center()), qPrintable(which));
        // The caption beside a window icon and three title-bar buttons.
        QVERIFY2(box.geometry.width() >= box.titleWidth + 4 * 24, qPrintable(which));
    }
}

void tst_FormsExportDialog::openingTheFinishedFile_data()
{
    QTest::addColumn<QStringList>("programs"); // stand-ins put on PATH
    QTest::addColumn<QString>("setting");      // SUMARIO_SPREADSHEET_PROGRAM
    QTest::addColumn<QStringList>("recorded"); // program and arguments; "@" is the file
    QTest::addColumn<bool>("warned");

    // Both programs are present, so this row also fixes that localc is preferred to soffice.
    QTest::newRow("the spreadsheet program")
        << QStringList{QStringLiteral("localc"), QStringLiteral("soffice")} << QString()
        << QStringList{QStringLiteral("localc"), QStringLiteral("@")} << false;
    QTest::newRow("soffice --calc when localc is missing")
        << QStringList{QStringLiteral("soffice")} << QString()
        << QStringList{QStringLiteral("soffice"), QStringLiteral("--calc"), QStringLiteral("@")}
        << false;
    QTest::newRow("the configured program")
        << QStringList{QStringLiteral("planilha")} << QStringLiteral("planilha --view")
        << QStringList{QStringLiteral("planilha"), QStringLiteral("--view"), QStringLiteral("@")}
        << false;
    // The record tells the two uses of soffice apart: as the spreadsheet program it gets --calc
    // and a plain path, here a file URL alone.
    QTest::newRow("OpenOffice with a file URL when the spreadsheet program fails")
        << QStringList{QStringLiteral("soffice")} << QStringLiteral("programa-inexistente")
        << QStringList{QStringLiteral("soffice"), QStringLiteral("file:///@")} << false;
    QTest::newRow("neither: the warning") << QStringList{} << QString() << QStringList{} << true;
}

void tst_FormsExportDialog::openingTheFinishedFile()
{
    QFETCH(QStringList, programs);
    QFETCH(QString, setting);
    QFETCH(QStringList, recorded);
    QFETCH(bool, warned);

    QTemporaryDir bin;
    const QString record = bin.filePath(QStringLiteral("record.txt"));
    for (const QString &program : programs) {
        QFile script(bin.filePath(program));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"${0##*/}\" \"$@\" > '%1.tmp'\n"
                                    "/bin/mv '%1.tmp' '%1'\n")
                         .arg(record)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // PATH is replaced, not extended, so an office program installed on the machine cannot be
    // picked up.
    qputenv("PATH", QFile::encodeName(bin.path()));
    if (setting.isEmpty())
        qunsetenv("SUMARIO_SPREADSHEET_PROGRAM");
    else
        qputenv("SUMARIO_SPREADSHEET_PROGRAM", setting.toUtf8());
    struct Restore
    {
        QByteArray path;
        // Runs on every way out, including the early return of a failed check, so the changed
        // environment does not leak into later tests.
        ~Restore()
        {
            qputenv("PATH", path);
            qunsetenv("SUMARIO_SPREADSHEET_PROGRAM");
        }
    } restore{oldPath};

    ScriptedDialogs dialogs;
    // Yes makes the form try to open the file it has just written.
    dialogs.answers << app::Dialogs::Yes;
    TF_Print_Form5 form;
    const QString path = m_dir->filePath(QStringLiteral("dados.xlsx"));
    form.exportar_excel2(m_query.get(), path);

    if (warned) {
        // The question comes first and the warning second, once every attempt to start a program
        // has failed.
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown[1].caption, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(dialogs.shown[1].text,
                 QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\r\n"
                                "Verifique se algum destes softwares estão instalado!"));
        QCOMPARE(dialogs.shown[1].icon, app::Dialogs::Icon::Warning);
        return;
    }
    QCOMPARE(dialogs.texts(), QStringList{question});
    // The program runs as a separate process, so its record may appear some time after the call
    // has returned.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList got =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList expected;
    for (QString item : recorded)
        expected << item.replace(QStringLiteral("file:///@"), QStringLiteral("file://") + path)
                        .replace(QLatin1Char('@'), path);
    QCOMPARE(got, expected);
}

void tst_FormsExportDialog::fileUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");
    // A drive path has no leading slash, so three are put before it. The space and the accented
    // letter stay as they are, without percent encoding.
    QTest::newRow("backslashes become slashes")
        << QStringLiteral("C:\\Dados\\Meus Relatórios\\planilha.xlsx")
        << QStringLiteral("file:///C:/Dados/Meus Relatórios/planilha.xlsx");
    // The path already starts with a slash, so only two more are added.
    QTest::newRow("an absolute path from the root")
        << QStringLiteral("/tmp/dados/planilha.xlsx")
        << QStringLiteral("file:///tmp/dados/planilha.xlsx");
}

void tst_FormsExportDialog::fileUrl()
{
    QFETCH(QString, path);
    QFETCH(QString, url);
    QCOMPARE(office::OpenOfficeDesktop::fileUrl(path), url);
}

// Supplies main() with an application object and runs the private slots. The .moc include after it
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(tst_FormsExportDialog)
#include "tst_forms_exportdialog.moc"
