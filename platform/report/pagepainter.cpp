/*
 * Draws a page's items in their stored order, so later ones cover earlier ones. Millimetres are
 * mapped to the target with one scale per axis, while line weights and font sizes follow the
 * vertical scale alone. Texts go through a GlyphRunPainter, made for the one call or passed in by
 * the caller; lines and rectangles go straight to the painter, whose state is restored at the end.
 */
#include "report/pagepainter.h"

#include "glyphrunpainter_p.h"
#include "report/page.h"

#include <QPaintDevice>
#include <QPainter>

namespace report {

namespace {

constexpr double MillimetresPerPoint = 25.4 / 72.0;

} // namespace

void PagePainter::paint(const Page &page, QPainter &painter, const QRectF &target)
{
    GlyphRunPainter texts(painter);
    paint(page, painter, target, texts);
}

void PagePainter::paint(const Page &page, QPainter &painter, const QRectF &target,
                        GlyphRunPainter &texts)
{
    const QSizeF paper = page.paperSize();
    // An empty paper size would make the scales below divide by zero.
    if (paper.isEmpty() || target.isEmpty())
        return;
    const double sx = target.width() / paper.width();
    const double sy = target.height() / paper.height();
    auto map = [&](const QPointF &mm) {
        return QPointF(target.left() + mm.x() * sx, target.top() + mm.y() * sy);
    };
    auto mapRect = [&](const QRectF &mm) {
        return QRectF(map(mm.topLeft()), map(mm.bottomRight()));
    };
    // At a vertical scale of 2, a weight of 0.75 points is about 0.53 units wide. A weight of 0
    // gives Qt's cosmetic pen, one pixel wide at any scale.
    auto pen = [&](double weight, const QColor &color) {
        QPen pen(color, std::max(weight * MillimetresPerPoint * sy, 0.0));
        pen.setCapStyle(Qt::FlatCap);
        return pen;
    };
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 72;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Runs of one font follow each other; the sized font is made once per run
    // of equal fonts.
    QFont pageFont;
    QFont deviceFont;
    bool anyFont = false;
    // Items one at a time, so that painting a page leaves its store as it is.
    for (int i = 0; i < page.itemCount(); ++i) {
        const PageItem item = page.item(i);
        if (const auto *text = std::get_if<TextRun>(&item)) {
            if (!anyFont || !(text->font == pageFont)) {
                pageFont = text->font;
                // For 12 points at a vertical scale of 2 on a 96 dpi device: 4.23 mm becomes 8.47
                // units, which is 6.35 points there.
                deviceFont = text->font;
                // Point size such that the text is as tall in the target as on paper.
                deviceFont.setPointSizeF(text->font.pointSizeF() * MillimetresPerPoint * sy * 72.0 /
                                         dpi);
                deviceFont.setHintingPreference(QFont::PreferNoHinting);
                anyFont = true;
            }
            // A line or rectangle leaves a pen of its own width behind, so comparing the colour
            // alone is not enough.
            if (painter.pen().color() != text->color || painter.pen().style() != Qt::SolidLine ||
                painter.pen().widthF() != 1)
                painter.setPen(text->color);
            texts.draw(mapRect(text->rect), text->alignment, text->text, deviceFont);
        } else if (const auto *line = std::get_if<PageLine>(&item)) {
            painter.setPen(pen(line->weight, line->color));
            painter.drawLine(QLineF(map(line->line.p1()), map(line->line.p2())));
        } else {
            const auto &rect = std::get<PageRect>(item);
            painter.setPen(pen(rect.weight, rect.color));
            // Set for each rectangle, or an unfilled one would take the fill of the one before.
            painter.setBrush(rect.fill.isValid() ? QBrush(rect.fill) : QBrush(Qt::NoBrush));
            painter.drawRect(mapRect(rect.rect));
        }
    }
    painter.restore();
}

} // namespace report
