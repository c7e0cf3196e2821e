#include "report/element.h"

namespace report {

Element::Element(const QString &name) : m_name(name), m_font(QStringLiteral("Arial"))
{
    m_font.setPointSizeF(10);
}

Element::~Element() = default;

void Element::setGeometry(double left, double top, double width, double height)
{
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
}

void Element::setFont(double pointSize, bool bold, bool italic)
{
    m_font.setPointSizeF(pointSize);
    m_font.setBold(bold);
    m_font.setItalic(italic);
}

double Element::designedBottom() const
{
    return m_top + m_height;
}

} // namespace report
