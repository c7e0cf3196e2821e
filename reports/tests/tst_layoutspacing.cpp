/*
 * Renders the page footer and summary band of the inventory summary report into page items, with a
 * four-digit page number and nine-digit totals forced in, and works out where each text really
 * lies. init builds the fixture, the database and the report afresh for each data row, and cleanup
 * takes them down. The test opens the report for one valuation basis, fills a render context by
 * hand and compares the painted texts pair by pair.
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

// Where figures grow large, the printed texts of both layouts keep apart.
class tst_LayoutSpacing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void largeFiguresKeepApart_data();
    void largeFiguresKeepApart();

private:
    std::unique_ptr<ReportFixture> m_server;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<SumarioInventarioRelatorio> m_relatorio;
};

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
    // Released in reverse order of creation, since the database works on a handle obtained from
    // the server fixture.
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
    // Each DBCalc of the summary is given the same sum, keyed by its element. With two decimals in
    // pt_BR it prints as -987.654.321,99.
    QHash<const report::DBCalc *, numeric::Decimal> sums;
    for (const auto &element : r->summary()->elements()) {
        if (auto *sum = dynamic_cast<const report::DBCalc *>(element.get()))
            sums.insert(sum, *numeric::Decimal::parse("-987654321.987"));
    }
    // Keeps the test from passing merely because few totals were found to widen.
    QVERIFY(sums.size() >= 6);
    report::RenderContext context;
    context.pipeline = r->pipeline();
    context.settings = &settings;
    context.pageNumber = 9999;
    context.now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    context.sums = &sums;

    for (report::Band *band : {r->pageFooter(), r->summary()}) {
        QList<report::PageItem> items;
        for (const auto &element : band->elements()) {
            if (element->isVisible())
                element->render(context, items);
        }
        struct Painted
        {
            QString text;
            double left, right, top, bottom;
        };
        QList<Painted> painted;
        for (const report::PageItem &item : std::as_const(items)) {
            const auto *run = std::get_if<TextRun>(&item);
            if (!run)
                continue;
            // A run's box can be wider or narrower than its text, so the painted extent follows
            // from the alignment. In a box from 100 to 130, a text 20 wide spans 110 to 130
            // right-aligned and 105 to 125 centred; one 40 wide and right-aligned starts at 90,
            // outside its box.
            const double width = report::TextMeasure::width(run->text, run->font);
            double left = run->rect.left();
            if (run->alignment & Qt::AlignRight)
                left = run->rect.right() - width;
            else if (run->alignment & Qt::AlignHCenter)
                left = run->rect.center().x() - width / 2;
            painted.append({run->text, left, left + width, run->rect.top(), run->rect.bottom()});
        }
        QStringList texts;
        for (const Painted &p : std::as_const(painted))
            texts << p.text;
        // Shows that a forced figure reached this band. The whole string must match, so a
        // shortened number does not count.
        QVERIFY2(texts.contains(QStringLiteral("9999")) ||
                     texts.contains(QStringLiteral("-987.654.321,99")),
                 qPrintable(texts.join(u'|')));
        for (qsizetype i = 0; i < painted.size(); ++i) {
            const Painted &a = painted.at(i);
            QVERIFY2(a.left >= -0.01 && a.right <= 284.163 + 0.01, qPrintable(a.text));
            for (qsizetype j = i + 1; j < painted.size(); ++j) {
                const Painted &b = painted.at(j);
                // The comparison is strict: a text from 0 to 5 and one from 5 to 10 only touch,
                // and count as separate lines.
                const bool sameLine = a.top < b.bottom && b.top < a.bottom;
                // A quarter of a millimetre at least: texts that touch read as one.
                const bool apart = a.right + 0.25 <= b.left || b.right + 0.25 <= a.left;
                QVERIFY2(!sameLine || apart,
                         qPrintable(QStringLiteral("\"%1\" runs into \"%2\"").arg(a.text, b.text)));
            }
        }
    }
}

QTEST_MAIN(tst_LayoutSpacing)
#include "tst_layoutspacing.moc"
