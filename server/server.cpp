/*
 * Registers the extension on an SQLite connection and stores role passwords and the session user
 * through it. registerServer has to run before setSessionUser, which calls an SQL function that
 * the registration supplies; setRolePassword needs its table to exist. Failures leave as
 * std::runtime_error.
 */
#include "server/server.h"

#include "ext/korva_ext_p.h"
#include "server/ext/korva_ext.h"

#include <QRandomGenerator>

#include <stdexcept>
#include <string>

namespace server {

namespace {

[[noreturn]] void throwError(sqlite3 *db, const char *what)
{
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

void registerServer(sqlite3 *db)
{
    char *error = nullptr;
    if (sqlite3_korvaext_init(db, &error, nullptr) != SQLITE_OK) {
        // The message is copied before sqlite3_free, so the exception holds no pointer into freed
        // memory.
        const std::string message = error ? error : "korva_ext: registration failed";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void setRolePassword(sqlite3 *db, const QString &role, const QString &password)
{
    quint32 saltWords[4];
    QRandomGenerator::system()->fillRange(saltWords);
    // Four 32-bit words are 16 random bytes, kept as 32 hex digits. The hash is taken over this
    // text, so a password check has to pass the stored digits, not the raw bytes.
    const QByteArray salt =
        QByteArray(reinterpret_cast<const char *>(saltWords), sizeof saltWords).toHex();
    const QByteArray hash = ext::rolePasswordHash(salt, password.toUtf8());
    const QByteArray name = role.trimmed().toUpper().toUtf8();

    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO KORVA__ROLE_SENHA (ROLE_NAME, SALT, HASH)"
                           " VALUES (?1, ?2, ?3)",
                           -1, &stmt, nullptr) != SQLITE_OK)
        throwError(db, "role password");
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, salt.constData(), int(salt.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 3, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    // Finalized before the result is tested, so the failing path releases the statement too.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throwError(db, "role password");
}

void setSessionUser(sqlite3 *db, const QString &user)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT ORA_SET_USER(?1)", -1, &stmt, nullptr) != SQLITE_OK)
        throwError(db, "session user");
    const QByteArray name = user.toUtf8();
    sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    // Selecting one function call yields a row, so success here is SQLITE_ROW, not SQLITE_DONE.
    if (rc != SQLITE_ROW)
        throwError(db, "session user");
}

} // namespace server
