/*
 * Keeps a single status line up to date by returning to its start and writing over it. Calls come
 * in the order start, page as often as needed, then finish; page stores the newest counts even
 * when it writes nothing, and finish prints them. An open-line flag tells the destructor whether a
 * line break is still owed.
 */
#include "reportprogress.h"

#include <unistd.h>

namespace {

// Fast enough to look alive, slow enough to cost nothing.
constexpr qint64 kIntervalMs = 200;

} // namespace

ReportProgress::ReportProgress(FILE *stream, bool shown) : m_stream(stream), m_shown(shown)
{
    // The clock runs from construction, so the time shown includes the reading of the rows.
    m_started.start();
}

ReportProgress::~ReportProgress()
{
    if (m_open) {
        std::fputc('\n', m_stream);
        std::fflush(m_stream);
    }
}

ReportProgress ReportProgress::forTerminal(FILE *stream)
{
    return ReportProgress(stream, isatty(fileno(stream)) == 1);
}

void ReportProgress::start()
{
    if (m_shown)
        write(QStringLiteral("reading the report's rows..."));
}

void ReportProgress::page(int pages, int productsDone, int products)
{
    m_pages = pages;
    m_productsDone = productsDone;
    m_products = products;
    if (!m_shown)
        return;
    const qint64 now = m_started.elapsed();
    // The initial -1 lets the first page through at once. After a write at 1000 ms, a page at 1150
    // ms is skipped and one at 1200 ms is written.
    if (m_lastWrite >= 0 && now - m_lastWrite < kIntervalMs)
        return;
    m_lastWrite = now;
    write(text(pages, productsDone, products, now));
}

void ReportProgress::finish()
{
    if (!m_shown)
        return;
    // Bypasses the interval, so the last counts appear even if their page was skipped.
    write(text(m_pages, m_productsDone, m_products, m_started.elapsed()));
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
    m_open = false;
}

QString ReportProgress::text(int pages, int productsDone, int products, qint64 elapsedMs)
{
    // 125,000 ms gives 125 seconds and is shown as 2:05. Minutes are not split into hours: 3,725
    // seconds reads 62:05.
    const qint64 seconds = elapsedMs / 1000;
    return QStringLiteral("%1 %2, %3 of %4 products, %5:%6")
        .arg(pages)
        .arg(pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
        .arg(productsDone)
        .arg(products)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void ReportProgress::write(const QString &line)
{
    QByteArray bytes = '\r' + line.toUtf8();
    // If the last line had 40 characters and this one has 34, six blanks cover the remainder.
    // Characters are counted and not UTF-8 bytes, since the width on screen is what matters.
    if (line.size() < m_width)
        bytes += QByteArray(m_width - line.size(), ' ');
    m_width = line.size();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_stream);
    std::fflush(m_stream);
    m_open = true;
}
