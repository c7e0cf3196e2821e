#pragma once

#include "report/fieldreader.h"
#include "report/textelement.h"

#include "numeric/decimal.h"

#include <QVariant>

namespace report {

class DataPipeline;

// The sum of a field over every detail row printed so far in the run; in a
// summary band, over the whole run. NULL values count as nothing.
//
// The sum is exact decimal arithmetic on the decimals the values stand for
// (a stored 18.292 adds as 18.292), as the server would add them, so a total
// that lands on a half prints rounded as the display format says.
class DBCalc : public TextElement
{
public:
    using TextElement::TextElement;

    QString dataField() const { return m_field.fieldName(); }
    void setDataField(const QString &field) { m_field.setFieldName(field); }
    // The summed field at the pipeline's current row.
    QVariant value(const DataPipeline &pipeline) const { return m_field.value(pipeline); }
    // Without a pipeline of its own it sums over the report's pipeline.
    DataPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    QString text(const RenderContext &context) const override;

    // Adds `value` to `sum`; text that is no number adds nothing. Throws
    // ReportError when the sum would need more than 38 digits.
    static void add(numeric::Decimal &sum, const QVariant &value);

private:
    FieldReader m_field;
    DataPipeline *m_pipeline = nullptr;
};

} // namespace report
