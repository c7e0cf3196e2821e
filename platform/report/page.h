#pragma once

#include "pageitem.h"

#include <QList>
#include <QSizeF>
#include <QStringList>

namespace report {

// One generated page: the paper size and what is printed on it, in
// millimetres. Pages are made once per run and painted as often as needed.
class Page
{
public:
    Page() = default;
    Page(const QSizeF &paperSize, int number);

    QSizeF paperSize() const { return m_paperSize; }
    int number() const { return m_number; }

    const QList<PageItem> &items() const { return m_items; }
    void addItem(const PageItem &item) { m_items.append(item); }
    void addItems(const QList<PageItem> &items, double dx, double dy);

    // The texts in the order they were placed.
    QList<TextRun> textRuns() const;
    QStringList texts() const;

private:
    QSizeF m_paperSize;
    int m_number = 0;
    QList<PageItem> m_items;
};

} // namespace report
