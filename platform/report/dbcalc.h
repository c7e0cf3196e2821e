#pragma once

#include "textelement.h"

namespace report {

class DataPipeline;

// The sum of a field over every detail row printed so far in the run; in a
// summary band, over the whole run. NULL values count as nothing.
class DBCalc : public TextElement
{
public:
    using TextElement::TextElement;

    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field; }
    // Without a pipeline of its own it sums over the report's pipeline.
    DataPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    QString text(const RenderContext &context) const override;

private:
    QString m_dataField;
    DataPipeline *m_pipeline = nullptr;
};

} // namespace report
