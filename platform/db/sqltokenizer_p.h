#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace db {

// One lexical unit of a server-dialect SQL text. `text` is the exact source
// text of the token (quotes, colon and comment markers included); `position`
// is its offset in the source, counted from 0.
struct SqlToken
{
    enum class Kind
    {
        Word,
        QuotedIdentifier,
        String,
        Number,
        Parameter,
        Operator,
        Punctuation,
        Comment,
        Whitespace
    };

    Kind kind;
    QString text;
    int position;
};

// Splits SQL texts of the server dialect into tokens.
class SqlTokenizer
{
public:
    // Every token of `sql`, white space and comments included, so that the
    // texts joined give `sql` back. Throws DbError on an unterminated string,
    // quoted identifier or comment, naming where it starts.
    static QList<SqlToken> tokenize(const QString &sql);

    // The distinct `:name` parameters of `sql` in order of first occurrence,
    // spelled as first written; names compare without regard to case. `:1` is
    // the parameter "1".
    static QStringList parameterNames(const QString &sql);
};

} // namespace db
