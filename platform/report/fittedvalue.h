#pragma once

#include "report/pageitem.h"
#include "report/rendercontext.h"
#include "report/textmeasure.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <algorithm>

namespace report {

// A right-aligned value (a sum, a page number: any text element given as
// `Value`) that never runs into the text on its left. Its room reaches from
// `roomLeft` to its designed right edge, which stays where the layout puts it. A text wider than
// that room, such as a nine-digit total or a four-digit page number, prints in a smaller size, its
// baseline where the designed size puts it.
template <class Value> class FittedValue : public Value
{
public:
    // The smallest size the value shrinks to.
    static constexpr double MinimumPoints = 5;

    using Value::Value;

    void setRoomLeft(double left) { m_roomLeft = left; }

    double render(const RenderContext &context, QList<PageItem> &out) const override
    {
        const QString printed = this->text(context);
        const double right = this->left() + this->width();
        const double room = right - std::min(m_roomLeft, this->left());
        QFont font = this->font();
        while (TextMeasure::width(printed, font) > room && font.pointSizeF() > MinimumPoints)
            font.setPointSizeF(std::max(MinimumPoints, font.pointSizeF() - 0.5));
        const double designed =
            this->height() > 0 ? this->height() : TextMeasure::lineHeight(this->font());
        const double shrunk = TextMeasure::lineHeight(font);
        const double width = TextMeasure::width(printed, font);
        const QRectF rect(right - width, this->top() + (designed - shrunk), width, shrunk);
        if (!printed.isEmpty())
            out.append(TextRun{rect, printed, font, this->color(), Qt::AlignRight});
        return this->top() + designed;
    }

private:
    double m_roomLeft = 0;
};

} // namespace report
