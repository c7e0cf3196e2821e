#pragma once

#include <QString>
#include <QStringList>

typedef struct pg_conn PGconn;

// Where the command reaches a PostgreSQL server: libpq's connection keywords
// as given on the command line. What is not given comes from libpq's own
// defaults (PGHOST, PGPORT, PGUSER, PGDATABASE, ~/.pgpass); a password is
// never taken on the command line.
struct PostgresTarget
{
    QString host; // a host name or a socket directory
    QString port;
    QString database;
    QString user;

    // "host H, port P, database D, user U" for what is known, for messages.
    QString describe() const;
};

// A connection of the server's administrator (a superuser), for installing the
// server objects and writing the demo plant. Closed by the destructor.
class PostgresAdmin
{
public:
    // Throws std::runtime_error with libpq's reason when the server cannot be
    // reached or refuses the connection.
    explicit PostgresAdmin(const PostgresTarget &target);
    ~PostgresAdmin();
    PostgresAdmin(const PostgresAdmin &) = delete;
    PostgresAdmin &operator=(const PostgresAdmin &) = delete;

    PGconn *handle() const { return m_conn; }
    // The settings as libpq settled them (defaults filled in).
    PostgresTarget target() const;

    // Runs one statement without parameters; throws std::runtime_error with
    // the server's message.
    void exec(const QString &sql);

    // What the database holds that an empty one does not: its schemas and the
    // tables of its schema public, less what extensions brought ("schema
    // korva", "table public.t"), in name order. Empty for a fresh database.
    QStringList contents();

    bool roleExists(const QString &role);

    // Makes `role` a login role whose password is `password`. Only its SCRAM
    // verifier, computed here, goes to the server. A role of the server is
    // shared by all its databases: an existing one is changed only when the
    // caller means to replace its password.
    void createLoginRole(const QString &role, const QString &password);
    void replaceLoginPassword(const QString &role, const QString &password);

private:
    // Every row of a query with one bound text parameter or none, first column.
    QStringList column(const char *sql, const QByteArray *parameter = nullptr);
    void setPassword(const QString &statement, const QString &role, const QString &password);

    PGconn *m_conn = nullptr;
};
