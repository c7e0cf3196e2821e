#pragma once

#include "report/datapipeline.h"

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

    db::Query *query() const;
    void setQuery(db::Query *query);

    QStringList fieldNames() const override;
    int recordCount() const override;
    int recNo() const override;
    void setRecNo(int row) override;
    QVariant valueAt(int row, const QString &fieldName) const override;

private:
    QPointer<db::Query> m_query;
};

} // namespace report
