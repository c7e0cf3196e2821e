#pragma once

#include "db/dialect.h"

namespace db {

// The server's SQL as SQLite SQL for a database that holds the server's
// objects under SQLite names and gets the server's meaning from the embedded
// server's functions: a table or routine of a schema is `S__TABLE` or
// `S__PKG__ROUTINE`; `+ - * /`, SUM and AVG are the exact decimal operations
// (ORA_ADD, ORA_SUB, ORA_MUL, ORA_DIV, ORA_SUM, ORA_AVG), `||` is ORA_CONCAT,
// SYSDATE and USER are ORA_SYSDATE() and ORA_USER(); `''` is NULL, MINUS is
// EXCEPT, DUAL a one-row sub-query, and nulls sort as the greatest values.
// Comments are dropped and white space becomes one space.
class SqliteDialect final : public Dialect
{
public:
    // The SQLite name of the server object `parts` (`S__PKG__ROUTINE`), and
    // back: every such name in `text` as the server writes it.
    static QString mangled(const QStringList &parts);
    static QString unmangled(const QString &text);

    QString separator(const QString &gap) const override;
    QString nameSeparator(const QString &gap) const override;
    QString word(const QString &written) const override;
    QString name(const QString &written) const override;
    QString stringLiteral(const QString &written) const override;
    QString parameter(const QString &written, int index) const override;
    QString synonym(const QString &written) const override;

    QString objectName(const QStringList &parts) const override;
    QString serverText(const QString &text) const override;
    QString objectReference(const QStringList &parts, const QString &written) const override;
    QString callWithoutArguments(const QString &routine) const override;
    QString implicitColumnAlias(const QString &serverName) const override;
    QString tableAlias(const QString &as, const QString &alias) const override;

    Wrapping arithmetic(Arithmetic operation, const QString &left, const QString &op,
                        const QString &right) const override;
    Wrapping concatenation(const QString &left, const QStringList &operands,
                           const QStringList &operators) const override;
    QString function(const QString &name, const QString &written) const override;
    QString pseudoColumn(const QString &name, const QString &written) const override;

    QString dummyTable(const QString &alias, const QString &written) const override;
    QString tableFunction(const QString &table, const QString &open, const QString &call,
                          const QString &close) const override;
    QString parenthesisedMember(const QString &open, const QString &query,
                                const QString &close) const override;
    QString defaultNullOrdering(bool descending) const override;
    QString deleteWithoutFrom() const override;
    QString procedureCall(const QString &keyword, const QString &routine,
                          const QString &arguments) const override;
    bool runsBlocks() const override;
    QString setRole(const QString &role, const QString &passwordParameter) const override;
};

} // namespace db
