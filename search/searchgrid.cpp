/*
 * Keeps a table view's cursor and a query's current row on the same record. A scroll or a model
 * reset runs followQuery, which moves the cursor to recNo(); a cursor move by the user runs
 * currentChanged, which calls setRecNo(). Both compare rows first, so a move is not sent back to
 * its source. The model holds the query pointer; change it through setQuery, which also moves the
 * scroll connection.
 */
#include "searchgrid_p.h"

#include "db/query.h"
#include "queryrowsmodel_p.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace search {

SearchGrid::SearchGrid(QWidget *parent) : QTableView(parent), m_model(new QueryRowsModel(this))
{
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(true);
    setWordWrap(false);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(12);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &SearchGrid::titleClicked);
    // setModel has already connected the view's own reset, which drops the current index; this
    // slot runs after it and puts the cursor back on the query's row.
    connect(m_model, &QAbstractItemModel::modelReset, this, &SearchGrid::followQuery);
    // Columns wide enough for their titles and values, within reason.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        resizeColumnsToContents();
        for (int c = 0; c < m_model->columnCount(); ++c)
            setColumnWidth(c, qMin(columnWidth(c) + 8, 320));
    });
}

void SearchGrid::setQuery(db::Query *query)
{
    // Must come before the model forgets the old query, whose scrolls would otherwise still move
    // this grid. Setting the same query again thus leaves one connection, not two.
    if (db::Query *old = m_model->query())
        old->disconnect(this);
    m_model->setQuery(query);
    if (query)
        connect(query, &db::Query::afterScroll, this, &SearchGrid::followQuery);
}

db::Query *SearchGrid::query() const
{
    return m_model->query();
}

int SearchGrid::sourceColumn(int column) const
{
    return m_model->sourceColumn(column);
}

void SearchGrid::hideColumn(int column, bool hide)
{
    setColumnHidden(column, hide);
    const QModelIndex current = currentIndex();
    if (!hide || !current.isValid() || current.column() != column)
        return;
    // The first visible column from the left takes the cursor in the same row, so the query does
    // not move. With every column hidden the cursor stays.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!isColumnHidden(c)) {
            setCurrentIndex(m_model->index(current.row(), c));
            return;
        }
    }
}

QString SearchGrid::fieldName(int column) const
{
    db::Query *q = query();
    const int source = sourceColumn(column);
    // Empty without an open query, or when the grid column maps to no field.
    if (!q || !q->isActive() || source < 0 || source >= q->fieldCount())
        return {};
    return q->field(source).fieldName();
}

void SearchGrid::followQuery()
{
    const db::Query *q = query();
    const int row = q ? q->recNo() : -1;
    if (row < 0 || m_model->columnCount() == 0) {
        setCurrentIndex(QModelIndex());
        return;
    }
    // Also ends the round trip when the scroll came from currentChanged: the cursor is already
    // there.
    if (currentIndex().row() == row)
        return;
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    while (column < m_model->columnCount() - 1 && isColumnHidden(column))
        ++column;
    setCurrentIndex(m_model->index(row, column));
}

void SearchGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The view finishes its own handling before a receiver of the signal acts.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT gridDoubleClicked();
}

void SearchGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    db::Query *q = query();
    // Moves within a row and the cleared cursor of an empty query leave the query alone.
    if (q && q->isActive() && current.isValid() && current.row() != q->recNo())
        q->setRecNo(current.row());
}

} // namespace search
