/*
 * Exercises the SQL functions and the table-valued function that the server code registers on a
 * SQLite connection, both linked in and loaded as a module. Most checks go through ServerDb, which
 * runs one query and gives back text marked with its kind: "i:" integer, "r:" real, "t:" text,
 * "NULL", or "error:" and the message. Where that text is too coarse, the tests use the SQLite C
 * API to compare bits, count prepared statements or close the connection. Tests that need tables
 * leave out ServerDb's second argument; those that pass false use functions alone. Session values,
 * session rows and the role password are tested as well.
 */
#include "server/server.h"
#include "serverdb.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>

// Qt Test runs a slot once for each row of the slot of the same name ending in _data. Each test
// opens its own connection, so the order of the slots matters for nothing but the environment
// variable that pins the clock, which its test must unset again.
class TestKorvaExt : public QObject
{
    Q_OBJECT

private slots:
    // Rows are complete SQL expressions, so one body serves all of them. A case for another
    // function needs a new row and no new code.
    void builtins_data();
    void builtins();
    void builtinErrors_data();
    void builtinErrors();
    void numberArithmetic_data();
    void numberArithmetic();
    void sysdateIsPinnedByTheEnvironment();
    void sysdateFollowsTheClock();
    void sessionUser();
    void sessionCompany();
    void sessionTableIsPerConnection();
    void rolePassword();
    void rolePasswordIsStoredSaltedOnly();
    void mensagemErro_data();
    void mensagemErro();
    void mensagemErroReadsItsTable();
    void loadableModule();
    void loadableModuleRegistersWhatTheServerDoes();
    void registrationFailureNamesWhatFailed();
    void balanceShowsItsArguments();
    void connectionClosesAfterTheRoutines();
    void valueRoutinesKeepTheirStatementForOneRun();
    void balanceReadsAgainForEachOuterRow();
};

void TestKorvaExt::builtins_data()
{
    // The expected text includes the kind mark, so a right number of the wrong kind fails: "i:2"
    // and "r:2" are different results.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nvl takes the second when null") << "NVL(NULL, 2)"
                                                    << "i:2";
    QTest::newRow("nvl keeps a value") << "NVL('a', 'b')"
                                       << "t:a";
    QTest::newRow("nvl of two nulls") << "NVL(NULL, NULL)"
                                      << "NULL";

    // SQL's own equality gives NULL for NULL = NULL. DECODE has to match them instead, so the
    // fourth argument is the one that matches here and 'none' is returned, not the default.
    QTest::newRow("decode matches null with null")
        << "DECODE(NULL, 1, 'one', NULL, 'none', 'other')"
        << "t:none";
    // The integer 2 and the real 2.0 have different storage classes in SQLite. A comparison of
    // type as well as value would miss the match and return NULL, as there is no default.
    QTest::newRow("decode compares numbers by value") << "DECODE(2, 1, 'one', 2.0, 'two')"
                                                      << "t:two";
    QTest::newRow("decode compares text exactly") << "DECODE('a', 'A', 'upper', 'a', 'lower')"
                                                  << "t:lower";
    // The number 1 and the text '1' also differ in storage class, and SQLite's plain comparison
    // without a column affinity calls them unequal. The function has to convert the text first.
    QTest::newRow("decode number against numeric text") << "DECODE(1, '1', 'yes', 'no')"
                                                        << "t:yes";
    QTest::newRow("decode falls to the default") << "DECODE(9, 1, 'one', 'other')"
                                                 << "t:other";
    QTest::newRow("decode without default gives null")
        << "DECODE(3, 0, 'Pendente', 1, 'Iniciado', 2, 'Finalizado')"
        << "NULL";
    // The counterpart of the null match: zero is a value, so it must not be taken for NULL and the
    // default is returned.
    QTest::newRow("decode a value against null") << "DECODE(0, NULL, 'null', 'value')"
                                                 << "t:value";

    // A real stays real after the cut. The integer case below keeps its own kind too, so TRUNC(7)
    // gives "i:7" and not "r:7".
    QTest::newRow("trunc a day number to midnight") << "TRUNC(45361.75)"
                                                    << "r:45361";
    QTest::newRow("trunc with the day format") << "TRUNC(45361.99999, 'DD')"
                                               << "r:45361";
    // Rounding down would give -3 here; cutting the fraction gives -2.
    QTest::newRow("trunc toward zero") << "TRUNC(-2.7)"
                                       << "r:-2";
    QTest::newRow("trunc an integer") << "TRUNC(7)"
                                      << "i:7";
    // One decimal means cutting at tenths: 1.15 is 11.5 tenths, cut to 11, which gives 1.1.
    // Rounding would give 1.2.
    QTest::newRow("trunc to one decimal") << "TRUNC(1.15, 1)"
                                          << "r:1.1";
    // A negative count cuts to the left of the decimal point: 1234.5 is 12.345 hundreds, cut to
    // 12, which gives 1200.
    QTest::newRow("trunc to hundreds") << "TRUNC(1234.5, -2)"
                                       << "r:1200";
    QTest::newRow("trunc null") << "TRUNC(NULL)"
                                << "NULL";
    // 0.99998 of a day is 86398.272 seconds, so this is 23:59:58 on day 45361. The balance cases
    // rely on the same cut-off.
    QTest::newRow("base date cut-off") << "TRUNC(45361.75) + 0.99998"
                                       << "r:45361.99998";

    // SQLite's built-in UPPER and LOWER change ASCII letters and nothing else. These rows show
    // that the registered versions have taken their place.
    QTest::newRow("upper folds accents") << "UPPER('ação é ótima')"
                                         << "t:AÇÃO É ÓTIMA";
    QTest::newRow("lower folds accents") << "LOWER('SÃO TOMÉ')"
                                         << "t:são tomé";
    QTest::newRow("upper null") << "UPPER(NULL)"
                                << "NULL";

    // SQLite's own LIKE ignores the case of ASCII letters and would return 1 here.
    QTest::newRow("like is case-sensitive") << "'Abc' LIKE 'a%'"
                                            << "i:0";
    QTest::newRow("like matches a prefix") << "'abc' LIKE 'a%'"
                                           << "i:1";
    // The letter ç takes two bytes in UTF-8. The underscore has to step over a whole character, or
    // the rest of the pattern would be compared from the middle of it.
    QTest::newRow("like underscore takes one accented letter") << "'ação' LIKE 'a_ão'"
                                                               << "i:1";
    // In GLOB an asterisk is a wildcard, in LIKE it is not. The session rows have names that begin
    // with *BDE*, so the queries on them depend on this.
    QTest::newRow("like asterisks are plain characters") << "'*BDE*LANGUAGE' LIKE '*BDE*%'"
                                                         << "i:1";
    QTest::newRow("like lower-case prefix does not match") << "'*bde*LANGUAGE' LIKE '*BDE*%'"
                                                           << "i:0";
    // The percent first tries the b at the second place, which is followed by c. The match must go
    // back and let the percent take more, up to the b that stands before the final d.
    QTest::newRow("like backtracks over percent") << "'abcabd' LIKE 'a%bd'"
                                                  << "i:1";
    QTest::newRow("like needs the whole text") << "'abcd' LIKE 'a_c'"
                                               << "i:0";
    // With the escape, the pattern means the exact text 10%. The next row checks that the percent
    // has really lost its wildcard meaning, as '100' would match otherwise.
    QTest::newRow("like with escape matches a percent") << "'10%' LIKE '10!%' ESCAPE '!'"
                                                        << "i:1";
    QTest::newRow("like escaped percent is literal") << "'100' LIKE '10!%' ESCAPE '!'"
                                                     << "i:0";
    QTest::newRow("like null") << "NULL LIKE 'a%'"
                               << "NULL";

    QTest::newRow("concat writes integers") << "ORA_CONCAT(1, ' - ', 'Câmara')"
                                            << "t:1 - Câmara";
    QTest::newRow("concat writes integral reals without fraction") << "ORA_CONCAT(3.0, 'kg')"
                                                                   << "t:3kg";
    // A value between -1 and 1 is written without its zero, so 0.1 becomes .1 and -0.75 becomes
    // -.75. The bars keep the three numbers apart in the result.
    QTest::newRow("concat writes the shortest decimal without a leading zero")
        << "ORA_CONCAT(0.1, '|', 2.5, '|', -0.75)"
        << "t:.1|2.5|-.75";
    // SQLite's || operator gives NULL as soon as one side is NULL. Here nulls count as empty text,
    // and a result with no characters at all becomes NULL, as the last two rows show.
    QTest::newRow("concat skips nulls") << "ORA_CONCAT(NULL, 'a', NULL, 'b')"
                                        << "t:ab";
    QTest::newRow("concat of nulls is null") << "ORA_CONCAT(NULL, NULL)"
                                             << "NULL";
    QTest::newRow("concat of empty texts is null") << "ORA_CONCAT('', '')"
                                                   << "NULL";
}

void TestKorvaExt::builtins()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    // A new in-memory connection for each row keeps one expression from affecting the next.
    ServerDb db(QStringLiteral(":memory:"), false);
    QCOMPARE(db.value(QStringLiteral("SELECT ") + expression), expected);
}

void TestKorvaExt::builtinErrors_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("error");

    QTest::newRow("trunc of text") << "TRUNC('x')"
                                   << "ORA-01722";
    // An unsupported format has to fail. Cutting to the day instead would give a believable but
    // wrong date.
    QTest::newRow("trunc to months is not offered") << "TRUNC(45361.5, 'MM')"
                                                    << "ORA-01821";
    // An escape character must have a character after it to act on, and in this pattern it is the
    // last one.
    QTest::newRow("like escape at the end") << "'a' LIKE 'a!' ESCAPE '!'"
                                            << "ORA-01424";
    QTest::newRow("like escape of two characters") << "'a' LIKE 'a' ESCAPE '!!'"
                                                   << "ORA-01425";
    QTest::newRow("decode without a result") << "DECODE(1, 2)"
                                             << "ORA-00938";
    // The number given becomes the code in the message: -20100 turns into ORA-20100, followed by
    // the text. The next row shows that -1 is not turned into a code but refused with ORA-21000.
    QTest::newRow("application error") << "RAISE_APPLICATION_ERROR(-20100, 'CTB_ONLINE - falhou')"
                                       << "ORA-20100: CTB_ONLINE - falhou";
    QTest::newRow("application error number out of range") << "RAISE_APPLICATION_ERROR(-1, 'x')"
                                                           << "ORA-21000";
}

void TestKorvaExt::builtinErrors()
{
    QFETCH(QString, expression);
    QFETCH(QString, error);
    ServerDb db(QStringLiteral(":memory:"), false);
    const QString result = db.value(QStringLiteral("SELECT ") + expression);
    // Comparing the start is enough, since most rows give the code without the text behind it. The
    // whole result is printed on failure, so an unexpected value shows up as well.
    QVERIFY2(result.startsWith(QStringLiteral("error:") + error), qPrintable(result));
}

// NUMBER arithmetic where operands with few decimals are worked in integers
// and where the decimal takes over: every result must be the double nearest to
// the exact decimal (compared bit for bit), or the integer, as written.
void TestKorvaExt::numberArithmetic_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected"); // "i:" integer or "r:" exact decimal

    // Latin-1 conversion is enough here because these names, expressions and results are plain
    // ASCII.
    const auto row = [](const char *name, const char *expression, const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(expression) << QString::fromLatin1(expected);
    };
    row("day number plus the base date cut-off", "ORA_ADD(45361, 0.99998)", "r:45361.99998");
    // The steps are 45362.75 to 45362, then 45362.99999, then 45361.99999. An error made in the
    // addition would still be there after the subtraction.
    row("cut-off of the day before the end of the count",
        "ORA_SUB(ORA_ADD(TRUNC(45362.75), 0.99999), 1)", "r:45361.99999");
    row("sum of tenths", "ORA_ADD(0.1, 0.2)", "r:0.3");
    // In binary, 0.1 + 0.2 is 0.30000000000000004, and subtracting that from 0.3 leaves about
    // -5.6e-17. The result must be a real zero with a positive sign, as the bits are compared.
    row("difference landing on zero", "ORA_SUB(0.3, ORA_ADD(0.1, 0.2))", "r:0");
    row("integers stay integers", "ORA_ADD(2, 3)", "i:5");
    row("product of a weight and a price", "ORA_MUL(18.292, 12.5)", "r:228.65");
    row("negative product", "ORA_MUL(-0.5, 0.25)", "r:-0.125");
    // Five decimals times six decimals make eleven, so the product needs more places than either
    // operand has.
    row("product with more than nine decimals", "ORA_MUL(0.00001, 0.000001)", "r:0.00000000001");
    row("operand with ten decimals", "ORA_ADD(0.1234567891, 1)", "r:1.1234567891");
    row("operand of 2^48 and more", "ORA_ADD(281474976710656.5, 0.25)", "r:281474976710656.75");
    // One more than the largest signed 64-bit integer. It must become the real 2^63 and not wrap
    // round to a negative number.
    row("integer sum past 64 bits", "ORA_ADD(9223372036854775807, 1)", "r:9223372036854775808");
    // Both factors are 2^32 and fit easily, but their product, 2^64, does not fit in 64 bits.
    row("integer product past 64 bits", "ORA_MUL(4294967296, 4294967296)",
        "r:18446744073709551616");
    // In billionths this sum is 10^16 + 1, and a double can't hold that count: it would fall back
    // to 10^16 and lose the small operand. The nearest double to the exact sum is the next one
    // above 10000000, so the difference can be seen.
    row("result past 2^53 units", "ORA_ADD(10000000, 0.000000001)", "r:10000000.000000001");
    // Doubles of this size lie 0.015625 apart, so the literal is held as 90071992547409.9375. Its
    // shortest decimal form ends in .94, and adding 0.01 to that gives .95, not the .94 that the
    // literal suggests.
    row("operand whose shortest form is not the nearest two decimals",
        "ORA_ADD(90071992547409.93, 0.01)", "r:90071992547409.95");
    row("text operand", "ORA_ADD('1.5', 0.25)", "r:1.75");
    // The exact sum is 108.325. Adding the same weights as doubles, one after another, can end
    // next to it, which the comparison of bits would catch.
    row("weights summing to a half",
        "(SELECT ORA_SUM(x) FROM (SELECT 18.292 x UNION ALL SELECT 18.095 UNION ALL"
        " SELECT 17.753 UNION ALL SELECT 17.758 UNION ALL SELECT 18.187 UNION ALL SELECT 18.240))",
        "r:108.325");
    row("sum of integers", "(SELECT ORA_SUM(x) FROM (SELECT 7 x UNION ALL SELECT -2))", "i:5");
    // The second value has eleven decimals and stands between two short ones. What was summed
    // before it must be carried over when the working form changes, and the third value must still
    // be added.
    row("sum going decimal midway",
        "(SELECT ORA_SUM(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.12345678901"
        " UNION ALL SELECT 0.2))",
        "r:0.42345678901");
    // The running sum passes the 64-bit limit on the second row, and the third row is then added
    // to a sum that is no longer a 64-bit integer.
    row("integer sum past 64 bits",
        "(SELECT ORA_SUM(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1"
        " UNION ALL SELECT 1))",
        "r:9223372036854775809");
    row("sum past 2^53 units",
        "(SELECT ORA_SUM(x) FROM (SELECT 10000000 x UNION ALL SELECT 0.000000001))",
        "r:10000000.000000001");
    // Halving the binary sum of these two would give 0.15000000000000002, so the average has to
    // start from the exact decimal sum.
    row("average", "(SELECT ORA_AVG(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2))", "r:0.15");
}

void TestKorvaExt::numberArithmetic()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    ServerDb db;
    const QByteArray sql = (QStringLiteral("SELECT ") + expression).toUtf8();
    // The C API is used directly because the test needs the column's type and the double itself,
    // not a text made from it.
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &stmt, nullptr), SQLITE_OK);
    // QCOMPARE and QVERIFY2 return from the function when they fail, so the statement needs an
    // owner. Being declared after the connection, it is also finalized before the connection goes
    // away.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> owner(stmt, sqlite3_finalize);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    // The first two characters are the kind mark. What follows is the number as it would be
    // written exactly.
    const QByteArray value = expected.mid(2).toLatin1();
    if (expected.startsWith(QStringLiteral("i:"))) {
        QCOMPARE(sqlite3_column_type(stmt, 0), SQLITE_INTEGER);
        QCOMPARE(sqlite3_column_int64(stmt, 0), value.toLongLong());
        return;
    }
    // An integer result fails here even if it is equal in value, since sqlite3_column_double()
    // would convert it without notice.
    QCOMPARE(sqlite3_column_type(stmt, 0), SQLITE_FLOAT);
    double nearest = 0;
    // from_chars rounds to the nearest double and does not depend on the locale, so it can serve
    // as the reference.
    std::from_chars(value.constData(), value.constData() + value.size(), nearest);
    const double got = sqlite3_column_double(stmt, 0);
    // QCOMPARE on doubles allows a small relative difference, which would hide the very errors
    // looked for here. Comparing bytes also tells -0.0 from 0.0.
    QVERIFY2(std::memcmp(&got, &nearest, sizeof got) == 0,
             qPrintable(QStringLiteral("%1 is not the double nearest to %2")
                            .arg(QString::number(got, 'g', 17), QString::fromLatin1(value))));
}

void TestKorvaExt::sysdateIsPinnedByTheEnvironment()
{
    ServerDb db(QStringLiteral(":memory:"), false);
    // Set after the connection is open, which shows that a change of the variable takes effect on
    // an existing connection.
    qputenv("SUMARIO_SERVER_NOW", "2024-03-10 12:00:00");
    const QString pinned = db.value(QStringLiteral("SELECT ORA_SYSDATE()"));
    // Unset before the comparison, because a failing QCOMPARE returns at once and would leave the
    // clock pinned for the next test.
    qunsetenv("SUMARIO_SERVER_NOW");
    // Days are counted from 1899-12-30, which makes 2024-03-10 day 45361; noon adds a half.
    QCOMPARE(pinned, QStringLiteral("r:45361.5"));
}

void TestKorvaExt::sysdateFollowsTheClock()
{
    ServerDb db(QStringLiteral(":memory:"), false);
    const QDateTime now = QDateTime::currentDateTime();
    // The same count worked out on the Qt side: whole days since 1899-12-30 plus the share of the
    // day that has passed, in milliseconds out of 86400000.
    const double expected =
        QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    const double actual = db.value(QStringLiteral("SELECT ORA_SYSDATE()")).mid(2).toDouble();
    // The two clocks are read one after the other, so they can't be equal. One minute, as a
    // fraction of a day, leaves room for a slow run.
    QVERIFY(qAbs(actual - expected) < 60.0 / 86400.0);
}

void TestKorvaExt::sessionUser()
{
    ServerDb db(QStringLiteral(":memory:"), false);
    QCOMPARE(db.value(QStringLiteral("SELECT ORA_USER()")), QStringLiteral("t:KORVA"));
    // A connection starts with the user KORVA. A name set later comes back in capitals, accented
    // letters included.
    server::setSessionUser(db.handle(), QStringLiteral("joão"));
    QCOMPARE(db.value(QStringLiteral("SELECT ORA_USER()")), QStringLiteral("t:JOÃO"));
}

void TestKorvaExt::sessionCompany()
{
    ServerDb db(QStringLiteral(":memory:"), false);
    QCOMPARE(db.value(QStringLiteral("SELECT KORVA__PKG_KORVA__GET_EMPRESA()")),
             QStringLiteral("NULL"));
    // Procedures are called as functions that return NULL. The company is bound as the real 2.0
    // and read back as the integer 2.
    QCOMPARE(db.value(QStringLiteral("SELECT KORVA__PKG_KORVA__SET_EMPRESA(?1)"), {2.0}),
             QStringLiteral("NULL"));
    QCOMPARE(db.value(QStringLiteral("SELECT KORVA__PKG_KORVA__GET_EMPRESA()")),
             QStringLiteral("i:2"));
    QCOMPARE(db.value(QStringLiteral("SELECT KORVA__SET_NLS_PARAMETERS()")),
             QStringLiteral("NULL"));

    // A second connection in the same process must start without a company. Keeping the value in a
    // global variable would show up here.
    ServerDb other(QStringLiteral(":memory:"), false);
    QCOMPARE(other.value(QStringLiteral("SELECT KORVA__PKG_KORVA__GET_EMPRESA()")),
             QStringLiteral("NULL"));
}

void TestKorvaExt::sessionTableIsPerConnection()
{
    // Both connections open the same file. With :memory: each would have a database of its own,
    // and the rows would be apart whatever the table was. The directory is declared first so that
    // it is removed after both connections have closed.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("server.db"));
    ServerDb host(file);
    ServerDb library(file);
    host.exec(QStringLiteral("INSERT INTO KORVA__KORVA_SESSION VALUES ('*BDE*LANGUAGE', '2', 1)"));
    library.exec(
        QStringLiteral("INSERT INTO KORVA__KORVA_SESSION VALUES ('*BDE*USER NAME', 'x', 1)"));

    const QString select = QStringLiteral("SELECT NAME FROM KORVA__KORVA_SESSION "
                                          "WHERE NAME LIKE '*BDE*%' ORDER BY N_VALUE");
    QCOMPARE(host.rows(select), (QList<QStringList>{{QStringLiteral("t:*BDE*LANGUAGE")}}));
    QCOMPARE(library.rows(select), (QList<QStringList>{{QStringLiteral("t:*BDE*USER NAME")}}));

    // The delete matches the names used on both sides, so the host's row stays because it is out
    // of reach and not because the condition spares it.
    library.exec(QStringLiteral("DELETE FROM KORVA__KORVA_SESSION WHERE NAME LIKE '*BDE*%'"));
    QCOMPARE(host.value(QStringLiteral("SELECT COUNT(*) FROM KORVA__KORVA_SESSION")),
             QStringLiteral("i:1"));
}

void TestKorvaExt::rolePassword()
{
    const QString password = QStringLiteral("TESTROLEPASSWORD0123456789ABC");
    ServerDb db;
    // The role is set in lower case and opened in capitals below, so its name is compared without
    // regard to case.
    server::setRolePassword(db.handle(), QStringLiteral("korva_user"), password);
    const QString setRole = QStringLiteral("SELECT ORA_SET_ROLE(?1, ?2)");

    QCOMPARE(db.value(setRole, {QStringLiteral("KORVA_USER"), password}), QStringLiteral("NULL"));

    const QString wrong =
        db.value(setRole, {QStringLiteral("KORVA_USER"), QStringLiteral("WRONGPASSWORD")});
    QCOMPARE(wrong, QStringLiteral("error:ORA-01979: missing or invalid password for role "
                                   "'KORVA_USER'"));
    // Error texts end up in front of users and in logs, so the password that was tried must not be
    // repeated in them.
    QVERIFY(!wrong.contains(QStringLiteral("WRONGPASSWORD")));

    // A role that does not exist gives the same text as a wrong password, with the name that was
    // asked for.
    QCOMPARE(db.value(setRole, {QStringLiteral("OTHER_ROLE"), password}),
             QStringLiteral("error:ORA-01979: missing or invalid password for role "
                            "'OTHER_ROLE'"));
    // An invalid QVariant is bound as NULL. It must be refused like a wrong password and must not
    // lead to a NULL result, which here means success.
    QVERIFY(db.value(setRole, {QStringLiteral("KORVA_USER"), QVariant()})
                .startsWith(QStringLiteral("error:ORA-01979")));
    // Unlike the role's name, the password is case-sensitive.
    QVERIFY(db.value(setRole, {QStringLiteral("KORVA_USER"), password.toLower()})
                .startsWith(QStringLiteral("error:ORA-01979")));
}

void TestKorvaExt::rolePasswordIsStoredSaltedOnly()
{
    const QString password = QStringLiteral("TESTROLEPASSWORD0123456789ABC");
    ServerDb db;
    server::setRolePassword(db.handle(), QStringLiteral("ROLE_A"), password);
    // The same password for both roles is the point: if salts were missing or reused, the two
    // hashes below would be equal.
    server::setRolePassword(db.handle(), QStringLiteral("ROLE_B"), password);
    const QList<QStringList> rows =
        db.rows(QStringLiteral("SELECT ROLE_NAME, SALT, HASH FROM KORVA__ROLE_SENHA ORDER BY 1"));
    // Checked before the rows are indexed below, as a missing row would otherwise end the run
    // instead of failing the test.
    QCOMPARE(rows.size(), 2);
    for (const QStringList &row : rows) {
        for (const QString &column : row)
            QVERIFY(!column.contains(password));
    }
    QVERIFY(rows[0][1] != rows[1][1]);
    QVERIFY(rows[0][2] != rows[1][2]);
}

void TestKorvaExt::mensagemErro_data()
{
    // A QVariant and not a string, so that the last row can pass NULL.
    QTest::addColumn<QVariant>("error");
    QTest::addColumn<QString>("expected");

    QTest::newRow("unique key on the server")
        << QVariant(QStringLiteral("ORA-00001: unique constraint (KORVA_PCP.PK_INVENTARIO) "
                                   "violated"))
        << "t:Registro duplicado: já existe um registro com esta identificação.\n"
           "Verifique os dados informados.";
    QTest::newRow("child record found")
        << QVariant(QStringLiteral("ORA-02292: integrity constraint violated - child record "
                                   "found"))
        << "t:O registro não pode ser excluído: existem outros registros ligados a ele.";
    // The server's own text follows the translated line, without its code, because it names the
    // column that the user has to fill in.
    QTest::newRow("missing value keeps the column")
        << QVariant(QStringLiteral("ORA-01400: cannot insert NULL into (\"KORVA\".\"T\".\"C\")"))
        << "t:Campo obrigatório não informado.\ncannot insert NULL into (\"KORVA\".\"T\".\"C\")";
    // Codes raised by the application carry a text already written for the user, so the code is
    // removed and nothing is put in its place.
    QTest::newRow("application error shows its own text")
        << QVariant(QStringLiteral("ORA-20010: O inventário já foi finalizado."))
        << "t:O inventário já foi finalizado.";
    QTest::newRow("role password")
        << QVariant(QStringLiteral("ORA-01979: missing or invalid password for role "
                                   "'KORVA_USER'"))
        << "t:Senha inválida para o papel de acesso ao banco de dados.\n"
           "Contate o administrador do sistema.";
    QTest::newRow("missing table")
        << QVariant(QStringLiteral("ORA-00942: table or view does not exist: KORVA_PCP.X"))
        << "t:Tabela ou visão não encontrada no banco de dados.\n"
           "table or view does not exist: KORVA_PCP.X";
    // SQLite words its own constraint errors differently and gives no ORA code. They still have to
    // lead to the same message as ORA-00001.
    QTest::newRow("sqlite unique key")
        << QVariant(QStringLiteral("UNIQUE constraint failed: KORVA_PCP__INVENTARIO.ID"))
        << "t:Registro duplicado: já existe um registro com esta identificação.\n"
           "Verifique os dados informados.";
    // No message covers this code, so the text stays as it is and just the "ORA-12899: " in front
    // is dropped.
    QTest::newRow("unknown code loses its prefix")
        << QVariant(QStringLiteral("ORA-12899: value too large for column"))
        << "t:value too large for column";
    QTest::newRow("unknown text passes")
        << QVariant(QStringLiteral("algo inesperado")) << "t:algo inesperado";
    QTest::newRow("patterns are case-sensitive")
        << QVariant(QStringLiteral("unique constraint failed")) << "t:unique constraint failed";
    QTest::newRow("null") << QVariant() << "NULL";
}

void TestKorvaExt::mensagemErro()
{
    QFETCH(QVariant, error);
    QFETCH(QString, expected);
    ServerDb db;
    QCOMPARE(db.value(QStringLiteral("SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(?1)"), {error}),
             expected);
}

void TestKorvaExt::mensagemErroReadsItsTable()
{
    ServerDb db;
    // The second value is a LIKE pattern and the third the text to show. The same code has no
    // message in the cases above, so the result must come from this row, read after it was
    // inserted.
    db.exec(QStringLiteral("INSERT INTO KORVA__ERRO_MENSAGEM VALUES "
                           "(1, '%ORA-12899:%', 'Texto maior que o campo permite.')"));
    QCOMPARE(db.value(QStringLiteral("SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(?1)"),
                      {QStringLiteral("ORA-12899: value too large")}),
             QStringLiteral("t:Texto maior que o campo permite."));

    // Opened without the schema, the connection has no message to offer for a code that is
    // otherwise translated. The routine must then drop the prefix and go on, not fail on the
    // missing table.
    ServerDb bare(QStringLiteral(":memory:"), false);
    QCOMPARE(bare.value(QStringLiteral("SELECT KORVA__PKG_ERRO__MENSAGEM_ERRO(?1)"),
                        {QStringLiteral("ORA-00001: unique constraint violated")}),
             QStringLiteral("t:unique constraint violated"));
}

void TestKorvaExt::loadableModule()
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    // SQLite refuses to load extensions until this is switched on for the connection.
    QCOMPARE(sqlite3_enable_load_extension(db, 1), SQLITE_OK);
    char *error = nullptr;
    // No entry point is named, so SQLite looks for its default name and then for one derived from
    // the module's file name. Renaming the file can therefore break the loading.
    const int rc = sqlite3_load_extension(db, KORVA_EXT_MODULE, nullptr, &error);
    const QString message = QString::fromUtf8(error ? error : "");
    // The message belongs to SQLite's allocator and is copied before this call. Freeing a null
    // pointer does nothing, so success needs no separate branch.
    sqlite3_free(error);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));

    sqlite3_stmt *stmt = nullptr;
    // One query checks three things: accent folding, the default user, and that the module's LIKE
    // has replaced the built-in one, which would give 1.
    QCOMPARE(sqlite3_prepare_v2(db, "SELECT UPPER('ação'), ORA_USER(), 'A' LIKE 'a'", -1, &stmt,
                                nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
             QStringLiteral("AÇÃO"));
    QCOMPARE(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1))),
             QStringLiteral("KORVA"));
    QCOMPARE(sqlite3_column_int(stmt, 2), 0);
    // An open statement would make sqlite3_close() return SQLITE_BUSY.
    sqlite3_finalize(stmt);
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
}

namespace {

// The connection's functions ("name/arguments", names in lower case) and modules,
// sorted.
QStringList catalogue(sqlite3 *db)
{
    QStringList entries;
    // A function that takes a variable number of arguments is listed with a negative count, so a
    // change from fixed to variable shows up in the comparison too.
    for (const char *sql : {"SELECT name || '/' || narg FROM pragma_function_list",
                            "SELECT 'module ' || name FROM pragma_module_list"}) {
        sqlite3_stmt *stmt = nullptr;
        // The error text becomes the sole entry, so a failure here shows its reason in the
        // comparison of the lists.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return {QString::fromUtf8(sqlite3_errmsg(db))};
        while (sqlite3_step(stmt) == SQLITE_ROW)
            entries << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    }
    // SQLite can list the same name and argument count more than once. Repeats and the order of
    // registration say nothing about what can be called, so both are removed.
    entries.removeDuplicates();
    entries.sort();
    return entries;
}

} // namespace

void TestKorvaExt::loadableModuleRegistersWhatTheServerDoes()
{
    const ServerDb linked(QStringLiteral(":memory:"), false);

    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    QCOMPARE(sqlite3_enable_load_extension(db, 1), SQLITE_OK);
    QCOMPARE(sqlite3_load_extension(db, KORVA_EXT_MODULE, nullptr, nullptr), SQLITE_OK);
    // Read while the connection is open and kept as plain strings, so it can be compared after the
    // close.
    const QStringList loaded = catalogue(db);
    QCOMPARE(sqlite3_close(db), SQLITE_OK);

    // Two lists that failed in the same way would be equal. Looking for one known function and one
    // known module first makes sure that there is something to compare.
    QVERIFY(loaded.contains(QStringLiteral("korva__pkg_erro__mensagem_erro/1")));
    QVERIFY(
        loaded.contains(QStringLiteral("module KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR")));
    QCOMPARE(loaded, catalogue(linked.handle()));
}

// A function cannot be replaced while a statement runs; registering again then
// fails with the name of what could not be registered and SQLite's reason.
void TestKorvaExt::registrationFailureNamesWhatFailed()
{
    ServerDb db;
    sqlite3_stmt *running = nullptr;
    // Two rows are needed: after the first step the statement still has one to give and counts as
    // active.
    QCOMPARE(sqlite3_prepare_v2(db.handle(), "SELECT 1 UNION ALL SELECT 2", -1, &running, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(running), SQLITE_ROW);
    QString message;
    try {
        server::registerServer(db.handle());
    } catch (const std::runtime_error &e) {
        message = QString::fromUtf8(e.what());
    }
    // Finalized before the comparisons, which may return early, so that the connection can close.
    sqlite3_finalize(running);
    QCOMPARE(message, QStringLiteral("korva_ext: KORVA__SESSION_STATE: unable to delete/modify "
                                     "user-function due to active statements"));
    // The failed registration must leave the connection usable, with the functions it had before.
    QCOMPARE(db.value(QStringLiteral("SELECT ORA_USER()")), QStringLiteral("t:KORVA"));
}

// The balance is an eponymous table-valued function: its arguments are hidden
// columns a query may read.
void TestKorvaExt::balanceShowsItsArguments()
{
    ServerDb db;
    // Two boxes of product 1 entered warehouse 1 on day 45352, before the base date 45361.75, and
    // have not left. Both therefore count in inventory 10.
    db.exec(QStringLiteral(
        "INSERT INTO KORVA_FIS__EMPRESA VALUES (1, 'Empresa Um', NULL, NULL);"
        "INSERT INTO KORVA_MAT__ALMOXARIFADO VALUES (1, 'Câmara 1', 1);"
        "INSERT INTO KORVA_VEN__PRODUTO VALUES (1, 101, 501, 'PRODUTO UM', 'KG', NULL);"
        "INSERT INTO KORVA_PCP__INVENTARIO (ID_INVENTARIO, DATA, DATA_BASE_ESTOQUE, SITUACAO,"
        " CODIGO_ALMOXARIFADO) VALUES (10, 45362, 45361.75, 2, 1);"
        "INSERT INTO KORVA_PCP__INVENTARIO_PRODUTO VALUES (1001, 10, 1);"
        "INSERT INTO KORVA_PCP__LOTE_ENTRADA VALUES (1, 9001, 1, 1, 10.0, 45352, NULL, NULL),"
        " (2, 9002, 1, 1, 12.5, 45352, NULL, NULL);"));
    // The arguments come back as they were passed: the bound 10.0 as a real, the literal 0 as an
    // integer. The two boxes form one row, whose quantity is 2.
    QCOMPARE(db.rows(QStringLiteral("SELECT P_ID_INVENTARIO, P_MODO, SUM(QUANTIDADE_ESTOQUE)"
                                    " FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(?1, 0)"),
                     {10.0}),
             (QList<QStringList>{
                 {QStringLiteral("r:10"), QStringLiteral("i:0"), QStringLiteral("i:2")}}));
}

// The routines prepare statements of their own; none may outlive the call, or
// sqlite3_close() refuses to close the connection.
void TestKorvaExt::connectionClosesAfterTheRoutines()
{
    // A bare handle, because the result of sqlite3_close() is what the test is about.
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
    server::registerServer(db);
    server::createSchema(db);
    // The tables are almost empty, so the routines mostly find no record. That is the path on
    // which a routine leaves early and could forget to finalize its statement.
    const char *sql = R"sql(
        SELECT * FROM KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0);
        SELECT KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(1, 45361, 1),
               KORVA_MAT__CUSTO_MEDIO(1, 45361, 1),
               KORVA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA(1, 1, 45361),
               KORVA_MAT__F_VALOR_ULTIMA_ENTRADA(1, 45361, 1, 1),
               KORVA__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: x'),
               KORVA_FIS__PKG_CONTABILIZACAO__CONTABILIZA_DOCUMENTO(1, '1'),
               KORVA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA();
    )sql";
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    // This call is expected to fail, as no password has been set for the role, so its result is
    // not checked. What matters is that the error path leaves no statement behind either.
    sqlite3_exec(db, "SELECT ORA_SET_ROLE('KORVA_USER', 'x')", nullptr, nullptr, nullptr);
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
}

namespace {

// The statements prepared on the connection and not yet finalized.
int openStatements(sqlite3 *db)
{
    int count = 0;
    // SQLite keeps a list of the connection's statements. A null start gives the first one, and a
    // null result ends the walk.
    for (sqlite3_stmt *stmt = sqlite3_next_stmt(db, nullptr); stmt;
         stmt = sqlite3_next_stmt(db, stmt))
        ++count;
    return count;
}

} // namespace

// A value routine prepares its statement on its first call in a statement's
// run and uses it for the later rows, each with its own arguments; the run's
// end, or a reset midway, finalizes it.
void TestKorvaExt::valueRoutinesKeepTheirStatementForOneRun()
{
    ServerDb db;
    // The columns are product, warehouse, date and cost. Product 1 has two dates to choose
    // between, and product 3 has a cost in warehouse 2 alone.
    db.exec(QStringLiteral("INSERT INTO KORVA_PCP__CUSTO_PRODUTO VALUES (1, 1, 45000, 10.5),"
                           " (1, 1, 45100, 11), (2, 1, 45000, 20.25), (3, 2, 45000, 30)"));
    // The rows change one argument or another, so a value left bound from the row before would
    // show. For product 1, day 45050 finds the record of 45000 and day 45200 that of 45100, while
    // a null date and day 44000 find none.
    const char *sql = "SELECT p, KORVA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO(p, d, w) FROM"
                      " (SELECT 1 p, 45050 d, 1 w UNION ALL SELECT 2, 45050, 1"
                      "  UNION ALL SELECT 1, 45200, 1 UNION ALL SELECT 3, 45050, 1"
                      "  UNION ALL SELECT 3, 45050, 2 UNION ALL SELECT 1, NULL, 1"
                      "  UNION ALL SELECT 1, 44000, 1)";
    const auto text = [](const char *column) { return QString::fromLatin1(column); };
    QCOMPARE(db.rows(QString::fromLatin1(sql)), (QList<QStringList>{{text("i:1"), text("r:10.5")},
                                                                    {text("i:2"), text("r:20.25")},
                                                                    {text("i:1"), text("i:11")},
                                                                    {text("i:3"), text("NULL")},
                                                                    {text("i:3"), text("i:30")},
                                                                    {text("i:1"), text("NULL")},
                                                                    {text("i:1"), text("NULL")}}));
    QCOMPARE(openStatements(db.handle()), 0);

    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.handle(), sql, -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    // The second step proves that the statement is reused: a routine that prepared one per row and
    // kept it would make the count below 3.
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(openStatements(db.handle()), 2); // the caller and the routine's own
    sqlite3_reset(stmt);
    QCOMPARE(openStatements(db.handle()), 1);
    // Stepping after a reset starts the query again, so the routine has to prepare its statement
    // anew and give the first row's 10.5 once more.
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(sqlite3_column_double(stmt, 1), 10.5);
    sqlite3_finalize(stmt);
    QCOMPARE(openStatements(db.handle()), 0);
}

// The balance as the inner side of a join runs once per outer row on the same
// cursor; each run gives its own inventory's rows (in modo 1 also those of
// products without stock, wherever they fall), and a run left unfinished
// keeps nothing prepared once the caller ends.
void TestKorvaExt::balanceReadsAgainForEachOuterRow()
{
    ServerDb db;
    // For inventory 10, boxes 1 and 2 make 22.5 and box 6 stands apart under its own label. Box 5
    // left on day 45361, before the base date 45361.75, so product 2 keeps the 7.25 of box 3.
    // Product 3 is in the inventory but has no boxes.
    db.exec(QStringLiteral(
        "INSERT INTO KORVA_FIS__EMPRESA VALUES (1, 'Empresa Um', NULL, NULL);"
        "INSERT INTO KORVA_MAT__ALMOXARIFADO VALUES (1, 'Câmara 1', 1), (2, 'Câmara 2', 1);"
        "INSERT INTO KORVA_VEN__PRODUTO VALUES (1, 101, 501, 'PRODUTO UM', 'KG', NULL),"
        " (2, 102, 502, 'PRODUTO DOIS', 'KG', NULL);"
        "INSERT INTO KORVA_PCP__INVENTARIO (ID_INVENTARIO, DATA, DATA_BASE_ESTOQUE, SITUACAO,"
        " CODIGO_ALMOXARIFADO) VALUES (10, 45362, 45361.75, 2, 1), (11, 45362, 45361.75, 2, 2),"
        " (12, 45362, 45361.75, 2, 1);"
        "INSERT INTO KORVA_PCP__INVENTARIO_PRODUTO VALUES (1001, 10, 1), (1002, 10, 3),"
        " (1003, 10, 2), (1101, 11, 1), (1201, 12, 2);"
        "INSERT INTO KORVA_PCP__LOTE_ENTRADA VALUES (1, 9001, 1, 1, 10.0, 45352, NULL, NULL),"
        " (2, 9002, 1, 1, 12.5, 45352, NULL, NULL), (3, 9003, 2, 1, 7.25, 45352, NULL, NULL),"
        " (4, 9004, 1, 2, 3.5, 45352, NULL, NULL), (5, 9005, 2, 1, 1.75, 45352, 45361, NULL),"
        " (6, 9006, 1, 1, 0.5, 45352, NULL, 'UM ETIQUETA');"));
    // The inventory's number is passed from the outer table, which makes the function run again
    // for each inventory. The %1 stands for modo.
    const QString sql = QStringLiteral(
        "SELECT i.ID_INVENTARIO, b.ID_INVENTARIO_PRODUTO, b.DESCRICAO_PRODUTO, b.PESO_ESTOQUE,"
        "       b.QUANTIDADE_ESTOQUE"
        "  FROM KORVA_PCP__INVENTARIO i,"
        "       KORVA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(i.ID_INVENTARIO, %1) b"
        " ORDER BY 1, 2, 3");
    using Rows = QList<QStringList>;
    const auto row = [](const char *inventory, const char *product, const char *description,
                        const char *weight, const char *count) {
        return QStringList{QString::fromLatin1(inventory), QString::fromLatin1(product),
                           QString::fromUtf8(description), QString::fromLatin1(weight),
                           QString::fromLatin1(count)};
    };
    const Rows withStock{row("i:10", "i:1001", "t:PRODUTO UM", "r:22.5", "i:2"),
                         row("i:10", "i:1001", "t:UM ETIQUETA", "r:0.5", "i:1"),
                         row("i:10", "i:1003", "t:PRODUTO DOIS", "r:7.25", "i:1"),
                         row("i:11", "i:1101", "t:PRODUTO UM", "r:3.5", "i:1"),
                         row("i:12", "i:1201", "t:PRODUTO DOIS", "r:7.25", "i:1")};
    QCOMPARE(db.rows(sql.arg(0)), withStock);
    Rows every = withStock;
    every.insert(2, row("i:10", "i:1002", "NULL", "r:0", "i:0"));
    QCOMPARE(db.rows(sql.arg(1)), every);

    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.arg(1).toUtf8();
    QCOMPARE(sqlite3_prepare_v2(db.handle(), utf8.constData(), -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    sqlite3_reset(stmt);
    // The caller's own statement is still prepared after a reset, so one is the right count here.
    QCOMPARE(openStatements(db.handle()), 1);
    sqlite3_finalize(stmt);
    QCOMPARE(openStatements(db.handle()), 0);
}

QTEST_GUILESS_MAIN(TestKorvaExt)
#include "tst_korvaext.moc"
