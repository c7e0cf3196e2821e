#pragma once

#include "report/pageitem.h"

#include <QList>
#include <QSizeF>
#include <QStringList>
#include <vector>

namespace report {

// One generated page: the paper size and what is printed on it, in
// millimetres. Pages are made once per run and painted as often as needed.
//
// A long report keeps all its pages, so a page stores its items compactly:
// fixed-size records, the texts in one buffer, fonts and colours in small
// tables of their own. items() makes the list of page items from them when
// first asked and keeps it; item() makes one at a time.
class Page
{
public:
    Page() = default;
    Page(const QSizeF &paperSize, int number);

    QSizeF paperSize() const { return m_paperSize; }
    int number() const { return m_number; }

    const QList<PageItem> &items() const;
    int itemCount() const { return int(m_records.size()); }
    PageItem item(int index) const;
    void addItem(const PageItem &item);
    void addItems(const QList<PageItem> &items, double dx, double dy);
    // Frees the room kept for more items once the page is complete.
    void squeeze();

    // The texts in the order they were placed.
    QList<TextRun> textRuns() const;
    QStringList texts() const;

private:
    enum class Kind : quint8
    {
        Text,
        Line,
        Rect
    };
    // x, y, width, height of a text or rectangle; both ends of a line.
    struct Record
    {
        double a = 0, b = 0, c = 0, d = 0;
        double weight = 0;
        qint32 textStart = 0;
        qint32 textLength = 0;
        quint16 font = 0;
        quint16 color = 0;
        quint16 fill = 0;
        quint16 alignment = 0;
        Kind kind = Kind::Text;
    };

    quint16 fontIndex(const QFont &font);
    quint16 colorIndex(const QColor &color);
    void add(const PageItem &item, double dx, double dy);
    TextRun textRun(const Record &record) const;

    QSizeF m_paperSize;
    int m_number = 0;
    std::vector<Record> m_records;
    QString m_text;
    QList<QFont> m_fonts;
    QList<QColor> m_colors;
    mutable QList<PageItem> m_items; // made from the records on demand
    mutable bool m_itemsMade = false;
};

} // namespace report
