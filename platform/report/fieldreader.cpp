/*
 * Resolves a field name to a column and reads rows through that number, looking the name up again
 * when the pipeline's address or its fields version differs from the last lookup.
 */
#include "report/fieldreader.h"

#include "report/datapipeline.h"

namespace report {

void FieldReader::setFieldName(const QString &fieldName)
{
    m_fieldName = fieldName;
    // The cached column belongs to the old name; a null pipeline matches none, so the next read
    // looks up again.
    m_pipeline = nullptr;
}

int FieldReader::column(const DataPipeline &pipeline) const
{
    const quint64 version = pipeline.fieldsVersion();
    if (m_pipeline != &pipeline || m_fieldsVersion != version) {
        m_column = pipeline.fieldIndex(m_fieldName);
        m_pipeline = &pipeline;
        m_fieldsVersion = version;
    }
    return m_column;
}

QVariant FieldReader::value(const DataPipeline &pipeline) const
{
    return valueAt(pipeline, pipeline.recNo());
}

QVariant FieldReader::valueAt(const DataPipeline &pipeline, int row) const
{
    const int index = column(pipeline);
    return index < 0 ? QVariant() : pipeline.fieldValue(row, index);
}

} // namespace report
