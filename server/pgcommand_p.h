#pragma once

// Small libpq helpers of the server's PostgreSQL side: results that free
// themselves and commands that throw with the server's message.

#include <QByteArray>
#include <QList>
#include <QString>

#include <libpq-fe.h>

#include <memory>
#include <string>

namespace server::pg {

struct ResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The server's message of a failed result (or of the connection), one line.
QString errorText(PGconn *conn, const PGresult *result);

// Throws std::runtime_error "`what`: message" unless the connection is open.
void requireOpen(PGconn *conn, const char *what);

// Runs `sql` (no parameters); throws std::runtime_error "`what`: message" on
// failure. Returns the result for a query.
Result command(PGconn *conn, const char *sql, const char *what);

// Runs `sql` with text parameters. The values never appear in the message.
Result command(PGconn *conn, const char *sql, const QList<QByteArray> &params, const char *what);

} // namespace server::pg
