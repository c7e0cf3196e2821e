#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include "db/query.h"

namespace search {

// The grid model of the search dialogs: the cached rows of a query, one grid
// column per bound query column, titled with the column's name. It is rebuilt
// whenever the query opens or closes. By default every query column is bound
// in its order; a dialog with designed columns binds each of them to a query
// column (or to none). A check-box column shows "1" as ticked and writes its
// ticks into the query's cached copy only. When the query's current row
// moves, both rows are announced as changed, so row-wide drawing follows.
class QueryRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QueryRowsModel(QObject *parent = nullptr);

    void setQuery(db::Query *query);
    db::Query *query() const { return m_query; }

    // `columns[i]` is the query column of grid column i, -1 for none. An
    // empty list binds every query column.
    void setBinding(const QList<int> &columns);
    QList<int> binding() const { return m_binding; }
    int sourceColumn(int column) const;

    void setCheckColumn(int column) { m_checkColumn = column; }
    int checkColumn() const { return m_checkColumn; }
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);

    // The text of a cached value as the grid shows it.
    static QString displayText(const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Rebuilds the grid from the query (as after an open).
    void refresh();

private:
    void currentRowMoved();

    QPointer<db::Query> m_query;
    QList<int> m_binding;
    int m_checkColumn = -1;
    int m_shownRow = -1;
};

} // namespace search
