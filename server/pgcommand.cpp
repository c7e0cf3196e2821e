/*
 * Runs SQL through libpq and turns a failed command into a std::runtime_error that starts with the
 * caller's own description. Both command overloads pass the raw result to checked, which takes
 * ownership before it looks at the status, so the result is freed on the throwing path too.
 * errorText takes its text from the result first and from the connection otherwise.
 */
#include "pgcommand_p.h"

#include <stdexcept>
#include <vector>

namespace server::pg {

namespace {

[[noreturn]] void fail(const char *what, const QString &message)
{
    throw std::runtime_error(std::string(what) + ": " + message.toStdString());
}

Result checked(PGconn *conn, PGresult *raw, const char *what)
{
    Result result(raw);
    // libpq returns a null result when it has none to give, as when memory runs out; that counts
    // as a fatal error.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        fail(what, errorText(conn, result.get()));
    return result;
}

} // namespace

QString errorText(PGconn *conn, const PGresult *result)
{
    const char *text = result ? PQresultErrorMessage(result) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(conn);
    QString message = QString::fromUtf8(text).trimmed();
    // libpq's "ERROR:  " prefix says nothing the caller does not know.
    if (message.startsWith(QStringLiteral("ERROR:")))
        message = message.mid(6).trimmed();
    return message.isEmpty() ? QStringLiteral("unknown error") : message;
}

void requireOpen(PGconn *conn, const char *what)
{
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        fail(what, QStringLiteral("no open connection"));
}

Result command(PGconn *conn, const char *sql, const char *what)
{
    return checked(conn, PQexec(conn, sql), what);
}

Result command(PGconn *conn, const char *sql, const QList<QByteArray> &params, const char *what)
{
    std::vector<const char *> values;
    values.reserve(size_t(params.size()));
    // A null QByteArray becomes SQL NULL, an empty one stays an empty string. The pointers borrow
    // from params, which outlives the call.
    for (const QByteArray &p : params)
        values.push_back(p.isNull() ? nullptr : p.constData());
    return checked(
        conn,
        PQexecParams(conn, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
        what);
}

} // namespace server::pg
