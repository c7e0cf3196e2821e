#include "db/sqlitedialect.h"

namespace db {

namespace {

// An identifier as SQLite is to read it: bare where SQLite allows it, quoted
// otherwise (`#` is an identifier character of the server only).
QString identifier(const QString &name)
{
    bool bare = !name.isEmpty() && !name.at(0).isDigit() && name.at(0) != u'$';
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80))
            bare = false;
    }
    if (bare)
        return name;
    QString quoted = name;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// The separator a written piece starts with, for a piece rewritten whole.
QString lead(const QString &piece)
{
    return piece.startsWith(u' ') ? QStringLiteral(" ") : QString();
}

// `name(a, b)`, the arguments without their separators.
QString call(const QString &name, const QStringList &arguments)
{
    QStringList bare;
    for (const QString &argument : arguments)
        bare << argument.trimmed();
    return name + u'(' + bare.join(QLatin1String(", ")) + u')';
}

const QString objectSeparator = QStringLiteral("__");

} // namespace

QString SqliteDialect::mangled(const QStringList &parts)
{
    return parts.join(objectSeparator);
}

QString SqliteDialect::unmangled(const QString &text)
{
    QString out = text;
    return out.replace(objectSeparator, QStringLiteral("."));
}

QString SqliteDialect::separator(const QString &gap) const
{
    return gap.isEmpty() ? QString() : QStringLiteral(" ");
}

QString SqliteDialect::nameSeparator(const QString &) const
{
    return {};
}

QString SqliteDialect::word(const QString &written) const
{
    return identifier(written.toUpper());
}

QString SqliteDialect::stringLiteral(const QString &written) const
{
    return standardStringLiteral(written);
}

QString SqliteDialect::parameter(const QString &, int index) const
{
    return u'?' + QString::number(index);
}

QString SqliteDialect::synonym(const QString &written) const
{
    return standardSynonym(written);
}

QString SqliteDialect::objectName(const QStringList &parts) const
{
    return mangled(parts);
}

QString SqliteDialect::serverText(const QString &text) const
{
    return unmangled(text);
}

QString SqliteDialect::objectReference(const QStringList &parts, const QString &) const
{
    return identifier(mangled(parts));
}

QString SqliteDialect::callWithoutArguments(const QString &routine) const
{
    return routine + QStringLiteral("()");
}

QString SqliteDialect::implicitColumnAlias(const QString &serverName) const
{
    return QStringLiteral(" AS ") + identifier(serverName);
}

QString SqliteDialect::tableAlias(const QString &, const QString &alias) const
{
    return QStringLiteral(" AS ") + alias.trimmed();
}

QString SqliteDialect::arithmetic(Arithmetic operation, const QString &left, const QString &,
                                  const QString &right) const
{
    QString function;
    switch (operation) {
    case Arithmetic::Add:
        function = QStringLiteral("ORA_ADD");
        break;
    case Arithmetic::Subtract:
        function = QStringLiteral("ORA_SUB");
        break;
    case Arithmetic::Multiply:
        function = QStringLiteral("ORA_MUL");
        break;
    case Arithmetic::Divide:
        function = QStringLiteral("ORA_DIV");
        break;
    }
    return lead(left) + call(function, {left, right});
}

QString SqliteDialect::concatenation(const QStringList &operands, const QStringList &) const
{
    return lead(operands.first()) + call(QStringLiteral("ORA_CONCAT"), operands);
}

QString SqliteDialect::function(const QString &name, const QString &written) const
{
    // Sums and averages in the server's exact decimal arithmetic.
    if (name == u"SUM" || name == u"AVG")
        return QStringLiteral("ORA_") + name;
    return word(written);
}

QString SqliteDialect::pseudoColumn(const QString &name, const QString &written) const
{
    if (name == u"SYSDATE")
        return QStringLiteral("ORA_SYSDATE()");
    if (name == u"USER")
        return QStringLiteral("ORA_USER()");
    return word(written);
}

QString SqliteDialect::dummyTable(const QString &alias, const QString &) const
{
    return QStringLiteral("(SELECT 'X' AS DUMMY) AS ") +
           (alias.isEmpty() ? QStringLiteral("DUAL") : alias.trimmed());
}

QString SqliteDialect::tableFunction(const QString &table, const QString &, const QString &call,
                                     const QString &) const
{
    // SQLite calls a table-valued function by name in FROM.
    return lead(table) + call.trimmed();
}

QString SqliteDialect::parenthesisedMember(const QString &open, const QString &query,
                                           const QString &) const
{
    // SQLite takes no parenthesised member in a compound query.
    return lead(open) + QStringLiteral("SELECT * FROM (") + query.trimmed() + u')';
}

QString SqliteDialect::defaultNullOrdering(bool descending) const
{
    return descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
}

QString SqliteDialect::deleteWithoutFrom() const
{
    return QStringLiteral(" FROM");
}

QString SqliteDialect::procedureCall(const QString &, const QString &routine,
                                     const QString &arguments) const
{
    return QStringLiteral("SELECT ") + routine.trimmed() +
           (arguments.isEmpty() ? QStringLiteral("()") : arguments);
}

bool SqliteDialect::runsBlocks() const
{
    return false;
}

QString SqliteDialect::setRole(const QString &role, const QString &passwordParameter) const
{
    QString quotedRole = role;
    quotedRole.replace(u'\'', QLatin1String("''"));
    return QStringLiteral("SELECT ORA_SET_ROLE('") + quotedRole + QStringLiteral("', ") +
           passwordParameter + u')';
}

} // namespace db
