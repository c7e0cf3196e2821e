#pragma once

#include "report/fieldreader.h"
#include "report/textelement.h"

namespace report {

class DataPipeline;

// The value of a field at the current row, in its display format. Without a
// pipeline of its own it reads the pipeline of the report that prints it.
class DBText : public TextElement
{
public:
    using TextElement::TextElement;

    QString dataField() const { return m_field.fieldName(); }
    void setDataField(const QString &field) { m_field.setFieldName(field); }
    DataPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    QString text(const RenderContext &context) const override;

private:
    FieldReader m_field;
    DataPipeline *m_pipeline = nullptr;
};

} // namespace report
