#include "tests/support/testserver.h"

#include "data/connectionsettings.h"
#include "db/database.h"
#include "db/query.h"
#include "server/connectionsetup.h"
#include "server/demodata.h"
#include "server/server.h"

#include <QVariantMap>
#include <sqlite3.h>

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

TestServer::BackEnd TestServer::backEnd()
{
    const QString name = qEnvironmentVariable("SUMARIO_TEST_BACKEND").toLower();
    if (name.isEmpty() || name == QStringLiteral("sqlite"))
        return BackEnd::Sqlite;
    if (name == QStringLiteral("postgres"))
        return BackEnd::Postgres;
    throw std::runtime_error("SUMARIO_TEST_BACKEND names no back end: " + name.toStdString());
}

QString TestServer::backEndName()
{
    return backEnd() == BackEnd::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres");
}

QString TestServer::driverName()
{
    return backEnd() == BackEnd::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES");
}

TestServer::TestServer(Content content) : TestServer(content, backEnd())
{
}

TestServer::TestServer(Content content, BackEnd backEnd) : m_backEnd(backEnd)
{
    if (m_backEnd == BackEnd::Postgres)
        throw std::runtime_error("TestServer: the PostgreSQL back end is not wired yet");
    m_file = m_dir.filePath(QStringLiteral("server.db"));
    server::registerSqliteBackEnd();
    m_sqlite = openFile(m_file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    server::createSchema(m_sqlite);
    if (content == SmallDemo)
        server::generateDemo(m_sqlite, server::DemoOptions{});
    server::setRolePassword(m_sqlite, QStringLiteral("KORVA_USER"), rolePassword());
}

TestServer::~TestServer()
{
    for (void *db : std::as_const(m_others))
        sqlite3_close_v2(static_cast<sqlite3 *>(db));
    sqlite3_close_v2(m_sqlite);
}

void *TestServer::hostHandle() const
{
    return m_sqlite ? static_cast<void *>(m_sqlite) : static_cast<void *>(m_postgres);
}

QStringList TestServer::connectParams() const
{
    return {QStringLiteral("SERVER NAME=KORVA"), QStringLiteral("USER NAME=KORVA")};
}

QVariantMap TestServer::connectOptions() const
{
    return {{QStringLiteral("file"), m_file}};
}

void TestServer::run(const QString &serverSql)
{
    try {
        db::Database database;
        database.setDatabaseName(QStringLiteral("TestServer host"));
        database.setDriverName(m_backEnd == BackEnd::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES"));
        database.setHandle(hostHandle());
        db::Query query(database.databaseName());
        query.setSqlText(serverSql);
        query.execSql();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + " in: " + serverSql.toStdString());
    }
}

QString TestServer::value(const QString &serverSql)
{
    try {
        db::Database database;
        database.setDatabaseName(QStringLiteral("TestServer host"));
        database.setDriverName(m_backEnd == BackEnd::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES"));
        database.setHandle(hostHandle());
        db::Query query(database.databaseName());
        query.setSqlText(serverSql);
        query.open();
        if (query.isEmpty() || query.field(0).isNull())
            return {};
        return query.field(0).asString();
    } catch (const std::exception &e) {
        throw std::runtime_error(std::string(e.what()) + " in: " + serverSql.toStdString());
    }
}

void TestServer::exec(const QString &sqliteSql)
{
    if (!m_sqlite)
        throw std::runtime_error("TestServer::exec is SQLite SQL; this run is on PostgreSQL");
    char *error = nullptr;
    if (sqlite3_exec(m_sqlite, sqliteSql.toUtf8().constData(), nullptr, nullptr, &error) !=
        SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in: " + sqliteSql.toStdString());
    }
}

QString TestServer::scalar(const QString &sqliteSql)
{
    if (!m_sqlite)
        throw std::runtime_error("TestServer::scalar is SQLite SQL; this run is on PostgreSQL");
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_sqlite, sqliteSql.toUtf8().constData(), -1, &stmt, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_sqlite));
    QString result;
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return result;
}

void *TestServer::openConnection()
{
    sqlite3 *db = openFile(m_file, SQLITE_OPEN_READWRITE);
    m_others.append(db);
    return db;
}

QString TestServer::writeSettings(const QString &password)
{
    ConnectionSettings s;
    s.driver = m_backEnd == BackEnd::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("POSTGRES");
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
