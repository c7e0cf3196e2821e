/*
 * Produces a report's pages by feeding rows to a paginator until a page is finished. advance()
 * drives this, calling start() the first time and processRow() while no page is ready; takePage()
 * then removes the finished body and buildPage() sets the page header and footer around it. The
 * state before a row that ends a page is saved, so that a second generator can go on from there.
 * Rows must be laid out in order, because sums and kept strips carry over between them.
 */
#include "pagegenerator_p.h"

#include "bandlayout_p.h"
#include "report/datapipeline.h"
#include "report/report.h"

namespace report {

namespace {

// The paper left for the body: 297 mm less margins of 10 and 10, a header of 20 and a footer of 15
// gives 242.
double bodyHeightOf(const Report &report)
{
    return report.pageSize().height() - report.margins().top() - report.margins().bottom() -
           report.pageHeader()->height() - report.pageFooter()->height();
}

} // namespace

PageGenerator::PageGenerator(Report &report) : m_report(report) {}

// m_started is set, so start() is not called and beforePrint is not emitted again. What start()
// would have found is copied, so `run` must have started. The body height is read from the report
// anew: the pages match only while its page size, margins and header and footer heights are
// unchanged.
PageGenerator::PageGenerator(const PageGenerator &run, const CheckpointRef &from)
    : m_report(run.m_report), m_now(run.m_now), m_rowCount(run.m_rowCount),
      m_blankRun(run.m_blankRun), m_calcs(run.m_calcs), m_started(true), m_recording(false)
{
    if (!from) {
        // From the very start, as start() does, without announcing a new run.
        m_paginator = std::make_unique<Paginator>(bodyHeightOf(m_report));
        if (m_blankRun) {
            m_finished = true;
            m_paginator->finish();
            return;
        }
        if (DataPipeline *pipeline = m_report.pipeline())
            pipeline->first();
        push(BandLayout::layout(*m_report.title(), context(1)));
        return;
    }
    m_partialPage = true;
    m_row = from->row;
    m_lastRow = qMax(0, m_row - 1);
    m_paginator = std::make_unique<Paginator>(bodyHeightOf(m_report), from->paginator);
    m_kept = from->kept;
    m_keptGroup = from->keptGroup;
    m_sums = from->sums;
    // The page open at the checkpoint counts as passed: with 4 pages ended, page 5 was open and
    // the first page handed out is number 6.
    m_pagesOut = from->paginator.pagesEnded + 1;
}

RenderContext PageGenerator::context(int pageNumber) const
{
    RenderContext context;
    context.pipeline = m_report.pipeline();
    context.settings = &m_report.regionalSettings();
    context.pageNumber = pageNumber;
    context.now = m_now;
    context.sums = &m_sums;
    return context;
}

void PageGenerator::start()
{
    m_started = true;
    // One moment for the whole run: every page shows the same emission time,
    // and asking the clock (and the time zone) for each band costs.
    m_now = m_report.printedAt().isValid() ? m_report.printedAt() : QDateTime::currentDateTime();
    Q_EMIT m_report.beforePrint();
    DataPipeline *pipeline = m_report.pipeline();
    // Counted after beforePrint, so what its handlers do to the data is included. Without a
    // pipeline the report runs as one row and prints its detail once.
    m_rowCount = pipeline ? pipeline->recordCount() : 1;
    m_calcs = m_report.sums();
    m_paginator = std::make_unique<Paginator>(bodyHeightOf(m_report));
    if (m_rowCount == 0) {
        m_blankRun = true;
        m_finished = true;
        m_paginator->finish();
        return;
    }
    if (pipeline)
        pipeline->first();
    push(BandLayout::layout(*m_report.title(), context(1)));
}

// Outer groups are compared too, since a new outer value also starts the inner groups: with groups
// by state and city, rows with the same city in different states break both. A neighbour outside
// the data counts as different, so row 0 opens every group and the last row closes them all.
bool PageGenerator::groupBreaks(int groupIndex, int rowA, int rowB) const
{
    if (rowA < 0 || rowB >= m_rowCount)
        return true;
    const DataPipeline *pipeline = m_report.pipeline();
    if (!pipeline)
        return false;
    for (int i = 0; i <= groupIndex; ++i) {
        const QString field = m_report.groups().at(i)->breakField();
        if (pipeline->valueAt(rowA, field) != pipeline->valueAt(rowB, field))
            return true;
    }
    return false;
}

void PageGenerator::push(const QList<Strip> &strips)
{
    if (m_keptGroup >= 0)
        m_kept += strips;
    else
        m_paginator->add(strips, false);
}

PageGenerator::Checkpoint PageGenerator::checkpoint() const
{
    return Checkpoint{m_row, m_paginator->state(), m_kept, m_keptGroup, m_sums};
}

void PageGenerator::processRow()
{
    // The bands of one row see the number of the page open when the row
    // starts, whether they end up on it or on a later one.
    const int pageNumber = m_paginator->pagesEnded() + 1;
    std::optional<Checkpoint> before;
    // Copied before the row touches the sums, the kept strips or the paginator; taken later, the
    // row would count twice when laid out again.
    if (m_recording)
        before = checkpoint();

    DataPipeline *pipeline = m_report.pipeline();
    if (pipeline)
        pipeline->setRecNo(m_row);
    m_lastRow = m_row;
    const auto &groups = m_report.groups();
    const int groupCount = int(groups.size());
    for (int g = 0; g < groupCount; ++g) {
        if (!groupBreaks(g, m_row - 1, m_row))
            continue;
        // Set before the header is pushed, so that the header is kept too. Only the outermost such
        // group is noted; inner ones travel inside its strips.
        if (groups.at(g)->keepTogether() && m_keptGroup < 0)
            m_keptGroup = g;
        push(BandLayout::layout(*groups.at(g)->header(), context(pageNumber)));
    }
    // The group headers above are laid out before this row joins the sums, the detail and the
    // footers below after it.
    BandLayout::accumulate(m_sums, m_calcs, pipeline);
    push(BandLayout::layout(*m_report.detail(), context(pageNumber)));
    // Innermost first, the reverse of the headers, so the footer of a kept group joins m_kept
    // after everything inside it.
    for (int g = groupCount - 1; g >= 0; --g) {
        if (!groupBreaks(g, m_row, m_row + 1))
            continue;
        push(BandLayout::layout(*groups.at(g)->footer(), context(pageNumber)));
        if (m_keptGroup == g) {
            m_keptGroup = -1;
            m_paginator->add(m_kept, true);
            m_kept.clear();
        }
    }
    ++m_row;
    if (m_row >= m_rowCount) {
        push(BandLayout::layout(*m_report.summary(), context(pageNumber)));
        m_finished = true;
        m_paginator->finish();
    }
    // The pages that began while this row was laid out can be made again by
    // laying it out once more.
    if (before && m_paginator->pagesEnded() >= pageNumber)
        m_openPageFrom = std::make_shared<const Checkpoint>(std::move(*before));
}

bool PageGenerator::advance()
{
    if (m_complete)
        return false;
    try {
        if (!m_started)
            start();
        for (;;) {
            while (!m_paginator->hasFinishedPage() && !m_finished)
                processRow();
            if (!m_paginator->hasFinishedPage()) {
                m_complete = true;
                return false;
            }
            if (!m_partialPage)
                return true;
            // The page open at the checkpoint, without its beginning; it
            // counts as passed from the start.
            m_partialPage = false;
            m_paginator->takeFinishedPage();
        }
    } catch (...) {
        // A failing event ends the run; the pages made so far stay.
        m_complete = true;
        throw;
    }
}

Paginator::PageBody PageGenerator::takePage()
{
    Paginator::PageBody body = m_paginator->takeFinishedPage();
    ++m_pagesOut;
    // If row 10 ends page 1 and row 25 ends page 2, page 1 carries null, page 2 the checkpoint of
    // row 10 and page 3 that of row 25. This holds because no row is laid out while a finished
    // page waits.
    m_nextPageFrom = m_openPageFrom;
    m_complete = m_finished && !m_paginator->hasFinishedPage();
    return body;
}

std::optional<PageGenerator::Output> PageGenerator::nextPage()
{
    if (!advance())
        return std::nullopt;
    // Both values are read before takePage(), which moves them on to the following page.
    const CheckpointRef from = m_nextPageFrom;
    const int number = m_pagesOut + 1;
    return Output{buildPage(takePage(), number), from};
}

bool PageGenerator::skipPage()
{
    if (!advance())
        return false;
    // The rows needed for the page are still laid out, so their band events run; only its page
    // header and footer are not.
    takePage();
    return true;
}

Page PageGenerator::buildPage(const Paginator::PageBody &body, int number)
{
    Page page(m_report.pageSize(), number);
    if (!m_blankRun) {
        // The page header and footer see the row laid out last, as they did
        // when the page was first made.
        if (DataPipeline *pipeline = m_report.pipeline())
            pipeline->setRecNo(m_lastRow);
        const QMarginsF margins = m_report.margins();
        const RenderContext pageContext = context(number);
        double y = margins.top();
        for (const Strip &strip : BandLayout::layout(*m_report.pageHeader(), pageContext)) {
            page.addItems(strip.items, margins.left(), y);
            y += strip.height;
        }
        // Placements count from the lower edge of the page header, the same area bodyHeightOf()
        // measures.
        const double bodyTop = margins.top() + m_report.pageHeader()->height();
        for (const Paginator::Placement &placement : body)
            page.addItems(placement.strip.items, margins.left(), bodyTop + placement.y);
        y = m_report.pageSize().height() - margins.bottom() - m_report.pageFooter()->height();
        for (const Strip &strip : BandLayout::layout(*m_report.pageFooter(), pageContext)) {
            page.addItems(strip.items, margins.left(), y);
            y += strip.height;
        }
    }
    page.squeeze();
    return page;
}

} // namespace report
