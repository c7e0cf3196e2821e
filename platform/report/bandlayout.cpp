/*
 * Lays out a band, and any child report in it, as a list of strips stacked from top to bottom.
 * layout() renders the band's own elements, then calls layoutChild(), which walks the child's rows
 * and calls layout() again for the child's bands, so reports nest to any depth. Heights flow back
 * up: what the child printed decides how tall the outer band becomes. Events, row moves and sums
 * happen in a fixed order, because rendering reads the pipeline's current row and the sums as they
 * stand at that moment.
 */
#include "bandlayout_p.h"

#include "report/band.h"
#include "report/datapipeline.h"
#include "report/dbcalc.h"
#include "report/report.h"
#include "report/subreport.h"

#include <algorithm>

namespace report {

namespace {

double totalHeight(const QList<Strip> &strips)
{
    double height = 0;
    for (const Strip &strip : strips)
        height += strip.height;
    return height;
}

// Stacks strips into one, shifted right by dx.
Strip flatten(QList<Strip> strips, double dx)
{
    if (strips.size() == 1) {
        // The usual case, one strip: moved in place.
        Strip result = std::move(strips.first());
        if (dx != 0) {
            for (PageItem &item : result.items)
                translate(item, dx, 0);
        }
        return result;
    }
    Strip result;
    for (const Strip &strip : std::as_const(strips)) {
        // result.height is still the height of the strips above, so it is the shift down for this
        // one. Strips of 10 and 5 put the second one's items 10 lower and give a height of 15.
        for (const PageItem &item : strip.items)
            result.items.append(translated(item, dx, result.height));
        result.height += strip.height;
    }
    return result;
}

// What a band's own elements printed, as the band's height depends on it.
struct Rendered
{
    // Hidden elements count here, so hiding the lowest one does not enlarge the space kept below.
    double designedBottom = 0;
    double printedBottom = 0;
    // Covers stretching elements and the child report only; it is what can make a static band
    // taller.
    double stretchedBottom = 0;
    bool anythingPrinted = false;
};

// A hidden child report counts too, as the answer is taken once, before the beforePrint of any row
// can show it.
bool holdsChildReport(const Band &band)
{
    for (const auto &element : band.elements()) {
        if (dynamic_cast<const SubReport *>(element.get()))
            return true;
    }
    return false;
}

// Renders the band's visible elements into `out`. With `child` given, a child
// report is not rendered but returned there (the first visible one); without
// it the band must hold none.
Rendered renderElements(const Band &band, const RenderContext &context, QList<PageItem> &out,
                        const SubReport **child)
{
    Rendered rendered;
    for (const auto &element : band.elements()) {
        rendered.designedBottom = std::max(rendered.designedBottom, element->designedBottom());
        if (!element->isVisible())
            continue;
        if (child) {
            if (const auto *sub = dynamic_cast<const SubReport *>(element.get())) {
                // anythingPrinted is left alone here: only layout() learns whether the child gives
                // any strips.
                if (!*child)
                    *child = sub;
                continue;
            }
        }
        // A visible element counts as printed even when it puts out no items, so an empty memo
        // still keeps a dynamic band open.
        rendered.anythingPrinted = true;
        const double bottom = element->render(context, out);
        rendered.printedBottom = std::max(rendered.printedBottom, bottom);
        if (element->stretches())
            rendered.stretchedBottom = std::max(rendered.stretchedBottom, bottom);
    }
    return rendered;
}

// Static bands print at their height or taller; dynamic ones follow what
// printed, keeping the space designed below the lowest element.
double printedHeight(const Band &band, const Rendered &rendered)
{
    // At a height of 20, a stretching element that reaches 26 gives 26, while a fixed one reaching
    // 26 leaves 20.
    if (band.printHeight() == Band::PrintHeight::Static)
        return std::max(band.height(), rendered.stretchedBottom);
    if (!rendered.anythingPrinted)
        return 0;
    // A band 20 high with its lowest element designed to end at 15 keeps 5 below: printed down to
    // 30, it becomes 35.
    return rendered.printedBottom + std::max(0.0, band.height() - rendered.designedBottom);
}

} // namespace

void BandLayout::accumulate(QHash<const DBCalc *, numeric::Decimal> &sums,
                            const QList<const DBCalc *> &calcs, const DataPipeline *reportPipeline)
{
    for (const DBCalc *calc : calcs) {
        const DataPipeline *source = calc->pipeline() ? calc->pipeline() : reportPipeline;
        if (!source)
            continue;
        const QVariant value = calc->value(*source);
        // A sum that has met only NULLs gets no entry in the hash; DBCalc::text() then reads a
        // default value.
        if (!value.isNull())
            DBCalc::add(sums[calc], value);
    }
}

QList<Strip> BandLayout::layout(Band &band, const RenderContext &context)
{
    // Comes before the visibility test, because a handler may show or hide the band for this
    // printing.
    Q_EMIT band.beforePrint();
    if (!band.isVisible())
        return {};

    QList<PageItem> items;
    items.reserve(qsizetype(band.elements().size()));
    const SubReport *child = nullptr;
    Rendered rendered = renderElements(band, context, items, &child);

    QList<Strip> childStrips;
    if (child)
        childStrips = layoutChild(*child, context);
    // A child that gave no strips does not count as printed, so a dynamic band holding nothing
    // else takes no space.
    if (!childStrips.isEmpty()) {
        rendered.anythingPrinted = true;
        rendered.printedBottom =
            std::max(rendered.printedBottom, child->top() + totalHeight(childStrips));
        // Counted as stretching too, so that a static band also grows around its child. A child at
        // 10 with three lines of 5 reaches down to 25.
        rendered.stretchedBottom = std::max(rendered.stretchedBottom, rendered.printedBottom);
    }
    const double height = printedHeight(band, rendered);

    if (childStrips.isEmpty())
        return {Strip{height, std::move(items)}};

    // This strip is only as high as the child's top but carries all the band's own items, at their
    // places measured from the band's top.
    QList<Strip> strips{Strip{child->top(), std::move(items)}};
    strips.reserve(strips.size() + childStrips.size() + 1);
    for (Strip &strip : childStrips) {
        // Only the shift to the right is needed; the stacking of the strips gives the vertical
        // place.
        if (child->left() != 0) {
            for (PageItem &item : strip.items)
                translate(item, child->left(), 0);
        }
        strips.append(std::move(strip));
    }
    // Only the heights of the child strips are read here, as their items have been moved out. A
    // height of 30 with the child from 10 to 25 leaves 5.
    const double rest = height - child->top() - totalHeight(childStrips);
    if (rest > 0)
        strips.append(Strip{rest, {}});
    return strips;
}

QList<Strip> BandLayout::layoutChild(const SubReport &subReport, const RenderContext &context)
{
    Report &child = *subReport.report();
    DataPipeline *pipeline = child.pipeline();
    // Without a pipeline the detail prints once. A pipeline without rows that is not to be skipped
    // still prints the other bands, with no detail lines.
    const int rows = pipeline ? pipeline->recordCount() : 1;
    if (rows == 0 && (!pipeline || pipeline->skipWhenNoRecords()))
        return {};

    // A skipped child gets no event. The row count is already taken, but columns, widths and bands
    // are read after the handler has run.
    Q_EMIT child.beforePrint();
    // New for each printing of the child, so its sums start afresh, and apart from those of the
    // outer report.
    QHash<const DBCalc *, numeric::Decimal> sums;
    RenderContext childContext = context;
    childContext.pipeline = pipeline;
    childContext.sums = &sums;
    const QList<const DBCalc *> calcs = child.sums();

    QList<Strip> strips = layout(*child.title(), childContext);
    strips += layout(*child.columnHeader(), childContext);
    const int columns = child.columns();
    // Without a width of its own each column gets an equal share: 180 across 3 columns is 60. The
    // column count must be at least 1, as it is also the step of the row loop.
    const double columnWidth =
        child.columnWidth() > 0 ? child.columnWidth() : subReport.width() / columns;
    Band &detail = *child.detail();
    // A detail without a child report of its own (the usual case) is laid
    // out straight into its line.
    const bool plainDetail = !holdsChildReport(detail);
    // The division rounds up: 7 rows in 3 columns need 3 lines. The 2 is for the column footer and
    // the summary.
    strips.reserve(strips.size() + (rows + columns - 1) / columns + 2);
    for (int first = 0; first < rows; first += columns) {
        Strip line;
        if (plainDetail)
            line.items.reserve(qsizetype(detail.elements().size()) * columns);
        for (int column = 0; column < columns && first + column < rows; ++column) {
            if (pipeline)
                pipeline->setRecNo(first + column);
            // After setRecNo(), as it reads the current row, and before the layout, so that a
            // running sum includes the row it prints in. Rows whose detail is hidden are summed as
            // well.
            accumulate(sums, calcs, pipeline);
            const double dx = column * columnWidth;
            if (plainDetail) {
                Q_EMIT detail.beforePrint();
                // The hidden row leaves its column empty; later rows do not move up into it.
                if (!detail.isVisible())
                    continue;
                // Items from here on belong to this cell, so the shift below leaves the earlier
                // columns alone.
                const qsizetype begin = line.items.size();
                const Rendered rendered = renderElements(detail, childContext, line.items, nullptr);
                if (dx != 0) {
                    for (qsizetype i = begin; i < line.items.size(); ++i)
                        translate(line.items[i], dx, 0);
                }
                line.height = std::max(line.height, printedHeight(detail, rendered));
                continue;
            }
            Strip cell = flatten(layout(detail, childContext), dx);
            if (line.items.isEmpty())
                line.items.reserve(cell.items.size() * columns);
            line.items += std::move(cell.items);
            line.height = std::max(line.height, cell.height);
        }
        strips.append(std::move(line));
    }
    strips += layout(*child.columnFooter(), childContext);
    strips += layout(*child.summary(), childContext);
    return strips;
}

} // namespace report
