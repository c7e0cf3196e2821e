/*
 * Opens one native database connection, SQLite or PostgreSQL, chosen by the driver name, and holds
 * it until destruction. The constructor passes control to one of two open functions, each of which
 * registers its back end, connects and applies the server's set-up with the given parameters. At
 * most one of the two native pointers is set, which is what handle() relies on. The destructor and
 * the constructor's failure path both release through close().
 */
#include "hosthandle.h"
#include "data/connectionsettings.h"
#include "i18n/langdispatcher.h"

#include "base/nativepath.h"
#include "base/secret.h"

#include "server/connectionsetup.h"
#include "server/postgressetup.h"

#include <QFileInfo>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <stdexcept>
#include <vector>

namespace {

// Ends in a colon and a space because the callers append the reason to it.
QString cannotConnect()
{
    return i18n::LangDispatcher::pick(
        QStringLiteral("não foi possível conectar ao servidor PostgreSQL: "),
        QStringLiteral("no se pudo conectar al servidor PostgreSQL: "),
        QStringLiteral("cannot connect to the PostgreSQL server: "));
}

} // namespace

HostHandle::HostHandle(const QString &driver, const QVariantMap &options, const QString &password,
                       const QStringList &params)
    : m_driver(driver.toUpper())
{
    // The comparison uses the upper-cased name, so "sqlite" opens as SQLITE, while the error for
    // an unknown driver quotes the name as the caller wrote it.
    try {
        if (m_driver == QStringLiteral("SQLITE"))
            openSqlite(options, params);
        else if (m_driver == QStringLiteral("POSTGRES"))
            openPostgres(options, password, params);
        else
            throw std::runtime_error(
                i18n::LangDispatcher::pick(
                    QStringLiteral(
                        "driver de banco de dados desconhecido \"%1\" (SQLITE ou POSTGRES)"),
                    QStringLiteral(
                        "controlador de base de datos desconocido \"%1\" (SQLITE o POSTGRES)"),
                    QStringLiteral("unknown database driver \"%1\" (SQLITE or POSTGRES)"))
                    .arg(driver)
                    .toStdString());
    } catch (...) {
        // A set-up that failed leaves no handle open.
        close();
        // The destructor does not run for an object whose constructor throws, so the handle has to
        // be closed before the exception goes on.
        throw;
    }
}

HostHandle::~HostHandle()
{
    close();
}

void HostHandle::close()
{
    if (m_sqlite)
        sqlite3_close_v2(m_sqlite);
    if (m_postgres)
        PQfinish(m_postgres);
    // Cleared so that a further call finds nothing to close.
    m_sqlite = nullptr;
    m_postgres = nullptr;
}

// Null when neither pointer is set. Ownership stays here: the caller must not close what it gets.
void *HostHandle::handle() const
{
    return m_sqlite ? static_cast<void *>(m_sqlite) : static_cast<void *>(m_postgres);
}

void HostHandle::openSqlite(const QVariantMap &options, const QStringList &params)
{
    server::registerSqliteBackEnd();
    const QString file = options.value(QStringLiteral("file")).toString();
    // A missing or empty "file" option is told apart from a path that does not exist, which gets
    // its own message below.
    if (file.isEmpty())
        throw std::runtime_error(i18n::LangDispatcher::pick(
                                     QStringLiteral("nenhum arquivo de banco de dados configurado"),
                                     QStringLiteral("ningún archivo de base de datos configurado"),
                                     QStringLiteral("no database file configured"))
                                     .toStdString());
    if (!base::NativePath::exists(file))
        throw std::runtime_error(
            ConnectionSettings::databaseFileMissing(base::NativePath::readable(file))
                .toStdString());
    // Opened, checked and set up as every connection to the server is.
    m_sqlite = server::openServerDatabase(file, params);
}

void HostHandle::openPostgres(const QVariantMap &options, const QString &password,
                              const QStringList &params)
{
    server::registerPostgresBackEnd();
    // Each value is taken as a whole (expand_dbname off): a database name
    // that reads like a connection string stays a name.
    const std::pair<const char *, QString> given[] = {
        {"host", options.value(QStringLiteral("host")).toString()},
        {"port", options.value(QStringLiteral("port")).toString()},
        {"dbname", options.value(QStringLiteral("database")).toString()},
        {"user", options.value(QStringLiteral("user")).toString()},
        {"password", password},
    };
    std::vector<QByteArray> values;
    std::vector<const char *> keywords;
    std::vector<const char *> pointers;
    // Room for the five given options and the two fixed ones, so the vector never reallocates
    // while it is filled.
    values.reserve(std::size(given) + 2);
    for (const auto &[keyword, value] : given) {
        // An empty option is left out together with its keyword, which keeps the two lists in
        // step. With only a database given, the keywords are dbname, application_name and
        // connect_timeout.
        if (value.isEmpty())
            continue;
        values.push_back(value.toUtf8());
        keywords.push_back(keyword);
    }
    values.push_back(QByteArrayLiteral("sumario-host"));
    keywords.push_back("application_name");
    values.push_back(QByteArrayLiteral("10"));
    keywords.push_back("connect_timeout");
    // Pointers are taken only once the list of values is complete, and they stay good only while
    // those byte arrays are left alone.
    for (const QByteArray &v : values)
        pointers.push_back(v.constData());
    // libpq reads both arrays up to a null keyword.
    keywords.push_back(nullptr);
    pointers.push_back(nullptr);

    PGconn *conn = PQconnectdbParams(keywords.data(), pointers.data(), 0);
    // libpq has the password now (it keeps its own for the handle).
    for (QByteArray &v : values)
        base::wipe(v);
    if (!conn)
        throw std::runtime_error(
            (cannotConnect() + i18n::LangDispatcher::pick(QStringLiteral("memória esgotada"),
                                                          QStringLiteral("memoria agotada"),
                                                          QStringLiteral("out of memory")))
                .toStdString());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        throw std::runtime_error((cannotConnect() + message).toStdString());
    }
    // Stored before the set-up runs: if that throws, the constructor's handler finds the
    // connection here and closes it.
    m_postgres = conn;
    server::setUpPostgresConnection(m_postgres, params);
}
