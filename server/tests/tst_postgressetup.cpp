/*
 * Drives the PostgreSQL installer, the role password store and the session set-up against a real
 * cluster, through libpq and, in one test, through the project's own database classes. The first
 * step creates a database and installs the server objects; the tests then share that connection
 * and open further ones under an unprivileged login where rights matter. Query results come back
 * as plain text, a refusal included, so an expected error is checked like an expected value. What
 * a test commits stays for the tests after it, so a test that needs a role password stores its own
 * first.
 */
#include "db/database.h"
#include "db/query.h"
#include "server/postgressetup.h"

#include <QTest>
#include <libpq-fe.h>

#include <memory>
#include <stdexcept>

// The server's PostgreSQL side on the test run's private cluster: the install
// of the server objects, the role password and the connections' set-up.
namespace {

// Lets a unique_ptr own a libpq connection. PQfinish is due even for a connection that failed to
// open, and the pointer makes that call when connectTo throws as well.
struct Finish
{
    void operator()(PGconn *c) const { PQfinish(c); }
};
using Connection = std::unique_ptr<PGconn, Finish>;

// Reads a setting the test run must provide. An unset variable and an empty one both end in the
// exception, so a connection is not tried with a blank host or port.
QByteArray env(const char *name)
{
    const QByteArray value = qgetenv(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run through ctest");
    return value;
}

// Opens a connection over the cluster's socket or throws with libpq's message. The default for
// `user` is evaluated at each call that leaves it out, so a call that names a login does not read
// SUMARIO_PG_USER.
Connection connectTo(const QByteArray &database, const QByteArray &user = env("SUMARIO_PG_USER"))
{
    const QByteArray host = env("SUMARIO_PG_SOCKET");
    const QByteArray port = env("SUMARIO_PG_PORT");
    // libpq reads the two arrays in step up to the null keyword, so an entry added to one needs
    // its partner at the same place in the other. The pointers are borrowed from the byte arrays,
    // which is why host and port are held in named variables.
    const char *keywords[] = {"host", "port", "dbname", "user", nullptr};
    const char *values[] = {host.constData(), port.constData(), database.constData(),
                            user.constData(), nullptr};
    // The last argument, 0, makes libpq take the database name literally instead of expanding it
    // as a connection string.
    Connection c(PQconnectdbParams(keywords, values, 0));
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(c.get()));
    return c;
}

// The first value of `sql`'s first row; "error: message" when it fails.
QString value(PGconn *c, const char *sql)
{
    // PQexec hands back the result of the last command run, so with several statements in `sql`
    // the answer is that of the final one, or of the one that failed.
    PGresult *r = PQexec(c, sql);
    QString out;
    // An SQL NULL reads as empty text here, whereas "none" means that the query gave no row. Only
    // a result of the row-returning kind counts as an answer: a command such as SET ROLE lands in
    // the error branch even when it works, with no text after the prefix.
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        out = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QStringLiteral("none");
    else
        out = QStringLiteral("error: ") +
              QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
    PQclear(r);
    return out;
}

// Runs SQL whose result does not matter and throws if the last command failed. Statements sent
// together in one string form one implicit transaction unless they hold their own BEGIN or COMMIT.
void exec(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    // The text belongs to the result, so it is copied before PQclear frees it.
    const std::string message = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok)
        throw std::runtime_error(sql + (": " + message));
}

// A fresh database of the cluster, created as the server expects it.
void createDatabase(const char *name)
{
    // A database cannot be dropped from a connection to itself, so the work is done from the
    // database postgres.
    Connection admin = connectTo("postgres");
    // The drop and the creation go as two calls because PostgreSQL refuses both inside a
    // transaction block, which one string with two statements would be. FORCE ends sessions left
    // on the old database. The name is pasted in unquoted, so it must be a plain lower-case
    // identifier.
    exec(admin.get(),
         (QByteArray("DROP DATABASE IF EXISTS ") + name + " WITH (FORCE)").constData());
    // An encoding or locale that differs from the default template's is accepted only with
    // template0. The C.UTF-8 character type is what lets upper-casing reach letters such as ç,
    // which the test data below relies on.
    exec(admin.get(), (QByteArray("CREATE DATABASE ") + name +
                       " TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C.UTF-8'")
                          .constData());
}

// Fingerprint of an installation as one text, "relations/functions/messages". Indexes and
// sequences count as relations too, so a second install that added a single index would raise the
// first number. It compares counts, not definitions.
const char kObjects[] =
    "SELECT (SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
    "         WHERE n.nspname LIKE 'korva%') || '/' ||"
    "       (SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
    "         WHERE n.nspname LIKE 'korva%') || '/' ||"
    "       (SELECT count(*) FROM korva.erro_mensagem)";

} // namespace

class TestPostgresSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installRunsAgainOnAnInstalledDatabase();
    void installFailureNamesTheScriptAndLeavesNothing();
    void installInsideTheCallersTransaction();
    void rolePasswordIsCheckedByTheServer();
    void rolePasswordOfAnotherFormIsRefused_data();
    void rolePasswordOfAnotherFormIsRefused();
    void twoDesktopsSetTheRoleAtOnce();
    void setUpGivesTheServersSessionState();
    void setUpRefusesAnotherUserName();
    void backEndConnectsWithTheSetUp();
    void reportRoutinesPlanWithTheQuery();
    void helpersCallTheBuiltInsWhateverThePath_data();
    void helpersCallTheBuiltInsWhateverThePath();

private:
    // Connection to the database server_setup under the cluster's own login, null until
    // initTestCase has run. The tests share it, so one that opens a transaction here has to end
    // it.
    Connection m_db;
};

void TestPostgresSetup::initTestCase()
{
    // Comes before the first use of env(), which would throw. A skip in initTestCase skips the
    // whole class.
    if (qEnvironmentVariableIsEmpty("SUMARIO_PG_SOCKET"))
        QSKIP("needs the test run's PostgreSQL cluster: run it through CTest, which starts "
              "the fixture postgres");
    createDatabase("server_setup");
    m_db = connectTo("server_setup");
    server::installPostgres(m_db.get());
    Connection admin = connectTo("postgres");
    // Roles belong to the cluster, not to the database, so this one survives createDatabase on a
    // later run. CREATE ROLE has no IF NOT EXISTS, hence the block that swallows duplicate_object.
    exec(admin.get(), "DO $$ BEGIN CREATE ROLE server_setup_app LOGIN; "
                      "EXCEPTION WHEN duplicate_object THEN NULL; END $$");
}

// Installs over an existing installation and checks two things: the object counts do not grow, and
// a row written by a user of the database is still there.
void TestPostgresSetup::installRunsAgainOnAnInstalledDatabase()
{
    const QString before = value(m_db.get(), kObjects);
    exec(m_db.get(), "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social)"
                     " VALUES (77, 'Empresa Mantida')");
    server::installPostgres(m_db.get());
    QCOMPARE(value(m_db.get(), kObjects), before);
    QCOMPARE(value(m_db.get(), "SELECT razao_social FROM korva_fis.empresa"
                               " WHERE codigo_empresa = 77"),
             QStringLiteral("Empresa Mantida"));
    // An installer that opened a transaction of its own must also have ended it; otherwise the
    // DELETE below would run inside it and be lost when the connection closes.
    QCOMPARE(PQtransactionStatus(m_db.get()), PQTRANS_IDLE);
    exec(m_db.get(), "DELETE FROM korva_fis.empresa WHERE codigo_empresa = 77");
}

void TestPostgresSetup::installFailureNamesTheScriptAndLeavesNothing()
{
    // A table in the way, of another shape: the first script that writes to
    // it fails, and everything installed before it goes back.
    createDatabase("server_setup_clash");
    Connection db = connectTo("server_setup_clash");
    // The table has the right name but only one column, so creating the schema can still pass and
    // the first write that names the column padrao fails.
    exec(db.get(), "CREATE SCHEMA korva; CREATE TABLE korva.erro_mensagem (sequencia numeric)");
    try {
        server::installPostgres(db.get());
        QFAIL("the install did not fail");
    } catch (const std::runtime_error &e) {
        const QString message = QString::fromUtf8(e.what());
        // The check stops at "line " so that edits to the script, which move the failing line, do
        // not break the test.
        QVERIFY2(message.startsWith(QStringLiteral("installing the server objects: 01_korva.sql, "
                                                   "line ")),
                 qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("padrao")), qPrintable(message));
    }
    // Idle, and not "in error", shows that the failed transaction was rolled back and the caller
    // can go on using the connection.
    QCOMPARE(PQtransactionStatus(db.get()), PQTRANS_IDLE);
    // The schema korva_fis and the extension orafce are looked for because a partial install would
    // leave them behind. The schema korva itself proves nothing, since the test created it.
    QCOMPARE(value(db.get(), "SELECT count(*) FROM pg_namespace WHERE nspname = 'korva_fis'"),
             QStringLiteral("0"));
    QCOMPARE(value(db.get(), "SELECT count(*) FROM pg_extension WHERE extname = 'orafce'"),
             QStringLiteral("0"));
    // Closes the test's own session before the database under it is dropped.
    db.reset();
    exec(connectTo("postgres").get(), "DROP DATABASE server_setup_clash WITH (FORCE)");
}

void TestPostgresSetup::installInsideTheCallersTransaction()
{
    // The caller's transaction stays open and still decides.
    exec(m_db.get(), "BEGIN");
    exec(m_db.get(), "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social)"
                     " VALUES (78, 'Antes')");
    server::installPostgres(m_db.get());
    // Still in a transaction: the installer neither committed the caller's work nor rolled it
    // back.
    QCOMPARE(PQtransactionStatus(m_db.get()), PQTRANS_INTRANS);
    exec(m_db.get(), "ROLLBACK");
    // Had the installer committed on the way, row 78 would have outlived the ROLLBACK and the
    // count would be 1.
    QCOMPARE(value(m_db.get(), "SELECT count(*) FROM korva_fis.empresa WHERE codigo_empresa = 78"),
             QStringLiteral("0"));
}

void TestPostgresSetup::rolePasswordIsCheckedByTheServer()
{
    // The name goes in with small letters and is looked up below in capitals, which checks the
    // upper-casing on storing.
    server::setRolePassword(m_db.get(), QStringLiteral("korva_user"),
                            QStringLiteral("SENHA0123456789ABCDEFGHIJKLMN"));
    const QString salt = value(m_db.get(), "SELECT salt FROM korva.role_senha"
                                           " WHERE role_name = 'KORVA_USER'");
    QCOMPARE(value(m_db.get(), "SELECT count(*) FROM korva.role_senha WHERE hash LIKE '%SENHA%'"
                               " OR salt LIKE '%SENHA%'"),
             QStringLiteral("0"));

    // A login that holds no rights on the server's schemas. What it can read later in this test
    // comes from the role alone.
    Connection app = connectTo("server_setup", "server_setup_app");
    // Without the role nothing of the report's data is readable, and the
    // role cannot be set without the password.
    QVERIFY(value(app.get(), "SELECT count(*) FROM korva_pcp.inventario")
                .contains(QStringLiteral("permission denied")));
    QVERIFY(value(app.get(), "SELECT count(*) FROM korva.role_senha")
                .contains(QStringLiteral("permission denied")));
    QVERIFY(value(app.get(), "SET ROLE korva_user").contains(QStringLiteral("permission denied")));
    // This password differs from the stored one in its last character only, M for N, and has the
    // same 29 characters. The refusal therefore comes from the comparison and not from the
    // password's form.
    QCOMPARE(
        value(app.get(), "SELECT korva.set_role('KORVA_USER', 'SENHA0123456789ABCDEFGHIJKLMM')"),
        QStringLiteral("error: ORA-01979: missing or invalid password for role "
                       "'KORVA_USER'"));
    // Success shows as empty text, since value() puts "error: " before a failure.
    QCOMPARE(
        value(app.get(), "SELECT korva.set_role('KORVA_USER', 'SENHA0123456789ABCDEFGHIJKLMN')"),
        QString());
    // The count is 0 because no plant data was written to this database; what matters is that the
    // query is now allowed.
    QCOMPARE(value(app.get(), "SELECT count(*) FROM korva_pcp.inventario"), QStringLiteral("0"));
    // The membership that allowed it is gone again.
    QCOMPARE(value(m_db.get(), "SELECT pg_has_role('server_setup_app', 'korva_user', 'MEMBER')"),
             QStringLiteral("f"));

    // A new password gets a new salt; the old one no longer opens the role.
    server::setRolePassword(m_db.get(), QStringLiteral("KORVA_USER"),
                            QStringLiteral("OUTRA0123456789ABCDEFGHIJKLMN"));
    QVERIFY(value(m_db.get(), "SELECT salt FROM korva.role_senha WHERE role_name = 'KORVA_USER'") !=
            salt);
    // A new connection is needed, because `app` already runs under the role and would prove
    // nothing about the old password.
    Connection again = connectTo("server_setup", "server_setup_app");
    QVERIFY(
        value(again.get(), "SELECT korva.set_role('KORVA_USER', 'SENHA0123456789ABCDEFGHIJKLMN')")
            .contains(QStringLiteral("ORA-01979")));

    // The password is never part of the message.
    Connection plain = connectTo("server_setup", "server_setup_app");
    // SEGREDO, ten digits and twelve letters make 29 characters, so the password has an acceptable
    // form and the refusal is about who is asking.
    try {
        server::setRolePassword(plain.get(), QStringLiteral("KORVA_USER"),
                                QStringLiteral("SEGREDO0123456789ABCDEFGHIJKL"));
        QFAIL("a login role stored a role password");
    } catch (const std::runtime_error &e) {
        QVERIFY2(!QString::fromUtf8(e.what()).contains(QStringLiteral("SEGREDO0123")), e.what());
        QVERIFY2(
            QString::fromUtf8(e.what()).startsWith(QStringLiteral("storing the role password: ")),
            e.what());
    }
}

// Each row breaks one rule and keeps the others. With 29 characters required, "one short" has 26
// letters and 2 digits, 28 in all, and "one long" has 26 and 4, which makes 30.
void TestPostgresSetup::rolePasswordOfAnotherFormIsRefused_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("message");
    const QString form = QStringLiteral(
        "storing the role password: the password of the role KORVA_USER must be 29 capital "
        "letters and digits");
    QTest::newRow("empty") << QStringLiteral("KORVA_USER") << QByteArray("") << form;
    QTest::newRow("one short") << QStringLiteral("KORVA_USER")
                               << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ01") << form;
    QTest::newRow("one long") << QStringLiteral("KORVA_USER")
                              << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123") << form;
    QTest::newRow("a small letter")
        << QStringLiteral("KORVA_USER") << QByteArray("aBCDEFGHIJKLMNOPQRSTUVWXYZ012") << form;
    // É takes two bytes, so this is 29 characters but 30 bytes, and it must fail as a letter
    // outside A to Z. The literal is split after the escape because the B that follows would
    // otherwise be read as another hexadecimal digit of it.
    QTest::newRow("an accented capital") << QStringLiteral("KORVA_USER")
                                         << QByteArray("\xc3\x89"
                                                       "BCDEFGHIJKLMNOPQRSTUVWXYZ012")
                                         << form;
    QTest::newRow("a space") << QStringLiteral("KORVA_USER")
                             << QByteArray("ABCDEFGHIJKLMN PQRSTUVWXYZ012") << form;
    // The password is a good one here, so the message has to be about the blank role name.
    QTest::newRow("no role") << QStringLiteral(" ") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ012")
                             << QStringLiteral("storing the role password: a role password needs "
                                               "the name of its role");
}

// The rule holds on the server, for whoever calls it: a refused password
// leaves the stored one in force.
void TestPostgresSetup::rolePasswordOfAnotherFormIsRefused()
{
    QFETCH(QString, role);
    QFETCH(QByteArray, password);
    QFETCH(QString, message);
    const QString good = QStringLiteral("BOA0123456789ABCDEFGHIJKLMNOP");
    server::setRolePassword(m_db.get(), QStringLiteral("KORVA_USER"), good);
    // The hash in force before the attempt. It must read the same afterwards, in the row with the
    // blank role name too.
    const QString hash =
        value(m_db.get(), "SELECT hash FROM korva.role_senha WHERE role_name = 'KORVA_USER'");
    try {
        server::setRolePassword(m_db.get(), role, QString::fromUtf8(password));
        QFAIL("the server stored a role password of another form");
    } catch (const std::runtime_error &e) {
        // The server's context follows on lines of its own.
        QCOMPARE(QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0), message);
    }
    QCOMPARE(value(m_db.get(), "SELECT hash FROM korva.role_senha WHERE role_name = 'KORVA_USER'"),
             hash);
}

// Two desktops of one login role: the membership the first is granted stays
// its own until its transaction ends, and the second's password check waits
// for it rather than failing.
void TestPostgresSetup::twoDesktopsSetTheRoleAtOnce()
{
    server::setRolePassword(m_db.get(), QStringLiteral("KORVA_USER"),
                            QStringLiteral("SENHA20123456789ABCDEFGHIJKLM"));
    Connection first = connectTo("server_setup", "server_setup_app");
    Connection second = connectTo("server_setup", "server_setup_app");
    // The open transaction keeps the first session's grant uncommitted while the second one asks
    // for the role.
    exec(first.get(), "BEGIN");
    exec(first.get(), "SELECT korva.set_role('KORVA_USER', 'SENHA20123456789ABCDEFGHIJKLM')");
    // Not yet committed: the other session holds no membership to use.
    QVERIFY(value(second.get(), "SELECT count(*) FROM korva_pcp.inventario")
                .contains(QStringLiteral("permission denied")));
    // Sent without waiting for the answer. With PQexec the test would hang: the second session
    // waits for the first, and the COMMIT that frees it is issued further down by this same
    // thread.
    QVERIFY(PQsendQuery(second.get(),
                        "SELECT korva.set_role('KORVA_USER', 'SENHA20123456789ABCDEFGHIJKLM')"));
    exec(first.get(), "COMMIT");
    QString failure;
    // libpq accepts no new command on the connection until PQgetResult has returned null, so the
    // loop runs to the end even after a failure.
    while (PGresult *r = PQgetResult(second.get())) {
        if (PQresultStatus(r) != PGRES_TUPLES_OK)
            failure = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(value(first.get(), "SELECT count(*) FROM korva_pcp.inventario"), QStringLiteral("0"));
    QCOMPARE(value(second.get(), "SELECT count(*) FROM korva_pcp.inventario"), QStringLiteral("0"));
    // Both sessions stay in the role, yet no membership row is left for korva_user. The grant
    // lasts only as long as the switch needs it.
    QCOMPARE(value(m_db.get(), "SELECT count(*) FROM pg_auth_members m JOIN pg_roles r"
                               " ON r.oid = m.roleid WHERE r.rolname = 'korva_user'"),
             QStringLiteral("0"));
    // A plain SET ROLE still needs the password.
    QVERIFY(value(second.get(), "RESET ROLE; SET ROLE korva_user")
                .contains(QStringLiteral("permission denied")));
}

void TestPostgresSetup::setUpGivesTheServersSessionState()
{
    Connection c = connectTo("server_setup");
    // Starts from values that differ from the expected ones, so a set-up that did nothing would be
    // noticed. The date style and the empty name have to change; the time zone has to stay as it
    // is.
    exec(c.get(), "SET TimeZone = 'UTC'; SET DateStyle = 'SQL, DMY'; SET application_name = ''");
    server::setUpPostgresConnection(c.get(), {QStringLiteral("USER NAME=POSTGRES")});
    // The server's zone is the server's setting, not the client's choice.
    QCOMPARE(value(c.get(), "SHOW TimeZone"), QStringLiteral("UTC"));
    QCOMPARE(value(c.get(), "SHOW DateStyle"), QStringLiteral("ISO, YMD"));
    QCOMPARE(value(c.get(), "SHOW application_name"), QStringLiteral("sumario-inventario"));
    QCOMPARE(value(c.get(), "SHOW korva.nls_date_format"), QStringLiteral("DD/MM/YYYY"));
    QCOMPARE(value(c.get(), "SELECT TIMESTAMP '2024-03-10 18:00:00'"),
             QStringLiteral("2024-03-10 18:00:00"));
    // SET_NLS_PARAMETERS keeps the session's date format, and gives one to a
    // connection nobody set up.
    exec(c.get(), "SET korva.nls_date_format = 'YYYY-MM-DD'; SELECT korva.set_nls_parameters()");
    QCOMPARE(value(c.get(), "SHOW korva.nls_date_format"), QStringLiteral("YYYY-MM-DD"));
    // This session never went through setUpPostgresConnection, so the format it reports can only
    // come from set_nls_parameters.
    Connection bare = connectTo("server_setup");
    exec(bare.get(), "SELECT korva.set_nls_parameters()");
    QCOMPARE(value(bare.get(), "SELECT current_setting('korva.nls_date_format')"),
             QStringLiteral("DD/MM/YYYY"));
    // A name the caller gave stays.
    exec(c.get(), "SET application_name = 'balanca'");
    // Called without parameters, so no user name is compared. The set-up may run again on a
    // connection already in use.
    server::setUpPostgresConnection(c.get());
    QCOMPARE(value(c.get(), "SHOW application_name"), QStringLiteral("balanca"));
}

void TestPostgresSetup::setUpRefusesAnotherUserName()
{
    Connection c = connectTo("server_setup", "server_setup_app");
    // The login is server_setup_app: the same name in other capitals is accepted, while KORVA
    // below is another role and throws.
    server::setUpPostgresConnection(c.get(), {QStringLiteral("USER NAME=Server_Setup_App")});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, server::setUpPostgresConnection(
                                                     c.get(), {QStringLiteral("USER NAME=KORVA")}));
    // A null connection is answered with the exception and not with a crash.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, server::setUpPostgresConnection(nullptr));
}

void TestPostgresSetup::backEndConnectsWithTheSetUp()
{
    // Registered twice on purpose, since a host program may do so; opening the database afterwards
    // must still work.
    server::registerPostgresBackEnd();
    server::registerPostgresBackEnd();
    db::Database database;
    // The name under which the Query below finds this connection.
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setDriverName(QStringLiteral("POSTGRES"));
    database.setParams({QStringLiteral("SERVER NAME=server_setup"),
                        QStringLiteral("USER NAME=") + QString::fromUtf8(env("SUMARIO_PG_USER"))});
    database.setDriverOptions(
        {{QStringLiteral("host"), QString::fromUtf8(env("SUMARIO_PG_SOCKET"))},
         {QStringLiteral("port"), QString::fromUtf8(env("SUMARIO_PG_PORT"))}});
    database.open();
    db::Query query(QStringLiteral("Data_Base"));
    query.setSql({QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;")});
    // The company number is stored in the session by one statement and read back by the next, so
    // getting 2 back also shows that both ran on the same connection.
    query.paramByName(QStringLiteral("empresa")).setAsFloat(2);
    query.execSql();
    query.setSql({QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")});
    query.open();
    QCOMPARE(query.fieldByName(QStringLiteral("EMPRESA")).asInteger(), 2);
    query.close();
    // The handle is the back end's own PGconn. Reading ISO, YMD from it shows that open() applied
    // the set-up without a call from the test.
    QCOMPARE(value(static_cast<PGconn *>(database.handle()), "SHOW DateStyle"),
             QStringLiteral("ISO, YMD"));
    database.close();
}

// The report's routines leave the planner free: the stock balance is inlined
// into the query that reads it (no separate call per statement, its boxes
// planned with the rest), and none of them keeps the report from running on
// several processes.
void TestPostgresSetup::reportRoutinesPlanWithTheQuery()
{
    // EXPLAIN gives the plan as one row per line. A function PostgreSQL cannot inline shows up
    // there as a "Function Scan" node; an inlined one disappears into the scans of its tables.
    PGresult *r = PQexec(m_db.get(), "EXPLAIN SELECT * FROM"
                                     " korva_pcp.pkg_inventario__ppl_saldo_anterior(1, 0)");
    QCOMPARE(PQresultStatus(r), PGRES_TUPLES_OK);
    QString plan;
    for (int i = 0; i < PQntuples(r); ++i)
        plan += QString::fromUtf8(PQgetvalue(r, i, 0)) + u'\n';
    PQclear(r);
    QVERIFY2(!plan.contains(QStringLiteral("Function Scan")), qPrintable(plan));

    // Lists the routines that are not marked parallel safe ('s'), so a failure names the
    // offenders. A name that matches no function is passed over, which means a renamed routine has
    // to be renamed here as well.
    QCOMPARE(value(m_db.get(),
                   "SELECT coalesce(string_agg(p.oid::regprocedure::text, ', '), 'none')"
                   "  FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                   " WHERE p.proparallel <> 's' AND (n.nspname, p.proname) IN ("
                   "   ('korva_pcp', 'pkg_inventario__ppl_saldo_anterior'),"
                   "   ('korva_pcp', 'pkg_custo_produto__custo_produto'),"
                   "   ('korva_mat', 'custo_medio'), ('korva_mat', 'f_valor_ultima_entrada'),"
                   "   ('korva_ven', 'pkg_ajuste_preco_item__preco_calculado_data'),"
                   "   ('korva', 'sysdate'), ('korva_sql', 'ora_add'), ('korva_sql', 'ora_sub'),"
                   "   ('korva_sql', 'trunc'), ('korva_sql', 'round'), ('korva_sql', 'decode'),"
                   "   ('korva_sql', 'ora_user'), ('korva_sql', 'ora_sysdate'))"),
             QStringLiteral("none"));
}

// A plant's search path may put a schema before the built-ins whose functions
// share their names and argument types (the Oracle-compatibility extension's
// regexp_replace, btrim, substr, ...): the server's helpers still call the
// built-ins. Each function of the schema `decoy` below fails when called.
void TestPostgresSetup::helpersCallTheBuiltInsWhateverThePath_data()
{
    QTest::addColumn<QByteArray>("sql");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const char *sql, const char *expected) {
        QTest::newRow(name) << QByteArray(sql) << QString::fromUtf8(expected);
    };
    row("number as the server writes it", "SELECT korva_sql.to_char(-0.5)", "-.5");
    row("number in the server's text", "SELECT korva.numero_texto(0.25)", ".25");
    row("text read as a number", "SELECT korva_sql.numero(' 1.5 ')", "1.5");
    // A negative start counts from the end: -3 in "abcdef" is the d, and two characters from there
    // give "de".
    row("substring from the end", "SELECT korva_sql.substr('abcdef', -3, 2)", "de");
    row("second occurrence", "SELECT korva_sql.instr('banana', 'an', 1, 2)", "4");
    // Rounding half to even would give -2, so this value tells the two rules apart. Likewise 1.15
    // cut to one decimal is 1.1, where rounding would give 1.2.
    row("round half away from zero", "SELECT korva_sql.round(-2.5)", "-3");
    row("trunc to a decimal", "SELECT korva_sql.trunc(1.15, 1)", "1.1");
    row("date in a mask",
        "SELECT korva_sql.to_char(timestamp '2026-03-01 06:05:04', 'DD/MM/YYYY HH24:MI:SS')",
        "01/03/2026 06:05:04");
    row("midnight of a date", "SELECT korva_sql.trunc(timestamp '2026-03-01 06:05:04', 'DD')",
        "2026-03-01 00:00:00");
    row("date plus half a day", "SELECT korva_sql.ora_add(timestamp '2026-03-01 00:00:00', 0.5)",
        "2026-03-01 12:00:00");
    row("quotient", "SELECT korva_sql.ora_div(10, 4)", "2.5");
    // NULL counts as empty text here, while PostgreSQL's own || operator would make the whole
    // result NULL.
    row("concatenation", "SELECT korva_sql.ora_concat('a', NULL, 'b')", "ab");
    row("upper of accents", "SELECT korva_sql.upper('ação')", "AÇÃO");
    row("error text without its code",
        "SELECT korva.pkg_erro__mensagem_erro('ORA-20010: O inventário já foi finalizado.')",
        "O inventário já foi finalizado.");
    row("error text from its SQLSTATE",
        "SELECT korva.pkg_erro__mensagem_erro('value too large for column', '22001')",
        "value too large for column");
}

void TestPostgresSetup::helpersCallTheBuiltInsWhateverThePath()
{
    QFETCH(QByteArray, sql);
    QFETCH(QString, expected);
    // The part of each CREATE FUNCTION after the schema name. The argument types have to equal the
    // built-in's, because the search path decides between functions only when their argument types
    // are the same.
    static const char *const decoys[] = {
        "regexp_replace(text, text, text) RETURNS text",
        "regexp_replace(text, text, text, text) RETURNS text",
        "btrim(text) RETURNS text",
        "btrim(text, text) RETURNS text",
        "substr(text, integer) RETURNS text",
        "substr(text, integer, integer) RETURNS text",
        "trunc(numeric) RETURNS numeric",
        "trunc(numeric, integer) RETURNS numeric",
        "round(numeric) RETURNS numeric",
        "round(numeric, integer) RETURNS numeric",
        "to_char(timestamp, text) RETURNS text",
        "to_char(timestamptz, text) RETURNS text",
        "to_char(numeric, text) RETURNS text",
        "upper(text) RETURNS text",
        "lower(text) RETURNS text",
        "char_length(text) RETURNS integer",
        "length(text) RETURNS integer",
        "trim_scale(numeric) RETURNS numeric",
        "replace(text, text, text) RETURNS text",
        "strpos(text, text) RETURNS integer",
        "abs(numeric) RETURNS numeric",
        "floor(numeric) RETURNS numeric",
        "date_trunc(text, timestamp) RETURNS timestamp",
        "array_to_string(anyarray, text) RETURNS text",
    };
    // A connection of its own keeps the changed search path away from the shared one.
    Connection c = connectTo("server_setup");
    exec(c.get(), "CREATE SCHEMA IF NOT EXISTS decoy");
    // The body runs once per data row and the schema stays in the database, hence IF NOT EXISTS
    // and OR REPLACE.
    for (const char *decoy : decoys)
        exec(c.get(), (QByteArray("CREATE OR REPLACE FUNCTION decoy.") + decoy +
                       " LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'decoy called'; END $$")
                          .constData());
    // pg_catalog has to be written out. Left off the path, it is searched before everything else,
    // and the decoys would not hide a single built-in.
    exec(c.get(), "SET search_path = decoy, pg_catalog, public");
    // A helper that reached a decoy would give "error: decoy called" instead of the expected text.
    QCOMPARE(value(c.get(), sql.constData()), expected);
}

QTEST_GUILESS_MAIN(TestPostgresSetup)
#include "tst_postgressetup.moc"
