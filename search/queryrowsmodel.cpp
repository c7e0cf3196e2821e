/*
 * Presents the cached rows of a query to a Qt view. Cell access goes through sourceColumn, which
 * maps a grid column to a query column, and displayText, which turns the value into text. The
 * query's open, close and scroll signals drive the model: the first two reset it, the last
 * repaints the rows concerned.
 */
#include "queryrowsmodel_p.h"

#include "db/query.h"
#include "regional/datetimetext.h"

#include <QDateTime>
#include <cmath>

namespace search {

QueryRowsModel::QueryRowsModel(QObject *parent) : QAbstractTableModel(parent) {}

void QueryRowsModel::setQuery(db::Query *query)
{
    // The old query is cut off first, or its signals would go on resetting the model. The pointer
    // is a QPointer, so a query destroyed meanwhile reads as null.
    if (m_query)
        m_query->disconnect(this);
    m_query = query;
    if (query) {
        connect(query, &db::Query::afterOpen, this, &QueryRowsModel::refresh);
        connect(query, &db::Query::afterClose, this, &QueryRowsModel::refresh);
        connect(query, &db::Query::afterScroll, this, &QueryRowsModel::currentRowMoved);
    }
    refresh();
}

void QueryRowsModel::setBinding(const QList<int> &columns)
{
    beginResetModel();
    m_binding = columns;
    endResetModel();
}

// With the binding {2, -1, 0}, grid column 0 gives 2, column 1 gives -1 and column 5, past the
// end, gives -1 too. Without a binding the number comes back unchanged, including -1 for "no check
// column".
int QueryRowsModel::sourceColumn(int column) const
{
    if (m_binding.isEmpty())
        return column;
    return column >= 0 && column < m_binding.size() ? m_binding.at(column) : -1;
}

void QueryRowsModel::refresh()
{
    beginResetModel();
    m_shownRow = m_query ? m_query->recNo() : -1;
    endResetModel();
}

void QueryRowsModel::currentRowMoved()
{
    // The query has already moved, so the row left behind is known only from m_shownRow.
    const int previous = m_shownRow;
    m_shownRow = m_query ? m_query->recNo() : -1;
    if (columnCount() == 0)
        return;
    // Either row may be -1 or past the end after a change of data; such a row is skipped.
    for (int row : {previous, m_shownRow}) {
        if (row >= 0 && row < rowCount())
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

QString QueryRowsModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDateTime:
        return regional::DateTimeText::plain(value.toDateTime());
    default:
        return value.toString();
    }
}

int QueryRowsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_query || !m_query->isActive())
        return 0;
    return m_query->recordCount();
}

int QueryRowsModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Bound columns are counted even while the query is closed, so a dialog with designed columns
    // keeps them; unbound columns disappear with the open query.
    if (!m_binding.isEmpty())
        return int(m_binding.size());
    return m_query && m_query->isActive() ? m_query->fieldCount() : 0;
}

bool QueryRowsModel::isTicked(int row) const
{
    const int source = sourceColumn(m_checkColumn);
    // Comparing the shown text makes a numeric 1.0 and a text "1" both count as ticked.
    return m_query && source >= 0 && displayText(m_query->value(row, source)) == u"1";
}

void QueryRowsModel::setTicked(int row, bool ticked)
{
    const int source = sourceColumn(m_checkColumn);
    if (!m_query || source < 0 || row < 0 || row >= rowCount())
        return;
    // Written as 1.0 or 0.0, which displayText turns into "1" or "0", so isTicked reads back what
    // was set.
    m_query->setCachedValue(row, source, ticked ? 1.0 : 0.0);
    const QModelIndex cell = index(row, m_checkColumn);
    Q_EMIT dataChanged(cell, cell);
}

QVariant QueryRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_query)
        return {};
    const int source = sourceColumn(index.column());
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return isTicked(index.row()) ? Qt::Checked : Qt::Unchecked;
        // The check column shows its box without the "1" or "0" behind it.
        if (role == Qt::DisplayRole)
            return {};
    }
    if (role != Qt::DisplayRole || source < 0)
        return {};
    return displayText(m_query->value(index.row(), source));
}

bool QueryRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
        return false;
    // Qt::PartiallyChecked is not equal to Qt::Checked and so clears the tick.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags QueryRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant QueryRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return {};
    if (section == m_checkColumn)
        return QString();
    const int source = sourceColumn(section);
    // A binding may name a column that the current query does not have, hence the upper bound.
    if (!m_query || !m_query->isActive() || source < 0 || source >= m_query->fieldCount())
        return {};
    return m_query->field(source).fieldName();
}

} // namespace search
