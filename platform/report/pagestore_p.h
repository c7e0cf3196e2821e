#pragma once

#include "pagegenerator_p.h"
#include "report/page.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace report {

class Report;

// The pages of one run as a viewer asks for them: made in order by the run's
// generator, the most recently used few kept, any other one made again on
// demand from the nearest point of the run noted before it. What it holds
// grows with the pages only by one small note every few pages.
//
// The pages made again come from a second generator that stays where it
// stopped, so paging on from a page made again lays out one page each; the
// pages it passes on its way to a page asked for are kept as far as the
// cache holds them, so paging back costs about one page each too.
class PageStore
{
public:
    PageStore(Report &report, int cacheSize, int pagesPerCheckpoint);

    // The next page of the run, not kept; nothing once every page exists.
    std::optional<Page> generateNextPage();
    bool isComplete() const { return m_generator.isComplete(); }
    int pageCount() const { return m_generator.pageCount(); }

    // Page `index` (from 0) of the pages generated so far: from the cache, or
    // made again. Throws what the band events throw on the way.
    Page page(int index);
    // Keeps a page just generated among the recently used ones.
    void keep(Page page);
    int keptPageCount() const { return int(m_cache.size()); }

    void setCacheSize(int pages);
    // Applies to the pages generated from now on.
    void setPagesPerCheckpoint(int pages) { m_pagesPerCheckpoint = qMax(1, pages); }

private:
    void note(int number, const PageGenerator::CheckpointRef &from);
    // The number of the page the nearest checkpoint at or before `number` is for.
    const std::pair<int, PageGenerator::CheckpointRef> &checkpointFor(int number) const;

    PageGenerator m_generator;
    int m_cacheSize;
    int m_pagesPerCheckpoint;
    // Where pages begin, by page number: the first, then one every
    // m_pagesPerCheckpoint pages or more.
    std::vector<std::pair<int, PageGenerator::CheckpointRef>> m_checkpoints;
    // The kept pages, the most recently used last.
    std::vector<Page> m_cache;
    // Makes pages again; its next page is m_reader->pageCount() + 1.
    std::unique_ptr<PageGenerator> m_reader;
};

} // namespace report
