/*
 * Draws the same text once with QPainter's own text layout and once with GlyphRunPainter, and
 * compares the two images. Both drawings start from the same white page, box and font, so a
 * difference comes from the way the text is drawn. The images are compared first by the bounds of
 * their dark pixels and then by the number of pixels that differ clearly. Another table checks
 * which texts count as plain, and the last test switches fonts on a single painter.
 */
#include "../glyphrunpainter_p.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace report;

namespace {

constexpr int Dpi = 300;

QImage blankPage()
{
    QImage image(1400, 160, QImage::Format_RGB32);
    // QImage takes its resolution in dots per metre, and an inch is 0.0254 m: 300 / 0.0254 rounds
    // to 11811. sizedFont() reads the resolution back through logicalDpiY().
    image.setDotsPerMeterX(qRound(Dpi / 0.0254));
    image.setDotsPerMeterY(qRound(Dpi / 0.0254));
    image.fill(Qt::white);
    return image;
}

QFont sizedFont(double points, bool bold, const QPaintDevice &device)
{
    QFont font(QStringLiteral("Arial"));
    // Cancels the device resolution, so that the size counts in painter units: 7 becomes 7 * 72 /
    // 300 = 1.68 points, which at 300 dpi is 7 pixels.
    font.setPointSizeF(points * 72.0 / device.logicalDpiY());
    font.setBold(bold);
    // Hinting would fit the glyphs to the pixel grid and could shift them by amounts that hide or
    // imitate a difference in placement.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QRectF Box(100, 40, 1000, 60);

// The text drawn by the text layout, as the painter did before glyph runs.
QImage byLayout(const QString &text, Qt::Alignment alignment, double points, bool bold)
{
    QImage image = blankPage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(sizedFont(points, bold, image));
    // TextDontClip keeps ink that reaches beyond the box, so the bounds measured later are those
    // of the whole text.
    painter.drawText(Box, int(alignment | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip),
                     text);
    return image;
}

QImage byGlyphRuns(const QString &text, Qt::Alignment alignment, double points, bool bold)
{
    QImage image = blankPage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    GlyphRunPainter texts(painter);
    // Uses the same box, alignment and font as byLayout(); the two must change together or the
    // comparison means nothing.
    texts.draw(Box, alignment, text, sizedFont(points, bold, image));
    return image;
}

// Returns the smallest rectangle around the dark pixels, or a null one for a blank page, which the
// caller can detect with isEmpty().
QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Counts only pixels darker than middle grey, so the faint edge of an antialiased
            // glyph does not widen the bounds.
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// Both images must have the same size, because the loops run over the first and read the second at
// the same places. Here all of them come from blankPage().
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            // Small differences in antialiasing are expected; only a gap of more than 96 of the
            // 255 grey levels counts.
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 96)
                ++count;
        }
    }
    return count;
}

} // namespace

class TestGlyphRunPainter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainTexts_data();
    void plainTexts();
    void drawsWhereTheTextLayoutDraws_data();
    void drawsWhereTheTextLayoutDraws();
    void oneFontAfterAnother();
};

// The rows accepted as plain hold nothing but ASCII digits, ordinary spaces and signs such as
// those in numbers, dates and percentages. A single other character, even a tab, is enough to make
// a text not plain.
void TestGlyphRunPainter::plainTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plain");
    QTest::newRow("box number") << QStringLiteral("7000965") << true;
    QTest::newRow("negative weight") << QStringLiteral("-1.040,28") << true;
    QTest::newRow("date and time") << QStringLiteral("01/06/2024 06:00") << true;
    QTest::newRow("percentage in brackets") << QStringLiteral("(+12,5%)") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("letters") << QStringLiteral("Picanha 12") << false;
    QTest::newRow("accented") << QStringLiteral("Variação") << false;
    QTest::newRow("non-breaking space") << QStringLiteral("1\u00A0234") << false;
    // QChar::isDigit() is true for these characters, so this row fails if the check is written
    // with it.
    QTest::newRow("arabic digits") << QStringLiteral("\u0661\u0662") << false;
    QTest::newRow("tab") << QStringLiteral("1\t2") << false;
}

void TestGlyphRunPainter::plainTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, plain);
    QCOMPARE(GlyphRunPainter::isPlain(text), plain);
}

void TestGlyphRunPainter::drawsWhereTheTextLayoutDraws_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Qt::Alignment>("alignment");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    // Qt Test checks the type of each value against its column. Qt::AlignLeft by itself is a
    // Qt::AlignmentFlag, so the values are first stored as Qt::Alignment.
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    QTest::newRow("box number at the left") << QStringLiteral("7000965") << left << 7.0 << false;
    // "11" is a kerned pair of the face.
    QTest::newRow("kerned ones at the right")
        << QStringLiteral("2.117,244") << right << 7.0 << false;
    QTest::newRow("negative total in bold") << QStringLiteral("-1.040,28") << right << 8.0 << true;
    QTest::newRow("centred date") << QStringLiteral("01/06/2024 06:00") << centre << 9.0 << false;
    QTest::newRow("large figures") << QStringLiteral("111.111,11") << right << 14.0 << true;
    QTest::newRow("words take the layout")
        << QStringLiteral("Sumário de Inventário") << right << 14.0 << true;
}

void TestGlyphRunPainter::drawsWhereTheTextLayoutDraws()
{
    QFETCH(QString, text);
    QFETCH(Qt::Alignment, alignment);
    QFETCH(double, points);
    QFETCH(bool, bold);
    const QImage expected = byLayout(text, alignment, points, bold);
    const QImage actual = byGlyphRuns(text, alignment, points, bold);
    const QRect expectedInk = inkBounds(expected);
    const QRect actualInk = inkBounds(actual);
    // Without this, two blank pages would have equal bounds and no differing pixels, and the test
    // would pass with nothing drawn.
    QVERIFY(!expectedInk.isEmpty());
    // Each edge may be one pixel off, which leaves room for rounding. The pixel count below is
    // tied to the ink width: ink 205 pixels wide allows 20 differing pixels.
    QVERIFY2(qAbs(actualInk.left() - expectedInk.left()) <= 1 &&
                 qAbs(actualInk.right() - expectedInk.right()) <= 1 &&
                 qAbs(actualInk.top() - expectedInk.top()) <= 1 &&
                 qAbs(actualInk.bottom() - expectedInk.bottom()) <= 1,
             qPrintable(QStringLiteral("ink at %1,%2 %3x%4, the layout's at %5,%6 %7x%8")
                            .arg(actualInk.x())
                            .arg(actualInk.y())
                            .arg(actualInk.width())
                            .arg(actualInk.height())
                            .arg(expectedInk.x())
                            .arg(expectedInk.y())
                            .arg(expectedInk.width())
                            .arg(expectedInk.height())));
    // Glyph by glyph in the same places: hardly a pixel apart.
    QVERIFY2(differingPixels(expected, actual) <= expectedInk.width() / 10,
             qPrintable(QString::number(differingPixels(expected, actual))));
}

void TestGlyphRunPainter::oneFontAfterAnother()
{
    // Faces are kept per font: switching back and forth draws each text in
    // its own font, words (through the layout) in between included.
    QImage mixed = blankPage();
    {
        // The block destroys both objects before the image is read, `texts` first because it is
        // declared after the painter it was given.
        QPainter painter(&mixed);
        GlyphRunPainter texts(painter);
        texts.draw(QRectF(0, 0, 400, 40), Qt::AlignLeft, QStringLiteral("1.234"),
                   sizedFont(7, false, mixed));
        texts.draw(QRectF(400, 0, 400, 40), Qt::AlignLeft, QStringLiteral("Peso"),
                   sizedFont(7, false, mixed));
        texts.draw(QRectF(0, 80, 400, 40), Qt::AlignLeft, QStringLiteral("1.234"),
                   sizedFont(14, true, mixed));
        // Repeats the first text in the first font after the larger bold one, so a face kept from
        // the wrong font would change the ink here.
        texts.draw(QRectF(400, 80, 400, 40), Qt::AlignLeft, QStringLiteral("1.234"),
                   sizedFont(7, false, mixed));
    }
    QImage separate = blankPage();
    {
        QPainter painter(&separate);
        // The three texts in the small font come first and the bold one last, so the font changes
        // only once. The boxes do not overlap, so the order has no effect on the picture.
        painter.setFont(sizedFont(7, false, separate));
        const int flags = int(Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
        painter.drawText(QRectF(0, 0, 400, 40), flags, QStringLiteral("1.234"));
        painter.drawText(QRectF(400, 0, 400, 40), flags, QStringLiteral("Peso"));
        painter.drawText(QRectF(400, 80, 400, 40), flags, QStringLiteral("1.234"));
        painter.setFont(sizedFont(14, true, separate));
        painter.drawText(QRectF(0, 80, 400, 40), flags, QStringLiteral("1.234"));
    }
    // The outer bounds must match exactly here, while the pixel count below allows 20 differences
    // over the four texts together.
    QCOMPARE(inkBounds(mixed), inkBounds(separate));
    QVERIFY(differingPixels(mixed, separate) <= 20);
}

// Fonts and text painting need a GUI application object, which this macro creates.
QTEST_MAIN(TestGlyphRunPainter)
#include "tst_glyphrunpainter.moc"
