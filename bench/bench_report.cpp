// bench_report: times the physical inventory summary on the large demo
// database and compares it with the SQL it needs and with a reference script
// that draws the same layout with ReportLab.
//
//   bench_report [--db FILE] [--inventory N] [--basis N] [--python EXE]
//                [--script FILE] [--extension FILE] [--keep DIR] [--repeat N]
//
// The database is generated first when FILE does not exist. The PDF run is a
// child process of this program (--mode pdf), so that its peak memory is its
// own.

#include "db/database.h"
#include "db/oracletranslator.h"
#include "db/query.h"
#include "db/sqlitedialect.h"
#include "regional/regionalsettings.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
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
#include <sqlite3.h>
#include <stdexcept>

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
};

const char usage[] =
    "usage: bench_report [--db FILE] [--inventory N] [--basis 0..3] [--python EXE]\n"
    "                    [--script FILE] [--extension FILE] [--keep DIR] [--repeat N]\n"
    "Generates the large demo database at FILE when missing (default out/bench-large.db),\n"
    "then times the report on it with box details on and prints the figures; with\n"
    "--repeat N each measure runs N times and the fastest run counts.\n";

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
    db::Database database;

    explicit Connection(const QString &file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            const std::string message = sqlite3_errmsg(handle);
            sqlite3_close_v2(handle);
            throw std::runtime_error("cannot open " + file.toStdString() + ": " + message);
        }
        server::setUpConnection(handle);
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setHandle(handle);
    }
    ~Connection()
    {
        database.setHandle(nullptr);
        sqlite3_close_v2(handle);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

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
    Connection connection(options.db);
    SumarioInventarioRelatorio relatorio;
    relatorio.caixasMarcadas = [] { return true; };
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
          << " peak_kb=" << peakResidentKb() << Qt::endl;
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
Floor measureFloor(SumarioInventarioRelatorio &relatorio, const Options &options)
{
    Floor floor;
    db::Query *relatorioQuery = relatorio.Q_Relatorio;
    db::Query *caixas = relatorio.Q_Caixas;
    const Stopwatch stopwatch;
    relatorioQuery->close();
    relatorioQuery->paramByName(QStringLiteral("ID_INVENTARIO")).setAsFloat(options.inventory);
    relatorioQuery->paramByName(QStringLiteral("p_custo"))
        .setAsInteger(static_cast<int>(options.basis));
    relatorioQuery->paramByName(QStringLiteral("p_tabela_preco_estoque"))
        .setAsFloat(sequencialTabela(options.basis));
    relatorioQuery->open();
    floor.reportQueryOpen = stopwatch.elapsed();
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

int runAll(const Options &options)
{
    ensureDatabase(options.db);
    QTemporaryDir scratch;
    const QString outDir = options.keep.isEmpty() ? scratch.path() : options.keep;
    QDir().mkpath(outDir);
    const QString statements = scratch.filePath(QStringLiteral("statements.json"));

    // The fastest of the runs counts: other work on the machine only ever
    // makes a run slower.
    auto faster = [](const Stopwatch::Span &run, const Stopwatch::Span &best, int round) {
        return round == 0 || run.cpu < best.cpu ? run : best;
    };
    Floor floor;
    Stopwatch::Span reportOpen;
    Stopwatch::Span firstPage;
    {
        Connection connection(options.db);
        SumarioInventarioRelatorio relatorio;
        relatorio.caixasMarcadas = [] { return true; };
        for (int round = 0; round < options.repeat; ++round) {
            const Floor run = measureFloor(relatorio, options);
            floor.total = faster(run.total, floor.total, round);
            floor.reportQueryOpen = faster(run.reportQueryOpen, floor.reportQueryOpen, round);
            floor.products = run.products;
            floor.boxes = run.boxes;

            Stopwatch stopwatch;
            relatorio.abreRelatorio(options.inventory, options.basis,
                                    sequencialTabela(options.basis));
            reportOpen = faster(stopwatch.elapsed(), reportOpen, round);
            stopwatch.restart();
            relatorio.layout(options.basis)->generateNextPage();
            firstPage = faster(stopwatch.elapsed(), firstPage, round);
        }
        writeStatements(statements, connection.handle, relatorio, options);
    }

    const QString ownPdf = QDir(outDir).filePath(QStringLiteral("bench-report.pdf"));
    ChildRun pdf;
    double peakMb = 0;
    for (int round = 0; round < options.repeat; ++round) {
        const ChildRun run =
            runChild(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--mode"), QStringLiteral("pdf"), QStringLiteral("--db"),
                      options.db, QStringLiteral("--inventory"), QString::number(options.inventory),
                      QStringLiteral("--basis"), QString::number(static_cast<int>(options.basis)),
                      QStringLiteral("--out"), ownPdf});
        if (round == 0 || run.time.cpu < pdf.time.cpu)
            pdf = run;
        // Memory does not depend on the machine's load: the largest counts.
        peakMb = qMax(peakMb, reported(run.output, QStringLiteral("peak_kb")).toDouble() / 1024.0);
    }
    const Stopwatch::Span inside{reported(pdf.output, QStringLiteral("wall")).toDouble(),
                                 reported(pdf.output, QStringLiteral("cpu")).toDouble()};
    const double generateCpu = reported(pdf.output, QStringLiteral("generate_cpu")).toDouble();
    const QString pages = reported(pdf.output, QStringLiteral("pages"));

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

    const double a = floor.total.cpu;
    const double b = pdf.time.cpu;
    const double c = (reportOpen + firstPage).cpu;
    const double d = reference.time.cpu;
    const double open = floor.reportQueryOpen.cpu;
    out() << "Report benchmark: inventory " << options.inventory << ", basis "
          << static_cast<int>(options.basis) << ", box details on; " << floor.products
          << " products, " << floor.boxes << " boxes; fastest of " << options.repeat
          << (options.repeat == 1 ? " run" : " runs") << "\n\n"
          << QStringLiteral("  %1 %2 %3\n")
                 .arg(QString(), -48)
                 .arg(QStringLiteral("wall s"), 8)
                 .arg(QStringLiteral("cpu s"), 8)
          << row(QStringLiteral("a  SQL floor (report query + box queries)"), floor.total) << '\n'
          << row(QStringLiteral("   report query open"), floor.reportQueryOpen) << '\n'
          << row(QStringLiteral("b  full report to PDF (own process)"), pdf.time,
                 QStringLiteral("%1 pages, peak %2 MB").arg(pages).arg(peakMb, 0, 'f', 1))
          << '\n'
          << row(QStringLiteral("   of which open + pages generated"), {-1, generateCpu},
                 QStringLiteral("(inside the child)"))
          << '\n'
          << row(QStringLiteral("   of which open + generate + paint"), inside,
                 QStringLiteral("(inside the child)"))
          << '\n'
          << row(QStringLiteral("c  first page ready (query open + page 1)"),
                 reportOpen + firstPage)
          << '\n'
          << row(QStringLiteral("   viewer's first page (page 1 after the open)"), firstPage)
          << '\n'
          << row(QStringLiteral("d  reference script, ReportLab (own process)"), reference.time,
                 QStringLiteral("%1 pages").arg(referencePages))
          << "\n\n"
          << "  targets (on processor time)\n"
          << target(QStringLiteral("b / a"), b / a, QStringLiteral("<= 2"), b <= 2 * a) << '\n'
          << target(QStringLiteral("d / b"), d / b, QStringLiteral(">= 3"), d >= 3 * b) << '\n'
          << target(QStringLiteral("c / report query open"), c / open, QStringLiteral("<= 1.2"),
                    c <= 1.2 * open)
          << '\n'
          << target(QStringLiteral("peak memory of b (MB)"), peakMb, QStringLiteral("<= 200"),
                    peakMb <= 200)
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
