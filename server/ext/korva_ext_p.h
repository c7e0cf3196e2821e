#pragma once

// Pieces shared by the extension and the C++ helpers of the static server
// library (server.cpp); plain Qt, no SQLite.

#include <QByteArray>
#include <QCryptographicHash>

#include <charconv>
#include <cmath>

namespace server::ext {

// Salted hash of a role password as KORVA__ROLE_SENHA stores it: hex SHA-256 of
// the salt's bytes followed by the password's UTF-8 bytes.
inline QByteArray rolePasswordHash(const QByteArray &salt, const QByteArray &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password);
    return hash.result().toHex();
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

} // namespace server::ext
