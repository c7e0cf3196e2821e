/*
 * Checks how SQL text is split into tokens, which texts are refused and which parameter names are
 * found. A function ending in _data fills a table, and the test of the same name without that
 * ending runs once per row. The token table is compared through describe(), which drops white
 * space; the tests of rejoined text and positions call the tokenizer directly, because white space
 * counts there.
 */
#include "../sqltokenizer_p.h"
#include "db/dberror.h"

#include <QTest>

using db::SqlToken;
using db::SqlTokenizer;
using Kind = SqlToken::Kind;

Q_DECLARE_METATYPE(Kind)

namespace {

// "Kind:text" per token, white space left out.
QStringList describe(const QString &sql)
{
    // Indexed by the numeric value of Kind, so the order must follow the enum; a kind added or
    // moved there needs the same change here.
    static const char *const names[] = {"Word",        "QuotedIdentifier", "String",
                                        "Number",      "Parameter",        "Operator",
                                        "Punctuation", "Comment",          "Whitespace"};
    QStringList out;
    for (const SqlToken &t : SqlTokenizer::tokenize(sql)) {
        // White space is dropped here only to keep the expected lists short; the tokenizer does
        // return it as tokens.
        if (t.kind != Kind::Whitespace)
            out << QLatin1String(names[int(t.kind)]) + u':' + t.text;
    }
    return out;
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared. A slot
// renamed without its _data partner loses its table.
class TestSqlTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void joinedTokensGiveTheTextBack();
    void positions();
    void unterminated_data();
    void unterminated();
    void parameterNames_data();
    void parameterNames();
};

void TestSqlTokenizer::tokens_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");

    // The quote inside the comment must not open a string, and the line break is not part of the
    // comment's text.
    QTest::newRow("line comment ends at the line break")
        << u"a -- b 'c\nd"_qs << QStringList{u"Word:a"_qs, u"Comment:-- b 'c"_qs, u"Word:d"_qs};
    QTest::newRow("block comment with a parameter-like text")
        << u"select /*PRG #8266 :x*/ 1"_qs
        << QStringList{u"Word:select"_qs, u"Comment:/*PRG #8266 :x*/"_qs, u"Number:1"_qs};
    // The doubled quote neither ends the string nor is reduced to one: the token keeps the source
    // text, outer quotes included.
    QTest::newRow("string with doubled quote")
        << u"'it''s' || 'x'"_qs
        << QStringList{u"String:'it''s'"_qs, u"Operator:||"_qs, u"String:'x'"_qs};
    QTest::newRow("empty string") << u"''"_qs << QStringList{u"String:''"_qs};
    // The N prefix belongs to the string token and must not come out as a word of its own.
    QTest::newRow("national string") << u"N'abc'"_qs << QStringList{u"String:N'abc'"_qs};
    QTest::newRow("quoted identifier with doubled quote and accents")
        << u"\"Descri\u00e7\u00e3o \"\"x\"\"\""_qs
        << QStringList{u"QuotedIdentifier:\"Descri\u00e7\u00e3o \"\"x\"\"\""_qs};
    // Covers a number without a leading digit and a signed exponent: the minus in 2.5E-2 is part
    // of the number, not an operator.
    QTest::newRow("numbers") << u"12 0.99998 .5 1e3 2.5E-2"_qs
                             << QStringList{u"Number:12"_qs, u"Number:0.99998"_qs, u"Number:.5"_qs,
                                            u"Number:1e3"_qs, u"Number:2.5E-2"_qs};
    // Without spaces the longest operator has to win, so <> is one token and not < followed by >.
    QTest::newRow("comparison operators")
        << u"a<>b!=c^=d<=e>=f=g<h>i"_qs
        << QStringList{u"Word:a"_qs, u"Operator:<>"_qs, u"Word:b"_qs, u"Operator:!="_qs,
                       u"Word:c"_qs, u"Operator:^="_qs, u"Word:d"_qs, u"Operator:<="_qs,
                       u"Word:e"_qs, u"Operator:>="_qs, u"Word:f"_qs, u"Operator:="_qs,
                       u"Word:g"_qs, u"Operator:<"_qs,  u"Word:h"_qs, u"Operator:>"_qs,
                       u"Word:i"_qs};
    // The whole marker, brackets and inner spaces included, is one operator token with its text
    // unchanged.
    QTest::newRow("outer join marker with spaces")
        << u"a.b( + )=c"_qs << QStringList{u"Word:a"_qs,         u"Punctuation:."_qs, u"Word:b"_qs,
                                           u"Operator:( + )"_qs, u"Operator:="_qs,    u"Word:c"_qs};
    // An opening bracket and a plus are not enough for the marker: here a digit follows instead of
    // the closing bracket, so each character is its own token.
    QTest::newRow("parenthesised unary plus is no outer join")
        << u"(+1)"_qs
        << QStringList{u"Punctuation:("_qs, u"Operator:+"_qs, u"Number:1"_qs, u"Punctuation:)"_qs};
    QTest::newRow("portuguese letters, dollar and hash in words")
        << u"a\u00e7\u00e3o v$session prg#1"_qs
        << QStringList{u"Word:a\u00e7\u00e3o"_qs, u"Word:v$session"_qs, u"Word:prg#1"_qs};
    // describe() puts a colon after the kind, so "Parameter::1" is a parameter with the text ":1"
    // and "Operator:::" is the operator "::".
    QTest::newRow("parameters, assignment and double colon")
        << u":id_inventario :1 x := y::z"_qs
        << QStringList{u"Parameter::id_inventario"_qs,
                       u"Parameter::1"_qs,
                       u"Word:x"_qs,
                       u"Operator::="_qs,
                       u"Word:y"_qs,
                       u"Operator:::"_qs,
                       u"Word:z"_qs};
    QTest::newRow("qualified name with space before the dot")
        << u"korva_pcp.pkg_inventario .PPL(:id,0);"_qs
        << QStringList{u"Word:korva_pcp"_qs, u"Punctuation:."_qs, u"Word:pkg_inventario"_qs,
                       u"Punctuation:."_qs,  u"Word:PPL"_qs,      u"Punctuation:("_qs,
                       u"Parameter::id"_qs,  u"Punctuation:,"_qs, u"Number:0"_qs,
                       u"Punctuation:)"_qs,  u"Punctuation:;"_qs};
}

void TestSqlTokenizer::tokens()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QCOMPARE(describe(sql), expected);
}

// No character may be lost or changed, so that joining the tokens gives the input again. The
// sample includes a line break after a comment and a doubled quote.
void TestSqlTokenizer::joinedTokensGiveTheTextBack()
{
    const QString sql =
        u"select z.* ,round(nvl(x,0),6) v -- c\n from t /* b */ where a = 'q''r'"_qs;
    QString joined;
    for (const SqlToken &t : SqlTokenizer::tokenize(sql))
        joined += t.text;
    QCOMPARE(joined, sql);
}

// Positions count from 0. The two runs of white space are tokens 1 and 3, so 'c' is token 2 and
// starts at 4, after two letters and two spaces.
void TestSqlTokenizer::positions()
{
    const QList<SqlToken> tokens = SqlTokenizer::tokenize(u"ab  'c' :d"_qs);
    QCOMPARE(tokens.size(), 5);
    QCOMPARE(tokens.at(0).position, 0);
    QCOMPARE(tokens.at(2).position, 4);
    QCOMPARE(tokens.at(4).position, 8);
}

// The messages count characters from 1, unlike SqlToken::position: in "select 'abc" the quote has
// index 7 and is reported as character 8.
void TestSqlTokenizer::unterminated_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("message");

    QTest::newRow("string") << u"select 'abc"_qs
                            << u"Unterminated string literal starting at character 8"_qs;
    // The last two quotes are one doubled quote, so the string stays open; the error names the
    // opening quote, not the end of the text.
    QTest::newRow("string ending in a doubled quote")
        << u"x = 'a''"_qs << u"Unterminated string literal starting at character 5"_qs;
    QTest::newRow("quoted identifier")
        << u"select \"Data from dual"_qs
        << u"Unterminated quoted identifier starting at character 8"_qs;
    QTest::newRow("block comment")
        << u"a /* b"_qs << u"Unterminated comment starting at character 3"_qs;
    // This text is closed, yet it is refused as a construct the tokenizer does not support.
    QTest::newRow("alternative quoting")
        << u"q'[x]'"_qs
        << u"Unsupported SQL construct: alternative quoting q'...' starting at character 1"_qs;
}

void TestSqlTokenizer::unterminated()
{
    QFETCH(QString, sql);
    QFETCH(QString, message);
    try {
        SqlTokenizer::tokenize(sql);
        // Reached only when no exception came; without it a text accepted by mistake would pass
        // the test.
        QFAIL("no error");
    } catch (const db::DbError &e) {
        QCOMPARE(e.message(), message);
    }
}

// The expected names come without the colon, in the order of their first appearance.
void TestSqlTokenizer::parameterNames_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << u"select 1 from dual"_qs << QStringList{};
    // Four parameters give two names, since spellings that differ only in case are one parameter.
    QTest::newRow("case-insensitive duplicates keep the first spelling")
        << u"f(:ID_INVENTARIO) and g(:id_inventario, :p_custo, :P_CUSTO)"_qs
        << QStringList{u"ID_INVENTARIO"_qs, u"p_custo"_qs};
    QTest::newRow("positional name")
        << u"select korva.pkg_erro.mensagem_erro(:1) mensagem from dual"_qs << QStringList{u"1"_qs};
    // The line break ends the comment, so :f on the next line counts again while :e does not.
    QTest::newRow("not inside strings, quoted identifiers or comments")
        << u"select ':a', \":b\", /* :c */ :d -- :e\n from t where x = :f"_qs
        << QStringList{u"d"_qs, u"f"_qs};
    QTest::newRow("assignment and double colon are no parameters")
        << u"x := 1; y::z; :w"_qs << QStringList{u"w"_qs};
}

void TestSqlTokenizer::parameterNames()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QCOMPARE(SqlTokenizer::parameterNames(sql), expected);
}

QTEST_GUILESS_MAIN(TestSqlTokenizer)
#include "tst_sqltokenizer.moc"
