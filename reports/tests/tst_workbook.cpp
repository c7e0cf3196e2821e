/*
 * Exports the same opened report to a PDF and to a workbook, turns both into text and looks for
 * each workbook figure in the PDF. init() and cleanup() give every test, and every data row, its
 * own server, connection and report; the temporary folder and the locale last for the whole run.
 * pdftotext supplies the printed lines and a Python script supplies the cells as JSON, which
 * shown() formats with each cell's own number format so that the two can be compared as strings.
 * The last two tests make the writer throw and then look at what is on disk.
 */
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "report/displayformat.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/sumarioplanilha.h"
#include "tests/support/testserver.h"
#include "xlsx/xlsxerror.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The summary as a workbook on the small demo plant, read back with openpyxl
// and set against the PDF of the same run: every figure, every total, every
// box, and the charts' ranges.
class tst_Workbook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void figuresAreThePdfs_data();
    void figuresAreThePdfs();
    void aFolderThatIsNotThereWritesNothing();
    void aFailureHalfWayLeavesTheFileAsItWas();

private:
    // cleanup() releases these three in the reverse of the order in which init() fills them.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SumarioInventarioRelatorio> m_relatorio;
    QTemporaryDir m_dir;
    // Read through the caixasMarcadas callback at the moment of the call, so a test sets it before
    // it opens the report.
    bool m_caixas = true;
};

namespace {

// Per sheet: its rows (values; a formula's text) and number formats, the
// cached values of formulas, the frozen cell, the filter and the charts.
const char readBack[] = R"(
import json, sys, openpyxl
out = {}
values = openpyxl.load_workbook(sys.argv[1], data_only=True)
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb:
    rows = []
    for row in ws.iter_rows():
        rows.append([{'v': c.value if not hasattr(c.value, 'isoformat') else c.value.isoformat(),
                      'f': c.number_format,
                      'c': values[ws.title][c.coordinate].value if isinstance(c.value, str)
                           and c.value.startswith('=') else None} for c in row])
    charts = []
    for ch in ws._charts:
        for s in ch.series:
            charts.append({'kind': type(ch).__name__,
                           'cat': (s.cat.numRef or s.cat.strRef).f, 'val': s.val.numRef.f})
    out[ws.title] = {'rows': rows, 'freeze': ws.freeze_panes, 'filter': ws.auto_filter.ref,
                     'charts': charts}
print(json.dumps({'order': wb.sheetnames, 'sheets': out}))
)";

// An empty object stands for every failure: Python not starting, running past 60 seconds or
// leaving with a nonzero code. The caller must test for it, since lookups in an empty object only
// give empty values. The path reaches the script as sys.argv[1].
QJsonObject readWorkbook(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromUtf8(readBack), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The PDF's text, each line's runs of spaces made one.
QString pdfText(const QString &pdf)
{
    QProcess p;
    // -layout keeps the cells of a printed row on one text line, and the final dash sends the text
    // to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    QStringList lines;
    // simplified() also trims both ends, so a row printed as "  A   10,00    3 " becomes "A 10,00
    // 3", the form the tests build by joining cells with one space.
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        lines.append(line.simplified());
    return lines.join(u'\n');
}

// A cell as the printed layout shows it.
QString shown(const QJsonObject &cell)
{
    // Numbers go through the cell's number format; text is returned as it is, and a blank cell
    // gives an empty string.
    const QJsonValue v = cell.value(QStringLiteral("v"));
    if (v.isDouble())
        return report::DisplayFormat::format(v.toDouble(),
                                             cell.value(QStringLiteral("f")).toString());
    return v.toString();
}

} // namespace

void tst_Workbook::initTestCase()
{
    // Set once, before the first test, because figures are compared as formatted text: the box
    // pattern further down expects a comma before the decimals.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void tst_Workbook::init()
{
    // The server has to exist first, as the connection is obtained from it.
    m_server = std::make_unique<TestServer>(TestServer::SmallDemo);
    // The library's own connection, as the data module makes it.
    m_db = m_server->libraryDatabase();
    m_relatorio = std::make_unique<SumarioInventarioRelatorio>();
    m_relatorio->caixasMarcadas = [this] { return m_caixas; };
}

void tst_Workbook::cleanup()
{
    // The report goes before the connection, and the connection before the server that supplied
    // it. Qt Test calls this after a failed test too.
    m_relatorio.reset();
    m_db.reset();
    m_server.reset();
}

void tst_Workbook::figuresAreThePdfs_data()
{
    // custo is the number of a ValuationBasis and also the index of its name in
    // valuationBasisNames(). An empty tabela means that no price table is used.
    QTest::addColumn<int>("custo");
    QTest::addColumn<bool>("caixas");
    QTest::addColumn<QString>("tabela");
    // Inventory 1 holds an inventory product with two rows (two descriptions).
    QTest::newRow("valued, with boxes") << 0 << true << QString();
    QTest::newRow("quantities only, with boxes") << 4 << true << QString();
    QTest::newRow("average cost, no boxes") << 1 << false << QString();
    QTest::newRow("price table, no boxes") << 2 << false << QStringLiteral("100");
}

void tst_Workbook::figuresAreThePdfs()
{
    QFETCH(int, custo);
    QFETCH(bool, caixas);
    QFETCH(QString, tabela);
    const auto basis = static_cast<ValuationBasis>(custo);
    // The same flag goes to the report by the callback and to grava() in the request, so both
    // outputs agree on whether boxes are listed.
    m_caixas = caixas;
    const QString pdf = m_dir.filePath(QStringLiteral("sumario.pdf"));
    const QString xlsx = m_dir.filePath(QStringLiteral("sumario.xlsx"));
    // The data row names a table by its number, while abreRelatorio() takes its sequencial; 0 is
    // passed when there is no table.
    const double sequencial =
        tabela.isEmpty() ? 0
                         : SumarioInventarioRelatorio::tabelaPreco(tabela).sequencial.toDouble();
    // Opened once for both outputs, so a difference between them cannot come from a second run of
    // the query.
    m_relatorio->abreRelatorio(1, basis, sequencial);
    m_relatorio->layout(basis)->exportPdf(pdf);
    SumarioPlanilha::grava(*m_relatorio, {basis, tabela, caixas}, xlsx);
    const QString text = pdfText(pdf);
    const QJsonObject book = readWorkbook(xlsx);
    // Stops here when the workbook could not be read, before the checks below report misleading
    // differences.
    QVERIFY(!book.isEmpty());

    const QStringList order =
        caixas ? QStringList{QStringLiteral("Sumário"), QStringLiteral("Caixas"),
                             QStringLiteral("Divergências")}
               : QStringList{QStringLiteral("Sumário"), QStringLiteral("Divergências")};
    QCOMPARE(book.value(QStringLiteral("order")).toVariant().toStringList(), order);
    const QJsonObject sheets = book.value(QStringLiteral("sheets")).toObject();

    // Sumário: below the facts, the captions' row (frozen and filtered), a
    // row per printed line whose figures read as the PDF's, and the totals.
    const QJsonObject sumario = sheets.value(QStringLiteral("Sumário")).toObject();
    const QJsonArray rows = sumario.value(QStringLiteral("rows")).toArray();
    int captions = 0;
    // Ends with the zero-based index of the captions' row, which is also the number of rows above
    // it.
    while (captions < rows.size() &&
           rows[captions].toArray().first().toObject().value(QStringLiteral("v")).toString() !=
               QStringLiteral("Produto"))
        ++captions;
    QVERIFY(captions < rows.size());
    // Sheet rows count from 1 and the frozen cell is the first one that scrolls. If captions is
    // 12, the captions are in sheet row 13 and the cell must be A14.
    QCOMPARE(sumario.value(QStringLiteral("freeze")).toString(),
             QStringLiteral("A%1").arg(captions + 2));
    const int products = m_relatorio->Q_Relatorio->recordCount();
    // The rows above the captions, the captions, one row per product and one row of totals; a
    // stray or missing row fails here.
    QCOMPARE(rows.size(), captions + 1 + products + 1);
    // The printed facts read as the page header and footer print them.
    int printed = 0;
    // The bound leaves out the row directly above the captions.
    for (int r = 0; r + 1 < captions; ++r) {
        const QJsonArray fact = rows[r].toArray();
        const QString title = fact[0].toObject().value(QStringLiteral("v")).toString();
        const QJsonObject value = fact[1].toObject();
        QString shownValue = shown(value);
        // The script sends dates as ISO text, so a value that parses as one is formatted again
        // with the cell's date format. Other values keep what shown() made of them.
        const QDateTime moment =
            QDateTime::fromString(value.value(QStringLiteral("v")).toString(), Qt::ISODate);
        if (moment.isValid())
            shownValue = report::DisplayFormat::formatDateTime(
                moment, value.value(QStringLiteral("f")).toString());
        // A right-aligned caption may print against its value.
        if (!text.contains(title + u':'))
            continue;
        // Facts whose title is not in the PDF are skipped above, so the count checked after the
        // loop is what stops a run that compared nothing from passing.
        ++printed;
        QVERIFY2(text.contains(title + QStringLiteral(": ") + shownValue) ||
                     text.contains(title + u':' + shownValue),
                 qPrintable(title + QStringLiteral(": ") + shownValue));
    }
    QCOMPARE(printed, 9); // inventory, its date, state, warehouse, four dates, user, issue
    // What the pages do not say: the basis and the price table.
    QStringList facts;
    for (int r = 0; r + 1 < captions; ++r)
        facts.append(shown(rows[r].toArray()[0].toObject()) + u'=' +
                     shown(rows[r].toArray()[1].toObject()));
    QVERIFY2(
        facts.contains(QStringLiteral("Base de valorização=") + valuationBasisNames().value(custo)),
        qPrintable(facts.join(u';')));
    // The number and the separator are both in the filter, so a table whose number merely begins
    // with 100 does not match.
    QCOMPARE(facts.filter(QStringLiteral("Tabela de preço=100 - ")).size(),
             tabela.isEmpty() ? 0 : 1);
    for (int r = captions + 1; r <= captions + products; ++r) {
        QStringList line;
        for (const QJsonValue &cell : rows[r].toArray()) {
            // Text is accepted in the first two columns only; from the third on, a string means
            // that a figure lost its numeric type.
            QVERIFY2(!cell.toObject().value(QStringLiteral("v")).isString() || line.size() < 2,
                     "a figure written as text");
            line.append(shown(cell.toObject()));
        }
        // The line breaks on both sides demand the whole printed line, so a row cannot match as a
        // part of a longer one.
        QVERIFY2(text.contains(u'\n' + line.join(u' ') + u'\n'), qPrintable(line.join(u' ')));
    }
    // The totals: SUM over every product row, cached at the printed totals.
    QStringList totals;
    const QJsonArray total = rows.last().toArray();
    // Sums are looked for from the third column on, where the figures start; columns without a
    // formula are passed over.
    for (int c = 2; c < total.size(); ++c) {
        const QJsonObject cell = total[c].toObject();
        const QString formula = cell.value(QStringLiteral("v")).toString();
        if (formula.isEmpty())
            continue;
        const QRegularExpression sum(QStringLiteral("^=SUM\\(([A-Z]+)(\\d+):([A-Z]+)(\\d+)\\)$"));
        const auto m = sum.match(formula);
        QVERIFY2(m.hasMatch(), qPrintable(formula));
        // If captions is 12 and there are 30 products, the range must run from row 14 to row 43:
        // one row short or one too many fails.
        QCOMPARE(m.captured(2).toInt(), captions + 2);
        QCOMPARE(m.captured(4).toInt(), captions + 1 + products);
        QJsonObject cached = cell;
        // The cell carries the formula in v and its cached result in c. Putting c in place of v
        // lets shown() format the result with the cell's own format.
        cached.insert(QStringLiteral("v"), cell.value(QStringLiteral("c")));
        totals.append(shown(cached));
    }
    QVERIFY2(text.contains(u'\n' + totals.join(u' ') + u'\n'), qPrintable(totals.join(u' ')));

    // Caixas: every box of the PDF, no other.
    if (caixas) {
        const QJsonArray boxes = sheets.value(QStringLiteral("Caixas"))
                                     .toObject()
                                     .value(QStringLiteral("rows"))
                                     .toArray();
        QStringList inSheet;
        // Row 0 holds the captions. The third and fourth columns are joined by one space to look
        // like a match in the PDF text.
        for (int r = 1; r < boxes.size(); ++r)
            inSheet.append(shown(boxes[r].toArray()[2].toObject()) + u' ' +
                           shown(boxes[r].toArray()[3].toObject()));
        QStringList inPdf;
        // Matches for instance "7000123 1.234,50". The multiline option lets ^ match at every line
        // start, and a space is accepted in front so that several boxes on one line are all found.
        const QRegularExpression box(QStringLiteral("(?:^| )(7\\d{6} -?[\\d.]+,\\d\\d)"),
                                     QRegularExpression::MultilineOption);
        for (auto it = box.globalMatch(text); it.hasNext();)
            inPdf.append(it.next().captured(1));
        // Without this, two empty lists would compare as equal.
        QVERIFY(!inPdf.isEmpty());
        // Comparing lists also checks the order and any repeated box.
        QCOMPARE(inSheet, inPdf);
    }

    // Divergências: by size, shares summing to one, and the top products'
    // ranges charted.
    const QJsonObject divergencias = sheets.value(QStringLiteral("Divergências")).toObject();
    const QJsonArray ranked = divergencias.value(QStringLiteral("rows")).toArray();
    QCOMPARE(ranked.size(), products + 1);
    // Starts at the second product, as each row is compared with the one before it and row 0 holds
    // the captions.
    for (int r = 2; r < ranked.size(); ++r)
        QVERIFY(ranked[r].toArray()[3].toObject().value(QStringLiteral("v")).toDouble() <=
                ranked[r - 1].toArray()[3].toObject().value(QStringLiteral("v")).toDouble());
    // QCOMPARE allows doubles a small relative difference, so rounding left by adding shares does
    // not fail the test.
    QCOMPARE(ranked.last().toArray()[5].toObject().value(QStringLiteral("v")).toDouble(), 1.0);
    // The sheet row of the last charted product, one more than their number because of the
    // captions: 3 products give row 4 and the range A2 to A4.
    const int last = qMin(products, SumarioPlanilha::ProdutosNoGrafico) + 1;
    const QString sheet = QStringLiteral("'Divergências'!");
    const QJsonArray charts = divergencias.value(QStringLiteral("charts")).toArray();
    // The script writes one entry per series, so this counts series; the bars come first, over
    // column D, and then the line, over column F.
    QCOMPARE(charts.size(), 2);
    const QStringList kinds{QStringLiteral("BarChart"), QStringLiteral("LineChart")};
    const QStringList columns{QStringLiteral("D"), QStringLiteral("F")};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject chart = charts[i].toObject();
        QCOMPARE(chart.value(QStringLiteral("kind")).toString(), kinds[i]);
        QCOMPARE(chart.value(QStringLiteral("cat")).toString(),
                 sheet + QStringLiteral("$A$2:$A$%1").arg(last));
        // The first arg() fills both places marked %1 and the second fills %2; the plain $2 is the
        // fixed first row.
        QCOMPARE(chart.value(QStringLiteral("val")).toString(),
                 sheet + QStringLiteral("$%1$2:$%1$%2").arg(columns[i]).arg(last));
    }
}

// A workbook that cannot be written says so and leaves nothing behind.
void tst_Workbook::aFolderThatIsNotThereWritesNothing()
{
    // The temporary folder exists but its subfolder is not created, so the failure comes from
    // opening the file for writing.
    const QString xlsx = m_dir.filePath(QStringLiteral("missing/sumario.xlsx"));
    m_relatorio->abreRelatorio(1, ValuationBasis::ProductCost, 0);
    QVERIFY_THROWS_EXCEPTION(xlsx::Error, SumarioPlanilha::grava(*m_relatorio, {}, xlsx));
    QVERIFY(!QFile::exists(xlsx));
}

// The boxes cannot be read once the summary sheet is written: the file that
// was there stays, and nothing else is left beside it.
void tst_Workbook::aFailureHalfWayLeavesTheFileAsItWas()
{
    // A folder of its own, since m_dir may already hold files from other tests and the listing
    // below must show one name only.
    QTemporaryDir folder;
    const QString xlsx = folder.filePath(QStringLiteral("sumario.xlsx"));
    QFile old(xlsx);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("the last run's workbook");
    old.close();
    m_relatorio->abreRelatorio(1, ValuationBasis::ProductCost, 0);
    // Closed only after the report has been opened, which needs the connection. The true in the
    // request asks for the boxes, and reading those is what fails.
    m_db->close();
    QVERIFY_THROWS_EXCEPTION(
        db::DbError,
        SumarioPlanilha::grava(*m_relatorio, {ValuationBasis::ProductCost, {}, true}, xlsx));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the last run's workbook"));
    // Hidden entries are listed as well, so a temporary file with a leading dot would also be
    // noticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("sumario.xlsx")});
}

// The class is declared in a .cpp file, so the code moc makes for it has to be included here,
// after the class.
QTEST_MAIN(tst_Workbook)
#include "tst_workbook.moc"
