/*
 * Runs Query and Database against a small database built afresh for each test function and each
 * data row. The test server creates and fills the table under its SQLite name, KORVA_VEN__AMOSTRA,
 * and a Database named Data_Base adopts the server's handle. The queries reach that database by
 * name alone and use the server dialect, as in korva_ven.amostra. Where a test must know what the
 * table really holds, it asks the server directly, past the Query and its cached rows.
 */
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "tests/support/testserver.h"
#include "tests/support/timezonescope.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace db;

// Queries and databases on a real server database: named parameters, typed
// fields with explicit NULL, cached rows, and the database's handle rules.
class tst_Query : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void parametersFromText_data();
    void parametersFromText();
    void repeatedParameterTakesOneValue();
    void unknownAndUnboundParametersFail();
    void changingTextClosesAndKeepsValues();
    void typedFieldsAndNull_data();
    void typedFieldsAndNull();
    void datesAreWallClockValues_data();
    void datesAreWallClockValues();
    void datesAsTextInTheRegionalSettings();
    void navigationAndCachedEdits();
    void fieldsByNameIgnoreCase();
    void databaseNamesIgnoreCase();
    void adoptionNeverClosesHostHandle();
    void connectingByItselfRunsAfterConnect();
    void failingAfterConnectLeavesDatabaseClosed();
    void parameterListLockedWhileHandleHeld();
    void closeDataSetsClosesOpenQueries();
    void errorsCarryServerTextWithoutSecrets();
    void blockRunsAllOrNothing();

private:
    // The server is declared before the database that borrows its handle, so destruction in
    // reverse order also lets the database go first.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<Database> m_db;
};

// Numbers and dates as the users in Brazil read them.
void tst_Query::initTestCase()
{
    // Runs once, before the first test, and the setting is shared by the whole process. The
    // expected date texts depend on it, so a test that applies another locale has to put this one
    // back.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

// Each row has its use: row 1 is complete, row 2 has no date and row 3 no name. Dates are day
// numbers with the time of day as the fraction: 46000.5 is 9 December 2025 at 12:00, and 46001 is
// the next day at midnight.
void tst_Query::init()
{
    m_server = std::make_unique<TestServer>();
    m_server->exec(
        QStringLiteral("CREATE TABLE KORVA_VEN__AMOSTRA(ID NUMBER, NOME VARCHAR2(40), QUANDO DATE);"
                       "INSERT INTO KORVA_VEN__AMOSTRA VALUES (1, 'Picanha', 46000.5);"
                       "INSERT INTO KORVA_VEN__AMOSTRA VALUES (2, 'Cupim', NULL);"
                       "INSERT INTO KORVA_VEN__AMOSTRA VALUES (3, NULL, 46001);"));
    m_db = std::make_unique<Database>();
    m_db->setDatabaseName(QStringLiteral("Data_Base"));
    // Adopting leaves the handle with the server: the database uses it but does not own it.
    m_db->setHandle(m_server->hostHandle());
}

// The database goes first because it works on a handle that belongs to the server.
void tst_Query::cleanup()
{
    m_db.reset();
    m_server.reset();
}

// The expected names come in order of first appearance and keep the spelling of that first
// appearance.
void tst_Query::parametersFromText_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("plain") << QStringLiteral("select * from t where a = :a and b = :B")
                           << QStringList{QStringLiteral("a"), QStringLiteral("B")};
    QTest::newRow("repeated in other case")
        << QStringLiteral("select :ID_INVENTARIO, :id_inventario from dual")
        << QStringList{QStringLiteral("ID_INVENTARIO")};
    // The line break ends the "--" comment, so ":real" after it counts as a parameter again, while
    // the four names before it do not.
    QTest::newRow("not inside literals, quoted names or comments")
        << QStringLiteral("select ':x', \":y\" /* :z */ -- :w\n from dual where a = :real")
        << QStringList{QStringLiteral("real")};
    QTest::newRow("numbered") << QStringLiteral("select * from t where k = :1")
                              << QStringList{QStringLiteral("1")};
}

// The query is never opened, so the parameter list must come from the text alone; the tables named
// in it need not exist.
void tst_Query::parametersFromText()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(sql);
    QStringList found;
    for (int i = 0; i < q.paramCount(); ++i)
        found << q.param(i).name();
    QCOMPARE(found, names);
}

// Both spellings share the one value 1, so the condition reads id = 1 or id = 2. Two rows come
// back and the last has ID 2.
void tst_Query::repeatedParameterTakesOneValue()
{
    Query q(QStringLiteral("Data_Base"));
    q.setSql({QStringLiteral("select id from korva_ven.amostra"),
              QStringLiteral(" where id = :ID or id = :id + 1 order by id")});
    q.paramByName(QStringLiteral("id")).setAsFloat(1);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    q.last();
    QCOMPARE(q.fieldByName(QStringLiteral("ID")).asInteger(), 2);
}

// A parameter that was never given a value is an error, while one set to NULL is bound. The failed
// open must leave the query inactive and fit to be opened again.
void tst_Query::unknownAndUnboundParametersFail()
{
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select id from korva_ven.amostra where id = :id"));
    QVERIFY_THROWS_EXCEPTION(DbError, q.paramByName(QStringLiteral("other")));
    try {
        q.open();
        QFAIL("an unbound parameter must fail");
    } catch (const DbError &e) {
        QVERIFY(e.message().contains(QStringLiteral("id")));
    }
    QVERIFY(!q.isActive());
    // With NULL bound the comparison id = NULL is true for no row, so the open succeeds with an
    // empty result.
    q.paramByName(QStringLiteral("ID")).setNull();
    q.open();
    QCOMPARE(q.recordCount(), 0);
}

// The value 2 was bound for ":id" in the first text. The new text spells it ":ID" and nothing is
// bound again, so finding row 2, Cupim, shows that values are carried over by name without regard
// to case.
void tst_Query::changingTextClosesAndKeepsValues()
{
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select id from korva_ven.amostra where id = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(2);
    q.open();
    QVERIFY(q.isActive());
    q.setSql({QStringLiteral("select nome from korva_ven.amostra where id = :ID")});
    QVERIFY(!q.isActive());
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Cupim"));
}

// A NUMBER column is expected as Float even when it holds a whole number, and its text is then "1"
// without decimals. The nulls come from row 3 for the text and row 2 for the date, and still
// report the column's type.
void tst_Query::typedFieldsAndNull_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("text");
    QTest::newRow("number is float")
        << 1 << QStringLiteral("ID") << int(FieldType::Float) << false << QStringLiteral("1");
    QTest::newRow("text") << 1 << QStringLiteral("NOME") << int(FieldType::String) << false
                          << QStringLiteral("Picanha");
    QTest::newRow("date") << 1 << QStringLiteral("QUANDO") << int(FieldType::DateTime) << false
                          << QStringLiteral("09/12/2025 12:00:00");
    QTest::newRow("null text") << 3 << QStringLiteral("NOME") << int(FieldType::String) << true
                               << QString();
    QTest::newRow("null date") << 2 << QStringLiteral("QUANDO") << int(FieldType::DateTime) << true
                               << QString();
}

// The field type travels as an int, in the data table and in the comparison, so the enum itself
// needs no metatype for QFETCH.
void tst_Query::typedFieldsAndNull()
{
    QFETCH(int, id);
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(bool, isNull);
    QFETCH(QString, text);
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select * from korva_ven.amostra where id = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(id);
    q.open();
    Field &f = q.fieldByName(column);
    QCOMPARE(int(f.dataType()), type);
    QCOMPARE(f.isNull(), isNull);
    QCOMPARE(f.asVariant().isNull(), isNull);
    QCOMPARE(f.asString(), text);
    // Typed reads of a NULL do not throw: a number reads as 0.0 and a date as invalid. Only
    // isNull() tells a NULL from a real zero.
    if (isNull) {
        QCOMPARE(f.asFloat(), 0.0);
        QVERIFY(!f.asDateTime().isValid());
    }
}

void tst_Query::datesAreWallClockValues_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char *zone : TimeZoneScope::testZones)
        QTest::newRow(zone) << QByteArray(zone);
}

// Binding, fetching and the server's own date routines agree on the calendar
// date and time of day, in any zone: 00:30 of 2018-11-04 never showed on São
// Paulo's clocks, and 1899's local mean times differ from today's offsets.
void tst_Query::datesAreWallClockValues()
{
    QFETCH(QByteArray, zone);
    // Set before the first date is made and kept to the end of the function, so binding, fetching
    // and comparing all happen in the zone under test.
    const TimeZoneScope inZone(zone);
    const QDateTime skipped = wallClock(QDate(2018, 11, 4), QTime(0, 30));
    Query insert(QStringLiteral("Data_Base"));
    insert.setSqlText(
        QStringLiteral("insert into korva_ven.amostra (id, quando) values (4, :quando)"));
    insert.paramByName(QStringLiteral("quando")).setAsDateTime(skipped);
    insert.execSql();

    Query q(QStringLiteral("Data_Base"));
    // For row 1, trunc() drops the half day, and 0.99998 of a day is 86398.27 seconds, so "corte"
    // is 23:59:58 of the same day. A conversion through the zone's offset could shift that second
    // or the date.
    q.setSqlText(QStringLiteral(
        "select quando, to_char(quando, 'YYYY-MM-DD HH24:MI:SS') texto, quando - :desde dias,"
        " to_char(trunc(quando) + 0.99998, 'YYYY-MM-DD HH24:MI:SS') corte"
        " from korva_ven.amostra where id in (1, 4) order by id"));
    // Exactly one calendar day before the date in row 4 at the same time of day, so "dias" must be
    // 1.0 even where the clocks changed between the two.
    q.paramByName(QStringLiteral("desde"))
        .setAsDateTime(QDateTime(QDate(2018, 11, 3), QTime(0, 30)));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("quando")).asDateTime(),
             wallClock(QDate(2025, 12, 9), QTime(12, 0)));
    QCOMPARE(q.fieldByName(QStringLiteral("texto")).asString(),
             QStringLiteral("2025-12-09 12:00:00"));
    QCOMPARE(q.fieldByName(QStringLiteral("corte")).asString(),
             QStringLiteral("2025-12-09 23:59:58"));
    q.next();
    QCOMPARE(q.fieldByName(QStringLiteral("quando")).asDateTime(), skipped);
    QCOMPARE(q.fieldByName(QStringLiteral("texto")).asString(),
             QStringLiteral("2018-11-04 00:30:00"));
    QCOMPARE(q.fieldByName(QStringLiteral("dias")).asFloat(), 1.0);
}

// Without a format of its own a date reads in the library's short date format
// with the regional separators, as the report and the grids show it.
void tst_Query::datesAsTextInTheRegionalSettings()
{
    // A failed comparison leaves the function early; the guard still restores the locale, so later
    // tests do not inherit it.
    const auto restore =
        qScopeGuard([] { regional::RegionalSettings::apply(QStringLiteral("pt_BR")); });
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select quando from korva_ven.amostra order by id"));
    q.open();
    // Applied after the open on purpose: the text is made when the field is read, not when the row
    // is fetched, so the new separators show at once.
    regional::RegionalSettings::apply(QStringLiteral("de_DE"));
    QCOMPARE(q.field(0).asString(), QStringLiteral("09.12.2025 12:00:00"));
    q.last();
    regional::RegionalSettings::apply(QStringLiteral("en_US"));
    // Row 3 falls on midnight, so no time is shown. en_US changes the separators but not the
    // order: this is 10 December, day first.
    QCOMPARE(q.field(0).asString(), QStringLiteral("10/12/2025"));
}

void tst_Query::navigationAndCachedEdits()
{
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select id, nome from korva_ven.amostra order by id"));
    QSignalSpy opened(&q, &Query::afterOpen);
    q.open();
    QCOMPARE(opened.count(), 1);
    QCOMPARE(q.recordCount(), 3);
    QList<qint64> ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.field(0).asInteger();
    QCOMPARE(ids, (QList<qint64>{1, 2, 3}));
    // The loop ended past the last row, yet prior() gives row 2: at the end the cursor still
    // stands on row 3.
    q.prior();
    QCOMPARE(q.field(0).asInteger(), 2);
    // The edit lives in the cached row: it is still there after moving away and back, while the
    // table, read through the server, keeps Cupim.
    q.field(1).setCachedValue(QStringLiteral("Fraldinha"));
    q.first();
    q.next();
    QCOMPARE(q.field(1).asString(), QStringLiteral("Fraldinha"));
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT NOME FROM KORVA_VEN__AMOSTRA WHERE ID = 2")),
             QStringLiteral("Cupim"));
}

// A quoted alias keeps its letters and an unquoted one comes back in upper case, but both lookups
// ignore case. For a missing name findField() returns null and fieldByName() throws.
void tst_Query::fieldsByNameIgnoreCase()
{
    Query q(QStringLiteral("DATA_BASE"));
    q.setSqlText(QStringLiteral("select nome \"Nome do Corte\", id valor_total_oontagem from "
                                "korva_ven.amostra where id = 1"));
    q.open();
    QCOMPARE(q.field(0).fieldName(), QStringLiteral("Nome do Corte"));
    QCOMPARE(q.field(1).fieldName(), QStringLiteral("VALOR_TOTAL_OONTAGEM"));
    QCOMPARE(q.fieldByName(QStringLiteral("valor_total_oontagem")).asFloat(), 1.0);
    QVERIFY(!q.findField(QStringLiteral("missing")));
    QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName(QStringLiteral("missing")));
}

void tst_Query::databaseNamesIgnoreCase()
{
    QCOMPARE(Database::find(QStringLiteral("data_base")), m_db.get());
    QCOMPARE(Database::find(QStringLiteral("DATA_BASE")), m_db.get());
    QVERIFY(!Database::find(QStringLiteral("other")));
    // A query may name a database that does not exist; the name is resolved, and the error raised,
    // only at open.
    Query q(QStringLiteral("other"));
    q.setSqlText(QStringLiteral("select 1 from dual"));
    QVERIFY_THROWS_EXCEPTION(DbError, q.open());
}

void tst_Query::adoptionNeverClosesHostHandle()
{
    int afterConnectRuns = 0;
    m_db->setAfterConnect([&](Database *) { ++afterConnectRuns; });
    // init() adopted the handle before the callback was set, so the handle is dropped and adopted
    // again to show that adoption does not call it.
    m_db->setHandle(nullptr);
    m_db->setHandle(m_server->hostHandle());
    QCOMPARE(afterConnectRuns, 0);
    QVERIFY(!m_db->ownsConnection());
    m_db.reset();
    // The host's handle is still open and usable.
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN__AMOSTRA")),
             QStringLiteral("3"));
}

// With no handle, opening the query makes the database connect from its file option. The callback
// runs once, when the database already counts as connected, and this time the connection is the
// database's own.
void tst_Query::connectingByItselfRunsAfterConnect()
{
    m_db->setHandle(nullptr);
    m_db->setDriverOptions({{QStringLiteral("file"), m_server->file()}});
    QStringList seen;
    m_db->setAfterConnect([&](Database *sender) {
        QVERIFY(sender->isConnected());
        seen << sender->databaseName();
    });
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select count(*) n from korva_ven.amostra"));
    q.open();
    QCOMPARE(seen, QStringList{QStringLiteral("Data_Base")});
    QVERIFY(m_db->ownsConnection());
    QCOMPARE(q.fieldByName(QStringLiteral("N")).asInteger(), 3);
}

// An exception from the callback reaches whoever opened the query, and the connection just made is
// dropped, so no half-prepared database stays open.
void tst_Query::failingAfterConnectLeavesDatabaseClosed()
{
    m_db->setHandle(nullptr);
    m_db->setDriverOptions({{QStringLiteral("file"), m_server->file()}});
    m_db->setAfterConnect([](Database *) { throw DbError::make(QStringLiteral("refused")); });
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("select 1 from dual"));
    QVERIFY_THROWS_EXCEPTION(DbError, q.open());
    QVERIFY(!m_db->isConnected());
    QVERIFY(!q.isActive());
}

// The handle adopted in init() locks the list until it is released. Afterwards a name with nothing
// after "=" gives an empty string that is not null, and an absent name gives a null one; callers
// can tell the two apart.
void tst_Query::parameterListLockedWhileHandleHeld()
{
    QVERIFY_THROWS_EXCEPTION(DbError, m_db->setParams({QStringLiteral("LANGUAGE=2")}));
    m_db->setHandle(nullptr);
    m_db->setParams({QStringLiteral("LANGUAGE=2"), QStringLiteral("SCHEMA CACHE DIR=")});
    QCOMPARE(m_db->paramValue(QStringLiteral("language")), QStringLiteral("2"));
    QVERIFY(m_db->paramValue(QStringLiteral("SCHEMA CACHE DIR")).isEmpty());
    QVERIFY(!m_db->paramValue(QStringLiteral("SCHEMA CACHE DIR")).isNull());
    QVERIFY(m_db->paramValue(QStringLiteral("DEFAULT COMPANY")).isNull());
}

// Only open queries are counted: the two make 2, and closing them through the database brings the
// count to 0 while both Query objects live on.
void tst_Query::closeDataSetsClosesOpenQueries()
{
    Query a(QStringLiteral("Data_Base")), b(QStringLiteral("Data_Base"));
    a.setSqlText(QStringLiteral("select 1 from dual"));
    b.setSqlText(QStringLiteral("select 2 from dual"));
    a.open();
    b.open();
    QCOMPARE(m_db->dataSetCount(), 2);
    m_db->closeDataSets();
    QVERIFY(!a.isActive());
    QVERIFY(!b.isActive());
    QCOMPARE(m_db->dataSetCount(), 0);
}

void tst_Query::errorsCarryServerTextWithoutSecrets()
{
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY WRONGPASSWORD123"));
    try {
        q.execSql();
        QFAIL("a wrong role password must fail");
    } catch (const DbError &e) {
        // The code comes from the digits of the text: "ORA-01979" gives 1979. The statement holds
        // the password in clear, so what() must not repeat the statement as it stands.
        QVERIFY2(e.message().contains(QStringLiteral("ORA-01979")), qPrintable(e.message()));
        QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("WRONGPASSWORD123")));
        QCOMPARE(e.code(), 1979);
    }
    // The same query then succeeds with the right password, so a failed statement does not spoil
    // it for the next one.
    q.setSqlText(QStringLiteral("SET ROLE KORVA_USER IDENTIFIED BY ") + m_server->rolePassword());
    q.execSql();

    q.setSqlText(QStringLiteral("select * from korva_pcp.nao_existe"));
    try {
        q.open();
        QFAIL("a missing table must fail");
    } catch (const DbError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("ORA-00942")), qPrintable(e.message()));
        // The message must show the server's form of the name, with a dot, not the SQLite form
        // with two underscores.
        QVERIFY(e.message().contains(QStringLiteral("KORVA_PCP.NAO_EXISTE")));
    }
}

// The first block fails at its second statement, and the count of 3 shows that the first delete
// did not last. The second block deletes rows 1 and 2, the latter through a bound parameter, and
// leaves 1.
void tst_Query::blockRunsAllOrNothing()
{
    Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("BEGIN DELETE korva_ven.amostra WHERE id = 1; "
                                "DELETE korva_ven.nao_existe; END;"));
    QVERIFY_THROWS_EXCEPTION(DbError, q.execSql());
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN__AMOSTRA")),
             QStringLiteral("3"));
    q.setSqlText(QStringLiteral("BEGIN DELETE korva_ven.amostra WHERE id = 1; "
                                "DELETE korva_ven.amostra WHERE id = :id; END;"));
    q.paramByName(QStringLiteral("id")).setAsFloat(2);
    q.execSql();
    QCOMPARE(m_server->scalar(QStringLiteral("SELECT COUNT(*) FROM KORVA_VEN__AMOSTRA")),
             QStringLiteral("1"));
}

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_Query)
#include "tst_query.moc"
