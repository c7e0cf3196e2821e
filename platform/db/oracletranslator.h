#pragma once

#include "db/driver.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {

class Dialect;

// Reads SQL texts of the server dialect, the subset the library sends, and
// writes them in the dialect of the target database (see Dialect). Anything
// outside the subset is rejected with a DbError naming the construct, so that
// no text runs with a meaning other than the server's. Tables and routines are
// those of the schemas given; `S.TABLE`, `S.ROUTINE` and `S.PKG.ROUTINE` name
// objects of schema S, other qualified names are ordinary references. Only
// the server's built-in functions that every dialect renders with the
// server's meaning pass; any other is rejected by name.
class OracleTranslator
{
public:
    struct Statement
    {
        QString sql;
        // Parameters in order of their indices: upper-cased names, one per
        // distinct name.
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

    // Tells whether the target has a table of that name (the dialect's
    // `objectName`); used to read `S.TABLE.COLUMN` as a column rather than a
    // packaged routine.
    using TableExists = std::function<bool(const QString &tableName)>;

    // `dialect` must outlive the translator; `schemas` are the server's schema
    // names, upper case.
    OracleTranslator(const Dialect &dialect, const QStringList &schemas,
                     TableExists tableExists = {});

    // Throws DbError naming the construct that cannot be translated.
    Translation translate(const QString &oracleSql) const;

private:
    const Dialect &m_dialect;
    QSet<QString> m_schemas;
    TableExists m_tableExists;
};

} // namespace db
