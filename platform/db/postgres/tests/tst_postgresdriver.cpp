/*
 * Runs the PostgreSQL back end against a real server started for this binary alone, and checks
 * connections, values, statements, errors and lost sessions from the outside. One cluster and one
 * administrator's session, m_admin, are shared by the tests: the session builds the tables, ends
 * other sessions and counts what was really committed. Each test opens its own connection through
 * a PostgresDriver, or through the registered driver with Database and Query, and often reaches
 * under it with libpq on the same handle. The table amostra is emptied before each test or data
 * row, while um keeps its single row throughout. Tests that stop the server must put back both the
 * server and m_admin, since those after them depend on both.
 */
#include "db/database.h"
#include "db/daynumber.h"
#include "db/dberror.h"
#include "db/postgres/postgresdriver.h"
#include "db/query.h"
#include "privatecluster_p.h"
#include "tests/support/timezonescope.h"

#include <QScopeGuard>
#include <QTest>
#include <libpq-fe.h>
#include <stdexcept>

using namespace db;

namespace {

// Only the set-up is filled in: with no dialect and no schemas the driver falls back to its
// pass-through dialect, so the tests write PostgreSQL's own SQL.
postgres::Options withSetUp(postgres::SetUp setUp)
{
    postgres::Options options;
    options.setUp = std::move(setUp);
    return options;
}

} // namespace

// The PostgreSQL back end on a private server: connecting and adopting, typed
// values both ways, prepared statements, the server's errors and blocks.
class tst_PostgresDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls these three by name: initTestCase once before the tests, init before each test
    // and again before each data row, cleanupTestCase once at the end.
    void initTestCase();
    void init();
    void cleanupTestCase();

    void setUpRunsOnConnectionsItOpens();
    void adoptionLeavesTheHandleToItsOwner();
    // A slot ending in _data fills the table for the slot of the same name, which then runs once
    // for each row.
    void misreadSessionsAreRefusedByName_data();
    void misreadSessionsAreRefusedByName();
    void wrongPasswordFailsWithoutTheSecret();
    void valuesRoundTripTyped_data();
    void valuesRoundTripTyped();
    void wallClockAtSummerTimeEdges_data();
    void wallClockAtSummerTimeEdges();
    void statementsArePreparedOnce();
    void errorsCarryTheServersTextAndNoSecret();
    void lostStatementsArePreparedAgain();
    void brokenSessionFailsWithTheServersText();
    void blockRunsAllOrNothing_data();
    void blockRunsAllOrNothing();
    void failedStatementLeavesTheCallersTransaction();
    void databaseAndQueryOnTheServer();
    void lostSessionIsRenewedBeforeTheNextStatement_data();
    void lostSessionIsRenewedBeforeTheNextStatement();
    void serverDownGivesConnectionErrorsUntilItIsBack();
    void sessionLostInsideATransactionIsToldOnce();
    void statementTimeoutCancelsOnlyTheStatement();

private:
    // Driver options for the private server; a null password stands for the cluster's own.
    QVariantMap options(const QString &password = {}) const;
    // A plain libpq session that plays the host program's part. The caller owns the handle and
    // must close it with PQfinish.
    PGconn *openHandle() const;
    // Both helpers run on m_admin, apart from the connection under test, so they see only what
    // that connection has committed.
    void exec(const char *sql);
    qint64 count(const char *sql);

    PrivateCluster m_cluster;
    // The administrator's session dies with the server, so a test that stops the server closes
    // this handle and opens another. Null while the server is down.
    PGconn *m_admin = nullptr;
};

QVariantMap tst_PostgresDriver::options(const QString &password) const
{
    // The test is isNull, not isEmpty: only an argument left out brings in the cluster's password,
    // while an empty string that is not null goes through as given.
    return {{QStringLiteral("host"), m_cluster.socketDirectory()},
            {QStringLiteral("port"), m_cluster.port()},
            {QStringLiteral("database"), m_cluster.database()},
            {QStringLiteral("user"), m_cluster.user()},
            {QStringLiteral("password"), password.isNull() ? m_cluster.password() : password}};
}

PGconn *tst_PostgresDriver::openHandle() const
{
    // Named variables, because the arrays below hold bare pointers into these bytes until the
    // login is over.
    const QByteArray host = m_cluster.socketDirectory().toUtf8();
    const QByteArray port = m_cluster.port().toUtf8();
    const QByteArray password = m_cluster.password().toUtf8();
    // The back end refuses a session that does not speak UTF-8, so a handle meant for adoption
    // asks for it here. The null entry ends both arrays, which must stay in step.
    const char *keywords[] = {"host", "port", "dbname", "user", "password", "client_encoding",
                              nullptr};
    const char *values[] = {host.constData(),     port.constData(), "postgres", "postgres",
                            password.constData(), "UTF8",           nullptr};
    // A failed login also gives a handle, so a pointer that is not null proves nothing; PQstatus
    // tells whether the session is up.
    return PQconnectdbParams(keywords, values, 0);
}

void tst_PostgresDriver::exec(const char *sql)
{
    PGresult *result = PQexec(m_admin, sql);
    // The message belongs to the result, so it is copied before PQclear frees it.
    const QByteArray message = PQresultErrorMessage(result);
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    // Commands and queries are both accepted. In a test slot a failed check returns from the slot,
    // but here it returns only from this helper: the failure is recorded and the caller carries
    // on.
    QVERIFY2(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK, message.constData());
}

qint64 tst_PostgresDriver::count(const char *sql)
{
    PGresult *result = PQexec(m_admin, sql);
    // The value arrives as text and is read from the first column of the first row. A failed query
    // gives -1, which no count can equal, so it cannot pass for an expected 0.
    const qint64 n = PQresultStatus(result) == PGRES_TUPLES_OK
                         ? QByteArray(PQgetvalue(result, 0, 0)).toLongLong()
                         : -1;
    PQclear(result);
    return n;
}

void tst_PostgresDriver::initTestCase()
{
    QString error;
    QVERIFY2(m_cluster.start(&error), qPrintable(error));
    m_admin = openHandle();
    QCOMPARE(PQstatus(m_admin), CONNECTION_OK);
    // The extension has to be installed with the server; it supplies the type oracle.date used by
    // the column od below.
    exec("CREATE EXTENSION orafce");
    // A domain to prove that a column declared with it still reads as a number: the server reports
    // the base type, NUMERIC, for such a result column.
    exec("CREATE DOMAIN quantia AS NUMERIC(15, 3)");
    // One column for each kind of value, so that a round-trip row picks its type by naming a
    // column.
    exec("CREATE TABLE amostra(n NUMERIC, i BIGINT, s VARCHAR(40), d TIMESTAMP(0), dia DATE, "
         "q quantia, od oracle.date)");
    // Tests read or lock this table but never write to it, so every SELECT on it can count on
    // exactly one row with x = 1.
    exec("CREATE TABLE um(x INTEGER); INSERT INTO um VALUES (1)");
}

void tst_PostgresDriver::init()
{
    // Replaces whatever the test before registered. This matters after a test whose set-up
    // captured its own local variables by reference: it must not be called once they are gone.
    postgres::registerDriver({});
    // Runs in the administrator's session, so a test that left a transaction open on amostra would
    // make this wait for its locks.
    exec("DELETE FROM amostra");
}

void tst_PostgresDriver::cleanupTestCase()
{
    // The session is closed before its server is stopped. PQfinish accepts null, so no check is
    // needed.
    PQfinish(m_admin);
    m_cluster.stop();
}

// The set-up sees the new handle and the database's parameters before the
// first statement; what it throws closes the connection.
void tst_PostgresDriver::setUpRunsOnConnectionsItOpens()
{
    QList<PGconn *> handles;
    QStringList seen;
    postgres::PostgresDriver driver(withSetUp([&](PGconn *handle, const QStringList &params) {
        handles << handle;
        seen = params;
        // The server reports application_name to the client whenever it changes, which lets
        // PQparameterStatus below read it without a query.
        PQclear(PQexec(handle, "SET application_name = 'configurado'"));
    }));
    // The user is given twice, here and in the options; the option wins and the list only fills
    // gaps. LANGUAGE means nothing to the driver and must still reach the set-up.
    const QStringList params{QStringLiteral("USER NAME=postgres"), QStringLiteral("LANGUAGE=2")};
    auto connection = driver.connect(params, options());
    // Comparing whole lists checks two things at once: the set-up ran exactly once, and on the
    // handle the connection uses.
    QCOMPARE(handles, QList<PGconn *>{static_cast<PGconn *>(connection->nativeHandle())});
    QCOMPARE(seen, params);
    QVERIFY(connection->ownsHandle());
    QCOMPARE(QByteArray(PQparameterStatus(handles.value(0), "application_name")),
             QByteArray("configurado"));

    // Throws something other than DbError on purpose: the driver has to turn any std::exception
    // into a DbError with the same text, read as UTF-8 so that the accent survives.
    postgres::PostgresDriver failing(
        withSetUp([](PGconn *, const QStringList &) { throw std::runtime_error("sem sessão"); }));
    // The first connection is still open and is counted here and again below, so only a session
    // leaked by the failing connect could make the two numbers differ.
    const qint64 before = count("SELECT count(*) FROM pg_stat_activity WHERE backend_type = "
                                "'client backend'");
    try {
        failing.connect(params, options());
        // QFAIL records the failure and returns; it throws nothing, so the handler below cannot
        // swallow it.
        QFAIL("a failing set-up must fail the connection");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("sem sessão"));
    }
    // The server lets go of a closed session asynchronously.
    QTRY_COMPARE(count("SELECT count(*) FROM pg_stat_activity WHERE backend_type = "
                       "'client backend'"),
                 before);
}

// An adopted handle was set up by its opener: the set-up does not run, and
// when the connection goes the handle stays open with nothing of ours left
// prepared on it.
void tst_PostgresDriver::adoptionLeavesTheHandleToItsOwner()
{
    int setUps = 0;
    postgres::PostgresDriver driver(withSetUp([&](PGconn *, const QStringList &) { ++setUps; }));
    PGconn *host = openHandle();
    QCOMPARE(PQstatus(host), CONNECTION_OK);
    {
        // The inner scope ends the connection before the checks that follow, because its
        // destructor is what releases the prepared statements on the host's session.
        auto connection = driver.adopt(host);
        QCOMPARE(connection->nativeHandle(), static_cast<void *>(host));
        QVERIFY(!connection->ownsHandle());
        // The text says :x and the binding X: parameter names match without regard to case.
        const ResultSet r =
            connection->run(QStringLiteral("SELECT x FROM um WHERE x = :x"),
                            {Binding{QStringLiteral("X"), QVariant::fromValue<qint64>(1)}});
        QCOMPARE(r.rows.size(), 1);
    }
    QCOMPARE(setUps, 0);
    QCOMPARE(PQstatus(host), CONNECTION_OK);
    // Asked with PQexec on the host's handle, because the view lists only the session's own
    // statements and a simple query adds none to it.
    PGresult *left = PQexec(host, "SELECT count(*) FROM pg_prepared_statements");
    QCOMPARE(PQresultStatus(left), PGRES_TUPLES_OK);
    QCOMPARE(QByteArray(PQgetvalue(left, 0, 0)), QByteArray("0"));
    PQclear(left);
    PQfinish(host);

    // Null is turned down before any connection object is made, so there is nothing to release.
    QVERIFY_THROWS_EXCEPTION(DbError, driver.adopt(nullptr));
}

// A session whose values the back end would misread is refused with the
// setting's name: when the handle is handed over, and, for a setting the
// server reports when it changes, when its host sets it so between two calls.
// Settings whose effect the library's texts neutralise are taken.
void tst_PostgresDriver::misreadSessionsAreRefusedByName_data()
{
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<QString>("refusal"); // empty: taken
    // True where the server tells the client of a change to the setting. Only those can be noticed
    // between two calls; the others are checked when the handle is handed over.
    QTest::addColumn<bool>("reported");
    QTest::newRow("client encoding") << QByteArray("SET client_encoding = 'LATIN1'")
                                     << QStringLiteral("client encoding is LATIN1") << true;
    QTest::newRow("date style other than ISO")
        << QByteArray("SET DateStyle = 'German'") << QStringLiteral("DateStyle is German") << true;
    // The setting is added to the 15 digits a double is normally written with, so -2 leaves 13 and
    // values would come back changed.
    QTest::newRow("floating point cut short")
        << QByteArray("SET extra_float_digits = -2") << QStringLiteral("extra_float_digits is -2")
        << false;
    QTest::newRow("floating point of fifteen digits taken")
        << QByteArray("SET extra_float_digits = 0") << QString() << false;
    QTest::newRow("strings with backslash escapes taken")
        << QByteArray("SET standard_conforming_strings = off") << QString() << true;
    // Under ISO the server writes year, month, day whatever the field order; MDY only decides how
    // it reads ambiguous input.
    QTest::newRow("ISO dates month first taken")
        << QByteArray("SET DateStyle = 'ISO, MDY'") << QString() << true;
}

void tst_PostgresDriver::misreadSessionsAreRefusedByName()
{
    QFETCH(QByteArray, set);
    QFETCH(QString, refusal);
    QFETCH(bool, reported);
    postgres::PostgresDriver driver;
    const QString sql = QStringLiteral("SELECT x FROM um");
    // First pass: the setting is made and then the handle is adopted, so adopt must refuse. Second
    // pass: the handle is adopted first and the setting made behind the connection's back, so run
    // must refuse.
    for (bool beforeHandingOver : {true, false}) {
        if (!beforeHandingOver && !reported)
            break;
        // A fresh session for each pass, or the setting made in the first would still hold in the
        // second.
        PGconn *host = openHandle();
        QCOMPARE(PQstatus(host), CONNECTION_OK);
        // Declared before the connection so that it runs after it: the connection's destructor
        // still needs an open handle to release its statements.
        const auto closeHost = qScopeGuard([host] { PQfinish(host); });
        std::unique_ptr<db::Connection> connection;
        if (!beforeHandingOver)
            connection = driver.adopt(host);
        PGresult *result = PQexec(host, set.constData());
        QCOMPARE(PQresultStatus(result), PGRES_COMMAND_OK);
        PQclear(result);
        try {
            if (beforeHandingOver)
                connection = driver.adopt(host);
            QCOMPARE(connection->run(sql, {}).rows.size(), 1);
            // Reached only when nothing was refused, which is right only for a row with an empty
            // refusal; otherwise the failure shows the text that was expected.
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        } catch (const DbError &e) {
            QVERIFY2(!refusal.isEmpty() && e.message().contains(refusal), qPrintable(e.message()));
        }
    }
}

// The password may come from the option or from the parameter list, and in neither case may an
// error repeat it.
void tst_PostgresDriver::wrongPasswordFailsWithoutTheSecret()
{
    postgres::PostgresDriver driver;
    const QString wrong = QStringLiteral("senha-errada-1234");
    try {
        driver.connect({}, options(wrong));
        QFAIL("a wrong password must fail");
    } catch (const DbError &e) {
        // Matches the server's own English wording, so it depends on the cluster giving
        // untranslated messages.
        QVERIFY2(e.message().contains(QStringLiteral("password authentication failed")),
                 qPrintable(e.message()));
        QVERIFY(!e.message().contains(wrong));
        // Message and context are built from different parts of the report, so each is searched
        // for the password.
        QVERIFY(!e.context().contains(wrong));
    }
    // Without the option the parameter list's PASSWORD is the one used.
    auto connection = driver.connect({QStringLiteral("PASSWORD=") + m_cluster.password()}, [&] {
        QVariantMap o = options();
        // With the option gone its value is empty, and the driver then looks for PASSWORD in the
        // list. The other options still lead to the server.
        o.remove(QStringLiteral("password"));
        return o;
    }());
    QVERIFY(connection);
}

// Each row names a column of amostra, the value to bind, the field type the column must report and
// the value that must come back.
void tst_PostgresDriver::valuesRoundTripTyped_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");

    // Fixes the variant's type to qint64, because the test compares type ids as well as values.
    const auto integer = [](qint64 n) { return QVariant::fromValue(n); };
    const QVariant null;
    QTest::newRow("decimal into NUMERIC")
        << "N" << QVariant(1234.56) << int(FieldType::Float) << QVariant(1234.56);
    // 0.1 has no exact binary form. It has to reach the server as the decimal 0.1 and turn back
    // into the same double.
    QTest::newRow("tiny decimal keeps its digits")
        << "N" << QVariant(0.1) << int(FieldType::Float) << QVariant(0.1);
    // The type comes from the column, not from what was bound: 7 goes in as an integer and returns
    // as 7.0.
    QTest::newRow("integer into NUMERIC reads as float")
        << "N" << integer(7) << int(FieldType::Float) << QVariant(7.0);
    // 9007199254740993 is 2 to the 53rd plus 1, the first whole number a double cannot hold. A
    // detour through double would return 9007199254740992.
    QTest::newRow("large integer into BIGINT")
        << "I" << integer(9007199254740993LL) << int(FieldType::Integer)
        << integer(9007199254740993LL);
    QTest::newRow("negative integer")
        << "I" << integer(-42) << int(FieldType::Integer) << integer(-42);
    QTest::newRow("accented text")
        << "S" << QVariant(QStringLiteral("Coxão mole ç")) << int(FieldType::String)
        << QVariant(QStringLiteral("Coxão mole ç"));
    // The value travels as a parameter and not inside the SQL text, so the quote needs no
    // doubling.
    QTest::newRow("quote in text") << "S" << QVariant(QStringLiteral("D'Ávila"))
                                   << int(FieldType::String) << QVariant(QStringLiteral("D'Ávila"));
    // This QString is empty but not null, so the row shows that emptiness alone makes it NULL. The
    // column still reports String.
    QTest::newRow("empty string is NULL")
        << "S" << QVariant(QStringLiteral("")) << int(FieldType::String) << null;
    QTest::newRow("NULL number") << "N" << null << int(FieldType::Float) << null;
    QTest::newRow("NULL date") << "D" << null << int(FieldType::DateTime) << null;
    QTest::newRow("date-time") << "D" << QVariant(wallClock(QDate(2026, 12, 15), QTime(8, 5, 9)))
                               << int(FieldType::DateTime)
                               << QVariant(wallClock(QDate(2026, 12, 15), QTime(8, 5, 9)));
    // Half a second rounds up, and here it carries through everything: 23:59:59.500 on 31 December
    // 2026 becomes midnight on 1 January 2027.
    QTest::newRow("date-time rounds to the second")
        << "D" << QVariant(wallClock(QDate(2026, 12, 31), QTime(23, 59, 59, 500)))
        << int(FieldType::DateTime) << QVariant(wallClock(QDate(2027, 1, 1)));
    // A DATE column has no field type of its own; it reads as a DateTime at midnight.
    QTest::newRow("date column") << "DIA" << QVariant(wallClock(QDate(1899, 12, 30)))
                                 << int(FieldType::DateTime)
                                 << QVariant(wallClock(QDate(1899, 12, 30)));
    QTest::newRow("domain over NUMERIC")
        << "Q" << QVariant(12.345) << int(FieldType::Float) << QVariant(12.345);
    // Unlike the server's own DATE, this type keeps the time of day, so 23:30 has to survive.
    QTest::newRow("the compatibility extension's date")
        << "OD" << QVariant(wallClock(QDate(2019, 2, 16), QTime(23, 30)))
        << int(FieldType::DateTime) << QVariant(wallClock(QDate(2019, 2, 16), QTime(23, 30)));
    // QDate has no year 0, so -44 is 44 BC. The server writes such a date with a positive year and
    // a BC suffix, which the reader has to turn back into the sign.
    QTest::newRow("date before the common era")
        << "D" << QVariant(wallClock(QDate(-44, 3, 15), QTime(12, 0))) << int(FieldType::DateTime)
        << QVariant(wallClock(QDate(-44, 3, 15), QTime(12, 0)));
}

// A value bound into a typed column comes back as the platform's type of the
// column, equal to what was bound.
void tst_PostgresDriver::valuesRoundTripTyped()
{
    QFETCH(QString, column);
    QFETCH(QVariant, bound);
    QFETCH(int, type);
    QFETCH(QVariant, expected);

    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    // The column name is pasted into the text because a parameter cannot stand for a name; the
    // value itself is bound.
    const ResultSet inserted =
        connection->run(QStringLiteral("INSERT INTO amostra (%1) VALUES (:valor)").arg(column),
                        {Binding{QStringLiteral("VALOR"), bound}});
    QCOMPARE(inserted.rowsAffected, 1);
    const ResultSet r = connection->run(QStringLiteral("SELECT %1 FROM amostra").arg(column), {});
    QCOMPARE(r.columns.size(), 1);
    // Checked for NULL rows too: the field type belongs to the column and does not depend on a
    // value being there.
    QCOMPARE(int(r.columns[0].type), type);
    QCOMPARE(r.rows.size(), 1);
    const QVariant got = r.rows[0][0];
    // Nullness is compared first and the rest skipped for NULL, as a null variant may or may not
    // carry a type.
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // Needed beside the next comparison: Qt 6 compares numeric variants by value, so an
        // integer 7 would pass for 7.0 if only the values were checked.
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }
    if (got.typeId() == QMetaType::QDateTime)
        QCOMPARE(got.toDateTime().timeSpec(), Qt::UTC); // the wall-clock carrier
}

// The values are times that do not exist, or exist twice, in local time. Converting one through a
// time zone anywhere on the way would move it or make it ambiguous.
void tst_PostgresDriver::wallClockAtSummerTimeEdges_data()
{
    QTest::addColumn<QDateTime>("value");
    // São Paulo's clocks skipped 00:00-00:59 on these days and ran 23:00-23:59
    // twice on the evening before summer time ended.
    QTest::newRow("skipped midnight 2018") << wallClock(QDate(2018, 11, 4), QTime(0, 0));
    // 00:30 lies inside the skipped hour; a conversion to local time would typically push it out
    // of the gap, to 01:30 or 23:30.
    QTest::newRow("skipped half past 2018") << wallClock(QDate(2018, 11, 4), QTime(0, 30));
    QTest::newRow("skipped midnight 2016") << wallClock(QDate(2016, 10, 16), QTime(0, 0));
    // 23:30 happened twice that evening under two different offsets, so a value tied to the zone
    // would have to pick one.
    QTest::newRow("repeated hour 2019") << wallClock(QDate(2019, 2, 16), QTime(23, 30));
    QTest::newRow("last second before the change")
        << wallClock(QDate(2019, 2, 16), QTime(23, 59, 59));
}

// A wall-clock value reads back as written, in whatever zone the machine and
// the server's session are.
void tst_PostgresDriver::wallClockAtSummerTimeEdges()
{
    QFETCH(QDateTime, value);
    // The client and the server's session are both put in the zone whose changes the rows name:
    // this object sees to the process, the set-up below to the session.
    TimeZoneScope zone("America/Sao_Paulo");
    postgres::PostgresDriver driver(withSetUp([](PGconn *handle, const QStringList &) {
        PQclear(PQexec(handle, "SET TIME ZONE 'America/Sao_Paulo'"));
    }));
    auto connection = driver.connect({}, options());
    // One binding serves both places where :d stands. The TIMESTAMP column keeps the time, while
    // the DATE column drops it, hence the bare date expected below.
    connection->run(QStringLiteral("INSERT INTO amostra (d, dia) VALUES (:d, :d)"),
                    {Binding{QStringLiteral("D"), value}});
    const ResultSet r = connection->run(QStringLiteral("SELECT d, dia FROM amostra"), {});
    QCOMPARE(r.rows.value(0).value(0).toDateTime(), value);
    QCOMPARE(r.rows.value(0).value(1).toDateTime(), wallClock(value.date()));
    // The same value written by the server's session itself.
    exec("DELETE FROM amostra");
    // The value is carried as UTC, so formatting it prints the wall-clock digits unshifted. The
    // server parses this literal itself, which tests the reading side without the back end's own
    // encoding.
    const QByteArray literal = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    exec(QByteArray("INSERT INTO amostra (d) VALUES ('" + literal + "')").constData());
    const ResultSet written = connection->run(QStringLiteral("SELECT d FROM amostra"), {});
    QCOMPARE(written.rows.value(0).value(0).toDateTime(), value);
}

// A text runs from its one prepared statement however often it runs; a
// parameter first bound as NULL and later as a number still reads as one.
void tst_PostgresDriver::statementsArePreparedOnce()
{
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    const QString sql = QStringLiteral("SELECT x + :n AS soma FROM um");
    // Binds 0, 1 and 2 as doubles and expects 1, 2 and 3. The text and the parameter type stay the
    // same, so the second and third runs find the statement already prepared.
    for (int i = 0; i < 3; ++i) {
        const ResultSet r = connection->run(sql, {Binding{QStringLiteral("n"), double(i)}});
        QCOMPARE(r.rows.value(0).value(0).toDouble(), 1.0 + i);
    }
    // Sent over the same connection, since the view shows only the asking session's statements.
    // This query gets prepared as well, but its text is not the one it looks for, so it does not
    // count itself.
    const ResultSet prepared = connection->run(
        QStringLiteral("SELECT count(*) AS n FROM pg_prepared_statements WHERE statement = "
                       "'SELECT x + $1 AS soma FROM um'"),
        {});
    QCOMPARE(prepared.rows.value(0).value(0), QVariant::fromValue<qint64>(1));

    // A bare parameter gives the server nothing to infer a number from. Statements are kept by
    // text and parameter types, so the second run, bound as NUMERIC, is prepared anew; reusing the
    // first would give a text column.
    const QString echo = QStringLiteral("SELECT :v AS v FROM um");
    QVERIFY(connection->run(echo, {Binding{QStringLiteral("V"), QVariant()}})
                .rows.value(0)
                .value(0)
                .isNull());
    const ResultSet number = connection->run(echo, {Binding{QStringLiteral("V"), 2.5}});
    QCOMPARE(number.columns.value(0).type, FieldType::Float);
    QCOMPARE(number.rows.value(0).value(0), QVariant(2.5));
}

// The server's own message with its SQLSTATE; a value bound as secret is
// blotted out wherever the server repeats it.
void tst_PostgresDriver::errorsCarryTheServersTextAndNoSecret()
{
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    try {
        connection->run(QStringLiteral("SELECT * FROM tabela_que_falta"), {});
        QFAIL("a missing table must fail");
    } catch (const DbError &e) {
        // An exact match, because the server adds no detail to this error: the message is the
        // SQLSTATE, a colon and the primary text.
        QCOMPARE(e.message(),
                 QStringLiteral("42P01: relation \"tabela_que_falta\" does not exist"));
        QVERIFY2(e.context().startsWith(QStringLiteral("POSTGRES SQLSTATE 42P01")),
                 qPrintable(e.context()));
    }
    const QString secret = QStringLiteral("Segredo9");
    try {
        // The third field marks the value as secret. Putting text into a NUMERIC column makes the
        // server quote the offending value in its message, which is where the blotting has to
        // work.
        connection->run(QStringLiteral("INSERT INTO amostra (n) VALUES (:senha)"),
                        {Binding{QStringLiteral("SENHA"), secret, true}});
        QFAIL("text into a number must fail");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("22P02: invalid input syntax")),
                 qPrintable(e.message()));
        QVERIFY2(!e.message().contains(secret), qPrintable(e.message()));
        QVERIFY(!e.context().contains(secret));
    }
    // A role's password written in the text: the statement is never kept
    // prepared, and the server's answer does not repeat it.
    const QString rolePassword = QStringLiteral("Senha7Secreta");
    try {
        connection->run(QStringLiteral("SET ROLE korva_user IDENTIFIED BY ") + rolePassword, {});
    } catch (const DbError &e) {
        QVERIFY2(!e.message().contains(rolePassword), qPrintable(e.message()));
        QVERIFY(!e.context().contains(rolePassword));
    }
    // The pattern is put together from two pieces so that this query, itself prepared and listed
    // in the view, does not match its own text.
    const ResultSet kept = connection->run(
        QStringLiteral("SELECT count(*) AS n FROM pg_prepared_statements WHERE statement LIKE "
                       "'%Senha' || '7%'"),
        {});
    QCOMPARE(kept.rows.value(0).value(0), QVariant::fromValue<qint64>(0));
    try {
        // No value is bound for the parameter. The error names it in upper case although the text
        // has it in lower case.
        connection->run(QStringLiteral("SELECT x FROM um WHERE x = :faltando"), {});
        QFAIL("an unbound parameter must fail");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("FALTANDO")), qPrintable(e.message()));
    }
}

// A host that discards the prepared statements of the session it handed over
// (or resets the connection) does not break the statements run on it.
void tst_PostgresDriver::lostStatementsArePreparedAgain()
{
    postgres::PostgresDriver driver;
    PGconn *host = openHandle();
    auto connection = driver.adopt(host);
    const QString sql = QStringLiteral("SELECT x FROM um WHERE x = :x");
    const QList<Binding> params{Binding{QStringLiteral("X"), 1.0}};
    QCOMPARE(connection->run(sql, params).rows.size(), 1);
    // The server forgets the statement while the connection still has its name in the cache, so
    // the next run meets a name the server no longer knows.
    PQclear(PQexec(host, "DEALLOCATE ALL"));
    QCOMPARE(connection->run(sql, params).rows.size(), 1);
    // A reset logs in again on the same PGconn. The pointer stays valid, but everything prepared
    // belonged to the old session.
    PQreset(host);
    QCOMPARE(connection->run(sql, params).rows.size(), 1);
    // The connection must go before the handle is closed, because its destructor releases
    // statements on it.
    connection.reset();
    PQfinish(host);
}

// A session the server ends under a running program fails the statement
// that meets it with the server's words, never a crash; the next statement
// runs on a new session.
void tst_PostgresDriver::brokenSessionFailsWithTheServersText()
{
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    const QString sql = QStringLiteral("SELECT x FROM um");
    QCOMPARE(connection->run(sql, {}).rows.size(), 1);
    auto *handle = static_cast<PGconn *>(connection->nativeHandle());
    // The process id identifies the session: it changes with a new login, while the handle's
    // address does not.
    const int pid = PQbackendPID(handle);
    // Counts the one row the function call returns, so 1 shows that the call was made, not that
    // the session has already ended.
    QCOMPARE(count(QByteArray("SELECT count(*) FROM pg_terminate_backend(" +
                              QByteArray::number(pid) + ")")
                       .constData()),
             1);
    try {
        connection->run(sql, {});
        QFAIL("a statement on an ended session must fail");
    } catch (const DbError &e) {
        // Which one comes depends on timing: 57P01 when the server's parting message was read,
        // 08006 when only a broken connection was seen.
        QVERIFY2(e.message().startsWith(QStringLiteral("57P01: ")) ||
                     e.message().startsWith(QStringLiteral("08006: ")),
                 qPrintable(e.message()));
        QVERIFY2(e.context().startsWith(QStringLiteral("POSTGRES")), qPrintable(e.context()));
    }
    // True means that a new session was made; on a session that is still alive, as at the end of
    // this test, renew does nothing and returns false.
    QVERIFY(connection->renew());
    QVERIFY(PQbackendPID(handle) != pid);
    QCOMPARE(connection->run(sql, {}).rows.size(), 1);
    QVERIFY(!connection->renew());
}

void tst_PostgresDriver::blockRunsAllOrNothing_data()
{
    QTest::addColumn<bool>("inCallersTransaction");
    QTest::newRow("on its own") << false;
    QTest::newRow("inside the caller's transaction") << true;
}

// The statements of an anonymous block take effect together or not at all,
// with the bound values reaching each; the caller's own work is kept.
void tst_PostgresDriver::blockRunsAllOrNothing()
{
    QFETCH(bool, inCallersTransaction);
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    auto *handle = static_cast<PGconn *>(connection->nativeHandle());
    // The transaction is opened directly on the handle, as a host program would do it. The
    // connection has to notice it from the handle's state and use a savepoint.
    if (inCallersTransaction) {
        PQclear(PQexec(handle, "BEGIN"));
        connection->run(QStringLiteral("INSERT INTO amostra (s) VALUES ('antes')"), {});
    }
    // The first INSERT succeeds and the second fails by putting text into a number, so the row of
    // the first shows whether the block was undone.
    const QString failing = QStringLiteral("BEGIN\n"
                                           "  INSERT INTO amostra (n, s) VALUES (:n, 'bloco');\n"
                                           "  INSERT INTO amostra (n) VALUES (:s);\n"
                                           "END;");
    // Both blocks are run with this list. The second one does not mention :s, so a binding that
    // the text leaves unused does no harm.
    const QList<Binding> params{Binding{QStringLiteral("N"), 1.5},
                                Binding{QStringLiteral("S"), QStringLiteral("não é número")}};
    QVERIFY_THROWS_EXCEPTION(DbError, connection->run(failing, params));
    const QString good = QStringLiteral("BEGIN\n"
                                        "  INSERT INTO amostra (n, s) VALUES (:n, 'bloco');\n"
                                        "  UPDATE amostra SET i = 2 WHERE s = 'bloco';\n"
                                        "END;");
    const ResultSet done = connection->run(good, params);
    // One row inserted plus one updated. Had the failing block's row survived, the UPDATE would
    // have found two rows and the total would be 3.
    QCOMPARE(done.rowsAffected, 2);
    if (inCallersTransaction) {
        // The block may only end its own savepoint; the transaction is still open and the caller's
        // to commit. Until then the counts below, taken in another session, would not see the
        // rows.
        QCOMPARE(PQtransactionStatus(handle), PQTRANS_INTRANS);
        PQclear(PQexec(handle, "COMMIT"));
    }
    QCOMPARE(count("SELECT count(*) FROM amostra WHERE s = 'bloco' AND n = 1.5 AND i = 2"), 1);
    QCOMPARE(count("SELECT count(*) FROM amostra WHERE s = 'antes'"), inCallersTransaction ? 1 : 0);
    QCOMPARE(count("SELECT count(*) FROM amostra"), inCallersTransaction ? 2 : 1);
}

// A statement that fails inside the caller's transaction undoes only itself,
// as on the production server: the transaction goes on.
void tst_PostgresDriver::failedStatementLeavesTheCallersTransaction()
{
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    auto *handle = static_cast<PGconn *>(connection->nativeHandle());
    PQclear(PQexec(handle, "BEGIN"));
    connection->run(QStringLiteral("INSERT INTO amostra (s) VALUES ('mantida')"), {});
    // Without a savepoint this error would abort the whole transaction: the server would refuse
    // the next INSERT, and COMMIT would roll back the first.
    QVERIFY_THROWS_EXCEPTION(
        DbError, connection->run(QStringLiteral("INSERT INTO amostra (n) VALUES ('x')"), {}));
    connection->run(QStringLiteral("INSERT INTO amostra (s) VALUES ('depois')"), {});
    QCOMPARE(PQtransactionStatus(handle), PQTRANS_INTRANS);
    PQclear(PQexec(handle, "COMMIT"));
    // The row before the failed statement and the row after it are both there.
    QCOMPARE(count("SELECT count(*) FROM amostra"), 2);
}

// The database layer's own objects on the registered back end: a named
// database that connects by itself or adopts a host's handle, and a query
// with named parameters whose rows navigate both ways.
void tst_PostgresDriver::databaseAndQueryOnTheServer()
{
    exec("INSERT INTO amostra (n, s, d) VALUES (1.25, 'Alcatra', '2019-02-16 23:30:00'), "
         "(2.5, 'Maminha', NULL), (3.75, 'Picanha', NULL)");
    Database database;
    // The query finds its database by this name, so the two must agree.
    database.setDatabaseName(QStringLiteral("Base_Postgres"));
    database.setDriverName(QStringLiteral("POSTGRES"));
    database.setDriverOptions(options());
    database.open();
    QVERIFY(database.ownsConnection());

    Query query(QStringLiteral("Base_Postgres"));
    query.setSql({QStringLiteral("SELECT s AS nome, n AS peso, d AS data FROM amostra"),
                  QStringLiteral("WHERE n >= :minimo AND s <> :excluido ORDER BY n")});
    // Both parameters leave out something: the limit 1.25 still admits Alcatra, and the excluded
    // name removes Maminha, which leaves two of the three rows.
    query.paramByName(QStringLiteral("minimo")).setAsFloat(1.25);
    query.paramByName(QStringLiteral("EXCLUIDO")).setAsString(QStringLiteral("Maminha"));
    query.open();
    QCOMPARE(query.recordCount(), 2);
    QCOMPARE(query.fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Alcatra"));
    QCOMPARE(query.fieldByName(QStringLiteral("peso")).asFloat(), 1.25);
    QCOMPARE(query.fieldByName(QStringLiteral("data")).asDateTime(),
             wallClock(QDate(2019, 2, 16), QTime(23, 30)));
    query.last();
    QCOMPARE(query.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Picanha"));
    QVERIFY(query.fieldByName(QStringLiteral("data")).isNull());
    // With only two rows, stepping back from the last one lands on the first.
    query.prior();
    QCOMPARE(query.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Alcatra"));
    query.close();
    database.close();

    PGconn *host = openHandle();
    // The same Database object now works on a handle it did not open, and the query keeps its text
    // and parameter values for the next open.
    database.setHandle(host);
    QVERIFY(!database.ownsConnection());
    query.open();
    QCOMPARE(query.recordCount(), 2);
    query.close();
    // Makes the database let go of the handle without closing it; this has to come before the
    // host's own PQfinish.
    database.setHandle(nullptr);
    QCOMPARE(PQstatus(host), CONNECTION_OK);
    PQfinish(host);
}

void tst_PostgresDriver::lostSessionIsRenewedBeforeTheNextStatement_data()
{
    QTest::addColumn<bool>("adopted");
    QTest::addColumn<bool>("restartServer");
    QTest::newRow("own connection, session ended by the administrator") << false << false;
    QTest::newRow("own connection, server restarted") << false << true;
    QTest::newRow("host's handle, session ended by the administrator") << true << false;
    QTest::newRow("host's handle, server restarted") << true << true;
}

// A session lost while the program waited (ended by the administrator, or
// the server restarted) is found before the next statement and renewed on the
// same handle: the driver's set-up and the database's after-connect step run
// on the new session, and the statement runs there; no error reaches the
// user.
void tst_PostgresDriver::lostSessionIsRenewedBeforeTheNextStatement()
{
    QFETCH(bool, adopted);
    QFETCH(bool, restartServer);
    int setUps = 0;
    // Registered before the database opens or adopts, so that the connection carries this set-up.
    // It changes the session's state, which a new session would not have unless the set-up ran
    // again.
    postgres::registerDriver(withSetUp([&setUps](PGconn *handle, const QStringList &) {
        ++setUps;
        PQclear(PQexec(handle, "SET application_name = 'preparada'"));
    }));
    Database database;
    database.setDatabaseName(QStringLiteral("Base_Renovada"));
    database.setDriverName(QStringLiteral("POSTGRES"));
    int afterConnects = 0;
    // A second piece of session state, set by the database and not by the driver, to tell apart
    // which of the two steps ran on the new session.
    database.setAfterConnect([&afterConnects](Database *db) {
        ++afterConnects;
        PQclear(PQexec(static_cast<PGconn *>(db->handle()), "SET si.papel = 'ativo'"));
    });
    PGconn *host = nullptr;
    if (adopted) {
        host = openHandle();
        database.setHandle(host);
    } else {
        database.setDriverOptions(options());
        database.open();
        QCOMPARE(setUps, 1);
        QCOMPARE(afterConnects, 1);
    }
    auto *handle = static_cast<PGconn *>(database.handle());
    const int before = PQbackendPID(handle);

    Query query(QStringLiteral("Base_Renovada"));
    query.setSql({QStringLiteral("SELECT x FROM um")});
    // The session's state as the set-up and the after-connect step left it.
    auto sessionState = [handle] {
        // With true as its second argument current_setting gives NULL for a missing setting
        // instead of an error. Joined to the rest it makes the whole text NULL, which reads here
        // as an empty string, so a step left out shows up in the comparison.
        PGresult *r = PQexec(handle, "SELECT current_setting('application_name') || '/' || "
                                     "current_setting('si.papel', true)");
        const QString state = QString::fromUtf8(PQgetvalue(r, 0, 0));
        PQclear(r);
        return state;
    };
    // Leaves the statement prepared on the old session, so the run after the loss also has to
    // prepare it again.
    query.open();
    query.close();
    if (restartServer) {
        // The restart would end this session anyway, so the handle is closed first and a new one
        // opened once the server is back.
        PQfinish(m_admin);
        QString error;
        QVERIFY2(m_cluster.restart(&error), qPrintable(error));
        m_admin = openHandle();
        QCOMPARE(PQstatus(m_admin), CONNECTION_OK);
    } else {
        count(QByteArray("SELECT count(*) FROM pg_terminate_backend(" + QByteArray::number(before) +
                         ")")
                  .constData());
        // The server's farewell reaches the socket.
        QTRY_VERIFY(count(QByteArray("SELECT count(*) FROM pg_stat_activity WHERE pid = " +
                                     QByteArray::number(before))
                              .constData()) == 0);
    }

    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("x")).asInteger(), 1);
    query.close();
    QCOMPARE(sessionState(), QStringLiteral("preparada/ativo"));
    // A new process id on an unchanged handle: the session was replaced, while a host holding the
    // pointer can go on using it.
    QVERIFY(PQbackendPID(handle) != before);
    QCOMPARE(database.handle(), static_cast<void *>(handle));
    // An own connection runs both steps when it opens and again on renewal, which makes 2. An
    // adopted handle was set up by its opener, so only the renewal counts, which makes 1.
    QCOMPARE(setUps, adopted ? 1 : 2);
    QCOMPARE(afterConnects, adopted ? 1 : 2);

    // For a host's handle this lets go before PQfinish below; the check on its status shows that
    // it was left open.
    database.setHandle(nullptr);
    database.close();
    if (host) {
        QCOMPARE(PQstatus(host), CONNECTION_OK);
        PQfinish(host);
    }
}

// With the server down, connecting and every statement fail with a clear
// connection error (no crash, no hang, no password); once it is back, the same
// database object works again without being made anew.
void tst_PostgresDriver::serverDownGivesConnectionErrorsUntilItIsBack()
{
    const QString password = m_cluster.password();
    // Returns the first seven characters of the message, the five of the SQLSTATE with colon and
    // space, such as "08001: ". A password found in the error gives a text of its own, so it
    // cannot match an expected code.
    auto connectionError = [&password](const std::function<void()> &work) -> QString {
        try {
            work();
        } catch (const DbError &e) {
            if (e.message().contains(password) || e.context().contains(password))
                return QStringLiteral("the password is in the error");
            return e.message().left(7);
        }
        return QStringLiteral("no error");
    };
    // Two cases side by side: this database first tries to connect while the server is away, the
    // other one already has a session when it goes.
    Database down;
    down.setDatabaseName(QStringLiteral("Base_Fora"));
    down.setDriverName(QStringLiteral("POSTGRES"));
    down.setDriverOptions(options());
    Database connected;
    connected.setDatabaseName(QStringLiteral("Base_Ligada"));
    connected.setDriverName(QStringLiteral("POSTGRES"));
    connected.setDriverOptions(options());
    connected.open();
    Query query(QStringLiteral("Base_Ligada"));
    query.setSql({QStringLiteral("SELECT x FROM um")});

    PQfinish(m_admin);
    // Null marks the server as down for the guard below.
    m_admin = nullptr;
    m_cluster.stop();
    auto serverBack = [this] {
        QString error;
        QVERIFY2(m_cluster.restart(&error), qPrintable(error));
        m_admin = openHandle();
        QCOMPARE(PQstatus(m_admin), CONNECTION_OK);
    };
    // A failed check returns from the test early. The guard then brings the server back for the
    // tests that follow; when m_admin is already set there is nothing left to do.
    auto restartOnFailure = qScopeGuard([&] {
        if (!m_admin)
            serverBack();
    });

    QCOMPARE(connectionError([&] { down.open(); }), QStringLiteral("08001: "));
    QVERIFY(!down.isConnected());
    // The statement that meets the lost session, and those after it while
    // the server is away.
    const QString first = connectionError([&] { query.open(); });
    // The code depends on where the loss is noticed: in the session's last words, as a broken
    // connection, or in the attempt to log in again.
    QVERIFY2(first == QStringLiteral("08006: ") || first == QStringLiteral("08001: ") ||
                 first == QStringLiteral("57P01: "),
             qPrintable(first));
    // From here on the session is known to be lost, so each attempt fails at the new login, and
    // always with the same code.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(connectionError([&] { query.open(); }), QStringLiteral("08001: "));

    serverBack();
    // Neither the query nor its database is touched in between: the next open logs in again by
    // itself.
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("x")).asInteger(), 1);
    query.close();
    down.open();
    QVERIFY(down.isConnected());
}

// A session lost inside the caller's transaction is not renewed without a
// word: the work of the transaction is gone, and the caller hears it once
// (08003) before the next statement runs on a new session.
void tst_PostgresDriver::sessionLostInsideATransactionIsToldOnce()
{
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    auto *handle = static_cast<PGconn *>(connection->nativeHandle());
    PQclear(PQexec(handle, "BEGIN"));
    // The connection notes that this statement started inside a transaction; after the loss the
    // handle itself can no longer tell.
    connection->run(QStringLiteral("INSERT INTO amostra (s) VALUES ('perdida')"), {});
    count(QByteArray("SELECT count(*) FROM pg_terminate_backend(" +
                     QByteArray::number(PQbackendPID(handle)) + ")")
              .constData());
    QVERIFY_THROWS_EXCEPTION(
        DbError, connection->run(QStringLiteral("INSERT INTO amostra (s) VALUES ('depois')"), {}));
    try {
        // Returning true here would hide that the first INSERT is gone, so the loss is raised as
        // an error instead of being renewed quietly.
        connection->renew();
        QFAIL("the lost transaction must be told");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("08003: ")), qPrintable(e.message()));
    }
    // The loss has been told once, so this call makes the new session.
    QVERIFY(connection->renew());
    connection->run(QStringLiteral("INSERT INTO amostra (s) VALUES ('nova')"), {});
    // The new session starts outside any transaction, so the INSERT committed on its own and is
    // visible to the count below.
    QCOMPARE(PQtransactionStatus(handle), PQTRANS_IDLE);
    QCOMPARE(count("SELECT count(*) FROM amostra"), 1);
    QCOMPARE(count("SELECT count(*) FROM amostra WHERE s = 'nova'"), 1);
}

// A statement the server cancels for running too long fails with the
// server's words (57014); the session lives on, unrenewed.
void tst_PostgresDriver::statementTimeoutCancelsOnlyTheStatement()
{
    postgres::PostgresDriver driver;
    auto connection = driver.connect({}, options());
    auto *handle = static_cast<PGconn *>(connection->nativeHandle());
    const int pid = PQbackendPID(handle);
    // Set on the connection's own session, so the other sessions of this test are not limited.
    PQclear(PQexec(handle, "SET statement_timeout = '100ms'"));
    // Another session holds the table: the statement waits until cancelled.
    PGconn *other = openHandle();
    PQclear(PQexec(other, "BEGIN"));
    // This mode conflicts even with a plain SELECT. The lock lasts until its transaction ends,
    // hence the BEGIN before it.
    PQclear(PQexec(other, "LOCK TABLE um IN ACCESS EXCLUSIVE MODE"));
    // Runs on a failed check as well; a lock left behind would block each later statement on um.
    const auto release = qScopeGuard([other] {
        PQclear(PQexec(other, "ROLLBACK"));
        PQfinish(other);
    });
    try {
        connection->run(QStringLiteral("SELECT x FROM um"), {});
        QFAIL("the statement must be cancelled");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("57014: canceling statement due to "
                                                       "statement timeout")),
                 qPrintable(e.message()));
    }
    // False, because cancelling ended only the statement and the session is still good.
    QVERIFY(!connection->renew());
    // Reads the other table, since um stays locked until the guard runs; amostra was emptied by
    // init, so no rows are expected.
    QCOMPARE(connection->run(QStringLiteral("SELECT s FROM amostra"), {}).rows.size(), 0);
    QCOMPARE(PQbackendPID(handle), pid);
}

// Runs the tests with a core application and no display. The generated include after it is needed
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_PostgresDriver)
#include "tst_postgresdriver.moc"
