// bench_report: times the physical inventory summary on the demo plant at
// several sizes and compares it with the SQL it needs and with a reference
// script that draws the same layout with ReportLab.
//
//   bench_report [--db FILE] [--scales 1,5,10] [--inventory N] [--basis N]
//                [--python EXE] [--script FILE] [--extension FILE] [--keep DIR]
//                [--repeat N]
//                [--server postgres --pg-database NAME [--pg-host H] [--pg-port N]
//                 [--pg-user U]]
//
// FILE is the large plant's database; the plants of the other scales (5,000
// products times the scale) sit beside it, FILE's name with "-5x", "-10x",
// and the small demo plant with "-small". Each is generated the first time
// it is needed. The PDF runs, the preview run and the plug-in's path are
// child processes of this program (--mode pdf, --mode preview, --mode
// plugin), so that their peak memory is their own. With --server postgres the
// same measures also run on the large plant in a PostgreSQL database (written
// there first when it holds no plant), and one table shows both back ends.

#include "db/database.h"
#include "db/oracletranslator.h"
#include "db/query.h"
#include "db/sqlitedialect.h"
#include "regional/regionalsettings.h"
#include "report/pagesink.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/sumarioplanilha.h"
#include "search/searchsql.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/postgressetup.h"
#include "server/server.h"
#include "stopwatch.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>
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
    // The plant's sizes measured, in multiples of the large plant.
    QList<int> scales{1, 5, 10};
    // Children: the emission time printed on the pages, so that two runs'
    // PDFs can be compared byte for byte.
    QDateTime printedAt;
    int pages = 0; // --mode preview: the report's pages
    // --concurrent N: N whole reports to PDF at once, each in a process and
    // over a connection of its own.
    int concurrent = 0;
    // --mode lookupday: the distinct word searches of a long day at a desktop.
    int lookups = 100'000;
};

// The report query's open time on the large plant before the server's
// indexes, routines and statistics were reworked: processor seconds on
// SQLite, measured on this benchmark's machine on 2026-12-15.
constexpr double kReportOpenBeforeSqlite = 1.69;
// The same on PostgreSQL: the client's and the connection's server process's
// processor time, measured on the same machine that day (under load).
constexpr double kReportOpenBeforePostgres = 2.764;

// The targets: at the largest scale (peak memory of the PDF run, the
// preview), on the large plant (both cores, the reference, size) and on the
// small demo plant's two-page report.
constexpr double kPdfPeakLimitMb = 200;
constexpr double kPreviewPeakLimitMb = 300;
constexpr double kWallLimit = 1.3;        // b wall <= 1.3 a wall
constexpr double kCpuLimit = 2;           // b processor <= 2 a processor
constexpr double kReferenceFactor = 5;    // d wall >= 5 b wall
constexpr double kBytesPerPageLimit = 10; // KB per page of the large report
constexpr double kSmallReportLimit = 100; // KB of the two-page demo report
// The cost curve: a measure grows linearly or better when at scale s it is
// at most s times its figure at 1x, with this much room for the noise of a
// shared machine; memory and bytes per page stay flat (at most this factor
// of the 1x figure at any scale).
constexpr double kLinearRoom = 1.15;
constexpr double kFlatRoom = 1.5;

const char usage[] =
    "usage: bench_report [--db FILE] [--scales 1,5,10] [--inventory N] [--basis 0..3]\n"
    "                    [--python EXE] [--script FILE] [--extension FILE] [--keep DIR]\n"
    "                    [--repeat N] [--server sqlite|postgres] [--pg-database NAME]\n"
    "                    [--pg-host H] [--pg-port N] [--pg-user U] [--concurrent N]\n"
    "Generates the large demo database at FILE when missing (default out/bench-large.db)\n"
    "and the plants of the other scales beside it (FILE-5x.db: 5 times the large plant),\n"
    "then times the report on each with box details on, prints the figures by scale\n"
    "and the targets; with --repeat N each measure runs N times and the fastest run\n"
    "counts. With --server postgres the same measures run on the large plant in the\n"
    "PostgreSQL database NAME too (installed and written there when it holds none;\n"
    "the user must be a superuser), beside the SQLite figures in one table.\n"
    "With --concurrent N the large plant's report runs N times at once (each in a\n"
    "process and over a connection of its own) on the back end of --server, each PDF\n"
    "compared with a lone run's; prints the wall and processor time under that load\n"
    "and the spread of the runs' times.\n"
    "With --mode lookupday [--lookups N] N word searches (100,000 unless told), each\n"
    "for a word not searched before, run in one session of the large plant (and in\n"
    "PostgreSQL too with --server postgres), each back end in a child process: the\n"
    "time, the resident memory as they go and the session's prepared statements.\n"
    "With --mode workbook the summary with every box is written as a workbook on each\n"
    "plant of --scales (--scales 10: the huge plant), each in a child process: the\n"
    "wall and processor time, the peak memory, the file's size and its sheets.\n";

// The demo price table the stock valuation uses (number 100, typed as such).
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
// adopted by the database "Data_Base": as the report command adopts its
// handle (this program's own: the report fetches ahead on it), or as the
// plug-in adopts a host's (nothing but the caller's thread touches it).
struct Connection
{
    sqlite3 *handle = nullptr;
    PGconn *pgHandle = nullptr;
    db::Database database;
    db::Database::HandleOwner owner;

    explicit Connection(const Options &options, db::Database::HandleOwner handleOwner =
                                                    db::Database::HandleOwner::ThisProgram)
        : owner(handleOwner)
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
        database.setHandle(handle, owner);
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
            database.setHandle(pgHandle, owner);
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

// The database of the plant `scale` times the large one (0: the small demo
// plant), beside the large plant's file.
QString databaseFile(const QString &large, int scale)
{
    if (scale == 1)
        return large;
    const QFileInfo info(large);
    const QString tag = scale == 0 ? QStringLiteral("small") : QStringLiteral("%1x").arg(scale);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return info.dir().filePath(info.completeBaseName() + u'-' + tag + suffix);
}

server::DemoOptions plantOptions(int scale)
{
    server::DemoOptions options{server::DemoSize::Large, 1};
    if (scale == 0)
        options.size = server::DemoSize::Small;
    else if (scale == 10)
        options.size = server::DemoSize::Huge;
    else if (scale != 1)
        options.products = 5000 * scale;
    return options;
}

QString plantName(int scale)
{
    if (scale == 0)
        return QStringLiteral("the small demo plant");
    if (scale == 1)
        return QStringLiteral("the large plant");
    return QStringLiteral("%1x the large plant").arg(scale);
}

// The objects a database holds (tables, indexes, the planner's statistics
// tables), as "type name sql" lines.
QStringList schemaOf(sqlite3 *handle)
{
    QStringList objects;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT type, name, sql FROM main.sqlite_schema ORDER BY type, name", -1,
                           &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot read the schema: ") + sqlite3_errmsg(handle));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < 3; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            cells << QString::fromUtf8(text ? text : "");
        }
        objects << cells.join(u' ');
    }
    sqlite3_finalize(stmt);
    return objects;
}

// Whether a cached plant was written with the server's present schema: the
// same tables and indexes (and statistics, when the generator now gathers
// them) as a small plant written now. A plant from before a change of the
// server's indexes would measure the old server.
bool currentSchema(const QString &file)
{
    sqlite3 *fresh = nullptr;
    sqlite3_open_v2(":memory:", &fresh, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> freshCloser(fresh, sqlite3_close_v2);
    server::setUpConnection(fresh);
    server::createSchema(fresh);
    server::generateDemo(fresh, server::DemoOptions{});
    sqlite3 *cached = nullptr;
    const int rc =
        sqlite3_open_v2(file.toUtf8().constData(), &cached, SQLITE_OPEN_READONLY, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> cachedCloser(cached, sqlite3_close_v2);
    return rc == SQLITE_OK && schemaOf(cached) == schemaOf(fresh);
}

void ensureDatabase(const QString &file, int scale)
{
    if (QFileInfo::exists(file)) {
        if (currentSchema(file))
            return;
        out() << file << " was written with another server schema: writing it again" << Qt::endl;
        if (!QFile::remove(file))
            throw std::runtime_error("cannot remove " + file.toStdString());
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    out() << "generating " << file << " (" << plantName(scale) << ") ..." << Qt::endl;
    const Stopwatch stopwatch;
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
        server::generateDemo(handle, plantOptions(scale));
    }
    if (!QFile::rename(partial, file))
        throw std::runtime_error("cannot move the database to " + file.toStdString());
    const Stopwatch::Span took = stopwatch.elapsed();
    out() << "  written in " << QString::number(took.wall, 'f', 1) << " s ("
          << QString::number(took.cpu, 'f', 1) << " s processor)" << Qt::endl;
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

qint64 processPeakKb(int pid);

qint64 peakResidentKb()
{
    return processPeakKb(0);
}

// The peak resident memory of process `pid` (0: this one), in KB; -1 when it
// cannot be read (another user's process without rights, no such process).
qint64 processPeakKb(int pid)
{
    if (pid < 0)
        return -1;
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid)
                     : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Processor seconds of the calling thread.
double threadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The report opened for the options, as the report form opens it, with the
// emission time fixed when one was given.
report::Report *openReport(SumarioInventarioRelatorio &relatorio, const Options &options)
{
    relatorio.caixasMarcadas = [] { return true; };
    relatorio.abreRelatorio(options.inventory, options.basis, sequencialTabela(options.basis));
    report::Report *layout = relatorio.layout(options.basis);
    if (options.printedAt.isValid())
        layout->setPrintedAt(options.printedAt);
    return layout;
}

// --mode pdf: the whole report to a PDF file, as the report command runs it:
// one exportPdf. The pages are counted, and the moment the first one was
// ready taken, as the report announces them.
int runPdf(const Options &options)
{
    Connection connection(options);
    SumarioInventarioRelatorio relatorio;
    const double serverCpuBefore = serverProcessCpu(connection.serverPid());
    const double mainCpuBefore = threadCpu();
    const Stopwatch stopwatch;
    report::Report *layout = openReport(relatorio, options);
    const Stopwatch::Span opened = stopwatch.elapsed();
    int pages = 0;
    Stopwatch::Span firstPage;
    QObject::connect(
        layout, &report::Report::pageGenerated, layout,
        [&] {
            if (pages++ == 0)
                firstPage = stopwatch.elapsed();
        },
        Qt::DirectConnection);
    layout->exportPdf(options.out);
    const Stopwatch::Span total = stopwatch.elapsed();
    out() << "wall=" << total.wall << " cpu=" << total.cpu << " open_cpu=" << opened.cpu
          << " first_page_wall=" << firstPage.wall << " first_page_cpu=" << firstPage.cpu
          << " main_cpu=" << threadCpu() - mainCpuBefore << " pages=" << pages
          << " bytes=" << QFileInfo(options.out).size() << " peak_kb=" << peakResidentKb()
          << " server_cpu=" << serverProcessCpu(connection.serverPid()) - serverCpuBefore
          << " server_peak_kb=" << processPeakKb(connection.serverPid()) << Qt::endl;
    return 0;
}

// The worksheets of the workbook `path`, from its archive's listing.
int worksheetCount(const QString &path)
{
    QProcess zipinfo;
    zipinfo.start(QStringLiteral("zipinfo"), {QStringLiteral("-1"), path});
    if (!zipinfo.waitForFinished(60000))
        return -1;
    const QStringList entries =
        QString::fromUtf8(zipinfo.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return int(std::count_if(entries.begin(), entries.end(), [](const QString &entry) {
        return entry.startsWith(QStringLiteral("xl/worksheets/sheet"));
    }));
}

// --mode xlsx: the summary as a workbook with every box, as the report
// command writes it: the report's query opened, then the workbook.
int runXlsx(const Options &options)
{
    Connection connection(options);
    SumarioInventarioRelatorio relatorio;
    const Stopwatch stopwatch;
    openReport(relatorio, options);
    const Stopwatch::Span opened = stopwatch.elapsed();
    SumarioPlanilha::grava(
        relatorio,
        {options.basis,
         options.basis == ValuationBasis::StockPriceTable ? QStringLiteral("100") : QString(),
         true},
        options.out);
    const Stopwatch::Span total = stopwatch.elapsed();
    out() << "wall=" << total.wall << " cpu=" << total.cpu << " open_wall=" << opened.wall
          << " bytes=" << QFileInfo(options.out).size() << " sheets=" << worksheetCount(options.out)
          << " peak_kb=" << peakResidentKb() << Qt::endl;
    return 0;
}

// Counts the pages of a run and lets them go.
class CountingSink final : public report::PageSink
{
public:
    void addPage(report::Page) override { ++m_pages; }
    int pages() const { return m_pages; }

private:
    int m_pages = 0;
};

// --mode generate: the report's pages generated and handed to a sink that
// only counts them: what b costs without the PDF.
int runGenerate(const Options &options)
{
    Connection connection(options);
    SumarioInventarioRelatorio relatorio;
    const double serverCpuBefore = serverProcessCpu(connection.serverPid());
    const Stopwatch stopwatch;
    report::Report *layout = openReport(relatorio, options);
    CountingSink sink;
    layout->run(sink);
    const Stopwatch::Span total = stopwatch.elapsed();
    out() << "wall=" << total.wall << " cpu=" << total.cpu << " pages=" << sink.pages()
          << " peak_kb=" << peakResidentKb()
          << " server_cpu=" << serverProcessCpu(connection.serverPid()) - serverCpuBefore
          << Qt::endl;
    return 0;
}

// --mode preview: the pages as the preview shows them, each painted through
// Report::paintPage into an image the size of the page on a screen (96 dots
// an inch). First a jump from the opened report straight to the last page
// (--pages N: the report's N pages), then every page from the first to the
// last, as a user paging through; the peak memory covers both.
int runPreview(const Options &options)
{
    if (options.pages < 1)
        throw std::invalid_argument("--mode preview needs --pages N");
    Connection connection(options);
    SumarioInventarioRelatorio relatorio;
    const Stopwatch stopwatch;
    report::Report *layout = openReport(relatorio, options);
    const QSizeF millimetres = layout->pageSize();
    QImage image(qRound(millimetres.width() / 25.4 * 96), qRound(millimetres.height() / 25.4 * 96),
                 QImage::Format_ARGB32_Premultiplied);
    auto paint = [&](int index) {
        image.fill(Qt::white);
        QPainter painter(&image);
        layout->paintPage(index, painter);
    };
    paint(options.pages - 1);
    const Stopwatch::Span last = stopwatch.elapsed();
    const qint64 lastPeak = peakResidentKb();

    const Stopwatch paging;
    for (int index = 0; index < options.pages; ++index)
        paint(index);
    const Stopwatch::Span through = paging.elapsed();
    out() << "last_wall=" << last.wall << " last_cpu=" << last.cpu << " last_peak_kb=" << lastPeak
          << " paging_wall=" << through.wall << " paging_cpu=" << through.cpu
          << " peak_kb=" << peakResidentKb() << Qt::endl;
    return 0;
}

// --mode plugin: the plug-in's path, on a handle adopted as a host's: the
// report opened and the preview gone to its last page (every page generated,
// the last one painted), then the report to a PDF file as the preview's
// print does it (a run of its own).
int runPlugin(const Options &options)
{
    Connection connection(options, db::Database::HandleOwner::Host);
    SumarioInventarioRelatorio relatorio;
    const double serverCpuBefore = serverProcessCpu(connection.serverPid());
    const Stopwatch stopwatch;
    report::Report *layout = openReport(relatorio, options);
    layout->generateAll();
    const QSizeF millimetres = layout->pageSize();
    QImage image(qRound(millimetres.width() / 25.4 * 96), qRound(millimetres.height() / 25.4 * 96),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        layout->paintPage(layout->pageCount() - 1, painter);
    }
    const Stopwatch::Span last = stopwatch.elapsed();
    const double serverCpuLast = serverProcessCpu(connection.serverPid());
    const Stopwatch pdf;
    layout->exportPdf(options.out);
    const Stopwatch::Span exported = pdf.elapsed();
    out() << "last_wall=" << last.wall << " last_cpu=" << last.cpu << " pdf_wall=" << exported.wall
          << " pdf_cpu=" << exported.cpu << " pages=" << layout->pageCount()
          << " bytes=" << QFileInfo(options.out).size() << " peak_kb=" << peakResidentKb()
          << " last_server_cpu=" << serverCpuLast - serverCpuBefore
          << " pdf_server_cpu=" << serverProcessCpu(connection.serverPid()) - serverCpuLast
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

ChildRun runChild(const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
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

double reportedNumber(const QString &output, const QString &key)
{
    return reported(output, key).toDouble();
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
        .arg(label, -56)
        .arg(value, 8, 'f', 2)
        .arg(limit, -8)
        .arg(met ? QStringLiteral("met") : QStringLiteral("NOT met"));
}

Stopwatch::Span operator+(const Stopwatch::Span &a, const Stopwatch::Span &b)
{
    return {a.wall + b.wall, a.cpu + b.cpu};
}

// The measures on one back end and one plant.
struct Figures
{
    Floor floor;
    Stopwatch::Span reportOpen;
    Stopwatch::Span firstPage;
    Stopwatch::Span pdf;      // the child, its server process included
    Stopwatch::Span inside;   // inside the child
    Stopwatch::Span pdfFirst; // inside the child: the first page announced
    double mainThreadCpu = 0; // inside the child: its main thread's share
    int pages = 0;
    qint64 pdfBytes = 0;
    double peakMb = 0;

    Stopwatch::Span c() const { return reportOpen + firstPage; }
    double kbPerPage() const { return pages > 0 ? double(pdfBytes) / pages / 1024.0 : 0; }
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

// The arguments of a child run on the options' database and back end.
QStringList childArguments(const Options &options, const QString &mode)
{
    QStringList arguments{QStringLiteral("--mode"),      mode,
                          QStringLiteral("--db"),        options.db,
                          QStringLiteral("--inventory"), QString::number(options.inventory),
                          QStringLiteral("--basis"),     QString::number(int(options.basis)),
                          QStringLiteral("--server"),    options.server};
    if (options.printedAt.isValid())
        arguments << QStringLiteral("--printed-at") << options.printedAt.toString(Qt::ISODate);
    for (const auto &[option, value] :
         {std::pair{"--pg-host", &options.pgHost}, std::pair{"--pg-port", &options.pgPort},
          std::pair{"--pg-database", &options.pgDatabase},
          std::pair{"--pg-user", &options.pgUser}}) {
        if (!value->isEmpty())
            arguments << QString::fromLatin1(option) << *value;
    }
    return arguments;
}

// The whole report to `pdf` in a child; the fastest of `repeat` runs, the
// largest peak memory. The environment may make the child serial.
void measurePdf(Figures &f, const Options &options, const QString &pdf, int repeat,
                const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    const QStringList arguments = childArguments(options, QStringLiteral("pdf"))
                                  << QStringLiteral("--out") << pdf;
    ChildRun best;
    for (int round = 0; round < repeat; ++round) {
        ChildRun run = runChild(QCoreApplication::applicationFilePath(), arguments, environment);
        run.time.cpu += reportedNumber(run.output, QStringLiteral("server_cpu"));
        if (round == 0 || run.time.cpu < best.time.cpu)
            best = run;
        // Memory does not depend on the machine's load: the largest counts.
        f.peakMb = qMax(f.peakMb, reportedNumber(run.output, QStringLiteral("peak_kb")) / 1024.0);
    }
    f.pdf = best.time;
    f.inside = {reportedNumber(best.output, QStringLiteral("wall")),
                reportedNumber(best.output, QStringLiteral("cpu"))};
    f.pdfFirst = {reportedNumber(best.output, QStringLiteral("first_page_wall")),
                  reportedNumber(best.output, QStringLiteral("first_page_cpu"))};
    f.mainThreadCpu = reportedNumber(best.output, QStringLiteral("main_cpu"));
    f.pages = reported(best.output, QStringLiteral("pages")).toInt();
    f.pdfBytes = reported(best.output, QStringLiteral("bytes")).toLongLong();
}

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
    measurePdf(f, options, ownPdf, options.repeat);
    return f;
}

void printTargets(const Figures &f)
{
    const double a = f.floor.total.cpu;
    const double b = f.pdf.cpu;
    const double c = f.c().cpu;
    const double open = f.floor.reportQueryOpen.cpu;
    out() << target(QStringLiteral("b / a"), b / a, QStringLiteral("<= 2"), b <= 2 * a) << '\n'
          << target(QStringLiteral("c / report query open"), c / open, QStringLiteral("<= 1.2"),
                    c <= 1.2 * open)
          << '\n'
          << target(QStringLiteral("peak memory of b (MB)"), f.peakMb, QStringLiteral("<= 200"),
                    f.peakMb <= kPdfPeakLimitMb)
          << '\n';
}

// The report query's open time against half of the figure before the
// server's rework; says so when there is no figure to compare with.
void printOpenTarget(const Figures &f, double before, const QString &prefix = {})
{
    const QString label = prefix + QStringLiteral("report query open, processor s");
    if (before <= 0) {
        out() << QStringLiteral("  %1 %2  (no figure from before to halve)\n")
                     .arg(label, -56)
                     .arg(f.floor.reportQueryOpen.cpu, 8, 'f', 2);
        return;
    }
    out() << target(label, f.floor.reportQueryOpen.cpu,
                    QStringLiteral("<= %1").arg(before / 2, 0, 'f', 3),
                    f.floor.reportQueryOpen.cpu <= before / 2)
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
          << line(QStringLiteral("c  first page ready (query open + page 1)"), lite.c(), pg.c())
          << line(QStringLiteral("   viewer's first page (page 1 after open)"), lite.firstPage,
                  pg.firstPage)
          << QStringLiteral("  %1 %2   %3\n")
                 .arg(QStringLiteral("   pages / peak memory of b"), -44)
                 .arg(QStringLiteral("%1 / %2 MB").arg(lite.pages).arg(lite.peakMb, 0, 'f', 1), -17)
                 .arg(QStringLiteral("%1 / %2 MB").arg(pg.pages).arg(pg.peakMb, 0, 'f', 1))
          << "\n  targets on SQLite (processor time)\n";
    printTargets(lite);
    printOpenTarget(lite, kReportOpenBeforeSqlite);
    out() << "  targets on PostgreSQL (processor time, the server process's included)\n";
    printTargets(pg);
    printOpenTarget(pg, kReportOpenBeforePostgres);
    out() << "  targets on PostgreSQL (wall-clock time)\n"
          << target(QStringLiteral("b / a"), pg.pdf.wall / pg.floor.total.wall,
                    QStringLiteral("<= 1.3"), pg.pdf.wall <= kWallLimit * pg.floor.total.wall)
          << '\n'
          << target(QStringLiteral("c / report query open"),
                    pg.c().wall / pg.floor.reportQueryOpen.wall, QStringLiteral("<= 1.2"),
                    pg.c().wall <= 1.2 * pg.floor.reportQueryOpen.wall)
          << '\n';
}

// One measure across the scales: its figure at each and whether it grows
// linearly or better (or, for a flat one, stays within kFlatRoom of 1x).
struct CurveRow
{
    QString label;
    std::function<double(const Figures &)> value;
    int decimals;
    bool flat = false;
};

void printCurve(const QList<int> &scales, const std::vector<Figures> &figures)
{
    const QList<CurveRow> rows{
        {QStringLiteral("pages"), [](const Figures &f) { return double(f.pages); }, 0},
        {QStringLiteral("a  SQL floor, wall s"),
         [](const Figures &f) { return f.floor.total.wall; }, 3},
        {QStringLiteral("a  SQL floor, processor s"),
         [](const Figures &f) { return f.floor.total.cpu; }, 3},
        {QStringLiteral("   report query open, processor s"),
         [](const Figures &f) { return f.floor.reportQueryOpen.cpu; }, 3},
        {QStringLiteral("b  full report to PDF, wall s"),
         [](const Figures &f) { return f.pdf.wall; }, 3},
        {QStringLiteral("b  full report to PDF, processor s"),
         [](const Figures &f) { return f.pdf.cpu; }, 3},
        {QStringLiteral("c  first page ready, processor s"),
         [](const Figures &f) { return f.c().cpu; }, 3},
        {QStringLiteral("   peak memory of b, MB"), [](const Figures &f) { return f.peakMb; }, 1,
         true},
        {QStringLiteral("   PDF bytes per page, KB"),
         [](const Figures &f) { return f.kbPerPage(); }, 2, true},
    };
    QString header = QStringLiteral("  %1").arg(QString(), -36);
    QString plants = QStringLiteral("  %1").arg(QStringLiteral("products / counted boxes"), -36);
    for (size_t i = 0; i < figures.size(); ++i) {
        header += QStringLiteral(" %1").arg(QStringLiteral("%1x").arg(scales.at(int(i))), 17);
        plants += QStringLiteral(" %1").arg(
            QStringLiteral("%1 / %2").arg(figures[i].floor.products).arg(figures[i].floor.boxes),
            17);
    }
    out() << header << "   grows\n" << plants << '\n';
    bool allMet = true;
    for (const CurveRow &r : rows) {
        QString line = QStringLiteral("  %1").arg(r.label, -36);
        const double base = r.value(figures.front());
        bool met = true;
        for (size_t i = 0; i < figures.size(); ++i) {
            const double v = r.value(figures[i]);
            line += QStringLiteral(" %1").arg(v, 17, 'f', r.decimals);
            const double allowed =
                r.flat ? kFlatRoom * base : kLinearRoom * scales.at(int(i)) * base;
            met = met && v <= allowed;
        }
        allMet = allMet && met;
        const double last = base > 0 ? r.value(figures.back()) / base : 0;
        line += QStringLiteral("   x%1 %2")
                    .arg(last, 0, 'f', 2)
                    .arg(r.flat ? (met ? QStringLiteral("flat") : QStringLiteral("NOT flat"))
                                : (met ? QStringLiteral("linear or better")
                                       : QStringLiteral("NOT linear")));
        out() << line << '\n';
    }
    out() << "  the cost curve (each measure linear or better, memory and bytes per page flat): "
          << (allMet ? "met" : "NOT met") << "\n";
}

bool sameFile(const QString &a, const QString &b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

int runBothBackEnds(const Options &options, const QString &outDir)
{
    Options lite = options;
    lite.server = QStringLiteral("sqlite");
    const double plantSeconds = ensurePostgres(options);
    const Figures liteFigures =
        measure(lite, QDir(outDir).filePath(QStringLiteral("bench-report.pdf")), {});
    const Figures pgFigures =
        measure(options, QDir(outDir).filePath(QStringLiteral("bench-report-postgres.pdf")), {});
    printBoth(liteFigures, pgFigures, options, plantSeconds);
    if (!options.keep.isEmpty())
        out() << "\nPDFs kept in " << outDir << '\n';
    out().flush();
    return 0;
}

// The large plant's report N times at once, each run a child with its own
// connection, after a lone run whose PDF each must equal byte for byte (one
// emission time for all). Wall time of the whole, processor time of the
// children and of their server processes, the spread of the runs' times.
int runConcurrent(const Options &options, const QString &outDir)
{
    if (options.server == QStringLiteral("postgres"))
        ensurePostgres(options);
    Options base = options;
    base.printedAt = QDateTime::currentDateTime();
    base.printedAt.setTime(QTime(base.printedAt.time().hour(), base.printedAt.time().minute(),
                                 base.printedAt.time().second()));
    const QString lone = QDir(outDir).filePath(QStringLiteral("bench-lone.pdf"));
    Figures alone;
    measurePdf(alone, base, lone, 1);

    struct Run
    {
        std::unique_ptr<QProcess> process;
        QString pdf;
        double wall = 0;
    };
    std::vector<Run> runs(size_t(options.concurrent));
    const double cpuBefore = Stopwatch::childrenCpu();
    const Stopwatch stopwatch;
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].pdf = QDir(outDir).filePath(QStringLiteral("bench-concurrent-%1.pdf").arg(i + 1));
        runs[i].process = std::make_unique<QProcess>();
        runs[i].process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        runs[i].process->start(QCoreApplication::applicationFilePath(),
                               childArguments(base, QStringLiteral("pdf"))
                                   << QStringLiteral("--out") << runs[i].pdf);
    }
    // Each run's time is taken when it is seen finished.
    for (size_t left = runs.size(); left > 0;) {
        for (Run &run : runs) {
            if (run.wall > 0 || !run.process->waitForFinished(5))
                continue;
            run.wall = stopwatch.elapsed().wall;
            --left;
        }
    }
    const Stopwatch::Span total{stopwatch.elapsed().wall, Stopwatch::childrenCpu() - cpuBefore};

    double serverCpu = 0;
    double peakMb = 0;
    double serverPeakMb = 0;
    int failed = 0;
    int different = 0;
    QList<double> walls;
    for (Run &run : runs) {
        const QString output = QString::fromUtf8(run.process->readAllStandardOutput()).trimmed();
        if (run.process->exitStatus() != QProcess::NormalExit || run.process->exitCode() != 0) {
            ++failed;
            continue;
        }
        walls << run.wall;
        serverCpu += reportedNumber(output, QStringLiteral("server_cpu"));
        peakMb = qMax(peakMb, reportedNumber(output, QStringLiteral("peak_kb")) / 1024.0);
        serverPeakMb =
            qMax(serverPeakMb, reportedNumber(output, QStringLiteral("server_peak_kb")) / 1024.0);
        if (!sameFile(lone, run.pdf))
            ++different;
    }
    std::sort(walls.begin(), walls.end());
    auto at = [&walls](double q) {
        return walls.isEmpty() ? 0.0 : walls.at(qMin(walls.size() - 1, int(q * walls.size())));
    };
    out() << "\nThe large plant's report (inventory " << options.inventory << ", " << alone.pages
          << " pages), " << options.concurrent << " runs at once on " << options.server
          << ", each a process with a connection of its own\n"
          << QStringLiteral("  %1 %2 %3\n")
                 .arg(QString(), -48)
                 .arg(QStringLiteral("wall s"), 8)
                 .arg(QStringLiteral("cpu s"), 8)
          << row(QStringLiteral("   one run alone (client + its server process)"), alone.pdf)
          << '\n'
          << row(QStringLiteral("   all runs at once (the clients' processor)"), total) << '\n'
          << QStringLiteral("   server processes' processor, all runs: %1 s; clients and "
                            "servers together %2 x %3 lone runs\n")
                 .arg(serverCpu, 0, 'f', 3)
                 .arg((total.cpu + serverCpu) / (alone.pdf.cpu * options.concurrent), 0, 'f', 2)
                 .arg(options.concurrent)
          << QStringLiteral("   a run's wall time under the load: min %1 s, median %2 s, "
                            "90th percentile %3 s, max %4 s\n")
                 .arg(at(0), 0, 'f', 2)
                 .arg(at(0.5), 0, 'f', 2)
                 .arg(at(0.9), 0, 'f', 2)
                 .arg(walls.isEmpty() ? 0.0 : walls.last(), 0, 'f', 2)
          << QStringLiteral("   peak memory: a client %1 MB, a server process %2 MB\n")
                 .arg(peakMb, 0, 'f', 1)
                 .arg(serverPeakMb, 0, 'f', 1)
          << QStringLiteral("   runs failed: %1; PDFs differing from the lone run's: %2\n")
                 .arg(failed)
                 .arg(different);
    out().flush();
    return failed == 0 && different == 0 ? 0 : 1;
}

// The resident memory of process `pid` (0: this one) now, in KB; -1 when it
// cannot be read.
qint64 residentKb(int pid = 0)
{
    QFile status(pid ? QStringLiteral("/proc/%1/status").arg(pid)
                     : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The statements prepared on the connection's server session (PostgreSQL
// only; SQLite keeps none outside the client).
int preparedStatements(const Connection &connection)
{
    if (!connection.pgHandle)
        return 0;
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexec(connection.pgHandle, "SELECT count(*) FROM pg_catalog.pg_prepared_statements"),
        PQclear);
    return PQresultStatus(result.get()) == PGRES_TUPLES_OK
               ? QByteArray(PQgetvalue(result.get(), 0, 0)).toInt()
               : -1;
}

// --mode lookups: the child of --mode lookupday. The inventory lookup's word
// search ("Iniciado" on the inventory's code), each time for a word not typed
// before, as the lookup dialog writes it and runs it on the host's connection.
int runLookups(const Options &options)
{
    Connection connection(options);
    const QStringList lookup = search::wrapStatement(
        QStringLiteral("SELECT * FROM ("),
        QStringLiteral("Select DATA \"Data\", ID_INVENTARIO \"Código Inventário\", "
                       "CODIGO_ALMOXARIFADO \"Código Almoxarifado\" from Korva_Pcp.Inventario I "
                       "order by DATA desc"),
        QStringLiteral(")"));
    db::Query query(QStringLiteral("Data_Base"));
    const int settledAt = std::max(1, options.lookups / 10);
    const qint64 startKb = residentKb();
    const int preparedBefore = preparedStatements(connection);
    const qint64 serverStartKb = connection.serverPid() ? residentKb(connection.serverPid()) : 0;
    qint64 settledKb = startKb;
    int mostPrepared = preparedBefore;
    const Stopwatch stopwatch;
    for (int i = 1; i <= options.lookups; ++i) {
        query.close();
        query.setSql(search::withFilter(
            lookup, search::filterLine(QStringLiteral("Código Inventário"), search::CaseMode::Upper,
                                       QStringLiteral("Iniciado"),
                                       QStringLiteral("9") + QString::number(i))));
        query.open();
        if (i == settledAt)
            settledKb = residentKb();
        if (i % 1000 == 0)
            mostPrepared = std::max(mostPrepared, preparedStatements(connection));
    }
    const Stopwatch::Span took = stopwatch.elapsed();
    out() << "searches=" << options.lookups << " wall=" << took.wall << " cpu=" << took.cpu
          << " settled_at=" << settledAt << " start_kb=" << startKb << " settled_kb=" << settledKb
          << " end_kb=" << residentKb() << " peak_kb=" << peakResidentKb()
          << " prepared_before=" << preparedBefore << " prepared_most=" << mostPrepared
          << " prepared_end=" << preparedStatements(connection)
          << " server_start_kb=" << serverStartKb
          << " server_end_kb=" << residentKb(connection.serverPid()) << Qt::endl;
    return 0;
}

// --mode lookupday: a day of lookups on each back end, in a child of its own
// so that its memory is its own.
int runLookupDay(const Options &options)
{
    ensureDatabase(options.db, 1);
    QStringList servers{QStringLiteral("sqlite")};
    if (options.server == QStringLiteral("postgres")) {
        ensurePostgres(options);
        servers << QStringLiteral("postgres");
    }
    out() << "A day of lookups: " << options.lookups
          << " word searches, each for a new word, in one session of the large plant\n"
          << "                                       wall s    cpu s   us/search   RSS MB: "
             "start  settled    end   growth   prepared: before   most    end   server "
             "process MB: start    end\n";
    for (const QString &server : std::as_const(servers)) {
        Options child = options;
        child.server = server;
        const ChildRun run =
            runChild(QCoreApplication::applicationFilePath(),
                     childArguments(child, QStringLiteral("lookups"))
                         << QStringLiteral("--lookups") << QString::number(options.lookups));
        auto mb = [&](const char *key) {
            return reportedNumber(run.output, QString::fromLatin1(key)) / 1024;
        };
        const double wall = reportedNumber(run.output, QStringLiteral("wall"));
        out() << "  " << server.leftJustified(34) << QString::number(wall, 'f', 3).rightJustified(8)
              << QString::number(reportedNumber(run.output, QStringLiteral("cpu")), 'f', 3)
                     .rightJustified(9)
              << QString::number(wall / options.lookups * 1e6, 'f', 1).rightJustified(12)
              << QString::number(mb("start_kb"), 'f', 1).rightJustified(15)
              << QString::number(mb("settled_kb"), 'f', 1).rightJustified(9)
              << QString::number(mb("end_kb"), 'f', 1).rightJustified(7)
              << QString::number(mb("end_kb") - mb("settled_kb"), 'f', 1).rightJustified(9)
              << reported(run.output, QStringLiteral("prepared_before")).rightJustified(19)
              << reported(run.output, QStringLiteral("prepared_most")).rightJustified(7)
              << reported(run.output, QStringLiteral("prepared_end")).rightJustified(7);
        if (server == QStringLiteral("postgres"))
            out() << QString::number(mb("server_start_kb"), 'f', 1).rightJustified(26)
                  << QString::number(mb("server_end_kb"), 'f', 1).rightJustified(7);
        out() << '\n';
    }
    out() << "  (settled: after the first tenth of the searches; growth: from there to the "
             "end)"
          << Qt::endl;
    return 0;
}

// --mode workbook: the workbook of each plant of --scales in a child of its
// own, so that its peak memory is its own.
int runWorkbook(const Options &options)
{
    QTemporaryDir scratch;
    const QString outDir = options.keep.isEmpty() ? scratch.path() : options.keep;
    QDir().mkpath(outDir);
    QList<int> scales = options.scales;
    std::sort(scales.begin(), scales.end());
    scales.erase(std::unique(scales.begin(), scales.end()), scales.end());
    for (int scale : std::as_const(scales)) {
        Options at = options;
        at.db = databaseFile(options.db, scale);
        ensureDatabase(at.db, scale);
        const QString xlsx =
            QDir(outDir).filePath(QStringLiteral("bench-report-%1x.xlsx").arg(scale));
        const ChildRun run =
            runChild(QCoreApplication::applicationFilePath(),
                     childArguments(at, QStringLiteral("xlsx")) << QStringLiteral("--out") << xlsx);
        out() << plantName(scale) << ": wall " << run.time.wall << " s, cpu " << run.time.cpu
              << " s, peak " << reportedNumber(run.output, QStringLiteral("peak_kb")) / 1024.0
              << " MB, " << reportedNumber(run.output, QStringLiteral("bytes")) / 1e6 << " MB, "
              << reportedNumber(run.output, QStringLiteral("sheets")) << " sheets" << Qt::endl;
    }
    return 0;
}

int runAll(const Options &options)
{
    ensureDatabase(options.db, 1);
    QTemporaryDir scratch;
    const QString outDir = options.keep.isEmpty() ? scratch.path() : options.keep;
    QDir().mkpath(outDir);
    if (options.concurrent > 0)
        return runConcurrent(options, outDir);
    if (options.server == QStringLiteral("postgres"))
        return runBothBackEnds(options, outDir);

    QList<int> scales = options.scales;
    std::sort(scales.begin(), scales.end());
    scales.erase(std::unique(scales.begin(), scales.end()), scales.end());
    if (!scales.contains(1))
        scales.prepend(1);
    const QString smallDb = databaseFile(options.db, 0);
    ensureDatabase(smallDb, 0);
    for (int scale : std::as_const(scales))
        ensureDatabase(databaseFile(options.db, scale), scale);

    // One emission time for every run, so that two PDFs compare byte for byte.
    Options base = options;
    base.server = QStringLiteral("sqlite");
    base.printedAt = QDateTime::currentDateTime();
    base.printedAt.setTime(QTime(base.printedAt.time().hour(), base.printedAt.time().minute(),
                                 base.printedAt.time().second()));
    auto pdfPath = [&](const QString &name) { return QDir(outDir).filePath(name); };

    std::vector<Figures> figures;
    const QString statements = scratch.filePath(QStringLiteral("statements.json"));
    for (int scale : std::as_const(scales)) {
        Options at = base;
        at.db = databaseFile(options.db, scale);
        out() << "measuring " << plantName(scale) << " ..." << Qt::endl;
        figures.push_back(measure(at, pdfPath(QStringLiteral("bench-report-%1x.pdf").arg(scale)),
                                  scale == 1 ? statements : QString()));
    }
    const Figures &large = figures.front();
    const Figures &largest = figures.back();

    out() << "measuring the reference script, a serial run, the preview and the small "
             "report ..."
          << Qt::endl;
    const QString referencePdf = pdfPath(QStringLiteral("bench-reference.pdf"));
    ChildRun reference;
    for (int round = 0; round < options.repeat; ++round) {
        const ChildRun run =
            runChild(options.python, {options.script, QStringLiteral("--db"), options.db,
                                      QStringLiteral("--extension"), options.extension,
                                      QStringLiteral("--statements"), statements,
                                      QStringLiteral("--out"), referencePdf});
        if (round == 0 || run.time.wall < reference.time.wall)
            reference = run;
    }
    const QString referencePages = reported(reference.output, QStringLiteral("pages"));

    // The large report's pages alone, without the PDF.
    const ChildRun generated = runChild(QCoreApplication::applicationFilePath(),
                                        childArguments(base, QStringLiteral("generate")));
    const double generationPeakMb =
        reportedNumber(generated.output, QStringLiteral("peak_kb")) / 1024.0;

    // The large report once more with the helper threads off: the same bytes.
    Figures serial;
    QProcessEnvironment serialEnvironment = QProcessEnvironment::systemEnvironment();
    serialEnvironment.insert(QStringLiteral("SUMARIO_SERIAL"), QStringLiteral("1"));
    const QString serialPdf = pdfPath(QStringLiteral("bench-report-serial.pdf"));
    measurePdf(serial, base, serialPdf, 1, serialEnvironment);
    const bool identical = sameFile(serialPdf, pdfPath(QStringLiteral("bench-report-1x.pdf")));

    // The preview on the largest plant.
    Options preview = base;
    preview.db = databaseFile(options.db, scales.back());
    preview.pages = largest.pages;
    const ChildRun previewRun =
        runChild(QCoreApplication::applicationFilePath(),
                 childArguments(preview, QStringLiteral("preview"))
                     << QStringLiteral("--pages") << QString::number(preview.pages));
    const Stopwatch::Span lastPage{reportedNumber(previewRun.output, QStringLiteral("last_wall")),
                                   reportedNumber(previewRun.output, QStringLiteral("last_cpu"))};
    const Stopwatch::Span paging{reportedNumber(previewRun.output, QStringLiteral("paging_wall")),
                                 reportedNumber(previewRun.output, QStringLiteral("paging_cpu"))};
    const double previewPeakMb =
        reportedNumber(previewRun.output, QStringLiteral("peak_kb")) / 1024.0;

    // The plug-in's path on the large plant: a host's handle, no helper
    // thread on it.
    const QString pluginPdf = pdfPath(QStringLiteral("bench-plugin.pdf"));
    const ChildRun pluginRun = runChild(QCoreApplication::applicationFilePath(),
                                        childArguments(base, QStringLiteral("plugin"))
                                            << QStringLiteral("--out") << pluginPdf);
    const Stopwatch::Span pluginLast{reportedNumber(pluginRun.output, QStringLiteral("last_wall")),
                                     reportedNumber(pluginRun.output, QStringLiteral("last_cpu"))};
    const Stopwatch::Span pluginPdfSpan{
        reportedNumber(pluginRun.output, QStringLiteral("pdf_wall")),
        reportedNumber(pluginRun.output, QStringLiteral("pdf_cpu"))};
    const bool pluginIdentical =
        sameFile(pluginPdf, pdfPath(QStringLiteral("bench-report-1x.pdf")));

    // The small demo plant's report (inventory 1): two pages.
    Options small = base;
    small.db = smallDb;
    small.inventory = 1;
    Figures smallReport;
    measurePdf(smallReport, small, pdfPath(QStringLiteral("bench-small.pdf")), 1);

    const QString top = QStringLiteral("%1x").arg(scales.back());
    out() << "\nReport benchmark: inventory " << options.inventory << ", basis "
          << static_cast<int>(options.basis) << ", box details on; fastest of " << options.repeat
          << (options.repeat == 1 ? " run" : " runs") << "\n\n"
          << "The cost curve, by the plant's size (1x: the large plant)\n";
    printCurve(scales, figures);
    out()
        << "\nThe large plant: " << large.floor.products << " products, " << large.floor.boxes
        << " boxes\n"
        << QStringLiteral("  %1 %2 %3\n")
               .arg(QString(), -48)
               .arg(QStringLiteral("wall s"), 8)
               .arg(QStringLiteral("cpu s"), 8)
        << row(QStringLiteral("a  SQL floor (report query + box queries)"), large.floor.total)
        << '\n'
        << row(QStringLiteral("   report query open"), large.floor.reportQueryOpen) << '\n'
        << row(QStringLiteral("b  full report to PDF (own process)"), large.pdf,
               QStringLiteral("%1 pages, peak %2 MB, %3 KB a page")
                   .arg(large.pages)
                   .arg(large.peakMb, 0, 'f', 1)
                   .arg(large.kbPerPage(), 0, 'f', 2))
        << '\n'
        << row(QStringLiteral("   of which the first page announced"), large.pdfFirst,
               QStringLiteral("(inside the child)"))
        << '\n'
        << row(QStringLiteral("   pages generated, no PDF (own process)"), generated.time,
               QStringLiteral("to a sink that counts them; peak %1 MB")
                   .arg(generationPeakMb, 0, 'f', 1))
        << '\n'
        << row(QStringLiteral("   the whole run inside the child"), large.inside,
               QStringLiteral("main thread %1 s processor").arg(large.mainThreadCpu, 0, 'f', 3))
        << '\n'
        << row(QStringLiteral("b  serial (SUMARIO_SERIAL=1)"), serial.pdf,
               identical ? QStringLiteral("the same bytes as b")
                         : QStringLiteral("DIFFERENT bytes from b"))
        << '\n'
        << row(QStringLiteral("c  first page ready (query open + page 1)"), large.c()) << '\n'
        << row(QStringLiteral("   viewer's first page (page 1 after the open)"), large.firstPage)
        << '\n'
        << row(QStringLiteral("d  reference script, ReportLab (own process)"), reference.time,
               QStringLiteral("%1 pages").arg(referencePages))
        << "\n\nThe preview on " << top << " (" << largest.pages << " pages, own process)\n"
        << row(QStringLiteral("   opened and gone to the last page"), lastPage,
               QStringLiteral("processor %1 of b's").arg(lastPage.cpu / largest.pdf.cpu, 0, 'f', 2))
        << '\n'
        << row(QStringLiteral("   every page from the first to the last"), paging,
               QStringLiteral("peak %1 MB").arg(previewPeakMb, 0, 'f', 1))
        << "\n\nThe plug-in's path on the large plant (a host's handle, own process)\n"
        << row(QStringLiteral("   preview opened and gone to the last page"), pluginLast,
               QStringLiteral("wall %1 of b's").arg(pluginLast.wall / large.pdf.wall, 0, 'f', 2))
        << '\n'
        << row(QStringLiteral("   then the PDF from the preview"), pluginPdfSpan,
               QStringLiteral("wall %1 of b's; %2")
                   .arg(pluginPdfSpan.wall / large.pdf.wall, 0, 'f', 2)
                   .arg(pluginIdentical ? QStringLiteral("the same bytes as b")
                                        : QStringLiteral("DIFFERENT bytes from b")))
        << "\n\nThe small demo plant's report (inventory 1): " << smallReport.pages << " pages, "
        << smallReport.pdfBytes << " bytes\n"
        << "\nTargets\n"
        << target(QStringLiteral("peak memory of b at %1 (MB)").arg(top), largest.peakMb,
                  QStringLiteral("<= 200"), largest.peakMb <= kPdfPeakLimitMb)
        << '\n'
        << target(QStringLiteral("preview: last page / b at %1 (wall)").arg(top),
                  lastPage.wall / largest.pdf.wall, QStringLiteral("<= 1"),
                  lastPage.wall <= largest.pdf.wall)
        << '\n'
        << target(QStringLiteral("preview: peak memory paging through %1 (MB)").arg(top),
                  previewPeakMb, QStringLiteral("<= 300"), previewPeakMb <= kPreviewPeakLimitMb)
        << '\n'
        << target(QStringLiteral("large plant: b / a (wall)"),
                  large.pdf.wall / large.floor.total.wall, QStringLiteral("<= 1.3"),
                  large.pdf.wall <= kWallLimit * large.floor.total.wall)
        << '\n'
        << target(QStringLiteral("large plant: b / a (processor)"),
                  large.pdf.cpu / large.floor.total.cpu, QStringLiteral("<= 2"),
                  large.pdf.cpu <= kCpuLimit * large.floor.total.cpu)
        << '\n'
        << target(QStringLiteral("large plant: d / b (wall)"), reference.time.wall / large.pdf.wall,
                  QStringLiteral(">= 5"), reference.time.wall >= kReferenceFactor * large.pdf.wall)
        << '\n'
        << target(QStringLiteral("large plant: serial PDF the same bytes (1 yes)"),
                  identical ? 1 : 0, QStringLiteral("= 1"), identical)
        << '\n'
        << target(QStringLiteral("large plant: c / report query open (processor)"),
                  large.c().cpu / large.floor.reportQueryOpen.cpu, QStringLiteral("<= 1.2"),
                  large.c().cpu <= 1.2 * large.floor.reportQueryOpen.cpu)
        << '\n';
    printOpenTarget(large, kReportOpenBeforeSqlite, QStringLiteral("large plant: "));
    out() << target(QStringLiteral("large plant: PDF KB per page"), large.kbPerPage(),
                    QStringLiteral("<= 10"), large.kbPerPage() <= kBytesPerPageLimit)
          << '\n'
          << target(QStringLiteral("small demo plant: two-page report (KB)"),
                    smallReport.pdfBytes / 1024.0, QStringLiteral("< 100"),
                    smallReport.pages == 2 && smallReport.pdfBytes < kSmallReportLimit * 1024)
          << '\n';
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
        else if (arg == QStringLiteral("--scales")) {
            options.scales.clear();
            for (const QString &part : value.split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const int scale = part.trimmed().toInt(&ok);
                if (!ok || scale < 1 || scale > 100)
                    throw std::invalid_argument("--scales takes whole numbers from 1 to 100");
                options.scales << scale;
            }
            if (options.scales.isEmpty())
                throw std::invalid_argument("--scales takes whole numbers from 1 to 100");
        } else if (arg == QStringLiteral("--printed-at")) {
            options.printedAt = QDateTime::fromString(value, Qt::ISODate);
            if (!options.printedAt.isValid())
                throw std::invalid_argument("--printed-at takes a date and time, "
                                            "2026-12-15T14:30:00");
        } else if (arg == QStringLiteral("--lookups")) {
            options.lookups = value.toInt();
            if (options.lookups < 1)
                throw std::invalid_argument("--lookups takes a positive number");
        } else if (arg == QStringLiteral("--pages"))
            options.pages = value.toInt();
        else if (arg == QStringLiteral("--concurrent")) {
            options.concurrent = value.toInt();
            if (options.concurrent < 1 || options.concurrent > 100)
                throw std::invalid_argument("--concurrent takes a number from 1 to 100");
        } else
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
        if (options.mode == QStringLiteral("preview"))
            return runPreview(options);
        if (options.mode == QStringLiteral("generate"))
            return runGenerate(options);
        if (options.mode == QStringLiteral("lookups"))
            return runLookups(options);
        if (options.mode == QStringLiteral("lookupday"))
            return runLookupDay(options);
        if (options.mode == QStringLiteral("plugin"))
            return runPlugin(options);
        if (options.mode == QStringLiteral("xlsx"))
            return runXlsx(options);
        if (options.mode == QStringLiteral("workbook"))
            return runWorkbook(options);
        return runAll(options);
    } catch (const std::invalid_argument &e) {
        std::fprintf(stderr, "bench_report: %s\n%s", e.what(), usage);
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
}
