#pragma once

#include "db/driver.h"

#include <QStringList>
#include <functional>

struct sqlite3;

namespace db::sqlite {

// Readies a connection the driver has just opened, before any statement runs
// on it: what the program adds through the handle (functions, tables, session
// state). `params` is the database's name=value list. Whatever it throws
// becomes a DbError and the connection is closed.
using SetUp = std::function<void(sqlite3 *handle, const QStringList &params)>;

struct Options
{
    SetUp setUp;
    // The schemas whose objects the database file holds under SQLite names
    // (`SCHEMA__TABLE`), for the translation of the statements' names.
    QStringList schemas;
};

// The SQLite back end: a database file whose objects answer statements in the
// server dialect, translated before they are prepared. Its name is "SQLITE"
// and its native handle a `sqlite3 *`.
class SqliteDriver : public Driver
{
public:
    explicit SqliteDriver(Options options = {});

    QString name() const override { return QStringLiteral("SQLITE"); }
    // Options: "file" (required) the database file, which must exist. The
    // set-up runs on the new handle.
    std::unique_ptr<Connection> connect(const QStringList &params,
                                        const QVariantMap &options) override;
    // A handle its opener has already set up; the set-up does not run again.
    std::unique_ptr<Connection> adopt(void *nativeHandle) override;

private:
    Options m_options;
};

// Registers the SQLite back end with `options`; a later call replaces the
// earlier registration.
void registerDriver(Options options);

// How long a statement on any connection we open waits for a lock another
// connection (another user, another program) holds before it gives up with
// the error that says so. One setting for the driver, the host and the
// command alike.
inline constexpr int busyTimeoutMs = 10000;

// Opens the existing database file `file` read-write as every connection of
// ours is opened: serialized (usable from a worker thread too), never
// creating the file, waiting busyTimeoutMs for another connection's lock. A
// folder, a device, an empty file or one that is not a readable SQLite
// database is refused before anything is written to it. Throws DbError
// naming the file, in the user's language.
sqlite3 *openDatabaseFile(const QString &file);

} // namespace db::sqlite
