#pragma once

// The statically linked server (library si_server): the C++ helpers that put
// the server objects of the KORVA schemas on an SQLite connection. The loadable
// module (korva_ext) offers only its C entry point, declared in korva_ext.h.

#include <QString>

#include <sqlite3.h>

namespace server {

// Registers the extension's functions, the balance table function and the
// per-connection session table on `db`. Throws std::runtime_error on failure.
void registerServer(sqlite3 *db);

// Creates every table and index of the server schemas and the built-in error
// message rows. Safe to run again on a database that already has them.
void createSchema(sqlite3 *db);

// Stores a fresh salt and the salted SHA-256 hash of `password` for `role`
// (upper-cased); the password itself is never stored.
void setRolePassword(sqlite3 *db, const QString &role, const QString &password);

// Sets the session user that USER (ORA_USER()) returns on this connection.
void setSessionUser(sqlite3 *db, const QString &user);

} // namespace server
