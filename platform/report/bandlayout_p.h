#pragma once

#include "report/rendercontext.h"
#include "strip_p.h"

#include <QHash>
#include <QList>

namespace report {

class Band;
class DataPipeline;
class DBCalc;
class SubReport;

// Turns one printing of a band into strips for the paginator: runs the band's
// before-print event, then lays out its visible elements at the current row.
// A band holding a child report gives a strip for the band's own elements
// above the child, one strip per line of the child, and one for the space
// designed below it.
class BandLayout
{
public:
    static QList<Strip> layout(Band &band, const RenderContext &context);
    static QList<Strip> layoutChild(const SubReport &subReport, const RenderContext &context);

    // Adds the current row of each sum's pipeline to the sums.
    static void accumulate(QHash<const DBCalc *, numeric::Decimal> &sums,
                           const QList<const DBCalc *> &calcs, const DataPipeline *reportPipeline);
};

} // namespace report
