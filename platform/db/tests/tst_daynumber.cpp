/*
 * Checks the conversion between date-times and day numbers, where the whole part counts days from
 * 1899-12-30 and the fraction is the time of day. The table-driven tests set a time zone through
 * TimeZoneScope before they convert, since the results must be the same in whatever zone the
 * process runs. Separate tests cover rounding to the second, date-times taken from the local
 * clock, and input that has no valid counterpart.
 */
#include "db/daynumber.h"
#include "tests/support/timezonescope.h"

#include <QTest>

// Stored date-times are wall-clock values: the day number of a date and time
// of day, and back, must not move with the machine's zone, its summer time or
// the local mean time it kept in 1899.
class tst_DayNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wallClockRoundTrip_data();
    void wallClockRoundTrip();
    void fractionsToTheNearestSecond_data();
    void fractionsToTheNearestSecond();
    void localClockReadsAsItShows_data();
    void localClockReadsAsItShows();
    void outOfRange();
};

void tst_DayNumber::wallClockRoundTrip_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("days");
    // Negative day numbers still count forward within the day: 18:00 on the day before day zero is
    // -1 + 0.75 = -0.25, not -1.75.
    const struct
    {
        const char *name;
        QDate date;
        QTime time;
        double days;
    } cases[] = {
        {"day zero", QDate(1899, 12, 30), QTime(0, 0), 0.0},
        {"inventory day at midnight", QDate(2024, 3, 11), QTime(0, 0), 45362.0},
        {"noon", QDate(2024, 3, 10), QTime(12, 0), 45361.5},
        {"before day zero", QDate(1899, 12, 29), QTime(18, 0), -0.25},
        // 00:30 does not exist on São Paulo's clocks that day, nor 02:30 on
        // Berlin's: a stored value has no zone and keeps them.
        {"skipped by summer time in Brazil", QDate(2018, 11, 4), QTime(0, 30),
         43408.0 + 1.0 / 48.0},
        {"skipped by summer time in Europe", QDate(2026, 3, 29), QTime(2, 30),
         46110.0 + 2.5 / 24.0},
        {"repeated by the end of summer time", QDate(2019, 2, 16), QTime(23, 30),
         43512.0 + 23.5 / 24.0},
    };
    // Crosses each case with each zone, so a date skipped in one zone is also tried where it
    // exists.
    for (const char *zone : TimeZoneScope::testZones) {
        for (const auto &c : cases) {
            QTest::addRow("%s, %s", zone, c.name) << QByteArray(zone) << c.date << c.time << c.days;
        }
    }
}

void tst_DayNumber::wallClockRoundTrip()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(double, days);
    // Must be in place before the conversions below, which are to run under this zone.
    const TimeZoneScope inZone(zone);
    // QCOMPARE on doubles allows a relative difference of about 1e-12, which near day 45000 is
    // roughly 4 ms, well below the one-second resolution.
    QCOMPARE(db::toDayNumber(date, time), days);
    QCOMPARE(db::toDayNumber(db::wallClock(date, time)), days);
    const QDateTime back = db::fromDayNumber(days);
    QCOMPARE(back.date(), date);
    QCOMPARE(back.time(), time);
    QCOMPARE(back, db::wallClock(date, time));
}

void tst_DayNumber::fractionsToTheNearestSecond_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("expected");
    const double day = 45362.0; // 2024-03-11
    // dayOffset is for values that round up past midnight and so land on the next date.
    auto at = [](int h, int m, int s, int dayOffset = 0) {
        return db::wallClock(QDate(2024, 3, 11).addDays(dayOffset), QTime(h, m, s));
    };
    // 0.99998 * 86400 = 86398.27 seconds, which rounds to 86398; 0.99999 gives 86399.14 and so
    // 86399.
    QTest::newRow("0.99998 of a day is 23:59:58") << day + 0.99998 << at(23, 59, 58);
    QTest::newRow("0.99999 of a day is 23:59:59") << day + 0.99999 << at(23, 59, 59);
    QTest::newRow("a whole day less a second") << day + 86399.0 / 86400.0 << at(23, 59, 59);
    QTest::newRow("half a second rounds up") << day + 0.5 / 86400.0 << at(0, 0, 1);
    QTest::newRow("just under half a second rounds down") << day + 0.499 / 86400.0 << at(0, 0, 0);
    QTest::newRow("the last half second rounds to the next day")
        << day + 86399.5 / 86400.0 << at(0, 0, 0, 1);
    // The additions run left to right on top of 45362, so rounding error may keep the sum off
    // 45363; it must still read as the next midnight.
    QTest::newRow("a sum a hair under midnight") << day + 0.1 + 0.2 + 0.7 << at(0, 0, 0, 1);
    // Halves go away from zero here: -0.5 s becomes -1 s, the last second of 1899-12-29.
    QTest::newRow("half a second before day zero")
        << -0.5 / 86400.0 << db::wallClock(QDate(1899, 12, 29), QTime(23, 59, 59));
}

void tst_DayNumber::fractionsToTheNearestSecond()
{
    QFETCH(double, days);
    QFETCH(QDateTime, expected);
    const TimeZoneScope inZone("America/Sao_Paulo");
    QCOMPARE(db::fromDayNumber(days), expected);
}

void tst_DayNumber::localClockReadsAsItShows_data()
{
    QTest::addColumn<QByteArray>("zone");
    for (const char *zone : TimeZoneScope::testZones)
        QTest::newRow(zone) << QByteArray(zone);
}

// The machine's clock, QDateTime::currentDateTime() and the like, converts as
// the date and time it shows; milliseconds go to the nearest second.
void tst_DayNumber::localClockReadsAsItShows()
{
    QFETCH(QByteArray, zone);
    const TimeZoneScope inZone(zone);
    // Built after the zone is set, because a QDateTime without an explicit zone is read in the
    // process's current one.
    const QDateTime local(QDate(2024, 3, 11), QTime(0, 0));
    QCOMPARE(local.timeSpec(), Qt::LocalTime);
    QCOMPARE(db::toDayNumber(local), 45362.0);
    // 9:30:15.500 is 34215.5 seconds into the day and rounds up to 34216.
    QCOMPARE(db::toDayNumber(QDateTime(QDate(2024, 3, 11), QTime(9, 30, 15, 500))),
             45362.0 + (9 * 3600 + 30 * 60 + 16) / 86400.0);
    QCOMPARE(db::wallClock(local), db::wallClock(QDate(2024, 3, 11)));
}

void tst_DayNumber::outOfRange()
{
    // Values with no date, including a finite one too large for the calendar, come back as an
    // invalid QDateTime.
    QVERIFY(!db::fromDayNumber(qQNaN()).isValid());
    QVERIFY(!db::fromDayNumber(qInf()).isValid());
    QVERIFY(!db::fromDayNumber(1.0e12).isValid());
    // An invalid date-time gives the same number as day zero, so a caller that must tell them
    // apart has to test validity first.
    QCOMPARE(db::toDayNumber(QDateTime()), 0.0);
    QVERIFY(!db::wallClock(QDate()).isValid());
}

QTEST_GUILESS_MAIN(tst_DayNumber)
#include "tst_daynumber.moc"
