#pragma once

namespace report {
class DataPipeline;
class Report;
} // namespace report

// The two printed layouts of the physical inventory summary, A4 landscape,
// measures in millimetres. Both list one line per row of the report pipeline,
// close each inventory product with a footer holding its counted boxes in six
// columns (over the box pipeline), sum the columns in the summary, and carry a
// page header and footer on every page.

// "ppReport": quantities only (valuation basis 4). Weights with two decimals;
// a product group that would be split moves to the next page.
void buildLayoutQuantidades(report::Report &ppReport, report::DataPipeline *pipelineRelatorio,
                            report::DataPipeline *pipelineCaixas);

// "ppReportValor": quantities, unit value and values (bases 0 to 3). Weights
// with three decimals; product groups may split across pages.
void buildLayoutValor(report::Report &ppReportValor, report::DataPipeline *pipelineRelatorio,
                      report::DataPipeline *pipelineCaixas);
