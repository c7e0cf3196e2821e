#pragma once

// The server on the database layer's PostgreSQL back end (library
// si_server_postgres): installing the server objects of the KORVA schemas into
// a PostgreSQL database, the demo plant written there, and the set-up every
// connection that is to answer as the server gets.

#include <QString>
#include <QStringList>

#include "server/demodata.h"

typedef struct pg_conn PGconn;

namespace server {

// Installs the server objects (the scripts of server/postgres, in order, built
// into the library) into the database `conn` is connected to; `conn` must be
// a superuser's. Safe to run again on an installed database. Throws
// std::runtime_error naming the script and the server's message.
void installPostgres(PGconn *conn);

// Writes the demo plant of `opt` into an installed database that holds no
// demo rows yet: the same rows as generateDemo(sqlite3 *, opt). Throws
// std::runtime_error on failure, leaving the database as it was.
void generateDemo(PGconn *conn, const DemoOptions &opt);

// Stores a fresh salt and the salted hash of `password` for `role`
// (upper-cased); the password itself is never stored.
void setRolePassword(PGconn *conn, const QString &role, const QString &password);

// Readies a connection just opened by the back end: the session state the
// server's SQL expects. `params` is the database's name=value list.
// The state: client encoding UTF8, TimeZone America/Sao_Paulo (stored
// date-times are the plants' wall clock, whatever zone the client runs in),
// DateStyle ISO, YMD, the date format KORVA.SET_NLS_PARAMETERS keeps
// (korva.nls_date_format, 'DD/MM/YYYY') and an application name when the
// connection has none. A host that opens its own connection calls it too.
// USER is the login role (PostgreSQL's session user), in capitals: a
// connection cannot become another user, so a "USER NAME" that names another
// role than the one logged in fails rather than answer with a wrong name.
void setUpPostgresConnection(PGconn *conn, const QStringList &params = {});

// Registers the PostgreSQL back end ("POSTGRES") with this set-up, the schema
// list and the PostgreSQL dialect. Calling it again is harmless.
void registerPostgresBackEnd();

} // namespace server
