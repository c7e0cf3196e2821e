#pragma once

#include "driver.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

// Translates SQL texts of the server dialect into SQLite SQL for a database
// that holds the server's objects under SQLite names (`S__TABLE`,
// `S__PKG__ROUTINE`, ORA_* helper functions). Anything it does not know how
// to translate faithfully is rejected with a DbError naming the construct.
// Beyond the name mapping it keeps the server's meaning where SQLite differs:
// `+ - * /` and SUM/AVG become the extension's exact decimal operations
// (ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV, ORA_SUM, ORA_AVG), `||` becomes
// ORA_CONCAT, `''` becomes NULL, MINUS becomes EXCEPT, and an ORDER BY item
// without NULLS FIRST/LAST sorts nulls as the greatest values. Only functions
// that keep the server's meaning pass; any other is rejected by name.
// Comments are dropped.
class OracleTranslator
{
public:
    struct Statement
    {
        QString sql;
        // Parameter bound to ?1, ?2, ...: upper-cased names, one per distinct name.
        QStringList parameterNames;
        // Values taken out of the text (the role password, marked secret),
        // bound by name like the caller's values.
        QList<Binding> fixedBindings;
    };

    struct Translation
    {
        QList<Statement> statements;
        // An anonymous block: the statements run all or nothing.
        bool block = false;
    };

    // Tells whether a SQLite table of that name exists; used to read
    // `S.TABLE.COLUMN` as a column rather than a packaged routine.
    using TableExists = std::function<bool(const QString &sqliteTableName)>;

    explicit OracleTranslator(TableExists tableExists = {});

    // Throws DbError naming the construct that cannot be translated.
    Translation translate(const QString &oracleSql) const;

private:
    TableExists m_tableExists;
};

} // namespace db
