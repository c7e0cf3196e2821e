/*
 * Builds a small SQLite file with raw sqlite3 calls, then queries it in the server's dialect and
 * checks what a driver registration adds: its set-up callback, its schema names and its error
 * texts. init() leaves the Database configured but closed, because a test registers its driver
 * first and the connection opens later, on the first query or an explicit open(). A Query reaches
 * that Database through the name "Data_Base". The table uses the SQLite spelling
 * KORVA_VEN__AMOSTRA, while the queries say korva_ven.amostra, so translation is exercised as
 * well.
 */
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "db/sqlite/sqlitedriver.h"

#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <stdexcept>

using namespace db;

// The SQLite back end with set-ups of its own, on a plain database file: what
// it adds to a connection comes only from its registration.
class tst_SqliteDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void setUpRunsOnConnectionsItOpens();
    void failingSetUpLeavesDatabaseClosed_data();
    void failingSetUpLeavesDatabaseClosed();
    void errorsInTheServersWords_data();
    void errorsInTheServersWords();
    void doubleQuotedNamesAreNeverText();

private:
    void exec(sqlite3 *handle, const char *sql);

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<Database> m_db;
};

// Takes several statements separated by semicolons. A failing QVERIFY2 returns from this helper
// only, so the test is marked as failed while init() still goes on to close the handle.
void tst_SqliteDriver::exec(sqlite3 *handle, const char *sql)
{
    char *error = nullptr;
    const int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
    // The text is copied before sqlite3_free() releases it. On success `error` stays null, which
    // sqlite3_free() accepts.
    const QByteArray message = error ? QByteArray(error) : QByteArray();
    sqlite3_free(error);
    QVERIFY2(rc == SQLITE_OK, message.constData());
}

void tst_SqliteDriver::init()
{
    m_file = m_dir.filePath(QStringLiteral("plain.db"));
    // The directory lives as long as the test object, so the file of the previous test is still
    // there and CREATE TABLE would fail on it.
    QFile::remove(m_file);
    sqlite3 *handle = nullptr;
    QCOMPARE(sqlite3_open_v2(m_file.toUtf8().constData(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
             SQLITE_OK);
    // Row 2 starts with a null name, so that a value found there later can only come from a
    // set-up.
    exec(handle, "CREATE TABLE KORVA_VEN__AMOSTRA(ID NUMBER, NOME VARCHAR2(40));"
                 "INSERT INTO KORVA_VEN__AMOSTRA VALUES (1, 'Picanha');"
                 "INSERT INTO KORVA_VEN__AMOSTRA VALUES (2, NULL);");
    sqlite3_close_v2(handle);

    m_db = std::make_unique<Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    m_db->setDriverOptions({{QStringLiteral("file"), m_file}});
    // The parameters are compared later with those the set-up callback receives.
    m_db->setParams({QStringLiteral("USER NAME=ana"), QStringLiteral("LANGUAGE=1")});
}

void tst_SqliteDriver::cleanup()
{
    // The Database goes before the next init() deletes the file it works on.
    m_db.reset();
}

// The set-up sees the new handle and the database's parameters before the
// first statement; an adopted handle was set up by its opener and is left as
// it is. A later registration replaces the earlier one.
void tst_SqliteDriver::setUpRunsOnConnectionsItOpens()
{
    int earlierRuns = 0;
    // This registration must never run: its counter is expected to stay 0 once the next one has
    // taken its place.
    sqlite::registerDriver(
        {[&](sqlite3 *, const QStringList &) { ++earlierRuns; }, {QStringLiteral("KORVA_VEN")}});
    // Gets one entry for each run of the set-up, so its size tells how often it ran.
    QList<sqlite3 *> handles;
    QStringList seenParams;
    sqlite::registerDriver({[&](sqlite3 *handle, const QStringList &params) {
                                handles << handle;
                                seenParams = params;
                                // What a set-up adds is there for the statements.
                                char *error = nullptr;
                                sqlite3_exec(handle,
                                             "UPDATE KORVA_VEN__AMOSTRA SET NOME = "
                                             "'Cupim' WHERE ID = 2",
                                             nullptr, nullptr, &error);
                                sqlite3_free(error);
                            },
                            {QStringLiteral("KORVA_VEN")}});

    // Nothing has opened the database yet; q.open() does so. Row 2 is null in the file, so reading
    // 'Cupim' proves that the set-up ran before the statement.
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select nome from korva_ven.amostra where id = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(2);
    q.open();
    QCOMPARE(q.field(0).asString(), QStringLiteral("Cupim"));
    QCOMPARE(earlierRuns, 0);
    QCOMPARE(handles, QList<sqlite3 *>{static_cast<sqlite3 *>(m_db->handle())});
    QCOMPARE(seenParams, m_db->params());
    QVERIFY(m_db->ownsConnection());

    // Ends the connection the driver opened, so that the next query can only run on the handle
    // given below.
    m_db->close();
    sqlite3 *host = nullptr;
    QCOMPARE(sqlite3_open_v2(m_file.toUtf8().constData(), &host, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    m_db->setHandle(host);
    q.setSqlText(QStringLiteral("select count(*) n from korva_ven.amostra"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), 2);
    // Still the one handle from the first connection: the set-up did not run for the adopted one.
    QCOMPARE(handles.size(), 1);
    // The host's handle is given up before the host closes it. sqlite3_close() answers SQLITE_BUSY
    // while prepared statements remain, so SQLITE_OK also shows that none was left behind.
    m_db->setHandle(nullptr);
    QCOMPARE(sqlite3_close(host), SQLITE_OK);
}

void tst_SqliteDriver::failingSetUpLeavesDatabaseClosed_data()
{
    QTest::addColumn<bool>("asDbError");
    QTest::addColumn<int>("code");
    // An exception that is no DbError carries no code, so 0 is expected for it.
    QTest::newRow("any exception becomes a database error") << false << 0;
    QTest::newRow("a database error keeps its code") << true << 1017;
}

void tst_SqliteDriver::failingSetUpLeavesDatabaseClosed()
{
    QFETCH(bool, asDbError);
    QFETCH(int, code);
    sqlite::registerDriver({[&](sqlite3 *, const QStringList &) {
                                if (asDbError)
                                    throw DbError::make(QStringLiteral("set-up refused"), code);
                                throw std::runtime_error("set-up refused");
                            },
                            {}});
    bool afterConnectRan = false;
    m_db->setAfterConnect([&](Database *) { afterConnectRan = true; });
    // Only DbError is caught. A std::runtime_error that came through unconverted would leave the
    // test function and fail it.
    try {
        m_db->open();
        QFAIL("a failing set-up must fail the connection");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("set-up refused"));
        QCOMPARE(e.code(), code);
    }
    // The failure must leave no half-open connection, and the after-connect callback belongs to
    // successful connections only.
    QVERIFY(!m_db->isConnected());
    QVERIFY(!afterConnectRan);
}

void tst_SqliteDriver::errorsInTheServersWords_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("code");
    // An empty `file` keeps the database of init(). The expected text has KORVA_VEN.NADA with a
    // dot, not the KORVA_VEN__NADA that SQLite knows.
    QTest::newRow("missing table") << QString() << QStringLiteral("select * from korva_ven.nada")
                                   << QStringLiteral("ORA-00942: table or view does not exist: "
                                                     "KORVA_VEN.NADA")
                                   << 942;
    QTest::newRow("missing column")
        << QString() << QStringLiteral("select nada from korva_ven.amostra")
        << QStringLiteral("ORA-00904: invalid identifier: ") << 904;
    // The query itself is valid here; the error has to come from opening the file.
    QTest::newRow("missing database file")
        << QStringLiteral("missing.db") << QStringLiteral("select 1 from dual")
        << QStringLiteral("ORA-12154: could not resolve the connect identifier") << 12154;
}

void tst_SqliteDriver::errorsInTheServersWords()
{
    QFETCH(QString, file);
    QFETCH(QString, sql);
    QFETCH(QString, start);
    QFETCH(int, code);
    // Registers no set-up, only the schema name.
    sqlite::registerDriver({{}, {QStringLiteral("KORVA_VEN")}});
    if (!file.isEmpty())
        m_db->setDriverOptions({{QStringLiteral("file"), m_dir.filePath(file)}});
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(sql);
    try {
        q.open();
        QFAIL("the statement must fail");
    } catch (const DbError &e) {
        // Only the start is compared, since the text after it may vary; the whole message is shown
        // on failure.
        QVERIFY2(e.message().startsWith(start), qPrintable(e.message()));
        QCOMPARE(e.code(), code);
        QCOMPARE(e.context(), QStringLiteral("SQLITE"));
    }
}

// A double-quoted name that names no column fails, as on the server, rather
// than reading as a string that would match every row.
void tst_SqliteDriver::doubleQuotedNamesAreNeverText()
{
    sqlite::registerDriver({{}, {QStringLiteral("KORVA_VEN")}});
    Query q(QStringLiteral("Data_Base"));
    // First the valid case: "NOME" is a column, and one of the two rows holds 'Picanha'.
    q.setSqlText(QStringLiteral("select id from korva_ven.amostra where \"NOME\" = 'Picanha'"));
    q.open();
    QCOMPARE(q.recordCount(), 1);
    // Read as text, the condition would be 'NADA' = 'NADA', and both rows would come back without
    // an error.
    q.setSqlText(QStringLiteral("select id from korva_ven.amostra where \"NADA\" = 'NADA'"));
    QVERIFY_THROWS_EXCEPTION(DbError, q.open());
}

QTEST_GUILESS_MAIN(tst_SqliteDriver)
#include "tst_sqlitedriver.moc"
