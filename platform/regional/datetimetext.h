#pragma once

#include "regional/regionalsettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace regional {

// Dates and times as text in display formats: d, dd, m, mm, mmm, mmmm, yy,
// yyyy, h, hh, n, nn, s, ss; m or mm right after an hour stands for minutes.
// '/' and ':' are replaced by the regional date and time separators; text in
// quotes is copied. Month names are the regional locale's.
class DateTimeText
{
public:
    static QString format(QDate date, QTime time, const QString &displayFormat,
                          const RegionalSettings &settings = RegionalSettings::current());
    static QString format(const QDateTime &value, const QString &displayFormat,
                          const RegionalSettings &settings = RegionalSettings::current())
    {
        return format(value.date(), value.time(), displayFormat, settings);
    }

    // A date and time without a format of its own: the short date format,
    // followed by the time as hh:nn:ss unless it is midnight.
    static QString plain(QDate date, QTime time,
                         const RegionalSettings &settings = RegionalSettings::current());
    static QString plain(const QDateTime &value,
                         const RegionalSettings &settings = RegionalSettings::current())
    {
        return plain(value.date(), value.time(), settings);
    }
};

} // namespace regional
