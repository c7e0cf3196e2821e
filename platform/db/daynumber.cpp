#include "db/daynumber.h"

#include <cmath>
#include <cstdlib>

namespace db {

namespace {

constexpr qint64 kSecondsPerDay = 86400;

QDate dayZero()
{
    return QDate(1899, 12, 30);
}

// Whole seconds, half a second away from zero.
qint64 roundToSeconds(qint64 msecs)
{
    const qint64 magnitude = (std::llabs(msecs) + 500) / 1000;
    return msecs < 0 ? -magnitude : magnitude;
}

// Floor division and its non-negative remainder.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

QDateTime wallClock(QDate date, QTime time)
{
    if (!date.isValid())
        return {};
    return QDateTime(date, time.isValid() ? time : QTime(0, 0), Qt::UTC);
}

QDateTime wallClock(const QDateTime &dateTime)
{
    return wallClock(dateTime.date(), dateTime.time());
}

double toDayNumber(QDate date, QTime time)
{
    if (!date.isValid())
        return 0.0;
    const qint64 seconds = time.isValid() ? roundToSeconds(qint64(time.msecsSinceStartOfDay())) : 0;
    return double(dayZero().daysTo(date)) + double(seconds) / double(kSecondsPerDay);
}

double toDayNumber(const QDateTime &dateTime)
{
    return toDayNumber(dateTime.date(), dateTime.time());
}

QDateTime fromDayNumber(double days)
{
    // Beyond a few million years QDate has no days, and llround no range.
    if (!std::isfinite(days) || std::fabs(days) > 1.0e9)
        return {};
    // To the millisecond first: day fractions such as 0.99998 or half a
    // second are not exact in binary, and the noise must not decide the second.
    const qint64 msecs = std::llround(days * double(kSecondsPerDay) * 1000.0);
    const qint64 seconds = roundToSeconds(msecs);
    const qint64 wholeDays = floorDiv(seconds, kSecondsPerDay);
    const qint64 secondOfDay = seconds - wholeDays * kSecondsPerDay;
    return wallClock(dayZero().addDays(wholeDays),
                     QTime::fromMSecsSinceStartOfDay(int(secondOfDay * 1000)));
}

} // namespace db
