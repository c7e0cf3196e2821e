#pragma once

#include "reports/valuationbasis.h"

#include <QString>

#include <functional>

class SumarioInventarioRelatorio;

// Renders the physical inventory summary headless, as the report form runs
// it: the price table number resolves to its sequential as the form does, the
// form's refusals keep its message texts, and the PDF appears only when
// complete (written beside its name first, then moved into place).
struct ReportRequest
{
    double inventory = 0;
    ValuationBasis basis = ValuationBasis::QuantitiesOnly;
    QString priceTable; // the table number as typed; empty for none
    bool boxes = false;
    QString pdf;
    // Told after each page (pages generated so far, products done, products
    // in all) and once more when the PDF is complete, all products done.
    std::function<void(int pages, int productsDone, int products)> onPage;
};

// Opens the report's queries for the request as a run does, refusing as
// renderReport does; nothing is written.
void openReport(SumarioInventarioRelatorio &relatorio, const ReportRequest &request);

// Returns the number of pages written. Throws std::runtime_error with the
// form's message for a refused request, db::DbError for database errors.
int renderReport(SumarioInventarioRelatorio &relatorio, const ReportRequest &request);
