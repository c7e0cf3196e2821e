#pragma once

// Pieces shared by the extension and the helpers of the static server library.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>

#include <charconv>
#include <cmath>

namespace server::detail {

// Salted hash of a role password as KORVA__ROLE_SENHA stores it: hex SHA-256 of
// the salt's bytes followed by the password's UTF-8 bytes.
inline QByteArray rolePasswordHash(const QByteArray &salt, const QByteArray &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password);
    return hash.result().toHex();
}

// Day number of the server's DATE type: days since 1899-12-30 00:00, the time of
// day (whole seconds, as the server keeps them) as the fraction.
inline double dayNumber(const QDateTime &dateTime)
{
    const qint64 days = QDate(1899, 12, 30).daysTo(dateTime.date());
    const int seconds = dateTime.time().msecsSinceStartOfDay() / 1000;
    return double(days) + double(seconds) / 86400.0;
}

// A number as the server writes it in text: integral values without a
// fraction, others as the shortest decimal that reads back the same value,
// without a zero before the point (0.5 is ".5", -0.25 is "-.25").
inline QByteArray numberText(double d)
{
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e18)
        return QByteArray::number(qint64(d));
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
    QByteArray text(buf, int(r.ptr - buf));
    if (text.startsWith("0."))
        text.remove(0, 1);
    else if (text.startsWith("-0."))
        text.remove(1, 1);
    return text;
}

} // namespace server::detail
