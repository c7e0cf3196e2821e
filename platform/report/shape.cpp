/*
 * Turns a shape into one page rectangle and returns its bottom edge.
 */
#include "report/shape.h"

namespace report {

double Shape::render(const RenderContext &, QList<PageItem> &out) const
{
    const QRectF box(left(), top(), width(), height());
    out.append(PageRect{box, m_weight, color(), m_fill});
    return box.bottom();
}

} // namespace report
