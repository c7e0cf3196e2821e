#pragma once

// The server on the database layer's SQLite back end: one set-up for every
// connection that is to answer as the server, whoever opens it.

#include <QString>
#include <QStringList>

struct sqlite3;

namespace server {

// Loads the server objects on `db` and, when `params` (name=value lines) has
// a non-empty "USER NAME", makes it the session user. Throws
// std::runtime_error on failure.
void setUpConnection(sqlite3 *db, const QStringList &params = {});

// Checks that the database open on `db` holds the server's tables: a SQLite
// database of some other program is refused before anything runs on it.
// Throws db::DbError naming `file`, in the user's language.
void checkServerDatabase(sqlite3 *db, const QString &file);

// Opens the existing database file `file` as every connection to the server
// is opened (db::sqlite::openDatabaseFile), checks it with
// checkServerDatabase() and sets it up with setUpConnection(). Throws
// db::DbError naming the file when it is no database of the server's; the
// handle is then closed.
sqlite3 *openServerDatabase(const QString &file, const QStringList &params = {});

// The schemas whose objects the server holds, upper-case.
QStringList schemas();

// Registers the SQLite back end with this set-up (after the check of
// checkServerDatabase()) and the schema list; the
// programs and the tests call it before a database connects or adopts a
// handle. Calling it again is harmless.
void registerSqliteBackEnd();

} // namespace server
