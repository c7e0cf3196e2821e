/*
 * Serves a report from lists of field names and rows. The current row is a plain number that is
 * stored as given and brought into range when read, while the field and row accessors work on the
 * lists directly.
 */
#pragma once

#include "report/datapipeline.h"

#include <QList>

namespace report {

// A pipeline over rows held in memory; field names compare without regard to
// case.
class ListPipeline : public DataPipeline
{
public:
    explicit ListPipeline(const QStringList &fieldNames = {}, const QList<QVariantList> &rows = {});

    // Also moves back to the first row.
    void setRows(const QList<QVariantList> &rows);
    void appendRow(const QVariantList &row) { m_rows.append(row); }

    QStringList fieldNames() const override { return m_fieldNames; }
    int recordCount() const override { return int(m_rows.size()); }
    int recNo() const override;
    // Not checked here, since recNo() limits it at each read: a position set beyond the end takes
    // effect once enough rows are appended.
    void setRecNo(int row) override { m_row = row; }
    QVariant valueAt(int row, const QString &fieldName) const override;
    int fieldIndex(const QString &fieldName) const override;
    QVariant fieldValue(int row, int column) const override;

private:
    QStringList m_fieldNames;
    QList<QVariantList> m_rows;
    int m_row = 0;
};

} // namespace report
