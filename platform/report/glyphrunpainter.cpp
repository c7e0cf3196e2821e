#include "glyphrunpainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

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
    return c.unicode() < 128 ? plainIndexes()[c.unicode()] : -1;
}

} // namespace

GlyphRunPainter::GlyphRunPainter(QPainter &painter) : m_painter(painter)
{
    static_assert(PlainCharacters.size() == PlainCount);
}

bool GlyphRunPainter::isPlain(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (plainIndex(c) < 0)
            return false;
    }
    return true;
}

GlyphRunPainter::Face &GlyphRunPainter::face(const QFont &font)
{
    // Texts of one font come in runs: the last face is asked first.
    if (m_lastFace && m_lastFace->font == font)
        return *m_lastFace;
    // The key holds family, size, weight and style; the device is the same
    // for every text of this painter.
    const QString key = font.key();
    auto it = m_faces.find(key);
    if (it == m_faces.end())
        it = m_faces.emplace(key, makeFace(font)).first;
    m_lastFace = &it->second;
    return it->second;
}

GlyphRunPainter::Face GlyphRunPainter::makeFace(const QFont &font) const
{
    Face face;
    face.font = font;
    const QFont deviceFont(font, m_painter.device());
    face.rawFont = QRawFont::fromFont(deviceFont);
    if (!face.rawFont.isValid())
        return face;
    const QString plain = PlainCharacters;
    const QList<quint32> glyphs = face.rawFont.glyphIndexesForString(plain);
    if (glyphs.size() != PlainCount)
        return face;
    const QFontMetricsF metrics(deviceFont, m_painter.device());
    face.complete = true;
    for (int i = 0; i < PlainCount; ++i) {
        face.glyphs[i] = glyphs.at(i);
        face.advances[i] = metrics.horizontalAdvance(plain.at(i));
        face.complete = face.complete && glyphs.at(i) != 0;
    }
    return face;
}

double GlyphRunPainter::kerning(Face &face, int left, int right) const
{
    if (!face.kerningKnown[left][right]) {
        const QFontMetricsF metrics(QFont(face.font, m_painter.device()), m_painter.device());
        const QString pair =
            QString(QChar(PlainCharacters.at(left))) + QChar(PlainCharacters.at(right));
        face.kerning[left][right] =
            metrics.horizontalAdvance(pair) - face.advances[left] - face.advances[right];
        face.kerningKnown[left][right] = true;
    }
    return face.kerning[left][right];
}

void GlyphRunPainter::draw(const QRectF &rect, Qt::Alignment alignment, const QString &text,
                           const QFont &font)
{
    Face *plainFace = isPlain(text) ? &face(font) : nullptr;
    if (!plainFace || !plainFace->complete) {
        if (!m_fontSet || !(m_currentFont == font)) {
            m_painter.setFont(font);
            m_currentFont = font;
            m_fontSet = true;
        }
        m_painter.drawText(
            rect, int(alignment | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), text);
        return;
    }

    const qsizetype size = text.size();
    m_glyphIndexes.resize(size);
    m_positions.resize(size);
    double x = 0;
    int previous = -1;
    for (qsizetype i = 0; i < size; ++i) {
        const int c = plainIndex(text.at(i));
        if (previous >= 0)
            x += kerning(*plainFace, previous, c);
        m_glyphIndexes[i] = plainFace->glyphs[c];
        m_positions[i] = QPointF(x, 0);
        x += plainFace->advances[c];
        previous = c;
    }
    double left = rect.left();
    if (alignment & Qt::AlignRight)
        left = rect.right() - x;
    else if (alignment & Qt::AlignHCenter)
        left = rect.left() + (rect.width() - x) / 2;

    QGlyphRun run;
    run.setRawFont(plainFace->rawFont);
    run.setRawData(m_glyphIndexes.constData(), m_positions.constData(), int(size));
    m_painter.drawGlyphRun(QPointF(left, rect.top() + plainFace->rawFont.ascent()), run);
}

} // namespace report
