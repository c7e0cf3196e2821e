/*
 * Exports report pages to PDF files and judges the files from outside. The tests build pages with
 * the helpers below, hand them to PdfExport in order and call finish(), except where a failure or
 * an unfinished export is the point. The results are read with the command line tools pdftoppm,
 * pdftotext, pdfinfo and pdffonts, compared as pictures with the same pages painted through
 * QPdfWriter, or compared byte by byte. Writing on a helper thread is a global switch that tests
 * set for one scope, and the files share one temporary directory, so their names keep them apart.
 */
#include "../pdfexport_p.h"
#include "../pdfexportwriter_p.h"
#include "base/concurrency.h"
#include "report/page.h"
#include "report/pagepainter.h"
#include "report/reporterror.h"
#include "tests/support/smallfilesystem.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

// Lets a whole list of items be one column of the test data.
Q_DECLARE_METATYPE(QList<report::PageItem>)

namespace {

// In millimetres and already lying on its side, unlike the size given to QPageLayout below.
const QSizeF Paper(296.863, 210.079);

QPageLayout landscape()
{
    // The short side comes first because QPageLayout swaps the sides of a landscape page. With the
    // long side first, the page would come out upright.
    return QPageLayout(QPageSize(QSizeF(210.079, 296.863), QPageSize::Millimeter),
                       QPageLayout::Landscape, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QFont font(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// The rectangle is 3 mm high whatever the font, and larger faces don't fit in it: 24 points are
// about 8.5 mm.
TextRun text(double left, double top, double width, const QString &s, const QFont &f,
             Qt::Alignment alignment = Qt::AlignLeft, const QColor &color = Qt::black)
{
    return TextRun{QRectF(left, top, width, 3), s, f, color, alignment};
}

Page pageOf(const QList<PageItem> &items, int number = 1)
{
    Page page(Paper, number);
    for (const PageItem &item : items)
        page.addItem(item);
    return page;
}

// A long document in the shape of the inventory summary: a bold title,
// italic captions with accents, bold product lines with a description each,
// number columns, box numbers in six columns, rules and a page footer.
QList<Page> inventoryPages(int count)
{
    QList<Page> pages;
    // Counts on from page to page, so product numbers, descriptions and box numbers don't repeat
    // within a document.
    int line = 0;
    for (int number = 1; number <= count; ++number) {
        QList<PageItem> items{text(227.542, 3.704, 55.563, QStringLiteral("Sumário de Inventário"),
                                   font(14, true), Qt::AlignRight),
                              PageLine{QLineF(6.35, 16.9, 290.5, 16.9), 0.75, Qt::black},
                              text(4.498, 18, 13.229, QStringLiteral("Situação:"),
                                   font(8, false, true), Qt::AlignRight),
                              text(18.256, 18, 40, QStringLiteral("Câmara Fria — Almoxarifado"),
                                   font(8, false, true))};
        for (double top = 30; top < 190; top += 12, ++line) {
            // %L1 writes numbers by the default locale, so their separators depend on the machine.
            // Tests using these pages should not search for such figures.
            items << text(6.35, top, 12.965, QString::number(10000 + line), font(7, true),
                          Qt::AlignRight)
                  << text(20.6, top, 79.111,
                          QStringLiteral("Linguiça toscana nº %1 – coração, açúcar").arg(line),
                          font(7, true))
                  << text(150, top, 24.342, QStringLiteral("%L1").arg(-1234.5 * line, 0, 'f', 2),
                          font(7), Qt::AlignRight);
            for (int box = 0; box < 6; ++box)
                items << text(6.879 + 44 * box, top + 4.5, 19.579,
                              QString::number(7000000 + 6 * line + box), font(7))
                      << text(26.988 + 44 * box, top + 4.5, 11.113,
                              QStringLiteral("%L1").arg(19.74 + box, 0, 'f', 2), font(7),
                              Qt::AlignRight);
        }
        items << PageRect{QRectF(6.35, 196, 10, 4), 0.75, Qt::black, Qt::black}
              << text(264.584, 196, 10, QString::number(number), font(9), Qt::AlignRight);
        pages << pageOf(items, number);
    }
    return pages;
}

// Turns running on helper threads on or off for one scope.
class ConcurrencyScope
{
public:
    // The setting found here is put back by the destructor, also when a failed check returns early
    // or an exception passes, so the next test starts from the same state.
    explicit ConcurrencyScope(bool enabled) : m_was(base::Concurrency::enabled())
    {
        base::Concurrency::setEnabled(enabled);
    }
    ~ConcurrencyScope() { base::Concurrency::setEnabled(m_was); }
    // A copy would put the old setting back at the end of its own life, perhaps while the first
    // scope still counts on the new one.
    ConcurrencyScope(const ConcurrencyScope &) = delete;
    ConcurrencyScope &operator=(const ConcurrencyScope &) = delete;

private:
    bool m_was;
};

QByteArray exported(const QList<Page> &pages, const QString &file, bool concurrent)
{
    // Declared before the export, so the switch is set when the export is made and put back after
    // it is destroyed.
    const ConcurrencyScope scope(concurrent);
    PdfExport pdf(file, QStringLiteral("Sumário"), landscape().fullRectPoints().size());
    for (const Page &page : pages)
        pdf.addPage(page);
    pdf.finish();
    // The file is read after finish(), since an export that is not finished never takes this name.
    // A file that can't be opened gives an empty array, which callers have to tell from a result.
    QFile written(file);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// The page content streams of a file written by PdfExport, uncompressed, in
// page order: they come before the fonts' streams.
QList<QByteArray> contentStreams(const QByteArray &pdf, int pages)
{
    QList<QByteArray> streams;
    // This matches the dictionary exactly as the writer spells it. Another key or line break there
    // finds no streams, which the caller notices by their number.
    static const QRegularExpression head(
        QStringLiteral("<< /Length (\\d+) /Filter /FlateDecode >>\nstream\n"));
    // Latin-1 turns each byte into one character, so a position in the string is the same position
    // in the bytes. Decoding as UTF-8 would shift them.
    const QString latin = QString::fromLatin1(pdf);
    auto match = head.globalMatch(latin);
    while (match.hasNext() && streams.size() < pages) {
        const QRegularExpressionMatch m = match.next();
        const QByteArray packed = pdf.mid(m.capturedEnd(), m.captured(1).toInt());
        // qUncompress wants the length in front; a guess will do.
        QByteArray sized(4, '\0');
        // The four bytes are a big-endian length, so 00 01 00 00 says 65536. qUncompress enlarges
        // its buffer when the data proves longer.
        sized[1] = 1;
        streams << qUncompress(sized + packed);
    }
    return streams;
}

// Returns what the program prints. A program that does not start, takes more than a minute or ends
// with another code than 0 gives an empty string, so the caller's search for a text fails.
QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The same pages through QPdfWriter and the page painter. Rasterised at
// 300 dpi: lower, the rasteriser rounds rules of one width differently under
// the painter's scaled coordinates.
void paintedPdf(const QList<Page> &pages, const QString &file)
{
    QPdfWriter writer(file);
    // The layout has to be set before the painter begins, because the first page takes its size
    // from it.
    writer.setPageLayout(landscape());
    // Declared after the writer and so destroyed before it, which ends the painting and completes
    // the file by the time the function returns.
    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        // Beginning to paint has already opened the first page; a newPage() for it too would put a
        // blank one in front.
        if (i > 0)
            writer.newPage();
        // The margins are 0, so the writer's width and height cover the whole sheet, in the
        // writer's own units.
        PagePainter::paint(pages.at(i), painter, QRectF(0, 0, writer.width(), writer.height()));
    }
}

// Pages count from 1 here, as in pdftoppm. Without a picture to load the result is a null image,
// which the caller has to check.
QImage raster(const QString &file, int page)
{
    // pdftoppm adds ".png" itself and, with -singlefile, no page number, so the name is known
    // beforehand. It does not tell pages apart: a second page of one file replaces the first
    // picture.
    const QString prefix = file + QStringLiteral("-raster");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
         QStringLiteral("-singlefile"), QStringLiteral("-png"), file, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

// Counts what is darker than middle grey, so the soft edge of a black glyph counts where more than
// about half of the pixel is covered.
int darkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

// Reads b at the places of a, so both must have the same size. Small differences in smoothing
// don't count: 0 against 128 is still equal, 0 against 129 is not.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 128 ? 1 : 0;
    }
    return count;
}

} // namespace

class TestPdfExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksAsPainted_data();
    void looksAsPainted();
    void pagesInOrderWithTheirNumbers();
    void fontsAreEmbedded();
    void unwritableFileIsAnError();
    void sameBytesOnAHelperThread();
    void failedWriteReachesTheCaller_data();
    void failedWriteReachesTheCaller();
    void unfinishedExportStops();
    void textsShapedAgainAreTheSame();
    void textsReadBackAsShown_data();
    void textsReadBackAsShown();

private:
    // Shared by the tests and removed with its files when the test object goes.
    QTemporaryDir m_dir;
};

void TestPdfExport::looksAsPainted_data()
{
    QTest::addColumn<QList<PageItem>>("items");
    // What pdftotext has to find in the exported file. An empty list leaves the comparison of the
    // pictures as the whole check.
    QTest::addColumn<QStringList>("texts");
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    QTest::newRow("box numbers and weights")
        << QList<PageItem>{text(6.879, 60, 19.579, QStringLiteral("7000964"), font(7)),
                           text(26.988, 60, 11.113, QStringLiteral("19,74"), font(7), right),
                           text(39.775, 60, 19.579, QStringLiteral("7000965"), font(7)),
                           text(59.884, 60, 11.113, QStringLiteral("-1.040,28"), font(7), right)}
        << QStringList{QStringLiteral("7000964"), QStringLiteral("19,74"),
                       QStringLiteral("-1.040,28")};
    // At these sizes a small error in the spacing between figures moves many more pixels than it
    // would at 7 points.
    QTest::newRow("kerned ones in large bold figures")
        << QList<PageItem>{text(40, 40, 80, QStringLiteral("111.111,11"), font(24, true), right),
                           text(40, 80, 80, QStringLiteral("2.117,244"), font(14), right)}
        << QStringList{QStringLiteral("111.111,11"), QStringLiteral("2.117,244")};
    QTest::newRow("accented words in three faces")
        << QList<PageItem>{text(200, 10, 80, QStringLiteral("Sumário de Inventário"),
                                font(14, true), right),
                           text(10, 30, 60, QStringLiteral("Almoxarifado: Câmara Fria"),
                                font(8, false, true)),
                           text(10, 50, 90, QStringLiteral("Variação — São Tomé"), font(9))}
        << QStringList{QStringLiteral("Sumário de Inventário"),
                       QStringLiteral("Almoxarifado: Câmara Fria"),
                       QStringLiteral("Variação — São Tomé")};
    QTest::newRow("centred heading and dates")
        << QList<PageItem>{text(113.477, 34.396, 57.404, QStringLiteral("Saldo Anterior"),
                                font(8, true), centre),
                           text(255.059, 12.171, 27.252, QStringLiteral("01/06/2024 06:00"),
                                font(8, false, true))}
        << QStringList{QStringLiteral("Saldo Anterior"), QStringLiteral("01/06/2024 06:00")};
    // Strokes in both directions and of two weights, and a rectangle without and with a fill, so
    // each way of drawing a shape is compared.
    QTest::newRow("rules, frames and a filled box")
        << QList<PageItem>{PageLine{QLineF(6.35, 16.9, 290.5, 16.9), 0.75, Qt::black},
                           PageLine{QLineF(38.6, 60, 38.6, 63.7), 0.75, Qt::black},
                           PageLine{QLineF(6.35, 100, 150, 100), 2.5, Qt::black},
                           PageRect{QRectF(119.8, 37.8, 57.4, 13.2), 0.75, Qt::black, QColor()},
                           PageRect{QRectF(6.35, 190, 10, 4), 0.75, Qt::black, Qt::black}}
        << QStringList{};
    // The black text comes after the coloured one and would show in blue if the export did not
    // change the colour back.
    QTest::newRow("coloured text beside black")
        << QList<PageItem>{text(10, 10, 40, QStringLiteral("Pendente"), font(10), Qt::AlignLeft,
                                QColor(0, 0, 160)),
                           text(60, 10, 40, QStringLiteral("12,50"), font(10), right)}
        << QStringList{QStringLiteral("Pendente"), QStringLiteral("12,50")};
}

void TestPdfExport::looksAsPainted()
{
    QFETCH(QList<PageItem>, items);
    QFETCH(QStringList, texts);
    // The name of the row becomes part of the file name, so it must not hold a slash. The variable
    // hides the helper exported() within this function.
    const QString exported =
        m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
    const QString painted = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) +
                                           QStringLiteral("-painted.pdf"));
    const Page page = pageOf(items);
    PdfExport pdf(exported, QStringLiteral("Report"), landscape().fullRectPoints().size());
    pdf.addPage(page);
    pdf.finish();
    paintedPdf({page}, painted);

    const QImage ours = raster(exported, 1);
    const QImage theirs = raster(painted, 1);
    // A null image means that one of the files could not be drawn, and the counts below would then
    // compare nothing.
    QVERIFY(!ours.isNull() && !theirs.isNull());
    QCOMPARE(ours.size(), theirs.size());
    const int ink = darkPixels(theirs);
    // The limits below are shares of this number, and a blank reference would say nothing about
    // the export.
    QVERIFY(ink > 0);
    // Allows a twentieth of the ink plus 10 pixels, which keeps the limit workable when there is
    // little ink: 2000 dark pixels may differ by 110.
    QVERIFY2(
        qAbs(darkPixels(ours) - ink) <= ink / 20 + 10,
        qPrintable(QStringLiteral("%1 dark pixels, painted %2").arg(darkPixels(ours)).arg(ink)));
    // Equal amounts of ink may still lie in different places, so the pictures are compared pixel
    // by pixel too. With 2000 dark pixels, 210 may differ.
    QVERIFY2(
        differingPixels(ours, theirs) <= ink / 10 + 10,
        qPrintable(
            QStringLiteral("%1 pixels differ of %2").arg(differingPixels(ours, theirs)).arg(ink)));

    // The "-" makes pdftotext write to standard output, which run() returns.
    const QString extracted = run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), exported, QStringLiteral("-")});
    for (const QString &expected : texts)
        QVERIFY2(extracted.contains(expected), qPrintable(extracted));
}

void TestPdfExport::pagesInOrderWithTheirNumbers()
{
    const QString file = m_dir.filePath(QStringLiteral("pages.pdf"));
    PdfExport pdf(file, QStringLiteral("Sumário"), landscape().fullRectPoints().size());
    // Each of these pages holds nothing but its number, so the text of page n shows whether the
    // pages kept their order.
    for (int number = 1; number <= 12; ++number)
        pdf.addPage(
            pageOf({text(270, 195, 10, QString::number(number), font(9), Qt::AlignRight)}, number));
    // A page without items has no text to find, but it must still count, hence the 13 below.
    pdf.addPage(Page(Paper, 13)); // blank
    pdf.finish();
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The spaces are the padding pdfinfo puts before its values and have to match exactly.
    QVERIFY2(info.contains(QLatin1String("Pages:           13")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Title:           Sumário")), qPrintable(info));
    // The paper is about 841.5 by 595.5 points, and the export is given whole points, 842 by 595.
    QVERIFY2(info.contains(QLatin1String("842 x 595")), qPrintable(info));
    for (int number = 1; number <= 12; ++number) {
        const QString page =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), QString::number(number), QStringLiteral("-l"),
                 QString::number(number), file, QStringLiteral("-")});
        QCOMPARE(page.trimmed(), QString::number(number));
    }
}

void TestPdfExport::fontsAreEmbedded()
{
    const QString file = m_dir.filePath(QStringLiteral("fonts.pdf"));
    PdfExport pdf(file, QStringLiteral("Report"), landscape().fullRectPoints().size());
    pdf.addPage(pageOf({text(10, 10, 50, QStringLiteral("Peso"), font(8)),
                        text(10, 20, 50, QStringLiteral("1.234"), font(8, true)),
                        text(10, 30, 50, QStringLiteral("Câmara"), font(8, false, true))}));
    pdf.finish();
    // The pages ask for Arial, while the names checked below are those of Liberation Sans, so the
    // system has to offer that font in its place.
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // pdffonts prints two heading lines and then one line a font: the upright, bold and italic
    // faces make three.
    QCOMPARE(lines.size(), 2 + 3);
    for (const QString &line : lines.mid(2)) {
        // Subsets, named with a six-letter tag.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans")).match(line).hasMatch(),
            qPrintable(line));
        // Counted from the end because the type of a font may be two words. The last two columns
        // are the numbers of the font's object, so "uni" is third from the end.
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // emb, sub, uni: embedded, a subset, and with a map back to the
        // characters.
        QCOMPARE(columns.at(columns.size() - 5), QStringLiteral("yes"));
        QCOMPARE(columns.at(columns.size() - 4), QStringLiteral("yes"));
        QCOMPARE(columns.at(columns.size() - 3), QStringLiteral("yes"));
    }
    // Whole fonts would be some 400 KB; three subsets of a few glyphs are far
    // less.
    QVERIFY2(QFileInfo(file).size() < 60000, qPrintable(QString::number(QFileInfo(file).size())));
    const QString extracted = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    for (const QString &word :
         {QStringLiteral("Peso"), QStringLiteral("1.234"), QStringLiteral("Câmara")})
        QVERIFY2(extracted.contains(word), qPrintable(extracted));
}

void TestPdfExport::unwritableFileIsAnError()
{
    // The directory does not exist, and the error has to come from the constructor, before a
    // caller spends time on pages.
    QVERIFY_THROWS_EXCEPTION(ReportError, PdfExport(m_dir.filePath(QStringLiteral("missing/x.pdf")),
                                                    QStringLiteral("Report"), QSizeF(842, 595)));
}

void TestPdfExport::sameBytesOnAHelperThread()
{
    // Many pages with changing texts in several faces, so a difference in the order in which
    // fonts, glyphs or pages are handled would change the bytes.
    const QList<Page> pages = inventoryPages(40);
    const QString inlineFile = m_dir.filePath(QStringLiteral("inline.pdf"));
    const QByteArray inlineBytes = exported(pages, inlineFile, false);
    const QByteArray helperBytes =
        exported(pages, m_dir.filePath(QStringLiteral("helper.pdf")), true);
    // Two files that can't be read would both give empty arrays and pass as equal, so the end mark
    // is checked first.
    QVERIFY(inlineBytes.endsWith("%%EOF\n"));
    // The two exports run at different moments and under different names, so neither the time nor
    // the file name may get into the bytes.
    QVERIFY(inlineBytes == helperBytes);

    const QString info = run(QStringLiteral("pdfinfo"), {inlineFile});
    QVERIFY2(info.contains(QLatin1String("Pages:           40")), qPrintable(info));
    const QString last = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), QStringLiteral("40"), QStringLiteral("-layout"),
                              inlineFile, QStringLiteral("-")});
    // Forty pages of 14 lines counted from 0 end with number 559, so the last page is the right
    // one.
    QVERIFY2(last.contains(QStringLiteral("Linguiça toscana nº 559 – coração, açúcar")),
             qPrintable(last));
}

void TestPdfExport::failedWriteReachesTheCaller_data()
{
    QTest::addColumn<bool>("concurrent");
    QTest::newRow("written inline") << false;
    QTest::newRow("written on a helper thread") << true;
}

void TestPdfExport::failedWriteReachesTheCaller()
{
    QFETCH(bool, concurrent);
    // A disk that is full: the file opens, the writes fail.
    SmallFileSystem fs(256);
    // Where such a file system can't be mounted the test is skipped with the reason, not failed.
    if (!fs.mounted())
        QSKIP(qPrintable(fs.reason()));
    fs.fill();
    const QString full = fs.path() + QStringLiteral("/full.pdf");
    const ConcurrencyScope scope(concurrent);
    // Five pages are built once and added again and again below, which makes much output from
    // little preparation.
    const QList<Page> pages = inventoryPages(5);
    QString message;
    // With a helper thread a failed write may come to light some calls later, so the error is
    // accepted from the constructor, from any addPage() or from finish().
    try {
        PdfExport pdf(full, QStringLiteral("Report"), landscape().fullRectPoints().size());
        // Far more than the few pages a file buffer holds.
        for (int i = 0; i < 200; ++i)
            pdf.addPage(pages.at(i % pages.size()));
        pdf.finish();
    } catch (const ReportError &error) {
        message = error.message();
    }
    // If nothing was thrown the message is still empty, and the check fails as it should. The path
    // in it tells a user which file could not be written.
    QVERIFY2(message.contains(full), qPrintable(message));
    // Nothing of the failed file stays.
    QCOMPARE(QDir(fs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("filler")});
}

void TestPdfExport::unfinishedExportStops()
{
    // A run that fails half way (a database error) leaves its export
    // unfinished: destroying it ends the writer without hanging or throwing.
    const ConcurrencyScope scope(true);
    const QString file = m_dir.filePath(QStringLiteral("unfinished.pdf"));
    const QList<Page> pages = inventoryPages(30);
    {
        // The block ends the life of the export without finish(), before the directory is looked
        // at.
        PdfExport pdf(file, QStringLiteral("Report"), landscape().fullRectPoints().size());
        for (const Page &page : pages)
            pdf.addPage(page);
    }
    // The unfinished file never takes the target's name, and goes.
    QVERIFY(!QFile::exists(file));
    // The stars on both sides, together with the hidden entries, also find a temporary file named
    // after the target with something put before or after it.
    QVERIFY(QDir(m_dir.path())
                .entryList({QStringLiteral("*unfinished.pdf*")},
                           QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
}

void TestPdfExport::textsShapedAgainAreTheSame()
{
    // Texts the text layout shapes are kept for a while, not for ever: a
    // heading met again after thousands of descriptions is written as before.
    const QList<PageItem> heading{
        text(10, 10, 80, QStringLiteral("Variação de Saldo"), font(8, true)),
        text(10, 20, 80, QStringLiteral("Câmara Fria"), font(7, true))};
    // The heading stands on page 1 and again on page 62, with 60 pages of other texts in between.
    QList<Page> pages{pageOf(heading, 1)};
    int description = 0;
    for (int number = 2; number <= 61; ++number) {
        QList<PageItem> items;
        for (double top = 10; top < 200; top += 4)
            items << text(10, top, 80, QStringLiteral("Coração de frango nº %1").arg(++description),
                          font(7, true));
        pages << pageOf(items, number);
    }
    // Each page holds 48 lines, with tops from 10 to 198, so there are 2880 different
    // descriptions. The check keeps a later change of the layout from making them too few for the
    // test to mean anything.
    QVERIFY(description > 2500);
    pages << pageOf(heading, 62);
    const QByteArray pdf = exported(pages, m_dir.filePath(QStringLiteral("shaped.pdf")), false);
    const QList<QByteArray> streams = contentStreams(pdf, 62);
    QCOMPARE(streams.size(), 62);
    // Streams that could not be uncompressed would be empty and equal to each other. TJ is the PDF
    // operator that shows text with adjusted spacing, so finding it proves there is text to
    // compare.
    QVERIFY(streams.first().contains("TJ"));
    // The pages differ in number but not in items, so equal streams also show that the number
    // itself is not drawn.
    QCOMPARE(streams.last(), streams.first());
}

void TestPdfExport::textsReadBackAsShown_data()
{
    // Any text makes a file whose text reads back as the writer shows it:
    // characters that would break or steer the line as the replacement
    // character, the rest as given, in reading order.
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a script no font of the system has")
        << QStringLiteral("Carne नमस्ते fim") << QStringLiteral("Carne नमस्ते fim");
    // Tab, line feed and escape each become one replacement character, so the text keeps its
    // length of six.
    QTest::newRow("control characters")
        << QStringLiteral("a\tb\nc\x1b") << QStringLiteral("a\uFFFDb\uFFFDc\uFFFD");
    QTest::newRow("line separator keeps the rest of the line")
        << QStringLiteral("primeira\u2028segunda") << QStringLiteral("primeira\uFFFDsegunda");
    QTest::newRow("right-to-left text")
        << QStringLiteral("שלום עולם") << QStringLiteral("שלום עולם");
    // A font may draw "fi", "fl" or "ffi" as one glyph, which still has to be read back as the
    // separate letters.
    QTest::newRow("ligatures") << QStringLiteral("fifl office") << QStringLiteral("fifl office");
    // The emoji takes two UTF-16 units that form a valid pair, so it is kept, unlike the lone
    // surrogate in the last row.
    QTest::newRow("emoji outside the basic plane")
        << QStringLiteral("Picanha 😀 boa") << QStringLiteral("Picanha 😀 boa");
    // The accents are separate characters after their letters and must stay so; joining them into
    // one accented letter would fail the comparison.
    QTest::newRow("combining marks")
        << QStringLiteral("cafe\u0301 no\u0303o") << QStringLiteral("cafe\u0301 no\u0303o");
    // The shaper sets a mark with nothing to sit on upon a dotted circle,
    // a glyph of no character of the text.
    QTest::newRow("a combining mark with no letter under it")
        << QString(QChar(0x07EF)) << QString(QChar(0x07EF));
    // Half of a surrogate pair is no character by itself, so it is replaced while its neighbours
    // stay.
    QTest::newRow("a lone surrogate")
        << QString(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
        << QStringLiteral("a\uFFFDb");
}

void TestPdfExport::textsReadBackAsShown()
{
    QFETCH(QString, input);
    QFETCH(QString, shown);
    // The replacement is checked alone before a file is made, so a failure here lies in
    // shownText() and one further down in the written file or its reading.
    QCOMPARE(PdfExportWriter::shownText(input), shown);
    const QString file = m_dir.filePath(QStringLiteral("shown.pdf"));
    PdfExport pdf(file, QStringLiteral("Report"), landscape().fullRectPoints().size());
    // The texts before and after show whether the input upset its surroundings, by breaking the
    // line or by spoiling what is written next.
    pdf.addPage(pageOf({text(10, 10, 200, QStringLiteral("Antes"), font(8)),
                        text(10, 20, 200, input, font(8)),
                        text(10, 30, 200, QStringLiteral("Depois"), font(8))}));
    pdf.finish();
    QString extracted = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    // pdftotext marks right-to-left runs with directional embeddings.
    extracted.remove(QRegularExpression(QStringLiteral("[\u202A-\u202E]")));
    QStringList lines;
    for (const QString &line : extracted.split(QLatin1Char('\n'))) {
        // Trimming serves the test for an empty line alone. The line itself is kept whole, so
        // stray spaces around the text are noticed.
        if (!line.trimmed().isEmpty()) // the page's end is a form feed
            lines << line;
    }
    // Exactly three lines are expected, so an input that was split in two fails even if all its
    // characters are there.
    QCOMPARE(lines, QStringList({QStringLiteral("Antes"), shown, QStringLiteral("Depois")}));
}

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
