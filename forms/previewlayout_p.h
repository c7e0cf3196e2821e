#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSizeF>

// Where the preview puts a page: the zoom gives the scale from the page's
// millimetres to screen pixels, and the page sits in a content area with a
// dead-space margin around it, scrolled under the viewport.
class PreviewLayout
{
public:
    enum class ZoomSetting
    {
        PageWidth, // the page and its margins fill the viewport's width
        WholePage, // the whole page and its margins fit in the viewport
        Percentage // the page at a percentage of its real size on the screen
    };

    PreviewLayout(const QSizeF &pageMillimetres, const QSize &viewport, int margin, double dpi);

    void setZoom(ZoomSetting setting, int percentage);

    // Pixels per millimetre.
    double scale() const;
    QSize pageSize() const;
    // The page with the margin on every side; the scroll ranges.
    QSize contentSize() const;
    // The page in viewport coordinates at the given scroll positions; a page
    // narrower than the viewport is centred across it.
    QRect pageRect(const QPoint &scroll) const;

private:
    QSizeF m_page;
    QSize m_viewport;
    int m_margin;
    double m_dpi;
    ZoomSetting m_setting = ZoomSetting::PageWidth;
    int m_percentage = 100;
};
