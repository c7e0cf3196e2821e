/*
 * Measures and moves page items; whatever is neither text nor line is taken as a rectangle, so a
 * new kind of item needs its own branch here.
 */
#include "report/pageitem.h"

namespace report {

QRectF boundsOf(const PageItem &item)
{
    if (const auto *text = std::get_if<TextRun>(&item))
        return text->rect;
    // A line may run leftwards or upwards: from (10, 5) to (2, 5) becomes x 2, width 8.
    if (const auto *line = std::get_if<PageLine>(&item))
        return QRectF(line->line.p1(), line->line.p2()).normalized();
    return std::get<PageRect>(item).rect;
}

PageItem translated(const PageItem &item, double dx, double dy)
{
    PageItem moved = item;
    translate(moved, dx, dy);
    return moved;
}

void translate(PageItem &item, double dx, double dy)
{
    if (auto *text = std::get_if<TextRun>(&item))
        text->rect.translate(dx, dy);
    else if (auto *line = std::get_if<PageLine>(&item))
        line->line.translate(dx, dy);
    else
        std::get<PageRect>(item).rect.translate(dx, dy);
}

} // namespace report
