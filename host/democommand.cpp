/*
 * Prints a short tour of the database the settings name: the company, the server's date and the
 * list of inventories, and with --out also a PDF report of one inventory. The arguments are read
 * in full before the database is opened, so a wrong command line fails before any query. The
 * listing goes out ahead of the report, which needs its folder in place first.
 */
#include "argreader.h"
#include "base/nativepath.h"
#include "commanddatabase.h"
#include "commands.h"
#include "data/u_korva.h"
#include "db/database.h"
#include "db/query.h"
#include "i18n/langdispatcher.h"
#include "reportrunner.h"
#include "reports/sumarioinventariorelatorio.h"

#include <QDir>
#include <QTextStream>
#include <sys/stat.h>

int runDemo(const QStringList &arguments)
{
    // Stays empty without --out, and also with `--out=`; then the listing is all that is produced.
    // A repeated --out replaces the earlier one.
    QString outDir;
    for (ArgReader args(arguments); !args.atEnd();) {
        const QString arg = args.next();
        if (arg == QStringLiteral("--out"))
            outDir = args.value();
        else
            throw UsageError{
                i18n::LangDispatcher::pick(QStringLiteral("demo: argumento inesperado '%1'"),
                                           QStringLiteral("demo: argumento inesperado '%1'"),
                                           QStringLiteral("demo: unexpected argument '%1'"))
                    .arg(arg)};
    }
    // Declared ahead of the query and the report so that it is destroyed after them. The empty
    // file name makes it take the database from the settings.
    CommandDatabase database(
        {}, i18n::LangDispatcher::pick(
                QStringLiteral("demo pede configurações que nomeiem um banco de dados, SQLite "
                               "ou PostgreSQL"),
                QStringLiteral("demo pide una configuración que nombre una base de datos, "
                               "SQLite o PostgreSQL"),
                QStringLiteral("demo needs settings naming a database, SQLite or PostgreSQL")));

    // The first query connects the database by itself from its parameter
    // list, which runs the after-connect steps (role, session, company).
    QTextStream out(stdout);
    const int empresa = EmpresaAtual().toInt();
    out << "Empresa:          " << empresa << " - " << NomeEmpresa(empresa) << '\n';
    out << "Data do servidor: " << DataServidor().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
        << "\n\n";

    db::Query q(QStringLiteral("Data_Base"));
    // decode has no default here, so a situacao other than 0, 1 or 2 comes out as NULL. The join
    // is an inner one: an inventory whose almoxarifado is not in the table is left out of the list
    // and of the count.
    q.setSql({
        QStringLiteral("select i.id_inventario, i.data, i.data_base_estoque,"),
        QStringLiteral(
            "       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') situacao,"),
        QStringLiteral("       a.codigo_almoxarifado || ' - ' || a.nome almoxarifado"),
        QStringLiteral("  from korva_pcp.inventario i, korva_mat.almoxarifado a"),
        QStringLiteral(" where i.codigo_almoxarifado = a.codigo_almoxarifado"),
        QStringLiteral(" order by i.id_inventario"),
    });
    q.open();
    out << "Inventários (" << q.recordCount() << "):\n";
    // A positive width aligns right and a negative one left; the rows below repeat these widths,
    // so change both together.
    out << QStringLiteral("  %1  %2  %3  %4  %5\n")
               .arg(QStringLiteral("Código"), 6)
               .arg(QStringLiteral("Data"), -10)
               .arg(QStringLiteral("Base estoque"), -12)
               .arg(QStringLiteral("Situação"), -10)
               .arg(QStringLiteral("Almoxarifado"));
    for (q.first(); !q.eof(); q.next()) {
        const QDateTime base = q.fieldByName(QStringLiteral("DATA_BASE_ESTOQUE")).asDateTime();
        // The almoxarifado goes in last because each arg() call searches the text built so far: a
        // name holding "%5" would be taken for a marker if another value came after it. A missing
        // stock date becomes an empty text that is still padded to 12, which keeps the columns in
        // line.
        out << QStringLiteral("  %1  %2  %3  %4  %5\n")
                   .arg(q.fieldByName(QStringLiteral("ID_INVENTARIO")).asString(), 6)
                   .arg(q.fieldByName(QStringLiteral("DATA"))
                            .asDateTime()
                            .toString(QStringLiteral("dd/MM/yyyy")),
                        -10)
                   .arg(base.isValid() ? base.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                        -12)
                   .arg(q.fieldByName(QStringLiteral("SITUACAO")).asString(), -10)
                   .arg(q.fieldByName(QStringLiteral("ALMOXARIFADO")).asString());
    }

    // The main demo inventory, valued at product cost, with its boxes.
    if (!outDir.isEmpty()) {
        // Made by its bytes, as the command was given it.
        const QByteArray folder = base::NativePath::encode(outDir);
        // Makes each parent in turn, since mkdir creates one level only: "/a/b/c" gives "/a", then
        // "/a/b", and the call after the loop makes the last. The search starts at 1 to pass over
        // a leading slash.
        for (qsizetype slash = folder.indexOf('/', 1); slash >= 0;
             slash = folder.indexOf('/', slash + 1))
            ::mkdir(folder.left(slash).constData(), 0777);
        ::mkdir(folder.constData(), 0777);
        // The results of mkdir are ignored because a folder that exists already makes it fail too;
        // whether the folder is there now is what counts.
        if (!base::NativePath::isFolder(outDir))
            throw std::runtime_error(
                i18n::LangDispatcher::pick(QStringLiteral("não foi possível criar a pasta %1"),
                                           QStringLiteral("no se pudo crear la carpeta %1"),
                                           QStringLiteral("cannot make the folder %1"))
                    .arg(base::NativePath::readable(outDir))
                    .toStdString());
        SumarioInventarioRelatorio relatorio;
        ReportRequest request;
        // The same number is written out in the PDF's name and in the closing message, so the
        // three change together.
        request.inventory = 1;
        request.basis = ValuationBasis::ProductCost;
        request.boxes = true;
        request.pdf =
            base::NativePath::absolute(outDir) + QStringLiteral("/sumario-inventario-1.pdf");
        const int pages = renderReport(relatorio, request);
        out << "\nRelatório do inventário 1 (custo do produto, com caixas): " << pages
            << (pages == 1 ? " página em " : " páginas em ")
            << base::NativePath::readable(request.pdf) << '\n';
    }
    return 0;
}
