/*
 * Draws a line by one of two paths: plain text that the layout accepts is placed by hand as a
 * glyph run, the rest goes to drawText.
 */
#include "glyphrunpainter_p.h"

#include <QGlyphRun>
#include <QPainter>

namespace report {

GlyphRunPainter::GlyphRunPainter(QPainter &painter) : m_painter(painter), m_layout(painter.device())
{}

void GlyphRunPainter::draw(const QRectF &rect, Qt::Alignment alignment, const QString &text,
                           const QFont &font)
{
    // The layout is tried for plain text alone and fills m_line, which the code below reads.
    if (!isPlain(text) || !m_layout.layout(font, text, m_line)) {
        // The last font set here is remembered, so the painter's font must not be changed
        // elsewhere between calls.
        if (!m_fontSet || !(m_currentFont == font)) {
            m_painter.setFont(font);
            m_currentFont = font;
            m_fontSet = true;
        }
        m_painter.drawText(
            rect, int(alignment | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), text);
        return;
    }
    double left = rect.left();
    if (alignment & Qt::AlignRight)
        left = rect.right() - m_line.width;
    else if (alignment & Qt::AlignHCenter)
        left = rect.left() + (rect.width() - m_line.width) / 2;

    QGlyphRun run;
    run.setRawFont(*m_line.rawFont);
    // setRawData does not copy: m_line's arrays must stay unchanged until the run is drawn.
    run.setRawData(m_line.glyphs.constData(), m_line.positions.constData(),
                   int(m_line.glyphs.size()));
    // A glyph run is positioned by its baseline, hence the ascent.
    m_painter.drawGlyphRun(QPointF(left, rect.top() + m_line.ascent), run);
}

} // namespace report
