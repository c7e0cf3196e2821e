/*
 * Prints wrapped text as one run per line and returns the bottom edge that the band's height is
 * worked out from.
 */
#include "report/dbmemo.h"

#include "report/textmeasure.h"

namespace report {

double DBMemo::render(const RenderContext &context, QList<PageItem> &out) const
{
    const QString value = text(context);
    const double line = TextMeasure::lineHeight(font());
    const QStringList lines =
        value.isEmpty() ? QStringList() : TextMeasure::wrap(value, font(), width());
    double y = top();
    for (const QString &text : lines) {
        // The small tolerance keeps a last line that fits exactly from being dropped by rounding.
        if (!m_stretch && y + line > designedBottom() + 1e-6)
            break;
        // A blank line puts out no run but still takes its height.
        if (!text.isEmpty())
            out.append(
                TextRun{QRectF(left(), y, width(), line), text, font(), color(), alignment()});
        y += line;
    }
    return m_stretch ? std::max(y, designedBottom()) : designedBottom();
}

} // namespace report
