#pragma once

#include "plaintextlayout_p.h"

#include <QFont>
#include <QRectF>

class QPainter;

namespace report {

// Draws single lines of text on one painter: plain number texts (see
// PlainTextLayout) as glyph runs, any other text through QPainter::drawText.
// One painter may serve many pages of one device.
class GlyphRunPainter
{
public:
    explicit GlyphRunPainter(QPainter &painter);

    // Like QPainter::drawText(rect, alignment | AlignTop | TextSingleLine |
    // TextDontClip, text) with `font` (sized for the painter's device).
    void draw(const QRectF &rect, Qt::Alignment alignment, const QString &text, const QFont &font);

    // Whether `text` takes the glyph run path.
    static bool isPlain(const QString &text) { return PlainTextLayout::isPlain(text); }

private:
    QPainter &m_painter;
    PlainTextLayout m_layout;
    PlainTextLayout::Line m_line;
    QFont m_currentFont;
    bool m_fontSet = false;
};

} // namespace report
