#pragma once

// The server objects of the KORVA schemas on SQLite. See korva_ext.cpp for
// what the extension registers on a connection and how to load it.

#include <sqlite3.h>

#if defined(_WIN32)
#define KORVA_EXT_EXPORT __declspec(dllexport)
#else
#define KORVA_EXT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Entry point of the extension: registers the functions, the balance table
// function and the per-connection session table on `db`.
KORVA_EXT_EXPORT int sqlite3_korvaext_init(sqlite3 *db, char **pzErrMsg,
                                           const sqlite3_api_routines *pApi);

#ifdef __cplusplus
}

#include <QString>

// Helpers of the statically linked server (library korva_server); the loadable
// module provides only the entry point above.
namespace server {

// Runs the extension's entry point on `db`. Throws std::runtime_error on failure.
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
#endif
