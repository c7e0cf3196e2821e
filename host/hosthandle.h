#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

struct sqlite3;
typedef struct pg_conn PGconn;

// The stand-in host's own native connection to the server, opened as the ERP
// opens its own and readied with the server's set-up for its back end: a
// sqlite3 * on the database file (driver SQLITE, option "file"), or a PGconn *
// (driver POSTGRES, options "host", "port", "database", "user" and the login's
// password, each left to libpq's defaults when empty). The back end is
// registered with the server's set-up, so the host can run server SQL on the
// handle through the database layer. Closed by the destructor, after the
// library has let it go.
class HostHandle
{
public:
    // `params` is the name=value list the set-up reads ("USER NAME"). Throws
    // std::runtime_error saying what failed; the password never appears in it.
    HostHandle(const QString &driver, const QVariantMap &options, const QString &password,
               const QStringList &params);
    ~HostHandle();
    HostHandle(const HostHandle &) = delete;
    HostHandle &operator=(const HostHandle &) = delete;

    // "SQLITE" or "POSTGRES".
    QString driver() const { return m_driver; }
    // The sqlite3 * or the PGconn *, as the back end's driver adopts it.
    void *handle() const;

private:
    void close();
    void openSqlite(const QVariantMap &options, const QStringList &params);
    void openPostgres(const QVariantMap &options, const QString &password,
                      const QStringList &params);

    QString m_driver;
    sqlite3 *m_sqlite = nullptr;
    PGconn *m_postgres = nullptr;
};
