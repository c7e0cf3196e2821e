/*
 * Runs the inventory summary report against a small hand-made plant and checks the pages it makes:
 * which texts appear, where they stand and how products break over pages. The tests go through
 * run(), which sets the box option, opens the report and generates its pages, or open the report
 * themselves for the PDF. They then read the result back through the page model or an external
 * text extractor. init() builds a new server, connection and report for each test row, so a helper
 * that adds an inventory has to be called inside the test and before run().
 */
#include "db/database.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "report/page.h"
#include "report/report.h"
#include "reportfixture.h"
#include "reports/sumarioinventariorelatorio.h"
#include "tests/support/timezonescope.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using report::Page;
using report::TextRun;

// Both layouts on the page model, and one end to end to PDF.
class tst_Layouts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds the tests through these slots: initTestCase runs once, init and cleanup run
    // around each data row, and a slot ending in _data fills the table for the test of the same
    // stem. The helpers stay outside the slots section, or they would be taken for tests.
    void initTestCase();
    void init();
    void cleanup();
    void thirteenBoxesInRowsOfSix();
    void boxesFollowTheCheckBox();
    void baseDateLine_data();
    void baseDateLine();
    void headerDatesInAnyZone_data();
    void headerDatesInAnyZone();
    void columnsByBasis_data();
    void columnsByBasis();
    void negativeDivergencesAndSums();
    void footerOnEveryPage();
    void keepTogetherOnlyInQuantities_data();
    void keepTogetherOnlyInQuantities();
    void productTallerThanAPageStartsWhereItIs();
    void emptyRunIsOneBlankPage();
    void pdfReadsBack();
    void halfWayFiguresRoundAwayFromZero_data();
    void halfWayFiguresRoundAwayFromZero();

private:
    report::Report *run(double inventario, int custo, bool caixas);
    static QStringList allTexts(report::Report *r);
    static QList<TextRun> bodyRuns(const Page &page);
    void addLargeInventory();
    void addTallProductInventory();
    void addHalfWayInventories();

    // Declared in order of dependence: members are destroyed in reverse, so the report goes before
    // the connection, and the connection before the server whose handle it uses.
    std::unique_ptr<ReportFixture> m_server;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SumarioInventarioRelatorio> m_relatorio;
    // Read by the report through the caixasMarcadas callback, so it has to be set before a run
    // starts. The test object lives through all tests, so a value left here carries over to the
    // next one.
    bool m_caixas = false;
};

// Numbers and dates as the users in Brazil read them.
void tst_Layouts::initTestCase()
{
    // The expected texts rely on this: 17.25 has to print as "17,25" and 1 March as "01/03/2026".
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void tst_Layouts::init()
{
    m_server = std::make_unique<ReportFixture>();
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setDriverName(TestServer::driverName());
    // The connection belongs to the server fixture and is lent to m_db. On a lent handle the
    // report reads its boxes on this thread, so these tests involve no worker.
    m_db->setHandle(m_server->hostHandle());
    m_relatorio = std::make_unique<SumarioInventarioRelatorio>();
    // The lambda looks at m_caixas when it is called, not now; a test can therefore change the
    // option after init() and before it opens the report.
    m_relatorio->caixasMarcadas = [this] { return m_caixas; };
}

void tst_Layouts::cleanup()
{
    // Same order as the members' own destruction, made explicit: the report lets go of the
    // connection first, and the server that owns the handle goes last.
    m_relatorio.reset();
    m_db.reset();
    m_server.reset();
}

// Opens the report and generates all pages for one inventory. `custo` is the numeric value of
// ValuationBasis: 0 is product cost, 2 the price table, 4 quantities only. The report returned
// belongs to m_relatorio and must not be deleted or used after cleanup(). A second call in the
// same test opens the report again, so take the texts of the first run before making it.
report::Report *tst_Layouts::run(double inventario, int custo, bool caixas)
{
    m_caixas = caixas;
    const auto basis = static_cast<ValuationBasis>(custo);
    // Price table 7 is the one the fixture fills, with ALCATRA at 30; the other bases pass 0 for
    // no table.
    m_relatorio->abreRelatorio(inventario, basis, custo == 2 ? 7 : 0);
    report::Report *r = m_relatorio->layout(basis);
    r->generateAll();
    return r;
}

// Texts in page order with repeats kept, which lets a caller count how often something prints
// across page breaks.
QStringList tst_Layouts::allTexts(report::Report *r)
{
    QStringList texts;
    for (int i = 0; i < r->pageCount(); ++i)
        texts << r->page(i).texts();
    return texts;
}

// Text runs between the page header and the page footer.
QList<TextRun> tst_Layouts::bodyRuns(const Page &page)
{
    // In millimetres from the top of the paper: the body starts at 6.35 + 44.715 = 51.065 and ends
    // 8.89 + 5.027 = 13.917 above the lower edge. These figures have to follow the layout when its
    // margins, page header or page footer change height.
    const double top = 6.35 + 44.715;
    const double bottom = page.paperSize().height() - 8.89 - 5.027;
    QList<TextRun> runs;
    for (const TextRun &run : page.textRuns()) {
        // A run has to lie wholly inside the body. The hundredth of a millimetre absorbs rounding
        // in the summed positions, so that a line starting exactly at the body's top is not lost.
        if (run.rect.top() >= top - 0.01 && run.rect.bottom() <= bottom + 0.01)
            runs << run;
    }
    return runs;
}

// Inventory 200: twenty products with thirteen counted boxes each.
void tst_Layouts::addLargeInventory()
{
    // The whole inventory goes to the server as one block, so each date is bound once by name
    // although :ETIQUETA occurs in it 260 times.
    QString sql =
        QStringLiteral("BEGIN"
                       " INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, DATA, DATA_FIM_CONTAGEM,"
                       "   DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO)"
                       "   VALUES (200, :DATA, :FIM, :BASE, 2, 10);");
    for (int i = 1; i <= 20; ++i) {
        // Products are 101 to 120 and their inventory products 20101 to 20120. The number in the
        // description is padded to two digits, so that sorting by text and by number agree:
        // "PRODUTO 02" before "PRODUTO 10".
        const int produto = 100 + i;
        sql += QStringLiteral(" INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO,"
                              "   CODIGO_MATERIAL, DESCRICAO) VALUES (%1, %2, %3, 'PRODUTO %4');"
                              " INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO,"
                              "   ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (%5, 200, %1);")
                   .arg(produto)
                   .arg(1000 + i)
                   .arg(5000 + i)
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(20000 + produto);
        for (int j = 1; j <= 13; ++j) {
            // The box number carries its product: box 3 of product 101 is 101 * 100 + 3 = 10103.
            // Thirteen boxes fit well within the hundred numbers each product has, so numbers stay
            // unique. The weight is 10 + j, from 11 to 23.
            const int caixa = produto * 100 + j;
            sql +=
                QStringLiteral(" INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA,"
                               "   SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO, DATA_ETIQUETA)"
                               "   VALUES (%1, %2, %3, 20, %4, :ETIQUETA);"
                               " INSERT INTO KORVA_PCP.INVENTARIO_CONTAGEM (ID_INVENTARIO_CONTAGEM,"
                               "   ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA, LEITURA)"
                               "   VALUES (%1, %5, %1, 'M');")
                    .arg(1000 + caixa)
                    .arg(caixa)
                    .arg(produto)
                    .arg(10 + j)
                    .arg(20000 + produto);
        }
    }
    sql += QStringLiteral(" END;");
    m_server->run(sql, {{QStringLiteral("DATA"), ReportFixture::at(2026, 3, 19)},
                        {QStringLiteral("FIM"), ReportFixture::at(2026, 3, 19, 12)},
                        {QStringLiteral("BASE"), ReportFixture::at(2026, 3, 18)},
                        {QStringLiteral("ETIQUETA"), ReportFixture::at(2026, 3, 9)}});
}

void tst_Layouts::thirteenBoxesInRowsOfSix()
{
    addLargeInventory();
    report::Report *r = run(200, 4, true);
    // The boxes of the first product: numbers 10101 .. 10113, in rows of six.
    QMap<double, int> perLine;
    // Counts box numbers by the height they print at. The top is rounded to a hundredth so that
    // runs of one line share a key in spite of floating-point noise, and QMap keeps its keys
    // sorted, which gives the counts from the top line down.
    for (const TextRun &t : r->page(0).textRuns()) {
        bool ok = false;
        const int number = t.text.toInt(&ok);
        // toInt fails on weights such as "11,00", and the range keeps out product codes and the
        // boxes of other products.
        if (ok && number >= 10101 && number <= 10113)
            ++perLine[std::round(t.rect.top() * 100) / 100];
    }
    // Thirteen boxes make two full rows and a last one with a single box.
    QCOMPARE(perLine.values(), (QList<int>{6, 6, 1}));
    QVERIFY(r->page(0).texts().contains(QStringLiteral("11,00"))); // box weight, two decimals
}

void tst_Layouts::boxesFollowTheCheckBox()
{
    report::Report *r = run(100, 4, false);
    QVERIFY(!allTexts(r).contains(QStringLiteral("9001")));
    // Without boxes each product line follows the previous one directly.
    QList<double> tops;
    for (const TextRun &t : bodyRuns(r->page(0))) {
        // Product lines are told apart by their bold font and by a text that starts near the left
        // edge; other bold texts stand further right.
        if (t.font.bold() && t.rect.left() < 14)
            tops << t.rect.top();
    }
    // Four products but five lines, because BISTECA prints once for each of its two descriptions.
    QCOMPARE(tops.size(), 5);
    // The distance is one product line's height. A box area that still took up space with the
    // option off would make it larger.
    QVERIFY(qAbs((tops[1] - tops[0]) - 4.498) < 0.01);

    r = run(100, 4, true);
    const QStringList texts = allTexts(r);
    QVERIFY(texts.contains(QStringLiteral("9001")));
    QVERIFY(texts.contains(QStringLiteral("9003")));
    QVERIFY(!texts.contains(QStringLiteral("9002"))); // labelled too late
}

void tst_Layouts::baseDateLine_data()
{
    QTest::addColumn<double>("inventario");
    QTest::addColumn<int>("custo");
    QTest::addColumn<bool>("shown");
    QTest::newRow("with base date, quantities") << 100.0 << 4 << true;
    QTest::newRow("with base date, values") << 100.0 << 0 << true;
    QTest::newRow("without base date, quantities") << 101.0 << 4 << false;
    QTest::newRow("without base date, values") << 101.0 << 0 << false;
}

void tst_Layouts::baseDateLine()
{
    QFETCH(double, inventario);
    QFETCH(int, custo);
    QFETCH(bool, shown);
    const QStringList texts = run(inventario, custo, false)->page(0).texts();
    // List contains() matches a whole text, not a part of one. Caption and date are checked apart,
    // so that neither can stay behind when the inventory has no base date.
    QCOMPARE(texts.contains(QStringLiteral("Data Base:")), shown);
    QCOMPARE(texts.contains(QStringLiteral("01/03/2026")), shown);
}

void tst_Layouts::headerDatesInAnyZone_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char *zone : TimeZoneScope::testZones)
        QTest::newRow(zone) << QByteArray(zone);
}

// The inventory's dates print as stored, whatever the machine's zone.
void tst_Layouts::headerDatesInAnyZone()
{
    QFETCH(QByteArray, zone);
    // init() has already written the fixture in the machine's own zone; the scope covers reading
    // the dates and making the pages. A conversion through UTC or local time on the way would
    // shift the hours, and near midnight the day as well.
    const TimeZoneScope inZone(zone);
    const QStringList texts = run(100, 0, false)->page(0).texts();
    // The base date is stored with 10:00 but has to print as a day alone, and the same day is
    // expected both with and without a time.
    for (const QString &expected :
         {QStringLiteral("02/03/2026"), QStringLiteral("02/03/2026 06:00"),
          QStringLiteral("02/03/2026 17:00"), QStringLiteral("01/03/2026")})
        QVERIFY2(texts.contains(expected), qPrintable(texts.join(QLatin1Char('|'))));
}

void tst_Layouts::columnsByBasis_data()
{
    QTest::addColumn<int>("custo");
    QTest::addColumn<QString>("pesoAlcatra");
    QTest::addColumn<int>("valorTotal");
    // The layouts differ in the weight's decimals, two for quantities and three with values, which
    // shows that the right one was chosen. The last column is how often the caption "Valor Total"
    // occurs.
    QTest::newRow("quantities only") << 4 << QStringLiteral("17,25") << 0;
    QTest::newRow("product cost") << 0 << QStringLiteral("17,250") << 3;
    QTest::newRow("price table") << 2 << QStringLiteral("17,250") << 3;
}

void tst_Layouts::columnsByBasis()
{
    QFETCH(int, custo);
    QFETCH(QString, pesoAlcatra);
    QFETCH(int, valorTotal);
    const QStringList texts = run(100, custo, false)->page(0).texts();
    QVERIFY2(texts.contains(pesoAlcatra), qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(int(texts.count(QStringLiteral("Valor Total"))), valorTotal);
    QCOMPARE(texts.contains(QStringLiteral("Valor Un.")), valorTotal > 0);
    // ALCATRA at the table's price: 17.25 kg * 30 = 517.50. The product cost of 20 would give
    // 345.00 instead.
    if (custo == 2)
        QVERIFY(texts.contains(QStringLiteral("517,50")));
}

void tst_Layouts::negativeDivergencesAndSums()
{
    const QStringList texts = run(100, 4, false)->page(0).texts();
    // A divergence is count minus previous balance. DIANTEIRO was not counted, so 0 - 8 = -8, and
    // the old BISTECA label has 30 kg in the balance and no count, so 0 - 30 = -30.
    QVERIFY(texts.contains(QStringLiteral("-8,00")));
    QVERIFY(texts.contains(QStringLiteral("-30,00")));
    // Divergence sum: 7.25 + 0 - 30 + 3.5 - 8; previous balance: 10 + 20 + 30 + 8.
    QVERIFY(texts.contains(QStringLiteral("-27,25")));
    QVERIFY(texts.contains(QStringLiteral("68,00")));
}

void tst_Layouts::footerOnEveryPage()
{
    addLargeInventory();
    report::Report *r = run(200, 0, true);
    // At least a first, a middle and a last page, so the loop below looks at one of each kind.
    QVERIFY(r->pageCount() >= 3);
    // Asked of the server rather than written here, because the user depends on the back end the
    // tests run on. It must not be empty, or the check for it on each page would say nothing.
    const QString user = m_server->value(QStringLiteral("SELECT USER FROM DUAL"));
    QVERIFY(!user.isEmpty());
    for (int i = 0; i < r->pageCount(); ++i) {
        const QStringList texts = r->page(i).texts();
        QVERIFY(texts.contains(QStringLiteral("TRIVANTA Software")));
        QVERIFY(texts.contains(QStringLiteral("Usuário:")));
        QVERIFY(texts.contains(user));
        QVERIFY(texts.contains(QStringLiteral("Emissão:")));
        QVERIFY(texts.contains(QStringLiteral("Página:")));
        // Pages are indexed from 0 and numbered from 1.
        QVERIFY(texts.contains(QString::number(i + 1)));
        QVERIFY(texts.contains(QStringLiteral("Sumário de Inventário")));
    }
}

void tst_Layouts::keepTogetherOnlyInQuantities_data()
{
    QTest::addColumn<int>("custo");
    QTest::addColumn<bool>("splits");
    QTest::newRow("quantities keep a product together") << 4 << false;
    QTest::newRow("values let a product split") << 0 << true;
}

void tst_Layouts::keepTogetherOnlyInQuantities()
{
    QFETCH(int, custo);
    QFETCH(bool, splits);
    addLargeInventory();
    // Boxes are on because a product without them is a single line, which cannot split. With them
    // it is one product line and three box lines.
    report::Report *r = run(200, custo, true);
    // A page whose body starts with box lines continues a product split over
    // the page break; product lines are the bold ones.
    bool anySplit = false;
    // Starts at the second page, as nothing can continue onto the first. One page beginning with a
    // line that is not bold is enough to show that a product was split.
    for (int i = 1; i < r->pageCount(); ++i) {
        const QList<TextRun> runs = bodyRuns(r->page(i));
        if (!runs.isEmpty() && !runs.first().font.bold())
            anySplit = true;
    }
    QCOMPARE(anySplit, splits);
}

// Inventory 210: eight products with one counted box each (about two thirds of
// a page), then "PRODUTO 09" with 300 boxes, fifty lines of six: more than a
// page holds.
void tst_Layouts::addTallProductInventory()
{
    QString sql =
        QStringLiteral("BEGIN"
                       " INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, DATA, DATA_FIM_CONTAGEM,"
                       "   DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO)"
                       "   VALUES (210, :DATA, :FIM, :BASE, 2, 10);");
    // Runs on across the products, so box numbers are unique in the inventory: products 1 to 8 get
    // 700001 to 700008, and the ninth gets 700009 to 700308.
    int caixa = 0;
    for (int i = 1; i <= 9; ++i) {
        const int produto = 400 + i;
        sql += QStringLiteral(" INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO,"
                              "   CODIGO_MATERIAL, DESCRICAO) VALUES (%1, %2, %3, 'PRODUTO %4');"
                              " INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO,"
                              "   ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (%5, 210, %1);")
                   .arg(produto)
                   .arg(4000 + i)
                   .arg(6000 + i)
                   .arg(i, 2, 10, QLatin1Char('0'))
                   .arg(40000 + produto);
        // Eight single boxes and then 300 in the ninth product make the 308 boxes the test counts.
        for (int j = 1; j <= (i == 9 ? 300 : 1); ++j) {
            ++caixa;
            sql +=
                QStringLiteral(" INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA,"
                               "   SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO, DATA_ETIQUETA)"
                               "   VALUES (%1, %2, %3, 20, 10, :ETIQUETA);"
                               " INSERT INTO KORVA_PCP.INVENTARIO_CONTAGEM (ID_INVENTARIO_CONTAGEM,"
                               "   ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA, LEITURA)"
                               "   VALUES (%1, %4, %1, 'M');")
                    .arg(50000 + caixa)
                    .arg(700000 + caixa)
                    .arg(produto)
                    .arg(40000 + produto);
        }
    }
    sql += QStringLiteral(" END;");
    m_server->run(sql, {{QStringLiteral("DATA"), ReportFixture::at(2026, 3, 19)},
                        {QStringLiteral("FIM"), ReportFixture::at(2026, 3, 19, 12)},
                        {QStringLiteral("BASE"), ReportFixture::at(2026, 3, 18)},
                        {QStringLiteral("ETIQUETA"), ReportFixture::at(2026, 3, 9)}});
}

// A product kept together that no page could hold does not leave the rest of
// the page before it blank: its line follows the product before it, and its
// boxes run on over the next pages, each once.
void tst_Layouts::productTallerThanAPageStartsWhereItIs()
{
    addTallProductInventory();
    report::Report *r = run(210, 4, true);
    QVERIFY(r->page(0).texts().contains(QStringLiteral("PRODUTO 08")));
    QVERIFY(r->page(0).texts().contains(QStringLiteral("PRODUTO 09")));
    QStringList boxes;
    for (const QString &text : allTexts(r)) {
        // Box numbers are the six-character texts starting with 7; a box weight prints as "10,00",
        // which is too short to match.
        if (text.size() == 6 && text.startsWith(u'7'))
            boxes << text;
    }
    // The two size checks work together: 308 texts before and after removing duplicates means that
    // no box was lost at a page break and none was printed twice.
    QCOMPARE(boxes.size(), 308);
    boxes.removeDuplicates();
    QCOMPARE(boxes.size(), 308);
    // The first box of the tall product. Its being on the first page shows that the boxes start
    // there too, not just the product line.
    QVERIFY(r->page(0).texts().contains(QStringLiteral("700009")));
}

void tst_Layouts::emptyRunIsOneBlankPage()
{
    // No inventory 999 exists, so the report has no rows. It still has to end as a complete report
    // with one page, and that page carries no header or footer text either.
    report::Report *r = run(999, 4, true);
    QCOMPARE(r->pageCount(), 1);
    QVERIFY(r->isComplete());
    QVERIFY(r->page(0).texts().isEmpty());
}

void tst_Layouts::pdfReadsBack()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sumario.pdf"));
    m_caixas = true;
    m_relatorio->abreRelatorio(100, ValuationBasis::ProductCost, 0);
    // exportPdf is called without generateAll, so this also covers an export that has to make the
    // pages itself.
    m_relatorio->layout(ValuationBasis::ProductCost)->exportPdf(pdf);
    QProcess p;
    // Needs pdftotext on the path; if it cannot start, waitForFinished returns false and the test
    // fails. The "-" sends the text to standard output, where it is read back.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Here contains() searches inside one long string. 345,00 is ALCATRA's 17.25 kg at a cost of
    // 20, and 9003 is a box number, which prints because m_caixas is on.
    for (const QString &expected :
         {QStringLiteral("Sumário de Inventário"), QStringLiteral("ALCATRA"),
          QStringLiteral("17,250"), QStringLiteral("345,00"), QStringLiteral("Valor Un."),
          QStringLiteral("TRIVANTA Software"), QStringLiteral("9003")})
        QVERIFY2(text.contains(expected), qPrintable(expected));
}

// Inventories whose figures land exactly on a half in the last printed digit,
// where binary floating point falls just short of it. Base date 2026-03-01,
// boxes labelled 2026-02-20, all read 'M'.
//   300: product 5 ("EXATO") counts 18.292 + 18.095 + 17.753 (warehouse 10, so
//        also the balance: 54.14) + 17.758 + 18.187 + 18.240 (warehouse 20):
//        count 108.325, divergence 54.185; unit cost 1.
//   301: product 6 counts 1.105 and product 7 counts 0.13: the count column
//        sums to 1.235.
void tst_Layouts::addHalfWayInventories()
{
    // The unit cost is dated before the base date, since a cost dated after it is ignored, and
    // belongs to warehouse 10, the inventory's own. With a cost of 1 each value equals its weight,
    // so values land on the same half as the weights.
    QString sql = QStringLiteral(
        "BEGIN"
        " INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, DATA, DATA_FIM_CONTAGEM,"
        "   DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO)"
        "   VALUES (300, :DATA, :FIM, :BASE, 2, 10);"
        " INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, DATA, DATA_FIM_CONTAGEM,"
        "   DATA_BASE_ESTOQUE, SITUACAO, CODIGO_ALMOXARIFADO)"
        "   VALUES (301, :DATA, :FIM, :BASE, 2, 10);"
        " INSERT INTO KORVA_PCP.CUSTO_PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA,"
        "   CUSTO_UNITARIO) VALUES (5, 10, :CUSTO, 1);");
    const struct
    {
        int produto;
        const char *descricao;
        int inventario, inventarioProduto;
    } produtos[] = {{5, "EXATO", 300, 3005}, {6, "MEIO A", 301, 3106}, {7, "MEIO B", 301, 3107}};
    for (const auto &p : produtos)
        sql += QStringLiteral(" INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO,"
                              "   CODIGO_MATERIAL, DESCRICAO) VALUES (%1, %2, %3, '%4');"
                              " INSERT INTO KORVA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO,"
                              "   ID_INVENTARIO, SEQUENCIAL_PRODUTO) VALUES (%5, %6, %1);")
                   .arg(p.produto)
                   .arg(100 + p.produto)
                   .arg(500 + p.produto)
                   .arg(QString::fromUtf8(p.descricao))
                   .arg(p.inventarioProduto)
                   .arg(p.inventario);
    // Boxes: id, number, product, warehouse, weight (as written), inventory product.
    const struct
    {
        int id, numero, produto, almoxarifado;
        // Kept as text and pasted into the SQL as written, so that the server receives the exact
        // decimal and no rounding of a C++ double enters the figures.
        const char *peso;
        int inventarioProduto;
    } caixas[] = {{501, 5001, 5, 10, "18.292", 3005}, {502, 5002, 5, 10, "18.095", 3005},
                  {503, 5003, 5, 10, "17.753", 3005}, {504, 5004, 5, 20, "17.758", 3005},
                  {505, 5005, 5, 20, "18.187", 3005}, {506, 5006, 5, 20, "18.240", 3005},
                  {601, 6001, 6, 20, "1.105", 3106},  {701, 7001, 7, 20, "0.13", 3107}};
    for (const auto &c : caixas)
        sql += QStringLiteral(" INSERT INTO KORVA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA,"
                              "   SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, PESO, DATA_ETIQUETA)"
                              "   VALUES (%1, %2, %3, %4, %5, :ETIQUETA);"
                              " INSERT INTO KORVA_PCP.INVENTARIO_CONTAGEM (ID_INVENTARIO_CONTAGEM,"
                              "   ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA, LEITURA)"
                              "   VALUES (%1, %6, %1, 'M');")
                   .arg(c.id)
                   .arg(c.numero)
                   .arg(c.produto)
                   .arg(c.almoxarifado)
                   .arg(QString::fromUtf8(c.peso))
                   .arg(c.inventarioProduto);
    sql += QStringLiteral(" END;");
    m_server->run(sql, {{QStringLiteral("DATA"), ReportFixture::at(2026, 3, 2)},
                        {QStringLiteral("FIM"), ReportFixture::at(2026, 3, 2, 12)},
                        {QStringLiteral("BASE"), ReportFixture::at(2026, 3, 1)},
                        {QStringLiteral("ETIQUETA"), ReportFixture::at(2026, 2, 20)},
                        {QStringLiteral("CUSTO"), ReportFixture::at(2025, 12, 9)}});
}

void tst_Layouts::halfWayFiguresRoundAwayFromZero_data()
{
    QTest::addColumn<double>("inventario");
    QTest::addColumn<int>("custo");
    QTest::addColumn<QStringList>("shown");
    // 108.325 has to print as 108,33 and 54.185 as 54,19. Rounding half to even, or a binary sum
    // that falls just short, would give 108,32 and 54,18.
    QTest::newRow("sum and difference of weights")
        << 300.0 << 4
        << QStringList{QStringLiteral("54,14"), QStringLiteral("108,33"), QStringLiteral("54,19")};
    // Weights show three decimals here and so print exactly, while the values, weight * 1, have
    // two and have to round up: 108,325 beside 108,33.
    QTest::newRow("values: weight times unit value")
        << 300.0 << 0
        << QStringList{QStringLiteral("108,325"), QStringLiteral("108,33"),
                       QStringLiteral("54,185"), QStringLiteral("54,19")};
    // 1.105 prints as 1,11 in its row, and the column sums the unrounded counts: 1.105 + 0.13 =
    // 1.235, printed as 1,24.
    QTest::newRow("column sum of the summary")
        << 301.0 << 4 << QStringList{QStringLiteral("1,11"), QStringLiteral("1,24")};
}

void tst_Layouts::halfWayFiguresRoundAwayFromZero()
{
    QFETCH(double, inventario);
    QFETCH(int, custo);
    QFETCH(QStringList, shown);
    addHalfWayInventories();
    // Boxes are off so that a box's own weight cannot supply the text looked for: the single box
    // of 1.105 would itself round to 1,11.
    const QStringList texts = run(inventario, custo, false)->page(0).texts();
    for (const QString &text : std::as_const(shown))
        QVERIFY2(texts.contains(text),
                 qPrintable(text + QStringLiteral(" in ") + texts.join(QStringLiteral(" | "))));
}

// The class is declared in this source file, so the code moc generates for it has to be included
// here, after the class.
QTEST_MAIN(tst_Layouts)
#include "tst_layouts.moc"
