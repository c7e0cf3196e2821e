#include "pagegenerator_p.h"

#include "bandlayout_p.h"
#include "report/datapipeline.h"
#include "report/report.h"

namespace report {

PageGenerator::PageGenerator(Report &report) : m_report(report) {}

RenderContext PageGenerator::context() const
{
    RenderContext context;
    context.pipeline = m_report.pipeline();
    context.settings = &m_report.regionalSettings();
    context.pageNumber = int(m_pages.size()) + 1;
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
    m_rowCount = pipeline ? pipeline->recordCount() : 1;
    m_calcs = m_report.sums();
    const QSizeF page = m_report.pageSize();
    const QMarginsF margins = m_report.margins();
    m_paginator = std::make_unique<Paginator>(page.height() - margins.top() - margins.bottom() -
                                              m_report.pageHeader()->height() -
                                              m_report.pageFooter()->height());
    if (m_rowCount == 0) {
        m_blankRun = true;
        m_finished = true;
        m_paginator->finish();
        return;
    }
    if (pipeline)
        pipeline->first();
    push(BandLayout::layout(*m_report.title(), context()));
}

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

void PageGenerator::processRow()
{
    DataPipeline *pipeline = m_report.pipeline();
    if (pipeline)
        pipeline->setRecNo(m_row);
    const auto &groups = m_report.groups();
    const int groupCount = int(groups.size());
    for (int g = 0; g < groupCount; ++g) {
        if (!groupBreaks(g, m_row - 1, m_row))
            continue;
        if (groups.at(g)->keepTogether() && m_keptGroup < 0)
            m_keptGroup = g;
        push(BandLayout::layout(*groups.at(g)->header(), context()));
    }
    BandLayout::accumulate(m_sums, m_calcs, pipeline);
    push(BandLayout::layout(*m_report.detail(), context()));
    for (int g = groupCount - 1; g >= 0; --g) {
        if (!groupBreaks(g, m_row, m_row + 1))
            continue;
        push(BandLayout::layout(*groups.at(g)->footer(), context()));
        if (m_keptGroup == g) {
            m_keptGroup = -1;
            m_paginator->add(m_kept, true);
            m_kept.clear();
        }
    }
    ++m_row;
    if (m_row >= m_rowCount) {
        push(BandLayout::layout(*m_report.summary(), context()));
        m_finished = true;
        m_paginator->finish();
    }
}

bool PageGenerator::generateNextPage()
{
    if (m_complete)
        return false;
    try {
        if (!m_started)
            start();
        while (!m_paginator->hasFinishedPage() && !m_finished)
            processRow();
    } catch (...) {
        // A failing event ends the run; the pages made so far stay.
        m_complete = true;
        throw;
    }
    if (m_paginator->hasFinishedPage())
        buildPage(m_paginator->takeFinishedPage());
    m_complete = m_finished && !m_paginator->hasFinishedPage();
    return true;
}

void PageGenerator::buildPage(const Paginator::PageBody &body)
{
    Page page(m_report.pageSize(), int(m_pages.size()) + 1);
    if (!m_blankRun) {
        const QMarginsF margins = m_report.margins();
        const RenderContext pageContext = context();
        double y = margins.top();
        for (const Strip &strip : BandLayout::layout(*m_report.pageHeader(), pageContext)) {
            page.addItems(strip.items, margins.left(), y);
            y += strip.height;
        }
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
    m_pages.append(std::move(page));
}

} // namespace report
