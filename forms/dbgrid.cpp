/*
 * Shows the records of a database query in a table view, through a model that keeps no records
 * itself: counts, cells and titles are asked of the query when the view needs them. Attaching a
 * query, and each later opening or closing of it, resets the model, and the reset in turn makes
 * the grid put its current cell back on the selected column. That column lives in m_selectedIndex,
 * which also follows the current cell as the user moves it.
 */
#include "dbgrid_p.h"

#include "db/query.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>

class TDBGrid::Model : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Turns null by itself when the query is destroyed; active() then answers false and the model
    // reports no rows or columns.
    QPointer<db::Query> query;
    QMetaObject::Connection opened;
    QMetaObject::Connection closed;

    void attach(db::Query *source)
    {
        // Both links to the previous query go first, or its opening and closing would still reset
        // a model that now shows another one.
        disconnect(opened);
        disconnect(closed);
        beginResetModel();
        query = source;
        endResetModel();
        if (source) {
            // The query tells after the fact; a reset is all a view needs.
            opened = connect(source, &db::Query::afterOpen, this, [this] { refresh(); });
            closed = connect(source, &db::Query::afterClose, this, [this] { refresh(); });
        }
    }

    void refresh()
    {
        beginResetModel();
        endResetModel();
    }

    bool active() const { return query && query->isActive(); }

    int rowCount(const QModelIndex &parent) const override
    {
        // A valid parent is a cell, and the cells of a table have no children.
        return parent.isValid() || !active() ? 0 : query->recordCount();
    }

    int columnCount(const QModelIndex &parent) const override
    {
        return parent.isValid() || !active() ? 0 : query->fieldCount();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!active() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return query->value(index.row(), index.column());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || !active())
            return {};
        if (orientation == Qt::Vertical)
            return section + 1;
        if (section < 0 || section >= query->fieldCount())
            return {};
        return query->field(section).displayLabel();
    }
};

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TDBGrid::titleClick);
    // Connected after setModel(), so it runs after the view's own reset, which drops the current
    // cell.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { setSelectedIndex(m_selectedIndex); });
}

TDBGrid::~TDBGrid() = default;

db::Query *TDBGrid::dataSource() const
{
    return m_model->query;
}

void TDBGrid::setDataSource(db::Query *query)
{
    m_model->attach(query);
}

int TDBGrid::fieldCount() const
{
    return m_model->columnCount(QModelIndex());
}

QString TDBGrid::fieldName(int column) const
{
    if (column < 0 || column >= fieldCount())
        return {};
    return m_model->query->field(column).fieldName();
}

void TDBGrid::setSelectedIndex(int column)
{
    // Remembered even when no such cell exists yet: the reset that follows the query's opening
    // calls this again and selects it then.
    m_selectedIndex = qMax(0, column);
    if (m_model->rowCount(QModelIndex()) == 0 || m_selectedIndex >= fieldCount())
        return;
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    setCurrentIndex(m_model->index(row, m_selectedIndex));
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Losing the current cell, as a reset does, must not lose the remembered column.
    if (current.isValid())
        m_selectedIndex = current.column();
}
