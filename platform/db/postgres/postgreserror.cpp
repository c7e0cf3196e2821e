/*
 * Turns libpq failures, and the connection code's own complaints, into DbError values. Server and
 * connect failures meet in stateError, which puts the SQLSTATE, primary message and detail in the
 * message, and the server's context and hint in the error's context, then blots the secrets out of
 * both.
 */
#include "postgreserror_p.h"

#include <libpq-fe.h>

namespace db::postgres {

namespace {

QString field(const PGresult *result, int code)
{
    const char *text = result ? PQresultErrorField(result, code) : nullptr;
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

// An empty secret is skipped, since replacing an empty text would put `***` between all the
// characters.
QString blotted(QString text, const QStringList &secrets)
{
    for (const QString &secret : secrets)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    return text;
}

} // namespace

namespace {

DbError stateError(QString state, const PGresult *result, const PGconn *connection,
                   const QStringList &secrets)
{
    QString primary = field(result, PG_DIAG_MESSAGE_PRIMARY);
    // Without a primary field, as when `result` is null, the text falls back to the result's whole
    // message, then the connection's, then a fixed sentence.
    if (primary.isEmpty()) {
        const char *text = result ? PQresultErrorMessage(result) : nullptr;
        if (!text || !*text)
            text = connection ? PQerrorMessage(connection) : nullptr;
        primary = text ? QString::fromUtf8(text).trimmed() : QString();
        if (primary.isEmpty())
            primary = QStringLiteral("The server reported a failure without a message");
    }
    // State 23505 with primary "duplicate key" gives "23505: duplicate key".
    QString message = state.isEmpty() ? primary : state + QStringLiteral(": ") + primary;
    const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    if (!detail.isEmpty())
        message += u'\n' + detail;

    QString context = errorContext();
    if (!state.isEmpty())
        context += QStringLiteral(" SQLSTATE ") + state;
    const QString where = field(result, PG_DIAG_CONTEXT);
    if (!where.isEmpty())
        context += u'\n' + where;
    const QString hint = field(result, PG_DIAG_MESSAGE_HINT);
    if (!hint.isEmpty())
        context += u'\n' + hint;
    return DbError::make(blotted(message, secrets), 0, blotted(context, secrets));
}

} // namespace

DbError serverError(const PGresult *result, const PGconn *connection, const QStringList &secrets)
{
    QString state = field(result, PG_DIAG_SQLSTATE);
    // A failure libpq reports itself carries no SQLSTATE; on a broken connection 08006 stands in
    // for it.
    if (state.isEmpty() && connection && PQstatus(connection) == CONNECTION_BAD)
        state = QStringLiteral("08006");
    return stateError(state, result, connection, secrets);
}

DbError connectError(const PGconn *connection, const QStringList &secrets)
{
    // A failed login leaves no PGresult, so the text comes from the connection, which must still
    // be open here.
    return stateError(QStringLiteral("08001"), nullptr, connection, secrets);
}

DbError clientError(const QString &text)
{
    return DbError::make(text, 0, errorContext());
}

} // namespace db::postgres
