#pragma once

#include <QTableView>

namespace db {
class Query;
}

// A data grid over a query of the database layer: one column per field of the
// query, titled with the field's display label, one row per cached record; it
// follows the query as it opens and closes. A click on a column title emits
// titleClick() with the column, which is also the field's index.
class TDBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    db::Query *dataSource() const;
    void setDataSource(db::Query *query);

    int fieldCount() const;
    // The field name shown in `column`; empty when there is none.
    QString fieldName(int column) const;

    // The selected column; it moves with the current cell.
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int column);

Q_SIGNALS:
    void titleClick(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    class Model;
    Model *m_model;
    int m_selectedIndex = 0;
};
