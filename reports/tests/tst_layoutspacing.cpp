/*
 * Checks by measuring that the texts of both report layouts neither touch each other nor leave the
 * page when figures and names are as long as they get. overlaps() works out where each text is
 * really painted and describes each clash, so an empty list means a good layout. One test renders
 * the page footer and the summary by hand with made-up totals and page number; the other puts long
 * texts into the database and measures a generated page. Box lines are off throughout.
 */
#include "db/database.h"
#include "numeric/decimal.h"
#include "regional/regionalsettings.h"
#include "report/band.h"
#include "report/dbcalc.h"
#include "report/page.h"
#include "report/report.h"
#include "report/textmeasure.h"
#include "reportfixture.h"
#include "reports/sumarioinventariorelatorio.h"

#include <QTest>

using report::TextRun;

namespace {

// What is wrong with where `items` print their texts: a text that reaches
// past `left` or `right`, two texts of one line closer than a quarter of a
// millimetre (texts that touch read as one).
QStringList overlaps(const QList<report::PageItem> &items, double left, double right)
{
    // The extent of the painted text itself. A run's own rectangle is its element's, which may be
    // far wider than the text.
    struct Painted
    {
        QString text;
        double left, right, top, bottom;
    };
    QList<Painted> painted;
    for (const report::PageItem &item : items) {
        const auto *run = std::get_if<TextRun>(&item);
        if (!run)
            continue;
        // Alignment decides where the text sits in its rectangle. For a text 12 wide in a
        // rectangle from 10 to 50, right alignment paints 38 to 50, centring 24 to 36, and
        // otherwise it paints 10 to 22.
        const double width = report::TextMeasure::width(run->text, run->font);
        double x = run->rect.left();
        if (run->alignment & Qt::AlignRight)
            x = run->rect.right() - width;
        else if (run->alignment & Qt::AlignHCenter)
            x = run->rect.center().x() - width / 2;
        painted.append({run->text, x, x + width, run->rect.top(), run->rect.bottom()});
    }
    QStringList found;
    for (qsizetype i = 0; i < painted.size(); ++i) {
        const Painted &a = painted.at(i);
        if (a.left < left - 0.01 || a.right > right + 0.01)
            found << QStringLiteral("\"%1\" leaves the page").arg(a.text);
        for (qsizetype j = i + 1; j < painted.size(); ++j) {
            const Painted &b = painted.at(j);
            // Two texts share a line when their heights overlap at all. The comparison is strict,
            // so a line that begins exactly where the one above ends is a separate line.
            const bool sameLine = a.top < b.bottom && b.top < a.bottom;
            // The gap may be on either side, because the items come in no assumed left-to-right
            // order.
            const bool apart = a.right + 0.25 <= b.left || b.right + 0.25 <= a.left;
            if (sameLine && !apart)
                found << QStringLiteral("\"%1\" runs into \"%2\"").arg(a.text, b.text);
        }
    }
    return found;
}

} // namespace

// Where figures grow large, the printed texts of both layouts keep apart.
class tst_LayoutSpacing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void largeFiguresKeepApart_data();
    void largeFiguresKeepApart();
    void longTextsAndFiguresStayInTheirColumns_data();
    void longTextsAndFiguresStayInTheirColumns();

private:
    std::unique_ptr<ReportFixture> m_server;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SumarioInventarioRelatorio> m_relatorio;
};

void tst_LayoutSpacing::initTestCase()
{
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void tst_LayoutSpacing::init()
{
    m_server = std::make_unique<ReportFixture>();
    m_db = std::make_unique<db::Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setDriverName(TestServer::driverName());
    m_db->setHandle(m_server->hostHandle());
    m_relatorio = std::make_unique<SumarioInventarioRelatorio>();
    m_relatorio->caixasMarcadas = [] { return false; };
}

void tst_LayoutSpacing::cleanup()
{
    m_relatorio.reset();
    m_db.reset();
    m_server.reset();
}

void tst_LayoutSpacing::largeFiguresKeepApart_data()
{
    QTest::addColumn<int>("custo");
    QTest::newRow("quantities only") << 4;
    QTest::newRow("with values") << 0;
}

// Page 9999 and nine-digit negative totals: every text of the page footer and
// of the summary prints whole, clear of its neighbours and on the page.
void tst_LayoutSpacing::largeFiguresKeepApart()
{
    QFETCH(int, custo);
    m_relatorio->abreRelatorio(100, static_cast<ValuationBasis>(custo), 0);
    report::Report *r = m_relatorio->layout(static_cast<ValuationBasis>(custo));
    const report::RegionalSettings settings =
        report::RegionalSettings::fromLocale(QLocale(QStringLiteral("pt_BR")));
    // Stands in for the totals of a real run. The render context finds a total by the address of
    // its element, so the keys have to come from the same layout that is rendered below.
    QHash<const report::DBCalc *, numeric::Decimal> sums;
    for (const auto &element : r->summary()->elements()) {
        if (auto *sum = dynamic_cast<const report::DBCalc *>(element.get()))
            sums.insert(sum, *numeric::Decimal::parse("-987654321.987"));
    }
    // Guards the test itself: if the cast found no sums, the summary would render without the
    // large figures and prove nothing.
    QVERIFY(sums.size() >= 6);
    report::RenderContext context;
    // The context keeps pointers to `settings` and `sums`, so both have to outlive the rendering.
    context.pipeline = r->pipeline();
    context.settings = &settings;
    context.pageNumber = 9999;
    context.now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    context.sums = &sums;

    for (report::Band *band : {r->pageFooter(), r->summary()}) {
        QList<report::PageItem> items;
        for (const auto &element : band->elements()) {
            // Hidden elements do not print and may share a place with visible ones, so they are
            // left out.
            if (element->isVisible())
                element->render(context, items);
        }
        QStringList texts;
        for (const auto &item : std::as_const(items)) {
            if (const auto *run = std::get_if<TextRun>(&item))
                texts << run->text;
        }
        // The footer has to show the page number and the summary the total, whole. -987654321.987
        // prints with two decimals as -987.654.321,99.
        QVERIFY2(texts.contains(QStringLiteral("9999")) ||
                     texts.contains(QStringLiteral("-987.654.321,99")),
                 qPrintable(texts.join(u'|')));
        // Elements rendered directly are placed relative to the band, so the limits start at 0; on
        // a finished page the left margin is added.
        QVERIFY2(overlaps(items, 0, 284.163).isEmpty(),
                 qPrintable(overlaps(items, 0, 284.163).join(u'\n')));
    }
}

void tst_LayoutSpacing::longTextsAndFiguresStayInTheirColumns_data()
{
    QTest::addColumn<int>("custo");
    QTest::newRow("quantities only") << 4;
    QTest::newRow("with values") << 0;
}

// A description of 120 characters (a box label's, the longest the server
// keeps), a warehouse name of 60 and a nine-digit unit cost: each text stays
// inside its element, the figures print whole, and no two texts of a line
// touch.
void tst_LayoutSpacing::longTextsAndFiguresStayInTheirColumns()
{
    QFETCH(int, custo);
    // The phrase has 50 characters, so three of them are enough to cut 120 from.
    const QString descricao =
        QStringLiteral("BISTECA SUÍNA COM OSSO RESFRIADA EMBALADA A VÁCUO ").repeated(3).left(120);
    const QString almoxarifado =
        QStringLiteral("CÂMARA DE MATURAÇÃO MEIAS-CARCAÇAS BOVINAS, MEZANINO NORTE MM").left(60);
    // Has to run before the report is opened. The condition on the old cost of 20 leaves alone the
    // later cost of 99, which the report ignores. With the new cost ALCATRA's value is 17.25 *
    // 123456789.12 = 2,129,629,612.32, so the value columns get ten digits.
    m_server->run(QStringLiteral("BEGIN"
                                 " UPDATE KORVA_PCP.LOTE_ENTRADA SET DESCRICAO_ETIQUETA = :D"
                                 "   WHERE ID_LOTE_ENTRADA = 7;"
                                 " UPDATE KORVA_MAT.ALMOXARIFADO SET NOME = :A"
                                 "   WHERE CODIGO_ALMOXARIFADO = 10;"
                                 " UPDATE KORVA_PCP.CUSTO_PRODUTO SET CUSTO_UNITARIO = 123456789.12"
                                 "   WHERE SEQUENCIAL_PRODUTO = 1 AND CUSTO_UNITARIO = 20;"
                                 " END;"),
                  {{QStringLiteral("D"), descricao}, {QStringLiteral("A"), almoxarifado}});
    const auto basis = static_cast<ValuationBasis>(custo);
    m_relatorio->abreRelatorio(100, basis, 0);
    report::Report *r = m_relatorio->layout(basis);
    r->generateAll();
    const report::Page &page = r->page(0);
    QList<report::PageItem> items;
    for (int i = 0; i < page.itemCount(); ++i)
        items << page.item(i);
    const double margin = 6.35;
    const QStringList wrong = overlaps(items, margin, margin + 284.163);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));

    // The long texts are cut at the right edge of their elements, in whole
    // characters; what prints is their beginning.
    const struct
    {
        QString whole;
        // Right edge of the element, measured from the left margin: 93.399 for the description and
        // 128.852 for the warehouse, which prints after its code as "10 - ...".
        double right;
    } cut[] = {{descricao, 14.288 + 79.111},
               {QStringLiteral("10 - ") + almoxarifado, 18.256 + 110.596}};
    for (const auto &expected : cut) {
        bool found = false;
        for (const TextRun &run : page.textRuns()) {
            // Short texts are passed over because they can be a beginning by chance: the other
            // BISTECA row prints "BISTECA", which also begins the long description but was never
            // cut.
            if (run.text.size() < 10 || !expected.whole.startsWith(run.text))
                continue;
            found = true;
            QVERIFY2(run.text.size() < expected.whole.size(), qPrintable(run.text));
            const double width = report::TextMeasure::width(run.text, run.font);
            QVERIFY(run.rect.left() + width <= margin + expected.right + 0.01);
            // With the next character added the text would cross the edge. Together with the check
            // above this shows that the cut is neither too late nor too early.
            const QString oneMore = expected.whole.left(run.text.size() + 1);
            QVERIFY(run.rect.left() + report::TextMeasure::width(oneMore, run.font) >
                    margin + expected.right);
        }
        QVERIFY2(found, qPrintable(expected.whole));
    }
    // The quantities layout has no unit value column, so the cost can be looked for just where
    // values print.
    if (basis != ValuationBasis::QuantitiesOnly)
        QVERIFY(page.texts().contains(QStringLiteral("123.456.789,12")));
}

QTEST_MAIN(tst_LayoutSpacing)
#include "tst_layoutspacing.moc"
