/*
 * Checks the list form from the recorded server rows through to the screen and the printed page. A
 * test first prepares the server side (company, recorded failures or plain inserts), and only then
 * builds the form, because the form has its header lines and rows ready as soon as it is
 * constructed. From there the checks read the form's public widgets, its table model, the page
 * model of its report, or the text of a PDF file. Print dialogs are answered by a script, so no
 * test waits for a user.
 */
#include "errorfixture.h"

#include "data/datamodule_library.h"
#include "data/u_korva.h"
#include "db/dberror.h"
#include "errors/tf_processarcontabilizacaoinconsistencia.h"
#include "forms/speedbutton.h"
#include "forms/toolbarpanel.h"
#include "i18n/controltexts.h"
#include "regional/regionalsettings.h"
#include "report/page.h"
#include "report/report.h"
#include "tests/support/scripteddialogs.h"

#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The accounting inconsistency list over the rows the demo server records for
// a failed posting: its header lines, the grid with its footer count, and the
// printed report read back from a PDF file.
class tst_Inconsistencia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test calls init() and cleanup() around each test function, and around each data row of a
    // table-driven one, so rows inserted by one case are not meant to reach the next.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its _data slot by name and runs it once per row, so both must be
    // renamed together.
    void companyAndPeriodLines_data();
    void companyAndPeriodLines();
    void gridListsRowsByDateThenKind();
    void footerCount_data();
    void footerCount();
    void footerCountsRowsWithACompany();
    void emptyGridSaysSoInTheFilesWords_data();
    void emptyGridSaysSoInTheFilesWords();
    void printedReport();
    void cancelledPrintWritesNothing();

private:
    void record(const QString &documento);

    // The forms are locals of the test functions, so they are destroyed before cleanup() drops the
    // fixture they work on.
    std::unique_ptr<ErrorFixture> m_fixture;
};

// Numbers and dates as the users in Brazil read them.
void tst_Inconsistencia::initTestCase()
{
    // Expected texts such as "Total:1.234" are written in this format, so it has to be set before
    // the first form is built.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

namespace {

// Must match the recorded description word for word, with single spaces. Its length matters too:
// it has to pass 250 characters for the grid's cut to show, and fill at least three printed lines.
const QString LongText =
    QStringLiteral("Conta contábil de débito não encontrada para a natureza de operação 5101 "
                   "(venda de produção do estabelecimento) no centro de custo 310 - Desossa. "
                   "Verifique o cadastro de parâmetros contábeis da natureza de operação, o "
                   "plano de contas vigente na data do documento e o vínculo do centro de custo "
                   "com a unidade de negócio antes de contabilizar novamente o documento.");

// Needs the pdftotext program on the path. "-layout" keeps a printed row on one text line and "-"
// sends the text to standard output. If the program cannot start, the result is empty and the
// caller's text checks fail.
QString pdfText(const QString &file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), file, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

void tst_Inconsistencia::init()
{
    m_fixture = std::make_unique<ErrorFixture>();
}

void tst_Inconsistencia::cleanup()
{
    m_fixture.reset();
}

// Posts a document that fails and has the server record why, as the error
// handler does before it opens the list.
void tst_Inconsistencia::record(const QString &documento)
{
    // The failure is the precondition here, so a DbError is swallowed, while any other exception
    // leaves record(). If the posting succeeds, QFAIL leaves before anything is recorded.
    try {
        ErrorFixture::run(
            QStringLiteral(
                "BEGIN KORVA_FIS.PKG_CONTABILIZACAO.CONTABILIZA_DOCUMENTO(1, '%1'); END;")
                .arg(documento));
        QFAIL("the posting should fail");
    } catch (const db::DbError &) {
    }
    ErrorFixture::run(
        QStringLiteral("BEGIN KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia; END;"));
}

void tst_Inconsistencia::companyAndPeriodLines_data()
{
    // QFETCH must name the same type as the column, so changing double here means changing it in
    // the test as well.
    QTest::addColumn<double>("empresa");
    QTest::addColumn<QString>("line");
    QTest::newRow("company 0 stands for all") << 0.0 << QStringLiteral("<Todas>");
    // The mixed case is expected: plain letters are raised while í, ã and é stay small. A full
    // Unicode upper-casing would give "FRIGORÍFICO SÃO TOMÉ" and fail.
    QTest::newRow("company name in capitals, accents as stored")
        << 1.0 << QStringLiteral("FRIGORíFICO SãO TOMé LTDA");
}

void tst_Inconsistencia::companyAndPeriodLines()
{
    QFETCH(double, empresa);
    QFETCH(QString, line);
    m_fixture->module->SetEmpresa(empresa);

    TF_ProcessarContabilizacaoInconsistencia form;

    QCOMPARE(form.sEmpresaContabil, line);
    // With nothing else chosen, the period starts and ends on the server's current date, not the
    // client's.
    const QString today = DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    QCOMPARE(form.sPeriodoContabil, today + QStringLiteral(" a ") + today);
}

void tst_Inconsistencia::gridListsRowsByDateThenKind()
{
    record(QStringLiteral("000123"));
    TF_ProcessarContabilizacaoInconsistencia form;
    form.show();

    QCOMPARE(form.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
    QCOMPARE(form.size(), QSize(885, 560));
    QVERIFY(form.B_Sair->x() < form.ToolButton1->x());
    QVERIFY(form.ToolButton1->x() < form.B_Imprime->x());
    QCOMPARE(form.B_Imprime->text(), QStringLiteral("&Imprime"));
    QCOMPARE(form.B_Imprime->toolTip(), QStringLiteral("Imprimir o relatório"));

    const QAbstractItemModel *model = form.cxGrid1DBTableView1->model();
    const QStringList captions{QStringLiteral("Empresa"),   QStringLiteral("Data"),
                               QStringLiteral("Chave"),     QStringLiteral("Espécie"),
                               QStringLiteral("Documento"), QStringLiteral("Descrição")};
    // Five widths for six columns: the description's width is left open, and the size check in the
    // loop keeps at(5) from being reached.
    const QList<int> widths{76, 74, 69, 126, 146};
    QCOMPARE(model->columnCount(), int(captions.size()));
    for (int c = 0; c < captions.size(); ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), captions.at(c));
        QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        if (c < widths.size())
            QCOMPARE(form.cxGrid1DBTableView1->columnWidth(c), widths.at(c));
    }

    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    // On 11/03 key 5504 comes before 5501, because ICMS sorts before NF-e SAÍDA; the key plays no
    // part. The two equal 5501 lines must both stay. Their descriptions are checked apart, without
    // regard to order.
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("1|10/03/2024|5502|DEVOLUÇÃO|000123"),
                       QStringLiteral("1|10/03/2024|5503|ICMS|000123"),
                       QStringLiteral("1|11/03/2024|5504|ICMS|000123"),
                       QStringLiteral("1|11/03/2024|5501|NF-e SAÍDA|000123"),
                       QStringLiteral("1|11/03/2024|5501|NF-e SAÍDA|000123"),
                   }));
    // The grid shows the first 250 characters of the long description.
    QStringList descriptions;
    for (int r = 0; r < model->rowCount(); ++r)
        descriptions << model->index(r, 5).data().toString();
    // contains() on a list compares whole entries, so a cell holding the full text would fail this
    // check as well as the next.
    QVERIFY(descriptions.contains(LongText.left(250)));
    QVERIFY(!descriptions.contains(LongText));

    QCOMPARE(form.cxGrid1DBTableView1Footer->text(), QStringLiteral("Total:5"));
    // Both positions are mapped to the form, since x() and y() are relative to each widget's own
    // parent. A grid at y 60 with height 400 ends at 459, so the footer may start at 460.
    const QPoint footerAt = form.cxGrid1DBTableView1Footer->mapTo(&form, QPoint(0, 0));
    const QPoint gridAt = form.cxGrid1DBTableView1->mapTo(&form, QPoint(0, 0));
    QCOMPARE(footerAt.x(), gridAt.x());
    QVERIFY(footerAt.y() > gridAt.y() + form.cxGrid1DBTableView1->height() - 1);
    QVERIFY(gridAt.y() >= form.Panel_ToolBar->height());
}

void tst_Inconsistencia::footerCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QStringLiteral("Total:0");
    QTest::newRow("one") << 1 << QStringLiteral("Total:1");
    QTest::newRow("thousands grouped") << 1234 << QStringLiteral("Total:1.234");
}

void tst_Inconsistencia::footerCount()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(TF_ProcessarContabilizacaoInconsistencia::totalText(count), text);
}

void tst_Inconsistencia::footerCountsRowsWithACompany()
{
    const QString insert = QStringLiteral(
        "INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DESCRICAO_ERRO) "
        "VALUES (%1)");
    // Two rows go in, but only the one with a company counts: the model holds 2 and the footer
    // says 1. The footer is therefore not simply the row count.
    m_fixture->server->run(insert.arg(QStringLiteral("2, 'com empresa'")));
    m_fixture->server->run(insert.arg(QStringLiteral("NULL, 'sem empresa'")));
    TF_ProcessarContabilizacaoInconsistencia form;
    QCOMPARE(form.cxGrid1DBTableView1->model()->rowCount(), 2);
    QCOMPARE(form.cxGrid1DBTableView1Footer->text(), QStringLiteral("Total:1"));
}

void tst_Inconsistencia::emptyGridSaysSoInTheFilesWords_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no translation file
    QTest::addColumn<QString>("shown");
    // The English section has its own grid.empty, so a loader that took the first language, or
    // fell back to it, would show "<No rows>" and fail the cases below.
    const QByteArray languages = "[Languages]\nNames=English,Portugu\xc3\xaas\n"
                                 "[English]\ngrid.empty=<No rows>\n";
    QTest::newRow("no translation file: the built-in words")
        << QByteArray() << QStringLiteral("<No data to display>");
    QTest::newRow("the file's second language gives the words")
        << languages + "[Portugu\xc3\xaas]\ngrid.empty=<Nenhum registro>\n"
        << QStringLiteral("<Nenhum registro>");
    QTest::newRow("a second language without the text keeps the built-in words")
        << languages + "[Portugu\xc3\xaas]\ngrid.other=x\n"
        << QStringLiteral("<No data to display>");
}

// The grid's own line for no rows comes from the translation file beside the
// host, as the grid's other built-in texts would; it goes when rows come.
void tst_Inconsistencia::emptyGridSaysSoInTheFilesWords()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, shown);
    QTemporaryDir host;
    QVERIFY(host.isValid());
    if (!file.isEmpty()) {
        // The file object ends with this block, which flushes and closes the file before
        // loadControlTexts() reads it.
        QFile ini(host.filePath(QStringLiteral("traducaodevexpress.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    TDataModule_Library::loadControlTexts(host.path());
    // The texts live in one shared instance. The guard clears them even when a failed check
    // returns early, and the form, declared later, is already gone by then.
    const auto forget = qScopeGuard([] { i18n::ControlTexts::instance().clear(); });

    TF_ProcessarContabilizacaoInconsistencia form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Found by object name among the viewport's children, so the name is part of the contract. The
    // pointer is used again after the query reopens, so the label must be hidden and shown, not
    // recreated.
    auto *line =
        form.cxGrid1DBTableView1->viewport()->findChild<QLabel *>(QStringLiteral("emptyText"));
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), shown);
    QVERIFY(line->width() >= line->sizeHint().width());

    m_fixture->server->run(
        QStringLiteral("INSERT INTO KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, "
                       "DESCRICAO_ERRO) VALUES (1, 'sem conta')"));
    // The row was inserted behind the form's back; it shows only once the query is reopened.
    // Closing the query later brings the line back although the row is still in the table.
    form.Q_Inconsistencia->close();
    form.Q_Inconsistencia->open();
    QVERIFY(form.cxGrid1DBTableView1->model()->rowCount() > 0);
    QVERIFY(!line->isVisible());
    form.Q_Inconsistencia->close();
    QVERIFY(line->isVisible());
}

void tst_Inconsistencia::printedReport()
{
    m_fixture->module->SetEmpresa(1);
    record(QStringLiteral("000123"));
    TF_ProcessarContabilizacaoInconsistencia form;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("inconsistencias.pdf"));
    ScriptedDialogs dialogs;
    // Stands in for the user accepting the print setup, and must be in place before the click. The
    // device type stays Printer, because only the QPrinter is turned to a PDF file.
    dialogs.onPrintSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    form.B_Imprime->Click();

    QCOMPARE(dialogs.printSetups, 1);
    QCOMPARE(form.Relatorio->deviceType(), report::Report::DeviceType::Printer);

    // Page model: the long description wraps over several lines, and its band
    // grows so that the next row starts below the last of them.
    QCOMPARE(form.Relatorio->pageCount(), 1);
    const report::Page &page = form.Relatorio->page(0);
    const QList<report::TextRun> runs = page.textRuns();
    qsizetype first = -1;
    for (qsizetype i = 0; i < runs.size() && first < 0; ++i) {
        // The prefix stops before the "á": QLatin1String reads bytes as Latin-1, and an accented
        // letter in this source would not match.
        if (runs.at(i).text.startsWith(QLatin1String("Conta cont")))
            first = i;
    }
    QVERIFY(first >= 0);
    QStringList lines;
    qsizetype last = first;
    // Gathers the wrapped lines by their shared left edge, skipping other columns. It stops once
    // the joined text is as long as LongText, or the next row's description would be added too.
    for (qsizetype i = first; i < runs.size(); ++i) {
        if (qAbs(runs.at(i).rect.left() - runs.at(first).rect.left()) > 0.01)
            continue;
        lines << runs.at(i).text;
        last = i;
        if (lines.join(QLatin1Char(' ')).size() >= LongText.size())
            break;
    }
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.join(QLatin1Char(' ')).simplified(), LongText);
    const double top = runs.at(first).rect.top();
    const double bottom = runs.at(last).rect.bottom();
    for (const report::TextRun &run : runs) {
        // Looks at the columns left of the description. Cells of the same row share its top and
        // are passed over; any that start lower must start at or below its last line.
        const bool besideOrBelow = run.rect.left() < runs.at(first).rect.left() - 0.01;
        if (besideOrBelow && run.rect.top() > top + 0.01)
            QVERIFY2(run.rect.top() >= bottom - 0.01, qPrintable(run.text));
    }

    // simplified() turns the layout's padding and line breaks into single spaces, so the column
    // captions can be matched as one phrase.
    const QString text = pdfText(file).simplified();
    const QString today = DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    // "contabilizar novamente o documento." is the end of LongText, beyond the grid's 250
    // characters, so it shows that the report prints the whole description. The period uses the
    // server's date, the issue line the client's.
    const QStringList expected{
        QStringLiteral("Relação Inconsistências Contabilização"),
        QStringLiteral("Empresa: FRIGORíFICO SãO TOMé LTDA"),
        QStringLiteral("Período: ") + today + QStringLiteral(" a ") + today,
        QStringLiteral("Empresa Data Chave Espécie Documento Descrição"),
        QStringLiteral("contabilizar novamente o documento."),
        QStringLiteral("Período contábil de março/2024 fechado."),
        QStringLiteral("Korva - Sistemas Corporativos - RB"),
        QStringLiteral("Emissão: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
        QStringLiteral("Pag.: 1"),
    };
    for (const QString &piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" in ") + text));
}

void tst_Inconsistencia::cancelledPrintWritesNothing()
{
    record(QStringLiteral("000124"));
    TF_ProcessarContabilizacaoInconsistencia form;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nada.pdf"));
    ScriptedDialogs dialogs;
    // Sets the same PDF target as an accepted print, so the returned false is the only thing that
    // keeps the file from being written.
    dialogs.onPrintSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return false;
    };
    form.B_Imprime->Click();

    QCOMPARE(dialogs.printSetups, 1);
    QVERIFY(!QFile::exists(file));
}

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(tst_Inconsistencia)
#include "tst_inconsistencia.moc"
