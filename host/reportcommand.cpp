#include "argreader.h"
#include "base/nativepath.h"
#include "commanddatabase.h"
#include "commands.h"
#include "reportprogress.h"
#include "reportrunner.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/sumarioplanilha.h"

#include <QTextStream>

int runReport(const QStringList &arguments)
{
    QString dbFile;
    ReportRequest request;
    QString xlsx;
    bool haveInventory = false;
    for (ArgReader args(arguments); !args.atEnd();) {
        const QString arg = args.next();
        if (arg == QStringLiteral("--db")) {
            dbFile = args.value();
        } else if (arg == QStringLiteral("--inventory")) {
            bool ok = false;
            request.inventory = args.value().toDouble(&ok);
            if (!ok)
                throw UsageError{QStringLiteral("--inventory takes a number")};
            haveInventory = true;
        } else if (arg == QStringLiteral("--basis")) {
            bool ok = false;
            const int basis = args.value().toInt(&ok);
            if (!ok || !isValuationBasis(basis))
                throw UsageError{QStringLiteral("--basis takes 0 to 4 (0 product cost, 1 average "
                                                "cost, 2 price table, 3 last entry, 4 quantities "
                                                "only)")};
            request.basis = static_cast<ValuationBasis>(basis);
        } else if (arg == QStringLiteral("--price-table")) {
            request.priceTable = args.value();
        } else if (arg == QStringLiteral("--boxes")) {
            request.boxes = true;
        } else if (arg == QStringLiteral("--pdf")) {
            request.pdf = args.value();
        } else if (arg == QStringLiteral("--xlsx")) {
            xlsx = args.value();
        } else {
            throw UsageError{QStringLiteral("report: unexpected argument '%1'").arg(arg)};
        }
    }
    if (!haveInventory || (request.pdf.isEmpty() && xlsx.isEmpty()))
        throw UsageError{QStringLiteral("report needs --inventory N and --pdf OUT or --xlsx OUT")};

    const CommandDatabase database(
        dbFile, QStringLiteral("report needs --db FILE or settings naming a database"));
    SumarioInventarioRelatorio relatorio;
    if (!request.pdf.isEmpty()) {
        // Progress on the stream of the command's status, on a terminal only.
        ReportProgress progress = ReportProgress::forTerminal(stdout);
        request.onPage = [&progress](int pages, int productsDone, int products) {
            progress.page(pages, productsDone, products);
        };
        progress.start();
        const int pages = renderReport(relatorio, request);
        progress.finish();
        QTextStream(stdout) << pages << (pages == 1 ? " page" : " pages") << " written to "
                            << base::NativePath::readable(base::NativePath::absolute(request.pdf))
                            << '\n';
    } else {
        openReport(relatorio, request);
    }
    if (!xlsx.isEmpty()) {
        SumarioPlanilha::grava(relatorio, {request.basis, request.priceTable, request.boxes}, xlsx);
        QTextStream(stdout) << "workbook written to "
                            << base::NativePath::readable(base::NativePath::absolute(xlsx)) << '\n';
    }
    return 0;
}
