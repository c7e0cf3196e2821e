#include "db/postgresdialect.h"

#include <QRegularExpression>
#include <QSet>

using namespace Qt::StringLiterals;

namespace db {

namespace {

// Words PostgreSQL reserves that the server takes as names (a column called
// LIMIT or WINDOW): written quoted. The server's own keywords, which the
// translator also hands over as words, are never among them.
bool reservedHere(const QString &lower)
{
    // Built once on first use. Lookups are exact, so the argument has to be in lower case already.
    // Each word here is also in reservedAsName(); this shorter list is the one applied to words
    // that may be keywords of the statement, which is why ORDER or SELECT must stay out of it:
    // quoted, they would turn into names.
    static const QSet<QString> words{QStringLiteral("analyse"),
                                     QStringLiteral("analyze"),
                                     QStringLiteral("array"),
                                     QStringLiteral("asymmetric"),
                                     QStringLiteral("authorization"),
                                     QStringLiteral("binary"),
                                     QStringLiteral("both"),
                                     QStringLiteral("collate"),
                                     QStringLiteral("collation"),
                                     QStringLiteral("concurrently"),
                                     QStringLiteral("constraint"),
                                     QStringLiteral("current_catalog"),
                                     QStringLiteral("current_role"),
                                     QStringLiteral("current_schema"),
                                     QStringLiteral("current_user"),
                                     QStringLiteral("deferrable"),
                                     QStringLiteral("do"),
                                     QStringLiteral("foreign"),
                                     QStringLiteral("freeze"),
                                     QStringLiteral("ilike"),
                                     QStringLiteral("initially"),
                                     QStringLiteral("isnull"),
                                     QStringLiteral("lateral"),
                                     QStringLiteral("leading"),
                                     QStringLiteral("limit"),
                                     QStringLiteral("localtime"),
                                     QStringLiteral("notnull"),
                                     QStringLiteral("offset"),
                                     QStringLiteral("only"),
                                     QStringLiteral("overlaps"),
                                     QStringLiteral("placing"),
                                     QStringLiteral("primary"),
                                     QStringLiteral("references"),
                                     QStringLiteral("session_user"),
                                     QStringLiteral("similar"),
                                     QStringLiteral("symmetric"),
                                     QStringLiteral("tablesample"),
                                     QStringLiteral("trailing"),
                                     QStringLiteral("user"),
                                     QStringLiteral("variadic"),
                                     QStringLiteral("verbose"),
                                     QStringLiteral("window")};
    return words.contains(lower);
}

// PostgreSQL's reserved words, those it takes neither as a column nor as an
// alias, and TRUE and FALSE, which it reads as values: quoted where a name
// stands.
bool reservedAsName(const QString &lower)
{
    // Applied only where the text is known to be a name, so it can hold the statement keywords
    // too: a column called ORDER has to come out as "order".
    static const QSet<QString> words{u"all"_s,
                                     u"analyse"_s,
                                     u"analyze"_s,
                                     u"and"_s,
                                     u"any"_s,
                                     u"array"_s,
                                     u"as"_s,
                                     u"asc"_s,
                                     u"asymmetric"_s,
                                     u"authorization"_s,
                                     u"binary"_s,
                                     u"both"_s,
                                     u"case"_s,
                                     u"cast"_s,
                                     u"check"_s,
                                     u"collate"_s,
                                     u"collation"_s,
                                     u"column"_s,
                                     u"concurrently"_s,
                                     u"constraint"_s,
                                     u"create"_s,
                                     u"cross"_s,
                                     u"current_catalog"_s,
                                     u"current_date"_s,
                                     u"current_role"_s,
                                     u"current_schema"_s,
                                     u"current_time"_s,
                                     u"current_timestamp"_s,
                                     u"current_user"_s,
                                     u"default"_s,
                                     u"deferrable"_s,
                                     u"desc"_s,
                                     u"distinct"_s,
                                     u"do"_s,
                                     u"else"_s,
                                     u"end"_s,
                                     u"except"_s,
                                     u"false"_s,
                                     u"fetch"_s,
                                     u"for"_s,
                                     u"foreign"_s,
                                     u"freeze"_s,
                                     u"from"_s,
                                     u"full"_s,
                                     u"grant"_s,
                                     u"group"_s,
                                     u"having"_s,
                                     u"ilike"_s,
                                     u"in"_s,
                                     u"initially"_s,
                                     u"inner"_s,
                                     u"intersect"_s,
                                     u"into"_s,
                                     u"is"_s,
                                     u"isnull"_s,
                                     u"join"_s,
                                     u"lateral"_s,
                                     u"leading"_s,
                                     u"left"_s,
                                     u"like"_s,
                                     u"limit"_s,
                                     u"localtime"_s,
                                     u"localtimestamp"_s,
                                     u"natural"_s,
                                     u"not"_s,
                                     u"notnull"_s,
                                     u"null"_s,
                                     u"offset"_s,
                                     u"on"_s,
                                     u"only"_s,
                                     u"or"_s,
                                     u"order"_s,
                                     u"outer"_s,
                                     u"overlaps"_s,
                                     u"placing"_s,
                                     u"primary"_s,
                                     u"references"_s,
                                     u"returning"_s,
                                     u"right"_s,
                                     u"select"_s,
                                     u"session_user"_s,
                                     u"similar"_s,
                                     u"some"_s,
                                     u"symmetric"_s,
                                     u"table"_s,
                                     u"tablesample"_s,
                                     u"then"_s,
                                     u"to"_s,
                                     u"trailing"_s,
                                     u"true"_s,
                                     u"union"_s,
                                     u"unique"_s,
                                     u"user"_s,
                                     u"using"_s,
                                     u"variadic"_s,
                                     u"verbose"_s,
                                     u"when"_s,
                                     u"where"_s,
                                     u"window"_s,
                                     u"with"_s};
    return words.contains(lower);
}

// A name as PostgreSQL is to read it: bare where PostgreSQL takes it unquoted
// and keeps it as written (lower case), quoted otherwise.
QString identifier(const QString &name, bool asName = true)
{
    // The emptiness test must come first, as at(0) needs a character. PostgreSQL folds unquoted
    // names to lower case, so any name with a capital needs quotes to survive. With asName false
    // only the shorter list counts: order stays bare as a keyword, while limit is quoted either
    // way.
    bool bare = !name.isEmpty() && !name.at(0).isDigit() && name.at(0) != u'$' &&
                name == name.toLower() && !reservedHere(name) && !(asName && reservedAsName(name));
    // Any other character, such as a space, a dot or #, forces quotes: emp# becomes "emp#". An
    // empty name never passes the test above and comes out as a pair of quotes.
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80))
            bare = false;
    }
    if (bare)
        return name;
    // A quote inside a quoted identifier is written twice, so a"b becomes "a""b".
    QString quoted = name;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

// Whether a written piece is a string literal, in either form.
bool isStringLiteral(const QString &piece)
{
    const QString bare = piece.trimmed();
    return bare.startsWith(u'\'') || bare.startsWith(QLatin1String("E'"));
}

// A name the server could take unquoted: a letter, then letters, digits,
// `_`, `$` or `#`.
bool nameLike(const QString &name)
{
    if (name.isEmpty() || !name.at(0).isLetter())
        return false;
    for (QChar c : name) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'))
            return false;
    }
    return true;
}

// Such a name in lower case with a letter that has a capital to go back to:
// written quoted on the server ("data"), it would meet the unquoted DATA once
// folded, so PostgreSQL gets it in capitals ("DATA") and gives it back so.
bool lowerNameLike(const QString &name)
{
    return nameLike(name) && name == name.toLower() && name != name.toUpper() &&
           name.toUpper().toLower() == name;
}

// The separator a written piece starts with, for a piece rewritten whole.
QString lead(const QString &piece)
{
    // Only a single leading space is kept, which is the form separator() gives every non-empty
    // gap. Without it the rewritten piece would run into the word before it.
    return piece.startsWith(u' ') ? QStringLiteral(" ") : QString();
}

// `name(a, b)`, the arguments without their separators.
QString call(const QString &name, const QStringList &arguments)
{
    // Arguments may arrive with the space that preceded them in the statement; trimming keeps the
    // result uniform, so f with " a" and "b " gives f(a, b).
    QStringList bare;
    for (const QString &argument : arguments)
        bare << argument.trimmed();
    return name + u'(' + bare.join(QLatin1String(", ")) + u')';
}

// Ends in the dot, so a helper's name is appended directly.
const QString helperSchema = QStringLiteral("korva_sql.");
// Stands for the dot between package and routine, as a PostgreSQL function name has no package
// level. mangled() writes it and serverText() reads it back, so both must use the same text.
const QString packageSeparator = QStringLiteral("__");

} // namespace

PostgresDialect::PostgresDialect(const QStringList &schemas) : m_schemas(schemas) {}

QString PostgresDialect::mangled(const QStringList &parts)
{
    // The first part is the schema and the rest become one identifier: {"S", "PKG", "RUN"} gives
    // s.pkg__run. Joining comes before identifier(), so quotes, if needed, surround the whole
    // joined name and not its pieces.
    if (parts.isEmpty())
        return {};
    QStringList routine = parts.mid(1);
    return identifier(parts.first().toLower()) + u'.' +
           identifier(routine.join(packageSeparator).toLower());
}

QString PostgresDialect::quotedName(const QString &written)
{
    if (written.size() < 3 || !written.startsWith(u'"') || !written.endsWith(u'"'))
        return written;
    const QString name = written.mid(1, written.size() - 2);
    if (!nameLike(name))
        return written;
    if (name == name.toUpper())
        return identifier(name.toLower());
    if (lowerNameLike(name))
        return u'"' + name.toUpper() + u'"';
    return written;
}

QString PostgresDialect::serverColumnName(const QString &name)
{
    if (!nameLike(name))
        return name;
    if (name == name.toLower())
        return name.toUpper();
    if (lowerNameLike(name.toLower()) && name == name.toLower().toUpper())
        return name.toLower();
    return name;
}

QString PostgresDialect::separator(const QString &gap) const
{
    // Whatever filled the gap, line breaks included, shrinks to one space; where nothing stood,
    // nothing is added.
    return gap.isEmpty() ? QString() : QStringLiteral(" ");
}

QString PostgresDialect::nameSeparator(const QString &) const
{
    return {};
}

QString PostgresDialect::word(const QString &written) const
{
    // Passes false because the word may be a keyword: SELECT must come out as a bare select, yet
    // LIMIT, a plain name on the server, as "limit".
    return identifier(written.toLower(), false);
}

QString PostgresDialect::name(const QString &written) const
{
    return identifier(written.toLower());
}

QString PostgresDialect::stringLiteral(const QString &written) const
{
    // The escape form keeps apart from a word written against it (`select'x'`).
    const QString literal = literalText(standardStringLiteral(written));
    return literal.startsWith(u'E') ? u' ' + literal : literal;
}

QString PostgresDialect::literalText(const QString &quoted)
{
    // Without a backslash a quoted literal reads the same whether or not the
    // session conforms to the standard's strings; with one, the escape form
    // (read with escapes in every setting) and each backslash doubled.
    if (!quoted.startsWith(u'\'') || !quoted.contains(u'\\'))
        return quoted;
    QString escaped = quoted;
    escaped.replace(u'\\', QLatin1String("\\\\"));
    return u'E' + escaped;
}

QString PostgresDialect::literal(const QString &value)
{
    QString quoted = value;
    quoted.replace(u'\'', QLatin1String("''"));
    return literalText(u'\'' + quoted + u'\'');
}

QString PostgresDialect::parameter(const QString &, int index) const
{
    // PostgreSQL counts its parameters from $1, so the index has to start at one. The written name
    // is dropped; a parameter is known only by its number.
    return u'$' + QString::number(index);
}

QString PostgresDialect::synonym(const QString &written) const
{
    return standardSynonym(written);
}

QString PostgresDialect::objectName(const QStringList &parts) const
{
    return mangled(parts);
}

QString PostgresDialect::serverText(const QString &text) const
{
    // `s.pkg__routine` and `s.name` of a known schema; without schemas given,
    // only the packaged form, which nothing else takes.
    QStringList schemas;
    // Lower case, because that is how mangled() writes schemas. Escaping matters for names with a
    // $, which would otherwise be an end anchor in the pattern.
    for (const QString &schema : m_schemas)
        schemas << QRegularExpression::escape(schema.toLower());
    const QString schema =
        schemas.isEmpty() ? QStringLiteral("[a-z_][a-z0-9_$]*") : schemas.join(u'|');
    const QString name = schemas.isEmpty() ? QStringLiteral("[a-z0-9_$]+__[a-z0-9_$]+")
                                           : QStringLiteral("[a-z0-9_$]+");
    // The guards at both ends keep the match to whole names: it cannot start inside a word or
    // after a dot, nor stop halfway through one. The pattern is case-sensitive, so names already
    // in upper case are left alone. The parentheses round the schema also hold the alternatives
    // together when there are several.
    const QRegularExpression names(QStringLiteral("(?<![\\w$.])(") + schema +
                                   QStringLiteral(")\\.(") + name + QStringLiteral(")(?![\\w$])"));
    QString out;
    // End of the last match copied; text between matches goes out unchanged. With schema s, "error
    // in s.pkg__run at" becomes "error in S.PKG.RUN at".
    qsizetype done = 0;
    auto match = names.globalMatch(text);
    while (match.hasNext()) {
        const auto m = match.next();
        out += text.mid(done, m.capturedStart() - done);
        out += m.captured(1).toUpper() + u'.' +
               m.captured(2).toUpper().replace(packageSeparator, QStringLiteral("."));
        done = m.capturedEnd();
    }
    // The tail after the last match, or the whole text when nothing matched.
    return out + text.mid(done);
}

QString PostgresDialect::objectReference(const QStringList &parts, const QString &) const
{
    return mangled(parts);
}

QString PostgresDialect::callWithoutArguments(const QString &routine) const
{
    // PostgreSQL calls a function only with parentheses; a bare name would be read as a column.
    return routine + QStringLiteral("()");
}

QString PostgresDialect::implicitColumnAlias(const QString &serverName) const
{
    // Names the column as the server would, since PostgreSQL picks its own names for expressions.
    // COUNT(*) is written AS "count(*)", quoted for its signs, and serverColumnName() turns that
    // back into COUNT(*).
    return QStringLiteral(" AS ") + identifier(serverName.toLower());
}

QString PostgresDialect::tableAlias(const QString &, const QString &alias) const
{
    // The alias brings its own separator, trimmed because AS already supplies the space.
    return QStringLiteral(" AS ") + alias.trimmed();
}

QString PostgresDialect::quotedIdentifier(const QString &written) const
{
    return quotedName(written);
}

Dialect::Wrapping PostgresDialect::arithmetic(Arithmetic operation, const QString &left,
                                              const QString &, const QString &right) const
{
    // Helpers rather than operators: the operands' types (a date plus days,
    // integers divided) are known only to the server.
    QString function;
    switch (operation) {
    case Arithmetic::Add:
        function = QStringLiteral("ora_add");
        break;
    case Arithmetic::Subtract:
        function = QStringLiteral("ora_sub");
        break;
    case Arithmetic::Multiply:
        function = QStringLiteral("ora_mul");
        break;
    case Arithmetic::Divide:
        function = QStringLiteral("ora_div");
        break;
    }
    // A string literal in arithmetic is a number on the server ('1.5' * 2 is 3,
    // 'abc' + 1 fails with ORA-01722), and so is NULL (a date plus NULL is
    // NULL): PostgreSQL could not tell which overload either is meant for.
    const auto isLiteral = [](const QString &written) { return isStringLiteral(written); };
    const auto isNull = [](const QString &written) {
        return written.trimmed().compare(u"NULL", Qt::CaseInsensitive) == 0;
    };
    const auto operand = [&](const QString &written) {
        if (isLiteral(written))
            return call(helperSchema + QStringLiteral("numero"), {written});
        if (isNull(written))
            return QStringLiteral("NULL::numeric");
        return written.trimmed();
    };
    Wrapping wrapping{helperSchema + function + u'(', QStringLiteral(", ") + operand(right) + u')'};
    if (isLiteral(left)) {
        wrapping.before += helperSchema + QStringLiteral("numero(");
        wrapping.after.prepend(u')');
    } else if (isNull(left)) {
        wrapping.after.prepend(QStringLiteral("::numeric"));
    }
    return wrapping;
}

Dialect::Wrapping PostgresDialect::concatenation(const QString &, const QStringList &operands,
                                                 const QStringList &) const
{
    // Each operand as the server turns it into text, then joined skipping NULLs.
    const QString toChar = helperSchema + QStringLiteral("to_char");
    // Closes the to_char opened round the first operand, which the caller places before this text.
    // The list holds only the operands after it.
    QString after(u')');
    for (const QString &operand : operands)
        after += QStringLiteral(", ") + call(toChar, {operand});
    // The last parenthesis closes ora_concat. For a || b the whole reads
    // korva_sql.ora_concat(korva_sql.to_char(a), korva_sql.to_char(b)).
    return {helperSchema + QStringLiteral("ora_concat(") + toChar + u'(', after + u')'};
}

QString PostgresDialect::function(const QString &name, const QString &) const
{
    // With two arguments coalesce gives the same answer as NVL: the first unless it is NULL, else
    // the second. The comparisons here are case-sensitive, so names must arrive in upper case; nvl
    // would fall through to the helpers.
    if (name == u"NVL")
        return QStringLiteral("coalesce");
    // These keep their PostgreSQL namesakes. Any other name is expected as a helper, so SUBSTR
    // becomes korva_sql.substr and needs a function of that name in the schema.
    if (name == u"COUNT" || name == u"SUM" || name == u"AVG" || name == u"MIN" || name == u"MAX" ||
        name == u"ABS" || name == u"COALESCE")
        return name.toLower();
    return helperSchema + name.toLower();
}

QString PostgresDialect::pseudoColumn(const QString &name, const QString &written) const
{
    if (name == u"SYSDATE")
        return helperSchema + QStringLiteral("ora_sysdate()");
    // Has to be caught before word(), which would quote it as "user" and make it a column name.
    if (name == u"USER")
        return helperSchema + QStringLiteral("ora_user()");
    return word(written);
}

QString PostgresDialect::likeOperand(const QString &operand) const
{
    // PostgreSQL has no LIKE for numbers or dates; the server compares their
    // text, which is what TO_CHAR writes (text itself passes unchanged, so an
    // index on a text column still serves a prefix). A literal is text already.
    if (isStringLiteral(operand) || operand.trimmed() == u"NULL")
        return operand;
    return lead(operand) + call(helperSchema + QStringLiteral("to_char"), {operand});
}

QString PostgresDialect::likeWithoutEscape() const
{
    // PostgreSQL's LIKE escapes with a backslash unless told otherwise; an
    // empty ESCAPE (a literal, never NULL here) leaves every character itself.
    return QStringLiteral(" escape ''");
}

QString PostgresDialect::derivedTableAlias(int index) const
{
    // PostgreSQL 15 wants every sub-query in FROM named.
    return QStringLiteral(" AS korva_subconsulta") + QString::number(index);
}

QString PostgresDialect::dummyTable(const QString &alias, const QString &) const
{
    // Stands in for DUAL with one row and one column, dummy, holding 'X'. The alias replaces the
    // name dual when there is one, so that references such as d.dummy still resolve.
    return QStringLiteral("(SELECT 'X' AS dummy) AS ") +
           (alias.isEmpty() ? QStringLiteral("dual") : alias.trimmed());
}

QString PostgresDialect::tableFunction(const QString &table, const QString &, const QString &call,
                                       const QString &) const
{
    // A set-returning function stands in FROM by itself.
    return lead(table) + call.trimmed();
}

QString PostgresDialect::parenthesisedMember(const QString &open, const QString &query,
                                             const QString &) const
{
    // Rebuilds both parentheses round the trimmed query, keeping just the separator that stood
    // before the opening one.
    return lead(open) + u'(' + query.trimmed() + u')';
}

QString PostgresDialect::defaultNullOrdering(bool) const
{
    // PostgreSQL's default already sorts nulls as the greatest values.
    return {};
}

QString PostgresDialect::deleteWithoutFrom() const
{
    // Goes between DELETE and the table, as PostgreSQL requires the word: DELETE t becomes DELETE
    // FROM t.
    return QStringLiteral(" FROM");
}

QString PostgresDialect::procedureCall(const QString &, const QString &routine,
                                       const QString &arguments) const
{
    // The server's procedures are functions returning void.
    return QStringLiteral("SELECT ") + routine.trimmed() +
           (arguments.isEmpty() ? QStringLiteral("()") : arguments);
}

bool PostgresDialect::runsBlocks() const
{
    // An anonymous block takes no bound parameters here: the statements go
    // one by one inside a savepoint.
    return false;
}

QString PostgresDialect::setRole(const QString &role, const QString &passwordParameter) const
{
    return QStringLiteral("SELECT ") + helperSchema + QStringLiteral("set_role(") + literal(role) +
           QStringLiteral(", ") + passwordParameter + u')';
}

} // namespace db
