#include "db/oracletranslator.h"

#include "db/dberror.h"
#include "db/dialect.h"
#include "sqltokenizer_p.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace db {

namespace {

using Kind = SqlToken::Kind;
using Translation = OracleTranslator::Translation;
using Statement = OracleTranslator::Statement;
using Arithmetic = Dialect::Arithmetic;

const QString errorContext = QStringLiteral("SQL translation");

// How deep brackets, CASE expressions, sub-queries and function calls may
// nest. The targets take far less than the stack would (SQLite stops at about
// a hundred levels), and a text nested deeper is no text of the library.
constexpr int maxNesting = 256;

// Name under which the role password is bound; no caller's `:name` can spell it.
const QString rolePasswordName = QStringLiteral("*ROLE PASSWORD*");

// A character of a name the server takes unquoted.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

[[noreturn]] void fail(const QString &message)
{
    throw DbError::make(message, 0, errorContext);
}

[[noreturn]] void unsupported(const QString &construct, int position)
{
    fail(QStringLiteral("Unsupported SQL construct: %1 (at character %2)")
             .arg(construct)
             .arg(position + 1));
}

// The server's reserved words: never a name unless quoted.
bool isServerReserved(const QString &upper)
{
    static const QSet<QString> words{
        u"ACCESS"_s,    u"ADD"_s,      u"ALL"_s,        u"ALTER"_s,      u"AND"_s,
        u"ANY"_s,       u"AS"_s,       u"ASC"_s,        u"AUDIT"_s,      u"BETWEEN"_s,
        u"BY"_s,        u"CHAR"_s,     u"CHECK"_s,      u"CLUSTER"_s,    u"COLUMN"_s,
        u"COMMENT"_s,   u"COMPRESS"_s, u"CONNECT"_s,    u"CREATE"_s,     u"CURRENT"_s,
        u"DATE"_s,      u"DECIMAL"_s,  u"DEFAULT"_s,    u"DELETE"_s,     u"DESC"_s,
        u"DISTINCT"_s,  u"DROP"_s,     u"ELSE"_s,       u"EXCLUSIVE"_s,  u"EXISTS"_s,
        u"FILE"_s,      u"FLOAT"_s,    u"FOR"_s,        u"FROM"_s,       u"GRANT"_s,
        u"GROUP"_s,     u"HAVING"_s,   u"IDENTIFIED"_s, u"IMMEDIATE"_s,  u"IN"_s,
        u"INCREMENT"_s, u"INDEX"_s,    u"INITIAL"_s,    u"INSERT"_s,     u"INTEGER"_s,
        u"INTERSECT"_s, u"INTO"_s,     u"IS"_s,         u"LEVEL"_s,      u"LIKE"_s,
        u"LOCK"_s,      u"LONG"_s,     u"MAXEXTENTS"_s, u"MINUS"_s,      u"MLSLABEL"_s,
        u"MODE"_s,      u"MODIFY"_s,   u"NOAUDIT"_s,    u"NOCOMPRESS"_s, u"NOT"_s,
        u"NOWAIT"_s,    u"NULL"_s,     u"NUMBER"_s,     u"OF"_s,         u"OFFLINE"_s,
        u"ON"_s,        u"ONLINE"_s,   u"OPTION"_s,     u"OR"_s,         u"ORDER"_s,
        u"PCTFREE"_s,   u"PRIOR"_s,    u"PUBLIC"_s,     u"RAW"_s,        u"RENAME"_s,
        u"RESOURCE"_s,  u"REVOKE"_s,   u"ROW"_s,        u"ROWID"_s,      u"ROWNUM"_s,
        u"ROWS"_s,      u"SELECT"_s,   u"SESSION"_s,    u"SET"_s,        u"SHARE"_s,
        u"SIZE"_s,      u"SMALLINT"_s, u"START"_s,      u"SUCCESSFUL"_s, u"SYNONYM"_s,
        u"SYSDATE"_s,   u"TABLE"_s,    u"THEN"_s,       u"TO"_s,         u"TRIGGER"_s,
        u"UID"_s,       u"UNION"_s,    u"UNIQUE"_s,     u"UPDATE"_s,     u"USER"_s,
        u"VALIDATE"_s,  u"VALUES"_s,   u"VARCHAR"_s,    u"VARCHAR2"_s,   u"VIEW"_s,
        u"WHENEVER"_s,  u"WHERE"_s,    u"WITH"_s};
    return words.contains(upper);
}

// Words that end an expression or a table reference and so never stand as an
// alias or as an operand, and the server's reserved words.
bool isReserved(const QString &upper)
{
    static const QSet<QString> words{
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),    QStringLiteral("ORDER"),     QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),     QStringLiteral("EXCEPT"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),     QStringLiteral("FOR"),
        QStringLiteral("INTO"),      QStringLiteral("ON"),        QStringLiteral("USING"),
        QStringLiteral("JOIN"),      QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),     QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"),   QStringLiteral("OUTER"),     QStringLiteral("SET"),
        QStringLiteral("VALUES"),    QStringLiteral("RETURNING"), QStringLiteral("RETURN"),
        QStringLiteral("WHEN"),      QStringLiteral("THEN"),      QStringLiteral("ELSE"),
        QStringLiteral("END"),       QStringLiteral("AND"),       QStringLiteral("OR"),
        QStringLiteral("NOT"),       QStringLiteral("IS"),        QStringLiteral("LIKE"),
        QStringLiteral("IN"),        QStringLiteral("BETWEEN"),   QStringLiteral("ESCAPE"),
        QStringLiteral("ASC"),       QStringLiteral("DESC"),      QStringLiteral("NULLS"),
        QStringLiteral("FETCH"),     QStringLiteral("OFFSET"),    QStringLiteral("LIMIT"),
        QStringLiteral("PARTITION"), QStringLiteral("SAMPLE"),    QStringLiteral("PIVOT"),
        QStringLiteral("UNPIVOT"),   QStringLiteral("MODEL"),     QStringLiteral("WINDOW"),
        QStringLiteral("SELECT"),    QStringLiteral("WITH"),      QStringLiteral("AS"),
        QStringLiteral("BY"),        QStringLiteral("LOG")};
    return words.contains(upper) || isServerReserved(upper);
}

// Built-in functions of the server that every target runs with the server's
// meaning. Any other function is rejected rather than run with another one.
bool isKnownFunction(const QString &upper)
{
    static const QSet<QString> names{QStringLiteral("COUNT"),
                                     QStringLiteral("SUM"),
                                     QStringLiteral("AVG"),
                                     QStringLiteral("MIN"),
                                     QStringLiteral("MAX"),
                                     QStringLiteral("NVL"),
                                     QStringLiteral("DECODE"),
                                     QStringLiteral("COALESCE"),
                                     QStringLiteral("TRUNC"),
                                     QStringLiteral("ROUND"),
                                     QStringLiteral("MOD"),
                                     QStringLiteral("ABS"),
                                     QStringLiteral("UPPER"),
                                     QStringLiteral("LOWER"),
                                     QStringLiteral("LENGTH"),
                                     QStringLiteral("SUBSTR"),
                                     QStringLiteral("INSTR"),
                                     QStringLiteral("TO_CHAR"),
                                     QStringLiteral("RAISE_APPLICATION_ERROR")};
    return names.contains(upper);
}

// Reserved words of the server that never start an operand.
bool startsNoOperand(const QString &upper)
{
    static const QSet<QString> words{
        QStringLiteral("FROM"),      QStringLiteral("WHERE"),  QStringLiteral("GROUP"),
        QStringLiteral("HAVING"),    QStringLiteral("ORDER"),  QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),  QStringLiteral("CONNECT"),
        QStringLiteral("START"),     QStringLiteral("INTO"),   QStringLiteral("ON"),
        QStringLiteral("SET"),       QStringLiteral("VALUES"), QStringLiteral("WHEN"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),   QStringLiteral("END"),
        QStringLiteral("AND"),       QStringLiteral("OR"),     QStringLiteral("IS"),
        QStringLiteral("LIKE"),      QStringLiteral("IN"),     QStringLiteral("BETWEEN"),
        QStringLiteral("ASC"),       QStringLiteral("DESC"),   QStringLiteral("SELECT"),
        QStringLiteral("WITH"),      QStringLiteral("AS"),     QStringLiteral("BY"),
        QStringLiteral("FOR"),       QStringLiteral("ESCAPE")};
    // The reserved words that are operands: ROWID and the pseudo-columns,
    // which the parser takes (or rejects by name) before it asks.
    static const QSet<QString> operands{u"NULL"_s, u"ROWID"_s, u"ROWNUM"_s, u"SYSDATE"_s,
                                        u"USER"_s, u"UID"_s,   u"LEVEL"_s,  u"PRIOR"_s};
    return words.contains(upper) || (isServerReserved(upper) && !operands.contains(upper));
}

struct Token
{
    Kind kind;
    QString text;
    QString upper; // words only: the folded spelling
    QString gap;   // the white space and comments before the token
    int position;
    bool parted = false; // written against a token a target may read it with
};

// Whether a token's text as a target writes it may end in a letter or digit
// (a quoted name may be written without its quotes).
bool endsLikeAWord(Kind kind)
{
    return kind == Kind::Word || kind == Kind::Number || kind == Kind::Parameter ||
           kind == Kind::QuotedIdentifier;
}

// A possibly qualified name: parts separated by dots, white space allowed
// around the dots. The last part may be `*`. Its tokens are [begin, end).
struct Name
{
    QList<Token> parts;
    bool star = false;
    int position = 0;
    int begin = 0;
    int end = 0;

    QString source() const
    {
        QStringList texts;
        for (const Token &part : parts)
            texts << part.text;
        if (star)
            texts << QStringLiteral("*");
        return texts.join(u'.');
    }
};

// The name a part denotes: folded when unquoted, as written when quoted.
QString partName(const Token &part)
{
    if (part.kind == Kind::Word)
        return part.upper;
    QString inner = part.text.mid(1, part.text.size() - 2);
    inner.replace(QLatin1String("\"\""), QLatin1String("\""));
    return inner;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A number and the token written against it, with nothing between. The server
// reads `1x` as the number 1 followed by the word X; a name, a number or a dot
// right before a number, an exponent without digits (`1e`) and the suffixes
// of its binary floating-point literals (`1f`, `1d`) it reads otherwise or not
// at all. Those are rejected, since the targets read them otherwise again.
void checkGluedNumber(const SqlToken &before, const SqlToken &after)
{
    const auto malformed = [](const SqlToken &first, const SqlToken &second) {
        QString text = first.text + second.text;
        if (text.size() > 30)
            text = text.left(30) + QStringLiteral("...");
        unsupported(QStringLiteral("number written as %1").arg(text), first.position);
    };
    if (after.kind == Kind::Number &&
        (before.kind == Kind::Number || before.kind == Kind::Word ||
         before.kind == Kind::QuotedIdentifier || before.kind == Kind::Parameter ||
         (before.kind == Kind::Punctuation && before.text == u".")))
        malformed(before, after);
    if (before.kind != Kind::Number)
        return;
    if (after.kind == Kind::Punctuation && after.text == u".")
        malformed(before, after);
    if (after.kind == Kind::Word && isAsciiLetter(after.text.at(0))) {
        const QChar first = after.text.at(0).toLower();
        if (first == u'e' || first == u'f' || first == u'd')
            malformed(before, after);
    }
}

QList<Token> significantTokens(const QString &sql)
{
    QList<Token> tokens;
    QString gap;
    const QList<SqlToken> all = SqlTokenizer::tokenize(sql);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const SqlToken &t = all.at(i);
        if (t.kind == Kind::Whitespace || t.kind == Kind::Comment) {
            gap += t.text;
            continue;
        }
        // A word right after a number (`1x`) or a string right after a word
        // (`like'a%'`) is a token of its own on the server; a target may
        // read either pair as one token. So may it a quoted name glued to a
        // word, a number or a parameter (`select"KORVA".f`): a target writes
        // the names of the schemas' objects without quotes.
        bool parted = false;
        if (i > 0) {
            const Kind before = all.at(i - 1).kind;
            checkGluedNumber(all.at(i - 1), t);
            const auto wordLike = [](Kind k) {
                return k == Kind::Word || k == Kind::Number || k == Kind::Parameter;
            };
            // The empty string is NULL on the server, and a target writes it
            // so: a word on either side of it must keep apart (`''or`).
            const auto emptyString = [](const SqlToken &s) {
                return s.kind == Kind::String && s.text == u"''";
            };
            parted = (before == Kind::Number && t.kind == Kind::Word) ||
                     (before == Kind::Word && t.kind == Kind::String) ||
                     (before == Kind::Parameter && t.kind == Kind::String) ||
                     (wordLike(before) && t.kind == Kind::QuotedIdentifier) ||
                     (before == Kind::QuotedIdentifier && wordLike(t.kind)) ||
                     (emptyString(all.at(i - 1)) && endsLikeAWord(t.kind)) ||
                     (endsLikeAWord(before) && emptyString(t));
        }
        tokens.append(Token{t.kind, t.text, t.kind == Kind::Word ? t.text.toUpper() : QString(),
                            gap, t.position, parted});
        gap.clear();
    }
    return tokens;
}

// Rejects the constructs that can be told from single tokens wherever they are.
void rejectForbiddenTokens(const QList<Token> &tokens)
{
    static const QSet<QString> operators{
        QStringLiteral("="),  QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<>"),
        QStringLiteral("!="), QStringLiteral("^="), QStringLiteral("<="), QStringLiteral(">="),
        QStringLiteral("+"),  QStringLiteral("-"),  QStringLiteral("*"),  QStringLiteral("/"),
        QStringLiteral("||")};
    for (int i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens.at(i);
        const Token *next = i + 1 < tokens.size() ? &tokens.at(i + 1) : nullptr;
        const auto nextIsWord = [next](const char *word) {
            return next && next->kind == Kind::Word && next->upper == QLatin1String(word);
        };
        if (t.kind == Kind::Operator) {
            if (t.text.startsWith(u'('))
                unsupported(QStringLiteral("outer join operator (+)"), t.position);
            if (t.text == u":=")
                unsupported(QStringLiteral("PL/SQL assignment :="), t.position);
            if (t.text == u"=>")
                unsupported(QStringLiteral("named argument =>"), t.position);
            if (t.text == u"@")
                unsupported(QStringLiteral("database link @"), t.position);
            if (t.text.size() == 1 && t.text.at(0).unicode() >= 0x80)
                unsupported(QStringLiteral("character %1 (U+%2)")
                                .arg(t.text, QString::number(t.text.at(0).unicode(), 16)
                                                 .rightJustified(4, u'0')
                                                 .toUpper()),
                            t.position);
            if (!operators.contains(t.text))
                unsupported(QStringLiteral("operator %1").arg(t.text), t.position);
        } else if (t.kind == Kind::Word) {
            if (t.upper == u"ROWNUM")
                unsupported(QStringLiteral("ROWNUM"), t.position);
            if (t.upper == u"CONNECT" && nextIsWord("BY"))
                unsupported(QStringLiteral("CONNECT BY"), t.position);
            if (t.upper == u"START" && nextIsWord("WITH"))
                unsupported(QStringLiteral("START WITH"), t.position);
            if (t.upper == u"EXECUTE" && nextIsWord("IMMEDIATE"))
                unsupported(QStringLiteral("EXECUTE IMMEDIATE"), t.position);
            if (t.upper == u"MERGE" && i == 0)
                unsupported(QStringLiteral("MERGE"), t.position);
            if (t.upper == u"DECLARE" && i == 0)
                unsupported(QStringLiteral("DECLARE block"), t.position);
        } else if (t.kind == Kind::Punctuation && t.text == u"." && next &&
                   (nextIsWord("NEXTVAL") || nextIsWord("CURRVAL"))) {
            unsupported(QStringLiteral("sequence %1").arg(next->upper), next->position);
        }
    }
}

// Operations of one precedence level applied one after the other, each to the
// result of the one before (`a + b || c - d`): the text is gathered around
// the first operand instead of being copied at every step, so that a long
// chain is written in time linear in its length.
class Chain
{
public:
    explicit Chain(const QString &first)
    {
        qsizetype i = 0;
        while (i < first.size() && first.at(i).isSpace())
            ++i;
        m_lead = first.left(i);
        m_core = i == 0 ? first : first.mid(i);
    }

    // The left operand of the next operation as the dialect is to see it: the
    // first operand, or empty once an operation of the chain wraps it.
    QString left() const { return m_before.isEmpty() ? m_core : QString(); }

    void wrap(Dialect::Wrapping wrapping)
    {
        m_before.append(std::move(wrapping.before));
        m_after += wrapping.after;
    }

    // The whole text; `parting` goes in front when the first operand touched
    // the token before it, which may be a word (`between(a) / b`).
    QString text(const QString &parting) const
    {
        if (m_before.isEmpty())
            return m_lead + m_core;
        const QString &lead = m_lead.isEmpty() ? parting : m_lead;
        qsizetype size = lead.size() + m_core.size() + m_after.size();
        for (const QString &before : m_before)
            size += before.size();
        QString out;
        out.reserve(size);
        out += lead;
        for (auto it = m_before.crbegin(); it != m_before.crend(); ++it)
            out += *it;
        out += m_core;
        out += m_after;
        return out;
    }

private:
    QString m_lead;
    QString m_core;
    QStringList m_before;
    QString m_after;
};

class Parser
{
public:
    Parser(const QString &source, const QList<Token> &tokens, const Dialect &dialect,
           const QSet<QString> &schemas, const OracleTranslator::TableExists &tableExists)
        : m_source(source), m_tokens(tokens), m_dialect(dialect), m_schemas(schemas),
          m_tableExists(tableExists)
    {}

    Translation run()
    {
        Translation translation;
        if (isWord("BEGIN")) {
            translation.block = true;
            block(translation);
            return translation;
        }
        translation.statements.append(statement(&Parser::topStatement));
        if (isPunct(";"))
            ++m_pos;
        if (!atEnd())
            unexpected(QStringLiteral("after the end of the statement"));
        return translation;
    }

private:
    // One level of nesting for as long as it lives.
    class Nesting
    {
    public:
        explicit Nesting(Parser &parser) : m_parser(parser)
        {
            if (m_parser.m_depth >= maxNesting)
                fail(QStringLiteral("SQL text nested more than %1 levels deep (brackets, CASE, "
                                    "sub-queries or function calls) at character %2")
                         .arg(maxNesting)
                         .arg(m_parser.position() + 1));
            ++m_parser.m_depth;
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;

    private:
        Parser &m_parser;
    };

    // --- token access --------------------------------------------------------

    bool atEnd() const { return m_pos >= m_tokens.size(); }

    const Token &peek(int ahead = 0) const
    {
        static const Token end{Kind::Whitespace, QString(), QString(), QString(), -1, false};
        const int i = m_pos + ahead;
        return i < m_tokens.size() ? m_tokens.at(i) : end;
    }

    bool isWord(const char *word, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Kind::Word && t.upper == QLatin1String(word);
    }

    bool isWordIn(std::initializer_list<const char *> words, int ahead = 0) const
    {
        for (const char *word : words) {
            if (isWord(word, ahead))
                return true;
        }
        return false;
    }

    bool isPunct(const char *text, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Kind::Punctuation && t.text == QLatin1String(text);
    }

    bool isOperator(const char *text, int ahead = 0) const
    {
        const Token &t = peek(ahead);
        return t.kind == Kind::Operator && t.text == QLatin1String(text);
    }

    bool isNameStart(int ahead = 0) const
    {
        const Kind kind = peek(ahead).kind;
        return kind == Kind::Word || kind == Kind::QuotedIdentifier;
    }

    bool isSchema(const QString &name) const { return m_schemas.contains(name); }

    bool startsWithSchema(const Name &name) const
    {
        return name.parts.size() >= 2 && isSchema(partName(name.parts.first()));
    }

    int position() const
    {
        if (!atEnd())
            return peek().position;
        return m_tokens.isEmpty() ? 0 : m_tokens.last().position + m_tokens.last().text.size();
    }

    // The source text of the tokens [from, to), as written.
    QString written(int from, int to) const
    {
        const Token &first = m_tokens.at(from);
        const Token &last = m_tokens.at(to - 1);
        return m_source.mid(first.position, last.position + last.text.size() - first.position);
    }

    // What stands in the target's text for the gap before `t`.
    QString space(const Token &t) const
    {
        return t.parted ? m_dialect.parting() : m_dialect.separator(t.gap);
    }

    // The same, at least one space: the text before may have been rewritten
    // to end in a word.
    QString spaced(const Token &t) const
    {
        return m_dialect.separator(t.gap.isEmpty() ? QStringLiteral(" ") : t.gap);
    }

    // A token as the target writes it, without the gap before it.
    QString tokenText(const Token &t) const
    {
        if (t.kind == Kind::Word)
            return m_dialect.word(t.text);
        if (t.kind == Kind::QuotedIdentifier)
            return m_dialect.quotedIdentifier(t.text);
        return t.text;
    }

    // A token that stands as a name (a table, a column, an alias), as the
    // target writes it, without the gap before it.
    QString nameText(const Token &t) const
    {
        if (t.kind == Kind::Word)
            return m_dialect.name(t.text);
        if (t.kind == Kind::QuotedIdentifier)
            return m_dialect.quotedIdentifier(t.text);
        return t.text;
    }

    // The current token as the target writes it, with the gap before it; advances.
    QString take()
    {
        const Token &t = peek();
        ++m_pos;
        return space(t) + tokenText(t);
    }

    // The current token as a name, with the gap before it; advances.
    QString takeName()
    {
        const Token &t = peek();
        checkNamePart(t);
        ++m_pos;
        return space(t) + nameText(t);
    }

    // The current word as the dialect's synonym, with the gap before it; advances.
    QString takeSynonym()
    {
        const Token &t = peek();
        ++m_pos;
        return space(t) + m_dialect.synonym(t.text);
    }

    [[noreturn]] void unexpected(const QString &where) const
    {
        if (atEnd())
            fail(QStringLiteral("Unexpected end of the SQL text %1").arg(where));
        QString text = peek().text;
        if (text.size() > 30)
            text = text.left(30) + QStringLiteral("...");
        fail(QStringLiteral("Unexpected \"%1\" %2 (at character %3)")
                 .arg(text, where)
                 .arg(peek().position + 1));
    }

    QString expectPunct(const char *text)
    {
        if (!isPunct(text))
            unexpected(QStringLiteral("where \"%1\" was expected").arg(QLatin1String(text)));
        return take();
    }

    QString expectWord(const char *word)
    {
        if (!isWord(word))
            unexpected(QStringLiteral("where %1 was expected").arg(QLatin1String(word)));
        return take();
    }

    // --- statements ----------------------------------------------------------

    void clearParameters()
    {
        m_parameters.clear();
        m_parameterIndex.clear();
    }

    Statement statement(QString (Parser::*parse)())
    {
        clearParameters();
        Statement result;
        result.sql = (this->*parse)().trimmed();
        result.parameterNames = m_parameters;
        return result;
    }

    // `BEGIN stmt; ... END [label];`: its statements one by one, or the whole
    // block as one statement when the target runs blocks itself.
    void block(Translation &translation)
    {
        const bool whole = m_dialect.runsBlocks();
        clearParameters();
        QString text = take(); // BEGIN
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("Anonymous block without END"));
            if (isWord("END")) {
                text += take();
                if (isNameStart())
                    text += takeName(); // the block's label
                if (isPunct(";"))
                    text += take();
                if (!atEnd())
                    unexpected(QStringLiteral("after the end of the block"));
                if (whole)
                    translation.statements.append(Statement{text.trimmed(), m_parameters, {}});
                return;
            }
            if (whole) {
                text += blockStatement();
                text += expectPunct(";");
            } else {
                translation.statements.append(statement(&Parser::blockStatement));
                expectPunct(";");
            }
        }
    }

    QString topStatement()
    {
        if (isWordIn({"SELECT", "WITH"}) || isPunct("("))
            return query();
        if (isWord("INSERT"))
            return insertStatement();
        if (isWord("UPDATE"))
            return updateStatement();
        if (isWord("DELETE"))
            return deleteStatement();
        if (isWord("CALL")) {
            const QString keyword = take();
            if (!isNameStart())
                unexpected(QStringLiteral("where a procedure name was expected after CALL"));
            return procedureCall(keyword);
        }
        if (peek().kind == Kind::Word)
            unsupported(QStringLiteral("statement %1").arg(peek().upper), position());
        unexpected(QStringLiteral("at the start of the statement"));
    }

    QString blockStatement()
    {
        if (isWord("INSERT"))
            return insertStatement();
        if (isWord("UPDATE"))
            return updateStatement();
        if (isWord("DELETE"))
            return deleteStatement();
        if (isWordIn({"SELECT", "WITH"}))
            unsupported(QStringLiteral("SELECT ... INTO inside a block"), position());
        static const QSet<QString> plsql{
            QStringLiteral("IF"),        QStringLiteral("LOOP"),   QStringLiteral("FOR"),
            QStringLiteral("WHILE"),     QStringLiteral("CASE"),   QStringLiteral("GOTO"),
            QStringLiteral("EXIT"),      QStringLiteral("RETURN"), QStringLiteral("RAISE"),
            QStringLiteral("DECLARE"),   QStringLiteral("BEGIN"),  QStringLiteral("EXCEPTION"),
            QStringLiteral("NULL"),      QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
            QStringLiteral("SAVEPOINT"), QStringLiteral("FORALL"), QStringLiteral("OPEN"),
            QStringLiteral("FETCH"),     QStringLiteral("CLOSE"),  QStringLiteral("PIPE"),
            QStringLiteral("EXECUTE"),   QStringLiteral("MERGE"),  QStringLiteral("CONTINUE"),
            QStringLiteral("LOCK"),      QStringLiteral("SET")};
        if (peek().kind == Kind::Word && plsql.contains(peek().upper))
            unsupported(QStringLiteral("%1 inside a block").arg(peek().upper), position());
        if (!isNameStart())
            unexpected(QStringLiteral("at the start of a block statement"));
        return procedureCall(QString());
    }

    // `name;` or `name(args);` run as a procedure; `keyword` is CALL as
    // written, if it was.
    QString procedureCall(const QString &keyword)
    {
        const Name name = parseName();
        QString routine;
        if (startsWithSchema(name) && !name.star && name.parts.size() <= 3) {
            routine = routineName(name);
        } else if (name.parts.size() == 1 && !name.star) {
            routine = nameText(name.parts.first());
        } else {
            unsupported(
                QStringLiteral("call of %1, which is outside the known schemas").arg(name.source()),
                name.position);
        }
        const QString arguments = isPunct("(") ? argumentList() : QString();
        return m_dialect.procedureCall(keyword, space(name.parts.first()) + routine, arguments);
    }

    QString deleteStatement()
    {
        QString out = take(); // DELETE
        if (isWord("FROM"))
            out += take();
        else
            out += m_dialect.deleteWithoutFrom();
        out += dmlTable();
        if (isWord("WHERE")) {
            out += take();
            out += expression();
        }
        rejectReturning();
        return out;
    }

    QString updateStatement()
    {
        QString out = take(); // UPDATE
        QStringList tableNames;
        out += dmlTable(&tableNames);
        out += expectWord("SET");
        for (;;) {
            out += assignment(tableNames);
            if (!isPunct(","))
                break;
            out += take();
        }
        if (isWord("WHERE")) {
            out += take();
            out += expression();
        }
        rejectReturning();
        return out;
    }

    QString insertStatement()
    {
        QString out = take(); // INSERT
        out += expectWord("INTO");
        out += dmlTable();
        if (isPunct("(") && !isWordIn({"SELECT", "WITH"}, 1)) {
            out += take();
            for (;;) {
                if (!isNameStart())
                    unexpected(QStringLiteral("in the column list"));
                out += takeName();
                if (!isPunct(","))
                    break;
                out += take();
            }
            out += expectPunct(")");
        }
        if (isWord("VALUES")) {
            out += take();
            if (!isPunct("("))
                unexpected(QStringLiteral("after VALUES"));
            out += primary();
        } else {
            out += query();
        }
        rejectReturning();
        return out;
    }

    void rejectReturning() const
    {
        if (isWord("RETURNING"))
            unsupported(QStringLiteral("RETURNING ... INTO"), position());
    }

    // The target table of a DML statement, with its alias.
    // `column = value` of UPDATE ... SET. The targets name the column bare;
    // the server also takes it qualified by the table's name or alias
    // (`names`), which is dropped.
    QString assignment(const QStringList &names)
    {
        if (!isNameStart())
            unexpected(QStringLiteral("where a column was expected"));
        const Name name = parseName();
        if (name.star || name.parts.size() > 2 ||
            (name.parts.size() == 2 && !names.contains(partName(name.parts.first()))))
            unsupported(QStringLiteral("column %1 in SET").arg(name.source()), name.position);
        QString out = space(name.parts.first()) +
                      m_dialect.assignedColumn(plainName(name), nameText(name.parts.last()));
        if (!isOperator("="))
            unexpected(QStringLiteral("where \"=\" was expected"));
        out += take();
        return out + expression();
    }

    // The target table of a DML statement, with its alias; `names`, when
    // given, gets the names that qualify its columns: the table's and the
    // alias.
    QString dmlTable(QStringList *names = nullptr)
    {
        if (!isNameStart())
            unexpected(QStringLiteral("where a table name was expected"));
        const QString lead = spaced(peek());
        const Name name = parseName();
        QString out = lead + tableName(name);
        if (names)
            *names = {partName(name.parts.last())};
        QString as;
        if (isWord("AS"))
            as = take();
        if (isAlias()) {
            if (names)
                *names = {partName(peek())}; // the alias hides the table's name
            out += m_dialect.tableAlias(as, takeName());
        }
        return out;
    }

    // --- queries -------------------------------------------------------------

    QString query()
    {
        const Nesting nesting(*this);
        QString out;
        if (isWord("WITH")) {
            out += take();
            for (;;) {
                if (!isNameStart())
                    unexpected(QStringLiteral("in the WITH clause"));
                out += takeName();
                out += expectWord("AS");
                out += expectPunct("(");
                out += query() + expectPunct(")");
                if (!isPunct(","))
                    break;
                out += take();
            }
        }
        for (;;) {
            if (isPunct("(")) {
                // A target may rewrite the member whole, starting with a
                // word (`SELECT * FROM (`): it must not run into a word the
                // bracket was glued to (`union all(select`).
                const bool afterWord =
                    m_pos > 0 && peek().gap.isEmpty() && endsLikeAWord(m_tokens.at(m_pos - 1).kind);
                const QString open = (afterWord ? m_dialect.parting() : QString()) + take();
                const QString inner = query();
                const QString close = expectPunct(")");
                out += m_dialect.parenthesisedMember(open, inner, close);
            } else if (isWord("SELECT")) {
                out += selectCore();
            } else {
                unexpected(QStringLiteral("where SELECT was expected"));
            }
            if (isWord("UNION")) {
                out += take();
                if (isWord("ALL"))
                    out += take();
            } else if (isWordIn({"INTERSECT", "EXCEPT"})) {
                out += take();
            } else if (isWord("MINUS")) {
                out += takeSynonym();
            } else {
                break;
            }
        }
        if (isWord("ORDER"))
            out += orderBy();
        if (isWord("FOR"))
            unsupported(QStringLiteral("FOR UPDATE"), position());
        if (isWordIn({"FETCH", "OFFSET", "LIMIT"}))
            unsupported(peek().upper, position());
        return out;
    }

    QString selectCore()
    {
        QString out = take(); // SELECT
        if (isWordIn({"DISTINCT", "ALL"}))
            out += take();
        else if (isWord("UNIQUE"))
            out += takeSynonym();
        for (;;) {
            out += selectItem();
            if (!isPunct(","))
                break;
            out += take();
        }
        if (isWord("INTO"))
            unsupported(QStringLiteral("SELECT ... INTO"), position());
        if (isWord("FROM")) {
            out += take();
            out += fromList();
        }
        if (isWord("WHERE")) {
            out += take();
            out += expression();
        }
        if (isWord("GROUP")) {
            out += take();
            out += expectWord("BY");
            out += expressionList();
        }
        if (isWord("HAVING")) {
            out += take();
            out += expression();
        }
        return out;
    }

    // Whether the select-list item here is `t.*` or `s.t.*` alone.
    bool isStarItem() const
    {
        int i = 0;
        if (!isNameStart(i))
            return false;
        while (isPunct(".", i + 1) && isNameStart(i + 2))
            i += 2;
        if (!isPunct(".", i + 1) || !isOperator("*", i + 2))
            return false;
        const int after = i + 3;
        return m_pos + after >= m_tokens.size() || isPunct(",", after) || isWord("FROM", after);
    }

    QString selectItem()
    {
        if (isOperator("*"))
            return take();
        if (isStarItem()) {
            m_starItem = true;
            QString out = expression();
            m_starItem = false;
            return out;
        }
        const int primariesBefore = m_primaries;
        QString out = expression();
        const bool lone = m_primaries - primariesBefore == 1;
        if (isWord("AS")) {
            out += take();
            if (!isNameStart())
                unexpected(QStringLiteral("where an alias was expected"));
            out += takeName();
        } else if (isAlias()) {
            out += takeName();
        } else if (lone && !m_serverColumnName.isEmpty()) {
            out += m_dialect.implicitColumnAlias(m_serverColumnName);
        }
        return out;
    }

    bool isAlias() const
    {
        const Token &t = peek();
        return t.kind == Kind::QuotedIdentifier || (t.kind == Kind::Word && !isReserved(t.upper));
    }

    QString orderBy()
    {
        QString out = take(); // ORDER
        if (isWord("SIBLINGS"))
            unsupported(QStringLiteral("ORDER SIBLINGS BY"), position());
        out += expectWord("BY");
        for (;;) {
            out += expression();
            bool descending = false;
            if (isWordIn({"ASC", "DESC"})) {
                descending = isWord("DESC");
                out += take();
            }
            if (isWord("NULLS")) {
                out += take();
                if (!isWordIn({"FIRST", "LAST"}))
                    unexpected(QStringLiteral("after NULLS"));
                out += take();
            } else {
                out += m_dialect.defaultNullOrdering(descending);
            }
            if (!isPunct(","))
                break;
            out += take();
        }
        return out;
    }

    QString fromList()
    {
        QString out = tableReference();
        for (;;) {
            if (isPunct(",")) {
                out += take();
                out += tableReference();
                continue;
            }
            if (isWordIn({"JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL"})) {
                // [NATURAL] [INNER | {LEFT | RIGHT | FULL} [OUTER]] JOIN, or
                // CROSS JOIN; a natural or cross join takes no condition,
                // any other one takes ON or USING.
                const bool cross = isWord("CROSS");
                const bool natural = isWord("NATURAL");
                if (cross || natural)
                    out += take();
                if (!cross && isWord("INNER")) {
                    out += take();
                } else if (!cross && isWordIn({"LEFT", "RIGHT", "FULL"})) {
                    out += take();
                    if (isWord("OUTER"))
                        out += take();
                }
                out += expectWord("JOIN");
                out += tableReference();
                if (cross || natural) {
                    if (isWordIn({"ON", "USING"}))
                        unexpected(QStringLiteral("after a natural or cross join"));
                    continue;
                }
                if (!isWordIn({"ON", "USING"}))
                    unexpected(QStringLiteral("where ON or USING was expected"));
                if (isWord("ON")) {
                    out += take();
                    out += expression();
                } else if (isWord("USING")) {
                    out += take();
                    out += expectPunct("(");
                    for (;;) {
                        if (!isNameStart())
                            unexpected(QStringLiteral("in USING"));
                        out += takeName();
                        if (!isPunct(","))
                            break;
                        out += take();
                    }
                    out += expectPunct(")");
                }
                continue;
            }
            return out;
        }
    }

    QString tableReference()
    {
        const Nesting nesting(*this);
        QString out;
        bool subquery = false;
        if (isPunct("(")) {
            out += take();
            subquery = isWordIn({"SELECT", "WITH"}) || isPunct("(");
            out += subquery ? query() : fromList();
            out += expectPunct(")");
        } else if (isWord("TABLE") && isPunct("(", 1)) {
            const QString table = take();
            const QString open = take();
            if (!isNameStart())
                unsupported(QStringLiteral("TABLE() over anything but a function call"),
                            position());
            const QString lead = space(peek());
            const Name name = parseName();
            if (!isPunct("(") || name.star)
                unsupported(QStringLiteral("TABLE() over anything but a function call"),
                            name.position);
            // A target calls a function by its own name only: a qualified
            // name must be a routine of a known schema.
            if (name.parts.size() > 1 && !startsWithSchema(name))
                unsupported(
                    QStringLiteral("function %1 outside the known schemas").arg(name.source()),
                    name.position);
            const QString call = lead +
                                 (startsWithSchema(name) ? routineName(name) : plainName(name)) +
                                 argumentList();
            const QString close = expectPunct(")");
            out += m_dialect.tableFunction(table, open, call, close);
        } else if (isNameStart()) {
            const int at = position();
            const Name name = parseName();
            if (isPunct("("))
                unsupported(
                    QStringLiteral("function %1 in FROM without TABLE()").arg(name.source()), at);
            if (name.parts.size() == 1 && !name.star && name.parts.first().kind == Kind::Word &&
                name.parts.first().upper == u"DUAL") {
                if (isWord("AS"))
                    ++m_pos;
                QString alias;
                if (isAlias()) {
                    alias = nameText(peek());
                    ++m_pos;
                }
                return space(name.parts.first()) +
                       m_dialect.dummyTable(alias, written(name.begin, m_pos));
            }
            out += space(name.parts.first()) + tableName(name);
        } else {
            unexpected(QStringLiteral("where a table was expected"));
        }
        if (isWord("AS")) {
            const QString as = take();
            if (!isAlias())
                unexpected(QStringLiteral("where an alias was expected"));
            out += m_dialect.tableAlias(as, takeName());
        } else if (isAlias()) {
            out += m_dialect.tableAlias(QString(), takeName());
        } else if (subquery) {
            out += m_dialect.derivedTableAlias(++m_derivedTables);
        }
        return out;
    }

    // --- names ---------------------------------------------------------------

    // A part of a name: the server's reserved words stand as names only
    // quoted; its pseudo-columns are read before a name is.
    void checkNamePart(const Token &part) const
    {
        static const QSet<QString> pseudoColumns{u"ROWID"_s, u"ROWNUM"_s, u"SYSDATE"_s,
                                                 u"USER"_s,  u"UID"_s,    u"LEVEL"_s};
        if (part.kind == Kind::Word && isServerReserved(part.upper) &&
            !pseudoColumns.contains(part.upper))
            fail(QStringLiteral("Unexpected \"%1\", a reserved word, where a name was expected "
                                "(at character %2)")
                     .arg(part.text)
                     .arg(part.position + 1));
    }

    Name parseName()
    {
        Name name;
        name.position = position();
        name.begin = m_pos;
        checkNamePart(peek());
        name.parts.append(peek());
        ++m_pos;
        while (isPunct(".")) {
            if (isOperator("*", 1)) {
                m_pos += 2;
                name.star = true;
                break;
            }
            if (!isNameStart(1))
                break;
            checkNamePart(peek(1));
            name.parts.append(peek(1));
            m_pos += 2;
        }
        name.end = m_pos;
        return name;
    }

    // The server's names of the first `count` parts.
    static QStringList serverParts(const Name &name, qsizetype count)
    {
        QStringList parts;
        for (qsizetype i = 0; i < count; ++i)
            parts << partName(name.parts.at(i));
        return parts;
    }

    // The object named by the first `count` parts of a name in a known schema.
    // A target writes it without quotes, so its parts hold only the
    // characters of an unquoted name.
    QString schemaObject(const Name &name, qsizetype count) const
    {
        const QStringList parts = serverParts(name, count);
        for (const QString &part : parts) {
            const bool plain = !part.isEmpty() && std::all_of(part.begin(), part.end(), isWordChar);
            if (!plain)
                unsupported(QStringLiteral("name %1 of a schema object with a character other "
                                           "than a letter, a digit, _, $ or #")
                                .arg(name.source()),
                            name.position);
        }
        return m_dialect.objectReference(parts,
                                         written(name.begin, name.begin + 2 * int(count) - 1));
    }

    // The tokens [from, end) of a name as the target writes them.
    QString nameTokens(const Name &name, int from) const
    {
        QString out;
        for (int i = from; i < name.end; ++i) {
            const Token &t = m_tokens.at(i);
            if (i > name.begin)
                out += m_dialect.nameSeparator(t.gap);
            out += nameText(t);
        }
        return out;
    }

    QString plainName(const Name &name) const { return nameTokens(name, name.begin); }

    QString tableName(const Name &name) const
    {
        if (name.star)
            unsupported(QStringLiteral("%1 as a table").arg(name.source()), name.position);
        if (startsWithSchema(name)) {
            if (name.parts.size() != 2)
                unsupported(QStringLiteral("table name %1").arg(name.source()), name.position);
            return schemaObject(name, 2);
        }
        if (name.parts.size() != 1)
            unsupported(
                QStringLiteral("table name %1 outside the known schemas").arg(name.source()),
                name.position);
        return nameText(name.parts.first());
    }

    // `S.R` or `S.PKG.R`.
    QString routineName(const Name &name) const
    {
        if (name.parts.size() > 3)
            unsupported(QStringLiteral("name %1 of more than three parts").arg(name.source()),
                        name.position);
        return schemaObject(name, name.parts.size());
    }

    // --- expressions ---------------------------------------------------------

    QString expressionList()
    {
        QString out = expression();
        while (isPunct(",")) {
            out += take();
            out += expression();
        }
        return out;
    }

    bool isComparison() const
    {
        const Token &t = peek();
        return t.kind == Kind::Operator &&
               (t.text == u"=" || t.text == u"<>" || t.text == u"!=" || t.text == u"^=" ||
                t.text == u"<" || t.text == u">" || t.text == u"<=" || t.text == u">=");
    }

    // What stands before an operand in a condition.
    enum class Before
    {
        Start,      // nothing, AND or OR: NOT and EXISTS may open it
        Comparison, // a comparison: ANY, ALL or SOME may open it
        Other       // LIKE, IN, BETWEEN, IS, ESCAPE
    };

    // A condition or a value: operands joined by one operator at a time, the
    // way the server reads them; two operators in a row (`= =`, `> >`) or an
    // operator the server does not know is an error, not a meaning the
    // target would give it.
    QString expression()
    {
        QString out;
        bool likePattern = false;
        bool between = false; // the operand is BETWEEN's lower bound
        Before before = Before::Start;
        for (;;) {
            if (before == Before::Start) {
                while (isWord("NOT"))
                    out += take();
                if (isWord("EXISTS")) {
                    out += take();
                    if (!isPunct("(") || !isWordIn({"SELECT", "WITH"}, 1))
                        unexpected(QStringLiteral("after EXISTS"));
                }
            } else if (before == Before::Comparison && isWordIn({"ANY", "ALL", "SOME"})) {
                // SQLite has no comparison with a list's members.
                unsupported(QStringLiteral("comparison with %1").arg(peek().upper), position());
            }
            if (isWord("PRIOR"))
                unsupported(QStringLiteral("PRIOR"), position());
            QString operand = additive();
            QString operators;
            bool like = false;
            bool escape = false;
            if (between && !isWord("AND"))
                unexpected(QStringLiteral("where AND was expected after BETWEEN"));
            between = false;
            if (isComparison()) {
                operators = isOperator("^=") ? takeSynonym() : take();
                before = Before::Comparison;
            } else if (isWordIn({"AND", "OR"})) {
                operators = take();
                before = Before::Start;
            } else if (isWord("IS")) {
                operators = take();
                if (isWord("NOT"))
                    operators += take();
                if (!isWord("NULL"))
                    unexpected(QStringLiteral("where NULL was expected after IS"));
                before = Before::Other;
            } else if (isWordIn({"NOT", "LIKE", "IN", "BETWEEN"})) {
                if (isWord("NOT")) {
                    operators = take();
                    if (!isWordIn({"LIKE", "IN", "BETWEEN"}))
                        unexpected(QStringLiteral("after NOT"));
                }
                like = isWord("LIKE");
                between = isWord("BETWEEN");
                const bool in = isWord("IN");
                operators += take();
                if (in && !isPunct("("))
                    unexpected(QStringLiteral("after IN"));
                before = Before::Other;
            } else if (isWord("ESCAPE")) {
                if (!likePattern)
                    unexpected(QStringLiteral("without LIKE before it"));
                operators = take();
                escape = true;
                before = Before::Other;
            }
            // Both sides of LIKE; the ESCAPE character stays as it is. An
            // operand the dialect rewrites keeps apart from a word before it.
            if (like || likePattern) {
                if (!operand.isEmpty() && !operand.at(0).isSpace())
                    operand.prepend(m_dialect.parting());
                operand = m_dialect.likeOperand(operand);
            }
            if (likePattern && !escape)
                operand += m_dialect.likeWithoutEscape();
            likePattern = like;
            out += operand;
            out += operators;
            if (operators.isEmpty())
                return out;
        }
    }

    // `+`, `-` and `||` share one precedence level and bind from the left, so
    // `a + b || c` concatenates the sum.
    QString additive()
    {
        Chain chain(term());
        QStringList operands;
        QStringList operators;
        const auto closeConcat = [&] {
            if (operands.isEmpty())
                return;
            chain.wrap(m_dialect.concatenation(chain.left(), operands, operators));
            operands.clear();
            operators.clear();
        };
        for (;;) {
            if (isOperator("||")) {
                operators << take();
                operands << term();
            } else if (isOperator("+") || isOperator("-")) {
                closeConcat();
                const Arithmetic operation =
                    isOperator("+") ? Arithmetic::Add : Arithmetic::Subtract;
                const QString op = take();
                const QString right = term();
                chain.wrap(m_dialect.arithmetic(operation, chain.left(), op, right));
            } else {
                closeConcat();
                return chain.text(m_dialect.parting());
            }
        }
    }

    QString term()
    {
        Chain chain(factor());
        while (isOperator("*") || isOperator("/")) {
            const Arithmetic operation =
                isOperator("*") ? Arithmetic::Multiply : Arithmetic::Divide;
            const QString op = take();
            const QString right = factor();
            chain.wrap(m_dialect.arithmetic(operation, chain.left(), op, right));
        }
        return chain.text(m_dialect.parting());
    }

    QString factor()
    {
        QString out;
        while (isOperator("+") || isOperator("-"))
            out += take();
        return out + primary();
    }

    QString primary()
    {
        const Nesting nesting(*this);
        ++m_primaries;
        m_serverColumnName.clear();
        const Token &t = peek();
        switch (t.kind) {
        case Kind::Number:
            return take();
        case Kind::String:
            ++m_pos;
            return space(t) + m_dialect.stringLiteral(t.text);
        case Kind::Parameter:
            ++m_pos;
            return space(t) + m_dialect.parameter(t.text, parameterIndex(t.text.mid(1)));
        case Kind::Punctuation:
            if (t.text == u"(")
                return parenthesised();
            break;
        case Kind::Word:
        case Kind::QuotedIdentifier:
            return namePrimary();
        default:
            break;
        }
        unexpected(QStringLiteral("where an expression was expected"));
    }

    // The index of a parameter, counted from 1 over the statement's distinct names.
    int parameterIndex(const QString &name)
    {
        const QString upper = name.toUpper();
        const auto known = m_parameterIndex.constFind(upper);
        if (known != m_parameterIndex.cend())
            return *known;
        m_parameters.append(upper);
        const int index = int(m_parameters.size());
        m_parameterIndex.insert(upper, index);
        return index;
    }

    QString parenthesised()
    {
        QString out = take(); // (
        if (isWordIn({"SELECT", "WITH"}))
            out += query();
        else
            out += expressionList();
        return out + expectPunct(")");
    }

    // The arguments of a call; `function` is the name of a built-in function
    // of the server, folded, or empty for a routine of a schema. DISTINCT and
    // ALL open the argument of an aggregate only, `*` is COUNT's alone.
    QString argumentList(const QString &function = QString())
    {
        QString out = expectPunct("(");
        if (isPunct(")"))
            return out + take();
        const bool aggregate = function == u"COUNT" || function == u"SUM" || function == u"AVG" ||
                               function == u"MIN" || function == u"MAX";
        bool quantified = false;
        if (isWordIn({"DISTINCT", "ALL", "UNIQUE"})) {
            if (!aggregate)
                unexpected(QStringLiteral("in the arguments of a function that is no aggregate"));
            quantified = true;
            out += isWord("UNIQUE") ? takeSynonym() : take();
        }
        if (isOperator("*") && isPunct(")", 1)) {
            if (function != u"COUNT" || quantified)
                unexpected(QStringLiteral("where an argument was expected"));
            out += take();
        } else {
            out += expressionList();
        }
        return out + expectPunct(")");
    }

    QString caseExpression()
    {
        QString out = take(); // CASE
        if (!isWord("WHEN"))
            out += expression();
        if (!isWord("WHEN"))
            unexpected(QStringLiteral("where WHEN was expected"));
        while (isWord("WHEN")) {
            out += take();
            out += expression();
            out += expectWord("THEN");
            out += expression();
        }
        if (isWord("ELSE")) {
            out += take();
            out += expression();
        }
        return out + expectWord("END");
    }

    QString namePrimary()
    {
        const Token &first = peek();
        const QString lead = space(first);
        if (first.kind == Kind::Word) {
            const QString &word = first.upper;
            if (word == u"CASE")
                return caseExpression();
            if (word == u"NULL")
                return take();
            // A CAST would have to round to a NUMBER's scale and reject text
            // that is no number.
            if (word == u"CAST" && isPunct("(", 1))
                unsupported(QStringLiteral("CAST"), position());
            if ((word == u"DATE" || word == u"TIMESTAMP" || word == u"INTERVAL") &&
                peek(1).kind == Kind::String)
                unsupported(QStringLiteral("%1 literal").arg(word), position());
            if (startsNoOperand(word))
                unexpected(QStringLiteral("where an expression was expected"));
            if (!isPunct(".", 1) && !isPunct("(", 1)) {
                if (word == u"SYSDATE" || word == u"USER") {
                    ++m_pos;
                    m_serverColumnName = word;
                    return lead + m_dialect.pseudoColumn(word, first.text);
                }
                if (word == u"SYSTIMESTAMP" || word == u"CURRENT_DATE" ||
                    word == u"CURRENT_TIMESTAMP" || word == u"CURRENT_TIME" ||
                    word == u"LOCALTIMESTAMP" || word == u"UID" || word == u"LEVEL")
                    unsupported(word, position());
            }
        }

        const Name name = parseName();
        const bool call = isPunct("(");
        // `t.*` stands only as a whole select-list item.
        if (name.star && !m_starItem)
            unsupported(QStringLiteral("%1 in an expression").arg(name.source()), name.position);
        if (startsWithSchema(name)) {
            if (name.parts.size() > 3)
                routineName(name); // rejects
            if (name.star) {
                if (name.parts.size() != 2)
                    unsupported(QStringLiteral("%1 in an expression").arg(name.source()),
                                name.position);
                return lead + schemaObject(name, 2) + nameTokens(name, name.begin + 3);
            }
            if (name.parts.size() == 3 && !call && m_tableExists &&
                m_tableExists(m_dialect.objectName(serverParts(name, 2))))
                return lead + schemaObject(name, 2) + nameTokens(name, name.begin + 3);
            const QString routine = routineName(name);
            if (call)
                return lead + routine + argumentList();
            m_serverColumnName = partName(name.parts.last());
            return lead + m_dialect.callWithoutArguments(routine);
        }
        if (call) {
            const QString &word = name.parts.first().upper;
            const bool plainWord = name.parts.size() == 1 && name.parts.first().kind == Kind::Word;
            if (!plainWord || !isKnownFunction(word))
                unsupported(QStringLiteral("function %1").arg(plainWord ? word : name.source()),
                            name.position);
            return lead + m_dialect.function(word, name.parts.first().text) + argumentList(word);
        }
        // A target reads at most a table's schema, the table and the column,
        // and `t.*` of a table alone.
        if (name.parts.size() > 3 || (name.star && name.parts.size() > 1))
            unsupported(QStringLiteral("name %1 outside the known schemas").arg(name.source()),
                        name.position);
        return lead + plainName(name);
    }

    const QString &m_source;
    const QList<Token> &m_tokens;
    const Dialect &m_dialect;
    const QSet<QString> &m_schemas;
    const OracleTranslator::TableExists &m_tableExists;
    int m_pos = 0;
    int m_depth = 0;
    bool m_starItem = false;
    QStringList m_parameters;
    QHash<QString, int> m_parameterIndex;
    // For naming a lone select-list item the way the server does: the count of
    // primaries parsed so far and the server's name for the latest one, when it
    // is a pseudo-column or a routine called without parentheses.
    int m_primaries = 0;
    QString m_serverColumnName;
    // Sub-queries in FROM written without an alias, so far.
    int m_derivedTables = 0;
};

// `SET ROLE r IDENTIFIED BY pw` is read by hand so that no part of the password
// ever passes through the tokenizer or into an error text.
class RoleStatement
{
public:
    explicit RoleStatement(const QString &sql) : m_sql(sql) {}

    bool matches()
    {
        m_pos = 0;
        return word().compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0 &&
               word().compare(QLatin1String("ROLE"), Qt::CaseInsensitive) == 0;
    }

    Translation translate(const Dialect &dialect)
    {
        const QString role = word().toUpper();
        if (role.isEmpty())
            fail(QStringLiteral("SET ROLE: the role name is missing or not a plain name"));
        if (word().compare(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) != 0 ||
            word().compare(QLatin1String("BY"), Qt::CaseInsensitive) != 0)
            unsupported(QStringLiteral("SET ROLE without IDENTIFIED BY"), 0);
        if (m_pos >= m_sql.size() || !m_sql.at(m_pos).isSpace())
            fail(QStringLiteral("SET ROLE: the password is missing"));
        QString password = m_sql.mid(m_pos).trimmed();
        if (password.size() >= 2 && password.startsWith(u'"') && password.endsWith(u'"')) {
            password = password.mid(1, password.size() - 2);
            password.replace(QLatin1String("\"\""), QLatin1String("\""));
        }
        if (password.isEmpty())
            fail(QStringLiteral("SET ROLE: the password is missing"));

        Statement statement;
        statement.sql = dialect.setRole(role, dialect.parameter(u':' + rolePasswordName, 1));
        if (statement.sql.isEmpty())
            statement.sql = m_sql.trimmed(); // the target reads the password in the text
        else
            statement.parameterNames << rolePasswordName;
        // Also when the text holds the password: a secret keeps the text out
        // of any cache.
        statement.fixedBindings << Binding{rolePasswordName, password, true};
        Translation translation;
        translation.statements << statement;
        return translation;
    }

private:
    // The next plain word after white space, or an empty text.
    QString word()
    {
        while (m_pos < m_sql.size() && m_sql.at(m_pos).isSpace())
            ++m_pos;
        const int start = m_pos;
        while (m_pos < m_sql.size() && isWordChar(m_sql.at(m_pos)))
            ++m_pos;
        return m_sql.mid(start, m_pos - start);
    }

    const QString &m_sql;
    int m_pos = 0;
};

} // namespace

OracleTranslator::OracleTranslator(const Dialect &dialect, const QStringList &schemas,
                                   TableExists tableExists)
    : m_dialect(dialect), m_schemas(schemas.cbegin(), schemas.cend()),
      m_tableExists(std::move(tableExists))
{}

OracleTranslator::Translation OracleTranslator::translate(const QString &oracleSql) const
{
    RoleStatement role(oracleSql);
    if (role.matches())
        return role.translate(m_dialect);

    const QList<Token> tokens = significantTokens(oracleSql);
    if (tokens.isEmpty())
        fail(QStringLiteral("Empty SQL text"));
    rejectForbiddenTokens(tokens);
    return Parser(oracleSql, tokens, m_dialect, m_schemas, m_tableExists).run();
}

} // namespace db
