#include "../pdfexport_p.h"
#include "report/page.h"
#include "report/pagepainter.h"
#include "report/reporterror.h"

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

Q_DECLARE_METATYPE(QList<report::PageItem>)

namespace {

const QSizeF Paper(296.863, 210.079);

QPageLayout landscape()
{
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
    writer.setPageLayout(landscape());
    QPainter painter(&writer);
    for (int i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        PagePainter::paint(pages.at(i), painter, QRectF(0, 0, writer.width(), writer.height()));
    }
}

QImage raster(const QString &file, int page)
{
    const QString prefix = file + QStringLiteral("-raster");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
         QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
         QStringLiteral("-singlefile"), QStringLiteral("-png"), file, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

int darkPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    }
    return count;
}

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

private:
    QTemporaryDir m_dir;
};

void TestPdfExport::looksAsPainted_data()
{
    QTest::addColumn<QList<PageItem>>("items");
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
    QTest::newRow("rules, frames and a filled box")
        << QList<PageItem>{PageLine{QLineF(6.35, 16.9, 290.5, 16.9), 0.75, Qt::black},
                           PageLine{QLineF(38.6, 60, 38.6, 63.7), 0.75, Qt::black},
                           PageLine{QLineF(6.35, 100, 150, 100), 2.5, Qt::black},
                           PageRect{QRectF(119.8, 37.8, 57.4, 13.2), 0.75, Qt::black, QColor()},
                           PageRect{QRectF(6.35, 190, 10, 4), 0.75, Qt::black, Qt::black}}
        << QStringList{};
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
    QVERIFY(!ours.isNull() && !theirs.isNull());
    QCOMPARE(ours.size(), theirs.size());
    const int ink = darkPixels(theirs);
    QVERIFY(ink > 0);
    QVERIFY2(
        qAbs(darkPixels(ours) - ink) <= ink / 20 + 10,
        qPrintable(QStringLiteral("%1 dark pixels, painted %2").arg(darkPixels(ours)).arg(ink)));
    QVERIFY2(
        differingPixels(ours, theirs) <= ink / 10 + 10,
        qPrintable(
            QStringLiteral("%1 pixels differ of %2").arg(differingPixels(ours, theirs)).arg(ink)));

    const QString extracted = run(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), exported, QStringLiteral("-")});
    for (const QString &expected : texts)
        QVERIFY2(extracted.contains(expected), qPrintable(extracted));
}

void TestPdfExport::pagesInOrderWithTheirNumbers()
{
    const QString file = m_dir.filePath(QStringLiteral("pages.pdf"));
    PdfExport pdf(file, QStringLiteral("Sumário"), landscape().fullRectPoints().size());
    for (int number = 1; number <= 12; ++number)
        pdf.addPage(
            pageOf({text(270, 195, 10, QString::number(number), font(9), Qt::AlignRight)}, number));
    pdf.addPage(Page(Paper, 13)); // blank
    pdf.finish();
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QLatin1String("Pages:           13")), qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Title:           Sumário")), qPrintable(info));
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
    const QStringList lines =
        run(QStringLiteral("pdffonts"), {file}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2 + 3);
    for (const QString &line : lines.mid(2)) {
        // Subsets, named with a six-letter tag.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^[A-Z]{6}\\+LiberationSans")).match(line).hasMatch(),
            qPrintable(line));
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
    QVERIFY_THROWS_EXCEPTION(ReportError, PdfExport(m_dir.filePath(QStringLiteral("missing/x.pdf")),
                                                    QStringLiteral("Report"), QSizeF(842, 595)));
}

QTEST_MAIN(TestPdfExport)
#include "tst_pdfexport.moc"
