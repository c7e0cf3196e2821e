/*
 * Wraps one libpq connection for administrative work. The constructor either ends with a working
 * connection or throws, so the other methods use it without checking. Results and strings that
 * libpq allocates are held in unique_ptrs with libpq's own release functions, which frees them on
 * the throwing paths too. Failures surface as std::runtime_error, mostly with the connection's
 * last error text.
 */
#include "postgresadmin.h"

#include <QStringList>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// libpq ends its messages with a newline; trimming lets them be placed inside a sentence.
QString serverMessage(PGconn *conn)
{
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

} // namespace

// Empty settings are left out: host "db1" with database "demo" gives "host db1, database demo".
// With nothing set the result is empty, and the constructor then drops the parentheses from its
// message.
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
    // These byte arrays must live until the connection call returns, because the values list holds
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
        // A keyword that is left out lets libpq look for its own default.
        if (value->isEmpty())
            continue;
        keywords.push_back(keyword);
        values.push_back(value->constData());
    }
    // The two lists run in parallel and both end in a null pointer, which is how libpq finds their
    // end. The fallback name applies only if no application name is set elsewhere, for example by
    // PGAPPNAME.
    keywords.insert(keywords.end(), {"client_encoding", "fallback_application_name", nullptr});
    values.insert(values.end(), {"UTF8", "sumario-inventario", nullptr});
    // The final 0 turns off the expansion of dbname, so a database name containing "=" is taken as
    // a name and not as a connection string.
    m_conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (!m_conn)
        throw std::runtime_error("cannot connect to the PostgreSQL server: out of memory");
    // A failed attempt still returns an object that has to be finished. The reason is copied out
    // first, since it belongs to that object, and the cleanup happens here because the destructor
    // does not run when a constructor throws.
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString reason = serverMessage(m_conn);
        const QString where = target.describe();
        PQfinish(m_conn);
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

PostgresTarget PostgresAdmin::target() const
{
    return {QString::fromUtf8(PQhost(m_conn)), QString::fromUtf8(PQport(m_conn)),
            QString::fromUtf8(PQdb(m_conn)), QString::fromUtf8(PQuser(m_conn))};
}

void PostgresAdmin::exec(const QString &sql)
{
    const std::unique_ptr<PGresult, void (*)(PGresult *)> result(
        PQexec(m_conn, sql.toUtf8().constData()), PQclear);
    // PQexec returns null when it runs out of memory, which counts as a fatal error here. A
    // statement that returns rows is accepted and its rows are dropped.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
}

void PostgresAdmin::setLoginRole(const QString &role, const QString &password)
{
    const QByteArray name = role.toUtf8();
    const std::unique_ptr<char, void (*)(void *)> quoted(
        PQescapeIdentifier(m_conn, name.constData(), size_t(name.size())), PQfreemem);
    if (!quoted)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
    // Hashing on this side keeps the plain password out of the statement's text, and so out of any
    // server log of statements.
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
    const QString id = QString::fromUtf8(quoted.get());
    // The role's name goes in as a bound value and as a quoted identifier: the
    // statements do what they say whatever the name holds.
    const char *values[] = {name.constData()};
    // The catalogue stores the name unquoted, so the raw name is bound here. For the role Ana the
    // lookup uses Ana, while the statements below use "Ana" with its quotes.
    const std::unique_ptr<PGresult, void (*)(PGresult *)> found(
        PQexecParams(m_conn, "SELECT 1 FROM pg_roles WHERE rolname = $1", 1, nullptr, values,
                     nullptr, nullptr, 0),
        PQclear);
    if (!found || PQresultStatus(found.get()) != PGRES_TUPLES_OK)
        throw std::runtime_error(serverMessage(m_conn).toStdString());
    if (PQntuples(found.get()) == 0)
        exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(id));
    // Runs for new and existing roles alike, so an existing one gains LOGIN and the new password.
    // Passing both values in a single arg call matters: a "%2" inside the role's name is then not
    // taken for a placeholder.
    exec(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD %2")
             .arg(id, QString::fromUtf8(literal.get())));
}
