#pragma once

#include "db/dberror.h"

#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

namespace db::postgres {

// The context every error of this back end carries first.
inline QString errorContext()
{
    return QStringLiteral("POSTGRES");
}

// The server's report of a failed statement: the message reads
// "SQLSTATE: primary text", with the server's detail on a line of its own;
// the context is "POSTGRES" followed by the server's own context (where in a
// routine it failed) and hint. Without a result (the connection broke), the
// connection's message; a failure the client saw without a SQLSTATE on a
// connection that is now broken reads "08006: " (connection failure).
// Every text in `secrets` is blotted out of all of it.
DbError serverError(const PGresult *result, const PGconn *connection,
                    const QStringList &secrets = {});

// A connection that could not be made (or made again): "08001: " and
// libpq's reason. Every text in `secrets` is blotted out.
DbError connectError(const PGconn *connection, const QStringList &secrets = {});

// An error of the back end itself, not of the server.
DbError clientError(const QString &text);

} // namespace db::postgres
