#pragma once

#include <QString>
#include <QVariant>

namespace report {

class DataPipeline;

// A field of a pipeline read by its name: found among the pipeline's fields
// once, then read by position for every row of the run. It finds the field
// again when it is handed another pipeline or the pipeline's fields change (a
// query opened again).
class FieldReader
{
public:
    explicit FieldReader(const QString &fieldName = {}) : m_fieldName(fieldName) {}

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &fieldName);

    // The value at the pipeline's current row, or at `row`; NULL for an
    // unknown field or a row out of range.
    QVariant value(const DataPipeline &pipeline) const;
    QVariant valueAt(const DataPipeline &pipeline, int row) const;

private:
    int column(const DataPipeline &pipeline) const;

    QString m_fieldName;
    // Where the field was found last. An element is laid out by one run at a
    // time, so the cache needs no lock.
    mutable const DataPipeline *m_pipeline = nullptr;
    mutable quint64 m_fieldsVersion = 0;
    mutable int m_column = -1;
};

} // namespace report
