/*
 * Splits SQL text into tokens that cover it completely: white space and comments are tokens too,
 * so the token texts joined together give the input back. tokenize() runs a Scanner, whose next()
 * picks the kind from the characters at the current position, finds the end and has make() cut the
 * token and move on. Text that cannot be split raises a DbError naming the position.
 * parameterNames() works on the same tokens, so a colon inside a literal or comment never counts
 * as a parameter.
 */
#include "sqltokenizer_p.h"

#include "db/dberror.h"

#include <QSet>

namespace db {

namespace {

// Digits, `$` and `#` may continue a word but not begin one; isWordChar() is the wider test.
bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Digits of a number are the ASCII ones only: a target reads any other digit as
// a letter of a name.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Positions are counted from 0 inside the scanner and from 1 in the message.
[[noreturn]] void failAt(const QString &what, int position)
{
    throw DbError::make(QStringLiteral("%1 starting at character %2").arg(what).arg(position + 1),
                        0, QStringLiteral("SQL"));
}

class Scanner
{
public:
    explicit Scanner(const QString &sql) : m_sql(sql) {}

    QList<SqlToken> run()
    {
        // Every target ends the text at a NUL, whatever it is inside.
        const qsizetype nul = m_sql.indexOf(QChar(0));
        // Has to come first: at() returns a NUL for positions past the end, so a real one could be
        // mistaken for the end of the text.
        if (nul >= 0)
            failAt(QStringLiteral("NUL character in the SQL text"), int(nul));
        // Each call of next() consumes at least one character, so the loop ends.
        while (m_pos < m_sql.size())
            m_tokens.append(next());
        return m_tokens;
    }

private:
    // Lets the scanner look ahead without bounds checks, as the NUL returned past the end matches
    // none of its tests.
    QChar at(int i) const { return i < m_sql.size() ? m_sql.at(i) : QChar(); }

    // `end` is exclusive. The token records its start before the position moves on.
    SqlToken make(SqlToken::Kind kind, int end)
    {
        SqlToken token{kind, m_sql.mid(m_pos, end - m_pos), m_pos};
        m_pos = end;
        return token;
    }

    // Index just past a literal that opens with `quote` at `start`; a doubled
    // quote stands for one quote character.
    int quotedEnd(int start, QChar quote, const QString &what) const
    {
        int i = start + 1;
        for (;;) {
            const int close = m_sql.indexOf(quote, i);
            if (close < 0)
                failAt(what, start);
            // In `'it''s'` the quote at index 3 is followed by another, so the search resumes at
            // 5, finds the quote at 6 and returns 7.
            if (at(close + 1) == quote) {
                i = close + 2;
                continue;
            }
            return close + 1;
        }
    }

    int numberEnd(int i) const
    {
        while (isDigit(at(i)))
            ++i;
        // Two dots are not a decimal point: `1..10` gives the number `1` and leaves both dots for
        // later tokens.
        if (at(i) == u'.' && at(i + 1) != u'.') {
            ++i;
            while (isDigit(at(i)))
                ++i;
        }
        if (at(i) == u'e' || at(i) == u'E') {
            int j = i + 1;
            if (at(j) == u'+' || at(j) == u'-')
                ++j;
            // An exponent counts only if a digit follows: `1e+5` is one number, while `1e` is the
            // number `1` and the word `e`.
            if (isDigit(at(j))) {
                while (isDigit(at(j)))
                    ++j;
                i = j;
            }
        }
        return i;
    }

    int wordEnd(int i) const
    {
        while (i < m_sql.size() && isWordChar(m_sql.at(i)))
            ++i;
        return i;
    }

    // The order of the tests matters: comments come before the operators `-` and `/`, and numbers
    // before punctuation, so that `.5` is a number and not a dot.
    SqlToken next()
    {
        using K = SqlToken::Kind;
        const QChar c = m_sql.at(m_pos);
        const QChar d = at(m_pos + 1);

        if (c.isSpace()) {
            int i = m_pos;
            while (i < m_sql.size() && m_sql.at(i).isSpace())
                ++i;
            return make(K::Whitespace, i);
        }
        if (c == u'-' && d == u'-') {
            int i = m_pos;
            // The line break is left out of the comment and starts the next white space token.
            while (i < m_sql.size() && m_sql.at(i) != u'\n' && m_sql.at(i) != u'\r')
                ++i;
            return make(K::Comment, i);
        }
        if (c == u'/' && d == u'*') {
            const int close = m_sql.indexOf(QLatin1String("*/"), m_pos + 2);
            if (close < 0)
                failAt(QStringLiteral("Unterminated comment"), m_pos);
            return make(K::Comment, close + 2);
        }
        if (c == u'\'')
            return make(K::String,
                        quotedEnd(m_pos, c, QStringLiteral("Unterminated string literal")));
        if (c == u'"') {
            const int end = quotedEnd(m_pos, c, QStringLiteral("Unterminated quoted identifier"));
            if (end == m_pos + 2)
                failAt(QStringLiteral("Empty quoted identifier"), m_pos);
            return make(K::QuotedIdentifier, end);
        }
        if (isDigit(c) || (c == u'.' && isDigit(d)))
            return make(K::Number, numberEnd(m_pos));
        if (isWordStart(c)) {
            const int end = wordEnd(m_pos);
            // Only a prefix directly before the quote counts. `N'abc'` becomes one string token,
            // prefix included; other words end here, and the literal follows as its own token.
            if (at(end) == u'\'') {
                const QString prefix = m_sql.mid(m_pos, end - m_pos).toUpper();
                if (prefix == u"N")
                    return make(
                        K::String,
                        quotedEnd(end, u'\'', QStringLiteral("Unterminated string literal")));
                if (prefix == u"Q" || prefix == u"NQ")
                    failAt(QStringLiteral("Unsupported SQL construct: alternative quoting q'...'"),
                           m_pos);
            }
            return make(K::Word, end);
        }
        if (c == u':') {
            // A digit may come first, so `:1` is a parameter like `:id`.
            if (isWordChar(d) && d != u'$' && d != u'#')
                return make(K::Parameter, wordEnd(m_pos + 1));
            // Taking `::` whole keeps its second colon from starting a parameter.
            if (d == u':' || d == u'=')
                return make(K::Operator, m_pos + 2);
            return make(K::Operator, m_pos + 1);
        }
        // The outer join mark `(+)` is a single operator, even with spaces inside. In `(+1)` no
        // closing parenthesis follows the plus, so only `(` is taken.
        if (c == u'(') {
            int i = m_pos + 1;
            while (at(i).isSpace())
                ++i;
            if (at(i) == u'+') {
                ++i;
                while (at(i).isSpace())
                    ++i;
                if (at(i) == u')')
                    return make(K::Operator, i + 1);
            }
            return make(K::Punctuation, m_pos + 1);
        }
        if (c == u')' || c == u',' || c == u'.' || c == u';')
            return make(K::Punctuation, m_pos + 1);

        static const char *const twoCharOperators[] = {
            "||", "<>", "!=", "^=", "<=", ">=", "=>", "**"};
        for (const char *op : twoCharOperators) {
            if (c == QLatin1Char(op[0]) && d == QLatin1Char(op[1]))
                return make(K::Operator, m_pos + 2);
        }
        // Any character not recognised above also ends up here as a one-character operator.
        return make(K::Operator, m_pos + 1);
    }

    // A reference, not a copy: the text must outlive the scanner.
    const QString &m_sql;
    int m_pos = 0;
    QList<SqlToken> m_tokens;
};

} // namespace

QList<SqlToken> SqlTokenizer::tokenize(const QString &sql)
{
    return Scanner(sql).run();
}

// Names come without the colon, in order of first appearance and in their first spelling; case is
// ignored for duplicates. `:Id, :x, :ID` gives Id and x.
QStringList SqlTokenizer::parameterNames(const QString &sql)
{
    QStringList names;
    QSet<QString> seen;
    for (const SqlToken &token : tokenize(sql)) {
        if (token.kind != SqlToken::Kind::Parameter)
            continue;
        const QString name = token.text.mid(1);
        const QString folded = name.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        names.append(name);
    }
    return names;
}

} // namespace db
