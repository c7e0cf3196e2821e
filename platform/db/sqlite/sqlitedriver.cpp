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
    sqlite3 *handle = openDatabaseFile(file);
    auto connection = std::make_unique<SqliteConnection>(handle, true, m_options.schemas);
    try {
        if (m_options.setUp)
            m_options.setUp(handle, params);
    } catch (const DbError &) {
        throw;
    } catch (const std::exception &e) {
        // A set-up that waited in vain for a lock says so as a statement does.
        const int code = sqlite3_errcode(handle) & 0xff;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw sqliteError(handle, code);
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

sqlite3 *openDatabaseFile(const QString &file)
{
    // The name's own bytes (base::NativePath), for the checks and for SQLite.
    const QByteArray native = base::NativePath::encode(file);
    const base::NativePath::Status status = base::NativePath::status(file);
    if (status.kind == base::NativePath::Kind::Folder)
        throw fileError(file, FileFault::Folder);
    if (status.kind == base::NativePath::Kind::Special)
        throw fileError(file, FileFault::NotARegularFile);
    if (status.kind == base::NativePath::Kind::Regular && status.size == 0)
        throw fileError(file, FileFault::Empty);
    sqlite3 *handle = nullptr;
    // sqlite3_open_v2 returns a handle even on failure; it must be closed.
    // SQLITE_OPEN_FULLMUTEX: serialized mode, so the handle may be used from
    // a worker thread as well as from the UI thread. No SQLITE_OPEN_CREATE: a
    // file that went away is an error, not a new empty database.
    const int rc = sqlite3_open_v2(native.constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const DbError error = rc == SQLITE_CANTOPEN ? fileError(file, FileFault::CannotOpen)
                                                    : sqliteError(handle, rc);
        sqlite3_close_v2(handle);
        throw error;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    // SQLite reads the file only when a statement needs it: read its schema
    // now, so that garbage, a damaged file or a lock that never comes is said
    // here, naming the file.
    sqlite3_stmt *probe = nullptr;
    int step =
        sqlite3_prepare_v2(handle, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (step == SQLITE_OK)
        step = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (step != SQLITE_ROW) {
        const DbError error = sqliteError(handle, step);
        sqlite3_close_v2(handle);
        throw error;
    }
    return handle;
}

void registerDriver(Options options)
{
    db::registerDriver(std::make_unique<SqliteDriver>(std::move(options)));
}

} // namespace db::sqlite
