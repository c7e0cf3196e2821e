#pragma once

#include <QRectF>

class QPainter;

namespace report {

class Page;

// Paints a generated page on any paint device at any resolution: the page's
// millimetres are scaled into the target rectangle, fonts are sized from the
// scale and the device's resolution.
class PagePainter
{
public:
    static void paint(const Page &page, QPainter &painter, const QRectF &target);
};

} // namespace report
