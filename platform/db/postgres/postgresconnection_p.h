#pragma once

#include "base/boundedcache.h"
#include "db/driver.h"
#include "db/oracletranslator.h"
#include "db/postgres/postgresdriver.h"
#include "db/translationcache.h"
#include "positionaldialect_p.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QStringList>
#include <functional>

typedef struct pg_conn PGconn;

namespace db::postgres {

// A connection on a `PGconn *`. Each statement it runs is prepared on the
// server under a name of its own and reused while it is among the most
// recent; the names pushed out are released on the server a batch at a time,
// inside one of its own calls, and the rest when it goes. The handle is
// closed only when it opened it.
//
// A statement runs with the server's atomicity: on its own it either takes
// effect or not, and inside the caller's transaction a failed one undoes only
// itself (a savepoint around it), so the transaction goes on. An anonymous
// block runs all or nothing: in a transaction of its own, or inside a
// savepoint of the caller's.
//
// A session the server ended (or lost with the network) is renewed on the
// same handle with libpq's reset, which logs in again with the settings the
// handle was opened with, and `setUp` runs on it again with `params` (the
// database's list without its password).
class PostgresConnection : public Connection
{
public:
    // `dialect` must outlive the connection; `schemas` are the registration's
    // schema list. Throws DbError when the session does not speak UTF-8 or
    // does not write dates in the ISO style.
    PostgresConnection(PGconn *handle, bool owns, const Dialect &dialect, QStringList schemas,
                       SetUp setUp = {}, QStringList params = {});
    ~PostgresConnection() override;

    void *nativeHandle() const override { return m_conn; }
    bool ownsHandle() const override { return m_owns; }
    ResultSet run(const QString &sql, const QList<Binding> &params) override;
    bool renew() override;

private:
    // Refuses a session whose settings the back end would misread, naming
    // the setting: at the start and after a renewal, and
    // checkReportedSettings (those the server reports on change) before every
    // call.
    void checkSession();
    void checkReportedSettings();
    void releaseStatements(bool all) noexcept;
    bool execQuietly(const QByteArray &sql) noexcept;
    void runStatement(const OracleTranslator::Statement &statement, const QList<Binding> &params,
                      ResultSet *result);
    void atomically(bool wholeTransaction, const std::function<void()> &work);
    void exec(const char *sql);
    bool tableExists(const QString &name);

    PGconn *m_conn;
    bool m_owns;
    QStringList m_schemas;
    PositionalDialect m_dialect;
    OracleTranslator m_translator;
    TranslationCache m_translations;
    // Prepared statements' names by target text and parameter types.
    base::BoundedCache<QByteArray, QByteArray> m_statements;
    // Names pushed out of m_statements, not yet released on the server.
    QByteArrayList m_toRelease;
    // Result columns take the server's names (PostgresDialect::serverColumnName)
    // when the statements are the server's text.
    bool m_serverColumnNames;
    SetUp m_setUp;
    QStringList m_params;
    // The transaction state the last statement started in: a session lost
    // inside the caller's transaction is not renewed without a word.
    int m_lastTransactionStatus = 0;
};

} // namespace db::postgres
