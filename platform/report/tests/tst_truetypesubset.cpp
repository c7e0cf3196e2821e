#include "../truetypesubset_p.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>

using namespace report;

// A subset keeps the outlines of the glyphs asked for under their own
// numbers (composite glyphs with their parts) and nothing else.
class TestTrueTypeSubset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keepsTheGlyphsUsed_data();
    void keepsTheGlyphsUsed();
    void fontWithoutOutlinesGivesNothing();
    void tagIsSixCapitals();

private:
    QRawFont m_font;
};

namespace {

std::set<quint32> glyphSet(const QList<quint32> &glyphs)
{
    return std::set<quint32>(glyphs.begin(), glyphs.end());
}

quint32 fileChecksum(const QByteArray &data)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (int j = 0; j < 4; ++j)
            word = (word << 8) | (i + j < data.size() ? uchar(data.at(i + j)) : 0);
        sum += word;
    }
    return sum;
}

} // namespace

void TestTrueTypeSubset::initTestCase()
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(100);
    m_font = QRawFont::fromFont(arial);
    QVERIFY(m_font.isValid());
    QVERIFY(!m_font.fontTable("glyf").isEmpty());
}

void TestTrueTypeSubset::keepsTheGlyphsUsed_data()
{
    QTest::addColumn<QString>("used");
    QTest::addColumn<QString>("leftOut");
    QTest::newRow("plain letters and digits")
        << QStringLiteral("Peso1.234,50") << QStringLiteral("Zxq");
    QTest::newRow("accented letters made of parts")
        << QStringLiteral("ãÇÊ") << QStringLiteral("bdF");
    QTest::newRow("nothing but the missing glyph") << QString() << QStringLiteral("A");
}

void TestTrueTypeSubset::keepsTheGlyphsUsed()
{
    QFETCH(QString, used);
    QFETCH(QString, leftOut);
    const QList<quint32> usedGlyphs = m_font.glyphIndexesForString(used);
    const QList<quint32> otherGlyphs = m_font.glyphIndexesForString(leftOut);
    const QByteArray whole = m_font.fontTable("glyf");
    const QByteArray subset = TrueTypeSubset::build(
        [this](const char *tag) { return m_font.fontTable(tag); }, glyphSet(usedGlyphs));
    QVERIFY(!subset.isEmpty());
    QVERIFY2(subset.size() < whole.size() / 4, qPrintable(QString::number(subset.size())));
    // head's adjustment makes the whole file sum to the magic number.
    QCOMPARE(fileChecksum(subset), 0xB1B0AFBAu);

    const QRawFont cut(subset, m_font.pixelSize());
    QVERIFY(cut.isValid());
    for (const quint32 glyph : usedGlyphs) {
        const QPainterPath before = m_font.pathForGlyph(glyph);
        const QPainterPath after = cut.pathForGlyph(glyph);
        QVERIFY(!before.isEmpty());
        QCOMPARE(after.elementCount(), before.elementCount());
        QCOMPARE(after.boundingRect(), before.boundingRect());
    }
    for (const quint32 glyph : otherGlyphs) {
        QVERIFY(!m_font.pathForGlyph(glyph).isEmpty());
        QVERIFY2(cut.pathForGlyph(glyph).isEmpty(), qPrintable(QString::number(glyph)));
    }
}

void TestTrueTypeSubset::fontWithoutOutlinesGivesNothing()
{
    // Fonts of other outline formats are embedded whole by the caller.
    const QByteArray subset = TrueTypeSubset::build(
        [this](const char *tag) {
            return QByteArray(tag) == "glyf" ? QByteArray() : m_font.fontTable(tag);
        },
        {36});
    QVERIFY(subset.isEmpty());
}

void TestTrueTypeSubset::tagIsSixCapitals()
{
    const QByteArray a = TrueTypeSubset::tag("LiberationSans", {1, 2, 3});
    QCOMPARE(a.size(), 6);
    for (const char c : a)
        QVERIFY(c >= 'A' && c <= 'Z');
    QCOMPARE(TrueTypeSubset::tag("LiberationSans", {1, 2, 3}), a);
    QVERIFY(TrueTypeSubset::tag("LiberationSans", {1, 2, 4}) != a);
}

QTEST_MAIN(TestTrueTypeSubset)
#include "tst_truetypesubset.moc"
