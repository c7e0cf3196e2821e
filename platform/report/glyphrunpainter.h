#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <array>
#include <unordered_map>

class QPainter;

namespace report {

// Draws single lines of text on one painter. Texts made only of digits,
// spaces and number punctuation (most of a report: quantities, weights, box
// numbers, dates) need no shaping beyond pair kerning: their glyphs, advances
// and kerning are looked up once per font and the line is drawn as a glyph
// run where the text layout would have put it. Any other text goes through
// QPainter::drawText. One painter may serve many pages of one device.
class GlyphRunPainter
{
public:
    explicit GlyphRunPainter(QPainter &painter);

    // Like QPainter::drawText(rect, alignment | AlignTop | TextSingleLine |
    // TextDontClip, text) with `font` (sized for the painter's device).
    void draw(const QRectF &rect, Qt::Alignment alignment, const QString &text, const QFont &font);

    // Whether `text` takes the glyph run path.
    static bool isPlain(const QString &text);

private:
    static constexpr int PlainCount = 20;

    struct Face
    {
        QFont font;
        QRawFont rawFont;
        std::array<quint32, PlainCount> glyphs{};
        std::array<double, PlainCount> advances{};
        // Pair kerning as the text layout applies it, measured when first met.
        std::array<std::array<double, PlainCount>, PlainCount> kerning{};
        std::array<std::array<bool, PlainCount>, PlainCount> kerningKnown{};
        bool complete = false; // every plain character has a glyph
    };

    Face &face(const QFont &font);
    Face makeFace(const QFont &font) const;
    double kerning(Face &face, int left, int right) const;

    QPainter &m_painter;
    // Node-based: a face keeps its address while others are added.
    std::unordered_map<QString, Face> m_faces;
    Face *m_lastFace = nullptr;
    QFont m_currentFont;
    bool m_fontSet = false;
    QList<quint32> m_glyphIndexes;
    QList<QPointF> m_positions;
};

} // namespace report
