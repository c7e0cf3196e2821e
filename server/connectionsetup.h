#pragma once

// The server on the database layer's SQLite back end: one set-up for every
// connection that is to answer as the server, whoever opens it.

#include <QStringList>

struct sqlite3;

namespace server {

// Loads the server objects on `db` and, when `params` (name=value lines) has
// a non-empty "USER NAME", makes it the session user. Throws
// std::runtime_error on failure.
void setUpConnection(sqlite3 *db, const QStringList &params = {});

// The schemas whose objects the server holds, upper-case.
QStringList schemas();

// Registers the SQLite back end with this set-up and the schema list; the
// programs and the tests call it before a database connects or adopts a
// handle. Calling it again is harmless.
void registerSqliteBackEnd();

} // namespace server
