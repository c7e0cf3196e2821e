#include "report/querypipeline.h"

#include "db/query.h"

namespace report {

QueryPipeline::QueryPipeline(db::Query *query, const QString &name) : m_query(query)
{
    setName(name);
}

db::Query *QueryPipeline::query() const
{
    return m_query;
}

void QueryPipeline::setQuery(db::Query *query)
{
    m_query = query;
}

QStringList QueryPipeline::fieldNames() const
{
    QStringList names;
    if (!m_query)
        return names;
    for (int i = 0; i < m_query->fieldCount(); ++i)
        names.append(m_query->field(i).fieldName());
    return names;
}

int QueryPipeline::recordCount() const
{
    return m_query && m_query->isActive() ? m_query->recordCount() : 0;
}

int QueryPipeline::recNo() const
{
    return recordCount() > 0 ? m_query->recNo() : -1;
}

void QueryPipeline::setRecNo(int row)
{
    if (recordCount() > 0 && row != m_query->recNo())
        m_query->setRecNo(row);
}

QVariant QueryPipeline::valueAt(int row, const QString &fieldName) const
{
    if (recordCount() == 0)
        return {};
    const db::Field *field = m_query->findField(fieldName);
    return field ? m_query->value(row, field->index()) : QVariant();
}

} // namespace report
