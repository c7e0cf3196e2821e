/*
 * Hands SQL pieces back as they were written, so that joining them in reading order gives the
 * source text again. Methods that receive the written text return it or join their arguments in
 * source order, while those that could only add something new return an empty string. Nothing is
 * stored between calls, so a result depends on the arguments alone.
 */
#include "db/passthroughdialect.h"

namespace db {

QString PassThroughDialect::separator(const QString &gap) const
{
    return gap;
}

QString PassThroughDialect::nameSeparator(const QString &gap) const
{
    return gap;
}

// Empty because the gaps returned by separator() already carry the written white space.
QString PassThroughDialect::parting() const
{
    return {};
}

QString PassThroughDialect::word(const QString &written) const
{
    return written;
}

QString PassThroughDialect::stringLiteral(const QString &written) const
{
    return written;
}

QString PassThroughDialect::parameter(const QString &written, int) const
{
    return written;
}

QString PassThroughDialect::synonym(const QString &written) const
{
    return written;
}

// Parts `S` and `T` give `S.T`; a single part comes back without a dot.
QString PassThroughDialect::objectName(const QStringList &parts) const
{
    return parts.join(u'.');
}

QString PassThroughDialect::serverText(const QString &text) const
{
    return text;
}

QString PassThroughDialect::objectReference(const QStringList &, const QString &written) const
{
    return written;
}

QString PassThroughDialect::callWithoutArguments(const QString &routine) const
{
    return routine;
}

QString PassThroughDialect::implicitColumnAlias(const QString &) const
{
    return {};
}

// Keeps the qualifier, so `T.COL` stays `T.COL` and the bare column name is ignored.
QString PassThroughDialect::assignedColumn(const QString &qualified, const QString &) const
{
    return qualified;
}

QString PassThroughDialect::tableAlias(const QString &as, const QString &alias) const
{
    return as + alias;
}

// The result holds only the text around the left operand, not the operand itself: operator `+` and
// right side `b` give nothing before it and `+b` after it.
Dialect::Wrapping PassThroughDialect::arithmetic(Arithmetic, const QString &, const QString &op,
                                                 const QString &right) const
{
    return {QString(), op + right};
}

Dialect::Wrapping PassThroughDialect::concatenation(const QString &, const QStringList &operands,
                                                    const QStringList &operators) const
{
    QString after;
    // Each operator precedes the operand at the same index, so `operators` needs at least as many
    // entries as `operands`. Operands `b`, `c` with two `||` operators give `||b||c`.
    for (qsizetype i = 0; i < operands.size(); ++i)
        after += operators.at(i) + operands.at(i);
    return {QString(), after};
}

QString PassThroughDialect::function(const QString &, const QString &written) const
{
    return written;
}

QString PassThroughDialect::pseudoColumn(const QString &, const QString &written) const
{
    return written;
}

QString PassThroughDialect::dummyTable(const QString &, const QString &written) const
{
    return written;
}

QString PassThroughDialect::tableFunction(const QString &table, const QString &open,
                                          const QString &call, const QString &close) const
{
    return table + open + call + close;
}

QString PassThroughDialect::parenthesisedMember(const QString &open, const QString &query,
                                                const QString &close) const
{
    return open + query + close;
}

// The direction does not matter here, because the target applies the server's own ordering of
// nulls.
QString PassThroughDialect::defaultNullOrdering(bool) const
{
    return {};
}

QString PassThroughDialect::deleteWithoutFrom() const
{
    return {};
}

QString PassThroughDialect::procedureCall(const QString &keyword, const QString &routine,
                                          const QString &arguments) const
{
    return keyword + routine + arguments;
}

bool PassThroughDialect::runsBlocks() const
{
    return true;
}

QString PassThroughDialect::setRole(const QString &, const QString &) const
{
    return {};
}

} // namespace db
