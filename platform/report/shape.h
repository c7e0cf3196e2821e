/*
 * Declares a rectangle element that keeps only its line weight and fill; the position, size and
 * outline colour come from outside this class.
 */
#pragma once

#include "report/element.h"

namespace report {

// A rectangle, outlined and optionally filled.
class Shape : public Element
{
public:
    using Element::Element;

    double weight() const { return m_weight; } // points
    void setWeight(double points) { m_weight = points; }
    QColor fill() const { return m_fill; }
    void setFill(const QColor &fill) { m_fill = fill; }

    double render(const RenderContext &context, QList<PageItem> &out) const override;

private:
    double m_weight = 0.75;
    // Default-constructed, so an invalid colour until setFill() is called.
    QColor m_fill;
};

} // namespace report
