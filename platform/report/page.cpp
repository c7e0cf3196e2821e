/*
 * Packs page items into fixed-size records and rebuilds them on request. Adding an item shifts it
 * by an offset, appends its text to one shared buffer and swaps its font and colours for indices
 * into the page's own tables; reading reverses this into a TextRun, PageLine or PageRect. The
 * buffer and tables only grow and keep their order, so a position or index stored in a record
 * stays valid as long as the page does.
 */
#include "report/page.h"

#include "report/reporterror.h"

namespace report {

namespace {
// Fonts and colours are numbered in 16 bits.
constexpr qsizetype TableLimit = 65535;
} // namespace

Page::Page(const QSizeF &paperSize, int number) : m_paperSize(paperSize), m_number(number) {}

quint16 Page::fontIndex(const QFont &font)
{
    // A page has a handful of fonts, mostly placed in runs of one.
    if (!m_fonts.isEmpty() && m_fonts.last() == font)
        return quint16(m_fonts.size() - 1);
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        if (m_fonts.at(i) == font)
            return quint16(i);
    }
    // The current size becomes the new index. At 65535 it still fits 16 bits, so the table can
    // reach 65536 fonts; one more would wrap round to index 0.
    if (m_fonts.size() > TableLimit)
        throw ReportError(QStringLiteral("Fontes demais numa página."));
    m_fonts.append(font);
    return quint16(m_fonts.size() - 1);
}

quint16 Page::colorIndex(const QColor &color)
{
    // An invalid colour, such as the fill of an unfilled rectangle, takes an entry like any other
    // and comes back invalid.
    for (qsizetype i = 0; i < m_colors.size(); ++i) {
        if (m_colors.at(i) == color)
            return quint16(i);
    }
    if (m_colors.size() > TableLimit)
        throw ReportError(QStringLiteral("Cores demais numa página."));
    m_colors.append(color);
    return quint16(m_colors.size() - 1);
}

void Page::add(const PageItem &item, double dx, double dy)
{
    Record record;
    if (const auto *text = std::get_if<TextRun>(&item)) {
        record.kind = Kind::Text;
        const QRectF rect = text->rect.translated(dx, dy);
        record.a = rect.x();
        record.b = rect.y();
        record.c = rect.width();
        record.d = rect.height();
        // Taken before the text is appended: with 12 characters in the buffer, "Total" is recorded
        // as start 12, length 5.
        record.textStart = qint32(m_text.size());
        record.textLength = qint32(text->text.size());
        m_text.append(text->text);
        record.font = fontIndex(text->font);
        record.color = colorIndex(text->color);
        record.alignment = quint16(text->alignment.toInt());
    } else if (const auto *line = std::get_if<PageLine>(&item)) {
        record.kind = Kind::Line;
        const QLineF moved = line->line.translated(dx, dy);
        record.a = moved.x1();
        record.b = moved.y1();
        record.c = moved.x2();
        record.d = moved.y2();
        record.weight = line->weight;
        record.color = colorIndex(line->color);
    } else {
        const auto &box = std::get<PageRect>(item);
        record.kind = Kind::Rect;
        const QRectF rect = box.rect.translated(dx, dy);
        record.a = rect.x();
        record.b = rect.y();
        record.c = rect.width();
        record.d = rect.height();
        record.weight = box.weight;
        record.color = colorIndex(box.color);
        record.fill = colorIndex(box.fill);
    }
    // Pushed last, so an item whose font or colour does not fit its table leaves no record.
    m_records.push_back(record);
    // The list made by items() lacks the new record and must be made again. Callers of items()
    // hold a reference to this same list, so iterators into it do not survive an add.
    if (m_itemsMade) {
        m_items.clear();
        m_itemsMade = false;
    }
}

void Page::addItem(const PageItem &item)
{
    add(item, 0, 0);
}

void Page::addItems(const QList<PageItem> &items, double dx, double dy)
{
    for (const PageItem &item : items)
        add(item, dx, dy);
}

void Page::squeeze()
{
    m_records.shrink_to_fit();
    m_text.squeeze();
}

TextRun Page::textRun(const Record &record) const
{
    return TextRun{QRectF(record.a, record.b, record.c, record.d),
                   m_text.mid(record.textStart, record.textLength), m_fonts.at(record.font),
                   m_colors.at(record.color), Qt::Alignment::fromInt(record.alignment)};
}

PageItem Page::item(int index) const
{
    // at() throws std::out_of_range for an index outside the records; a negative one turns into a
    // huge size_t and ends the same way.
    const Record &record = m_records.at(size_t(index));
    switch (record.kind) {
    case Kind::Text:
        return textRun(record);
    case Kind::Line:
        return PageLine{QLineF(record.a, record.b, record.c, record.d), record.weight,
                        m_colors.at(record.color)};
    case Kind::Rect:
        break;
    }
    return PageRect{QRectF(record.a, record.b, record.c, record.d), record.weight,
                    m_colors.at(record.color), m_colors.at(record.fill)};
}

const QList<PageItem> &Page::items() const
{
    if (!m_itemsMade) {
        // If making an item throws, the flag stays false with a partial list behind it, so each
        // attempt starts from an empty one.
        m_items.clear();
        m_items.reserve(itemCount());
        for (int i = 0; i < itemCount(); ++i)
            m_items.append(item(i));
        m_itemsMade = true;
    }
    return m_items;
}

QList<TextRun> Page::textRuns() const
{
    QList<TextRun> runs;
    for (const Record &record : m_records) {
        if (record.kind == Kind::Text)
            runs.append(textRun(record));
    }
    return runs;
}

// Reads the records and the buffer directly, so it neither looks up fonts nor makes the item list.
QStringList Page::texts() const
{
    QStringList result;
    for (const Record &record : m_records) {
        if (record.kind == Kind::Text)
            result.append(m_text.mid(record.textStart, record.textLength));
    }
    return result;
}

} // namespace report
