#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace db {

// Stored date-times are wall-clock values with no zone: a calendar date and a
// time of day, read and written as they are, whatever the machine's zone.
//
// On the server they are day numbers (the DATE type): whole days since
// 1899-12-30 00:00, the time of day as the fraction, in whole seconds. The
// day number line is continuous: -0.25 is 1899-12-29 18:00.
//
// In memory they travel as a QDateTime with the Qt::UTC spec, used purely as a
// carrier for date() and time(): no offset or summer time ever applies to it,
// so a time that a local clock skips (00:30 on a day summer time starts) still
// round-trips. Make one with wallClock(); never give a stored value the local
// spec. Reading a QDateTime of any spec takes its date() and time() as they
// read, so the local clock, QDateTime::currentDateTime(), converts as what the
// machine's clock shows.
//
// The client's database layer and the embedded server both convert through
// these functions, so a value reads back as it was written on either side.

// The carrier of a wall-clock value (invalid when the date is).
QDateTime wallClock(QDate date, QTime time = QTime(0, 0));
// The date and time of `dateTime` as they read, in a carrier.
QDateTime wallClock(const QDateTime &dateTime);

// The day number of a date and time of day, to the nearest second (half a
// second rounds up). An invalid date gives day 0; an invalid time, midnight.
double toDayNumber(QDate date, QTime time);
double toDayNumber(const QDateTime &dateTime);

// The wall-clock value of a day number, to the nearest second (half a second
// away from zero). Invalid when the number is not finite or lies beyond the
// calendar.
QDateTime fromDayNumber(double days);

} // namespace db
