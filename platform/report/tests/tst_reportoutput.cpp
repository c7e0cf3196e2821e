/*
 * Builds a small stock listing and checks what comes out of it as a PDF file, through a QPrinter
 * and as an image. Each test creates a ListingReport with the row count it needs, sends it along
 * one or more output routes, then reads the PDF back with the command line tools pdfinfo,
 * pdftotext and pdffonts. The painting test measures dark pixels against the fixture's millimetres
 * instead. Expected page counts, totals and positions follow from the fixture's geometry and
 * amounts, so changing a band height, margin or row value means working them out again. The
 * regional settings applied in initTestCase decide how the expected amounts are written.
 */
#include "regional/regionalsettings.h"
#include "report/dbcalc.h"
#include "report/dbtext.h"
#include "report/displayformat.h"
#include "report/label.h"
#include "report/line.h"
#include "report/listpipeline.h"
#include "report/report.h"
#include "report/reporterror.h"
#include "report/shape.h"
#include "report/systemvariable.h"
#include "tests/support/smallfilesystem.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// The member order matters: the report is given the address of rows, so rows is built before it
// and destroyed after it.
struct ListingReport
{
    ListPipeline rows{{QStringLiteral("DESCRICAO"), QStringLiteral("PESO")}};
    Report report;

    explicit ListingReport(int count)
    {
        // Row i weighs -1234.5 * i, so that the sign, the thousands separator and the decimals all
        // show. Three rows give -1234.5, -2469 and -3703.5, in total -7407.
        for (int i = 1; i <= count; ++i)
            rows.appendRow({QStringLiteral("Picanha %1").arg(i), -1234.5 * i});
        // All lengths are in millimetres. The paper is given upright and turned by the
        // orientation, so a page is 296.863 wide and 210.079 high.
        report.setPaperSize(QSizeF(210.079, 296.863));
        report.setOrientation(Report::Orientation::Landscape);
        // Left, top, right and bottom. Between the margins 296.863 - 2 * 6.35 = 284.163 mm of
        // width remain, which is the length of the rule under the header.
        report.setMargins(6.35, 6.35, 6.35, 8.89);
        report.setPipeline(&rows);
        report.pageHeader()->setHeight(12);
        auto *title = report.pageHeader()->add<Label>(QStringLiteral("title"));
        title->setCaption(QStringLiteral("Sumário de Inventário"));
        title->setFont(14, true);
        title->setAlignment(Qt::AlignRight);
        // Left, top and width, counted from the band's corner inside the margins. The painting
        // test repeats the left and width to find the title's right edge, so both places must
        // change together.
        title->setGeometry(227.542, 3.704, 55.563);
        auto *caption = report.pageHeader()->add<Label>(QStringLiteral("caption"));
        caption->setCaption(QStringLiteral("Almoxarifado:"));
        caption->setFont(8, false, true);
        caption->setGeometry(0.529, 9, 17.198);
        report.pageHeader()->add<Line>(QStringLiteral("rule"))->setGeometry(0, 11, 284.163);
        // The row height sets the page count. Margins, header and footer leave 210.079 - 6.35 -
        // 8.89 - 12 - 5.027 = 177.812 mm, enough for 39 rows of 4.498 mm. 120 rows therefore fill
        // three pages and put three rows on a fourth.
        report.detail()->setHeight(4.498);
        auto *description = report.detail()->add<DBText>(QStringLiteral("description"));
        description->setDataField(QStringLiteral("DESCRICAO"));
        description->setFont(7, true);
        description->setGeometry(14.288, 0.794, 79.111);
        auto *weight = report.detail()->add<DBText>(QStringLiteral("weight"));
        weight->setDataField(QStringLiteral("PESO"));
        weight->setFont(7);
        // The second section is for negative amounts, which is what the rows hold.
        weight->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        weight->setAlignment(Qt::AlignRight);
        weight->setGeometry(153.988, 0.794, 24.342);
        report.summary()->setHeight(7.144);
        auto *total = report.summary()->add<DBCalc>(QStringLiteral("total"));
        total->setDataField(QStringLiteral("PESO"));
        total->setFont(8, true);
        total->setDisplayFormat(QStringLiteral("#,0.00;-#,0.00"));
        total->setAlignment(Qt::AlignRight);
        total->setGeometry(153.459, 1.323, 24.871);
        report.pageFooter()->setHeight(5.027);
        auto *page = report.pageFooter()->add<SystemVariable>(QStringLiteral("page"),
                                                              SystemVariable::Kind::PageNumber);
        page->setFont(9);
        page->setGeometry(264.584, 0.529, 10);
        auto *box = report.pageFooter()->add<Shape>(QStringLiteral("box"));
        // Here the height is given too. The box sits at the left margin, far from the page number,
        // so its pixels can be measured alone.
        box->setGeometry(0, 0.5, 10, 4);
        box->setFill(Qt::black);
    }
};

// Runs a tool and returns its standard output as text. A tool that can't start, exits with an
// error or takes longer than 60 seconds gives an empty string, so callers see a failure as missing
// text.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the count from the "Pages:" line of pdfinfo. The result is -1 if the tool failed or
// printed no such line, which can't match a real page count.
int pdfPages(const QString &file)
{
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QString pageText(const QString &file, int page)
{
    // The same number as first and last page limits the output to that page, counted from 1. With
    // -layout the lines keep their places on the page, so the header comes first and the footer
    // last; the final "-" sends the text to standard output, where run() collects it.
    return run(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                QString::number(page), QStringLiteral("-layout"), file, QStringLiteral("-")});
}

// Checks that every font in the file is an embedded Liberation Sans face.
void verifyFontsEmbedded(const QString &file)
{
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the table's heading, so a third one means that at least one font is
    // listed. Without this check a file with no fonts would pass the loop unchecked.
    QVERIFY(lines.size() > 2);
    for (const QString &line : lines.mid(2)) {
        QVERIFY2(line.contains(QLatin1String("LiberationSans")), qPrintable(line));
        // Columns are counted from the end because a type such as "CID TrueType" is itself several
        // words. The object ID takes two columns, so with nine columns "emb" is at 9 - 5 = 4.
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // name type [encoding] emb sub uni object ID: "yes" under emb.
        QVERIFY2(columns.size() >= 7 && columns.at(columns.size() - 5) == QLatin1String("yes"),
                 qPrintable(line));
    }
}

// The bounding box of the dark pixels of an image.
QRect inkBounds(const QImage &image, const QRect &area)
{
    // Starts as a null rectangle, which takes the first dark pixel as it is and grows with the
    // others. With no dark pixel it stays null, with width and height 0. The area must lie inside
    // the image.
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Paints one page, counted from 0 unlike the pages of pdftotext, on a white image of the page's
// size. At 96 dpi a page of the fixture is 1122 x 794 pixels.
QImage render(Report &report, int page, int dpi)
{
    const QSizeF size = report.pageSize();
    QImage image(qRound(size.width() / 25.4 * dpi), qRound(size.height() / 25.4 * dpi),
                 QImage::Format_RGB32);
    // The painter takes its resolution from these values. Without them point sizes and lengths
    // would follow the image's default resolution and not the dpi under test.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    report.paintPage(page, painter);
    return image;
}

} // namespace

class TestReportOutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfHoldsTheTextsWithEmbeddedFonts();
    void printerToFileGivesTheSamePages();
    void printedToAFullDiskFails();
    void printerPrintsItsPageRange_data();
    void printerPrintsItsPageRange();
    void pageNumbersRunThroughTheFile();
    void paintingScalesWithTheResolution_data();
    void paintingScalesWithTheResolution();
    void unwritableFileIsAnError();

private:
    // Shared by the tests and removed with the test object. Each output has its own file name, so
    // no test reads another's file.
    QTemporaryDir m_dir;
};

// Numbers and dates as the users in Brazil read them.
void TestReportOutput::initTestCase()
{
    // Applied once before the tests. The amounts are then written with a point between thousands
    // and a comma before the decimals, as in -3.703,50.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void TestReportOutput::pdfHoldsTheTextsWithEmbeddedFonts()
{
    ListingReport fixture(3);
    const QString file = m_dir.filePath(QStringLiteral("listing.pdf"));
    fixture.report.exportPdf(file);
    QCOMPARE(pdfPages(file), 1);
    const QString text = pageText(file, 1);
    QVERIFY2(text.contains(QStringLiteral("Sumário de Inventário")), qPrintable(text));
    QVERIFY(text.contains(QLatin1String("Almoxarifado:")));
    QVERIFY(text.contains(QLatin1String("Picanha 3")));
    // The third row's weight, -1234.5 * 3, followed by the total of the three rows, -1234.5 * 6.
    QVERIFY(text.contains(QLatin1String("-3.703,50")));
    QVERIFY(text.contains(QLatin1String("-7.407,00")));
    verifyFontsEmbedded(file);
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The page is about 841.5 points wide, so either the word or the rounded width shows that the
    // page was turned.
    QVERIFY2(info.contains(QLatin1String("landscape")) || info.contains(QLatin1String("842")),
             qPrintable(info));
}

void TestReportOutput::printerToFileGivesTheSamePages()
{
    ListingReport fixture(80);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(file);
    fixture.report.print(printer);
    QCOMPARE(pdfPages(file), fixture.report.pageCount());
    QVERIFY(fixture.report.pageCount() >= 2);
    // The space after the 1 matters: without it "Picanha 10" would match as well.
    QVERIFY(pageText(file, 1).contains(QLatin1String("Picanha 1 ")));
    verifyFontsEmbedded(file);

    // From here the report opens its own output, chosen by device type and file name, and must
    // give as many pages as with the caller's printer.
    fixture.report.setDeviceType(Report::deviceTypeFromName(QStringLiteral("PDFFile")));
    const QString exported = m_dir.filePath(QStringLiteral("device.pdf"));
    fixture.report.setOutputFileName(exported);
    fixture.report.print();
    QCOMPARE(pdfPages(exported), fixture.report.pageCount());

    // The printer device asks nothing: with a file name it prints into it.
    fixture.report.setDeviceType(Report::DeviceType::Printer);
    const QString printedToFile = m_dir.filePath(QStringLiteral("device-printer.pdf"));
    fixture.report.setOutputFileName(printedToFile);
    fixture.report.print();
    QCOMPARE(pdfPages(printedToFile), fixture.report.pageCount());
}

// Printed to a file on a full disk: an error naming the file, and the file
// that was there stays as it was.
void TestReportOutput::printedToAFullDiskFails()
{
    SmallFileSystem fs(256);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    const QString target = fs.path() + QStringLiteral("/impresso.pdf");
    {
        // Written before the disk is filled, while there is still room, and closed at the end of
        // the block so that its contents are in the file system.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the previous file");
    }
    fs.fill();
    ListingReport fixture(400);
    fixture.report.setDeviceType(Report::DeviceType::Printer);
    fixture.report.setOutputFileName(target);
    try {
        fixture.report.print();
        QFAIL("printed to a full disk");
    } catch (const ReportError &e) {
        QVERIFY2(e.message().contains(target), qPrintable(e.message()));
    }
    QFile old(target);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("the previous file"));
    // Only the old file and the one filling the disk may remain, so the failed print leaves no
    // partial or temporary file behind, hidden ones included.
    QCOMPARE(QDir(fs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             (QStringList{QStringLiteral("filler"), QStringLiteral("impresso.pdf")}));
}

void TestReportOutput::printerPrintsItsPageRange_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("pages in the middle") << 2 << 3 << QList<int>{2, 3};
    QTest::newRow("the first page alone") << 1 << 1 << QList<int>{1};
    // The fixture has four pages, so the range stops at page 4 without an error or blank pages.
    QTest::newRow("a range past the last page") << 4 << 99 << QList<int>{4};
}

// Pages outside the range are generated but not painted; the report's page
// count is the whole run's.
void TestReportOutput::printerPrintsItsPageRange()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, printed);
    ListingReport fixture(120);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(QStringLiteral("range-%1-%2.pdf").arg(from).arg(to));
    printer.setOutputFileName(file);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(from, to);
    fixture.report.print(printer);
    QCOMPARE(fixture.report.pageCount(), 4);
    QVERIFY(fixture.report.isComplete());
    // No page is held in memory once the run is over, though all four were generated and counted.
    QCOMPARE(fixture.report.keptPageCount(), 0);
    QCOMPARE(pdfPages(file), printed.size());
    for (int i = 0; i < printed.size(); ++i) {
        // The page number is the last text on a page, and trimming removes the form feed after it.
        // For the range 2 to 3 the file's first page must end in 2: the number is the report's,
        // not the position in the file.
        const QStringList lines = pageText(file, i + 1).trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.last().trimmed(), QString::number(printed.at(i)));
    }
}

void TestReportOutput::pageNumbersRunThroughTheFile()
{
    ListingReport fixture(120);
    const QString file = m_dir.filePath(QStringLiteral("long.pdf"));
    fixture.report.exportPdf(file);
    const int pages = pdfPages(file);
    QCOMPARE(pages, fixture.report.pageCount());
    for (int page = 1; page <= pages; ++page) {
        QStringList lines;
        for (const QString &line : pageText(file, page).split(QLatin1Char('\n'))) {
            // Blank lines come from the layout's spacing and are dropped, so that first and last
            // are the title's and the page number's lines.
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        }
        QVERIFY(lines.first().contains(QStringLiteral("Sumário de Inventário")));
        QCOMPARE(lines.last(), QString::number(page));
    }
    const QString last = pageText(file, pages);
    QVERIFY(last.contains(QLatin1String("Picanha 120")));
    // The sum of 1 to 120 is 120 * 121 / 2 = 7260, so the total is -8962470 before formatting. It
    // stands on the last page, after row 120.
    QVERIFY(last.contains(
        DisplayFormat::format(-1234.5 * 120 * 121 / 2, QStringLiteral("#,0.00;-#,0.00"))));
}

void TestReportOutput::paintingScalesWithTheResolution_data()
{
    QTest::addColumn<int>("dpi");
    QTest::newRow("screen") << 96;
    QTest::newRow("printer") << 300;
}

void TestReportOutput::paintingScalesWithTheResolution()
{
    QFETCH(int, dpi);
    ListingReport fixture(1);
    const QImage image = render(fixture.report, 0, dpi);
    const double dotsPerMm = dpi / 25.4;
    // The filled box of the page footer: 10 x 4 mm at the left margin.
    const double footerTop = 210.079 - 8.89 - 5.027;
    // Starts 1 mm above the footer and ends 20 mm from the paper's edge. The box reaches 6.35 + 10
    // = 16.35 mm, so it fits with room to spare and the page number stays outside.
    const QRect boxArea(0, qRound((footerTop - 1) * dotsPerMm), qRound(20 * dotsPerMm),
                        qRound(7 * dotsPerMm));
    const QRect box = inkBounds(image, boxArea);
    const double pen = 0.75 * 25.4 / 72; // the outline's weight, half of it outside
    // Half the outline lies outside on each side, which adds one full pen width of about 0.26 mm.
    // At 96 dpi the box is thus expected to be 38.8 pixels wide, with 2 pixels allowed for
    // rounding and smoothing.
    QVERIFY(qAbs(box.width() - (10 + pen) * dotsPerMm) <= 2);
    QVERIFY(qAbs(box.height() - (4 + pen) * dotsPerMm) <= 2);
    QVERIFY(qAbs(box.left() - 6.35 * dotsPerMm) <= 2);
    // The 14 point title, right-aligned: its ink ends at the element's right
    // edge and is about as tall as 14 point capitals.
    const QRect titleArea(qRound(200 * dotsPerMm), 0, qRound(96 * dotsPerMm),
                          qRound(14 * dotsPerMm));
    const QRect title = inkBounds(image, titleArea);
    const double rightEdge = (6.35 + 227.542 + 55.563) * dotsPerMm;
    // The last letter may leave a small gap before the edge, so up to 2 mm are allowed on the
    // inside but only a pixel beyond it.
    QVERIFY2(title.right() <= rightEdge + 1 && title.right() >= rightEdge - 2 * dotsPerMm,
             qPrintable(QStringLiteral("%1 vs %2").arg(title.right()).arg(rightEdge)));
    // Capitals are taken as 0.72 of the font size, or 13.4 pixels at 96 dpi and 42 at 300. The
    // wide limits leave room for accents and descenders.
    const double capitals = 14 * 0.72 * 25.4 / 72 * dotsPerMm;
    QVERIFY(title.height() >= capitals * 0.8 && title.height() <= capitals * 1.5);
}

void TestReportOutput::unwritableFileIsAnError()
{
    ListingReport fixture(1);
    // The directory "missing" is never created, so opening the file fails whatever rights the user
    // running the test has.
    QVERIFY_THROWS_EXCEPTION(
        ReportError, fixture.report.exportPdf(m_dir.filePath(QStringLiteral("missing/x.pdf"))));
}

QTEST_MAIN(TestReportOutput)
#include "tst_reportoutput.moc"
