#pragma once

#include "regional/regionalsettings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace report {

// Display formats of report texts and grids.
//
// Numbers: up to three sections separated by ';' (positive;negative;zero).
// '0' is a digit always shown, '#' a digit shown when significant, ',' asks
// for thousands grouping, '.' marks the decimals; text in single or double
// quotes is copied without them, other characters as they are. An empty
// negative or zero section stands for the positive one.
// Rounding is half away from zero on the value as written in decimal. Without
// a negative section a minus sign is put in front; a negative value that
// rounds to zero shows without a sign.
//
// Dates and times: d, dd, m, mm, mmm, mmmm, yy, yyyy, h, hh, n, nn, s, ss;
// m or mm right after an hour stands for minutes. '/' and ':' are replaced by
// the regional date and time separators; text in quotes is copied.
//
// An empty format shows the value plainly; NULL shows as empty text.
class DisplayFormat
{
public:
    static QString format(const QVariant &value, const QString &displayFormat,
                          const RegionalSettings &settings = RegionalSettings::current());
    static QString formatNumber(double value, const QString &displayFormat,
                                const RegionalSettings &settings = RegionalSettings::current());
    static QString formatDateTime(const QDateTime &value, const QString &displayFormat,
                                  const RegionalSettings &settings = RegionalSettings::current());
    static QString plainText(const QVariant &value,
                             const RegionalSettings &settings = RegionalSettings::current());
};

} // namespace report
