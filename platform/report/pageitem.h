#pragma once

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <variant>

namespace report {

// The pieces a generated page is made of. Coordinates are millimetres from the
// top left corner of the paper (or of the strip being laid out); line weights
// are in points.

struct TextRun
{
    QRectF rect;
    QString text;
    QFont font; // family, point size, weight and style
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
};

struct PageLine
{
    QLineF line;
    double weight = 0.75;
    QColor color = Qt::black;
};

struct PageRect
{
    QRectF rect;
    double weight = 0.75;
    QColor color = Qt::black;
    QColor fill; // invalid when the rectangle is not filled
};

using PageItem = std::variant<TextRun, PageLine, PageRect>;

QRectF boundsOf(const PageItem &item);
PageItem translated(const PageItem &item, double dx, double dy);
void translate(PageItem &item, double dx, double dy);

} // namespace report
