/*
 * Checks a report request, opens the report for it and exports its pages to PDF, telling the
 * caller how far it has got. renderReport starts with openReport, so both refuse the same
 * requests, by exception and before any page is made. The report object belongs to the caller, who
 * can go on using it after either call.
 */
#include "reportrunner.h"

#include "i18n/langdispatcher.h"
#include "report/datapipeline.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"

#include <QScopeGuard>
#include <stdexcept>

using i18n::LangDispatcher;

namespace {

// Being noreturn, it lets the code after a check rely on that check having passed.
[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

void openReport(SumarioInventarioRelatorio &relatorio, const ReportRequest &request)
{
    // The enum can hold a number outside its names through a cast, so the basis is tested here for
    // every caller.
    if (!isValuationBasis(static_cast<int>(request.basis)))
        refuse(LangDispatcher::pick(QStringLiteral("a base de valorização é um número de 0 a 4"),
                                    QStringLiteral("la base de valoración es un número de 0 a 4"),
                                    QStringLiteral("the valuation basis is a number from 0 to 4")));
    // Stays 0 for the other bases, even when a price table was given.
    double sequencial = 0;
    if (request.basis == ValuationBasis::StockPriceTable) {
        if (request.priceTable.isEmpty())
            refuse(LangDispatcher::pick(QStringLiteral("Informe a Tabela de Preço!"),
                                        QStringLiteral("¡Informe la Tabla de Precios!"),
                                        QStringLiteral("Enter the price table!")));
        const SumarioInventarioRelatorio::TabelaPreco tabela =
            SumarioInventarioRelatorio::tabelaPreco(request.priceTable);
        if (!tabela.emUso())
            refuse(LangDispatcher::pick(
                QStringLiteral("Tabela de Preço não cadastrada ou está cancelada!"),
                QStringLiteral("¡Tabla de Precios no registrada o cancelada!"),
                QStringLiteral("The price table is not registered or is cancelled!")));
        // The report is opened with the table's sequential, not with the number typed.
        sequencial = tabela.sequencial.toDouble();
    }

    // Holds a copy of the flag, since the function stays in the report object after the request
    // may be gone.
    relatorio.caixasMarcadas = [boxes = request.boxes] { return boxes; };
    relatorio.abreRelatorio(request.inventory, request.basis, sequencial);
}

int renderReport(SumarioInventarioRelatorio &relatorio, const ReportRequest &request)
{
    openReport(relatorio, request);
    report::Report *layout = relatorio.layout(request.basis);

    // Pages are counted as they come: the products done are those before the
    // row the report stands on when a page is finished.
    int pages = 0;
    const report::DataPipeline *rows = layout->pipeline();
    const int products = rows ? rows->recordCount() : 0;
    QMetaObject::Connection progress;
    if (request.onPage) {
        progress = QObject::connect(
            layout, &report::Report::pageGenerated, layout,
            [&] {
                ++pages;
                // With 40 products and the report on row number 12, 12 are done; a complete report
                // gives 40, and a negative row number gives 0.
                const int done =
                    layout->isComplete() ? products : qMax(0, rows ? rows->recNo() : 0);
                request.onPage(pages, done, products);
            },
            Qt::DirectConnection);
    }
    // The slot refers to locals of this function, but the layout outlives the call. The guard cuts
    // the connection on return and on an exception, or a later page would reach dead variables.
    // Without a callback the connection is empty and disconnecting does nothing.
    const auto disconnect = qScopeGuard([&progress] { QObject::disconnect(progress); });

    // The file replaces the target only once complete, from a temporary of
    // its own: a failed or killed run leaves the target as it was.
    layout->exportPdf(request.pdf);
    if (request.onPage)
        request.onPage(pages, products, products);
    return layout->pageCount();
}
