#include "pageitem.h"

namespace report {

QRectF boundsOf(const PageItem &item)
{
    if (const auto *text = std::get_if<TextRun>(&item))
        return text->rect;
    if (const auto *line = std::get_if<PageLine>(&item))
        return QRectF(line->line.p1(), line->line.p2()).normalized();
    return std::get<PageRect>(item).rect;
}

PageItem translated(const PageItem &item, double dx, double dy)
{
    PageItem moved = item;
    if (auto *text = std::get_if<TextRun>(&moved))
        text->rect.translate(dx, dy);
    else if (auto *line = std::get_if<PageLine>(&moved))
        line->line.translate(dx, dy);
    else
        std::get<PageRect>(moved).rect.translate(dx, dy);
    return moved;
}

} // namespace report
