/*
 * Drives the print form through simulated clicks and key presses and checks what follows. A small
 * derived form logs field exits and report runs in one ordered list and can call back in the
 * middle of a run, which lets the tests nest clicks, throw or abort there. Errors that reach the
 * application's exception handler are collected per test, and ScriptedDialogs answers and records
 * message boxes, so no user is needed. The export tests write PDF files into temporary folders,
 * and the language test sets up a data module whose dispatcher switches forms that already exist.
 */
#include "../printdialog_p.h"
#include "app/abort.h"
#include "app/guard.h"
#include "app/libraryapplication.h"
#include "data/datamodule_library.h"
#include "forms/exitvalidator.h"
#include "forms/printformlang.h"
#include "forms/tf_print_form5.h"
#include "forms/toolbarpanel.h"
#include "forms/u_preview.h"
#include "i18n/langdispatcher.h"
#include "report/label.h"
#include "report/report.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <stdexcept>

using app::LibraryApplication;

namespace {

// A report form as the library's report forms are made: parameter fields
// with exit validation and one handler behind both report buttons.
class TF_RTeste : public TF_Print_Form5
{
public:
    // The two edit fields come from member initialisers, so they exist once the base constructor
    // has finished and before this body runs. FormCreate is called last, when names, captions and
    // handlers are in place.
    explicit TF_RTeste(QWidget *owner = nullptr) : TF_Print_Form5(owner, DerivedFormCreate())
    {
        setObjectName(QStringLiteral("F_RTeste"));
        setWindowTitle(QStringLiteral("Relatório - Teste"));
        edtInventario->setObjectName(QStringLiteral("edtInventario"));
        edtInventario->setGeometry(168, 74, 88, 21);
        edtOutro->setObjectName(QStringLiteral("edtOutro"));
        edtOutro->setGeometry(168, 100, 88, 21);
        // edtOutro is left without an exit handler, so the tests can compare leaving a field with
        // and without one.
        exitValidator()->setExitHandler(edtInventario, this, &TF_RTeste::edtInventarioExit);
        B_Visualiza->setOnClick(this, &TF_RTeste::VisualizaImprime);
        B_Imprime->setOnClick(this, &TF_RTeste::VisualizaImprime);
        FormCreate(this);
    }

    QLineEdit *edtInventario = new QLineEdit(this);
    QLineEdit *edtOutro = new QLineEdit(this);
    // Exits and runs share this one list, so a comparison checks their order as well as their
    // number.
    QStringList events;
    // Called inside a report run if set; an empty function is skipped. Tests use it to act while
    // the run is still in progress.
    std::function<void()> duringRun;

    // Logs the text as it was before any change. "abc" is refused: the field is cleared and
    // app::abort() leaves the handler, so the default below is not reached and the field stays
    // empty. Empty or blank text becomes "0".
    void edtInventarioExit(QObject *sender)
    {
        Q_UNUSED(sender);
        events << QStringLiteral("exit ") + edtInventario->text();
        if (edtInventario->text() == QLatin1String("abc")) {
            edtInventario->clear();
            app::abort();
        }
        if (edtInventario->text().trimmed().isEmpty())
            edtInventario->setText(QStringLiteral("0"));
    }

    void VisualizaImprime(QObject *sender)
    {
        // Logged before duringRun is called, so a run that throws or aborts still counts as
        // started.
        events << (sender == B_Imprime ? QStringLiteral("imprime") : QStringLiteral("visualiza"));
        // The guard must have set the flag by the time the handler runs. If it has not, the extra
        // entry breaks the tests that compare the whole list.
        if (!botaoClicado())
            events << QStringLiteral("flag not set");
        if (duringRun)
            duringRun();
    }
};

// Builds a minimal report with a single label in the page header, whose text the export test later
// looks for in the PDF. The report gets a parent, and the tests never delete it themselves.
report::Report *makeReport(QObject *parent, const QString &text)
{
    auto *report = new report::Report(parent);
    report->pageHeader()->setHeight(20);
    auto *title = report->pageHeader()->add<report::Label>(QStringLiteral("title"));
    title->setCaption(text);
    title->setGeometry(0, 2, 150);
    return report;
}

// Needs the pdftotext program on the search path; the "-" argument sends the text to standard
// output. A failed start, a timeout of 30 seconds or a non-zero exit code gives a marker text, so
// the caller's search for the title fails visibly.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// A file that cannot be opened gives the same empty result as an empty file, so callers should
// compare with text that is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The print form: its components and texts, the guard around the report
// buttons, the PDF export and the language switch.
class tst_FormsPrintForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void componentsAndTexts();
    void buttonsWithoutHandlersDoNothing();
    void reportButtonsLeaveTheFieldFirst();
    void secondClickDuringARunIsDropped();
    void failingRunClearsTheFlag();
    void acceleratorRunsTheGuard();
    void enterMovesAndEscapeIsNoCommand();
    void closingAndPrinterSetup();
    void exportPdf_data();
    void exportPdf();
    void exportPdfToAMissingFolderFails();
    void languageSwitch();
    void previewShowsTheReportAndReleasesTheWindow();

private:
    // Messages of the exceptions that reached the application's handler in the current test.
    // app::abort() adds nothing here, which is how the tests tell a silent stop from a real error.
    QStringList m_errors;
};

// Qt Test calls this before each test function and each data row, so errors from one case are not
// counted in the next.
void tst_FormsPrintForm::init()
{
    m_errors.clear();
    LibraryApplication::instance().setExceptionHandler(
        [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

// The handler captures this object, so it is taken out again after each case instead of staying in
// the application-wide instance.
void tst_FormsPrintForm::cleanup()
{
    LibraryApplication::instance().clearExceptionHandler();
}

void tst_FormsPrintForm::componentsAndTexts()
{
    TF_Print_Form5 form;
    QCOMPARE(form.objectName(), QStringLiteral("F_Print_Form5"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Relatorio"));
    QCOMPARE(form.size(), QSize(481, 199));
    // Equal minimum and maximum sizes mean that the user cannot resize the form.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // The strip is 37 high unless the buttons' glyphs and captions need more.
    QCOMPARE(form.Panel_ToolBar->geometry(),
             QRect(0, 0, 481, std::max(37, form.B_Visualiza->sizeHint().height() + 11)));
    // children() lists objects in the order they were added, so this checks the creation order of
    // the buttons. Children that are not widgets, such as a layout, are left out.
    QStringList order;
    for (QObject *child : form.ToolBar1->children()) {
        if (child->isWidgetType())
            order << child->objectName();
    }
    QCOMPARE(order, (QStringList{QStringLiteral("B_Visualiza"), QStringLiteral("B_Imprime"),
                                 QStringLiteral("B_Exportar"), QStringLiteral("B_Envia"),
                                 QStringLiteral("B_Sair"), QStringLiteral("ToolButton1")}));
    QCOMPARE(form.B_Visualiza->text(), QStringLiteral("&Visualiza"));
    QCOMPARE(form.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
    QCOMPARE(form.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));
    QCOMPARE(form.B_Exportar->text(), QStringLiteral("E&xportar"));
    QCOMPARE(form.B_Envia->toolTip(), QStringLiteral("Enviar E-mail"));
    QCOMPARE(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    // The form is never shown here, so isVisible() would be false for every button. isHidden()
    // tells apart the buttons that were hidden explicitly.
    QVERIFY(form.B_Exportar->isHidden());
    QVERIFY(form.B_Envia->isHidden());
    QVERIFY(!form.B_Visualiza->isHidden());
    const QSize button = form.B_Visualiza->sizeHint();
    QVERIFY(button.width() >= 65 && button.height() >= 26);
    QCOMPARE(form.B_Visualiza->iconSize(), QSize(16, 16));
    QCOMPARE(form.B_Visualiza->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(form.B_Visualiza->font().bold());
    QVERIFY(!form.B_Visualiza->icon().isNull());
    QVERIFY(form.PrintDialog1->pageNumbers());
    QCOMPARE(form.siLang_F_Print_Form5->objectName(), QStringLiteral("siLang_F_Print_Form5"));
    QCOMPARE(form.siLang_F_Print_Form5->languageNames(),
             (QStringList{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                          QStringLiteral("English")}));
    QVERIFY(!form.botaoClicado());
}

// The base form connects no report handler of its own. A click must then leave the window open,
// the flag clear and the error list empty.
void tst_FormsPrintForm::buttonsWithoutHandlersDoNothing()
{
    TF_Print_Form5 form;
    form.show();
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    QVERIFY(form.isVisible());
    QVERIFY(!form.botaoClicado());
    QVERIFY(m_errors.isEmpty());
}

void tst_FormsPrintForm::reportButtonsLeaveTheFieldFirst()
{
    TF_RTeste form;
    form.show();
    // Keyboard focus is only delivered in an active window; without this wait the exit handler
    // might not run on the click.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edtInventario->setFocus();

    // An empty field is filled in by its exit handler before the run.
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    // The log holds the empty text that the handler saw, while the field already shows the "0" it
    // filled in.
    QCOMPARE(form.events, (QStringList{QStringLiteral("exit "), QStringLiteral("visualiza")}));
    QCOMPARE(form.edtInventario->text(), QStringLiteral("0"));
    // The click takes the focus away from the field and gives it to no other widget of the form.
    QVERIFY(!form.focusWidget());

    // A refused exit stops the click; the field gets the focus back.
    form.events.clear();
    form.edtInventario->setFocus();
    form.edtInventario->setText(QStringLiteral("abc"));
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // There is no "imprime" entry: the abort in the exit handler ended the click before the report
    // handler was called.
    QCOMPARE(form.events, QStringList{QStringLiteral("exit abc")});
    QCOMPARE(QApplication::focusWidget(), form.edtInventario);
    QVERIFY(form.edtInventario->text().isEmpty());

    // Another field without a handler: the run goes on, the sender told apart.
    form.events.clear();
    form.edtOutro->setFocus(); // leaving edtInventario runs its handler
    // The refused exit left the field empty, so this exit logs an empty text and fills in "0".
    QCOMPARE(form.events, QStringList{QStringLiteral("exit ")});
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // The list was not cleared in between, so the first entry is still the exit above. Leaving
    // edtOutro adds nothing, and the click adds "imprime".
    QCOMPARE(form.events, (QStringList{QStringLiteral("exit "), QStringLiteral("imprime")}));
    QVERIFY(!form.botaoClicado());
    // The refused exit was not reported as an error.
    QVERIFY(m_errors.isEmpty());
}

void tst_FormsPrintForm::secondClickDuringARunIsDropped()
{
    ScriptedDialogs dialogs;
    TF_RTeste form;
    form.show();
    // Counts the calls of duringRun. Only the first call clicks again, so the test ends even if
    // the nested clicks get through; nested would then be 3 instead of 1.
    int nested = 0;
    form.duringRun = [&] {
        if (nested++ == 0) {
            // The message loop runs during a report: the user clicks again.
            QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
            QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
        }
    };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.events, QStringList{QStringLiteral("visualiza")});
    QCOMPARE(nested, 1);
    QVERIFY(!form.botaoClicado());
    // The extra clicks are dropped silently, with neither a message box nor an error.
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(m_errors.isEmpty());

    form.duringRun = nullptr;
    // A click after the run has ended must work again. The count of 2 is the first run plus this
    // one, with none from the nested click.
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.events.count(QStringLiteral("visualiza")), 2);
}

// Ends a run by an exception, by an abort and normally, in this order. The flag must be clear
// after each failure, otherwise the next click would be dropped as if a run were still going on.
void tst_FormsPrintForm::failingRunClearsTheFlag()
{
    TF_RTeste form;
    form.show();
    form.duringRun = [] { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    QCOMPARE(m_errors, QStringList{QStringLiteral("ORA-00942: table or view does not exist")});
    QVERIFY(!form.botaoClicado());

    form.duringRun = [] { app::abort(); };
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // Still the one message from the exception above: the abort stops the run without reaching the
    // handler.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(!form.botaoClicado());

    form.duringRun = nullptr;
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    // All three clicks reached the report handler, the two failing ones included.
    QCOMPARE(form.events.count(QStringLiteral("imprime")), 3);
}

void tst_FormsPrintForm::acceleratorRunsTheGuard()
{
    TF_RTeste form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edtInventario->setFocus();
    form.edtInventario->setText(QStringLiteral("12"));
    QTest::keyClick(form.edtInventario, Qt::Key_I, Qt::AltModifier);
    // A shortcut animates the button and emits its click a moment later, so the comparison is
    // repeated until it holds or times out.
    QTRY_COMPARE(form.events, (QStringList{QStringLiteral("exit 12"), QStringLiteral("imprime")}));
}

void tst_FormsPrintForm::enterMovesAndEscapeIsNoCommand()
{
    TF_RTeste form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edtInventario->setFocus();
    form.edtInventario->setText(QStringLiteral("5"));
    // Moving on by Return counts as leaving the field, so its exit handler runs. Return and the
    // keypad's Enter are separate key codes, and the test uses one of each.
    QTest::keyClick(form.edtInventario, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.edtOutro);
    QCOMPARE(form.events, QStringList{QStringLiteral("exit 5")});
    QTest::keyClick(form.edtOutro, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), form.edtInventario); // wraps to the first
    QTest::keyClick(form.edtInventario, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void tst_FormsPrintForm::closingAndPrinterSetup()
{
    ScriptedDialogs dialogs;
    TF_Print_Form5 form;
    // The slot is called directly instead of through a button, and ScriptedDialogs counts the
    // setup dialog.
    form.B_ConfiguraClick(&form);
    QCOMPARE(dialogs.printSetups, 1);

    form.show();
    QTest::mouseClick(form.B_Sair, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    // The form lives on the stack and is shown a second time, so closing may hide it but must not
    // delete it.
    form.show();
    form.ToolButton6Click(&form);
    QVERIFY(!form.isVisible());
}

// NoButton means that no answer is queued, because a new file raises no question. The written
// column tells whether the PDF must exist afterwards or the old file must be untouched.
void tst_FormsPrintForm::exportPdf_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("new file") << false << int(app::Dialogs::NoButton) << true;
    QTest::newRow("existing file, overwrite") << true << int(app::Dialogs::Yes) << true;
    QTest::newRow("existing file, keep it") << true << int(app::Dialogs::No) << false;
}

void tst_FormsPrintForm::exportPdf()
{
    QFETCH(bool, exists);
    QFETCH(int, answer);
    QFETCH(bool, written);
    ScriptedDialogs dialogs;
    if (answer != app::Dialogs::NoButton)
        dialogs.answers.enqueue(app::Dialogs::Button(answer));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sumário.pdf"));
    // The block closes the old file before the export starts, so its text is on disk and no open
    // handle is left.
    if (exists) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("arquivo anterior");
    }
    TF_Print_Form5 form;
    report::Report *report = makeReport(&form, QStringLiteral("Sumário de Inventário"));

    form.exportar_pdf(report, path);

    // Messages are expected in the order they appear. A new file gives only the success message,
    // overwriting gives the question and then the success message, and keeping the file gives only
    // the question.
    QStringList expected;
    if (exists) {
        expected << QStringLiteral(
            "O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");
        QCOMPARE(dialogs.shown.first().icon, app::Dialogs::Icon::Warning);
        QCOMPARE(dialogs.shown.first().buttons, app::Dialogs::Yes | app::Dialogs::No);
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Warning"));
    }
    if (written)
        expected << QStringLiteral("Relatório exportado com sucesso");
    QCOMPARE(dialogs.texts(), expected);
    if (written) {
        QCOMPARE(dialogs.shown.last().icon, app::Dialogs::Icon::Information);
        QVERIFY(pdfText(path).contains(QStringLiteral("Sumário de Inventário")));
        QCOMPARE(report->deviceType(), report::Report::DeviceType::PdfFile);
        QCOMPARE(report->outputFileName(), path);
        // Exporting must not open the printer setup.
        QCOMPARE(dialogs.printSetups, 0);
    } else {
        QCOMPARE(contents(path), QByteArray("arquivo anterior"));
        // After the answer No the report still has its screen device, so refusing leaves its
        // output settings alone.
        QCOMPARE(report->deviceType(), report::Report::DeviceType::Screen);
    }
}

// The subfolder "falta" is never created, so the file cannot be opened for writing. The export
// must report this by an exception: the guard passes it to the handler and returns false.
void tst_FormsPrintForm::exportPdfToAMissingFolderFails()
{
    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    TF_Print_Form5 form;
    report::Report *report = makeReport(&form, QStringLiteral("x"));
    const QString path = dir.filePath(QStringLiteral("falta/relatorio.pdf"));
    const bool done = app::guard(&form, [&] { form.exportar_pdf(report, path); });
    QVERIFY(!done);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(dialogs.shown.isEmpty()); // no success message
    QVERIFY(!QFile::exists(path));
}

void tst_FormsPrintForm::languageSwitch()
{
    TestServer server;
    server.writeSettings();
    auto module = std::make_unique<TDataModule_Library>();
    // The forms are not handed a dispatcher, so the global module is set before the first one is
    // built. The module is also declared before the forms, which makes it outlive them when the
    // function ends.
    DataModule_Library = module.get();
    i18n::LangDispatcher *dispatcher = module->siLangDispatcher_Main;

    TF_Print_Form5 first;
    TF_RTeste second;
    // The window title must stay at index 0, because withCaption replaces that entry.
    auto texts = [](TF_Print_Form5 &form) {
        return QStringList{
            form.windowTitle(),        form.B_Visualiza->text(), form.B_Imprime->text(),
            form.B_Envia->text(),      form.B_Sair->text(),      form.B_Visualiza->toolTip(),
            form.B_Imprime->toolTip(), form.B_Envia->toolTip(),  form.B_Sair->toolTip()};
    };
    const QStringList portuguese{QStringLiteral("Relatorio"),
                                 QStringLiteral("&Visualiza"),
                                 QStringLiteral("&Imprime"),
                                 QStringLiteral("&Envia"),
                                 QStringLiteral("&Sair"),
                                 QStringLiteral("Exibir o relatório em vídeo"),
                                 QStringLiteral("Imprimir o relatório"),
                                 QStringLiteral("Enviar E-mail"),
                                 QStringLiteral("Fechar a janela")};
    const QStringList spanish{QStringLiteral("Reporte"),
                              QStringLiteral("&Ver"),
                              QStringLiteral("&Imprime"),
                              QStringLiteral("&Envia"),
                              QStringLiteral("&Salir"),
                              QStringLiteral("Vea el informe en video"),
                              QStringLiteral("Imprimir el informe"),
                              QStringLiteral("Enviar correo"),
                              QStringLiteral("Cierre la ventana")};
    const QStringList english{QStringLiteral("Report"),
                              QStringLiteral("&View"),
                              QStringLiteral("&Print"),
                              QStringLiteral("&Send"),
                              QStringLiteral("E&xit"),
                              QStringLiteral("View the report on video"),
                              QStringLiteral("Print the report"),
                              QStringLiteral("Send E-mail"),
                              QStringLiteral("Close the window")};
    // The report form keeps its own caption in every language.
    auto withCaption = [](QStringList list, const QString &caption) {
        // The list is passed by value, so the shared expected lists stay unchanged.
        list[0] = caption;
        return list;
    };
    const QString ownCaption = QStringLiteral("Relatório - Teste");

    QCOMPARE(texts(first), portuguese);
    // Language numbers start at 1 and follow the order of languageNames(): 1 is Portuguese, 2
    // Spanish and 3 English.
    dispatcher->setActiveLanguage(3);
    QCOMPARE(texts(first), english);
    QCOMPARE(texts(second), withCaption(english, ownCaption));
    // Texts for dialog buttons are kept apart from the component texts and must switch with them.
    QCOMPARE(first.siLang_F_Print_Form5->dialogText(PrintFormLang::DialogText::YesToAll),
             QStringLiteral("Yes to &All"));

    dispatcher->setActiveLanguage(2);
    QCOMPARE(texts(first), spanish);
    QCOMPARE(texts(second), withCaption(spanish, ownCaption));
    QCOMPARE(first.siLang_F_Print_Form5->dialogText(PrintFormLang::DialogText::Ignore),
             QStringLiteral("&Pasar por alto"));

    {
        // A form created now starts in the dispatcher's language.
        TF_Print_Form5 later;
        QCOMPARE(texts(later), spanish);
        QCOMPARE(later.siLang_F_Print_Form5->activeLanguage(), 2);

        // A number the forms do not know is passed on and changes nothing.
        dispatcher->setActiveLanguage(7);
        // The dispatcher stores the 7, while forms that already exist stay at language 2 with
        // their Spanish texts.
        QCOMPARE(dispatcher->activeLanguage(), 7);
        QCOMPARE(texts(first), spanish);
        QCOMPARE(texts(later), spanish);
        QCOMPARE(first.siLang_F_Print_Form5->activeLanguage(), 2);

        // The overwrite question of the PDF export speaks the language too.
        ScriptedDialogs dialogs;
        // The answer No ends the export after the question, and the caption of that question is
        // what is checked here.
        dialogs.answers.enqueue(app::Dialogs::No);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.pdf"));
        // An empty file is enough to raise the question. The temporary object closes it again at
        // the end of the statement.
        QFile(path).open(QIODevice::WriteOnly);
        later.exportar_pdf(makeReport(&later, QStringLiteral("x")), path);
        QCOMPARE(dialogs.shown.first().caption, QStringLiteral("Advertencia"));
    }

    TF_Print_Form5 afterUnknown; // the dispatcher still says 7
    // Unlike the existing forms, which stayed Spanish, a form created under an unknown number has
    // no earlier language to keep and shows its Portuguese texts.
    QCOMPARE(texts(afterUnknown), portuguese);
    dispatcher->setActiveLanguage(1);
    QCOMPARE(texts(first), portuguese);
    QCOMPARE(texts(second), withCaption(portuguese, ownCaption));
    QCOMPARE(first.siLang_F_Print_Form5->dialogText(PrintFormLang::DialogText::Warning),
             QStringLiteral("Warning"));

    // The module is destroyed when this function returns, so the global is reset to keep later
    // tests from using a dangling pointer.
    DataModule_Library = nullptr;
}

void tst_FormsPrintForm::previewShowsTheReportAndReleasesTheWindow()
{
    TF_Print_Form5 form;
    report::Report *report = makeReport(&form, QStringLiteral("Prévia"));
    // A QPointer turns null when its object is destroyed, so it can show after the call whether
    // the window was really freed.
    QPointer<TF_Preview> shown;
    bool seen = false;
    bool modal = false;
    bool owned = false;
    // Preview blocks in a modal event loop, so the checks are queued beforehand and run inside
    // that loop. The results are stored and verified later, because QVERIFY would only return from
    // the lambda and the window is gone by then. Closing the window ends the loop and lets Preview
    // return.
    QTimer::singleShot(0, this, [&] {
        shown = F_Preview;
        seen = bool(shown);
        modal = QApplication::activeModalWidget() == F_Preview;
        owned = LibraryApplication::instance().ownedWindows().contains(F_Preview);
        if (shown)
            shown->close();
    });
    form.Preview(form.B_Visualiza, report);
    QVERIFY(seen);
    QVERIFY(modal);
    QVERIFY(owned);
    // Freed before Preview returns, not at a later turn of the event loop.
    QVERIFY(!shown);
    QVERIFY(!F_Preview);
    QVERIFY(m_errors.isEmpty());
}

// Creates the QApplication that the widgets, the focus handling and the event loops of these tests
// need.
QTEST_MAIN(tst_FormsPrintForm)
#include "tst_forms_printform.moc"
