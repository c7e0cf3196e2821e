/*
 * Turns values into the text that reports and grids show. format() settles null values and empty
 * formats first, then goes by the type the variant holds: dates and times pass to
 * regional::DateTimeText, numbers and numeric text to formatNumber(), the rest to plainText().
 * Number formats are parsed once and shared through a small cache under a lock.
 */
#include "report/displayformat.h"

#include "base/boundedcache.h"
#include "regional/datetimetext.h"
#include "report/numberformat.h"

#include <QLocale>
#include <QMutex>

namespace report {

namespace {

// A report formats every value of a column with the same few formats: the
// ones used last are kept. Elements that print many values keep their own
// NumberFormat; this cache serves the others (grids, single values), from any
// thread.
NumberFormat numberFormat(const QString &displayFormat)
{
    static QMutex mutex;
    static base::BoundedCache<QString, NumberFormat> known(16, 64 * 1024);
    // Held until the copy is returned: find() gives a pointer into the cache, which an insert from
    // another thread could invalidate.
    const QMutexLocker lock(&mutex);
    if (const NumberFormat *format = known.find(displayFormat))
        return *format;
    NumberFormat format(displayFormat);
    known.insert(displayFormat, format, 64 + 2 * displayFormat.size());
    return format;
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &displayFormat,
                                    const RegionalSettings &settings)
{
    return numberFormat(displayFormat).format(value, settings);
}

QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &displayFormat,
                                      const RegionalSettings &settings)
{
    return regional::DateTimeText::format(value, displayFormat, settings);
}

QString DisplayFormat::plainText(const QVariant &value, const RegionalSettings &settings)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // The shortest digits that read back as the same double, without an exponent: 0.1 gives
        // 0.1. QString::number writes a point in every locale, so the regional separator is put in
        // afterwards.
        QString text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        text.replace(QLatin1Char('.'), settings.decimalSeparator());
        return text;
    }
    case QMetaType::QDate:
        return regional::DateTimeText::plain(value.toDate(), QTime(0, 0), settings);
    case QMetaType::QDateTime:
        return regional::DateTimeText::plain(value.toDateTime(), settings);
    default:
        return value.toString();
    }
}

QString DisplayFormat::format(const QVariant &value, const QString &displayFormat,
                              const RegionalSettings &settings)
{
    if (value.isNull())
        return {};
    if (displayFormat.isEmpty())
        return plainText(value, settings);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return regional::DateTimeText::format(value.toDate(), QTime(0, 0), displayFormat, settings);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), displayFormat, settings);
    case QMetaType::QTime:
        // A time carries no date, so a fixed one goes with it; a format with yyyy would show 1899.
        return regional::DateTimeText::format(QDate(1899, 12, 30), value.toTime(), displayFormat,
                                              settings);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        // Trimming serves the parse alone: " 12.5 " is formatted as 12.5, while "abc" comes back
        // unchanged, blanks included.
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? formatNumber(number, displayFormat, settings) : value.toString();
    }
    default: {
        bool ok = false;
        // Integers and other types that convert to a number take the format; what does not convert
        // is shown plainly.
        const double number = value.toDouble(&ok);
        return ok ? formatNumber(number, displayFormat, settings) : plainText(value, settings);
    }
    }
}

} // namespace report
