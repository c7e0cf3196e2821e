/*
 * Writes a date and a time as text by walking a display format from left to right. Each pass of
 * the loop takes one quoted piece, one run of the same letter or one single character, appends its
 * text and moves the position past it. The length of a run picks the form of a value, and a flag
 * remembers an hour so that a following m can be told from a month. plain() is built on format()
 * and hands it the same settings for both the date and the time.
 */
#include "regional/datetimetext.h"

namespace regional {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString DateTimeText::format(QDate date, QTime time, const QString &displayFormat,
                             const RegionalSettings &settings)
{
    QString result;
    // Set by an hour and cleared by the other date and time letters, while separators, quotes and
    // other characters leave it alone. In dd/mm/yyyy hh:mm the first mm is therefore the month and
    // the second the minutes.
    bool afterHour = false;
    qsizetype i = 0;
    const qsizetype size = displayFormat.size();
    auto runLength = [&](QChar c) {
        qsizetype n = 0;
        while (i + n < size && displayFormat.at(i + n).toLower() == c)
            ++n;
        return n;
    };
    while (i < size) {
        const QChar c = displayFormat.at(i).toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = displayFormat.indexOf(displayFormat.at(i), i + 1);
            // Without a closing quote of the same kind the rest of the format is copied, and i
            // ends past size, which stops the loop.
            const qsizetype stop = close < 0 ? size : close;
            result += displayFormat.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('d')) {
            const qsizetype n = runLength(c);
            result += n >= 2 ? twoDigits(date.day()) : QString::number(date.day());
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('m')) {
            const qsizetype n = runLength(c);
            if (afterHour && n <= 2)
                result += n == 2 ? twoDigits(time.minute()) : QString::number(time.minute());
            else if (n >= 3)
                result += settings.locale().monthName(date.month(), n >= 4 ? QLocale::LongFormat
                                                                           : QLocale::ShortFormat);
            else
                result += n == 2 ? twoDigits(date.month()) : QString::number(date.month());
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('y')) {
            const qsizetype n = runLength(c);
            // For the year 2026, y and yy give 26, and three or more letters give 2026.
            result += n <= 2 ? twoDigits(date.year() % 100)
                             : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('h')) {
            const qsizetype n = runLength(c);
            result += n >= 2 ? twoDigits(time.hour()) : QString::number(time.hour());
            i += n;
            afterHour = true;
        } else if (c == QLatin1Char('n') || c == QLatin1Char('s')) {
            const qsizetype n = runLength(c);
            const int part = c == QLatin1Char('n') ? time.minute() : time.second();
            result += n >= 2 ? twoDigits(part) : QString::number(part);
            i += n;
            afterHour = false;
        } else if (c == QLatin1Char('/')) {
            result += settings.dateSeparator();
            ++i;
        } else if (c == QLatin1Char(':')) {
            result += settings.timeSeparator();
            ++i;
        } else {
            result += displayFormat.at(i);
            ++i;
        }
    }
    return result;
}

QString DateTimeText::plain(QDate date, QTime time, const RegionalSettings &settings)
{
    QString text = format(date, time, settings.shortDateFormat(), settings);
    // The colons in this format pass through format() too, so they become the regional time
    // separator.
    if (time.isValid() && time != QTime(0, 0))
        text += QLatin1Char(' ') + format(date, time, QStringLiteral("hh:nn:ss"), settings);
    return text;
}

} // namespace regional
