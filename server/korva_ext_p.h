#pragma once

// Pieces shared by the extension and the helpers of the static server library.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>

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

} // namespace server::detail
