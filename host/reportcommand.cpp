/*
 * Reads the report command's arguments into a ReportRequest and writes the physical inventory
 * summary as a PDF, a workbook or both. The arguments are checked before the database is opened,
 * so a mistake in them ends the run early. One report object then goes through the rest: its
 * inventory is looked up for a warning, renderReport or openReport opens it for the request, and
 * the workbook is written from it last. That order matters, because the workbook step does not
 * open the report itself.
 */
#include "argreader.h"
#include "base/nativepath.h"
#include "commanddatabase.h"
#include "commands.h"
#include "db/query.h"
#include "i18n/langdispatcher.h"
#include "reportprogress.h"
#include "reportrunner.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/sumarioplanilha.h"

#include <QTextStream>
#include <cmath>

using i18n::LangDispatcher;

// Returns 0 even when the inventory does not exist, as that is only a warning. A bad argument
// leaves as UsageError and a refused request as openReport's std::runtime_error; neither is caught
// here.
int runReport(const QStringList &arguments)
{
    QString dbFile;
    ReportRequest request;
    QString xlsx;
    // Kept apart from the number: request.inventory starts at 0, so its value cannot tell
    // "--inventory 0" from no option at all.
    bool haveInventory = false;
    QString inventoryText;
    // An option given twice is not refused; the later value replaces the earlier one.
    for (ArgReader args(arguments); !args.atEnd();) {
        const QString arg = args.next();
        if (arg == QStringLiteral("--db")) {
            dbFile = args.value();
        } else if (arg == QStringLiteral("--inventory")) {
            bool ok = false;
            // The text is kept so that the warnings repeat the number as it was typed, not as a
            // double would be formatted.
            inventoryText = args.value();
            // Any number passes here, "12.5" included; whether it is whole is tested further down
            // and gives a warning, not a usage error.
            request.inventory = inventoryText.toDouble(&ok);
            if (!ok)
                throw UsageError{LangDispatcher::pick(
                    QStringLiteral("--inventory pede o número do inventário"),
                    QStringLiteral("--inventory pide el número del inventario"),
                    QStringLiteral("--inventory takes the inventory's number"))};
            haveInventory = true;
        } else if (arg == QStringLiteral("--basis")) {
            bool ok = false;
            const int basis = args.value().toInt(&ok);
            // The range is tested on the int, before the cast, so 5 or -1 never becomes a
            // ValuationBasis. Without --basis the request keeps QuantitiesOnly.
            if (!ok || !isValuationBasis(basis))
                throw UsageError{LangDispatcher::pick(
                    QStringLiteral("--basis pede de 0 a 4 (0 custo do produto, 1 custo médio "
                                   "ponderado, 2 tabela de preço de estoque, 3 última entrada, "
                                   "4 só quantidades)"),
                    QStringLiteral("--basis pide de 0 a 4 (0 costo del producto, 1 costo "
                                   "promedio ponderado, 2 tabla de precios de existencias, "
                                   "3 última entrada, 4 solo cantidades)"),
                    QStringLiteral("--basis takes 0 to 4 (0 product cost, 1 weighted average "
                                   "cost, 2 stock price table, 3 last entry, 4 quantities "
                                   "only)"))};
            request.basis = static_cast<ValuationBasis>(basis);
        } else if (arg == QStringLiteral("--price-table")) {
            // Accepted with any basis, but openReport looks the table up only for StockPriceTable.
            request.priceTable = args.value();
        } else if (arg == QStringLiteral("--boxes")) {
            request.boxes = true;
        } else if (arg == QStringLiteral("--pdf")) {
            request.pdf = args.value();
        } else if (arg == QStringLiteral("--xlsx")) {
            xlsx = args.value();
        } else {
            throw UsageError{
                LangDispatcher::pick(QStringLiteral("report: argumento inesperado '%1'"),
                                     QStringLiteral("report: argumento inesperado '%1'"),
                                     QStringLiteral("report: unexpected argument '%1'"))
                    .arg(arg)};
        }
    }
    // One output is enough and both may be given. An empty file name counts as not given.
    if (!haveInventory || (request.pdf.isEmpty() && xlsx.isEmpty()))
        throw UsageError{LangDispatcher::pick(
            QStringLiteral("report pede --inventory N e --pdf ARQUIVO ou --xlsx ARQUIVO"),
            QStringLiteral("report pide --inventory N y --pdf ARCHIVO o --xlsx ARCHIVO"),
            QStringLiteral("report needs --inventory N and --pdf OUT or --xlsx OUT"))};

    // Declared before the report object, so it is destroyed after it.
    const CommandDatabase database(
        dbFile, LangDispatcher::pick(
                    QStringLiteral("report pede --db ARQUIVO ou configurações que nomeiem um "
                                   "banco de dados"),
                    QStringLiteral("report pide --db ARCHIVO o una configuración que nombre "
                                   "una base de datos"),
                    QStringLiteral("report needs --db FILE or settings naming a database")));
    SumarioInventarioRelatorio relatorio;
    // An inventory that is not there still gives its one empty page, as the
    // form's preview does; the command says why it is empty.
    if (!std::isfinite(request.inventory) || std::trunc(request.inventory) != request.inventory) {
        // 12.5 comes here because trunc gives 12. Infinity equals its own trunc, which is why
        // isfinite is tested too. The inventory is not looked up in this case, but the run goes
        // on.
        QTextStream(stderr)
            << LangDispatcher::pick(
                   QStringLiteral(
                       "sumario-inventario: aviso: o inventário %1 não é um número inteiro; "
                       "a página sai vazia\n"),
                   QStringLiteral(
                       "sumario-inventario: aviso: el inventario %1 no es un número entero; "
                       "la página sale vacía\n"),
                   QStringLiteral("sumario-inventario: warning: the inventory %1 is not a whole "
                                  "number; the page is empty\n"))
                   .arg(inventoryText);
    } else {
        // Opened here only to learn whether the inventory exists; the report is opened below
        // whatever the answer.
        relatorio.abreInventario(request.inventory);
        if (relatorio.Q_Inventario->isEmpty())
            QTextStream(stderr)
                << LangDispatcher::pick(
                       QStringLiteral(
                           "sumario-inventario: aviso: o inventário %1 não existe; a página "
                           "sai vazia\n"),
                       QStringLiteral(
                           "sumario-inventario: aviso: el inventario %1 no existe; la página "
                           "sale vacía\n"),
                       QStringLiteral(
                           "sumario-inventario: warning: the inventory %1 does not exist; "
                           "the page is empty\n"))
                       .arg(inventoryText);
    }
    if (!request.pdf.isEmpty()) {
        // Progress on the stream of the command's status, on a terminal only.
        ReportProgress progress = ReportProgress::forTerminal(stdout);
        // The callback refers to progress, which ends with this block, while request lives on. It
        // may be called only from renderReport here, not by anything after the block.
        request.onPage = [&progress](int pages, int productsDone, int products) {
            progress.page(pages, productsDone, products);
        };
        progress.start();
        const int pages = renderReport(relatorio, request);
        // Ends the progress line before the status is printed, as both go to stdout.
        progress.finish();
        QTextStream(stdout) << pages << (pages == 1 ? " page" : " pages") << " written to "
                            << base::NativePath::readable(base::NativePath::absolute(request.pdf))
                            << '\n';
    } else {
        // renderReport opens the report itself; with a workbook alone it has to be done here, with
        // the same refusals.
        openReport(relatorio, request);
    }
    if (!xlsx.isEmpty()) {
        // Comes after the PDF, so a failure here leaves a finished PDF in place.
        SumarioPlanilha::grava(relatorio, {request.basis, request.priceTable, request.boxes}, xlsx);
        QTextStream(stdout) << "workbook written to "
                            << base::NativePath::readable(base::NativePath::absolute(xlsx)) << '\n';
    }
    return 0;
}
