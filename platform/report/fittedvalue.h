#pragma once

#include "report/pageitem.h"
#include "report/rendercontext.h"
#include "report/textmeasure.h"

#include <QFont>
#include <QList>
#include <QRectF>
#include <algorithm>

namespace report {

// A right-aligned value (a sum, a figure of a detail line, a page number: any
// text element given as `Value`) that never runs into its neighbours. Its room
// reaches from `roomLeft` to its designed right edge, which stays where the
// layout puts it. A text wider than that room, such as a nine-digit total or a
// four-digit page number, prints in a smaller size, its baseline where the
// designed size puts it; one still wider at the smallest size is cut as any
// text that does not fit is, at the right edge of the room, starting at its
// left edge.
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
        const double designed = this->height() > 0 ? this->height() : this->fontLineHeight();
        if (printed.isEmpty())
            return this->top() + designed;
        if (this->surelyFits(printed, this->width())) {
            out.append(TextRun{QRectF(this->left(), this->top(), this->width(), designed), printed,
                               this->font(), this->color(), Qt::AlignRight});
            return this->top() + designed;
        }
        QFont font = this->font();
        double width = TextMeasure::width(printed, font);
        while (width > room && font.pointSizeF() > MinimumPoints) {
            font.setPointSizeF(std::max(MinimumPoints, font.pointSizeF() - 0.5));
            width = TextMeasure::width(printed, font);
        }
        QString fitted = printed;
        double textLeft = right - width;
        if (width > room) {
            fitted = TextMeasure::cut(printed, font, room);
            width = TextMeasure::width(fitted, font);
            textLeft = right - room;
        }
        const double shrunk = TextMeasure::lineHeight(font);
        if (!fitted.isEmpty())
            out.append(TextRun{QRectF(textLeft, this->top() + (designed - shrunk), width, shrunk),
                               fitted, font, this->color(), Qt::AlignRight});
        return this->top() + designed;
    }

private:
    double m_roomLeft = 0;
};

} // namespace report
