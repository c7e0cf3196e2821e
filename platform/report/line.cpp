/*
 * Appends one line along the chosen edge of the element's box and returns the box's bottom,
 * whichever edge is drawn.
 */
#include "report/line.h"

namespace report {

double Line::render(const RenderContext &, QList<PageItem> &out) const
{
    // With top 5 and height 2 a Bottom rule lies at 7; with height 0 it coincides with Top.
    const QRectF box(left(), top(), width(), height());
    QLineF line;
    switch (m_position) {
    case Position::Top:
        line = QLineF(box.topLeft(), box.topRight());
        break;
    case Position::Bottom:
        line = QLineF(box.bottomLeft(), box.bottomRight());
        break;
    case Position::Left:
        line = QLineF(box.topLeft(), box.bottomLeft());
        break;
    case Position::Right:
        line = QLineF(box.topRight(), box.bottomRight());
        break;
    }
    out.append(PageLine{line, m_weight, color()});
    return box.bottom();
}

} // namespace report
