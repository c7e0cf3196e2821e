/*
 * Builds subsets of an installed TrueType font and compares them with the whole font, once through
 * Qt's own glyph paths and once byte by byte in the tables. The helpers are a small reader of the
 * font format, independent of the code under test: table() finds a table in a built file, while
 * outline() and metrics() pick out one glyph's data. Both take a table lookup, so the same code
 * reads the original QRawFont and the subset. initTestCase loads the font that the tests share,
 * apart from the one for the tag.
 */
#include "../truetypesubset_p.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTest>

#include <algorithm>
#include <functional>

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
    void everyGlyphKeptOrEmptied_data();
    void everyGlyphKeptOrEmptied();
    void fontWithoutOutlinesGivesNothing();
    void tagIsSixCapitals();

private:
    QRawFont m_font;
};

namespace {

std::set<quint32> glyphSet(const QList<quint32> &glyphs)
{
    // The set drops repeated glyphs and puts them in ascending order.
    return std::set<quint32>(glyphs.begin(), glyphs.end());
}

// Adds the file up as big-endian 32 bit words, wrapping on overflow as the font format's checksums
// do. A short last word counts as if filled with zeros: the bytes 00 01 00 00 00 0A give
// 0x00010000 + 0x000A0000 = 0x000B0000.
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

// Reads a big-endian number of up to four bytes; 01 2C gives 300. There is no range check, so the
// caller must stay inside the data.
quint32 read(const QByteArray &data, qsizetype at, int bytes)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | uchar(data.at(at + i));
    return value;
}

// One table of a font file, found through its directory.
QByteArray table(const QByteArray &file, const QByteArray &tag)
{
    const int count = int(read(file, 4, 2));
    for (int i = 0; i < count; ++i) {
        // The directory follows a 12 byte header, with 16 bytes per table: tag, checksum, offset
        // and length. The second entry thus starts at 28, with its offset at 36 and its length at
        // 40. A tag that isn't listed gives an empty array.
        const qsizetype entry = 12 + qsizetype(i) * 16;
        if (file.mid(entry, 4) == tag)
            return file.mid(read(file, entry + 8, 4), read(file, entry + 12, 4));
    }
    return {};
}

using Tables = std::function<QByteArray(const char *)>;

// A glyph's outline, from glyf through loca.
QByteArray outline(const Tables &tables, quint32 glyph)
{
    const QByteArray loca = tables("loca");
    // This field of head tells the form of loca: 32 bit offsets, or 16 bit ones that hold half the
    // offset. Short entries of 100 and 130 mean the bytes from 200 up to 260.
    const bool longOffsets = read(tables("head"), 50, 2) != 0;
    const quint32 begin = longOffsets ? read(loca, glyph * 4, 4) : read(loca, glyph * 2, 2) * 2;
    // A glyph ends where the next one begins, so loca has one entry more than there are glyphs.
    // Two equal entries mean an empty glyph.
    const quint32 end =
        longOffsets ? read(loca, (glyph + 1) * 4, 4) : read(loca, (glyph + 1) * 2, 2) * 2;
    return tables("glyf").mid(begin, end - begin);
}

// A glyph's own entry in hmtx: advance and side bearing for the first
// glyphs, the side bearing alone for the rest.
QByteArray metrics(const Tables &tables, quint32 glyph)
{
    // The number of four byte entries at the start of hmtx; later glyphs have two bytes each. With
    // three long entries, glyph 5 is found at 3 * 4 + 2 * 2 = 16.
    const quint32 longEntries = read(tables("hhea"), 34, 2);
    const QByteArray hmtx = tables("hmtx");
    return glyph < longEntries ? hmtx.mid(glyph * 4, 4)
                               : hmtx.mid(longEntries * 4 + (glyph - longEntries) * 2, 2);
}

} // namespace

void TestTrueTypeSubset::initTestCase()
{
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(100);
    m_font = QRawFont::fromFont(arial);
    QVERIFY(m_font.isValid());
    // Whatever font the system supplies for Arial must have TrueType outlines, or the tests would
    // have nothing to cut.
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
    // An empty string asks for no glyph at all, yet the subset must still be a valid font.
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
    // The entire subset file is measured against a quarter of the original glyf table alone.
    QVERIFY2(subset.size() < whole.size() / 4, qPrintable(QString::number(subset.size())));
    // head's adjustment makes the whole file sum to the magic number.
    QCOMPARE(fileChecksum(subset), 0xB1B0AFBAu);

    // Loaded at the same pixel size as the original, since the paths below are compared at that
    // scale.
    const QRawFont cut(subset, m_font.pixelSize());
    QVERIFY(cut.isValid());
    for (const quint32 glyph : usedGlyphs) {
        const QPainterPath before = m_font.pathForGlyph(glyph);
        const QPainterPath after = cut.pathForGlyph(glyph);
        QVERIFY(!before.isEmpty());
        // An accented letter that had lost one of its parts would have fewer elements here.
        QCOMPARE(after.elementCount(), before.elementCount());
        QCOMPARE(after.boundingRect(), before.boundingRect());
    }
    for (const quint32 glyph : otherGlyphs) {
        // Shows first that the font does draw this glyph; otherwise an empty path in the subset
        // would prove nothing.
        QVERIFY(!m_font.pathForGlyph(glyph).isEmpty());
        QVERIFY2(cut.pathForGlyph(glyph).isEmpty(), qPrintable(QString::number(glyph)));
    }
}

void TestTrueTypeSubset::everyGlyphKeptOrEmptied_data()
{
    QTest::addColumn<QString>("used");
    QTest::newRow("one letter") << QStringLiteral("A");
    QTest::newRow("neighbours and glyphs far apart") << QStringLiteral("ABCz€ſﬁ");
    QTest::newRow("accented letters made of parts") << QStringLiteral("ãÇÊǗ");
    QTest::newRow("nothing but the missing glyph") << QString();
}

// Below the last glyph kept, each glyph either has its outline and metrics
// as in the font or is empty with zero metrics.
void TestTrueTypeSubset::everyGlyphKeptOrEmptied()
{
    QFETCH(QString, used);
    const Tables font = [this](const char *tag) { return m_font.fontTable(tag); };
    const QList<quint32> usedGlyphs = m_font.glyphIndexesForString(used);
    const QByteArray file = TrueTypeSubset::build(font, glyphSet(usedGlyphs));
    // Holds a reference to the file, which must therefore outlive the lookup.
    const Tables cut = [&file](const char *tag) { return table(file, tag); };
    QVERIFY(!cut("glyf").isEmpty());
    const quint32 glyphCount = read(cut("maxp"), 4, 2);
    // Four bytes per entry: the subset uses the long form of loca, whatever the font itself uses.
    // The last entry must be the end of glyf.
    QCOMPARE(cut("loca").size(), qsizetype(glyphCount + 1) * 4);
    QCOMPARE(read(cut("loca"), qsizetype(glyphCount) * 4, 4), quint32(cut("glyf").size()));

    const quint32 last =
        usedGlyphs.isEmpty() ? 0 : *std::max_element(usedGlyphs.begin(), usedGlyphs.end());
    // The subset may have fewer glyphs than the font, but must reach the highest one asked for.
    QVERIFY(glyphCount > last);
    int kept = 0;
    for (quint32 glyph = 0; glyph < glyphCount; ++glyph) {
        const QByteArray before = outline(font, glyph);
        const QByteArray after = outline(cut, glyph);
        const QString where = QStringLiteral("glyph %1").arg(glyph);
        if (after.isEmpty() && before.isEmpty())
            continue; // a blank glyph, kept or not
        if (after.isEmpty()) {
            // Only glyphs that weren't asked for may lose an outline. Parts of accented letters
            // are kept without being in the list, so the reverse isn't required.
            QVERIFY2(!usedGlyphs.contains(glyph), qPrintable(where));
            QVERIFY2(metrics(cut, glyph).count('\0') == metrics(cut, glyph).size(),
                     qPrintable(where));
            continue;
        }
        ++kept;
        // An outline is padded to a whole word.
        QCOMPARE(after.size(), (before.size() + 3) & ~3);
        QVERIFY2(after.startsWith(before), qPrintable(where));
        QVERIFY2(metrics(cut, glyph) == metrics(font, glyph), qPrintable(where));
    }
    // Even with nothing asked for, one outline remains.
    QVERIFY(kept >= 1);
}

void TestTrueTypeSubset::fontWithoutOutlinesGivesNothing()
{
    // Fonts of other outline formats are embedded whole by the caller.
    const QByteArray subset = TrueTypeSubset::build(
        [this](const char *tag) {
            // Hides glyf alone and passes the other tables on, so the missing outlines are the
            // only difference from a usable font.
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
    // The tag depends on nothing but the name and the glyphs, so the same input gives the same
    // tag, while one different glyph here changes it.
    QCOMPARE(TrueTypeSubset::tag("LiberationSans", {1, 2, 3}), a);
    QVERIFY(TrueTypeSubset::tag("LiberationSans", {1, 2, 4}) != a);
}

QTEST_MAIN(TestTrueTypeSubset)
#include "tst_truetypesubset.moc"
