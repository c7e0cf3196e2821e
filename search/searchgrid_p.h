#pragma once

#include <QTableView>

namespace db {
class Query;
}

namespace search {

class QueryRowsModel;

// The read-only grid of the search dialogs over a query's cached rows. Its
// cursor is the query's current row: moving one moves the other.
class SearchGrid : public QTableView
{
    Q_OBJECT
public:
    explicit SearchGrid(QWidget *parent = nullptr);

    void setQuery(db::Query *query);
    db::Query *query() const;
    QueryRowsModel *rowsModel() const { return m_model; }

    // The query column shown in grid column `column`, -1 for none.
    int sourceColumn(int column) const;
    // Hides or shows a grid column; the cursor leaves a column it hides.
    void hideColumn(int column, bool hide);
    // The name of the query column shown in grid column `column`.
    QString fieldName(int column) const;

Q_SIGNALS:
    // A column title was clicked.
    void titleClicked(int column);
    // A double click with the left button anywhere among the rows, below the
    // last row too; the cursor stays where the first click put it.
    void gridDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followQuery();

    QueryRowsModel *m_model;
};

} // namespace search
