#pragma once

#include "report/element.h"

namespace report {

// A straight rule along one edge of the element's box.
class Line : public Element
{
public:
    enum class Position
    {
        Top,
        Bottom,
        Left,
        Right
    };

    using Element::Element;

    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }
    double weight() const { return m_weight; } // points
    void setWeight(double points) { m_weight = points; }

    double render(const RenderContext &context, QList<PageItem> &out) const override;

private:
    Position m_position = Position::Top;
    double m_weight = 0.75;
};

} // namespace report
