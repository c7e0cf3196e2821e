#pragma once

#include "db/dialect.h"

namespace db::postgres {

// What the PostgreSQL protocol asks of any dialect a statement is written in:
// parameters are positional (`$1`, `$2`, ... in order of first use) and an
// anonymous block with bound values cannot go as one statement (`BEGIN`
// opens a transaction there), so its statements come one by one and the
// connection runs them all or nothing. Everything else is the wrapped
// dialect's; a parameter it already writes otherwise than `:name` stays so.
class PositionalDialect final : public Dialect
{
public:
    explicit PositionalDialect(const Dialect &inner) : m_inner(inner) {}

    QString separator(const QString &gap) const override;
    QString nameSeparator(const QString &gap) const override;
    QString parting() const override;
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
    QString assignedColumn(const QString &qualified, const QString &column) const override;
    QString tableAlias(const QString &as, const QString &alias) const override;
    QString quotedIdentifier(const QString &written) const override;

    Wrapping arithmetic(Arithmetic operation, const QString &left, const QString &op,
                        const QString &right) const override;
    Wrapping concatenation(const QString &left, const QStringList &operands,
                           const QStringList &operators) const override;
    QString function(const QString &name, const QString &written) const override;
    QString pseudoColumn(const QString &name, const QString &written) const override;
    QString likeOperand(const QString &operand) const override;
    QString likeWithoutEscape() const override;

    QString derivedTableAlias(int index) const override;

    QString dummyTable(const QString &alias, const QString &written) const override;
    QString tableFunction(const QString &table, const QString &open, const QString &call,
                          const QString &close) const override;
    QString parenthesisedMember(const QString &open, const QString &query,
                                const QString &close) const override;
    QString defaultNullOrdering(bool descending) const override;
    QString deleteWithoutFrom() const override;
    QString procedureCall(const QString &keyword, const QString &routine,
                          const QString &arguments) const override;
    bool runsBlocks() const override { return false; }
    QString setRole(const QString &role, const QString &passwordParameter) const override;

private:
    const Dialect &m_inner;
};

} // namespace db::postgres
