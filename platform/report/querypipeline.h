#pragma once

#include "report/datapipeline.h"

#include <QMetaObject>
#include <QPointer>

namespace db {
class Query;
}

namespace report {

// A pipeline over the cached rows of a database query. Moving through the
// pipeline moves the query's current row, so band events that read the query
// see the row being printed. The query is never opened, closed or reloaded
// here: a closed query reads as a query without rows.
class QueryPipeline : public DataPipeline
{
public:
    explicit QueryPipeline(db::Query *query = nullptr, const QString &name = {});
    ~QueryPipeline() override;

    db::Query *query() const;
    void setQuery(db::Query *query);

    QStringList fieldNames() const override;
    int recordCount() const override;
    int recNo() const override;
    void setRecNo(int row) override;
    QVariant valueAt(int row, const QString &fieldName) const override;
    int fieldIndex(const QString &fieldName) const override;
    QVariant fieldValue(int row, int column) const override;

private:
    void watch();
    void unwatch();

    QPointer<db::Query> m_query;
    // Opening or closing the query makes its fields anew.
    QMetaObject::Connection m_opened;
    QMetaObject::Connection m_closed;
};

} // namespace report
