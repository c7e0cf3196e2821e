#pragma once

#include <QRectF>

class QPainter;

namespace report {

class GlyphRunPainter;
class Page;

// Paints a generated page on any paint device at any resolution: the page's
// millimetres are scaled into the target rectangle, fonts are sized from the
// scale and the device's resolution.
class PagePainter
{
public:
    static void paint(const Page &page, QPainter &painter, const QRectF &target);
    // The same, with the texts drawn by `texts` (made for this painter), so
    // that pages painted one after the other share its glyph tables.
    static void paint(const Page &page, QPainter &painter, const QRectF &target,
                      GlyphRunPainter &texts);
};

} // namespace report
