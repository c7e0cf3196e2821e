/*
 * Turns a page size in millimetres, a viewport and a zoom choice into a pixel rectangle. Sizes are
 * derived on demand: scale() feeds pageSize(), which feeds contentSize(), and pageRect() uses
 * both. Nothing is cached, so setZoom() takes effect on the next call.
 */
#include "previewlayout_p.h"

#include <QtMath>

namespace {

constexpr double MillimetresPerInch = 25.4;
// Keeps a page visible however small the window gets.
constexpr double MinimumScale = 0.05;

} // namespace

PreviewLayout::PreviewLayout(const QSizeF &pageMillimetres, const QSize &viewport, int margin,
                             double dpi)
    : m_page(pageMillimetres), m_viewport(viewport), m_margin(margin), m_dpi(dpi)
{}

void PreviewLayout::setZoom(ZoomSetting setting, int percentage)
{
    m_setting = setting;
    m_percentage = percentage;
}

double PreviewLayout::scale() const
{
    // A page without area would make the divisions below divide by zero.
    if (m_page.isEmpty())
        return MinimumScale;
    const double across = (m_viewport.width() - 2.0 * m_margin) / m_page.width();
    const double down = (m_viewport.height() - 2.0 * m_margin) / m_page.height();
    double scale = 0;
    switch (m_setting) {
    case ZoomSetting::PageWidth:
        scale = across;
        break;
    case ZoomSetting::WholePage:
        scale = qMin(across, down);
        break;
    case ZoomSetting::Percentage:
        // At 100 percent and 96 dpi this is 96 / 25.4, about 3.78 pixels per millimetre, so a 210
        // mm page becomes 793 pixels wide.
        scale = m_percentage / 100.0 * m_dpi / MillimetresPerInch;
        break;
    }
    return qMax(MinimumScale, scale);
}

QSize PreviewLayout::pageSize() const
{
    const double s = scale();
    // Rounding down keeps a fitted page plus its margins from outgrowing the viewport.
    return QSize(qFloor(m_page.width() * s), qFloor(m_page.height() * s));
}

QSize PreviewLayout::contentSize() const
{
    return pageSize() + QSize(2 * m_margin, 2 * m_margin);
}

QRect PreviewLayout::pageRect(const QPoint &scroll) const
{
    const QSize page = pageSize();
    const QSize content = contentSize();
    // An axis that fits ignores its scroll position and is centred.
    const int x = content.width() <= m_viewport.width() ? (m_viewport.width() - page.width()) / 2
                                                        : m_margin - scroll.x();
    const int y = content.height() <= m_viewport.height()
                      ? (m_viewport.height() - page.height()) / 2
                      : m_margin - scroll.y();
    return QRect(QPoint(x, y), page);
}
