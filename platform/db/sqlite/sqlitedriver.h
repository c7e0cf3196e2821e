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

} // namespace db::sqlite
