// bench_report: times the physical inventory summary on the large demo
// database and compares it with the SQL it needs and with a reference script
// that draws the same layout with ReportLab.
//
//   bench_report [--db FILE] [--inventory N] [--basis N] [--python EXE]
//                [--script FILE] [--extension FILE] [--keep DIR] [--repeat N]
//                [--server postgres --pg-database NAME [--pg-host H] [--pg-port N]
//                 [--pg-user U]]
//
// The database is generated first when FILE does not exist. The PDF run is a
// child process of this program (--mode pdf), so that its peak memory is its
// own. With --server postgres the same measures also run on the large plant in
// a PostgreSQL database (written there first when it holds no plant), and one
// table shows both back ends.

#include "db/database.h"
#include "db/oracletranslator.h"
#include "db/query.h"
#include "db/sqlitedialect.h"
#include "regional/regionalsettings.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/postgressetup.h"
#include "server/server.h"
#include "stopwatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    QString mode = QStringLiteral("all");
    QString db = QStringLiteral("out/bench-large.db");
    int inventory = 5;
    ValuationBasis basis = ValuationBasis::ProductCost;
    QString python = QStringLiteral("/usr/bin/python3");
    QString script = QStringLiteral(BENCH_SCRIPT_PATH);
    QString extension = QStringLiteral(BENCH_EXTENSION_PATH);
    QString out;    // the PDF of --mode pdf
    QString keep;   // directory to keep both PDFs in
    int repeat = 1; // runs of each measure; the fastest counts
    // "sqlite", or "postgres" for both back ends side by side; in --mode pdf
    // the back end the child runs on.
    QString server = QStringLiteral("sqlite");
    QString pgHost;
    QString pgPort;
    QString pgDatabase;
    QString pgUser;
};

const char usage[] =
    "usage: bench_report [--db FILE] [--inventory N] [--basis 0..3] [--python EXE]\n"
    "                    [--script FILE] [--extension FILE] [--keep DIR] [--repeat N]\n"
    "                    [--server sqlite|postgres] [--pg-database NAME] [--pg-host H]\n"
    "                    [--pg-port N] [--pg-user U]\n"
    "Generates the large demo database at FILE when missing (default out/bench-large.db),\n"
    "then times the report on it with box details on and prints the figures; with\n"
    "--repeat N each measure runs N times and the fastest run counts. With --server\n"
    "postgres the same measures run on the large plant in the PostgreSQL database\n"
    "NAME too (installed and written there when it holds none; the user must be a\n"
    "superuser), beside the SQLite figures in one table.\n";

// The demo price table the stock valuation uses (number 100).
constexpr double DemoPriceTable = 11;

double sequencialTabela(ValuationBasis basis)
{
    return basis == ValuationBasis::StockPriceTable ? DemoPriceTable : 0;
}

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A connection as a host makes it: its own handle with the server objects,
// adopted by the database "Data_Base".
struct Connection
{
    sqlite3 *handle = nullptr;
    PGconn *pgHandle = nullptr;
    db::Database database;

    explicit Connection(const Options &options)
    {
        database.setDatabaseName(QStringLiteral("Data_Base"));
        if (options.server == QStringLiteral("postgres")) {
            openPostgres(options);
            return;
        }
        const QString &file = options.db;
        if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            const std::string message = sqlite3_errmsg(handle);
            sqlite3_close_v2(handle);
            throw std::runtime_error("cannot open " + file.toStdString() + ": " + message);
        }
        server::setUpConnection(handle);
        database.setHandle(handle);
    }
    ~Connection()
    {
        database.setHandle(nullptr);
        if (pgHandle)
            PQfinish(pgHandle);
        else
            sqlite3_close_v2(handle);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The server's process that answers this connection (PostgreSQL only).
    int serverPid() const { return pgHandle ? PQbackendPID(pgHandle) : 0; }

    // A connection of the benchmark's user, readied as the back end readies
    // its own; libpq's defaults fill what the options leave out.
    static PGconn *connectPostgres(const Options &options)
    {
        const QByteArray host = options.pgHost.toUtf8();
        const QByteArray port = options.pgPort.toUtf8();
        const QByteArray database = options.pgDatabase.toUtf8();
        const QByteArray user = options.pgUser.toUtf8();
        std::vector<const char *> keywords;
        std::vector<const char *> values;
        for (const auto &[keyword, value] :
             {std::pair{"host", &host}, std::pair{"port", &port}, std::pair{"dbname", &database},
              std::pair{"user", &user}}) {
            if (!value->isEmpty()) {
                keywords.push_back(keyword);
                values.push_back(value->constData());
            }
        }
        keywords.insert(keywords.end(), {"client_encoding", "options", nullptr});
        values.insert(values.end(), {"UTF8", "-c DateStyle=ISO,YMD", nullptr});
        PGconn *conn = PQconnectdbParams(keywords.data(), values.data(), 0);
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error("cannot connect to the PostgreSQL server: " + message);
        }
        return conn;
    }

private:
    void openPostgres(const Options &options)
    {
        pgHandle = connectPostgres(options);
        try {
            server::setUpPostgresConnection(pgHandle);
            database.setDriverName(QStringLiteral("POSTGRES"));
            database.setHandle(pgHandle);
        } catch (...) {
            PQfinish(pgHandle);
            pgHandle = nullptr;
            throw;
        }
    }
};

// Processor seconds a PostgreSQL server process has used so far (user and
// system); 0 when it cannot be read (another user's process without rights).
double serverProcessCpu(int pid)
{
    if (pid <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command name in parentheses; utime and stime are
    // the 14th and 15th of the whole line.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

void ensureDatabase(const QString &file)
{
    if (QFileInfo::exists(file))
        return;
    QDir().mkpath(QFileInfo(file).absolutePath());
    out() << "generating the large demo database " << file << " ..." << Qt::endl;
    const QString partial = file + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        sqlite3 *handle = nullptr;
        const int rc = sqlite3_open_v2(partial.toUtf8().constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> closer(handle, sqlite3_close_v2);
        if (rc != SQLITE_OK)
            throw std::runtime_error("cannot create " + partial.toStdString());
        server::setUpConnection(handle);
        server::createSchema(handle);
        server::generateDemo(handle, {server::DemoSize::Large, 1});
    }
    if (!QFile::rename(partial, file))
        throw std::runtime_error("cannot move the database to " + file.toStdString());
}

// Installs the server objects and writes the large plant into the PostgreSQL
// database when it holds no plant yet; returns the seconds that took (0 when
// the plant was there).
double ensurePostgres(const Options &options)
{
    const std::unique_ptr<PGconn, void (*)(PGconn *)> conn(Connection::connectPostgres(options),
                                                           PQfinish);
    const std::unique_ptr<PGresult, void (*)(PGresult *)> found(
        PQexec(conn.get(), "SELECT count(*) FROM pg_namespace WHERE nspname = 'korva_pcp'"),
        PQclear);
    bool installed = PQresultStatus(found.get()) == PGRES_TUPLES_OK &&
                     QByteArray(PQgetvalue(found.get(), 0, 0)) != "0";
    if (installed) {
        const QByteArray sql = "SELECT count(*) FROM korva_pcp.inventario WHERE id_inventario = " +
                               QByteArray::number(options.inventory);
        const std::unique_ptr<PGresult, void (*)(PGresult *)> plant(PQexec(conn.get(), sql),
                                                                    PQclear);
        installed = PQresultStatus(plant.get()) == PGRES_TUPLES_OK &&
                    QByteArray(PQgetvalue(plant.get(), 0, 0)) != "0";
    }
    if (installed)
        return 0;
    out() << "writing the large demo plant into the PostgreSQL database " << options.pgDatabase
          << " ..." << Qt::endl;
    const Stopwatch stopwatch;
    server::installPostgres(conn.get());
    server::generateDemo(conn.get(), {server::DemoSize::Large, 1});
    // The planner's statistics, as a maintained server has them.
    const std::unique_ptr<PGresult, void (*)(PGresult *)> analyzed(PQexec(conn.get(), "ANALYZE"),
                                                                   PQclear);
    if (PQresultStatus(analyzed.get()) != PGRES_COMMAND_OK)
        throw std::runtime_error(std::string("ANALYZE failed: ") + PQerrorMessage(conn.get()));
    return stopwatch.elapsed().wall;
}

qint64 peakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// --mode pdf: the whole report to a PDF file, as the report command runs it.
int runPdf(const Options &options)
{
    Connection connection(options);
    SumarioInventarioRelatorio relatorio;
    relatorio.caixasMarcadas = [] { return true; };
    const double serverCpuBefore = serverProcessCpu(connection.serverPid());
    const Stopwatch stopwatch;
    relatorio.abreRelatorio(options.inventory, options.basis, sequencialTabela(options.basis));
    report::Report *layout = relatorio.layout(options.basis);
    layout->generateAll();
    const Stopwatch::Span generated = stopwatch.elapsed();
    const qint64 generatedPeak = peakResidentKb();
    layout->exportPdf(options.out);
    const Stopwatch::Span total = stopwatch.elapsed();
    out() << "wall=" << total.wall << " cpu=" << total.cpu << " generate_cpu=" << generated.cpu
          << " pages=" << layout->pageCount() << " generate_peak_kb=" << generatedPeak
          << " peak_kb=" << peakResidentKb()
          << " server_cpu=" << serverProcessCpu(connection.serverPid()) - serverCpuBefore
          << Qt::endl;
    return 0;
}

struct Floor
{
    Stopwatch::Span total;
    Stopwatch::Span reportQueryOpen;
    int products = 0;
    qint64 boxes = 0;
};

// The SQL the report needs and nothing else: the report query, then the box
// query once per product, every row fetched and every value read.
// On PostgreSQL the processor time of the connection's server process
// (serverPid) is added to this process's.
Floor measureFloor(SumarioInventarioRelatorio &relatorio, const Options &options, int serverPid)
{
    Floor floor;
    db::Query *relatorioQuery = relatorio.Q_Relatorio;
    db::Query *caixas = relatorio.Q_Caixas;
    const double serverStart = serverProcessCpu(serverPid);
    const Stopwatch stopwatch;
    relatorioQuery->close();
    relatorioQuery->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(options.inventory);
    relatorioQuery->paramByName(QStringLiteral("p_custo"))
        .setAsInteger(static_cast<int>(options.basis));
    relatorioQuery->paramByName(QStringLiteral("p_tabela_preco_estoque"))
        .setAsFloat(sequencialTabela(options.basis));
    relatorioQuery->open();
    floor.reportQueryOpen = stopwatch.elapsed();
    floor.reportQueryOpen.cpu += serverProcessCpu(serverPid) - serverStart;
    const int produtoColumn =
        relatorioQuery->fieldByName(QStringLiteral("ID_INVENTARIO_PRODUTO")).index();
    floor.products = relatorioQuery->recordCount();
    qint64 valuesRead = 0;
    for (int row = 0; row < floor.products; ++row) {
        caixas->close();
        caixas->paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO"))
            .setAsFloat(relatorioQuery->value(row, produtoColumn).toDouble());
        caixas->open();
        for (int box = 0; box < caixas->recordCount(); ++box) {
            for (int column = 0; column < caixas->fieldCount(); ++column)
                valuesRead += caixas->value(box, column).isValid() ? 1 : 0;
        }
        floor.boxes += caixas->recordCount();
    }
    floor.total = stopwatch.elapsed();
    floor.total.cpu += serverProcessCpu(serverPid) - serverStart;
    if (valuesRead == 0 && floor.boxes > 0)
        throw std::runtime_error("the box query gave no values");
    return floor;
}

QJsonObject translated(sqlite3 *handle, const db::Query &query)
{
    static const db::SqliteDialect dialect;
    // The server's schemas, as the driver is given them.
    static const QStringList schemas = server::schemas();
    const db::OracleTranslator translator(dialect, schemas, [handle](const QString &name) {
        return sqlite3_table_column_metadata(handle, nullptr, name.toUtf8().constData(), nullptr,
                                             nullptr, nullptr, nullptr, nullptr,
                                             nullptr) == SQLITE_OK;
    });
    const db::OracleTranslator::Translation translation = translator.translate(query.sqlText());
    if (translation.statements.size() != 1 ||
        !translation.statements.first().fixedBindings.isEmpty())
        throw std::runtime_error("the report's queries should translate to one plain statement");
    const db::OracleTranslator::Statement &statement = translation.statements.first();
    return QJsonObject{
        {QStringLiteral("sql"), statement.sql},
        {QStringLiteral("parameters"), QJsonArray::fromStringList(statement.parameterNames)}};
}

// The translated SQL and the values to bind, for the reference script.
void writeStatements(const QString &file, sqlite3 *handle, const SumarioInventarioRelatorio &r,
                     const Options &options)
{
    const QJsonObject values{
        {QStringLiteral("ID_INVENTARIO"), double(options.inventory)},
        {QStringLiteral("P_CUSTO"), static_cast<int>(options.basis)},
        {QStringLiteral("P_TABELA_PRECO_ESTOQUE"), sequencialTabela(options.basis)}};
    const QJsonObject document{{QStringLiteral("relatorio"), translated(handle, *r.Q_Relatorio)},
                               {QStringLiteral("caixas"), translated(handle, *r.Q_Caixas)},
                               {QStringLiteral("values"), values}};
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(document).toJson()) < 0)
        throw std::runtime_error("cannot write " + file.toStdString());
}

struct ChildRun
{
    Stopwatch::Span time; // processor time: the child's user and system time
    QString output;
};

ChildRun runChild(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpuBefore = Stopwatch::childrenCpu();
    const Stopwatch stopwatch;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QStringLiteral("%1 failed (exit code %2)")
                                     .arg(program)
                                     .arg(process.exitCode())
                                     .toStdString());
    return {{stopwatch.elapsed().wall, Stopwatch::childrenCpu() - cpuBefore},
            QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

// The value of key=value in a child's last line of output.
QString reported(const QString &output, const QString &key)
{
    const QString last = output.split(QLatin1Char('\n')).last();
    for (const QString &pair : last.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (pair.startsWith(key + QLatin1Char('=')))
            return pair.mid(key.size() + 1);
    }
    throw std::runtime_error(QStringLiteral("no %1 in \"%2\"").arg(key, output).toStdString());
}

// A negative wall-clock time was not measured.
QString row(const QString &label, const Stopwatch::Span &span, const QString &note = {})
{
    const QString wall = span.wall < 0 ? QStringLiteral("-") : QString::number(span.wall, 'f', 3);
    return QStringLiteral("  %1 %2 %3  %4")
        .arg(label, -48)
        .arg(wall, 8)
        .arg(span.cpu, 8, 'f', 3)
        .arg(note);
}

QString target(const QString &label, double value, const QString &limit, bool met)
{
    return QStringLiteral("  %1 %2  %3  %4")
        .arg(label, -40)
        .arg(value, 8, 'f', 2)
        .arg(limit, -8)
        .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met"));
}

Stopwatch::Span operator+(const Stopwatch::Span &a, const Stopwatch::Span &b)
{
    return {a.wall + b.wall, a.cpu + b.cpu};
}

// The measures on one back end.
struct Figures
{
    Floor floor;
    Stopwatch::Span reportOpen;
    Stopwatch::Span firstPage;
    Stopwatch::Span pdf;    // the child, its server process included
    Stopwatch::Span inside; // inside the child
    double generateCpu = 0;
    QString pages;
    double peakMb = 0;
};

// Adds the processor time the connection's server process spent meanwhile
// (PostgreSQL: the report's SQL runs there, not in this process).
class ServerCpu
{
public:
    explicit ServerCpu(const Connection &connection)
        : m_pid(connection.serverPid()), m_start(serverProcessCpu(m_pid))
    {}
    Stopwatch::Span with(Stopwatch::Span span) const
    {
        span.cpu += serverProcessCpu(m_pid) - m_start;
        return span;
    }

private:
    int m_pid;
    double m_start;
};

Figures measure(const Options &options, const QString &ownPdf, const QString &statements)
{
    // The fastest of the runs counts: other work on the machine only ever
    // makes a run slower.
    auto faster = [](const Stopwatch::Span &run, const Stopwatch::Span &best, int round) {
        return round == 0 || run.cpu < best.cpu ? run : best;
    };
    Figures f;
    {
        Connection connection(options);
        SumarioInventarioRelatorio relatorio;
        relatorio.caixasMarcadas = [] { return true; };
        for (int round = 0; round < options.repeat; ++round) {
            const Floor run = measureFloor(relatorio, options, connection.serverPid());
            f.floor.total = faster(run.total, f.floor.total, round);
            f.floor.reportQueryOpen = faster(run.reportQueryOpen, f.floor.reportQueryOpen, round);
            f.floor.products = run.products;
            f.floor.boxes = run.boxes;

            const ServerCpu openServer(connection);
            Stopwatch stopwatch;
            relatorio.abreRelatorio(options.inventory, options.basis,
                                    sequencialTabela(options.basis));
            f.reportOpen = faster(openServer.with(stopwatch.elapsed()), f.reportOpen, round);
            const ServerCpu pageServer(connection);
            stopwatch.restart();
            relatorio.layout(options.basis)->generateNextPage();
            f.firstPage = faster(pageServer.with(stopwatch.elapsed()), f.firstPage, round);
        }
        if (!statements.isEmpty())
            writeStatements(statements, connection.handle, relatorio, options);
    }

    QStringList arguments{QStringLiteral("--mode"),      QStringLiteral("pdf"),
                          QStringLiteral("--db"),        options.db,
                          QStringLiteral("--inventory"), QString::number(options.inventory),
                          QStringLiteral("--basis"),     QString::number(int(options.basis)),
                          QStringLiteral("--out"),       ownPdf,
                          QStringLiteral("--server"),    options.server};
    for (const auto &[option, value] :
         {std::pair{"--pg-host", &options.pgHost}, std::pair{"--pg-port", &options.pgPort},
          std::pair{"--pg-database", &options.pgDatabase},
          std::pair{"--pg-user", &options.pgUser}}) {
        if (!value->isEmpty())
            arguments << QString::fromLatin1(option) << *value;
    }
    ChildRun pdf;
    for (int round = 0; round < options.repeat; ++round) {
        ChildRun run = runChild(QCoreApplication::applicationFilePath(), arguments);
        run.time.cpu += reported(run.output, QStringLiteral("server_cpu")).toDouble();
        if (round == 0 || run.time.cpu < pdf.time.cpu)
            pdf = run;
        // Memory does not depend on the machine's load: the largest counts.
        f.peakMb =
            qMax(f.peakMb, reported(run.output, QStringLiteral("peak_kb")).toDouble() / 1024.0);
    }
    f.pdf = pdf.time;
    f.inside = {reported(pdf.output, QStringLiteral("wall")).toDouble(),
                reported(pdf.output, QStringLiteral("cpu")).toDouble()};
    f.generateCpu = reported(pdf.output, QStringLiteral("generate_cpu")).toDouble();
    f.pages = reported(pdf.output, QStringLiteral("pages"));
    return f;
}

void printTargets(const Figures &f, double referenceCpu)
{
    const double a = f.floor.total.cpu;
    const double b = f.pdf.cpu;
    const double c = (f.reportOpen + f.firstPage).cpu;
    const double open = f.floor.reportQueryOpen.cpu;
    out() << target(QStringLiteral("b / a"), b / a, QStringLiteral("<= 2"), b <= 2 * a) << '\n';
    if (referenceCpu > 0)
        out() << target(QStringLiteral("d / b"), referenceCpu / b, QStringLiteral(">= 3"),
                        referenceCpu >= 3 * b)
              << '\n';
    out() << target(QStringLiteral("c / report query open"), c / open, QStringLiteral("<= 1.2"),
                    c <= 1.2 * open)
          << '\n'
          << target(QStringLiteral("peak memory of b (MB)"), f.peakMb, QStringLiteral("<= 200"),
                    f.peakMb <= 200)
          << '\n';
}

// Both back ends in one table: wall and processor seconds of each; on
// PostgreSQL the processor time adds the server process's own.
void printBoth(const Figures &lite, const Figures &pg, const Options &options, double plantSeconds)
{
    auto cells = [](const Stopwatch::Span &span) {
        const QString wall =
            span.wall < 0 ? QStringLiteral("-") : QString::number(span.wall, 'f', 3);
        return QStringLiteral("%1 %2").arg(wall, 8).arg(span.cpu, 8, 'f', 3);
    };
    auto line = [&](const QString &label, const Stopwatch::Span &l, const Stopwatch::Span &p) {
        return QStringLiteral("  %1 %2   %3\n").arg(label, -44).arg(cells(l), cells(p));
    };
    out() << "Report benchmark on both back ends: inventory " << options.inventory << ", basis "
          << static_cast<int>(options.basis) << ", box details on; " << pg.floor.products
          << " products, " << pg.floor.boxes << " boxes on PostgreSQL (" << lite.floor.products
          << ", " << lite.floor.boxes << " on SQLite); fastest of " << options.repeat
          << (options.repeat == 1 ? " run" : " runs") << "\n";
    if (plantSeconds > 0)
        out() << "large plant written into PostgreSQL in " << QString::number(plantSeconds, 'f', 1)
              << " s\n";
    out() << '\n'
          << QStringLiteral("  %1 %2   %3\n")
                 .arg(QString(), -44)
                 .arg(QStringLiteral("SQLite"), -17)
                 .arg(QStringLiteral("PostgreSQL (cpu: + server)"))
          << QStringLiteral("  %1 %2 %3   %4 %5\n")
                 .arg(QString(), -44)
                 .arg(QStringLiteral("wall s"), 8)
                 .arg(QStringLiteral("cpu s"), 8)
                 .arg(QStringLiteral("wall s"), 8)
                 .arg(QStringLiteral("cpu s"), 8)
          << line(QStringLiteral("a  SQL floor (report query + box queries)"), lite.floor.total,
                  pg.floor.total)
          << line(QStringLiteral("   report query open"), lite.floor.reportQueryOpen,
                  pg.floor.reportQueryOpen)
          << line(QStringLiteral("b  full report to PDF (own process)"), lite.pdf, pg.pdf)
          << line(QStringLiteral("c  first page ready (query open + page 1)"),
                  lite.reportOpen + lite.firstPage, pg.reportOpen + pg.firstPage)
          << line(QStringLiteral("   viewer's first page (page 1 after open)"), lite.firstPage,
                  pg.firstPage)
          << QStringLiteral("  %1 %2   %3\n")
                 .arg(QStringLiteral("   pages / peak memory of b"), -44)
                 .arg(QStringLiteral("%1 / %2 MB").arg(lite.pages).arg(lite.peakMb, 0, 'f', 1), -17)
                 .arg(QStringLiteral("%1 / %2 MB").arg(pg.pages).arg(pg.peakMb, 0, 'f', 1))
          << "\n  targets on SQLite (processor time)\n";
    printTargets(lite, 0);
    out() << "  targets on PostgreSQL (processor time, the server process's included)\n";
    printTargets(pg, 0);
    out() << "  targets on PostgreSQL (wall-clock time)\n"
          << target(QStringLiteral("b / a"), pg.pdf.wall / pg.floor.total.wall,
                    QStringLiteral("<= 2"), pg.pdf.wall <= 2 * pg.floor.total.wall)
          << '\n'
          << target(QStringLiteral("c / report query open"),
                    (pg.reportOpen + pg.firstPage).wall / pg.floor.reportQueryOpen.wall,
                    QStringLiteral("<= 1.2"),
                    (pg.reportOpen + pg.firstPage).wall <= 1.2 * pg.floor.reportQueryOpen.wall)
          << '\n';
}

int runAll(const Options &options)
{
    ensureDatabase(options.db);
    QTemporaryDir scratch;
    const QString outDir = options.keep.isEmpty() ? scratch.path() : options.keep;
    QDir().mkpath(outDir);

    Options lite = options;
    lite.server = QStringLiteral("sqlite");
    if (options.server == QStringLiteral("postgres")) {
        const double plantSeconds = ensurePostgres(options);
        const Figures liteFigures =
            measure(lite, QDir(outDir).filePath(QStringLiteral("bench-report.pdf")), {});
        const Figures pgFigures = measure(
            options, QDir(outDir).filePath(QStringLiteral("bench-report-postgres.pdf")), {});
        printBoth(liteFigures, pgFigures, options, plantSeconds);
        if (!options.keep.isEmpty())
            out() << "\nPDFs kept in " << outDir << '\n';
        out().flush();
        return 0;
    }

    const QString statements = scratch.filePath(QStringLiteral("statements.json"));
    const Figures f =
        measure(lite, QDir(outDir).filePath(QStringLiteral("bench-report.pdf")), statements);

    const QString referencePdf = QDir(outDir).filePath(QStringLiteral("bench-reference.pdf"));
    ChildRun reference;
    for (int round = 0; round < options.repeat; ++round) {
        const ChildRun run =
            runChild(options.python, {options.script, QStringLiteral("--db"), options.db,
                                      QStringLiteral("--extension"), options.extension,
                                      QStringLiteral("--statements"), statements,
                                      QStringLiteral("--out"), referencePdf});
        if (round == 0 || run.time.cpu < reference.time.cpu)
            reference = run;
    }
    const QString referencePages = reported(reference.output, QStringLiteral("pages"));

    out() << "Report benchmark: inventory " << options.inventory << ", basis "
          << static_cast<int>(options.basis) << ", box details on; " << f.floor.products
          << " products, " << f.floor.boxes << " boxes; fastest of " << options.repeat
          << (options.repeat == 1 ? " run" : " runs") << "\n\n"
          << QStringLiteral("  %1 %2 %3\n")
                 .arg(QString(), -48)
                 .arg(QStringLiteral("wall s"), 8)
                 .arg(QStringLiteral("cpu s"), 8)
          << row(QStringLiteral("a  SQL floor (report query + box queries)"), f.floor.total) << '\n'
          << row(QStringLiteral("   report query open"), f.floor.reportQueryOpen) << '\n'
          << row(QStringLiteral("b  full report to PDF (own process)"), f.pdf,
                 QStringLiteral("%1 pages, peak %2 MB").arg(f.pages).arg(f.peakMb, 0, 'f', 1))
          << '\n'
          << row(QStringLiteral("   of which open + pages generated"), {-1, f.generateCpu},
                 QStringLiteral("(inside the child)"))
          << '\n'
          << row(QStringLiteral("   of which open + generate + paint"), f.inside,
                 QStringLiteral("(inside the child)"))
          << '\n'
          << row(QStringLiteral("c  first page ready (query open + page 1)"),
                 f.reportOpen + f.firstPage)
          << '\n'
          << row(QStringLiteral("   viewer's first page (page 1 after the open)"), f.firstPage)
          << '\n'
          << row(QStringLiteral("d  reference script, ReportLab (own process)"), reference.time,
                 QStringLiteral("%1 pages").arg(referencePages))
          << "\n\n"
          << "  targets (on processor time)\n";
    printTargets(f, reference.time.cpu);
    if (!options.keep.isEmpty())
        out() << "\nPDFs kept in " << outDir << '\n';
    out().flush();
    return 0;
}

Options parse(const QStringList &arguments)
{
    Options options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
            std::fputs(usage, stdout);
            std::exit(0);
        }
        if (i + 1 >= arguments.size())
            throw std::invalid_argument(arg.toStdString() + " needs a value");
        const QString value = arguments.at(++i);
        if (arg == QStringLiteral("--mode"))
            options.mode = value;
        else if (arg == QStringLiteral("--db"))
            options.db = value;
        else if (arg == QStringLiteral("--inventory"))
            options.inventory = value.toInt();
        else if (arg == QStringLiteral("--basis")) {
            const int basis = value.toInt();
            if (!isValuationBasis(basis) || basis == int(ValuationBasis::QuantitiesOnly))
                throw std::invalid_argument("--basis takes a valued basis, 0 to 3");
            options.basis = static_cast<ValuationBasis>(basis);
        } else if (arg == QStringLiteral("--python"))
            options.python = value;
        else if (arg == QStringLiteral("--script"))
            options.script = value;
        else if (arg == QStringLiteral("--extension"))
            options.extension = value;
        else if (arg == QStringLiteral("--out"))
            options.out = value;
        else if (arg == QStringLiteral("--keep"))
            options.keep = value;
        else if (arg == QStringLiteral("--repeat"))
            options.repeat = qMax(1, value.toInt());
        else if (arg == QStringLiteral("--server")) {
            if (value != QStringLiteral("sqlite") && value != QStringLiteral("postgres"))
                throw std::invalid_argument("--server takes sqlite or postgres, not '" +
                                            value.toStdString() + "'");
            options.server = value;
        } else if (arg == QStringLiteral("--pg-host"))
            options.pgHost = value;
        else if (arg == QStringLiteral("--pg-port"))
            options.pgPort = value;
        else if (arg == QStringLiteral("--pg-database"))
            options.pgDatabase = value;
        else if (arg == QStringLiteral("--pg-user"))
            options.pgUser = value;
        else
            throw std::invalid_argument("unknown argument " + arg.toStdString());
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QLocale brazil(QStringLiteral("pt_BR"));
    QLocale::setDefault(brazil);
    report::RegionalSettings::setCurrent(report::RegionalSettings::fromLocale(brazil));
    server::registerSqliteBackEnd();
    try {
        const Options options = parse(QCoreApplication::arguments().mid(1));
        if (options.server == QStringLiteral("postgres")) {
            if (options.pgDatabase.isEmpty())
                throw std::invalid_argument("--server postgres needs --pg-database NAME");
            server::registerPostgresBackEnd();
        }
        if (options.mode == QStringLiteral("pdf"))
            return runPdf(options);
        return runAll(options);
    } catch (const std::invalid_argument &e) {
        std::fprintf(stderr, "bench_report: %s\n%s", e.what(), usage);
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
}
