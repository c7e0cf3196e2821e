#pragma once

#include "paginator_p.h"
#include "report/page.h"
#include "report/rendercontext.h"
#include "strip_p.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <memory>
#include <optional>

namespace report {

class DBCalc;
class Report;

// Walks a report's pipeline and lays its bands out into pages, one page per
// call, so that the first pages can be shown while the rest are still to
// come. It keeps no page: each one is handed out as it is finished, with the
// point of the run it can be made again from.
class PageGenerator
{
public:
    // Where a run stood before one of its rows, with what it needs to go on
    // from there. The strips already placed on the page open at that point
    // are left out: going on from here makes the pages after that one. Every
    // page that begins while the same row is laid out shares one checkpoint,
    // however many pages the row fills.
    struct Checkpoint
    {
        int row = 0; // the row laid out next
        Paginator::State paginator;
        QList<Strip> kept; // the open group that keeps together, so far
        int keptGroup = -1;
        QHash<const DBCalc *, numeric::Decimal> sums;
    };
    // Null stands for the start of the run.
    using CheckpointRef = std::shared_ptr<const Checkpoint>;

    struct Output
    {
        Page page;
        CheckpointRef from; // where this page begins
    };

    // A run from the start.
    explicit PageGenerator(Report &report);
    // The pages of `run` made again, going on from `from` (where one of its
    // pages begins, as nextPage() told): the band events of the rows from
    // there run once more. Its first page is the first one that begins there.
    PageGenerator(const PageGenerator &run, const CheckpointRef &from);

    // The next page of the run; nothing once every page exists. An exception
    // from a band event passes through and ends the run.
    std::optional<Output> nextPage();
    // Lays the next page out without building it; false when there was none.
    bool skipPage();
    bool isComplete() const { return m_complete; }
    int pageCount() const { return m_pagesOut; } // pages handed out or skipped so far

private:
    bool advance();
    Paginator::PageBody takePage();
    void start();
    void processRow();
    void push(const QList<Strip> &strips);
    bool groupBreaks(int groupIndex, int rowA, int rowB) const;
    Page buildPage(const Paginator::PageBody &body, int number);
    Checkpoint checkpoint() const;
    RenderContext context(int pageNumber) const;

    Report &m_report;
    // The run as a whole: set when it starts, the same for every page.
    QDateTime m_now; // the emission time on the pages
    int m_rowCount = 0;
    bool m_blankRun = false;
    QList<const DBCalc *> m_calcs;

    // Where the run stands.
    bool m_started = false;
    bool m_complete = false;
    bool m_finished = false;    // every row and the summary are in the paginator
    bool m_recording = true;    // notes where pages begin; off when making pages again
    bool m_partialPage = false; // the next page ended lacks what was placed before the checkpoint
    int m_row = 0;
    int m_lastRow = 0; // the pipeline's row while the pages in the paginator are built
    std::unique_ptr<Paginator> m_paginator;
    QList<Strip> m_kept;
    int m_keptGroup = -1; // outermost open group that keeps together
    QHash<const DBCalc *, numeric::Decimal> m_sums;
    int m_pagesOut = 0;
    CheckpointRef m_nextPageFrom; // where the next page handed out begins
    CheckpointRef m_openPageFrom; // where the page after the ended ones begins
};

} // namespace report
