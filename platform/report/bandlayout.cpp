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
        for (const PageItem &item : strip.items)
            result.items.append(translated(item, dx, result.height));
        result.height += strip.height;
    }
    return result;
}

} // namespace

void BandLayout::accumulate(QHash<const DBCalc *, numeric::Decimal> &sums,
                            const QList<const DBCalc *> &calcs, const DataPipeline *reportPipeline)
{
    for (const DBCalc *calc : calcs) {
        const DataPipeline *source = calc->pipeline() ? calc->pipeline() : reportPipeline;
        if (!source)
            continue;
        const QVariant value = source->value(calc->dataField());
        if (!value.isNull())
            DBCalc::add(sums[calc], value);
    }
}

QList<Strip> BandLayout::layout(Band &band, const RenderContext &context)
{
    Q_EMIT band.beforePrint();
    if (!band.isVisible())
        return {};

    QList<PageItem> items;
    double designedBottom = 0;
    double printedBottom = 0;
    double stretchedBottom = 0;
    bool anythingPrinted = false;
    const SubReport *child = nullptr;
    for (const auto &element : band.elements()) {
        designedBottom = std::max(designedBottom, element->designedBottom());
        if (!element->isVisible())
            continue;
        if (const auto *sub = dynamic_cast<const SubReport *>(element.get())) {
            if (!child)
                child = sub;
            continue;
        }
        anythingPrinted = true;
        const double bottom = element->render(context, items);
        printedBottom = std::max(printedBottom, bottom);
        if (element->stretches())
            stretchedBottom = std::max(stretchedBottom, bottom);
    }
    const double spaceBelow = std::max(0.0, band.height() - designedBottom);

    QList<Strip> childStrips;
    if (child)
        childStrips = layoutChild(*child, context);
    if (!childStrips.isEmpty()) {
        anythingPrinted = true;
        printedBottom = std::max(printedBottom, child->top() + totalHeight(childStrips));
        stretchedBottom = std::max(stretchedBottom, printedBottom);
    }

    double height = 0;
    if (band.printHeight() == Band::PrintHeight::Static)
        height = std::max(band.height(), stretchedBottom);
    else if (anythingPrinted)
        height = printedBottom + spaceBelow;

    if (childStrips.isEmpty())
        return {Strip{height, items}};

    QList<Strip> strips{Strip{child->top(), items}};
    strips.reserve(strips.size() + childStrips.size() + 1);
    for (Strip &strip : childStrips) {
        if (child->left() != 0) {
            for (PageItem &item : strip.items)
                translate(item, child->left(), 0);
        }
        strips.append(std::move(strip));
    }
    const double rest = height - child->top() - totalHeight(childStrips);
    if (rest > 0)
        strips.append(Strip{rest, {}});
    return strips;
}

QList<Strip> BandLayout::layoutChild(const SubReport &subReport, const RenderContext &context)
{
    Report &child = *subReport.report();
    DataPipeline *pipeline = child.pipeline();
    const int rows = pipeline ? pipeline->recordCount() : 1;
    if (rows == 0 && (!pipeline || pipeline->skipWhenNoRecords()))
        return {};

    Q_EMIT child.beforePrint();
    QHash<const DBCalc *, numeric::Decimal> sums;
    RenderContext childContext = context;
    childContext.pipeline = pipeline;
    childContext.sums = &sums;
    const QList<const DBCalc *> calcs = child.sums();

    QList<Strip> strips = layout(*child.title(), childContext);
    strips += layout(*child.columnHeader(), childContext);
    const int columns = child.columns();
    const double columnWidth =
        child.columnWidth() > 0 ? child.columnWidth() : subReport.width() / columns;
    for (int first = 0; first < rows; first += columns) {
        Strip line;
        for (int column = 0; column < columns && first + column < rows; ++column) {
            if (pipeline)
                pipeline->setRecNo(first + column);
            accumulate(sums, calcs, pipeline);
            Strip cell = flatten(layout(*child.detail(), childContext), column * columnWidth);
            if (line.items.isEmpty())
                line.items.reserve(cell.items.size() * columns);
            line.items += std::move(cell.items);
            line.height = std::max(line.height, cell.height);
        }
        strips.append(line);
    }
    strips += layout(*child.columnFooter(), childContext);
    strips += layout(*child.summary(), childContext);
    return strips;
}

} // namespace report
