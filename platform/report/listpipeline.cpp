/*
 * Answers reads by row and column from the stored lists. Reading by name goes through fieldIndex
 * and then fieldValue, whose range check also turns the -1 of an unknown name into a null value.
 */
#include "report/listpipeline.h"

namespace report {

ListPipeline::ListPipeline(const QStringList &fieldNames, const QList<QVariantList> &rows)
    : m_fieldNames(fieldNames), m_rows(rows)
{}

void ListPipeline::setRows(const QList<QVariantList> &rows)
{
    m_rows = rows;
    m_row = 0;
}

int ListPipeline::recNo() const
{
    // With three rows a stored position of 7 reads as 2; no rows give -1.
    return m_rows.isEmpty() ? -1 : qBound(0, m_row, int(m_rows.size()) - 1);
}

QVariant ListPipeline::valueAt(int row, const QString &fieldName) const
{
    return fieldValue(row, fieldIndex(fieldName));
}

int ListPipeline::fieldIndex(const QString &fieldName) const
{
    for (qsizetype column = 0; column < m_fieldNames.size(); ++column) {
        // Of names that differ only in case, the first column wins.
        if (m_fieldNames.at(column).compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(column);
    }
    return -1;
}

QVariant ListPipeline::fieldValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(column);
}

} // namespace report
