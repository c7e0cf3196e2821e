/*
 * Lays out an element's single line of text as a page item. render() asks the subclass for the
 * text, builds a rectangle from the element's position and lineHeight(), fits its width when
 * auto-size is on, and returns the bottom edge.
 */
#include "report/textelement.h"

#include "report/displayformat.h"
#include "report/textmeasure.h"

namespace report {

void TextElement::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    m_numberFormat = NumberFormat(format);
}

double TextElement::lineHeight() const
{
    return height() > 0 ? height() : fontLineHeight();
}

QString TextElement::formatted(const QVariant &value, const RegionalSettings &settings) const
{
    if (!m_displayFormat.isEmpty() && !value.isNull()) {
        switch (value.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return m_numberFormat.format(value.toDouble(), settings);
        default:
            break;
        }
    }
    return DisplayFormat::format(value, m_displayFormat, settings);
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
        // The right edge stays put: left 10, width 50 and a fitted width of 30 give left 30, right
        // 60.
        if (alignment() & Qt::AlignRight)
            rect.setLeft(rect.right() - fitted);
        else if (alignment() & Qt::AlignHCenter)
            rect = QRectF(rect.center().x() - fitted / 2, rect.top(), fitted, rect.height());
        else
            rect.setWidth(fitted);
    }
    // Empty text adds no item, yet its height still counts in the bottom returned.
    if (!printed.isEmpty())
        out.append(TextRun{rect, printed, font(), color(), alignment()});
    return rect.bottom();
}

} // namespace report
