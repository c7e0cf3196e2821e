#pragma once

#include "report/element.h"

#include <memory>

namespace report {

class Report;

// A child report printed inside a band, over its own pipeline: its title,
// column header, details in columns (across, then down), column footer and
// summary. The band grows to hold it; its lines flow over pages like bands.
class SubReport : public Element
{
public:
    explicit SubReport(const QString &name = {});
    ~SubReport() override;

    Report *report() const { return m_report.get(); }

    double render(const RenderContext &context, QList<PageItem> &out) const override;

private:
    std::unique_ptr<Report> m_report;
};

} // namespace report
