/*
 * Builds a throwaway server database for a test, on SQLite or PostgreSQL, and lets the test fill,
 * query, trace and connect to it. On PostgreSQL a run first makes two template databases, and a
 * constructed object copies the fitting one under a name of its own; on SQLite the schema is built
 * afresh in a temporary file. One host connection, m_sqlite or m_postgres, carries the fixture
 * SQL, while m_others keeps further connections for the destructor to close. Back end, cluster and
 * session profile come from environment variables.
 */
#include "tests/support/testserver.h"

#include "data/connectionsettings.h"
#include "db/database.h"
#include "db/daynumber.h"
#include "db/param.h"
#include "db/query.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/postgressetup.h"
#include "server/server.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVariantMap>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

const char rolePasswordText[] = "ROLEPASSWORD0123456789ABCDEFG";

// The plain login role of the library's own connections, and the templates.
const char libraryLogin[] = "korva";
const char schemaTemplate[] = "sumario_tpl_schema";
const char demoTemplate[] = "sumario_tpl_demo";

// The test run's cluster, from the variables cmake/PostgresFixture sets.
struct Cluster
{
    QByteArray socket;
    QByteArray port;
    QByteArray superuser;

    static Cluster fromEnvironment()
    {
        Cluster c{qgetenv("SUMARIO_PG_SOCKET"), qgetenv("SUMARIO_PG_PORT"),
                  qgetenv("SUMARIO_PG_USER")};
        // An unset variable reads as empty. With an empty host libpq would fall back to its own
        // default, which need not be the test run's cluster.
        if (c.socket.isEmpty())
            throw std::runtime_error(
                "TestServer on PostgreSQL needs the test run's cluster (SUMARIO_PG_SOCKET is not "
                "set): register the test with si_add_db_test, or si_requires_postgres and "
                "si_requires_server_templates");
        if (c.superuser.isEmpty())
            c.superuser = "postgres";
        return c;
    }

    // Connects to `database` as `user` (the superuser when empty); throws
    // with the server's message.
    PGconn *connect(const QByteArray &database, const QByteArray &user = {}) const
    {
        // Holds the bytes for the call below: values takes a bare pointer into it, so it must live
        // until PQconnectdbParams returns.
        const QByteArray login = user.isEmpty() ? superuser : user;
        const char *keywords[] = {
            "host", "port", "dbname", "user", "client_encoding", "fallback_application_name",
            nullptr};
        // libpq stops at the null keyword, not at a null value. A null port would let it take
        // PGPORT from the environment, so an empty port is replaced by 5432 just below.
        const char *values[] = {socket.constData(),
                                port.isEmpty() ? nullptr : port.constData(),
                                database.constData(),
                                login.constData(),
                                "UTF8",
                                "sumario-tests",
                                nullptr};
        if (port.isEmpty())
            values[1] = "5432";
        PGconn *conn = PQconnectdbParams(keywords, values, 0);
        // PQconnectdbParams returns null when memory runs out; PQstatus then reports a bad
        // connection and PQfinish does nothing. The message belongs to the connection, so it is
        // copied before PQfinish, which a failed attempt needs as well.
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string message = conn ? PQerrorMessage(conn) : "out of memory";
            PQfinish(conn);
            throw std::runtime_error("cannot connect to the test run's PostgreSQL server (" +
                                     socket.toStdString() + "): " + message);
        }
        return conn;
    }
};

// Runs plain PostgreSQL SQL (administration only); throws naming it.
void pgExec(PGconn *conn, const QString &sql)
{
    PGresult *result = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    // TUPLES_OK lets statements that return rows through, though the rows are dropped. A null
    // result counts as a fatal error. The message is copied before PQclear frees it.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(message + " in: " + sql.toStdString());
    }
    PQclear(result);
}

// Owns a PGconn for the length of a block.
struct PgConnection
{
    PGconn *conn;
    ~PgConnection() { PQfinish(conn); }
};

// A plant's session as its administrator or its host may leave it: legal
// settings, each far from PostgreSQL's defaults, that the library's texts
// must mean the same under. SUMARIO_PG_SESSION picks where they are set:
// "database" (the database's defaults, ALTER DATABASE ... SET, so the
// library's own connections have them too) or "host" (the host connection
// sets them itself before handing it over). The host's DateStyle keeps the
// ISO output and its extra_float_digits the whole digits the library
// requires; the database's do not, as the set-up of every connection sets
// its own.
struct SessionSetting
{
    const char *name;
    const char *databaseValue;
    const char *hostValue;
};

// The list serves three places: the database's defaults, the host's SET statements and the
// settings hostSessionSettings reads back. An entry added here takes part in all three.
const SessionSetting plantSession[] = {
    {"standard_conforming_strings", "off", "off"},
    {"DateStyle", "'SQL, MDY'", "'ISO, MDY'"},
    {"IntervalStyle", "sql_standard", "iso_8601"},
    {"extra_float_digits", "-15", "0"},
    {"search_path", "oracle, pg_catalog, public", "oracle, pg_catalog, public"},
    {"lc_numeric", "'POSIX'", "'C'"},
    {"lc_monetary", "'C'", "'POSIX'"},
    {"TimeZone", "'America/Noronha'", "'America/Noronha'"},
    {"default_transaction_isolation", "serializable", "'repeatable read'"},
    {"bytea_output", "escape", "escape"},
};

enum class SessionProfile
{
    Defaults,
    Database,
    Host
};

SessionProfile sessionProfile()
{
    const QByteArray name = qgetenv("SUMARIO_PG_SESSION");
    if (name.isEmpty())
        return SessionProfile::Defaults;
    if (name == "database")
        return SessionProfile::Database;
    if (name == "host")
        return SessionProfile::Host;
    throw std::runtime_error("SUMARIO_PG_SESSION names no session profile: " + name.toStdString());
}

// The values above are written as SET takes them (a list of names bare, a
// text in quotes); none holds a backslash, so any setting reads them alike.
QString settingAssignment(const SessionSetting &setting, bool host)
{
    return QStringLiteral("%1 = %2").arg(
        QLatin1String(setting.name),
        QLatin1String(host ? setting.hostValue : setting.databaseValue));
}

// Does not double quotes inside the name, so it suits the constant names above and not a text that
// may hold a double quote.
QString quotedName(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

sqlite3 *openFile(const QString &file, int flags)
{
    sqlite3 *db = nullptr;
    // SQLite usually hands back a handle even when opening fails. It carries the error text and
    // still has to be closed, once the text is copied.
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error(message);
    }
    try {
        server::setUpConnection(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

} // namespace

namespace {

// Goes by the back end given, where driverName() goes by the environment; the two can differ for a
// TestServer made with an explicit back end.
QString driverOf(TestServer::BackEnd backEnd)
{
    return backEnd == TestServer::BackEnd::Sqlite ? QStringLiteral("SQLITE")
                                                  : QStringLiteral("POSTGRES");
}

} // namespace

TestServer::BackEnd TestServer::backEnd()
{
    // Case does not matter, and an unset or empty variable means SQLite. Other names throw, so a
    // typing error cannot quietly test the wrong back end.
    const QString name = qEnvironmentVariable("SUMARIO_TEST_BACKEND").toLower();
    if (name.isEmpty() || name == QStringLiteral("sqlite"))
        return BackEnd::Sqlite;
    if (name == QStringLiteral("postgres"))
        return BackEnd::Postgres;
    throw std::runtime_error("SUMARIO_TEST_BACKEND names no back end: " + name.toStdString());
}

QString TestServer::backEndName()
{
    return backEnd() == BackEnd::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

QString TestServer::driverName()
{
    return backEnd() == BackEnd::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES");
}

TestServer::TestServer(Content content) : TestServer(content, backEnd()) {}

QString TestServer::rolePassword() const
{
    return QString::fromLatin1(rolePasswordText);
}

// Builds in order of dependence: the role, the schema template, the demo template as a copy of it,
// and last the lock on both. A throw part way leaves what was made so far, which the next run
// drops and rebuilds.
void TestServer::createPostgresTemplates()
{
    const Cluster cluster = Cluster::fromEnvironment();
    // Stays on the postgres database, because PostgreSQL cannot drop the database a session is
    // connected to, nor copy one that other sessions use.
    PgConnection admin{cluster.connect("postgres")};
    // Idempotent, so that the step may run again on the same cluster.
    pgExec(admin.conn, QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE "
                                      "rolname = '%1') THEN CREATE ROLE %1 LOGIN; END IF; END $$")
                           .arg(QLatin1String(libraryLogin)));
    for (const char *name : {demoTemplate, schemaTemplate}) {
        // PostgreSQL refuses to drop a database marked as a template. The plain UPDATE touches no
        // row on a new cluster, where ALTER DATABASE would fail on the missing name.
        pgExec(admin.conn, QStringLiteral("UPDATE pg_database SET datistemplate = false WHERE "
                                          "datname = '%1'")
                               .arg(QLatin1String(name)));
        pgExec(admin.conn,
               QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName(name)));
    }
    // The collation the server's scripts ask for: binary order of the
    // characters, with a character type that knows accented letters.
    pgExec(admin.conn, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                      "LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'")
                           .arg(quotedName(schemaTemplate)));
    {
        // The block closes this connection before the copy below, which fails while another
        // session is on the source database.
        PgConnection schema{cluster.connect(schemaTemplate)};
        server::installPostgres(schema.conn);
        server::setRolePassword(schema.conn, QStringLiteral("KORVA_USER"),
                                QString::fromLatin1(rolePasswordText));
    }
    pgExec(admin.conn, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2")
                           .arg(quotedName(demoTemplate), quotedName(schemaTemplate)));
    {
        PgConnection demo{cluster.connect(demoTemplate)};
        server::generateDemo(demo.conn, server::DemoOptions{});
        // The copies inherit the planner's statistics.
        pgExec(demo.conn, QStringLiteral("ANALYZE"));
    }
    // Templates take no connections: a copy fails while one is connected.
    for (const char *name : {schemaTemplate, demoTemplate})
        pgExec(admin.conn,
               QStringLiteral("ALTER DATABASE %1 WITH IS_TEMPLATE true ALLOW_CONNECTIONS false")
                   .arg(quotedName(name)));
}

TestServer::TestServer(Content content, BackEnd backEnd) : m_backEnd(backEnd)
{
    if (m_backEnd == BackEnd::Postgres) {
        const Cluster cluster = Cluster::fromEnvironment();
        server::registerPostgresBackEnd();
        // Unique among the tests running at once on the cluster.
        m_databaseName = QStringLiteral("t_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        {
            // Process 4711 with the random value 0x1a2b gives t_4711_00001a2b. Lower-case letters,
            // digits and underscores need no quotes, so the name can go into statements bare.
            PgConnection admin{cluster.connect("postgres")};
            // A file copy of the template: a few hundredths of a second.
            pgExec(admin.conn,
                   QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY")
                       .arg(m_databaseName,
                            quotedName(content == SmallDemo ? demoTemplate : schemaTemplate)));
            // Database defaults apply when a session starts, so they have to be set before the
            // host connection below is opened.
            if (sessionProfile() == SessionProfile::Database) {
                for (const SessionSetting &setting : plantSession)
                    pgExec(admin.conn, QStringLiteral("ALTER DATABASE %1 SET %2")
                                           .arg(m_databaseName, settingAssignment(setting, false)));
            }
        }
        // A constructor that throws gets no destructor call, so the new database is dropped here.
        // If connect() itself failed, m_postgres is still null, which PQfinish accepts.
        try {
            m_postgres = cluster.connect(m_databaseName.toUtf8());
            setUpHostSession(m_postgres);
        } catch (...) {
            dropPostgresDatabase();
            throw;
        }
        return;
    }
    // The file goes away with m_dir, whose destructor runs after the body of ~TestServer has
    // closed the connections.
    m_file = m_dir.filePath(QStringLiteral("server.db"));
    server::registerSqliteBackEnd();
    m_sqlite = openFile(m_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    server::createSchema(m_sqlite);
    if (content == SmallDemo)
        server::generateDemo(m_sqlite, server::DemoOptions{});
    server::setRolePassword(m_sqlite, QStringLiteral("KORVA_USER"), rolePassword());
}

TestServer::~TestServer()
{
    // The SQLite pin is an environment variable of the whole process and would carry over into the
    // next test. On PostgreSQL the pin is a database setting and goes with the database.
    if (m_pinnedNow && m_backEnd == BackEnd::Sqlite)
        qunsetenv("SUMARIO_SERVER_NOW");
    if (m_backEnd == BackEnd::Postgres) {
        dropPostgresDatabase();
        return;
    }
    for (void *db : std::as_const(m_others))
        sqlite3_close_v2(static_cast<sqlite3 *>(db));
    sqlite3_close_v2(m_sqlite);
}

// Serves the destructor and the constructor's error path, so it must cope with a half-made object
// and let no exception out. A failed drop is a warning, and the database then stays on the
// cluster.
void TestServer::dropPostgresDatabase() noexcept
{
    // libpq writes to the file until PQuntrace, so tracing stops before the file is closed, and
    // both happen while m_postgres is still open.
    if (m_traceFile) {
        PQuntrace(m_postgres);
        std::fclose(m_traceFile);
        m_traceFile = nullptr;
    }
    for (void *conn : std::as_const(m_others))
        PQfinish(static_cast<PGconn *>(conn));
    m_others.clear();
    PQfinish(m_postgres);
    m_postgres = nullptr;
    try {
        // FORCE ends the connections the test's databases left open.
        PgConnection admin{Cluster::fromEnvironment().connect("postgres")};
        pgExec(admin.conn,
               QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName));
    } catch (const std::exception &e) {
        qWarning("TestServer: %s", e.what());
    }
}

void TestServer::setUpHostSession(PGconn *conn)
{
    // The set-up runs first and the host profile's values after it, so where both touch a setting
    // the host's value stands. Under the database profile it is the other way round: the set-up
    // runs over the database's defaults.
    server::setUpPostgresConnection(conn);
    if (sessionProfile() != SessionProfile::Host)
        return;
    for (const SessionSetting &setting : plantSession)
        pgExec(conn, QStringLiteral("SET ") + settingAssignment(setting, true));
}

QString TestServer::postgresSession()
{
    switch (sessionProfile()) {
    case SessionProfile::Defaults:
        return {};
    case SessionProfile::Database:
        return QStringLiteral("database");
    case SessionProfile::Host:
        return QStringLiteral("host");
    }
    return {};
}

QStringList TestServer::hostSessionSettings()
{
    QStringList settings;
    if (!m_postgres)
        return settings;
    for (const SessionSetting &setting : plantSession) {
        // SHOW gives the value without the quotes of the SET text, so an entry reads
        // TimeZone=America/Noronha under either profile. A setting that cannot be read puts the
        // error message in the value's place instead of throwing.
        PGresult *result =
            PQexec(m_postgres,
                   QStringLiteral("SHOW %1").arg(QLatin1String(setting.name)).toUtf8().constData());
        settings << QLatin1String(setting.name) + u'=' +
                        (PQresultStatus(result) == PGRES_TUPLES_OK
                             ? QString::fromUtf8(PQgetvalue(result, 0, 0))
                             : QString::fromUtf8(PQresultErrorMessage(result)));
        PQclear(result);
    }
    return settings;
}

void *TestServer::hostHandle() const
{
    return m_sqlite ? static_cast<void *>(m_sqlite) : static_cast<void *>(m_postgres);
}

QStringList TestServer::connectParams() const
{
    return {QStringLiteral("SERVER NAME=KORVA"), QStringLiteral("USER NAME=KORVA")};
}

QVariantMap TestServer::connectOptions() const
{
    if (m_backEnd == BackEnd::Sqlite)
        return {{QStringLiteral("file"), m_file}};
    const Cluster cluster = Cluster::fromEnvironment();
    return {{QStringLiteral("host"), QString::fromUtf8(cluster.socket)},
            {QStringLiteral("port"), QString::fromUtf8(cluster.port)},
            {QStringLiteral("database"), m_databaseName},
            {QStringLiteral("user"), QString::fromLatin1(libraryLogin)}};
}

void TestServer::run(const QString &serverSql)
{
    run(serverSql, {});
}

void TestServer::run(const QString &serverSql, const QVariantMap &params)
{
    try {
        // A Database made for this call borrows the host handle, and the query finds it by its
        // name. The handle stays with this object: later calls use it again and the destructor
        // closes it.
        db::Database database;
        database.setDatabaseName(QStringLiteral("TestServer host"));
        database.setDriverName(driverOf(m_backEnd));
        database.setHandle(hostHandle());
        db::Query query(database.databaseName());
        query.setSqlText(serverSql);
        for (auto it = params.begin(); it != params.end(); ++it) {
            db::Param &param = query.paramByName(it.key());
            const QVariant &v = it.value();
            // The stored type decides, not whether the value is null: a null QString goes through
            // setAsString, an invalid QVariant becomes NULL. Integers and booleans reach the
            // default branch, so 7 is bound as 7.0, and whole numbers above 2^53 may be rounded.
            switch (v.typeId()) {
            case QMetaType::UnknownType:
                param.setNull();
                break;
            case QMetaType::QString:
                param.setAsString(v.toString());
                break;
            case QMetaType::QDateTime:
                param.setAsDateTime(v.toDateTime());
                break;
            case QMetaType::QDate:
                param.setAsDateTime(db::wallClock(v.toDate()));
                break;
            default:
                param.setAsFloat(v.toDouble());
            }
        }
        query.execSql();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + " in: " + serverSql.toStdString());
    }
}

void TestServer::createTable(const QString &name, const QString &columns)
{
    if (m_backEnd == BackEnd::Sqlite) {
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns));
        return;
    }
    // The server's types as the PostgreSQL install scripts write them.
    QString written = columns;
    // CODIGO NUMBER, NOME VARCHAR2(40) becomes CODIGO numeric, NOME varchar(40). The word
    // boundaries leave longer names such as NUMBER_ITEMS alone, but a column called plainly NUMBER
    // or DATE would be rewritten too.
    written.replace(QRegularExpression(QStringLiteral("\\bNUMBER\\b"),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("numeric"));
    written.replace(QRegularExpression(QStringLiteral("\\bVARCHAR2\\b"),
                                       QRegularExpression::CaseInsensitiveOption),
                    QStringLiteral("varchar"));
    // The server's DATE carries a time of day down to the second, which PostgreSQL's own date
    // would drop; timestamp(0) keeps it.
    written.replace(
        QRegularExpression(QStringLiteral("\\bDATE\\b"), QRegularExpression::CaseInsensitiveOption),
        QStringLiteral("timestamp(0)"));
    execPostgres(QStringLiteral("CREATE TABLE %1 (%2)").arg(name, written));
}

void TestServer::dropTable(const QString &name)
{
    if (m_backEnd == BackEnd::Sqlite)
        exec(QStringLiteral("DROP TABLE %1").arg(name));
    else
        execPostgres(QStringLiteral("DROP TABLE %1").arg(name));
}

QString TestServer::value(const QString &serverSql)
{
    try {
        db::Database database;
        database.setDatabaseName(QStringLiteral("TestServer host"));
        database.setDriverName(driverOf(m_backEnd));
        database.setHandle(hostHandle());
        db::Query query(database.databaseName());
        query.setSqlText(serverSql);
        query.open();
        if (query.isEmpty() || query.field(0).isNull())
            return {};
        return query.field(0).asString();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + " in: " + serverSql.toStdString());
    }
}

void TestServer::setServerNow(const QDateTime &now)
{
    // Fractions of a second are cut off: 07:08:09.750 pins the clock to 07:08:09. For a null value
    // the text is empty and goes unused, as the branches below test now itself.
    const QString text = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    m_pinnedNow = !now.isNull();
    if (m_backEnd == BackEnd::Sqlite) {
        if (now.isNull())
            qunsetenv("SUMARIO_SERVER_NOW");
        else
            qputenv("SUMARIO_SERVER_NOW", text.toUtf8());
        return;
    }
    // The database's default for the connections to come, the session's for
    // those already open.
    const QString value =
        now.isNull() ? QStringLiteral("DEFAULT") : QLatin1Char('\'') + text + QLatin1Char('\'');
    pgExec(m_postgres,
           QStringLiteral("ALTER DATABASE %1 SET korva.agora = %2").arg(m_databaseName, value));
    // A copy, so that the host connection can join the loop without entering m_others, where it
    // would be closed a second time.
    QList<void *> connections = m_others;
    connections.prepend(m_postgres);
    for (void *conn : std::as_const(connections))
        pgExec(static_cast<PGconn *>(conn), QStringLiteral("SET korva.agora = %1").arg(value));
}

namespace {

int traceStatement(unsigned, void *context, void *, void *sql)
{
    // The context is the m_trace that startTrace hands over. The text is copied because the
    // pointer belongs to SQLite.
    static_cast<QStringList *>(context)->append(QString::fromUtf8(static_cast<const char *>(sql)));
    return 0;
}

} // namespace

void TestServer::startTrace()
{
    m_trace.clear();
    if (m_backEnd == BackEnd::Sqlite) {
        sqlite3_trace_v2(m_sqlite, SQLITE_TRACE_STMT, traceStatement, &m_trace);
        return;
    }
    if (m_traceFile) {
        PQuntrace(m_postgres);
        std::fclose(m_traceFile);
    }
    m_traceFile = std::tmpfile();
    if (!m_traceFile)
        throw std::runtime_error("TestServer::startTrace: no temporary file");
    PQtrace(m_postgres, m_traceFile);
    // Must follow PQtrace, as the flags apply to a trace already under way. Without timestamps a
    // message begins with F or B, which is what tracedStatements splits on.
    PQsetTraceFlags(m_postgres, PQTRACE_SUPPRESS_TIMESTAMPS);
}

QStringList TestServer::tracedStatements() const
{
    if (m_backEnd == BackEnd::Sqlite || !m_traceFile)
        return m_trace;
    // libpq's protocol trace: one message a line, "F|B <TAB> length <TAB>
    // type <TAB> fields"; strings are written in double quotes as they are, so
    // a statement's text may hold line breaks and quotes. A message runs up to
    // the next line that starts another one. The texts: Parse "name" "text"
    // ..., Query "text".
    std::fflush(m_traceFile);
    // Reads back the file libpq is still writing to, so the position has to return to the end
    // afterwards; otherwise the next message would overwrite the start.
    std::rewind(m_traceFile);
    QByteArray all;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, m_traceFile)) > 0)
        all.append(buffer, qsizetype(n));
    std::fseek(m_traceFile, 0, SEEK_END);
    // The lookahead leaves the F or B at the head of the next message and consumes just the line
    // break. A line break inside a statement does not split it unless text shaped like a message
    // start follows.
    static const QRegularExpression messageStart(QStringLiteral("\\n(?=[FB]\\t\\d+\\t)"));
    QStringList statements;
    for (const QString &message : QString::fromUtf8(all).split(messageStart)) {
        const QStringList head = message.split(u'\t');
        if (head.size() < 4 || head.at(0) != u"F")
            continue;
        qsizetype open = -1;
        if (head.at(2) == u"Query") {
            open = message.indexOf(u'"');
        } else if (head.at(2) == u"Parse") {
            // In a Parse message the first two quotes enclose the statement's name and the third
            // opens its text: "" "SELECT 1" 0 gives SELECT 1. The name must hold no quote for this
            // to work.
            const qsizetype name = message.indexOf(u'"');
            open = name < 0 ? -1 : message.indexOf(u'"', message.indexOf(u'"', name + 1) + 1);
        }
        // Nothing after the text is quoted in either message, so the last quote closes it. Quotes
        // within survive: "SELECT "A"" gives SELECT "A".
        const qsizetype close = message.lastIndexOf(u'"');
        if (open >= 0 && close > open)
            statements.append(message.mid(open + 1, close - open - 1));
    }
    return statements;
}

QString TestServer::normalizedStatement(const QString &statement)
{
    QString text = statement.toUpper();
    for (const QString &schema : server::schemas())
        text.replace(schema + QStringLiteral("__"), schema + QLatin1Char('.'));
    // A packaged routine on PostgreSQL: s.pkg__routine.
    static const QRegularExpression packaged(QStringLiteral("\\b(KORVA\\w*\\.\\w+?)__(\\w+)"));
    // korva_fis.pkg_x__grava and, provided KORVA_FIS is among the schemas, KORVA_FIS__PKG_X__GRAVA
    // both end as KORVA_FIS.PKG_X.GRAVA. The pattern knows capitals alone, so upper case comes
    // first; its lazy match cuts at the first double underscore after the dot.
    text.replace(packaged, QStringLiteral("\\1.\\2"));
    return text;
}

void TestServer::execPostgres(const QString &postgresSql)
{
    if (!m_postgres)
        throw std::runtime_error(
            "TestServer::execPostgres is PostgreSQL SQL; this run is on SQLite");
    pgExec(m_postgres, postgresSql);
}

void TestServer::exec(const QString &sqliteSql)
{
    if (!m_sqlite)
        throw std::runtime_error("TestServer::exec is SQLite SQL; this run is on PostgreSQL");
    // sqlite3_exec allocates the message, so it is copied and then freed with sqlite3_free. With
    // several statements in the text, those before the failing one have already run.
    char *error = nullptr;
    if (sqlite3_exec(m_sqlite, sqliteSql.toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sqliteSql.toStdString());
    }
}

QString TestServer::scalar(const QString &sqliteSql)
{
    if (!m_sqlite)
        throw std::runtime_error("TestServer::scalar is SQLite SQL; this run is on PostgreSQL");
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_sqlite, sqliteSql.toUtf8().constData(), -1, &stmt, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_sqlite));
    QString result;
    // The text pointer belongs to the statement, so fromUtf8 copies it before sqlite3_finalize.
    // NULL and no row both give a null QString.
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

void *TestServer::openConnection(bool asLibraryLogin)
{
    if (m_backEnd == BackEnd::Postgres) {
        PGconn *conn = Cluster::fromEnvironment().connect(
            m_databaseName.toUtf8(), asLibraryLogin ? QByteArray(libraryLogin) : QByteArray());
        // Listed before the set-up, so that the destructor closes the connection even if the
        // set-up throws. openFile below closes its handle on failure itself, so there the handle
        // is listed afterwards.
        m_others.append(conn);
        setUpHostSession(conn);
        return conn;
    }
    sqlite3 *db = openFile(m_file, SQLITE_OPEN_READWRITE);
    m_others.append(db);
    return db;
}

QString TestServer::writeSettings(const QString &password)
{
    ConnectionSettings s;
    s.driver = m_backEnd == BackEnd::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES");
    if (m_backEnd == BackEnd::Sqlite) {
        s.file = m_file;
    } else {
        const QVariantMap options = connectOptions();
        s.host = options.value(QStringLiteral("host")).toString();
        s.port = options.value(QStringLiteral("port")).toString();
        s.database = options.value(QStringLiteral("database")).toString();
        s.user = options.value(QStringLiteral("user")).toString();
    }
    s.serverName = QStringLiteral("KORVA");
    s.userName = QStringLiteral("KORVA");
    // Tests isNull and not isEmpty: a password given as an empty, non-null text is written as it
    // is, and leaving the argument out gives the right one.
    s.rolePassword = password.isNull() ? rolePassword() : password;
    s.locale = QStringLiteral("pt_BR");
    // The file lies in m_dir, so the configuration is good for the lifetime of this object.
    const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
    s.save(path);
    ConnectionSettings::setConfigPath(path);
    return path;
}

std::unique_ptr<db::Database> TestServer::libraryDatabase(const QString &name)
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(name);
    database->setDriverName(driverName());
    database->setParams(connectParams());
    database->setDriverOptions(connectOptions());
    database->open();
    // Both statements change the state of the session, so they run after open() and on the same
    // connection. If one throws, the unique_ptr destroys the database on the way out.
    for (const QString &sql :
         {QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + rolePassword(),
          QStringLiteral("BEGIN KORVA.SET_NLS_PARAMETERS; END;")}) {
        db::Query query(name);
        query.setSqlText(sql);
        query.execSql();
    }
    return database;
}
