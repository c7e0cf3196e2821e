/*
 * Serves the pages of a run from a small cache or by laying them out again. generateNextPage()
 * advances the main generator and notes where some pages begin; page() looks in the cache, then
 * lets a second generator run from the nearest note up to the page wanted. The main generator is
 * never moved back, so looking at old pages does not disturb the run.
 */
#include "pagestore_p.h"

#include "report/reporterror.h"

#include <algorithm>

namespace report {

PageStore::PageStore(Report &report, int cacheSize, int pagesPerCheckpoint)
    : m_generator(report), m_cacheSize(qMax(0, cacheSize)),
      m_pagesPerCheckpoint(qMax(1, pagesPerCheckpoint))
{}

std::optional<Page> PageStore::generateNextPage()
{
    std::optional<PageGenerator::Output> out = m_generator.nextPage();
    if (!out)
        return std::nullopt;
    note(out->page.number(), out->from);
    return std::move(out->page);
}

void PageStore::note(int number, const PageGenerator::CheckpointRef &from)
{
    if (!m_checkpoints.empty()) {
        const auto &[lastNumber, last] = m_checkpoints.back();
        // Pages that begin in the same row share its checkpoint.
        if (last == from || number - lastNumber < m_pagesPerCheckpoint)
            return;
    }
    // With 10 pages per checkpoint, page 1 is noted, 2 to 10 are not, and 11 is next. Numbers
    // arrive in rising order, which the search in checkpointFor() relies on.
    m_checkpoints.emplace_back(number, from);
}

const std::pair<int, PageGenerator::CheckpointRef> &PageStore::checkpointFor(int number) const
{
    // Finds the first note past the page and steps back one: with notes for 1, 11 and 21, page 15
    // gets that of 11.
    const auto after = std::upper_bound(
        m_checkpoints.begin(), m_checkpoints.end(), number,
        [](int wanted, const auto &checkpoint) { return wanted < checkpoint.first; });
    Q_ASSERT(after != m_checkpoints.begin());
    return *std::prev(after);
}

Page PageStore::page(int index)
{
    const int number = index + 1;
    Q_ASSERT(number >= 1 && number <= pageCount());
    if (number < 1 || number > pageCount())
        return {};
    const auto cached = std::find_if(m_cache.begin(), m_cache.end(), [number](const Page &page) {
        return page.number() == number;
    });
    if (cached != m_cache.end()) {
        std::rotate(cached, cached + 1, m_cache.end());
        return m_cache.back();
    }
    // Go on with the pages made again last when they have not passed the
    // page yet and are at least as near to it as its checkpoint.
    const auto &[checkpointPage, checkpoint] = checkpointFor(number);
    // For page 15 with a note at 11, a reader that has passed 12 pages goes on with 13; one at 5
    // is too far back and one at 15 too far on, so both are replaced.
    if (!m_reader || m_reader->pageCount() >= number || m_reader->pageCount() + 1 < checkpointPage)
        m_reader = std::make_unique<PageGenerator>(m_generator, checkpoint);
    // The pages just before it are built too when the cache can hold them.
    const int buildFrom = number - qMax(1, m_cacheSize) + 1;
    try {
        for (;;) {
            const int next = m_reader->pageCount() + 1;
            if (next < buildFrom) {
                if (!m_reader->skipPage())
                    break;
                continue;
            }
            std::optional<PageGenerator::Output> made = m_reader->nextPage();
            if (!made)
                break;
            if (next == number) {
                keep(made->page);
                return std::move(made->page);
            }
            keep(std::move(made->page));
        }
    } catch (...) {
        // A generator that threw is complete and yields no more pages, so the next request must
        // start a new one.
        m_reader.reset();
        throw;
    }
    m_reader.reset();
    throw ReportError(QStringLiteral("Não foi possível refazer a página %1.").arg(number));
}

void PageStore::setCacheSize(int pages)
{
    m_cacheSize = qMax(0, pages);
    if (int(m_cache.size()) > m_cacheSize)
        m_cache.erase(m_cache.begin(), m_cache.end() - m_cacheSize);
}

void PageStore::keep(Page page)
{
    if (m_cacheSize == 0)
        return;
    const auto same = std::find_if(m_cache.begin(), m_cache.end(), [&page](const Page &kept) {
        return kept.number() == page.number();
    });
    // Replacing a page of the same number frees its own place, so no other page has to go.
    if (same != m_cache.end())
        m_cache.erase(same);
    else if (int(m_cache.size()) >= m_cacheSize)
        m_cache.erase(m_cache.begin());
    m_cache.push_back(std::move(page));
}

} // namespace report
