/*
 * Administers a PostgreSQL server over one libpq connection that lives as long as the object. The
 * constructor connects or throws, so the other methods can count on an open connection. Statements
 * without wanted rows go through exec() and lookups through column(); both turn a failed result
 * into std::runtime_error with the server's message. The role methods share setPassword(), which
 * quotes the name and sends a computed verifier in place of the password.
 */
#include "postgresadmin.h"

#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The text belongs to the connection and changes with the next call on it, so it is copied here;
// trimming drops libpq's closing newline.
QString serverMessage(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

// Names only the parts that are set: host db1 and database plant give "host db1, database plant".
// A target with nothing set gives an empty string, which the connection error uses to leave out
// its parentheses.
QString PostgresTarget::describe() const
{
    QStringList parts;
    if (!host.isEmpty())
        parts << QStringLiteral("host ") + host;
    if (!port.isEmpty())
        parts << QStringLiteral("port ") + port;
    if (!database.isEmpty())
        parts << QStringLiteral("database ") + database;
    if (!user.isEmpty())
        parts << QStringLiteral("user ") + user;
    return parts.join(QStringLiteral(", "));
}

PostgresAdmin::PostgresAdmin(const PostgresTarget &target)
{
    // These byte arrays must stay alive until the connect call, as the list of values holds
    // pointers into them.
    const QByteArray host = target.host.toUtf8();
    const QByteArray port = target.port.toUtf8();
    const QByteArray database = target.database.toUtf8();
    const QByteArray user = target.user.toUtf8();
    std::vector<const char *> keywords;
    std::vector<const char *> values;
    for (const auto &[keyword, value] :
         {std::pair{"host", &host}, std::pair{"port", &port}, std::pair{"dbname", &database},
          std::pair{"user", &user}}) {
        // Left out so that libpq falls back on its own defaults, such as PGHOST or PGUSER. No
        // password is ever passed, so it too comes from libpq's sources, PGPASSWORD or the
        // password file.
        if (value->isEmpty())
            continue;
        keywords.push_back(keyword);
        values.push_back(value->constData());
    }
    // Both lists get the same number of entries, ending in the null that libpq stops at. The UTF8
    // client encoding matches the toUtf8() and fromUtf8() conversions used throughout.
    keywords.insert(keywords.end(), {"client_encoding", "fallback_application_name", nullptr});
    values.insert(values.end(), {"UTF8", "sumario-inventario", nullptr});
    m_conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!m_conn)
        throw std::runtime_error("cannot connect to the PostgreSQL server: out of memory");
    if (PQstatus(m_conn) != CONNECTION_OK) {
        // Copied before PQfinish, which frees the message along with the connection.
        const QString reason = serverMessage(m_conn);
        const QString where = target.describe();
        PQfinish(m_conn);
        // The destructor will not run after the throw below, so the connection is released on the
        // spot.
        m_conn = nullptr;
        throw std::runtime_error(
            QStringLiteral("cannot connect to the PostgreSQL server%1: %2")
                .arg(where.isEmpty() ? QString() : QStringLiteral(" (") + where + QLatin1Char(')'),
                     reason)
                .toStdString());
    }
}

PostgresAdmin::~PostgresAdmin()
{
    if (m_conn)
        PQfinish(m_conn);
}

// Read back from the open connection, so it holds the values libpq settled on, including those the
// caller had left empty.
PostgresTarget PostgresAdmin::target() const
{
    return {QString::fromUtf8(PQhost(m_conn)), QString::fromUtf8(PQport(m_conn)),
            QString::fromUtf8(PQdb(m_conn)), QString::fromUtf8(PQuser(m_conn))};
}

void PostgresAdmin::exec(const QString &sql)
{
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexec(m_conn, sql.toUtf8().constData()), PQclear);
    // libpq may return no result at all, for instance when memory runs out; that counts as a fatal
    // error. Rows are accepted and discarded, so a SELECT that calls a function can be run here as
    // well.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
}

// Returns the first column of every row as text, with SQL NULL read as an empty string. The
// optional parameter travels apart from the statement as $1 and needs no quoting; without one, the
// count passed is 0 and the null entry is not read.
QStringList PostgresAdmin::column(const char *sql, const QByteArray *parameter)
{
    const char *values[] = {parameter ? parameter->constData() : nullptr};
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexecParams(m_conn, sql, parameter ? 1 : 0, nullptr, values, nullptr, nullptr, 0),
        PQclear);
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
    QStringList rows;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        rows << QString::fromUtf8(PQgetvalue(result.get(), row, 0));
    return rows;
}

// Lists what the database already holds, as entries like "schema sales" or "table public.items";
// an empty list means none was found. Views, materialized views, partitioned and foreign tables in
// public are listed under "table" too. The backslash in the pattern makes the underscore literal,
// so only names starting with "pg_" are passed over as system schemas.
QStringList PostgresAdmin::contents()
{
    // An extension's own schemas and tables (orafce's, an administrator's
    // earlier CREATE EXTENSION) are not the database's contents.
    return column(R"(
        WITH own AS (
            SELECT objid, classid FROM pg_depend WHERE deptype = 'e')
        SELECT 'schema ' || quote_ident(n.nspname) AS what
          FROM pg_namespace n
         WHERE n.nspname NOT IN ('public', 'information_schema')
           AND n.nspname NOT LIKE 'pg\_%'
           AND NOT EXISTS (SELECT 1 FROM own
                            WHERE own.classid = 'pg_namespace'::regclass AND own.objid = n.oid)
        UNION ALL
        SELECT 'table public.' || quote_ident(c.relname)
          FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
         WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'f')
           AND NOT EXISTS (SELECT 1 FROM own
                            WHERE own.classid = 'pg_class'::regclass AND own.objid = c.oid)
        ORDER BY what)");
}

// Compares the name exactly, case included, which agrees with the quoted identifier that
// setPassword() writes.
bool PostgresAdmin::roleExists(const QString &role)
{
    const QByteArray name = role.toUtf8();
    return !column("SELECT 1 FROM pg_roles WHERE rolname = $1", &name).isEmpty();
}

void PostgresAdmin::createLoginRole(const QString &role, const QString &password)
{
    setPassword(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2"), role, password);
}

// LOGIN is stated again, so a role that could not log in before can do so afterwards.
void PostgresAdmin::replaceLoginPassword(const QString &role, const QString &password)
{
    setPassword(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2"), role, password);
}

// Fills a statement whose %1 is the role and %2 the password's verifier. Both are put in by a
// single arg() call, so a role name that itself contains "%2" is not expanded again. A role named
// a"b goes in as "a""b".
void PostgresAdmin::setPassword(const QString &statement, const QString &role,
                                const QString &password)
{
    const QByteArray name = role.toUtf8();
    // Memory handed out by libpq has to go back through PQfreemem, hence the deleter on all three
    // pointers.
    const std::unique_ptr<char, void (*)(void *)> quoted(
        PQescapeIdentifier(m_conn, name.constData(), size_t(name.size())), PQfreemem);
    if (!quoted)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
    // Computed on this side of the connection, so the statement carries the SCRAM verifier and the
    // password itself does not appear in its text.
    const std::unique_ptr<char, void (*)(void *)> verifier(
        PQencryptPasswordConn(m_conn, password.toUtf8().constData(), name.constData(),
                              "scram-sha-256"),
        PQfreemem);
    if (!verifier)
        throw std::runtime_error("cannot compute the role's password verifier: " +
                                 serverMessage(m_conn).toStdString());
    const QByteArray verifierBytes(verifier.get());
    const std::unique_ptr<char, void (*)(void *)> literal(
        PQescapeLiteral(m_conn, verifierBytes.constData(), size_t(verifierBytes.size())),
        PQfreemem);
    if (!literal)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
    // The role's name goes in as a quoted identifier: the statement does what
    // it says whatever the name holds.
    exec(statement.arg(QString::fromUtf8(quoted.get()), QString::fromUtf8(literal.get())));
}
