/*
 * Runs whole reports over in-memory pipelines and checks the resulting pages by the text and
 * position of their items, in millimetres. ProductReport builds the common layout; while pages are
 * generated, its footer event loads the boxes of the current product into the pipeline of the
 * child report. Tests therefore fill in rows and boxes first, then generate, then look at pages.
 * The later tests use fillPlant() for a run of many pages and describe() to flatten pages to text,
 * so that pages evicted and made again, or handed to a sink, can be compared with the first ones.
 */
#include "../pdfexport_p.h"
#include "regional/regionalsettings.h"
#include "report/dbcalc.h"
#include "report/dbmemo.h"
#include "report/dbtext.h"
#include "report/displayformat.h"
#include "report/fittedvalue.h"
#include "report/label.h"
#include "report/line.h"
#include "report/listpipeline.h"
#include "report/pagesink.h"
#include "report/report.h"
#include "report/subreport.h"
#include "report/systemvariable.h"
#include "report/textmeasure.h"

#include <QFile>
#include <QPageLayout>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace report;

namespace {

// Millimetres; it absorbs only the rounding in sums of coordinates.
constexpr double Tolerance = 1e-6;

// A small product listing after the inventory summary: page header, one
// detail line per row, a group per product whose footer holds a six-column
// box list, a summary with a sum, and a page footer with the page number.
struct ProductReport
{
    // Rows are appended by position, so each appendRow() in the tests has to follow this column
    // order.
    ListPipeline products{{QStringLiteral("ID"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("PESO"), QStringLiteral("DATA_BASE")}};
    ListPipeline boxes{{QStringLiteral("NUMERO_CAIXA"), QStringLiteral("PESO")}};
    // Box rows by product ID. The footer event copies the rows of one product into `boxes`, so
    // that pipeline holds a single product at a time.
    QHash<int, QList<QVariantList>> boxesOf;
    bool boxDetails = true;
    bool failBoxes = false; // the box query fails
    // Counts calls of the fixture's own footer handler, including one that then throws and those
    // made while a page is made again.
    int footerEvents = 0;
    // Declared after the pipelines so that it is destroyed before them: the report and its child
    // hold pointers to both.
    Report report;
    // Both pointers refer to objects created through the report and are not owned here.
    Group *group = nullptr;
    SubReport *boxList = nullptr;

    explicit ProductReport(int rows = 0)
    {
        // The size is given upright; landscape swaps the sides, so pages come out 296.863 wide and
        // 210.079 high.
        report.setPaperSize(QSizeF(210.079, 296.863));
        report.setOrientation(Report::Orientation::Landscape);
        report.setMargins(6.35, 6.35, 6.35, 8.89);
        report.setPipeline(&products);
        // Each row has its own ID and so forms a group of one row. The null date keeps the base
        // date out of the page header.
        for (int i = 1; i <= rows; ++i)
            products.appendRow({i, QStringLiteral("Produto %1").arg(i), i * 1.5, QVariant()});

        report.pageHeader()->setHeight(20);
        auto *title = report.pageHeader()->add<Label>(QStringLiteral("title"));
        title->setCaption(QStringLiteral("Sumário"));
        title->setGeometry(0, 2, 100);
        auto *baseCaption = report.pageHeader()->add<Label>(QStringLiteral("baseCaption"));
        baseCaption->setCaption(QStringLiteral("Data Base:"));
        baseCaption->setGeometry(0, 10, 20);
        auto *baseValue = report.pageHeader()->add<DBText>(QStringLiteral("baseValue"));
        baseValue->setDataField(QStringLiteral("DATA_BASE"));
        baseValue->setDisplayFormat(QStringLiteral("dd/mm/yyyy"));
        baseValue->setGeometry(21, 10, 20);
        // The event comes before the header is laid out, so visibility set here counts for the
        // page about to print. It reads the row the pipeline stands on at that moment, and so can
        // differ from page to page.
        QObject::connect(report.pageHeader(), &Band::beforePrint, &report, [this] {
            const bool set = !products.value(QStringLiteral("DATA_BASE")).isNull();
            report.findElement(QStringLiteral("baseCaption"))->setVisible(set);
            report.findElement(QStringLiteral("baseValue"))->setVisible(set);
        });

        report.detail()->setHeight(4.498);
        auto *description = report.detail()->add<DBText>(QStringLiteral("description"));
        description->setDataField(QStringLiteral("DESCRICAO"));
        description->setGeometry(14.288, 0.794, 79.111);
        auto *weight = report.detail()->add<DBText>(QStringLiteral("weight"));
        weight->setDataField(QStringLiteral("PESO"));
        weight->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        weight->setAlignment(Qt::AlignRight);
        weight->setGeometry(150, 0.794, 20);

        // A change of ID between two rows ends the group and prints its footer.
        group = report.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("ID"));
        Band *footer = group->footer();
        footer->setHeight(3.969);
        // The designed height of 3.969 is just the list's top plus its height, 0.265 + 3.704.
        // Dynamic height lets the band grow with the boxes, and take no room at all when the list
        // is hidden or empty.
        footer->setPrintHeight(Band::PrintHeight::Dynamic);
        boxList = footer->add<SubReport>(QStringLiteral("subRelatorioCaixas"));
        boxList->setGeometry(0, 0.265, 284.163, 3.704);
        Report *child = boxList->report();
        child->setPipeline(&boxes);
        // Six columns of 32.896 take 197.376 of the 284.163 mm the list is wide.
        child->setColumns(6);
        child->setColumnWidth(32.896);
        child->title()->setHeight(0.529);
        child->title()->add<Line>(QStringLiteral("titleRule"))->setGeometry(0, 0, 284.163);
        child->detail()->setHeight(3.704);
        auto *number = child->detail()->add<DBText>(QStringLiteral("boxNumber"));
        number->setDataField(QStringLiteral("NUMERO_CAIXA"));
        number->setFont(7);
        number->setGeometry(0.529, 0.265, 19.579);
        auto *boxWeight = child->detail()->add<DBText>(QStringLiteral("boxWeight"));
        boxWeight->setDataField(QStringLiteral("PESO"));
        boxWeight->setDisplayFormat(QStringLiteral("#,0.00"));
        boxWeight->setFont(7);
        boxWeight->setAlignment(Qt::AlignRight);
        boxWeight->setGeometry(20.638, 0.265, 11.113);
        child->summary()->setHeight(2.646);
        child->summary()->add<Line>(QStringLiteral("summaryRule"))->setGeometry(0, 0, 284.163);
        // The child pipeline has to be filled here, before the band is laid out, as the layout
        // then reads its rows. The product pipeline still stands on the last row of the finished
        // group, so ID names the right product.
        QObject::connect(footer, &Band::beforePrint, &report, [this] {
            ++footerEvents;
            if (failBoxes)
                throw std::runtime_error("box query failed");
            boxList->setVisible(boxDetails);
            // A product without an entry gets an empty list of rows, which replaces the boxes of
            // the product before it.
            if (boxDetails)
                boxes.setRows(boxesOf.value(products.value(QStringLiteral("ID")).toInt()));
        });

        report.summary()->setHeight(7.144);
        auto *total = report.summary()->add<DBCalc>(QStringLiteral("total"));
        total->setDataField(QStringLiteral("PESO"));
        total->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        total->setAlignment(Qt::AlignRight);
        total->setGeometry(150, 1.323, 20);

        report.pageFooter()->setHeight(5.027);
        auto *pageNumber = report.pageFooter()->add<SystemVariable>(
            QStringLiteral("pageNumber"), SystemVariable::Kind::PageNumber);
        pageNumber->setGeometry(270, 0.529, 10);
        // The kind is left at its default, the date.
        auto *today = report.pageFooter()->add<SystemVariable>(QStringLiteral("today"));
        today->setGeometry(230, 0.529, 20);
    }

    // Box numbers start with the product: product 1 with 13 boxes gets 101 to 113, weighing 20.25
    // to 23.25. From 100 boxes on the numbers run into those of the next product. A second call
    // for a product replaces its boxes.
    void giveBoxes(int product, int count)
    {
        QList<QVariantList> rows;
        for (int i = 1; i <= count; ++i)
            rows.append({product * 100 + i, 20.0 + i / 4.0});
        boxesOf.insert(product, rows);
    }
};

std::optional<TextRun> findText(const Page &page, const QString &text)
{
    // Compares the whole text of a run, so "1" does not match "Produto 1", and returns the first
    // match on the page.
    for (const TextRun &run : page.textRuns()) {
        if (run.text == text)
            return run;
    }
    return std::nullopt;
}

// Every item of a page as text: where it is, how big, what it says.
QStringList describe(const Page &page)
{
    QStringList lines{QStringLiteral("page %1").arg(page.number())};
    for (const PageItem &item : page.items()) {
        const QRectF bounds = boundsOf(item);
        const auto *text = std::get_if<TextRun>(&item);
        // The variant index tells texts from lines even where their bounds agree. Six decimals
        // make equal layouts equal as text. Fonts, colours and alignment are not included, so
        // comparisons based on this do not notice a change in them.
        lines.append(QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(item.index())
                         .arg(bounds.x(), 0, 'f', 6)
                         .arg(bounds.y(), 0, 'f', 6)
                         .arg(bounds.width(), 0, 'f', 6)
                         .arg(bounds.height(), 0, 'f', 6)
                         .arg(text ? text->text : QString()));
    }
    return lines;
}

// Products 1 to `rows` with some of them on two adjacent rows; products 5
// and 22 fill pages with their boxes, the others have a few. The page header
// shows the base date of the row laid out last, when it has one.
void fillPlant(ProductReport &fixture, int rows)
{
    for (int i = 1; i <= rows; ++i) {
        // Rows 3 and 4 both get ID 3, rows 7 and 8 ID 7, so sixty rows make 45 groups.
        const int id = i % 4 == 0 ? i - 1 : i;
        // Every fifth weight is negative with three decimals, such as -5.525 in row 5, so the sum
        // depends on exact decimals. Every third row has a date; i % 28 + 1 keeps the day between
        // 1 and 28, valid in any month.
        fixture.products.appendRow(
            {id, QStringLiteral("Produto %1").arg(i), i % 5 == 0 ? -i * 1.105 : i * 2.5,
             i % 3 == 0 ? QVariant(QDate(2024, 1, i % 28 + 1)) : QVariant()});
        // 900 boxes make 150 lines, or 555.6 mm, and 2400 make 400 lines, far more than the
        // 169.812 mm of a page body. IDs divisible by seven get no boxes, which mixes in empty
        // lists.
        fixture.giveBoxes(id, id == 5 ? 900 : id == 22 ? 2400 : id % 7);
    }
    // The page footer prints the date, so without a fixed moment two runs could differ.
    fixture.report.setPrintedAt(QDateTime(QDate(2024, 2, 29), QTime(23, 59)));
}

// Takes a run's pages as they come, watching what the report keeps.
class CollectingSink : public PageSink
{
public:
    // Keeps a reference, so the report has to outlive the sink.
    explicit CollectingSink(const Report &report) : m_report(report) {}
    void addPage(Page page) override
    {
        numbers.append(page.number());
        // Stores a description instead of the page, and reads the kept count during the hand-over,
        // when a page held back by the report would show up.
        pages.append(describe(page));
        mostKept = qMax(mostKept, m_report.keptPageCount());
    }
    QList<int> numbers;
    QList<QStringList> pages;
    int mostKept = 0;

private:
    const Report &m_report;
};

QStringList allTexts(Report &report)
{
    report.generateAll();
    QStringList texts;
    for (int i = 0; i < report.pageCount(); ++i)
        texts += report.page(i).texts();
    return texts;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runWithoutRowsGivesOneBlankPage();
    void headerAndFooterOnEveryPage();
    void sumCoversEveryRowOfTheRun();
    void sumAddsTheRowsDecimals();
    void groupFooterReadsTheLastRowOfItsGroup();
    void boxListInSixColumns();
    void boxListOffLeavesNoGap();
    void productWithoutBoxesPrintsNoList();
    void headerEventHidesElements();
    void keepTogetherMovesTheGroup_data();
    void keepTogetherMovesTheGroup();
    void pagesAreGeneratedOneAtATime();
    void memoWrapsAndStretchesItsBand();
    void autoSizeKeepsTheAnchoredEdge();
    void textStaysInsideItsElement_data();
    void textStaysInsideItsElement();
    void failingEventEndsTheRun();
    void pagesMadeAgainEqualTheFirstOnes_data();
    void pagesMadeAgainEqualTheFirstOnes();
    void runHandsOutEveryPageAndKeepsNone();
    void pagesMadeAgainGiveTheSamePdf();
};

void TestReportEngine::initTestCase()
{
    // The expected texts rely on this: a comma before the decimals and dates as day/month/year.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
    // Expected widths and line breaks depend on the font that stands in for Arial. When this check
    // fails, Qt Test runs none of the test functions.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Arial"))).family(), QStringLiteral("Liberation Sans"));
}

void TestReportEngine::runWithoutRowsGivesOneBlankPage()
{
    ProductReport fixture(0);
    // The first call makes the only page and completes the run at once; the second finds nothing
    // to do. The page carries no items, so header and footer are left out as well.
    QVERIFY(fixture.report.generateNextPage());
    QVERIFY(fixture.report.isComplete());
    QVERIFY(!fixture.report.generateNextPage());
    QCOMPARE(fixture.report.pageCount(), 1);
    QVERIFY(fixture.report.page(0).items().isEmpty());
    QCOMPARE(fixture.report.page(0).paperSize(), QSizeF(296.863, 210.079));
}

void TestReportEngine::headerAndFooterOnEveryPage()
{
    ProductReport fixture(100);
    fixture.boxDetails = false;
    fixture.report.generateAll();
    const int pages = fixture.report.pageCount();
    // 100 lines of 4.498 mm with a body of 210.079 - 15.24 - 20 - 5.027 mm.
    const int perPage = int((210.079 - 6.35 - 8.89 - 20 - 5.027) / 4.498);
    // Rounds up: a body of 169.812 holds 37 lines, and 100 lines need (100 + 36) / 37 = 3 pages.
    // The third has 26 lines and room for the summary.
    QCOMPARE(pages, (100 + perPage - 1) / perPage);
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (int i = 0; i < pages; ++i) {
        const Page &page = fixture.report.page(i);
        QCOMPARE(page.number(), i + 1);
        QVERIFY(findText(page, QStringLiteral("Sumário")));
        const std::optional<TextRun> number = findText(page, QString::number(i + 1));
        QVERIFY(number);
        // The footer hangs from the bottom margin, not from the last detail line, so the number is
        // at 196.691 on the short last page too.
        QVERIFY(qAbs(number->rect.top() - (210.079 - 8.89 - 5.027 + 0.529)) < Tolerance);
        QVERIFY(findText(page, today));
    }
    // The first detail line sits right under the page header.
    const std::optional<TextRun> first =
        findText(fixture.report.page(0), QStringLiteral("Produto 1"));
    QVERIFY(first);
    QVERIFY(qAbs(first->rect.top() - (6.35 + 20 + 0.794)) < Tolerance);
    QVERIFY(qAbs(first->rect.left() - (6.35 + 14.288)) < Tolerance);
}

void TestReportEngine::sumCoversEveryRowOfTheRun()
{
    ProductReport fixture(0);
    fixture.boxDetails = false;
    double expected = 0;
    for (int i = 1; i <= 120; ++i) {
        // These weights are exact in binary, so adding doubles gives exactly 8925 and can stand as
        // the expected value.
        const double weight = i % 3 == 0 ? -i * 1.25 : i * 2.5;
        fixture.products.appendRow({i, QStringLiteral("P%1").arg(i), weight, QVariant()});
        expected += weight;
    }
    // A row with a null weight must leave the sum as it is.
    fixture.products.appendRow({121, QStringLiteral("sem peso"), QVariant(), QVariant()});
    const QString total = DisplayFormat::format(expected, QStringLiteral("#,0.00;-#,0.00"));
    QStringList texts = allTexts(fixture.report);
    // The sum has to carry over page breaks, which only shows with several pages.
    QVERIFY(fixture.report.pageCount() > 2);
    QVERIFY2(texts.contains(total), qPrintable(total));

    // A second run starts from zero again.
    fixture.report.reset();
    texts = allTexts(fixture.report);
    // A sum carried over from the first run would print a doubled total, and this text would be
    // missing.
    QCOMPARE(texts.count(total), 1);
}

// 1.105 + 0.13 is 1.2349999999999999 in binary floating point and would print
// 1,23; the sum of the decimals is 1.235 and prints 1,24.
void TestReportEngine::sumAddsTheRowsDecimals()
{
    ProductReport fixture(0);
    fixture.boxDetails = false;
    fixture.products.appendRow({1, QStringLiteral("A"), 1.105, QVariant()});
    fixture.products.appendRow({2, QStringLiteral("B"), 0.13, QVariant()});
    const QString format = QStringLiteral("#,0.00;-#,0.00");
    const QStringList texts = allTexts(fixture.report);
    QVERIFY(texts.contains(DisplayFormat::format(1.235, format)));
    QVERIFY(!texts.contains(DisplayFormat::format(1.105 + 0.13, format)));
}

void TestReportEngine::groupFooterReadsTheLastRowOfItsGroup()
{
    ProductReport fixture(0);
    fixture.boxDetails = false;
    // Records count from 0, so the groups end at records 2, 3 and 5. The engine can only tell that
    // a group has ended from the row after it, yet the footer must still read the last row of its
    // own group.
    for (const int id : {7, 7, 7, 8, 9, 9})
        fixture.products.appendRow({id, QStringLiteral("x"), 1.0, QVariant()});
    fixture.group->footer()->setObjectName(QStringLiteral("RodapeProduto"));
    Band *footer = fixture.report.findBand(QStringLiteral("RodapeProduto"));
    QCOMPARE(footer, fixture.group->footer());
    QList<int> seen;
    // Added beside the fixture's own handler, so both run for each footer.
    QObject::connect(footer, &Band::beforePrint, &fixture.report,
                     [&] { seen.append(fixture.products.recNo()); });
    fixture.report.generateAll();
    QCOMPARE(seen, (QList<int>{2, 3, 5}));
    QCOMPARE(fixture.footerEvents, 3);
}

void TestReportEngine::boxListInSixColumns()
{
    ProductReport fixture(2);
    fixture.giveBoxes(1, 13);
    fixture.giveBoxes(2, 1);
    fixture.report.generateAll();
    QCOMPARE(fixture.report.pageCount(), 1);
    const Page &page = fixture.report.page(0);

    const double detailTop = 6.35 + 20;
    const double listTop = detailTop + 4.498 + 0.265;
    // Thirteen boxes: two full lines of six and one more.
    for (int i = 0; i < 13; ++i) {
        const std::optional<TextRun> box = findText(page, QString::number(101 + i));
        QVERIFY2(box, qPrintable(QString::number(101 + i)));
        const int column = i % 6;
        const int line = i / 6;
        QVERIFY(qAbs(box->rect.left() - (6.35 + column * 32.896 + 0.529)) < Tolerance);
        QVERIFY(qAbs(box->rect.top() - (listTop + 0.529 + line * 3.704 + 0.265)) < Tolerance);
    }
    // The weights of the first and the thirteenth box, 20 + 1/4 and 20 + 13/4.
    QVERIFY(findText(page, QStringLiteral("20,25")));
    QVERIFY(findText(page, QStringLiteral("23,25")));

    // The footer grew to the list: title, three lines, summary.
    const double secondProduct = listTop + 0.529 + 3 * 3.704 + 2.646;
    const std::optional<TextRun> next = findText(page, QStringLiteral("Produto 2"));
    QVERIFY(next);
    // The list ends at 31.113 + 0.529 + 11.112 + 2.646 = 45.4, where the next detail line begins;
    // its text is at 46.194.
    QVERIFY(qAbs(next->rect.top() - (secondProduct + 0.794)) < Tolerance);
    QVERIFY(findText(page, QStringLiteral("201")));
    // Rules: title and summary of each list.
    int rules = 0;
    for (const PageItem &item : page.items())
        rules += std::holds_alternative<PageLine>(item) ? 1 : 0;
    QCOMPARE(rules, 4);
}

void TestReportEngine::boxListOffLeavesNoGap()
{
    ProductReport fixture(3);
    fixture.giveBoxes(1, 4);
    fixture.boxDetails = false;
    fixture.report.generateAll();
    const Page &page = fixture.report.page(0);
    const std::optional<TextRun> first = findText(page, QStringLiteral("Produto 1"));
    const std::optional<TextRun> third = findText(page, QStringLiteral("Produto 3"));
    QVERIFY(first && third);
    // Two detail heights between the first and third product mean that both footers between them
    // took no height, although product 1 has boxes.
    QVERIFY(qAbs(third->rect.top() - first->rect.top() - 2 * 4.498) < Tolerance);
    QVERIFY(!findText(page, QStringLiteral("101")));
    // The events still come, as it is the handler itself that hides the list.
    QCOMPARE(fixture.footerEvents, 3);
}

void TestReportEngine::productWithoutBoxesPrintsNoList()
{
    ProductReport fixture(2);
    // Only product 2 has boxes. For product 1 the list stays visible but has no rows.
    fixture.giveBoxes(2, 1);
    fixture.report.generateAll();
    const Page &page = fixture.report.page(0);
    const std::optional<TextRun> first = findText(page, QStringLiteral("Produto 1"));
    const std::optional<TextRun> second = findText(page, QStringLiteral("Produto 2"));
    QVERIFY(first && second);
    QVERIFY(qAbs(second->rect.top() - first->rect.top() - 4.498) < Tolerance);
    int rules = 0;
    for (const PageItem &item : page.items())
        rules += std::holds_alternative<PageLine>(item) ? 1 : 0;
    // Both rules belong to product 2; an empty list prints neither its title nor its summary.
    QCOMPARE(rules, 2);
}

void TestReportEngine::headerEventHidesElements()
{
    ProductReport without(2);
    without.boxDetails = false;
    QVERIFY(!allTexts(without.report).contains(QStringLiteral("Data Base:")));

    ProductReport with(0);
    with.boxDetails = false;
    with.products.appendRow({1, QStringLiteral("x"), 1.0, QDate(2024, 2, 29)});
    const QStringList texts = allTexts(with.report);
    QVERIFY(texts.contains(QStringLiteral("Data Base:")));
    // In the display format "dd/mm/yyyy" the lower-case mm means the month, unlike in Qt's own
    // date formats.
    QVERIFY(texts.contains(QStringLiteral("29/02/2024")));
}

void TestReportEngine::keepTogetherMovesTheGroup_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<int>("boxCount");
    QTest::addColumn<bool>("moves");
    // The body is 169.812 mm high. After 35 lines (157.43 mm) the last product
    // (line, list with title, two lines of boxes and summary: 15.346 mm) does
    // not fit; split, its line and first line of boxes still do. With 300
    // boxes (fifty lines) the product fits on no page at all.
    QTest::newRow("kept together starts on the next page") << true << 12 << true;
    QTest::newRow("not kept together splits between lines") << false << 12 << false;
    QTest::newRow("kept together but taller than a page starts where it is")
        << true << 300 << false;
}

void TestReportEngine::keepTogetherMovesTheGroup()
{
    QFETCH(bool, keepTogether);
    QFETCH(int, boxCount);
    QFETCH(bool, moves);
    // Only product 36 gets boxes, so the footers before it take no room and 35 plain lines of
    // 4.498 come first.
    ProductReport fixture(36);
    fixture.group->setKeepTogether(keepTogether);
    fixture.giveBoxes(36, boxCount);
    fixture.report.generateAll();
    const Page &first = fixture.report.page(0);
    const Page &second = fixture.report.page(1);
    QCOMPARE(findText(first, QStringLiteral("Produto 36")).has_value(), !moves);
    QCOMPARE(findText(second, QStringLiteral("Produto 36")).has_value(), moves);
    // Split, the first page ends with the first line of boxes; every box
    // prints once.
    int boxesOnFirst = 0;
    int boxesInAll = 0;
    for (int i = 1; i <= boxCount; ++i) {
        // Numbers from 3601 to at most 3900 match no other text of the report.
        const QString box = QString::number(3600 + i);
        boxesOnFirst += findText(first, box) ? 1 : 0;
        for (int p = 0; p < fixture.report.pageCount(); ++p)
            boxesInAll += findText(fixture.report.page(p), box) ? 1 : 0;
    }
    // Split, the first line of boxes ends at 157.43 + 4.498 + 0.265 + 0.529 + 3.704 = 166.426; a
    // second line would pass 169.812.
    QCOMPARE(boxesOnFirst, moves ? 0 : 6);
    QCOMPARE(boxesInAll, boxCount);
    // With 300 boxes, 49 of the 50 lines are left after the first page. The second page takes 45,
    // and the third the last 4 with the summary.
    QCOMPARE(fixture.report.pageCount(), boxCount > 12 ? 3 : 2);
}

void TestReportEngine::pagesAreGeneratedOneAtATime()
{
    ProductReport fixture(200);
    fixture.boxDetails = false;
    int headerEvents = 0;
    QObject::connect(fixture.report.pageHeader(), &Band::beforePrint, &fixture.report,
                     [&] { ++headerEvents; });
    QList<int> announced;
    QObject::connect(&fixture.report, &Report::pageGenerated, &fixture.report,
                     [&](int index) { announced.append(index); });
    QVERIFY(fixture.report.generateNextPage());
    QCOMPARE(fixture.report.pageCount(), 1);
    QVERIFY(!fixture.report.isComplete());
    // Fewer footers than products after one page shows that the run stops at the page end instead
    // of reading all rows ahead.
    QVERIFY(fixture.footerEvents < 200);
    fixture.report.generateAll();
    const int pages = fixture.report.pageCount();
    // One header event per page: the engine must not lay out a header twice or for a page it does
    // not deliver.
    QCOMPARE(headerEvents, pages);
    QCOMPARE(announced.size(), pages);
    // The signal carries the index from 0, not the page number from 1.
    QCOMPARE(announced.last(), pages - 1);
    // Looking at a kept page again runs nothing.
    const QStringList lastTexts = fixture.report.page(pages - 1).texts();
    QCOMPARE(fixture.report.page(pages - 1).texts(), lastTexts);
    QCOMPARE(headerEvents, pages);
    QCOMPARE(fixture.footerEvents, 200);
}

void TestReportEngine::memoWrapsAndStretchesItsBand()
{
    ListPipeline rows({QStringLiteral("DESCRICAO_ERRO")});
    // The sixty words have to wrap; the two line breaks make an empty line before "fim".
    const QString longText =
        QStringLiteral("palavra ").repeated(60).trimmed() + QStringLiteral("\n\nfim");
    rows.appendRow({longText});
    rows.appendRow({QStringLiteral("seguinte")});
    Report report;
    report.setPipeline(&rows);
    report.detail()->setHeight(3.704);
    report.detail()->setPrintHeight(Band::PrintHeight::Dynamic);
    auto *memo = report.detail()->add<DBMemo>(QStringLiteral("memo"));
    memo->setDataField(QStringLiteral("DESCRICAO_ERRO"));
    memo->setFont(8);
    memo->setGeometry(107.95, 0, 85.461);
    report.generateAll();
    const Page &page = report.page(0);
    const QList<TextRun> runs = page.textRuns();
    const double line = TextMeasure::lineHeight(memo->font());
    QVERIFY(runs.size() > 4);
    QString joined;
    // The last two runs are "fim" and the next row, so what comes before them are the wrapped
    // lines.
    for (const TextRun &run : runs.mid(0, runs.size() - 2)) {
        QVERIFY(TextMeasure::width(run.text, memo->font()) <= 85.461 + Tolerance);
        QVERIFY(!run.text.startsWith(QLatin1Char(' ')));
        joined += run.text + QLatin1Char(' ');
    }
    // Each break drops the space it falls on. Joining the lines with one space each must give back
    // the words, none lost or repeated.
    QCOMPARE(joined.trimmed(), QStringLiteral("palavra ").repeated(60).trimmed());
    // An empty line is kept before "fim", and the next row follows the memo.
    const TextRun &end = runs.at(runs.size() - 2);
    QCOMPARE(end.text, QStringLiteral("fim"));
    // The empty line makes no run of its own; it shows only as a distance of two line heights.
    QVERIFY(qAbs(end.rect.top() - runs.at(runs.size() - 3).rect.top() - 2 * line) < Tolerance);
    QCOMPARE(runs.last().text, QStringLiteral("seguinte"));
    // The designed band leaves 3.704 - line below a memo of one line, and the stretched band keeps
    // that gap under the last line.
    QVERIFY(qAbs(runs.last().rect.top() - end.rect.bottom() - (3.704 - line)) < Tolerance);
}

void TestReportEngine::autoSizeKeepsTheAnchoredEdge()
{
    // Without a pipeline the detail band still prints, so a test of single elements needs no rows.
    Report report;
    auto *left = report.detail()->add<Label>(QStringLiteral("left"));
    left->setCaption(QStringLiteral("Usuário"));
    // The width of 0 has no effect with auto size: the text's own width is used and the left edge
    // stays.
    left->setGeometry(88.371, 0, 0);
    left->setAutoSize(true);
    auto *right = report.detail()->add<Label>(QStringLiteral("right"));
    right->setCaption(QStringLiteral("1.234,56"));
    right->setGeometry(247.121, 0, 33.073);
    right->setAlignment(Qt::AlignRight);
    right->setAutoSize(true);
    report.generateAll();
    const Page &page = report.page(0);
    const std::optional<TextRun> a = findText(page, QStringLiteral("Usuário"));
    const std::optional<TextRun> b = findText(page, QStringLiteral("1.234,56"));
    QVERIFY(a && b);
    QVERIFY(qAbs(a->rect.left() - (6.35 + 88.371)) < Tolerance);
    QVERIFY(qAbs(a->rect.width() - TextMeasure::width(a->text, a->font)) < Tolerance);
    // For right-aligned text the right edge stays at 247.121 + 33.073 and the left edge moves in.
    QVERIFY(qAbs(b->rect.right() - (6.35 + 247.121 + 33.073)) < Tolerance);
    QVERIFY(b->rect.width() < 33.073);
}

void TestReportEngine::textStaysInsideItsElement_data()
{
    QTest::addColumn<bool>("figure"); // a value that shrinks before it is cut
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width"); // 0: as wide as the text, less a tenth of a millimetre
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("shrunk");

    const QString longText = QStringLiteral("DESCRIÇÃO MUITO LONGA DE UM PRODUTO QUE NÃO CABE");
    QTest::newRow("left text is cut at its right edge")
        << false << int(Qt::AlignLeft) << longText << 30.0 << false << false;
    QTest::newRow("right-aligned text is cut at its right edge too")
        << false << int(Qt::AlignRight) << longText << 30.0 << false << false;
    // 0.0 asks the test to measure the text and take off 0.1 mm, so the case holds for any font
    // metrics.
    QTest::newRow("text a hair wider than its element prints whole")
        << false << int(Qt::AlignLeft) << longText << 0.0 << true << false;
    QTest::newRow("text that fits prints whole")
        << false << int(Qt::AlignLeft) << QStringLiteral("ALCATRA") << 30.0 << true << false;
    // The accent is a separate combining character after the E; a cut between the two would print
    // a bare E.
    QTest::newRow("an accent stays with its letter")
        << false << int(Qt::AlignLeft) << QStringLiteral("CAFE\u0301 ").repeated(12) << 18.0
        << false << false;
    QTest::newRow("figure wider than its element shrinks")
        << true << int(Qt::AlignRight) << QStringLiteral("123.456.789,12") << 14.817 << true
        << true;
    // Shrinking stops at a smallest size, so the figure comes out both smaller and cut.
    QTest::newRow("figure too wide at the smallest size is cut")
        << true << int(Qt::AlignRight) << QStringLiteral("123.456.789.012.345.678,12") << 14.817
        << false << true;
}

// Nothing an element prints reaches past its edges: a text too wide is cut at
// the right edge in whole characters, a figure first shrinks.
void TestReportEngine::textStaysInsideItsElement()
{
    QFETCH(bool, figure);
    QFETCH(int, alignment);
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(bool, whole);
    QFETCH(bool, shrunk);
    const double left = 97.095;
    Report report;
    Label *label = figure ? report.detail()->add<FittedValue<Label>>(QStringLiteral("value"))
                          : report.detail()->add<Label>(QStringLiteral("value"));
    label->setFont(7);
    // Measured only after setFont(), since the width depends on the label's font.
    if (width == 0)
        width = TextMeasure::width(text, label->font()) - 0.1;
    label->setCaption(text);
    label->setGeometry(left, 0.794, width);
    label->setAlignment(Qt::Alignment(alignment));
    // The cast holds because `figure` also decided above that the label was created as a
    // FittedValue<Label>.
    if (figure)
        static_cast<FittedValue<Label> *>(label)->setRoomLeft(left);
    report.generateAll();

    const QList<TextRun> runs = report.page(0).textRuns();
    QCOMPARE(runs.size(), 1);
    const TextRun &run = runs.first();
    const double printed = TextMeasure::width(run.text, run.font);
    double start = run.rect.left();
    // The run's rectangle can be wider than its text, so the printed start has to be worked out
    // from the right edge.
    if (run.alignment & Qt::AlignRight)
        start = run.rect.right() - printed;
    const double elementLeft = 6.35 + left;
    const double elementRight = elementLeft + width;
    // The 0.25 mm leaves room for the text that is 0.1 mm too wide and yet prints whole.
    QVERIFY2(start >= elementLeft - 0.25 && start + printed <= elementRight + 0.25,
             qPrintable(QStringLiteral("%1 .. %2").arg(start).arg(start + printed)));
    QCOMPARE(run.font.pointSizeF() < 7, shrunk);
    if (whole) {
        QCOMPARE(run.text, text);
        return;
    }
    // The printed part must be a real beginning of the text. Being shorter also makes the index
    // run.text.size() below valid.
    QVERIFY2(text.startsWith(run.text) && run.text.size() < text.size(), qPrintable(run.text));
    // Cut at the edge: it starts at the left edge and one character more
    // would not fit.
    QVERIFY(qAbs(start - elementLeft) < 0.01);
    // If the first character left out were a combining mark, its letter would have been printed
    // without it.
    QVERIFY(!text.at(run.text.size()).isMark());
    QVERIFY(TextMeasure::width(text.left(run.text.size() + 1), run.font) > width);
}

void TestReportEngine::failingEventEndsTheRun()
{
    ProductReport fixture(300);
    // Connected after the fixture's handler, so it sees the count already raised and throws at the
    // 150th footer, some pages into the run.
    QObject::connect(fixture.group->footer(), &Band::beforePrint, &fixture.report, [&] {
        if (fixture.footerEvents == 150)
            throw std::runtime_error("box query failed");
    });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, fixture.report.generateAll());
    // A failed run counts as complete and makes no further page; only reset() starts it afresh.
    QVERIFY(fixture.report.isComplete());
    QVERIFY(!fixture.report.generateNextPage());
    fixture.report.reset();
    // The count starts over with the run, and the first page stays far below 150 footers.
    fixture.footerEvents = 0;
    QVERIFY(fixture.report.generateNextPage());
}

void TestReportEngine::pagesMadeAgainEqualTheFirstOnes_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::addColumn<int>("cacheSize");
    QTest::addColumn<int>("pagesPerCheckpoint");
    QTest::newRow("groups split, one page kept, a checkpoint a page") << false << 1 << 1;
    QTest::newRow("groups split, two pages kept, checkpoints far apart") << false << 2 << 5;
    QTest::newRow("groups kept together, one page kept") << true << 1 << 3;
}

// Pages evicted and made again from checkpoints come out as they were made
// the first time: the same items, page numbers, box lists and sums, also in
// the middle of a box list that fills several pages.
void TestReportEngine::pagesMadeAgainEqualTheFirstOnes()
{
    QFETCH(bool, keepTogether);
    QFETCH(int, cacheSize);
    QFETCH(int, pagesPerCheckpoint);
    // The pages as one run makes them, each looked at as it comes.
    ProductReport reference;
    fillPlant(reference, 60);
    reference.group->setKeepTogether(keepTogether);
    QList<QStringList> first;
    // Describes each page as soon as it is announced, while it is certain to be the page first
    // made and not one made again.
    QObject::connect(&reference.report, &Report::pageGenerated, &reference.report,
                     [&](int index) { first.append(describe(reference.report.page(index))); });
    reference.report.generateAll();
    const int pages = reference.report.pageCount();
    QCOMPARE(first.size(), pages);
    // The run has to be much longer than the caches and checkpoint distances tested.
    QVERIFY2(pages > 12, qPrintable(QString::number(pages)));
    // The last page holds the sum of every row.
    numeric::Decimal total;
    // Adds in decimals, so that the expected sum has none of the rounding a sum of doubles would
    // bring.
    for (int row = 0; row < reference.products.recordCount(); ++row)
        DBCalc::add(total, reference.products.valueAt(row, QStringLiteral("PESO")));
    const QString totalText =
        DisplayFormat::format(total.toDouble(), QStringLiteral("#,0.00;-#,0.00"));
    QVERIFY(first.last().join(QLatin1Char('\n')).contains(totalText));

    // The same run, asked for earlier pages while it goes on.
    ProductReport fixture;
    fillPlant(fixture, 60);
    fixture.group->setKeepTogether(keepTogether);
    // Set before the first page is made, so that limits and checkpoints hold for the whole run.
    fixture.report.setPageCacheSize(cacheSize);
    fixture.report.setPagesPerCheckpoint(pagesPerCheckpoint);
    while (fixture.report.generateNextPage()) {
        const int count = fixture.report.pageCount();
        QCOMPARE(describe(fixture.report.page(count - 1)), first.at(count - 1));
        // Three pages back is beyond a cache of one or two, so the page is made again in the
        // middle of the run. The next pages then show whether the run picked up its own place in
        // the pipelines, sums and box list.
        if (count > 3)
            QCOMPARE(describe(fixture.report.page(count - 4)), first.at(count - 4));
    }
    QCOMPARE(fixture.report.pageCount(), pages);
    QVERIFY(fixture.report.keptPageCount() <= cacheSize);

    QList<int> order;
    for (int i = 0; i < pages; ++i)
        order.append(i);
    // After one pass forward, steps of three from the end ask for pages that were evicted and lie
    // before the one made last, so making them cannot simply go on from there.
    for (int i = pages - 1; i >= 0; i -= 3)
        order.append(i);
    const int footersBefore = fixture.footerEvents;
    for (const int index : std::as_const(order)) {
        QCOMPARE(describe(fixture.report.page(index)), first.at(index));
        QVERIFY(fixture.report.keptPageCount() <= cacheSize);
    }
    // More footer events prove that pages were really made again and did not come from the cache.
    QVERIFY(fixture.footerEvents > footersBefore);
    // Making pages again must not add to the count or reopen the finished run.
    QCOMPARE(fixture.report.pageCount(), pages);
    QVERIFY(fixture.report.isComplete());

    // An event that fails while a page is made again reaches the caller, and
    // the page can be asked for again.
    const int away = cacheSize == 1 ? 0 : pages / 2;
    // Looking at a distant page first pushes the page wanted below out of the cache; a kept page
    // would fire no event and so could not fail.
    fixture.report.page(away);
    fixture.failBoxes = true;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, fixture.report.page(pages - 2));
    fixture.failBoxes = false;
    // The failure must leave nothing half done: the same page, asked for again, equals the first
    // one.
    QCOMPARE(describe(fixture.report.page(pages - 2)), first.at(pages - 2));
}

void TestReportEngine::runHandsOutEveryPageAndKeepsNone()
{
    ProductReport fixture;
    fillPlant(fixture, 60);
    fixture.report.setPageCacheSize(2);
    // One page is made beforehand to show that run() starts from the first page again and drops
    // what was kept.
    fixture.report.generateNextPage();
    QCOMPARE(fixture.report.keptPageCount(), 1);

    CollectingSink sink(fixture.report);
    const int pages = fixture.report.run(sink);
    QVERIFY2(pages > 12, qPrintable(QString::number(pages)));
    QCOMPARE(sink.numbers.size(), pages);
    // Numbers 1 to `pages` in order: none is skipped, repeated or continued from the page made
    // before.
    for (int i = 0; i < pages; ++i)
        QCOMPARE(sink.numbers.at(i), i + 1);
    // Pages go straight to the sink, so a long report needs no memory for finished pages, whatever
    // the cache size.
    QCOMPARE(sink.mostKept, 0);
    QCOMPARE(fixture.report.keptPageCount(), 0);
    QCOMPARE(fixture.report.pageCount(), pages);
    QVERIFY(fixture.report.isComplete());

    // After a run its pages can still be looked at, each one made again.
    for (const int index : {pages - 1, 0, pages / 2, 1})
        QCOMPARE(describe(fixture.report.page(index)), sink.pages.at(index));
    // Pages looked at after the run do enter the cache, within its limit.
    QVERIFY(fixture.report.keptPageCount() <= 2);

    // A second run with the moment fixed hands out the same pages.
    CollectingSink again(fixture.report);
    // No reset() is needed between runs, even with the pages looked at in between.
    QCOMPARE(fixture.report.run(again), pages);
    QCOMPARE(again.pages, sink.pages);
}

void TestReportEngine::pagesMadeAgainGiveTheSamePdf()
{
    // Declared first so that it is destroyed last, after the files in it are closed; it then
    // removes them.
    QTemporaryDir dir;
    ProductReport fixture;
    fillPlant(fixture, 40);
    fixture.report.setPageCacheSize(1);
    const QString exported = dir.filePath(QStringLiteral("exported.pdf"));
    fixture.report.exportPdf(exported);
    const int pages = fixture.report.pageCount();
    QVERIFY(pages > 10);

    // The same pages made again one by one after the run, in order.
    const QString remade = dir.filePath(QStringLiteral("remade.pdf"));
    {
        // The paper is again given upright and turned by the layout. Without margins the full
        // rectangle in points is the page size for the export.
        const QPageLayout layout(QPageSize(QSizeF(210.079, 296.863), QPageSize::Millimeter),
                                 QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter);
        // The name and page size must match those of exportPdf(), or the files would differ for
        // reasons other than their pages.
        PdfExport pdf(remade, fixture.report.documentName(), layout.fullRectPoints().size());
        for (int i = 0; i < pages; ++i)
            pdf.addPage(fixture.report.page(i));
        // finish() and the end of the block complete the exporter's work before the file is read
        // below.
        pdf.finish();
    }
    QFile a(exported);
    QFile b(remade);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    // Two nearly empty files would be equal too, so a minimum size makes sure there are pages to
    // compare.
    QVERIFY(bytes.size() > 10000);
    QVERIFY(bytes == b.readAll());
}

// Measuring text needs fonts, and those need a GUI application object.
QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
