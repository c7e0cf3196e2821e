/*
 * Adds field values into a decimal sum and prints the sum that the context holds for this element.
 */
#include "report/dbcalc.h"

#include "report/reporterror.h"

namespace report {

QString DBCalc::text(const RenderContext &context) const
{
    // Sums are keyed by the element's address; one without an entry prints as a default Decimal.
    const numeric::Decimal sum = context.sums ? context.sums->value(this) : numeric::Decimal();
    return formatted(sum.toDouble(),
                     context.settings ? *context.settings : RegionalSettings::current());
}

void DBCalc::add(numeric::Decimal &sum, const QVariant &value)
{
    std::optional<numeric::Decimal> operand;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        operand = numeric::Decimal::fromInteger(value.toLongLong());
        break;
    case QMetaType::QString:
        // Text is parsed as a decimal directly, without a detour through double that could change
        // its digits.
        operand = numeric::Decimal::parse(value.toString().trimmed().toStdString());
        break;
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            operand = numeric::Decimal::fromDouble(number);
    }
    }
    if (!operand)
        return; // text that is no number counts as nothing, like NULL
    // The total is checked before it is stored, so a throw leaves the sum as it was.
    const std::optional<numeric::Decimal> total = sum + *operand;
    if (!total)
        throw ReportError(QStringLiteral("A sum needs more than 38 digits"));
    sum = *total;
}

} // namespace report
