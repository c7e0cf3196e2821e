#include "report/textelement.h"

#include "report/textmeasure.h"

namespace report {

double TextElement::lineHeight() const
{
    return height() > 0 ? height() : TextMeasure::lineHeight(font());
}

double TextElement::designedBottom() const
{
    return top() + lineHeight();
}

double TextElement::render(const RenderContext &context, QList<PageItem> &out) const
{
    const QString printed = text(context);
    QRectF rect(left(), top(), width(), lineHeight());
    if (m_autoSize) {
        const double fitted = TextMeasure::width(printed, font());
        if (alignment() & Qt::AlignRight)
            rect.setLeft(rect.right() - fitted);
        else if (alignment() & Qt::AlignHCenter)
            rect = QRectF(rect.center().x() - fitted / 2, rect.top(), fitted, rect.height());
        else
            rect.setWidth(fitted);
    }
    if (!printed.isEmpty())
        out.append(TextRun{rect, printed, font(), color(), alignment()});
    return rect.bottom();
}

} // namespace report
