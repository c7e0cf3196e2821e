#include "server/postgressetup.h"

#include "db/postgres/postgresdriver.h"
#include "db/postgresdialect.h"
#include "demogenerator_p.h"
#include "pgcommand_p.h"
#include "pgdemosink_p.h"
#include "pgtransaction_p.h"
#include "postgresscripts_p.h"
#include "server/connectionsetup.h"

#include <libpq-fe.h>

#include <stdexcept>
#include <string>

namespace server {

namespace {

// "01_korva.sql, line 12: message" for an error of one script: the line comes
// from the statement position the server reports, counted in characters.
QString scriptError(PGconn *conn, const PGresult *result, const pgscripts::Script &script)
{
    QString where = QString::fromUtf8(script.name);
    if (const char *position =
            result ? PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION) : nullptr) {
        const QString text = QString::fromUtf8(script.text);
        const qsizetype at = qMin(QString::fromLatin1(position).toLongLong(), text.size());
        where += QStringLiteral(", line %1").arg(text.left(at).count(u'\n') + 1);
    }
    return where + QStringLiteral(": ") + pg::errorText(conn, result);
}

// The value of "NAME=value" in a parameter list (names without regard to case).
QString paramValue(const QStringList &params, const QString &name)
{
    for (const QString &p : params) {
        const qsizetype eq = p.indexOf(u'=');
        if (eq > 0 && p.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return p.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

void installPostgres(PGconn *conn)
{
    static const char what[] = "installing the server objects";
    pg::requireOpen(conn, what);
    // All or nothing: a script that fails leaves no half-installed schema.
    pg::Transaction transaction(conn, what);
    // A second install's "already exists, skipping" is no news.
    pg::command(conn, "SET LOCAL client_min_messages = warning", what);
    for (int i = 0; i < pgscripts::count; ++i) {
        const pgscripts::Script &script = pgscripts::scripts[i];
        pg::Result result(PQexec(conn, script.text));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string(what) + ": " +
                                     scriptError(conn, result.get(), script).toStdString());
    }
    transaction.commit();
}

void generateDemo(PGconn *conn, const DemoOptions &opt)
{
    static const char what[] = "demo data";
    pg::requireOpen(conn, what);
    pg::Transaction transaction(conn, what);
    // The generator's text is UTF-8 whatever the caller's connection speaks.
    pg::command(conn, "SET LOCAL client_encoding = 'UTF8'", what);
    PgDemoSink sink(conn);
    writeDemo(sink, opt);
    // Statistics for the new rows at once, so the first report is planned
    // on them rather than on empty tables.
    QByteArray analyze = "ANALYZE";
    for (int t = 0; t < kDemoTableCount; ++t)
        analyze += (t ? ", " : " ") + QByteArray(demoTableInfo(DemoTable(t)).name).toLower();
    pg::command(conn, analyze.constData(), what);
    transaction.commit();
}

void setRolePassword(PGconn *conn, const QString &role, const QString &password)
{
    static const char what[] = "storing the role password";
    pg::requireOpen(conn, what);
    // Both travel as bound values; the message names neither.
    pg::command(conn, "SELECT korva.set_role_password($1, $2)", {role.toUtf8(), password.toUtf8()},
                what);
}

void setUpPostgresConnection(PGconn *conn, const QStringList &params)
{
    static const char what[] = "setting up the connection";
    pg::requireOpen(conn, what);
    if (PQsetClientEncoding(conn, "UTF8") != 0)
        throw std::runtime_error(std::string(what) + ": " +
                                 pg::errorText(conn, nullptr).toStdString());
    // Dates travel in ISO form and floating-point values with every digit
    // they need; the session's date format is the one
    // KORVA.SET_NLS_PARAMETERS keeps. The server's clock (SYSDATE) is the wall
    // clock of the server's own time zone, its `timezone` setting, as one
    // server answers every desktop of a plant: the set-up leaves it alone.
    pg::command(conn,
                "SELECT set_config('DateStyle', 'ISO, YMD', false),"
                " set_config('extra_float_digits', '3', false),"
                " set_config('korva.nls_date_format', 'DD/MM/YYYY', false),"
                " CASE WHEN current_setting('application_name') = ''"
                " THEN set_config('application_name', 'sumario-inventario', false) END",
                what);
    // USER is the login role (PostgreSQL's session user): a connection cannot
    // become another user, so a parameter naming someone else is refused
    // rather than left to answer with the wrong name.
    const QString user = paramValue(params, QStringLiteral("USER NAME"));
    if (!user.isEmpty()) {
        const pg::Result result = pg::command(conn, "SELECT session_user", what);
        const QString sessionUser = QString::fromUtf8(PQgetvalue(result.get(), 0, 0));
        if (sessionUser.compare(user, Qt::CaseInsensitive) != 0)
            throw std::runtime_error(std::string(what) + ": the parameter USER NAME names " +
                                     user.toStdString() + ", but the connection's login role is " +
                                     sessionUser.toStdString());
    }
}

void registerPostgresBackEnd()
{
    static const db::PostgresDialect dialect(schemas());
    db::postgres::registerDriver({&setUpPostgresConnection, schemas(), &dialect});
}

} // namespace server
