#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <cstdio>
#include <memory>

#include <sqlite3.h>
typedef struct pg_conn PGconn;

namespace db {
class Database;
}

// A server database for one test, on the back end the test run names: a fresh
// database with the server objects (and optionally the small demo plant), a
// role password, and a host connection on it with the server set up, as a
// host holds one. Making one registers the back end with the server's set-up,
// as the programs do, so the test's databases can connect and adopt handles.
//
// The back end comes from SUMARIO_TEST_BACKEND: "sqlite" (the default, a file
// in a temporary folder) or "postgres" (a fresh database made from a template
// on the test run's private cluster, SUMARIO_PG_* as cmake/PostgresFixture
// sets them, dropped again by the destructor). A test registered with
// si_add_db_test runs once per back end from the same source.
//
// On PostgreSQL the host's connection (hostHandle, openConnection, run,
// value) is the cluster's superuser: fixtures may create and drop tables and
// read everything. The library's own connections (connectParams and
// connectOptions, writeSettings) log in as the plain role `korva`, which
// reads the report's data only once the role KORVA_USER is set with its
// password, as at a plant.
//
// Fixture SQL is the server's own text (KORVA_PCP.INVENTARIO, SYSDATE, ...),
// run through the database layer on the host connection, so one statement
// serves both back ends.
class TestServer
{
public:
    enum Content
    {
        SchemaOnly,
        SmallDemo
    };
    enum class BackEnd
    {
        Sqlite,
        Postgres
    };

    explicit TestServer(Content content = SchemaOnly);
    // On the back end named, whatever the test run's is (tests that compare
    // the two back ends).
    TestServer(Content content, BackEnd backEnd);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    BackEnd serverBackEnd() const { return m_backEnd; }

    // The back end of this test run (SUMARIO_TEST_BACKEND).
    static BackEnd backEnd();
    // "sqlite" or "postgres", for messages and QSKIP.
    static QString backEndName();
    // The database layer's driver name: "SQLITE" or "POSTGRES".
    static QString driverName();

    QString rolePassword() const;

    // PostgreSQL: makes the template databases every TestServer of the test
    // run is copied from (the server objects with the role password; the same
    // with the small demo plant) on the cluster SUMARIO_PG_* names, and the
    // login role the library's own connections use. Run once per test run by
    // the fixture fixture.postgres.templates (si_pg_templates).
    static void createPostgresTemplates();

    // The host's connection: a sqlite3 * or a PGconn *, as the back end's
    // driver adopts it.
    void *hostHandle() const;
    // The same, typed; null on the other back end.
    sqlite3 *sqliteHandle() const { return m_sqlite; }
    PGconn *postgresHandle() const { return m_postgres; }

    // SQLite only: the database file.
    QString file() const { return m_file; }
    // The database layer's parameter list and driver options that connect a
    // new connection to this database (the settings' keys).
    QStringList connectParams() const;
    QVariantMap connectOptions() const;

    // Runs server SQL (one statement or a BEGIN ... END; block) on the host
    // connection; throws std::runtime_error naming the statement.
    void run(const QString &serverSql);
    // The same with named parameters (":name" in the text): numbers are bound
    // as floats, as the library binds them, texts as strings, a QDateTime or
    // QDate as a date-time (a wall-clock value), an invalid QVariant as NULL.
    void run(const QString &serverSql, const QVariantMap &params);
    // First column of the first row of server SQL, as text (empty for NULL or
    // no row).
    QString value(const QString &serverSql);

    // Pins the server's clock (SYSDATE) to the wall-clock value `now` for this
    // database's connections, open and to come; a null `now` frees it again
    // (the destructor does too). SQLite reads it from SUMARIO_SERVER_NOW,
    // PostgreSQL from the setting korva.agora.
    void setServerNow(const QDateTime &now);

    // A table outside the server's schemas for a test's own data, on either
    // back end: `columns` in the server's types (NUMBER, VARCHAR2(n), DATE),
    // e.g. createTable("ITENS", "CODIGO NUMBER, NOME VARCHAR2(40)"). Fill it
    // with run(); the server's text names it unqualified (ITENS).
    void createTable(const QString &name, const QString &columns);
    void dropTable(const QString &name);

    // Records the statements the host connection is sent from now on, as the
    // back end writes them for its database (SQLite: the statements run;
    // PostgreSQL: the statements prepared or sent whole), for tests of what
    // the library asks of the server. Names are as the back end writes them
    // (KORVA_FIS__EMPRESA, korva_fis.empresa): compare without regard to case
    // and with normalizedName.
    void startTrace();
    QStringList tracedStatements() const;
    // A statement of tracedStatements in one spelling for both back ends:
    // upper case, schema names joined with a dot (KORVA_FIS.EMPRESA,
    // KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA).
    static QString normalizedStatement(const QString &statement);

    // The plant's session the test runs under on PostgreSQL (SUMARIO_PG_SESSION,
    // as cmake/PostgresFixture sets it for the tests named *.database and
    // *.host): empty for PostgreSQL's defaults, else "database" or "host".
    static QString postgresSession();
    // PostgreSQL: the settings of that session as the host connection has
    // them now ("name=value" each), for tests that the library leaves the
    // host's session as it found it.
    QStringList hostSessionSettings();

    // PostgreSQL only, for fixtures the server's text cannot say (triggers,
    // settings): plain PostgreSQL SQL on the host connection.
    void execPostgres(const QString &postgresSql);

    // SQLite only, for tests of the SQLite back end itself: plain SQLite SQL.
    void exec(const QString &sqliteSql);
    QString scalar(const QString &sqliteSql);

    // The library's own connection to this database, as the data module makes
    // it: a database named `name` on this run's driver, connected from
    // connectParams() and connectOptions(), its role enabled by its password
    // and its session's formats set.
    std::unique_ptr<db::Database>
    libraryDatabase(const QString &name = QStringLiteral("Data_Base"));

    // Opens another connection to the same database with the server set up,
    // as another desktop would; closed by the destructor. PostgreSQL: as the
    // cluster's superuser, or with `asLibraryLogin` as the plain login role
    // the library's own connections use (a host at a plant, which enables
    // the report's role itself).
    void *openConnection(bool asLibraryLogin = false);

    // Writes a settings file for the library's data module and points
    // SUMARIO_CONFIG at it; the role password is `password` when given.
    QString writeSettings(const QString &password = {});

private:
    void dropPostgresDatabase() noexcept;
    // Sets up a host connection as a host holds one, with the plant's
    // session when the test runs under the host's own.
    static void setUpHostSession(PGconn *conn);

    BackEnd m_backEnd;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_databaseName;
    sqlite3 *m_sqlite = nullptr;
    PGconn *m_postgres = nullptr;
    QList<void *> m_others;
    bool m_pinnedNow = false;
    QStringList m_trace;
    std::FILE *m_traceFile = nullptr;
};
