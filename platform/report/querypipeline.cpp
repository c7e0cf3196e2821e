/*
 * Presents the rows and fields of a database query as a report pipeline, asking the query afresh
 * at each call. When the query opens, closes or is replaced, fieldsChanged() is called. With no
 * query, or a closed one, recordCount() gives 0, and the other row methods test that count before
 * they touch the query.
 */
#include "report/querypipeline.h"

#include "db/query.h"

namespace report {

QueryPipeline::QueryPipeline(db::Query *query, const QString &name) : m_query(query)
{
    setName(name);
    watch();
}

QueryPipeline::~QueryPipeline()
{
    unwatch();
}

void QueryPipeline::watch()
{
    if (!m_query)
        return;
    // The lambda holds `this` with no context object, so nothing cuts the connection when the
    // pipeline goes; the destructor must call unwatch().
    m_opened = QObject::connect(m_query, &db::Query::afterOpen, [this] { fieldsChanged(); });
    m_closed = QObject::connect(m_query, &db::Query::afterClose, [this] { fieldsChanged(); });
}

void QueryPipeline::unwatch()
{
    QObject::disconnect(m_opened);
    QObject::disconnect(m_closed);
}

db::Query *QueryPipeline::query() const
{
    return m_query;
}

void QueryPipeline::setQuery(db::Query *query)
{
    unwatch();
    m_query = query;
    // Comes after the assignment, so that fields read in response are those of the new query.
    fieldsChanged();
    watch();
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
    // A row that is already current is not set again.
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

namespace report {

int QueryPipeline::fieldIndex(const QString &fieldName) const
{
    const db::Field *field = m_query ? m_query->findField(fieldName) : nullptr;
    return field ? field->index() : -1;
}

QVariant QueryPipeline::fieldValue(int row, int column) const
{
    if (recordCount() == 0)
        return {};
    // `column` goes to the query as it is, including the -1 that fieldIndex() gives for an unknown
    // name.
    return m_query->value(row, column);
}

} // namespace report
