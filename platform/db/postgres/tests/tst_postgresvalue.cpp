/*
 * Checks the two directions of the PostgreSQL value conversion: value::parseTimestamp turns the
 * server's text into a QDateTime, and value::encode turns a QVariant into a null flag, a type and
 * the text to bind. Each check is a pair of slots, one filling a table of named rows and one run
 * once per row. Nothing here needs a connection, since the server's text is given as literals.
 */
#include "../postgresvalue_p.h"
#include "db/daynumber.h"

#include <QTest>

using namespace db;
using namespace db::postgres;

// The server's text of date-times and the text values are bound as: wall
// clock as written, whole seconds, no zone.
class tst_PostgresValue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a slot with its table by name, so the _data suffix has to follow any renaming.
    void timestampsAsTheServerWritesThem_data();
    void timestampsAsTheServerWritesThem();
    void boundValues_data();
    void boundValues();
};

void tst_PostgresValue::timestampsAsTheServerWritesThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("date only") << QByteArray("2026-12-15") << wallClock(QDate(2026, 12, 15));
    QTest::newRow("date and time")
        << QByteArray("2018-11-04 00:30:00") << wallClock(QDate(2018, 11, 4), QTime(0, 30));
    QTest::newRow("fraction under half a second drops")
        << QByteArray("2026-12-15 08:00:00.499999") << wallClock(QDate(2026, 12, 15), QTime(8, 0));
    // The carry runs through second, day and year: 23:59:59.5 on 31 December 2026 becomes midnight
    // of 1 January 2027.
    QTest::newRow("half a second rounds up across midnight")
        << QByteArray("2026-12-31 23:59:59.5") << wallClock(QDate(2027, 1, 1));
    QTest::newRow("zone offset is dropped, the wall clock kept")
        << QByteArray("2019-02-16 23:30:00-02") << wallClock(QDate(2019, 2, 16), QTime(23, 30));
    QTest::newRow("offset with minutes")
        << QByteArray("2026-12-15 08:00:00+05:30") << wallClock(QDate(2026, 12, 15), QTime(8, 0));
    // QDate has no year zero, so year -44 is 44 BC.
    QTest::newRow("before the common era")
        << QByteArray("0044-03-15 12:00:00 BC") << wallClock(QDate(-44, 3, 15), QTime(12, 0));
    QTest::newRow("infinity has no wall clock") << QByteArray("infinity") << QDateTime();
    QTest::newRow("another date style") << QByteArray("15/12/2026 08:00:00") << QDateTime();
    QTest::newRow("no such day") << QByteArray("2026-02-30") << QDateTime();
}

void tst_PostgresValue::timestampsAsTheServerWritesThem()
{
    QFETCH(QByteArray, text);
    QFETCH(QDateTime, expected);
    const QDateTime got = value::parseTimestamp(text);
    // Validity is compared first, so a row expecting an invalid date-time ends here and the value
    // checks run only for real dates.
    QCOMPARE(got.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(got, expected);
        // QDateTime equality compares instants, so an equal value could still carry another time
        // spec; this pins it to UTC.
        QCOMPARE(got.timeSpec(), Qt::UTC);
    }
}

void tst_PostgresValue::boundValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("null");
    QTest::addColumn<unsigned>("type");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("NULL") << QVariant() << true << unsigned(value::Unknown) << QByteArray();
    QTest::newRow("empty string is NULL")
        << QVariant(QStringLiteral("")) << true << unsigned(value::Unknown) << QByteArray();
    QTest::newRow("string, typed by the server")
        << QVariant(QStringLiteral("Ação")) << false << unsigned(value::Unknown)
        << QStringLiteral("Ação").toUtf8();
    QTest::newRow("float as its shortest decimal")
        << QVariant(0.1) << false << unsigned(value::Numeric) << QByteArray("0.1");
    QTest::newRow("float with many digits")
        << QVariant(1234567.891) << false << unsigned(value::Numeric) << QByteArray("1234567.891");
    // The magnitude is 2^53 + 1, which a double cannot hold: a detour through floating point would
    // end in 992.
    QTest::newRow("integer as a decimal")
        << QVariant::fromValue<qint64>(-9007199254740993LL) << false << unsigned(value::Numeric)
        << QByteArray("-9007199254740993");
    // Binding drops the 400 ms from the text.
    QTest::newRow("date-time without zone, whole seconds")
        << QVariant(wallClock(QDate(2019, 2, 16), QTime(23, 30, 0, 400))) << false
        << unsigned(value::Timestamp) << QByteArray("2019-02-16 23:30:00");
    QTest::newRow("local date-time as it reads")
        << QVariant(QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::LocalTime)) << false
        << unsigned(value::Timestamp) << QByteArray("2026-07-15 12:00:00");
    QTest::newRow("year before the common era")
        << QVariant(wallClock(QDate(-44, 3, 15))) << false << unsigned(value::Timestamp)
        << QByteArray("0044-03-15 00:00:00 BC");
}

void tst_PostgresValue::boundValues()
{
    QFETCH(QVariant, value);
    QFETCH(bool, null);
    QFETCH(unsigned, type);
    QFETCH(QByteArray, text);
    const value::Encoded e = value::encode(value);
    QCOMPARE(e.null, null);
    QCOMPARE(e.type, type);
    QCOMPARE(e.text, text);
}

// Runs on a QCoreApplication, without a display. The moc file is included below because the
// Q_OBJECT class lives in a .cpp.
QTEST_GUILESS_MAIN(tst_PostgresValue)
#include "tst_postgresvalue.moc"
