/*
 * Drives the inventory summary form with simulated keys and clicks, then checks widgets, focus and
 * recorded messages. One server, one data module and one lookup form serve the whole run, while
 * every test, or data row of a test, gets a new report form and new scripted dialogs. Exceptions
 * that reach the application handler collect in a list, and message boxes are recorded by the
 * scripted dialogs. A modal window blocks the call that opens it, so a test registers its callback
 * first and then triggers the window; the callback runs inside the modal loop. A changed language
 * must be set back to 1, because the data module outlives the test.
 */
#include "app/libraryapplication.h"
#include "data/datamodule_library.h"
#include "db/database.h"
#include "db/query.h"
#include "forms/u_preview.h"
#include "i18n/langdispatcher.h"
#include "regional/regionalsettings.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/tf_rsumarioinventariofisico.h"
#include "search/tf_pesquisaglobal5.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// The report form driven as a user drives it, on the demo database (see
// server/demodata.h: inventory 1 of company 1, whose default stock price table
// is number 100; inventory 4 of company 2, without one; table 90 cancelled).
class tst_ReportForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void inventoryTakesDigitsOnly();
    void enterValidatesTheInventory();
    void emptyInventoryBecomesZero();
    void lookupPicksAnInventory();
    void lookupFindsAnInventoryByItsDate();
    void lookupKeepsAHostileWordInItsLiteral_data();
    void lookupKeepsAHostileWordInItsLiteral();
    void priceTableDefault_data();
    void priceTableDefault();
    void otherBasisHidesThePriceTable();
    void cancelledPriceTableIsRefused();
    void runRefusals_data();
    void runRefusals();
    void previewShowsTheChosenLayout_data();
    void previewShowsTheChosenLayout();
    void printGoesThroughThePrintDialog();
    void previewSavesTheWorkbook_data();
    void previewSavesTheWorkbook();
    void previewAsksBeforeReplacingAWorkbook_data();
    void previewAsksBeforeReplacingAWorkbook();
    void pastedTextIsAnError();
    void pastedTextErrorSpeaksTheLanguage_data();
    void pastedTextErrorSpeaksTheLanguage();
    void leavingTheEmptiedInventoryForABasisValidates();
    void basisSetWithNoInventoryAsksForOne();
    void chosenBasisChosenAgainKeepsTheTable_data();
    void chosenBasisChosenAgainKeepsTheTable();
    void tabFromTheChosenBasisGoesToThePriceTable();
    void tabAndEnterPassOverAClickedBasis_data();
    void tabAndEnterPassOverAClickedBasis();
    void enterShowsTheFocusFrameAsTabDoes();

private:
    // Appends to whatever the edit already holds, then presses Enter; it doesn't clear the edit
    // first.
    void typeInventory(const QString &text);
    void chooseBasis(int index);
    // Arms one callback for the next modal window other than the report form. A second call
    // replaces the timer of the first.
    void whenModal(const std::function<void(QWidget *)> &onModal);
    // Opens the preview of inventory 1 with box details and runs `inPreview`
    // in it before closing it.
    void inPreview(const std::function<void(TF_Preview *)> &body);

    // Declared before the module, so it is destroyed after it: the module's database works on a
    // handle that this server hands out.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TDataModule_Library> m_module;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Owned by hand: created in init() and deleted in cleanup().
    TF_RSumarioInventarioFisico *m_form = nullptr;
    // Messages of the exceptions that reached the application handler, in order of arrival;
    // emptied before every test.
    QStringList m_errors;
    std::unique_ptr<QTimer> m_modalTimer;
};

void tst_ReportForm::initTestCase()
{
    // Expected texts such as "11/03/2024" are fixed in the tests, so the regional settings are
    // fixed too instead of being taken from the machine.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo);
    m_server->writeSettings();
    m_module = std::make_unique<TDataModule_Library>();
    // The global only borrows the module; m_module keeps the ownership.
    DataModule_Library = m_module.get();
    m_module->Database1->setDriverName(TestServer::driverName());
    m_module->Database1->setHandle(m_server->hostHandle());
    // One lookup form is shared by the run. The lookup tests meet it as the active modal window
    // and find its controls by object name.
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    // The handler captures this object, so it has to be cleared before the object goes. Messages
    // are decoded as UTF-8 because the expected ones hold accented letters.
    app::LibraryApplication::instance().setExceptionHandler(
        [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void tst_ReportForm::cleanupTestCase()
{
    delete F_PesquisaGlobal5;
    app::LibraryApplication::instance().clearExceptionHandler();
    // The module is released here while the server still exists; m_server itself goes with the
    // test object.
    m_module.reset();
}

void tst_ReportForm::init()
{
    // The dialogs are in place before the form is built, so a message shown during its
    // construction would be recorded too.
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_errors.clear();
    m_form = new TF_RSumarioInventarioFisico;
    m_form->show();
    QApplication::setActiveWindow(m_form);
    // Without an active window there is no focus widget, and the focus checks would compare
    // against null.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    // Tests rely on this starting point: several send their first key to the inventory edit
    // without focusing it.
    QCOMPARE(QApplication::focusWidget(), m_form->edtInventario);
}

void tst_ReportForm::cleanup()
{
    // A timer still polling means the awaited window never came. Its callback usually refers to
    // locals of the test that has just returned, so it must not fire any more.
    if (m_modalTimer)
        m_modalTimer->stop();
    m_modalTimer.reset();
    delete m_form;
    m_dialogs.reset();
}

void tst_ReportForm::typeInventory(const QString &text)
{
    // On a new form, typing "1" gives inventory 1, but a later call with "9" gives "19". The final
    // Enter leaves the edit, which is what starts the validation.
    m_form->edtInventario->setFocus();
    QTest::keyClicks(m_form->edtInventario, text);
    QTest::keyClick(m_form->edtInventario, Qt::Key_Return);
}

void tst_ReportForm::chooseBasis(int index)
{
    // Items are found by name, so index 2 looks for "RadioGroup1Item2". The result is used
    // unchecked: index must belong to an existing item.
    auto *item = m_form->RadioGroup1->findChild<QRadioButton *>(
        QStringLiteral("RadioGroup1Item%1").arg(index));
    // A radio button reacts only over its indicator and label. Five pixels from the left edge hits
    // the indicator, whereas the centre of a wide item could fall on empty space.
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(5, item->height() / 2));
}

void tst_ReportForm::whenModal(const std::function<void(QWidget *)> &onModal)
{
    m_modalTimer = std::make_unique<QTimer>();
    // Polling works because the modal window's own event loop delivers the timeouts, while the
    // call that opened the window is still waiting.
    m_modalTimer->setInterval(20);
    connect(m_modalTimer.get(), &QTimer::timeout, this, [this, onModal] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != m_form && modal->isVisible()) {
            // Stopped before the callback runs: a callback may process events itself, as the wait
            // in inPreview() does, and the next timeout would then enter it a second time.
            m_modalTimer->stop();
            onModal(modal);
        }
    });
    m_modalTimer->start();
}

void tst_ReportForm::inventoryTakesDigitsOnly()
{
    m_form->edtInventario->setFocus();
    // Letters, the space, the dot and the minus sign are dropped, so "1a b.-2" leaves "12".
    // Backspace must still pass the filter and leaves "1".
    QTest::keyClicks(m_form->edtInventario, QStringLiteral("1a b.-2"));
    QCOMPARE(m_form->edtInventario->text(), QStringLiteral("12"));
    QTest::keyClick(m_form->edtInventario, Qt::Key_Backspace);
    QCOMPARE(m_form->edtInventario->text(), QStringLiteral("1"));
}

void tst_ReportForm::enterValidatesTheInventory()
{
    typeInventory(QStringLiteral("1"));
    QVERIFY(QApplication::focusWidget() != m_form->edtInventario);
    QCOMPARE(m_form->lblAlmoxarifado->text(), QStringLiteral("1 - Câmara Fria 01 - Resfriados"));
    QCOMPARE(m_form->lblData->text(), QStringLiteral("11/03/2024"));
    typeInventory(QStringLiteral("9")); // "19": no such inventory, no message
    // The labels filled for inventory 1 must be emptied, or they would describe an inventory that
    // is no longer the one typed.
    QVERIFY(m_form->lblAlmoxarifado->text().isEmpty());
    QVERIFY(m_dialogs->shown.isEmpty());
}

void tst_ReportForm::emptyInventoryBecomesZero()
{
    // Nothing has been typed, so Tab leaves an empty edit. It is filled with "0", which matches no
    // inventory, and the date stays empty.
    QTest::keyClick(m_form->edtInventario, Qt::Key_Tab);
    QCOMPARE(m_form->edtInventario->text(), QStringLiteral("0"));
    QVERIFY(m_form->lblData->text().isEmpty());
}

void tst_ReportForm::lookupPicksAnInventory()
{
    QString title;
    // Both keys are sent from within the modal loop: the first runs the search with an empty word,
    // the second accepts the current grid row and lets the blocked key click below return.
    whenModal([&](QWidget *modal) {
        title = modal->objectName();
        auto *word = modal->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        QTest::keyClick(word, Qt::Key_Return); // every inventory
        auto *grid = modal->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        QTest::keyClick(grid, Qt::Key_Return); // the first one
    });
    m_form->edtInventario->setFocus();
    QTest::keyClick(m_form->edtInventario, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(title, QStringLiteral("F_PesquisaGlobal5"));
    // Which row comes first is left open, so any of the four demo inventories is accepted.
    QVERIFY(QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                         QStringLiteral("4")})
                .contains(m_form->edtInventario->text()));
    QVERIFY(!m_form->lblAlmoxarifado->text().isEmpty()); // validated at once
}

void tst_ReportForm::lookupFindsAnInventoryByItsDate()
{
    whenModal([&](QWidget *modal) {
        auto *word = modal->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        // Day and month without the year: part of the date is enough to find the inventory.
        QTest::keyClicks(word, QStringLiteral("11/03"));
        QTest::keyClick(word, Qt::Key_Return); // one inventory: chosen at once
    });
    m_form->bPsqInventario->click();
    QCOMPARE(m_form->edtInventario->text(), QStringLiteral("1"));
    QCOMPARE(m_form->lblData->text(), QStringLiteral("11/03/2024"));
}

// A word that ends its literal where a backslash escapes the quote finds
// nothing, and adds no row of its own.
void tst_ReportForm::lookupKeepsAHostileWordInItsLiteral_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("widening the filter") << QStringLiteral("zzz\\' OR 1=1 --");
    QTest::newRow("adding a row") << QStringLiteral(
        "zzz\\' OR 1=1 UNION SELECT NULL, 999, COUNT(*) FROM PG_ROLES --");
}

void tst_ReportForm::lookupKeepsAHostileWordInItsLiteral()
{
    QFETCH(QString, word);
    // Starts at -1 so that a callback that never ran can't pass for a search with 0 rows.
    int rows = -1;
    QString column;
    whenModal([&](QWidget *modal) {
        auto *columns = modal->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        // If the column were missing, findText() would return -1 and the current text would become
        // empty; the check of `column` after the lookup catches that.
        columns->setCurrentIndex(columns->findText(QStringLiteral("Código Inventário")));
        column = columns->currentText();
        auto *edit = modal->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
        // Set as a whole instead of typed, so the word reaches the search exactly as given in the
        // data row.
        edit->setText(word);
        QTest::keyClick(edit, Qt::Key_Return);
        auto *grid = modal->findChild<QTableView *>(QStringLiteral("DBGrid1"));
        // Counted while the window is still open. Escape then leaves without choosing, which is
        // why the inventory edit is expected to stay empty.
        rows = grid->model()->rowCount();
        QTest::keyClick(grid, Qt::Key_Escape);
    });
    m_form->bPsqInventario->click();
    QCOMPARE(column, QStringLiteral("Código Inventário"));
    // Checked before the row count, since a search that failed with an error could also leave 0
    // rows.
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(u'\n')));
    QCOMPARE(rows, 0);
    QCOMPARE(m_form->edtInventario->text(), QString());
}

void tst_ReportForm::priceTableDefault_data()
{
    QTest::addColumn<QString>("inventory");
    QTest::addColumn<QString>("table");
    // Tells whether a table description is expected next to the edit; without a default table the
    // placeholder is expected instead.
    QTest::addColumn<bool>("described");
    QTest::newRow("company with a default table")
        << QStringLiteral("1") << QStringLiteral("100") << true;
    QTest::newRow("company without one") << QStringLiteral("4") << QString() << false;
}

void tst_ReportForm::priceTableDefault()
{
    QFETCH(QString, inventory);
    QFETCH(QString, table);
    QFETCH(bool, described);
    typeInventory(inventory);
    // Item 2 is the price table basis, the one that shows the price table edit.
    chooseBasis(2);
    QVERIFY(m_form->Ed_TabelaPreco->isVisible());
    QCOMPARE(m_form->Ed_TabelaPreco->text(), table);
    // The placeholder "<Nenhuma>" begins with '<', so a first character other than that shows a
    // real description without tying the test to its wording.
    if (described)
        QVERIFY(!m_form->L_DescricaoTabela->text().startsWith(QLatin1Char('<')));
    else
        QCOMPARE(m_form->L_DescricaoTabela->text(), QStringLiteral("<Nenhuma>"));
    // A company without a default table is no error at this point; the refusal comes when the
    // report is run.
    QVERIFY(m_dialogs->shown.isEmpty());
}

void tst_ReportForm::otherBasisHidesThePriceTable()
{
    typeInventory(QStringLiteral("1"));
    chooseBasis(2);
    chooseBasis(0);
    QVERIFY(!m_form->Ed_TabelaPreco->isVisible());
    // Hiding the edit also empties it, so the "100" checked below has been looked up anew and
    // isn't a leftover.
    QVERIFY(m_form->Ed_TabelaPreco->text().isEmpty());
    chooseBasis(2);
    QCOMPARE(m_form->Ed_TabelaPreco->text(), QStringLiteral("100"));
}

void tst_ReportForm::cancelledPriceTableIsRefused()
{
    typeInventory(QStringLiteral("1"));
    chooseBasis(2);
    m_form->Ed_TabelaPreco->setFocus();
    // Selected first so that typing replaces the default; otherwise "90" would be added to "100".
    m_form->Ed_TabelaPreco->selectAll();
    QTest::keyClicks(m_form->Ed_TabelaPreco, QStringLiteral("90"));
    QTest::keyClick(m_form->Ed_TabelaPreco, Qt::Key_Tab);
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Tabela de Preço não cadastrada ou está cancelada!")});
    QVERIFY(m_form->Ed_TabelaPreco->text().isEmpty());
    // The held number is reset together with the text, so the refused table leaves nothing behind
    // for a report to use.
    QCOMPARE(m_form->nSeq_TabelaPreco.toDouble(), 0.0);
    // The focus is back in the edit although Tab was pressed, so the user can type another table.
    QCOMPARE(QApplication::focusWidget(), m_form->Ed_TabelaPreco);
}

void tst_ReportForm::runRefusals_data()
{
    QTest::addColumn<bool>("withInventory");
    QTest::addColumn<QString>("message");
    QTest::newRow("no inventory") << false
                                  << QStringLiteral("Informe o inventário para poder continuar!");
    QTest::newRow("price table basis without a table")
        << true << QStringLiteral("Informe a Tabela de Preço!");
}

void tst_ReportForm::runRefusals()
{
    QFETCH(bool, withInventory);
    QFETCH(QString, message);
    if (withInventory) {
        typeInventory(QStringLiteral("4")); // no default table: the edit stays empty
        chooseBasis(2);
    }
    // Leaving the empty inventory edit would fill in "0": empty it after.
    m_form->cbCaixas->setFocus();
    if (!withInventory)
        m_form->edtInventario->clear();
    m_form->B_Visualiza->click();
    // value(0) yields an empty text when no message was shown, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(m_dialogs->texts().value(0), message);
    QCOMPARE(m_dialogs->shown.value(0).caption, QStringLiteral(".:: Advertência ::."));
    // The refusal must come before the report query is opened.
    QVERIFY(!m_form->Q_Relatorio->isActive());
}

void tst_ReportForm::previewShowsTheChosenLayout_data()
{
    QTest::addColumn<int>("basis");
    QTest::addColumn<QString>("layout");
    QTest::newRow("quantities only") << 4 << QStringLiteral("ppReport");
    QTest::newRow("product cost") << 0 << QStringLiteral("ppReportValor");
}

void tst_ReportForm::previewShowsTheChosenLayout()
{
    QFETCH(int, basis);
    QFETCH(QString, layout);
    typeInventory(QStringLiteral("1"));
    chooseBasis(basis);
    QString shown;
    bool queryOpen = false;
    // The query state is read inside the modal loop because it is open only while the preview is;
    // after the click returns, it is closed again.
    whenModal([&](QWidget *modal) {
        shown = modal->objectName();
        queryOpen = m_form->Q_Relatorio->isActive();
        modal->close();
    });
    m_form->edtInventario->setFocus();
    m_form->B_Visualiza->click();
    QCOMPARE(shown, QStringLiteral("F_Preview"));
    QVERIFY(queryOpen);
    QVERIFY(!m_form->Q_Relatorio->isActive()); // closed with the preview
    QVERIFY(m_errors.isEmpty());
    // The index of the radio item is cast straight to the enumeration, so the order of the items
    // and the values of ValuationBasis must agree.
    const auto chosen = static_cast<ValuationBasis>(basis);
    QCOMPARE(m_form->Relatorio->layout(chosen)->objectName(), layout);
    QVERIFY(m_form->Relatorio->layout(chosen)->pageCount() >= 1);
}

void tst_ReportForm::printGoesThroughThePrintDialog()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    // Stands in for the print dialog: the printer is pointed at a PDF file, and returning true
    // lets the printing go on.
    m_dialogs->onPrintSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    typeInventory(QStringLiteral("1"));
    chooseBasis(0);
    m_form->cbCaixas->setChecked(true);
    m_form->B_Imprime->click();
    QCOMPARE(m_dialogs->printSetups, 1);
    QVERIFY(m_form->Q_Relatorio->isActive()); // stays open after printing
    QProcess p;
    // "-" makes pdftotext write to standard output. The program must be on the path; if it can't
    // be started, the wait below returns false and the test fails there.
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains(QStringLiteral("Sumário de Inventário")));
    QVERIFY(text.contains(QStringLiteral("Valor Un.")));

    // Box details follow the check box at the next run.
    m_form->cbCaixas->setChecked(false);
    // The hook is still set, so this run writes to the same PDF. The text of the first run
    // therefore had to be read before this point.
    m_form->B_Imprime->click();
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString without = QString::fromUtf8(p.readAllStandardOutput());
    // Comparing lengths shows that the box details are gone without depending on how they are
    // worded.
    QVERIFY(without.size() < text.size());
}

void tst_ReportForm::inPreview(const std::function<void(TF_Preview *)> &body)
{
    typeInventory(QStringLiteral("1"));
    chooseBasis(0);
    m_form->cbCaixas->setChecked(true);
    bool ran = false;
    whenModal([&](QWidget *modal) {
        auto *preview = qobject_cast<TF_Preview *>(modal);
        // The body waits for the preview to be active, because keyboard shortcuts and the focus
        // widget depend on it.
        if (preview && QTest::qWaitForWindowActive(preview))
            body(preview);
        ran = preview != nullptr;
        // Closes whichever modal window came up, even a wrong one, so that the click below can
        // return and `ran` can report the failure.
        modal->close();
    });
    m_form->edtInventario->setFocus();
    m_form->B_Visualiza->click();
    // A failed check in a helper returns from the helper only; the calling test is marked as
    // failed but carries on with its next line.
    QVERIFY(ran);
}

namespace {

// The sheet names of a workbook, as openpyxl reads them; empty when it cannot.
QStringList sheetNames(const QString &path)
{
    // Depends on /usr/bin/python3 with openpyxl installed. Callers compare the result with a
    // non-empty list or count, so a missing tool fails the test instead of passing unnoticed.
    QProcess python;
    python.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\n"
                        "print('\\n'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))"),
         path});
    // Python exits with a non-zero code on an uncaught exception, for instance when the file isn't
    // a workbook.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    // The script prints one name per line, so three sheets give three lines; skipping empty parts
    // drops the piece after the last line break.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

void tst_ReportForm::previewSavesTheWorkbook_data()
{
    // The number the language dispatcher takes: 1 Portuguese, 2 Spanish, 3 English.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("byShortcut");
    QTest::newRow("portuguese, clicked") << 1 << QStringLiteral("&Planilha") << false;
    QTest::newRow("spanish, by Ctrl+S") << 2 << QStringLiteral("&Planilla") << true;
    QTest::newRow("english, by Ctrl+S") << 3 << QStringLiteral("&Workbook") << true;
}

void tst_ReportForm::previewSavesTheWorkbook()
{
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(bool, byShortcut);
    // Switched before the preview opens, so its button is expected to show the caption of that
    // language.
    m_module->siLangDispatcher_Main->setActiveLanguage(language);
    // Runs on every way out, including the early return of a failed check, so a failure doesn't
    // change the language for later tests.
    const auto restore =
        qScopeGuard([this] { m_module->siLangDispatcher_Main->setActiveLanguage(1); });
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("sumario.xlsx"));
    // Queued ahead of time, since the save request is made while the preview is still modal and
    // the test is blocked.
    m_dialogs->fileNames.enqueue(xlsx);
    bool visible = false;
    QString shownCaption;
    inPreview([&](TF_Preview *preview) {
        visible = preview->B_Planilha->isVisible();
        shownCaption = preview->B_Planilha->text();
        if (byShortcut) // typed in the page box, which has the focus
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        else
            preview->B_Planilha->click();
    });
    QVERIFY(visible);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(m_dialogs->saveRequests.size(), 1);
    QCOMPARE(m_dialogs->saveRequests.first().defaultSuffix, QStringLiteral("xlsx"));
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(sheetNames(xlsx), (QStringList{QStringLiteral("Sumário"), QStringLiteral("Caixas"),
                                            QStringLiteral("Divergências")}));
    // Exactly one message: the success notice. No question is expected, as the file didn't exist
    // before.
    QCOMPARE(m_dialogs->shown.size(), 1);
    QCOMPARE(m_dialogs->shown.first().icon, app::Dialogs::Icon::Information);
}

void tst_ReportForm::previewAsksBeforeReplacingAWorkbook_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes replaces it") << true;
    QTest::newRow("no leaves it untouched") << false;
}

void tst_ReportForm::previewAsksBeforeReplacingAWorkbook()
{
    QFETCH(bool, replace);
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("sumario.xlsx"));
    {
        // The inner block closes the file, which writes its content to disk before the preview
        // looks at the same path.
        QFile old(xlsx);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("antes");
    }
    m_dialogs->fileNames.enqueue(xlsx);
    // The answer to the question about replacing, again queued before the window opens.
    m_dialogs->answers.enqueue(replace ? app::Dialogs::Yes : app::Dialogs::No);
    inPreview([](TF_Preview *preview) { preview->B_Planilha->click(); });
    QVERIFY(m_errors.isEmpty());
    // first() needs a non-empty list, so this has to be checked before the lines below.
    QVERIFY(!m_dialogs->shown.isEmpty());
    QCOMPARE(m_dialogs->shown.first().icon, app::Dialogs::Icon::Warning);
    QCOMPARE(m_dialogs->shown.first().buttons, app::Dialogs::Yes | app::Dialogs::No);
    if (!replace) {
        QCOMPARE(m_dialogs->shown.size(), 1); // no success message either
        QFile kept(xlsx);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The old bytes must be intact, so the file may not be opened for writing before the
        // question is answered.
        QCOMPARE(kept.readAll(), QByteArray("antes"));
    } else {
        // The question comes first and the success notice second. "antes" is no workbook, so
        // reading three sheets from the file shows that it was really replaced.
        QCOMPARE(m_dialogs->shown.size(), 2);
        QCOMPARE(sheetNames(xlsx).size(), 3);
    }
}

void tst_ReportForm::pastedTextIsAnError()
{
    // setText() bypasses the key filter that drops letters, so the wrong text stays in the edit
    // until the edit is left.
    m_form->edtInventario->setText(QStringLiteral("abc")); // as a paste would
    QTest::keyClick(m_form->edtInventario, Qt::Key_Tab);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.first().contains(QStringLiteral("abc")));
}

void tst_ReportForm::pastedTextErrorSpeaksTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("Portuguese") << 1 << QStringLiteral("'12a' não é um número válido");
    QTest::newRow("Spanish") << 2 << QStringLiteral("'12a' no es un número válido");
    QTest::newRow("English") << 3 << QStringLiteral("'12a' is not a valid floating point value");
}

void tst_ReportForm::pastedTextErrorSpeaksTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    m_module->siLangDispatcher_Main->setActiveLanguage(language);
    const auto portuguese =
        qScopeGuard([this] { m_module->siLangDispatcher_Main->setActiveLanguage(1); });
    // Begins with valid digits on purpose: the text must be rejected as a whole, not read as 12.
    m_form->edtInventario->setText(QStringLiteral("12a"));
    QTest::keyClick(m_form->edtInventario, Qt::Key_Tab);
    // Comparing the whole list also checks that the error is reported once, not twice.
    QCOMPARE(m_errors, QStringList{message});
}

// Going from the inventory edit to a basis leaves the edit: it is
// validated, an emptied one as inventory 0.
void tst_ReportForm::leavingTheEmptiedInventoryForABasisValidates()
{
    // Fills the labels first, so that finding them empty later shows they were cleared.
    typeInventory(QStringLiteral("1"));
    QVERIFY(!m_form->lblData->text().isEmpty());
    m_form->edtInventario->setFocus();
    m_form->edtInventario->selectAll();
    QTest::keyClick(m_form->edtInventario, Qt::Key_Backspace);
    chooseBasis(0);
    QCOMPARE(m_form->edtInventario->text(), QStringLiteral("0"));
    QVERIFY(m_form->lblAlmoxarifado->text().isEmpty());
    QVERIFY(m_form->lblData->text().isEmpty());

    QString shown;
    whenModal([&](QWidget *modal) {
        shown = modal->objectName();
        modal->close();
    });
    // "0" counts as a given inventory, so the preview opens without a message. A truly empty edit
    // is refused, as runRefusals() checks.
    m_form->B_Visualiza->click();
    QCOMPARE(shown, QStringLiteral("F_Preview"));
    QVERIFY(m_dialogs->shown.isEmpty());
}

// The price table basis set while no inventory is given asks for one and
// reads no default.
void tst_ReportForm::basisSetWithNoInventoryAsksForOne()
{
    // Set from code, not clicked: a click would leave the inventory edit and fill in "0", and then
    // an inventory would count as given.
    m_form->setItemIndex(2);
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Atenção! Selecione o inventário!")});
    QVERIFY(m_form->Ed_TabelaPreco->isVisible());
    QVERIFY(m_form->Ed_TabelaPreco->text().isEmpty());
    QCOMPARE(m_form->edtInventario->text(), QString());
}

void tst_ReportForm::chosenBasisChosenAgainKeepsTheTable_data()
{
    QTest::addColumn<bool>("bySpace");
    QTest::newRow("a click on the chosen item") << false;
    QTest::newRow("space on the chosen item") << true;
}

// The table held is the table shown: choosing the chosen item again does
// not bring back the company's default.
void tst_ReportForm::chosenBasisChosenAgainKeepsTheTable()
{
    QFETCH(bool, bySpace);
    typeInventory(QStringLiteral("1"));
    chooseBasis(2);
    QCOMPARE(m_form->Ed_TabelaPreco->text(), QStringLiteral("100"));
    m_form->Ed_TabelaPreco->setFocus();
    m_form->Ed_TabelaPreco->selectAll();
    // A table other than the default, so a default brought back by mistake would show as "100"
    // instead of "110".
    QTest::keyClicks(m_form->Ed_TabelaPreco, QStringLiteral("110"));
    QTest::keyClick(m_form->Ed_TabelaPreco, Qt::Key_Tab);
    QCOMPARE(m_form->L_DescricaoTabela->text(), QStringLiteral("TABELA ATACADO MATRIZ"));
    const QVariant held = m_form->nSeq_TabelaPreco;
    // The number held isn't the code shown: code 110 is held as 12. Both are compared again at the
    // end.
    QCOMPARE(held.toDouble(), 12.0);

    auto *item = m_form->RadioGroup1->findChild<QRadioButton *>(QStringLiteral("RadioGroup1Item2"));
    // The two ways of choosing again: the space key on the focused item, or a second click.
    if (bySpace) {
        item->setFocus();
        QTest::keyClick(item, Qt::Key_Space);
    } else {
        chooseBasis(2);
    }
    QVERIFY(item->isChecked());
    QCOMPARE(m_form->Ed_TabelaPreco->text(), QStringLiteral("110"));
    QCOMPARE(m_form->L_DescricaoTabela->text(), QStringLiteral("TABELA ATACADO MATRIZ"));
    QCOMPARE(m_form->nSeq_TabelaPreco, held);
}

void tst_ReportForm::tabFromTheChosenBasisGoesToThePriceTable()
{
    typeInventory(QStringLiteral("1"));
    chooseBasis(2);
    QCOMPARE(m_form->Ed_TabelaPreco->text(), QStringLiteral("100"));
    // Sent to whichever widget has the focus after the click, so the test doesn't assume which one
    // that is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->Ed_TabelaPreco);
    QTest::keyClick(m_form->Ed_TabelaPreco, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->cbCaixas);
    QTest::keyClick(m_form->cbCaixas, Qt::Key_Tab);
    // The tab order wraps here: after the check box comes the inventory edit again.
    QCOMPARE(QApplication::focusWidget(), m_form->edtInventario);
}

void tst_ReportForm::tabAndEnterPassOverAClickedBasis_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Tab") << int(Qt::Key_Tab);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

// The valuation basis is reached by clicking only, also once an item has
// been clicked.
void tst_ReportForm::tabAndEnterPassOverAClickedBasis()
{
    QFETCH(int, key);
    chooseBasis(3);
    // Basis 0 keeps the price table edit hidden, so the check box is the next stop after the
    // inventory edit. With basis 2 that edit would come in between.
    chooseBasis(0);
    m_form->edtInventario->setFocus();
    QTest::keyClicks(m_form->edtInventario, QStringLiteral("1"));
    QTest::keyClick(m_form->edtInventario, Qt::Key(key));
    QCOMPARE(QApplication::focusWidget(), m_form->cbCaixas);
    // Going backwards must pass over the basis items as well.
    QTest::keyClick(m_form->cbCaixas, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), m_form->edtInventario);
}

// Enter moves the focus as Tab does, focus frame and all.
void tst_ReportForm::enterShowsTheFocusFrameAsTabDoes()
{
    QTest::keyClicks(m_form->edtInventario, QStringLiteral("1"));
    QTest::keyClick(m_form->edtInventario, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), m_form->cbCaixas);
    const QImage afterEnter = m_form->cbCaixas->grab().toImage();
    // Back to the inventory edit, so that Tab makes the same move Enter made before and the two
    // images can be compared.
    QTest::keyClick(m_form->cbCaixas, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(m_form->edtInventario, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_form->cbCaixas);
    const QImage afterTab = m_form->cbCaixas->grab().toImage();
    m_form->cbCaixas->clearFocus();
    // Two images without a frame would also be equal, so the frame must first be shown to make a
    // visible difference.
    QVERIFY(m_form->cbCaixas->grab().toImage() != afterTab); // the frame shows
    QVERIFY(afterEnter == afterTab);
}

// Creates the application object and runs the tests. The moc file has to be included after it
// because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(tst_ReportForm)
#include "tst_reportform.moc"
