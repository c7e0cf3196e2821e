#pragma once

// Pieces shared by the extension and the helpers of the static server library.

#include <QByteArray>
#include <QCryptographicHash>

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

} // namespace server::detail
