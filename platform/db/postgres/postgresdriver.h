#pragma once

#include "db/driver.h"

#include <QStringList>
#include <functional>

typedef struct pg_conn PGconn;

namespace db {
class Dialect;
}

namespace db::postgres {

// Readies a connection the driver has just opened, before any statement runs
// on it: session state the program wants on it. `params` is the database's
// name=value list. Whatever it throws becomes a DbError and the connection is
// closed.
using SetUp = std::function<void(PGconn *handle, const QStringList &params)>;

struct Options
{
    SetUp setUp;
    // The server's schema names, upper case, for the translation of names.
    QStringList schemas;
    // How the server's SQL is written for PostgreSQL; it must outlive the
    // driver and its connections. None: the statements go as written.
    const Dialect *dialect = nullptr;
};

// The PostgreSQL back end: a database server reached through libpq whose
// objects answer statements in the server dialect, translated before they are
// prepared. Its name is "POSTGRES" and its native handle a `PGconn *`.
class PostgresDriver : public Driver
{
public:
    explicit PostgresDriver(Options options = {});

    QString name() const override { return QStringLiteral("POSTGRES"); }
    // Options: "host" (a host name or a socket directory), "port", "database",
    // "user" and "password". Where an option is missing, the parameter list
    // gives it: "SERVER NAME" the database, "USER NAME" the user, "PASSWORD"
    // the password; libpq's own defaults fill the rest. The set-up runs on the
    // new handle.
    std::unique_ptr<Connection> connect(const QStringList &params,
                                        const QVariantMap &options) override;
    // A handle its opener has already set up; the set-up does not run, and
    // the handle is never closed.
    std::unique_ptr<Connection> adopt(void *nativeHandle) override;

private:
    Options m_options;
};

// Registers the PostgreSQL back end with `options`; a later call replaces the
// earlier registration.
void registerDriver(Options options);

} // namespace db::postgres
