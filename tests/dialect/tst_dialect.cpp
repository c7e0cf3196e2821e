/*
 * Sends Oracle-style SQL through db::Query and compares what comes back with what an Oracle server
 * would give: values, column names, field types, date-times and errors. The fixture seeds one
 * company, one warehouse and one inventory, pins the server's clock and opens a connection under a
 * fixed name, which the queries use to reach it. Most tests are tables of SQL and expected text,
 * and a shared helper reduces the first value of a result to text so that both back ends can be
 * held to the same strings. The tests share that connection and those rows, so whatever one of
 * them writes must be undone or be harmless to the tests after it.
 */
#include "db/database.h"
#include "db/dberror.h"
#include "db/query.h"
#include "tests/support/testserver.h"

#include <QTest>
#include <QTimeZone>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The connection's registered name: queries are built from this string, not from the m_db pointer,
// so the two must agree.
const QString kDatabase = QStringLiteral("Data_Base");

// What PostgreSQL reports in place of a server error code the server's own
// text does not carry (its message names the SQLSTATE).
QString postgresState(const QString &serverCode)
{
    // SQLSTATE 42703 is PostgreSQL's undefined column.
    if (serverCode == u"ORA-00904")
        return QStringLiteral("42703");
    // SQLSTATE 23505 is PostgreSQL's unique violation.
    if (serverCode == u"ORA-00001")
        return QStringLiteral("23505");
    // A code without a counterpart comes back as it is, so a row expecting ORA-01476 still needs
    // that very text in the message on PostgreSQL.
    return serverCode;
}

// Whether the error `message` is the server's error `code` on this back end.
bool isServerError(const QString &message, const QString &code)
{
    // The ORA code is accepted on both back ends, its SQLSTATE on PostgreSQL alone; on SQLite the
    // message must carry the ORA code itself.
    return message.contains(code) || (TestServer::backEnd() == TestServer::BackEnd::Postgres &&
                                      message.contains(postgresState(code)));
}

} // namespace

// The server dialect end to end: texts as the library sends them, translated
// by the driver and run against the server objects of the test run's back
// end, on a connection of the library's own that enabled the role as a plant
// does. Every row holds on both back ends alike.
class tst_Dialect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase first, cleanupTestCase last and the other slots in the order
    // declared here, each with its _data slot's rows. Session state and table contents carry over
    // from one slot to the next.
    void initTestCase();
    void cleanupTestCase();
    void firstValue_data();
    void firstValue();
    void columnNames_data();
    void columnNames();
    void dateColumnsAreDateTimes();
    void dateValues_data();
    void dateValues();
    void rejectedConstructsNameThemselves_data();
    void rejectedConstructsNameThemselves();
    void serverMeaning_data();
    void serverMeaning();
    void reportFiguresAreExactDecimals();
    void blocksRunAllOrNothing();
    void roleNeedsItsPassword();
    void lookupDialogTexts_data();
    void lookupDialogTexts();
    void storedEmptyTextIsNull();

private:
    // Static because it needs nothing but the connection's name, which lets roleNeedsItsPassword
    // use it on a second connection.
    static QString run(const QString &database, const QString &sql);
    std::unique_ptr<db::Database> connect(const QString &name) const;

    // Declared before m_db so that, if cleanup does not reset them, the connection is still
    // destroyed before the server it talks to.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_db;
    // The session settings as the host handed them over. Empty on the other kinds of run, and
    // cleanupTestCase takes that as the sign that there is nothing to compare.
    QStringList m_hostSession;
};

// Opens a connection of the library's own under `name`. The caller owns it and must keep it alive
// for as long as queries use that name. The role is not enabled here: the caller sends SET ROLE
// itself.
std::unique_ptr<db::Database> tst_Dialect::connect(const QString &name) const
{
    auto database = std::make_unique<db::Database>();
    database->setDatabaseName(name);
    database->setDriverName(TestServer::driverName());
    database->setParams(m_server->connectParams());
    database->setDriverOptions(m_server->connectOptions());
    database->open();
    return database;
}

void tst_Dialect::initTestCase()
{
    // Set before the server object and the connections exist, so that local time in this process
    // does not depend on the machine's zone.
    qputenv("TZ", "America/Sao_Paulo");
    m_server = std::make_unique<TestServer>();
    // Rows go in from the referenced to the referring: company 1, then warehouse 10 of that
    // company, then inventory 5 of that warehouse. Many expected values rest on there being
    // exactly one row in each table, such as a count of 1 or a first value of 10.
    m_server->run(QStringLiteral("INSERT INTO KORVA_FIS.EMPRESA(CODIGO_EMPRESA, RAZAO_SOCIAL) "
                                 "VALUES (1, 'Frigorífico Sul')"));
    m_server->run(QStringLiteral("INSERT INTO KORVA_MAT.ALMOXARIFADO(CODIGO_ALMOXARIFADO, NOME, "
                                 "CODIGO_EMPRESA) VALUES (10, 'Câmara Fria 1', 1)"));
    // 2026-03-01, counted from 06:00 to 14:30, stock taken the day before.
    const QDate day(2026, 3, 1);
    // The date values are bound rather than written as text, so no date format is involved. The
    // base date falls on 2026-02-28, which makes the day arithmetic in the tests cross a month's
    // end.
    m_server->run(QStringLiteral("INSERT INTO KORVA_PCP.INVENTARIO(ID_INVENTARIO, DATA, "
                                 "DATA_INICIO_CONTAGEM, DATA_FIM_CONTAGEM, DATA_BASE_ESTOQUE, "
                                 "SITUACAO, CODIGO_ALMOXARIFADO) "
                                 "VALUES (5, :DATA, :INICIO, :FIM, :BASE, 1, 10)"),
                  {{QStringLiteral("DATA"), db::wallClock(day)},
                   {QStringLiteral("INICIO"), db::wallClock(day, QTime(6, 0))},
                   {QStringLiteral("FIM"), db::wallClock(day, QTime(14, 30))},
                   {QStringLiteral("BASE"), db::wallClock(day.addDays(-1))}});
    // The server's clock, pinned for the connections to come.
    m_server->setServerNow(db::wallClock(day, QTime(14, 30, 15)));
    // In this mode neither connect() nor SET ROLE is used, and the expected login in
    // firstValue_data changes to match.
    if (TestServer::postgresSession() == u"host") {
        // The host's own session, handed over as it set it: its login reads
        // every table without the role.
        m_db = std::make_unique<db::Database>();
        m_db->setDatabaseName(kDatabase);
        m_db->setDriverName(TestServer::driverName());
        // The handle is already a live connection, so there are no parameters to set and no open()
        // call.
        m_db->setHandle(m_server->hostHandle());
        // Recorded before the first test query, so that a setting changed by any test shows up in
        // cleanupTestCase.
        m_hostSession = m_server->hostSessionSettings();
        return;
    }
    m_db = connect(kDatabase);
    // The role must be on before the first test, since the login by itself is not meant to read
    // the schema tables. The password comes from the server object, so it is written nowhere in
    // the test.
    run(kDatabase, u"SET ROLE KORVA_USER IDENTIFIED BY "_s + m_server->rolePassword());
}

// The settings are compared while m_server still exists, because it is the one that reads them.
void tst_Dialect::cleanupTestCase()
{
    // The host finds its session as it left it.
    if (!m_hostSession.isEmpty())
        QCOMPARE(m_server->hostSessionSettings(), m_hostSession);
    // The connection goes first, as it must not outlive the server behind it.
    m_db.reset();
    m_server.reset();
}

// Runs `sql` on the connection named `database` and turns the first column of the first row into
// text. Markers in angle brackets keep apart the cases that would otherwise all look empty: a
// statement without columns, a query without rows, and a null. Errors leave as db::DbError for the
// caller to judge.
QString tst_Dialect::run(const QString &database, const QString &sql)
{
    db::Query q(database);
    q.setSqlText(sql);
    q.open();
    // A statement that returns no columns, such as DELETE or a BEGIN ... END block, is answered
    // with its affected rows. This has to come before the test for an empty result, which such a
    // statement might also meet.
    if (q.fieldCount() == 0)
        return QStringLiteral("<%1 rows>").arg(q.rowsAffected());
    if (q.isEmpty())
        return QStringLiteral("<no row>");
    const QVariant v = q.field(0).asVariant();
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The shortest text that reads back as the same double hides no error: a binary 0.1 + 0.2
    // would show as 0.30000000000000004 and fail against "0.3".
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

void tst_Dialect::firstValue_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("schema table") << QStringLiteral("select razao_social from korva_fis.empresa")
                                  << QStringLiteral("Frigorífico Sul");
    // The number ends at the x: this reads as the value 0 with the alias x10, not as hexadecimal
    // 16.
    QTest::newRow("a word against a number names it")
        << QStringLiteral("select 0x10 from dual") << QStringLiteral("0");
    QTest::newRow("a string against a keyword")
        << QStringLiteral("select count(*) from korva_fis.empresa where razao_social like'Frig%'")
        << QStringLiteral("1");
    QTest::newRow("white space around the dots")
        << QStringLiteral("select count(*) from korva_fis . empresa") << QStringLiteral("1");
    // Leaves company 3 in the session for the next row, which reads it back. The two rows must
    // stay in this order and on one connection.
    QTest::newRow("company set in a block")
        << QStringLiteral("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(3); END;")
        << QStringLiteral("<0 rows>");
    QTest::newRow("routine called after being set")
        << QStringLiteral("select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual")
        << QStringLiteral("3");
    // Inventory 5 has no previous balances, so the function gives no rows and the count is 0; the
    // point is that the call is recognised despite the line's odd spacing.
    QTest::newRow("table function with a space before the dot")
        << QStringLiteral("select count(*) from table(korva_pcp.pkg_inventario "
                          ".PPL_SALDO_ANTERIOR(5,0)) ppl")
        << QStringLiteral("0");
    // The login: the library's own, or the host's it was handed.
    QTest::newRow("user") << QStringLiteral("select user from dual")
                          << (TestServer::postgresSession() == u"host" ? u"POSTGRES"_s
                                                                       : u"KORVA"_s);
    // SQLite and PostgreSQL have no DUAL of their own, so the name has to be supplied or
    // translated away, and must still yield one row.
    QTest::newRow("dual has one row")
        << QStringLiteral("select count(*) from dual") << QStringLiteral("1");
    QTest::newRow("empty string is null")
        << QStringLiteral("select nvl('', 'vazio') from dual") << QStringLiteral("vazio");
    QTest::newRow("concatenation skips null")
        << QStringLiteral("select 'a' || null || 'b' from dual") << QStringLiteral("ab");
    // The number becomes text without a decimal part or padding: 10 gives "10", not "10.0".
    QTest::newRow("concatenation writes numbers as the server")
        << QStringLiteral("select a.codigo_almoxarifado || ' - ' || a.nome from "
                          "korva_mat.almoxarifado a")
        << QStringLiteral("10 - Câmara Fria 1");
    QTest::newRow("concatenation of nulls is null")
        << QStringLiteral("select null || '' from dual") << QStringLiteral("<null>");
    QTest::newRow("like is case-sensitive")
        << QStringLiteral("select count(*) from dual where 'Picanha' like 'p%'")
        << QStringLiteral("0");
    QTest::newRow("like with asterisks")
        << QStringLiteral("select count(*) from dual where '*BDE*LANGUAGE' like '*BDE*%'")
        << QStringLiteral("1");
    QTest::newRow("upper folds accents")
        << QStringLiteral("select upper('ação é') from dual") << QStringLiteral("AÇÃO É");
    QTest::newRow("lower folds accents")
        << QStringLiteral("select lower('CÂMARA') from dual") << QStringLiteral("câmara");
    // DECODE treats two nulls as equal, unlike the = operator, so a plain CASE with = would give
    // "outro" here.
    QTest::newRow("decode matches null with null")
        << QStringLiteral("select decode(null, null, 'nulo', 'outro') from dual")
        << QStringLiteral("nulo");
    QTest::newRow("decode without match or default")
        << QStringLiteral("select decode(3, 0, 'Pendente', 1, 'Iniciado') from dual")
        << QStringLiteral("<null>");
    QTest::newRow("decode situation")
        << QStringLiteral("select decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') "
                          "from korva_pcp.inventario i")
        << QStringLiteral("Iniciado");
    QTest::newRow("round to six places")
        << QStringLiteral("select round(2.34567891, 6) from dual") << QStringLiteral("2.345679");
    QTest::newRow("round half away from zero")
        << QStringLiteral("select round(-2.5) from dual") << QStringLiteral("-3");
    QTest::newRow("trunc of a date is midnight")
        << QStringLiteral("select count(*) from korva_pcp.inventario i where "
                          "trunc(i.data_fim_contagem) = i.data")
        << QStringLiteral("1");
    // With the seeded row: 03-01 14:30 less a day is 02-28 14:30, which is before 02-28 23:59:58,
    // the base date plus 0.99998 of a day.
    QTest::newRow("date arithmetic in days")
        << QStringLiteral("select count(*) from korva_pcp.inventario i where "
                          "i.data_fim_contagem - 1 < i.data_base_estoque + 0.99998")
        << QStringLiteral("1");
    // The condition matches nothing, so the statement is exercised without changing the data.
    QTest::newRow("delete without from")
        << QStringLiteral("delete korva_fis.inconsistencia_contabilizacao where 1 = 0")
        << QStringLiteral("<0 rows>");
    // :ID and :id are one parameter. Bound to null, both NVL calls give 5, which matches inventory
    // 5 and makes the count 1.
    QTest::newRow("parameters of any case take one value")
        << QStringLiteral("select count(*) from korva_pcp.inventario where id_inventario = "
                          "nvl(:ID, 5) and 5 = nvl(:id, 5)")
        << QStringLiteral("1");
}

void tst_Dialect::firstValue()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    db::Query probe(kDatabase);
    probe.setSqlText(sql);
    // Rows with a parameter cannot go through run(), which binds nothing. Setting parameter 0
    // alone is enough because the names differ only in case. The value is read as a number, so the
    // count compares as "1" whatever numeric type the driver gives it.
    if (probe.paramCount() > 0) {
        probe.param(0).setNull();
        probe.open();
        const QVariant v = probe.field(0).asVariant();
        QCOMPARE(QString::number(v.toDouble()), expected);
        return;
    }
    QCOMPARE(run(kDatabase, sql), expected);
}

void tst_Dialect::columnNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("name");
    // Oracle folds unquoted names to capitals, while PostgreSQL folds them to small letters and
    // SQLite keeps them as written, so the name has to be restored on its way back.
    QTest::newRow("unquoted alias folds up")
        << QStringLiteral("select 1 valor_total_oontagem from dual")
        << QStringLiteral("VALOR_TOTAL_OONTAGEM");
    QTest::newRow("quoted alias stays")
        << QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL") << QStringLiteral("Data");
    QTest::newRow("quoted alias in small letters with blanks")
        << u"select 1 \"nome do item\" from dual"_s << u"nome do item"_s;
    QTest::newRow("quoted alias with brackets")
        << u"select 1 \"qtde (kg)\" from dual"_s << u"qtde (kg)"_s;
    QTest::newRow("quoted alias with an accent and a dot")
        << u"select 1 \"cód.\" from dual"_s << u"cód."_s;
    // Inside double quotes the two hyphens are part of the name; read as a comment they would
    // swallow the rest of the statement.
    QTest::newRow("quoted alias like a comment") << u"select 1 \"--x\" from dual"_s << u"--x"_s;
    QTest::newRow("quoted alias in small letters that could be a name")
        << u"select 1 \"data\" from dual"_s << u"data"_s;
    // The sub-query has two columns that differ only in case once the unquoted one folds to CÓD.
    // The quoted reference must pick the first of them and keep its small letters.
    QTest::newRow("quoted alias in small letters through a sub-query")
        << u"select z.\"cód\" from (select 1 \"cód\", 2 cód from dual) z"_s << u"cód"_s;
    QTest::newRow("table column") << QStringLiteral("select i.situacao from korva_pcp.inventario i")
                                  << QStringLiteral("SITUACAO");
    // GLOB is an operator keyword in SQLite, so the alias cannot be passed on bare.
    QTest::newRow("alias that a back end reserves")
        << QStringLiteral("select 1 glob from dual") << QStringLiteral("GLOB");
    // The number ends where the letter begins, leaving 1 with the alias Z.
    QTest::newRow("alias against a number")
        << QStringLiteral("select 1z from dual") << QStringLiteral("Z");
    // The name must survive a star, where the outer select never spells it out.
    QTest::newRow("star of a sub-query")
        << QStringLiteral("select z.* from (select 1 usuario from dual) z")
        << QStringLiteral("USUARIO");
}

void tst_Dialect::columnNames()
{
    QFETCH(QString, sql);
    QFETCH(QString, name);
    db::Query q(kDatabase);
    q.setSqlText(sql);
    q.open();
    QCOMPARE(q.field(0).fieldName(), name);
}

// A column's type must come from its declaration or expression and not from the value at hand:
// DATA holds a midnight and is still a date-time, and SITUACAO holds 1 and is still a Float.
void tst_Dialect::dateColumnsAreDateTimes()
{
    db::Query q(kDatabase);
    q.setSqlText(QStringLiteral("select i.*, i.data_fim_contagem fim from korva_pcp.inventario i"));
    q.open();
    QCOMPARE(q.fieldByName(QStringLiteral("DATA")).dataType(), db::FieldType::DateTime);
    // The alias must keep both the type and the time of day of the column behind it.
    QCOMPARE(q.fieldByName(QStringLiteral("FIM")).asDateTime(),
             db::wallClock(QDate(2026, 3, 1), QTime(14, 30)));
    QCOMPARE(q.fieldByName(QStringLiteral("SITUACAO")).dataType(), db::FieldType::Float);
}

// Constructs that must be refused by name instead of being passed on to a back end that may read
// them differently or fail with an obscure message.
void tst_Dialect::rejectedConstructsNameThemselves_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("construct");
    QTest::newRow("outer join marker")
        << QStringLiteral("select * from korva_pcp.inventario i, korva_mat.almoxarifado a "
                          "where i.codigo_almoxarifado = a.codigo_almoxarifado(+)")
        << QStringLiteral("(+)");
    QTest::newRow("hierarchical query") << QStringLiteral("select 1 from dual connect by level < 3")
                                        << QStringLiteral("CONNECT BY");
    QTest::newRow("rownum") << QStringLiteral("select 1 from dual where rownum = 1")
                            << QStringLiteral("ROWNUM");
    // Both back ends have a trim() of their own, so without the refusal this text would simply
    // run.
    QTest::newRow("function without a faithful translation")
        << QStringLiteral("select trim(' a ') from dual") << QStringLiteral("function TRIM");
    QTest::newRow("conversion function")
        << QStringLiteral("select to_date('01/03/2026', 'DD/MM/YYYY') from dual")
        << QStringLiteral("function TO_DATE");
}

// Reaching the line after run() means that no error came, which is itself the failure. The
// construct is looked for without regard to case, so the message may spell it either way.
void tst_Dialect::rejectedConstructsNameThemselves()
{
    QFETCH(QString, sql);
    QFETCH(QString, construct);
    try {
        run(kDatabase, sql);
        QFAIL("the construct must be rejected");
    } catch (const db::DbError &e) {
        QVERIFY2(e.message().contains(construct, Qt::CaseInsensitive), qPrintable(e.message()));
    }
}

// Each construct as the server reads it: the first value of the first row, or
// "error: " and a text the error must contain.
void tst_Dialect::serverMeaning_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // The texts are C++ literals, so each doubled backslash in the rows below is a single one in
    // the SQL; they are read as UTF-8 for the accents.
    const auto row = [](const char *name, const char *sql, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(expected);
    };
    // Arithmetic is decimal.
    row("division of integers", "select 10/4 from dual", "2.5");
    // Both back ends divide integers by integers to an integer, which would give 3.
    row("odd half", "select 7/2 from dual", "3.5");
    // This is the shortest text of the double nearest to 2/3; a decimal rounded to 16 places would
    // end in 7.
    row("division that does not end", "select 2/3 from dual", "0.6666666666666666");
    // SQLite by itself answers null here, and PostgreSQL has its own error; the message must name
    // the Oracle code on both, since postgresState() does not map it.
    row("division by zero", "select 1/0 from dual", "error: ORA-01476");
    row("sum of decimals", "select 0.1 + 0.2 from dual", "0.3");
    // In binary floating point this would be 0.19999999999999998.
    row("difference of decimals", "select 0.3 - 0.1 from dual", "0.2");
    row("product of decimals", "select 1.1 * 1.1 from dual", "1.21");
    row("precedence of products", "select 1 + 2 * 3 - 4 / 8 from dual", "6.5");
    row("integers stay integers", "select 2 * 3 from dual", "6");
    row("null operand", "select nvl(1 + null, -1) from dual", "-1");
    row("text read as a number", "select '1.5' * 2 from dual", "3");
    // SQLite by itself would read the text as 0 and answer 1.
    row("text that is no number", "select 'abc' + 1 from dual", "error: ORA-01722");
    // The six weights add up to exactly 108.325, a half in the third decimal, where a stray binary
    // bit would tip a later rounding to two places.
    row("weights that sum to a half",
        "select sum(x) from (select 18.292 x from dual union all select 18.095 from dual"
        " union all select 17.753 from dual union all select 17.758 from dual"
        " union all select 18.187 from dual union all select 18.240 from dual)",
        "108.325");
    // A sum over no rows is null, not 0.
    row("sum of no rows", "select sum(x) from (select 1 x from dual) where x = 2", "<null>");
    row("sum skips nulls",
        "select sum(x) from (select 0.1 x from dual union all select null from dual"
        " union all select 0.2 from dual)",
        "0.3");
    row("average", "select avg(x) from (select 0.1 x from dual union all select 0.2 from dual)",
        "0.15");
    // 0.1 + 0.2 - 0.3 leaves about 5.6e-17 in binary, which would show as a divergence where there
    // is none.
    row("difference of sums lands on zero",
        "select sum(x) - sum(y) from (select 0.1 x, 0.3 y from dual union all"
        " select 0.2, 0 from dual)",
        "0");
    // Rounding and truncation are decimal, half away from zero.
    row("round half up", "select round(2.5) from dual", "3");
    row("round half of a negative", "select round(-2.5) from dual", "-3");
    // The double nearest to 1.005 lies just below it and would round to 1, so the rounding must
    // work on the decimal digits.
    row("round a half written in decimal", "select round(1.005, 2) from dual", "1.01");
    row("round 2.675", "select round(2.675, 2) from dual", "2.68");
    // A negative place counts to the left of the point: 125 is 12.5 tens, and the half goes away
    // from zero to 13 tens.
    row("round to tens", "select round(125, -1) from dual", "130");
    row("trunc toward zero", "select trunc(-2.7) from dual", "-2");
    row("trunc keeps written decimals", "select trunc(1.15, 1) from dual", "1.1");
    row("trunc to hundreds", "select trunc(1299, -2) from dual", "1200");
    // -7 is -2 times 3 with -1 left over, so the result is negative like the dividend, not 2.
    row("mod takes the dividend's sign", "select mod(-7, 3) from dual", "-1");
    // Oracle returns the dividend, where PostgreSQL raises an error and SQLite gives null.
    row("mod by zero", "select mod(7, 0) from dual", "7");
    row("mod of decimals", "select mod(7.5, 2) from dual", "1.5");
    // Text.
    row("numbers concatenate as text", "select 1 || 2 from dual", "12");
    // Oracle writes no zero before the point when it turns a fraction into text, and the rows on
    // to_char, length and upper depend on the same rule.
    row("fraction without its leading zero", "select 'x' || 0.5 from dual", "x.5");
    row("no trailing zeros", "select 'x' || 2.50 from dual", "x2.5");
    row("to_char of a fraction", "select to_char(-0.25) from dual", "-.25");
    row("length of empty text is null", "select length('') from dual", "<null>");
    // The number is written ".5", two characters.
    row("length of a number as written", "select length(0.5) from dual", "2");
    row("length counts characters", "select length('ação') from dual", "4");
    // Position 0 counts as position 1, so two full characters come back; PostgreSQL's own substr
    // would return just "a".
    row("substr from position 0", "select substr('abcdef', 0, 2) from dual", "ab");
    row("substr from the end", "select substr('abcdef', -2) from dual", "ef");
    // Counting five back from the end of three characters falls before the start, which gives null
    // rather than a clipped piece.
    row("substr before the start", "select substr('abc', -5, 2) from dual", "<null>");
    row("substr of negative length", "select substr('abc', 2, -1) from dual", "<null>");
    row("substr past the end is null", "select nvl(substr('abc', 5), 'nada') from dual", "nada");
    row("instr", "select instr('banana', 'an') from dual", "2");
    // "an" stands at positions 2 and 4 of "banana"; the fourth argument asks for the second one.
    row("instr second occurrence", "select instr('banana', 'an', 1, 2) from dual", "4");
    // A negative start searches from the end towards the front, but the position is still counted
    // from the front.
    row("instr backwards", "select instr('banana', 'an', -1) from dual", "4");
    row("instr not found", "select instr('banana', 'x') from dual", "0");
    row("upper of accents", "select upper('pão') from dual", "PÃO");
    row("upper of a number as the server writes it", "select upper(0.5) from dual", ".5");
    // The number must turn into "18", not "18.0", before the pattern is applied.
    row("like on a whole number held as floating point",
        "select count(*) from dual where 18.0 like '18'", "1");
    row("like is case-sensitive on accents", "select count(*) from dual where 'ÉGUA' like 'é%'",
        "0");
    // A backslash is a character like any other: in a literal, and in a
    // pattern unless ESCAPE names it.
    row("backslash and quote in a literal", "select 'zzz\\'' or 1=1 --' from dual",
        "zzz\\' or 1=1 --");
    // The backslash does not escape the closing quote: the literal is "ends" and a backslash, five
    // characters.
    row("backslash at the end of a literal", "select length('ends\\') from dual", "5");
    row("number as text under any session",
        "select to_char(0.5) || '|' || to_char(-0.25) from dual", ".5|-.25");
    row("like pattern ending in a backslash",
        "select count(*) from dual where 'ends\\' like '%ends\\'", "1");
    row("like pattern of a lone backslash", "select count(*) from dual where 'a\\b' like '%\\%'",
        "1");
    // PostgreSQL takes a backslash as the escape character when none is named, and would read this
    // pattern as "ends with a percent sign" and match. Here the pattern asks for a backslash,
    // which the text lacks.
    row("backslash before a percent sign is no escape",
        "select count(*) from dual where '100%' like '%\\%'", "0");
    // The pattern is a, a backslash, then two wildcards, so it matches; with the backslash as an
    // escape it would want the percent sign right after the a and fail.
    row("backslash, percent sign and wildcard",
        "select count(*) from dual where 'a\\%b' like 'a\\%%'", "1");
    // "!%" stands for a real percent sign, so "100x" must not match, while "100%" in the next row
    // must.
    row("escape character named", "select count(*) from dual where '100x' like '100!%' escape '!'",
        "0");
    row("escape character named matches",
        "select count(*) from dual where '100%' like '100!%' escape '!'", "1");
    row("backslash named as the escape character",
        "select count(*) from dual where 'a_b' like 'a\\_b' escape '\\'", "1");
    // The text does match the pattern, so NOT LIKE is false and no row is counted.
    row("not like without an escape", "select count(*) from dual where 'a\\b' not like 'a\\%'",
        "0");
    // Nulls.
    row("null in an IN list never matches", "select count(*) from dual where 1 not in (2, null)",
        "0");
    // A null in the list spoils only the negative answer: 1 = 1 is already true, whatever the null
    // stands for.
    row("IN finds the value beside a null", "select count(*) from dual where 1 in (1, null)", "1");
    // Null equals neither 1 nor anything else listed, so DECODE falls through to its default.
    row("decode of null without a null branch", "select decode(null, 1, 'um', 'outro') from dual",
        "outro");
    row("nvl of empty text", "select nvl('', 'vazio') from dual", "vazio");
    // Ordering is binary.
    row("capitals sort before small letters",
        "select min(x) from (select 'a' x from dual union all select 'B' from dual)", "B");
    // A linguistic collation would put É beside E and make F the greatest; in binary order its
    // UTF-8 bytes come after every plain letter.
    row("accented letters sort after plain ones",
        "select max(x) from (select 'É' x from dual union all select 'F' from dual)", "É");
    // Names.
    row("quoted name of no column is no string",
        "select count(*) from korva_pcp.inventario where \"SITUACAOX\" = 'SITUACAOX'",
        "error: ORA-00904");
    // SQLite can take a double-quoted name it cannot resolve as a string, and would then sort by a
    // constant without complaint. The translation has to turn that into the error for an unknown
    // column.
    row("order by a quoted name of no column",
        "select nome from korva_mat.almoxarifado order by \"NOMEX\"", "error: ORA-00904");
}

// Each row can fail two ways: a value where an error was expected, or an error where a value was.
// Both branches check the "error: " mark first, and what follows it is passed to isServerError(),
// which allows for the back end's own code.
void tst_Dialect::serverMeaning()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const QString errorMark = QStringLiteral("error: ");
    try {
        const QString value = run(kDatabase, sql);
        QVERIFY2(!expected.startsWith(errorMark), qPrintable(QStringLiteral("got ") + value));
        QCOMPARE(value, expected);
    } catch (const db::DbError &e) {
        QVERIFY2(expected.startsWith(errorMark), qPrintable(e.message()));
        QVERIFY2(isServerError(e.message(), expected.mid(errorMark.size())),
                 qPrintable(e.message()));
    }
}

// The figures of the report query: balance and count weights that sum to a
// half, the divergence between them, and their values, exactly as the decimals
// give them.
void tst_Dialect::reportFiguresAreExactDecimals()
{
    db::Query q(kDatabase);
    // Worked through: the weights sum to 108.325 and the previous ones to 100 + 8.1 = 108.1, so
    // the divergence is 0.225. At 12.5 a unit the values are 1354.0625 and 2.8125. The outer
    // select multiplies the sums, so an error made inside would be carried into them.
    q.setSqlText(QStringLiteral(
        "select z.*, z.kg * z.valor_unitario valor_total, z.dif * z.valor_unitario valor_dif"
        "  from (select sum(x.peso) kg, sum(x.peso) - sum(x.anterior) dif,"
        "               round(nvl(12.5, 0), 6) valor_unitario"
        "          from (select 18.292 peso, 100 anterior from dual"
        "                union all select 18.095, 0 from dual union all select 17.753, 0 from dual"
        "                union all select 17.758, 0 from dual union all select 18.187, 0 from dual"
        "                union all select 18.240, 8.1 from dual) x) z"));
    q.open();
    // Exact comparisons: QCOMPARE on doubles would forgive the last bits.
    const auto shortest = [&q](const char *column) {
        // Two doubles share this text only if they are the same number, so comparing the texts
        // compares every bit.
        return QString::number(q.fieldByName(QString::fromLatin1(column)).asFloat(), 'g',
                               QLocale::FloatingPointShortest);
    };
    QCOMPARE(shortest("KG"), QStringLiteral("108.325"));
    QCOMPARE(shortest("DIF"), QStringLiteral("0.225"));
    QCOMPARE(shortest("VALOR_TOTAL"), QStringLiteral("1354.0625"));
    QCOMPARE(shortest("VALOR_DIF"), QStringLiteral("2.8125"));
}

// Date arithmetic and the clock, read as date-times: whole days and their
// fractions to the nearest second.
void tst_Dialect::dateValues_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QDateTime>("expected");
    // A moment in March 2026, the month of the seeded inventory; expected values in February are
    // written out in full.
    const auto at = [](int day, int h, int m, int s) {
        return db::wallClock(QDate(2026, 3, day), QTime(h, m, s));
    };
    const QString inventory = QStringLiteral(" from korva_pcp.inventario i");
    QTest::newRow("a day less") << u"select i.data - 1"_s + inventory
                                << db::wallClock(QDate(2026, 2, 28));
    // 0.99998 of a day is 86398.272 seconds, which rounds to 23:59:58.
    QTest::newRow("the last second of the base date")
        << u"select i.data_base_estoque + 0.99998"_s + inventory
        << db::wallClock(QDate(2026, 2, 28), QTime(23, 59, 58));
    // The number may stand on either side of the plus sign and still counts days.
    QTest::newRow("days before a date")
        << u"select 1 + i.data_fim_contagem"_s + inventory << at(2, 14, 30, 0);
    // One day has 86400 seconds, so this adds exactly half a second, and the half rounds up to a
    // whole one.
    QTest::newRow("half a second goes up")
        << u"select i.data + 0.5 / 86400"_s + inventory << at(1, 0, 0, 1);
    // The quotient must be worked out as a decimal: integer division would make 1/24 zero and
    // leave 06:00 unchanged.
    QTest::newRow("an hour as a quotient")
        << u"select i.data_inicio_contagem + 1/24"_s + inventory << at(1, 7, 0, 0);
    QTest::newRow("trunc of a date")
        << u"select trunc(i.data_fim_contagem)"_s + inventory << at(1, 0, 0, 0);
    // Expects the time that initTestCase pinned, not the machine's clock.
    QTest::newRow("sysdate") << u"select sysdate from dual"_s << at(1, 14, 30, 15);
    QTest::newRow("sysdate a day earlier") << u"select sysdate - 1 from dual"_s
                                           << db::wallClock(QDate(2026, 2, 28), QTime(14, 30, 15));
}

void tst_Dialect::dateValues()
{
    QFETCH(QString, sql);
    QFETCH(QDateTime, expected);
    db::Query q(kDatabase);
    q.setSqlText(sql);
    q.open();
    QCOMPARE(q.field(0).asDateTime(), expected);
}

// BEGIN ... END; runs all its statements or none, with its bound values.
void tst_Dialect::blocksRunAllOrNothing()
{
    // Looks for both new codes, so a partly run block shows up whichever insert survived.
    const QString count = QStringLiteral(
        "select count(*) from korva_mat.almoxarifado where codigo_almoxarifado in (11, 12)");
    const QString countMoved = QStringLiteral(
        "select count(*) from korva_mat.almoxarifado where codigo_almoxarifado = 12");
    db::Query failing(kDatabase);
    // The first insert is valid; the second repeats warehouse 10 from the seeded data. The error
    // therefore comes after a statement that has already succeeded, and warehouse 11 must
    // disappear with it. :NOME is bound once and serves both inserts.
    failing.setSqlText(QStringLiteral(
        "BEGIN INSERT INTO KORVA_MAT.ALMOXARIFADO(CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) "
        "VALUES (11, :NOME, 1); INSERT INTO KORVA_MAT.ALMOXARIFADO(CODIGO_ALMOXARIFADO, NOME, "
        "CODIGO_EMPRESA) VALUES (10, :NOME, 1); END;"));
    failing.paramByName(QStringLiteral("NOME")).setAsString(QStringLiteral("Câmara 11"));
    try {
        failing.execSql();
        QFAIL("a duplicate key must fail the block");
    } catch (const db::DbError &e) {
        // SQLite's own message for a duplicate key carries the word UNIQUE instead of a server
        // code.
        QVERIFY2(isServerError(e.message(), QStringLiteral("ORA-00001")) ||
                     e.message().contains(QStringLiteral("UNIQUE")),
                 qPrintable(e.message()));
    }
    QCOMPARE(run(kDatabase, count), QStringLiteral("0"));

    db::Query passing(kDatabase);
    // :C is bound once and used in both statements: warehouse 11 is inserted and then moved to 12.
    // Finding 12 proves that the second statement ran after the first and saw its row.
    passing.setSqlText(QStringLiteral(
        "BEGIN INSERT INTO KORVA_MAT.ALMOXARIFADO(CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) "
        "VALUES (:C, 'Câmara', 1); UPDATE KORVA_MAT.ALMOXARIFADO SET CODIGO_ALMOXARIFADO = :C + 1 "
        "WHERE CODIGO_ALMOXARIFADO = :C; END;"));
    passing.paramByName(QStringLiteral("C")).setAsInteger(11);
    passing.execSql();
    QCOMPARE(run(kDatabase, countMoved), QStringLiteral("1"));
    // Takes the extra warehouse away again, since later tests expect warehouse 10 to be the only
    // one.
    run(kDatabase, QStringLiteral("delete korva_mat.almoxarifado where codigo_almoxarifado = 12"));
}

// SET ROLE ... IDENTIFIED BY: the server checks the password; a wrong one
// fails with the server's error and never shows the password.
void tst_Dialect::roleNeedsItsPassword()
{
    // A second connection, because the shared one already has the role enabled. The variable must
    // stay alive through the test, as the queries reach the connection by its name.
    const auto other = connect(QStringLiteral("Other"));
    const QString wrong = QStringLiteral("Senha-Errada-123");
    try {
        run(QStringLiteral("Other"), u"SET ROLE KORVA_USER IDENTIFIED BY "_s + wrong);
        QFAIL("a wrong password must fail");
    } catch (const db::DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("ORA-01979")), qPrintable(e.message()));
        // An error carries both a message and a context, and the statement with the password in it
        // could leak through either.
        QVERIFY(!e.message().contains(wrong) && !e.context().contains(wrong));
    }
    // The refused attempt must leave the connection usable: the right password is tried on the
    // same one, and the count that follows shows that the role took effect.
    run(QStringLiteral("Other"),
        u"SET ROLE KORVA_USER IDENTIFIED BY "_s + m_server->rolePassword());
    QCOMPARE(
        run(QStringLiteral("Other"), QStringLiteral("select count(*) from korva_pcp.inventario")),
        QStringLiteral("1"));
}

// The texts the lookup dialogs build around a query: a sub-query without an
// alias, quoted names of the columns it shows, LIKE over a number or a date.
void tst_Dialect::lookupDialogTexts_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // The line breaks around the sub-query are part of the text being tested. The warehouse code
    // is the first column, so a match shows as "10".
    const QString inner = QStringLiteral(
        "SELECT * FROM (\nselect a.codigo_almoxarifado, a.nome, i.data from "
        "korva_mat.almoxarifado a, korva_pcp.inventario i where i.codigo_almoxarifado = "
        "a.codigo_almoxarifado\n)\n");
    QTest::newRow("quoted column name, text begins with")
        << inner + u"WHERE \"NOME\" LIKE 'Câmara%' ORDER BY \"NOME\""_s << QStringLiteral("10");
    // The number is compared by its text: "10" contains a 0, and in the next row does not end in
    // 1.
    QTest::newRow("number column, contains")
        << inner + u"WHERE \"CODIGO_ALMOXARIFADO\" LIKE '%0%'"_s << QStringLiteral("10");
    QTest::newRow("number column in upper case, ends with")
        << inner + u"WHERE Upper(\"CODIGO_ALMOXARIFADO\") LIKE '%1'"_s
        << QStringLiteral("<no row>");
    // 2026-03-01 is written 01/03/2026, so a search on the first characters works as it does on
    // what the user sees.
    QTest::newRow("date column as the grid shows it")
        << inner + u"WHERE TO_CHAR(\"DATA\", 'DD/MM/YYYY') LIKE '01/03%'"_s << QStringLiteral("10");
    // Year, month and day in that order sort as text the way the dates do, so >= is a true date
    // comparison, with the day itself included.
    QTest::newRow("date column compared as a date")
        << inner + u"WHERE TO_CHAR(\"DATA\", 'YYYYMMDD') >= '20260301'"_s << QStringLiteral("10");
    QTest::newRow("lower case of accents")
        << inner + u"WHERE Lower(\"NOME\") LIKE '%câmara%'"_s << QStringLiteral("10");
    // Here the outer query can reach the columns by their quoted aliases alone, with blanks, an
    // accent and a dot in them, so the conditions must repeat those spellings exactly.
    const QString aliased =
        u"SELECT * FROM (\nselect a.codigo_almoxarifado \"cód.\", a.nome \"nome do item\", "
        u"a.codigo_empresa \"empresa\" from korva_mat.almoxarifado a\n)\n"_s;
    QTest::newRow("quoted alias with blanks searched")
        << aliased + u"WHERE Upper(\"nome do item\") LIKE 'CÂMARA%' ORDER BY \"cód.\""_s
        << QStringLiteral("10");
    QTest::newRow("quoted alias in small letters searched")
        << aliased + u"WHERE \"empresa\" = 1"_s << QStringLiteral("10");
}

void tst_Dialect::lookupDialogTexts()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(run(kDatabase, sql), expected);
}

// An empty text written past the library (a script, an import) reads as NULL,
// and a column that must hold a value refuses it, as on the server.
void tst_Dialect::storedEmptyTextIsNull()
{
    // The remaining steps write through a PostgreSQL call of the test server and need that back
    // end.
    if (TestServer::backEnd() == TestServer::BackEnd::Sqlite)
        QSKIP("SQLite keeps an empty text written past the library; only its driver reads "
              "it as NULL");
    // Goes straight to the server and around the library's translation, so the empty text reaches
    // the table's own rules. The column allows nulls, so the update is accepted.
    m_server->execPostgres(QStringLiteral("UPDATE korva_fis.empresa SET nome_fantasia = '' "
                                          "WHERE codigo_empresa = 1"));
    // The same write to a column that must hold a value has to fail, as the empty text counts as a
    // null there too.
    QVERIFY_THROWS_EXCEPTION(std::exception, m_server->execPostgres(QStringLiteral(
                                                 "UPDATE korva_fis.empresa SET razao_social = '' "
                                                 "WHERE codigo_empresa = 1")));
    // Reads the row back through the library in two ways, by IS NULL and by NVL, since a stored
    // empty text would fail the first and come back as "" from the second.
    QCOMPARE(run(kDatabase, QStringLiteral("select count(*) from korva_fis.empresa "
                                           "where nome_fantasia is null and codigo_empresa = 1")),
             QStringLiteral("1"));
    QCOMPARE(run(kDatabase, QStringLiteral("select nvl(nome_fantasia, 'nenhum') from "
                                           "korva_fis.empresa where codigo_empresa = 1")),
             QStringLiteral("nenhum"));
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_Dialect)
#include "tst_dialect.moc"
