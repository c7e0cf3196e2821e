/*
 * Translates values in both directions between QVariant and the text PostgreSQL sends and
 * receives. On the way out encode() picks a type OID and writes the text, leaving date-times to
 * formatTimestamp(). On the way back fieldType() maps a column's OID to a FieldType, and decode()
 * reads the text by that type, leaving date-times to parseTimestamp(). The two timestamp functions
 * round alike, half a second up, so a value keeps its second in either direction. No state is kept
 * between calls.
 */
#include "postgresvalue_p.h"

#include "db/daynumber.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <stdexcept>

namespace db::postgres::value {

Encoded encode(const QVariant &v)
{
    // Starts out as NULL of type Unknown, so each early return below sends a NULL whose type the
    // server infers.
    Encoded e;
    if (v.isNull())
        return e;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        if (s.isEmpty())
            return e; // the server stores no empty strings
        e.type = Unknown;
        e.text = s.toUtf8();
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid())
            return e;
        e.type = Timestamp;
        e.text = formatTimestamp(dt);
        break;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
        e.type = Numeric;
        e.text = QByteArray::number(v.toLongLong());
        break;
    // Needs its own branch: 18446744073709551615 does not fit the signed conversion above.
    case QMetaType::ULongLong:
        e.type = Numeric;
        e.text = QByteArray::number(v.toULongLong());
        break;
    // Other types pass only if QVariant can turn them into a double.
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("unsupported value type");
        if (!std::isfinite(d))
            throw std::invalid_argument("not a finite number");
        e.type = Numeric;
        // The shortest text that reads back as the same double: the decimal
        // the caller wrote.
        e.text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    }
    e.null = false;
    return e;
}

// An OID without a case here reads as String, so an unfamiliar type still arrives as the server's
// own text.
FieldType fieldType(unsigned oid)
{
    switch (oid) {
    case Numeric:
    case Float4:
    case Float8:
        return FieldType::Float;
    case Int2:
    case Int4:
    case Int8:
    case Oid_:
    case Bool:
        return FieldType::Integer;
    case Date:
    case Timestamp:
    case TimestampTz:
        return FieldType::DateTime;
    default:
        return FieldType::String;
    }
}

QVariant decode(const QByteArray &text, FieldType type)
{
    if (text.isEmpty())
        return {};
    switch (type) {
    case FieldType::Float: {
        bool ok = false;
        const double d = text.toDouble(&ok);
        if (!ok)
            throw std::invalid_argument("not a number");
        return d;
    }
    case FieldType::Integer: {
        // The server writes a boolean as t or f, which toLongLong() would reject; they become 1
        // and 0.
        if (text == "t" || text == "f")
            return QVariant::fromValue<qint64>(text == "t" ? 1 : 0);
        bool ok = false;
        const qint64 n = text.toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument("not an integer");
        return QVariant::fromValue(n);
    }
    case FieldType::DateTime: {
        const QDateTime dt = parseTimestamp(text);
        if (!dt.isValid())
            throw std::invalid_argument("not a date-time with a wall-clock reading");
        return dt;
    }
    default:
        return QString::fromUtf8(text);
    }
}

// The offset group captures nothing, so "2018-11-04 00:30:00.5-03" gives 00:30:00, then 00:30:01
// after rounding, and the -03 has no effect. A text without a time part reads as midnight.
QDateTime parseTimestamp(const QByteArray &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4,})-(\\d{2})-(\\d{2})"
                       "(?: (\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?)?"
                       "(?:[+-]\\d{2}(?::\\d{2}(?::\\d{2})?)?)?"
                       "( BC)?$"));
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return {};
    int year = m.capturedView(1).toInt();
    if (m.hasCaptured(8))
        year = -year; // 1 BC is year -1 in QDate, which has no year 0
    const QDate date(year, m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!date.isValid())
        return {};
    if (!m.hasCaptured(4))
        return wallClock(date);
    const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                     m.capturedView(6).toInt());
    if (!time.isValid())
        return {};
    // The first digit of the fraction decides: .499999 stays, .5 adds a second. addSecs() carries
    // into the next minute, day or year where needed.
    QDateTime result = wallClock(date, time);
    // Whole seconds, half a second up, as the server's DATE keeps them.
    if (m.hasCaptured(7) && m.capturedView(7).at(0) >= u'5')
        result = result.addSecs(1);
    return result;
}

// Writes 2026-12-31 23:59:59.500 as "2027-01-01 00:00:00", and noon on 15 March of year -44 as
// "0044-03-15 12:00:00 BC". An invalid time is written as midnight.
QByteArray formatTimestamp(const QDateTime &dateTime)
{
    QDate date = dateTime.date();
    QTime time = dateTime.time();
    // The date is taken from the sum as well, since the added second can cross midnight. The
    // milliseconds left over are not written.
    if (time.isValid() && time.msec() >= 500) {
        const QDateTime next = wallClock(date, time).addSecs(1);
        date = next.date();
        time = next.time();
    }
    const int year = date.year();
    QByteArray out = QByteArray::number(std::abs(year)).rightJustified(4, '0');
    out += '-' + QByteArray::number(date.month()).rightJustified(2, '0');
    out += '-' + QByteArray::number(date.day()).rightJustified(2, '0');
    const QTime t = time.isValid() ? time : QTime(0, 0);
    out += ' ' + QByteArray::number(t.hour()).rightJustified(2, '0');
    out += ':' + QByteArray::number(t.minute()).rightJustified(2, '0');
    out += ':' + QByteArray::number(t.second()).rightJustified(2, '0');
    if (year < 0)
        out += " BC";
    return out;
}

} // namespace db::postgres::value
