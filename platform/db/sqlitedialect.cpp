/*
 * Supplies the SQLite spelling for the pieces of a statement in the server's dialect: each method
 * takes a piece as text and returns what stands in its place. Names go through identifier(), which
 * decides on quoting, and the parts of an object name are first joined by mangled(); unmangled()
 * turns such names back for text shown in the server's terms. Operators and functions whose
 * meaning differs become calls of ORA_ functions, which must exist on the connection that runs the
 * statement. The class adds no fields of its own, so a result depends on the arguments alone.
 */
#include "db/sqlitedialect.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// SQLite's keywords, any of which may read otherwise than a name where a name
// stands (an alias GLOB, a column LIMIT).
bool isKeyword(const QString &upper)
{
    // Built once, on the first call. The lookup is by exact case: `LIMIT` is found and `limit` is
    // not, which is why word() and name() convert to upper case first.
    static const QSet<QString> words{u"ABORT"_s,
                                     u"ACTION"_s,
                                     u"ADD"_s,
                                     u"AFTER"_s,
                                     u"ALL"_s,
                                     u"ALTER"_s,
                                     u"ALWAYS"_s,
                                     u"ANALYZE"_s,
                                     u"AND"_s,
                                     u"AS"_s,
                                     u"ASC"_s,
                                     u"ATTACH"_s,
                                     u"AUTOINCREMENT"_s,
                                     u"BEFORE"_s,
                                     u"BEGIN"_s,
                                     u"BETWEEN"_s,
                                     u"BY"_s,
                                     u"CASCADE"_s,
                                     u"CASE"_s,
                                     u"CAST"_s,
                                     u"CHECK"_s,
                                     u"COLLATE"_s,
                                     u"COLUMN"_s,
                                     u"COMMIT"_s,
                                     u"CONFLICT"_s,
                                     u"CONSTRAINT"_s,
                                     u"CREATE"_s,
                                     u"CROSS"_s,
                                     u"CURRENT"_s,
                                     u"CURRENT_DATE"_s,
                                     u"CURRENT_TIME"_s,
                                     u"CURRENT_TIMESTAMP"_s,
                                     u"DATABASE"_s,
                                     u"DEFAULT"_s,
                                     u"DEFERRABLE"_s,
                                     u"DEFERRED"_s,
                                     u"DELETE"_s,
                                     u"DESC"_s,
                                     u"DETACH"_s,
                                     u"DISTINCT"_s,
                                     u"DO"_s,
                                     u"DROP"_s,
                                     u"EACH"_s,
                                     u"ELSE"_s,
                                     u"END"_s,
                                     u"ESCAPE"_s,
                                     u"EXCEPT"_s,
                                     u"EXCLUDE"_s,
                                     u"EXCLUSIVE"_s,
                                     u"EXISTS"_s,
                                     u"EXPLAIN"_s,
                                     u"FAIL"_s,
                                     u"FILTER"_s,
                                     u"FIRST"_s,
                                     u"FOLLOWING"_s,
                                     u"FOR"_s,
                                     u"FOREIGN"_s,
                                     u"FROM"_s,
                                     u"FULL"_s,
                                     u"GENERATED"_s,
                                     u"GLOB"_s,
                                     u"GROUP"_s,
                                     u"GROUPS"_s,
                                     u"HAVING"_s,
                                     u"IF"_s,
                                     u"IGNORE"_s,
                                     u"IMMEDIATE"_s,
                                     u"IN"_s,
                                     u"INDEX"_s,
                                     u"INDEXED"_s,
                                     u"INITIALLY"_s,
                                     u"INNER"_s,
                                     u"INSERT"_s,
                                     u"INSTEAD"_s,
                                     u"INTERSECT"_s,
                                     u"INTO"_s,
                                     u"IS"_s,
                                     u"ISNULL"_s,
                                     u"JOIN"_s,
                                     u"KEY"_s,
                                     u"LAST"_s,
                                     u"LEFT"_s,
                                     u"LIKE"_s,
                                     u"LIMIT"_s,
                                     u"MATCH"_s,
                                     u"MATERIALIZED"_s,
                                     u"NATURAL"_s,
                                     u"NO"_s,
                                     u"NOT"_s,
                                     u"NOTHING"_s,
                                     u"NOTNULL"_s,
                                     u"NULL"_s,
                                     u"NULLS"_s,
                                     u"OF"_s,
                                     u"OFFSET"_s,
                                     u"ON"_s,
                                     u"OR"_s,
                                     u"ORDER"_s,
                                     u"OTHERS"_s,
                                     u"OUTER"_s,
                                     u"OVER"_s,
                                     u"PARTITION"_s,
                                     u"PLAN"_s,
                                     u"PRAGMA"_s,
                                     u"PRECEDING"_s,
                                     u"PRIMARY"_s,
                                     u"QUERY"_s,
                                     u"RAISE"_s,
                                     u"RANGE"_s,
                                     u"RECURSIVE"_s,
                                     u"REFERENCES"_s,
                                     u"REGEXP"_s,
                                     u"REINDEX"_s,
                                     u"RELEASE"_s,
                                     u"RENAME"_s,
                                     u"REPLACE"_s,
                                     u"RESTRICT"_s,
                                     u"RETURNING"_s,
                                     u"RIGHT"_s,
                                     u"ROLLBACK"_s,
                                     u"ROW"_s,
                                     u"ROWS"_s,
                                     u"SAVEPOINT"_s,
                                     u"SELECT"_s,
                                     u"SET"_s,
                                     u"TABLE"_s,
                                     u"TEMP"_s,
                                     u"TEMPORARY"_s,
                                     u"THEN"_s,
                                     u"TIES"_s,
                                     u"TO"_s,
                                     u"TRANSACTION"_s,
                                     u"TRIGGER"_s,
                                     u"UNBOUNDED"_s,
                                     u"UNION"_s,
                                     u"UNIQUE"_s,
                                     u"UPDATE"_s,
                                     u"USING"_s,
                                     u"VACUUM"_s,
                                     u"VALUES"_s,
                                     u"VIEW"_s,
                                     u"VIRTUAL"_s,
                                     u"WHEN"_s,
                                     u"WHERE"_s,
                                     u"WINDOW"_s,
                                     u"WITH"_s,
                                     u"WITHOUT"_s};
    return words.contains(upper);
}

// An identifier as SQLite is to read it: bare where SQLite allows it, quoted
// otherwise (`#` is an identifier character of the server only); a keyword of
// SQLite is quoted where it stands as a name.
QString identifier(const QString &name, bool asName = true)
{
    // A digit or `$` may stand inside a bare name but not at its start, so `2X` and `$A` are
    // quoted while `X2` and `A$` are not. An empty name comes out as a pair of double quotes.
    bool bare = !name.isEmpty() && !name.at(0).isDigit() && name.at(0) != u'$' &&
                !(asName && isKeyword(name));
    for (QChar c : name) {
        // SQLite accepts every character from U+0080 up in a bare name. Other characters force
        // quotes: `ITEM#` becomes `"ITEM#"`.
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80))
            bare = false;
    }
    if (bare)
        return name;
    QString quoted = name;
    // A double quote inside the name is doubled, or it would end the quoted name early: `A"B`
    // becomes `"A""B"`.
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// The separator a written piece starts with, for a piece rewritten whole.
QString lead(const QString &piece)
{
    // Testing for one space is enough, because separator() writes any gap as a single space.
    return piece.startsWith(u' ') ? QStringLiteral(" ") : QString();
}

// Shared by mangled() and unmangled(), and part of the table names stored in the database file, so
// changing it would orphan existing databases.
const QString objectSeparator = QStringLiteral("__");

} // namespace

// {S, PKG, ROUTINE} gives `S__PKG__ROUTINE`; a single part is returned unchanged. Case is kept and
// nothing is quoted here.
QString SqliteDialect::mangled(const QStringList &parts)
{
    return parts.join(objectSeparator);
}

// Replaces each double underscore wherever it stands in the text, not just in known names. The way
// back is therefore exact only for names whose own parts hold no double underscore.
QString SqliteDialect::unmangled(const QString &text)
{
    QString out = text;
    return out.replace(objectSeparator, QStringLiteral("."));
}

// A gap that held anything at all still leaves one space, so the words on either side do not run
// together; an empty gap adds nothing.
QString SqliteDialect::separator(const QString &gap) const
{
    return gap.isEmpty() ? QString() : QStringLiteral(" ");
}

// Writes nothing whatever the gap held, unlike separator().
QString SqliteDialect::nameSeparator(const QString &) const
{
    return {};
}

// Passes false so that keywords stay bare: SELECT in quotes would be read as a name. A word with a
// character SQLite does not take, such as `#`, is quoted even so.
QString SqliteDialect::word(const QString &written) const
{
    return identifier(written.toUpper(), false);
}

// Upper case is how the server folds unquoted names. Here a keyword is quoted, so a column written
// `limit` becomes `"LIMIT"`.
QString SqliteDialect::name(const QString &written) const
{
    return identifier(written.toUpper());
}

QString SqliteDialect::stringLiteral(const QString &written) const
{
    return standardStringLiteral(written);
}

// Writes a numbered parameter, `?3` for index 3. The name is dropped, and places with the same
// index share one bound value. SQLite counts from 1, so the index must be at least 1.
QString SqliteDialect::parameter(const QString &, int index) const
{
    return u'?' + QString::number(index);
}

QString SqliteDialect::synonym(const QString &written) const
{
    return standardSynonym(written);
}

// The joined name without quotes, for use as a plain name; objectReference() is the form that may
// stand in a statement.
QString SqliteDialect::objectName(const QStringList &parts) const
{
    return mangled(parts);
}

QString SqliteDialect::serverText(const QString &text) const
{
    return unmangled(text);
}

// Joins first and quotes afterwards, so that one pair of quotes encloses the whole name: {S,
// ITEM#} gives `"S__ITEM#"`. A single part that is a keyword, such as ORDER, is quoted too.
QString SqliteDialect::objectReference(const QStringList &parts, const QString &) const
{
    return identifier(mangled(parts));
}

// Without the parentheses SQLite would take the routine's name for a column.
QString SqliteDialect::callWithoutArguments(const QString &routine) const
{
    return routine + QStringLiteral("()");
}

// Gives a result column the name the server would give it, since SQLite would derive one from the
// rewritten expression. Names that are really expressions get quotes: `COUNT(*)` becomes ` AS
// "COUNT(*)"`.
QString SqliteDialect::implicitColumnAlias(const QString &serverName) const
{
    return QStringLiteral(" AS ") + identifier(serverName);
}

// AS is written whether or not the source had it. The alias is trimmed because the space before it
// is already part of the text added here.
QString SqliteDialect::tableAlias(const QString &, const QString &alias) const
{
    return QStringLiteral(" AS ") + alias.trimmed();
}

// Returns the text to put before and after the left operand, which is why that operand is not used
// here. `A + B` gives `ORA_ADD(` and `, B)`, together `ORA_ADD(A, B)`.
Dialect::Wrapping SqliteDialect::arithmetic(Arithmetic operation, const QString &, const QString &,
                                            const QString &right) const
{
    QString function;
    // There is no default case, so a compiler can point out an operation added to the enumeration
    // but not handled here; its function name would stay empty.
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
    return {function + u'(', QStringLiteral(", ") + right.trimmed() + u')'};
}

// Takes a whole chain in one call: `A || B || C` becomes `ORA_CONCAT(A, B, C)`. The function must
// therefore accept a varying number of arguments. As in arithmetic(), the left operand is wrapped
// by the two returned strings.
Dialect::Wrapping SqliteDialect::concatenation(const QString &, const QStringList &operands,
                                               const QStringList &) const
{
    QString after;
    for (const QString &operand : operands)
        after += QStringLiteral(", ") + operand.trimmed();
    return {QStringLiteral("ORA_CONCAT("), after + u')'};
}

// The comparison is by exact case, so `name` has to arrive in upper case. Other functions keep
// their name through word(), which leaves keywords bare: `replace` becomes REPLACE without quotes.
QString SqliteDialect::function(const QString &name, const QString &written) const
{
    // Sums and averages in the server's exact decimal arithmetic.
    if (name == u"SUM" || name == u"AVG")
        return QStringLiteral("ORA_") + name;
    return word(written);
}

// SQLite has no such pseudo-columns, so these two become function calls with empty parentheses.
// Others pass through word() and are only put in upper case or quoted where needed.
QString SqliteDialect::pseudoColumn(const QString &name, const QString &written) const
{
    if (name == u"SYSDATE")
        return QStringLiteral("ORA_SYSDATE()");
    if (name == u"USER")
        return QStringLiteral("ORA_USER()");
    return word(written);
}

// Supplies the single row and the DUMMY column that the server's table has. Without an alias the
// sub-query is called DUAL, so that a reference such as `DUAL.DUMMY` still resolves.
QString SqliteDialect::dummyTable(const QString &alias, const QString &) const
{
    return QStringLiteral("(SELECT 'X' AS DUMMY) AS ") +
           (alias.isEmpty() ? QStringLiteral("DUAL") : alias.trimmed());
}

// Drops the keyword and the outer parentheses and keeps the call: ` TABLE(F(X))` becomes ` F(X)`,
// with the leading space saved by lead().
QString SqliteDialect::tableFunction(const QString &table, const QString &, const QString &call,
                                     const QString &) const
{
    // SQLite calls a table-valued function by name in FROM.
    return lead(table) + call.trimmed();
}

// The sub-query preserves the grouping the parentheses stood for. SQLite evaluates a compound from
// left to right, so in `A EXCEPT (B UNION C)` simply dropping them would change the result.
QString SqliteDialect::parenthesisedMember(const QString &open, const QString &query,
                                           const QString &) const
{
    // SQLite takes no parenthesised member in a compound query.
    return lead(open) + QStringLiteral("SELECT * FROM (") + query.trimmed() + u')';
}

// The server treats nulls as the greatest values and SQLite as the smallest, so the default
// placement is opposite in both directions and has to be spelled out.
QString SqliteDialect::defaultNullOrdering(bool descending) const
{
    return descending ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
}

// The server allows `DELETE T`, while SQLite requires FROM. The leading space separates it from
// the DELETE already written.
QString SqliteDialect::deleteWithoutFrom() const
{
    return QStringLiteral(" FROM");
}

// SQLite has no procedure call, so the routine runs as a function in a SELECT. Arguments that are
// present must bring their own parentheses: `P` and `(1)` give `SELECT P(1)`, and no arguments
// give `SELECT P()`.
QString SqliteDialect::procedureCall(const QString &, const QString &routine,
                                     const QString &arguments) const
{
    return QStringLiteral("SELECT ") + routine.trimmed() +
           (arguments.isEmpty() ? QStringLiteral("()") : arguments);
}

// SQLite has no procedural language in which a block could run.
bool SqliteDialect::runsBlocks() const
{
    return false;
}

// The role is written as a string literal, so its single quotes are doubled: `O'X` becomes
// `'O''X'`. `passwordParameter` is inserted as it is and has to be an SQL expression such as `?1`,
// not the password's own text.
QString SqliteDialect::setRole(const QString &role, const QString &passwordParameter) const
{
    QString quotedRole = role;
    quotedRole.replace(u'\'', QLatin1String("''"));
    return QStringLiteral("SELECT ORA_SET_ROLE('") + quotedRole + QStringLiteral("', ") +
           passwordParameter + u')';
}

} // namespace db
