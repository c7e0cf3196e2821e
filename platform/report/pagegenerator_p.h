#pragma once

#include "paginator_p.h"
#include "report/page.h"
#include "report/rendercontext.h"
#include "strip_p.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <memory>

namespace report {

class DBCalc;
class Report;

// Walks a report's pipeline and lays its bands out into pages, one page per
// call, so that the first pages can be shown while the rest are still to come.
class PageGenerator
{
public:
    explicit PageGenerator(Report &report);

    // Returns false when there was no page left to generate. An exception from
    // a band event passes through and ends the run.
    bool generateNextPage();
    bool isComplete() const { return m_complete; }
    const QList<Page> &pages() const { return m_pages; }

private:
    void start();
    void processRow();
    void push(const QList<Strip> &strips);
    bool groupBreaks(int groupIndex, int rowA, int rowB) const;
    void buildPage(const Paginator::PageBody &body);
    RenderContext context() const;

    Report &m_report;
    bool m_started = false;
    bool m_complete = false;
    bool m_finished = false; // every row and the summary are in the paginator
    bool m_blankRun = false;
    int m_row = 0;
    int m_rowCount = 0;
    std::unique_ptr<Paginator> m_paginator;
    QList<Strip> m_kept;
    int m_keptGroup = -1; // outermost open group that keeps together
    QList<const DBCalc *> m_calcs;
    QHash<const DBCalc *, numeric::Decimal> m_sums;
    QList<Page> m_pages;
    QDateTime m_now; // when the run started
};

} // namespace report
