#include "dbcalc.h"

#include "displayformat.h"

namespace report {

QString DBCalc::text(const RenderContext &context) const
{
    const double sum = context.sums ? context.sums->value(this, 0.0) : 0.0;
    return DisplayFormat::format(
        sum, displayFormat(), context.settings ? *context.settings : RegionalSettings::current());
}

} // namespace report
