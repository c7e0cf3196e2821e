#pragma once

#include "numeric/decimal.h"
#include "regional/regionalsettings.h"

#include <QDateTime>
#include <QHash>

namespace report {

class DataPipeline;
class DBCalc;

// What elements may read while a band is laid out.
struct RenderContext
{
    DataPipeline *pipeline = nullptr; // the pipeline of the report that owns the band
    const RegionalSettings *settings = nullptr;
    int pageNumber = 0;
    QDateTime now;
    const QHash<const DBCalc *, numeric::Decimal> *sums = nullptr;
};

} // namespace report
