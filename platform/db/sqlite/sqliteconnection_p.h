#pragma once

#include "base/boundedcache.h"
#include "db/driver.h"
#include "db/oracletranslator.h"
#include "db/translationcache.h"

#include <QStringList>
#include <sqlite3.h>

namespace db::sqlite {

// A connection on a `sqlite3 *`. It owns its prepared statements (the most
// recent ones kept, the others finalized as they are pushed out, all when it
// goes) and closes the handle only when it opened it. `schemas` are
// the registration's schema list, for the translation of names.
class SqliteConnection : public Connection
{
public:
    SqliteConnection(sqlite3 *handle, bool owns, QStringList schemas);
    ~SqliteConnection() override;

    void *nativeHandle() const override { return m_db; }
    bool ownsHandle() const override { return m_owns; }
    ResultSet run(const QString &sql, const QList<Binding> &params) override;

private:
    sqlite3_stmt *statement(const QString &sqliteSql);
    void runStatement(const OracleTranslator::Statement &statement, const QList<Binding> &params,
                      ResultSet *result);
    void exec(const char *sql);
    bool tableExists(const QString &name);
    [[noreturn]] void fail(int rc);

    sqlite3 *m_db;
    bool m_owns;
    QStringList m_schemas;
    OracleTranslator m_translator;
    TranslationCache m_translations;
    base::BoundedCache<QString, sqlite3_stmt *> m_statements;
};

} // namespace db::sqlite
