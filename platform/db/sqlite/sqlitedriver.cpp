#include "db/sqlite/sqlitedriver.h"

#include "base/nativepath.h"

#include "db/dberror.h"
#include "sqliteconnection_p.h"
#include "sqliteerror_p.h"

#include <QFileInfo>

namespace db::sqlite {

SqliteDriver::SqliteDriver(Options options) : m_options(std::move(options)) {}

std::unique_ptr<Connection> SqliteDriver::connect(const QStringList &params,
                                                  const QVariantMap &options)
{
    const QString file = options.value(QStringLiteral("file")).toString();
    if (file.isEmpty())
        throw DbError::make(QStringLiteral("No database file is configured for the SQLite driver"),
                            0, QStringLiteral("SQLITE"));
    if (!base::NativePath::exists(file))
        throw DbError::make(QStringLiteral("ORA-12154: could not resolve the connect identifier "
                                           "specified (database file '%1' not found)")
                                .arg(base::NativePath::readable(file)),
                            12154, QStringLiteral("SQLITE"));
    sqlite3 *handle = nullptr;
    // sqlite3_open_v2 returns a handle even on failure; it must be closed.
    // SQLITE_OPEN_FULLMUTEX: serialized mode, so the handle may be used from
    // a worker thread as well as from the UI thread.
    const int rc = sqlite3_open_v2(base::NativePath::encode(file).constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_close_v2(handle);
        throw sqliteError(text, rc);
    }
    auto connection = std::make_unique<SqliteConnection>(handle, true, m_options.schemas);
    try {
        sqlite3_busy_timeout(handle, 5000);
        if (m_options.setUp)
            m_options.setUp(handle, params);
    } catch (const DbError &) {
        throw;
    } catch (const std::exception &e) {
        throw DbError::make(QString::fromUtf8(e.what()), 0, QStringLiteral("SQLITE"));
    }
    return connection;
}

std::unique_ptr<Connection> SqliteDriver::adopt(void *nativeHandle)
{
    if (!nativeHandle)
        throw DbError::make(QStringLiteral("Invalid database handle"), 0, QStringLiteral("SQLITE"));
    return std::make_unique<SqliteConnection>(static_cast<sqlite3 *>(nativeHandle), false,
                                              m_options.schemas);
}

void registerDriver(Options options)
{
    db::registerDriver(std::make_unique<SqliteDriver>(std::move(options)));
}

} // namespace db::sqlite
