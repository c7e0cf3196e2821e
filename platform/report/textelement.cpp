#include "report/textelement.h"

#include "report/displayformat.h"
#include "report/textmeasure.h"

namespace report {

namespace {

// Captions were sized to their text by a measure that differs from ours by a
// fraction of a millimetre; a text that much wider than its element prints
// whole. Less than the space between any two neighbours of a layout.
constexpr double CutTolerance = 0.25;

} // namespace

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
    QString printed = text(context);
    QRectF rect(left(), top(), width(), lineHeight());
    Qt::Alignment align = alignment();
    if (!m_autoSize && width() > 0 && !surelyFits(printed, width() + CutTolerance) &&
        TextMeasure::width(printed, font()) > width() + CutTolerance) {
        // A text wider than its element is cut at the element's right edge,
        // in whole characters: it starts at the left edge, whatever its
        // alignment, and never runs into its neighbour.
        printed = TextMeasure::cut(printed, font(), width());
        align = Qt::AlignLeft;
    } else if (m_autoSize) {
        const double fitted = TextMeasure::width(printed, font());
        if (alignment() & Qt::AlignRight)
            rect.setLeft(rect.right() - fitted);
        else if (alignment() & Qt::AlignHCenter)
            rect = QRectF(rect.center().x() - fitted / 2, rect.top(), fitted, rect.height());
        else
            rect.setWidth(fitted);
    }
    if (!printed.isEmpty())
        out.append(TextRun{rect, printed, font(), color(), align});
    return rect.bottom();
}

} // namespace report
