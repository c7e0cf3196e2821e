#include "report/subreport.h"

#include "report/report.h"

namespace report {

SubReport::SubReport(const QString &name) : Element(name), m_report(std::make_unique<Report>()) {}

SubReport::~SubReport() = default;

double SubReport::render(const RenderContext &, QList<PageItem> &) const
{
    // The band layout places the child report's lines itself.
    return designedBottom();
}

} // namespace report
