/*
 * Forwards nearly every question to the wrapped dialect and returns its answer unchanged;
 * parameter() alone reworks the answer, turning a `:name` into a numbered placeholder. The wrapper
 * holds just a reference, so the wrapped dialect must outlive it, and it keeps no state between
 * calls. A call the wrapped dialect makes to one of its own methods while answering stays inside
 * it and does not come back through parameter() here. A virtual method with a default body in
 * Dialect needs a forward here too, or that default would answer in place of the wrapped dialect.
 */
#include "positionaldialect_p.h"

namespace db::postgres {

QString PositionalDialect::separator(const QString &gap) const
{
    return m_inner.separator(gap);
}

QString PositionalDialect::nameSeparator(const QString &gap) const
{
    return m_inner.nameSeparator(gap);
}

QString PositionalDialect::parting() const
{
    return m_inner.parting();
}

QString PositionalDialect::word(const QString &written) const
{
    return m_inner.word(written);
}

// PassThroughDialect does not override this one, so the base class has a body for it: dropping
// this forward would still compile, but would lose a wrapped dialect's own version.
QString PositionalDialect::name(const QString &written) const
{
    return m_inner.name(written);
}

QString PositionalDialect::stringLiteral(const QString &written) const
{
    return m_inner.stringLiteral(written);
}

// The index must count from 1, as PostgreSQL's first placeholder is `$1`. It must also match the
// name's place in Statement::parameterNames, because runStatement sends the values in that order.
QString PositionalDialect::parameter(const QString &written, int index) const
{
    const QString inner = m_inner.parameter(written, index);
    // Only the first character is tested, and the whole text is replaced: `:id` with index 2
    // becomes `$2`, and a second `:id` given the same index shares that one value.
    if (inner.startsWith(u':'))
        return u'$' + QString::number(index);
    // Text that does not begin with a colon is the wrapped dialect's own form and passes as it is.
    return inner;
}

QString PositionalDialect::synonym(const QString &written) const
{
    return m_inner.synonym(written);
}

QString PositionalDialect::objectName(const QStringList &parts) const
{
    return m_inner.objectName(parts);
}

QString PositionalDialect::serverText(const QString &text) const
{
    return m_inner.serverText(text);
}

QString PositionalDialect::objectReference(const QStringList &parts, const QString &written) const
{
    return m_inner.objectReference(parts, written);
}

QString PositionalDialect::callWithoutArguments(const QString &routine) const
{
    return m_inner.callWithoutArguments(routine);
}

QString PositionalDialect::implicitColumnAlias(const QString &serverName) const
{
    return m_inner.implicitColumnAlias(serverName);
}

QString PositionalDialect::assignedColumn(const QString &qualified, const QString &column) const
{
    return m_inner.assignedColumn(qualified, column);
}

QString PositionalDialect::tableAlias(const QString &as, const QString &alias) const
{
    return m_inner.tableAlias(as, alias);
}

QString PositionalDialect::quotedIdentifier(const QString &written) const
{
    return m_inner.quotedIdentifier(written);
}

Dialect::Wrapping PositionalDialect::arithmetic(Arithmetic operation, const QString &left,
                                                const QString &op, const QString &right) const
{
    return m_inner.arithmetic(operation, left, op, right);
}

Dialect::Wrapping PositionalDialect::concatenation(const QString &left, const QStringList &operands,
                                                   const QStringList &operators) const
{
    return m_inner.concatenation(left, operands, operators);
}

QString PositionalDialect::function(const QString &name, const QString &written) const
{
    return m_inner.function(name, written);
}

QString PositionalDialect::pseudoColumn(const QString &name, const QString &written) const
{
    return m_inner.pseudoColumn(name, written);
}

QString PositionalDialect::likeOperand(const QString &operand) const
{
    return m_inner.likeOperand(operand);
}

QString PositionalDialect::likeWithoutEscape() const
{
    return m_inner.likeWithoutEscape();
}

// The index goes through untouched; it numbers derived tables and has no tie to the placeholder
// numbers.
QString PositionalDialect::derivedTableAlias(int index) const
{
    return m_inner.derivedTableAlias(index);
}

QString PositionalDialect::dummyTable(const QString &alias, const QString &written) const
{
    return m_inner.dummyTable(alias, written);
}

QString PositionalDialect::tableFunction(const QString &table, const QString &open,
                                         const QString &call, const QString &close) const
{
    return m_inner.tableFunction(table, open, call, close);
}

QString PositionalDialect::parenthesisedMember(const QString &open, const QString &query,
                                               const QString &close) const
{
    return m_inner.parenthesisedMember(open, query, close);
}

QString PositionalDialect::defaultNullOrdering(bool descending) const
{
    return m_inner.defaultNullOrdering(descending);
}

QString PositionalDialect::deleteWithoutFrom() const
{
    return m_inner.deleteWithoutFrom();
}

QString PositionalDialect::procedureCall(const QString &keyword, const QString &routine,
                                         const QString &arguments) const
{
    return m_inner.procedureCall(keyword, routine, arguments);
}

// passwordParameter is passed on as received: no placeholder is numbered here, so it must already
// be in the form the statement needs.
QString PositionalDialect::setRole(const QString &role, const QString &passwordParameter) const
{
    return m_inner.setRole(role, passwordParameter);
}

} // namespace db::postgres
