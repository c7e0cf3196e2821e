#pragma once

#include "report/page.h"

namespace report {

// Where a run's pages go as they are finished: a PDF file, a printer, a
// counter. A sink gets every page once, in order, and owns it from then on;
// the report keeps none of them.
class PageSink
{
public:
    PageSink() = default;
    virtual ~PageSink();
    PageSink(const PageSink &) = delete;
    PageSink &operator=(const PageSink &) = delete;

    // Page numbers count from 1. Throws ReportError when the page cannot be
    // taken (a file that cannot be written); the run then ends.
    virtual void addPage(Page page) = 0;
};

} // namespace report
