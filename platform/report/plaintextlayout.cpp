/*
 * Lays out one-line texts made of twenty number characters by adding up advances and pair kerning
 * held for each font. layout() takes the font's face from a cache, making it on first use, and
 * places the glyphs from left to right in the caller's Line. It looks up its tables with whatever
 * plainIndex() returns, so a text must have passed isPlain() first. The raw font pointer left in
 * the Line leads into the cache, and so holds only as long as the layout object does.
 */
#include "plaintextlayout_p.h"

#include <QFontMetricsF>
#include <QPaintDevice>

namespace report {

namespace {

constexpr QLatin1String PlainCharacters("0123456789 .,-+/:%()");

// Position of a character in PlainCharacters; -1 when it is not one.
const std::array<qint8, 128> &plainIndexes()
{
    static const std::array<qint8, 128> indexes = [] {
        std::array<qint8, 128> result;
        result.fill(-1);
        for (qsizetype i = 0; i < PlainCharacters.size(); ++i)
            result[uchar(PlainCharacters.at(i).toLatin1())] = qint8(i);
        return result;
    }();
    return indexes;
}

int plainIndex(QChar c)
{
    // The bound keeps the lookup inside the table: '7' gives 7, a space gives 10, and 'é' (233)
    // gives -1 without reading it.
    return c.unicode() < 128 ? plainIndexes()[c.unicode()] : -1;
}

} // namespace

PlainTextLayout::PlainTextLayout(const QPaintDevice *device) : m_device(device)
{
    // Positions in the string index arrays of PlainCount entries, so the two sizes must change
    // together.
    static_assert(PlainCharacters.size() == PlainCount);
}

bool PlainTextLayout::isPlain(const QString &text)
{
    // The loop below would let an empty text through.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (plainIndex(c) < 0)
            return false;
    }
    return true;
}

PlainTextLayout::Face &PlainTextLayout::face(const QFont &font)
{
    // Texts of one font come in runs: the last face is asked first.
    if (m_lastFace && m_lastFace->font == font)
        return *m_lastFace;
    // The key holds family, size, weight and style.
    const QString key = font.key();
    auto it = m_faces.find(key);
    if (it == m_faces.end())
        it = m_faces.emplace(key, makeFace(font)).first;
    m_lastFace = &it->second;
    return it->second;
}

PlainTextLayout::Face PlainTextLayout::makeFace(const QFont &font) const
{
    Face face;
    face.font = font;
    auto *device = const_cast<QPaintDevice *>(m_device);
    const QFont deviceFont(font, device);
    face.rawFont = QRawFont::fromFont(deviceFont);
    // The face goes back with `complete` still false and is cached like that, so layout() refuses
    // the font from then on without trying again.
    if (!face.rawFont.isValid())
        return face;
    const QString plain = PlainCharacters;
    const QList<quint32> glyphs = face.rawFont.glyphIndexesForString(plain);
    if (glyphs.size() != PlainCount)
        return face;
    const QFontMetricsF metrics(deviceFont, device);
    face.complete = true;
    for (int i = 0; i < PlainCount; ++i) {
        face.glyphs[i] = glyphs.at(i);
        face.advances[i] = metrics.horizontalAdvance(plain.at(i));
        face.complete = face.complete && glyphs.at(i) != 0;
    }
    return face;
}

double PlainTextLayout::kerning(Face &face, int left, int right) const
{
    if (!face.kerningKnown[left][right]) {
        auto *device = const_cast<QPaintDevice *>(m_device);
        const QFontMetricsF metrics(QFont(face.font, device), device);
        const QString pair =
            QString(QChar(PlainCharacters.at(left))) + QChar(PlainCharacters.at(right));
        // What the pair measures beyond its two advances: if "1" and "7" are 10 wide each and "17"
        // measures 19, the kerning is -1.
        face.kerning[left][right] =
            metrics.horizontalAdvance(pair) - face.advances[left] - face.advances[right];
        face.kerningKnown[left][right] = true;
    }
    return face.kerning[left][right];
}

bool PlainTextLayout::layout(const QFont &font, const QString &text, Line &line)
{
    Face &f = face(font);
    if (!f.complete)
        return false;
    const qsizetype size = text.size();
    line.glyphs.resize(size);
    line.positions.resize(size);
    double x = 0;
    int previous = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const int c = plainIndex(text.at(i));
        // The first character has no left neighbour. With the widths of that example, "17" gets
        // positions 0 and 9 and a width of 19.
        if (previous >= 0)
            x += kerning(f, previous, c);
        line.glyphs[i] = f.glyphs[c];
        line.positions[i] = QPointF(x, 0);
        x += f.advances[c];
        previous = c;
    }
    line.rawFont = &f.rawFont;
    line.width = x;
    line.ascent = f.rawFont.ascent();
    return true;
}

} // namespace report
