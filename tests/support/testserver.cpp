#include "tests/support/testserver.h"

#include "data/connectionsettings.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/server.h"

#include <stdexcept>

namespace {

sqlite3 *openFile(const QString &file, int flags)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close_v2(db);
        throw std::runtime_error(message);
    }
    try {
        server::setUpConnection(db);
    } catch (...) {
        sqlite3_close_v2(db);
        throw;
    }
    return db;
}

} // namespace

TestServer::TestServer(Content content) : m_file(m_dir.filePath(QStringLiteral("server.db")))
{
    server::registerSqliteBackEnd();
    m_host = openFile(m_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    server::createSchema(m_host);
    if (content == SmallDemo)
        server::generateDemo(m_host, server::DemoOptions{});
    server::setRolePassword(m_host, QStringLiteral("KORVA_USER"), rolePassword());
}

TestServer::~TestServer()
{
    for (sqlite3 *db : std::as_const(m_others))
        sqlite3_close_v2(db);
    sqlite3_close_v2(m_host);
}

void TestServer::exec(const QString &sqliteSql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_host, sqliteSql.toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sqliteSql.toStdString());
    }
}

QString TestServer::scalar(const QString &sqliteSql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_host, sqliteSql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_host));
    QString result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

sqlite3 *TestServer::openConnection()
{
    sqlite3 *db = openFile(m_file, SQLITE_OPEN_READWRITE);
    m_others.append(db);
    return db;
}

QString TestServer::writeSettings(const QString &password)
{
    ConnectionSettings s;
    s.file = m_file;
    s.serverName = QStringLiteral("KORVA");
    s.userName = QStringLiteral("KORVA");
    s.rolePassword = password.isNull() ? rolePassword() : password;
    s.locale = QStringLiteral("pt_BR");
    const QString path = m_dir.filePath(QStringLiteral("settings.ini"));
    s.save(path);
    ConnectionSettings::setConfigPath(path);
    return path;
}
