#include "page.h"

namespace report {

Page::Page(const QSizeF &paperSize, int number) : m_paperSize(paperSize), m_number(number) {}

void Page::addItems(const QList<PageItem> &items, double dx, double dy)
{
    for (const PageItem &item : items)
        m_items.append(translated(item, dx, dy));
}

QList<TextRun> Page::textRuns() const
{
    QList<TextRun> runs;
    for (const PageItem &item : m_items) {
        if (const auto *text = std::get_if<TextRun>(&item))
            runs.append(*text);
    }
    return runs;
}

QStringList Page::texts() const
{
    QStringList result;
    for (const TextRun &run : textRuns())
        result.append(run.text);
    return result;
}

} // namespace report
