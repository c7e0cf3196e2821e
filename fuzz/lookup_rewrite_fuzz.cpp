// The lookup dialogs' SQL rewriting under any typed word.
//
// Input: three choice bytes, then the word. The choices pick a base statement
// of the dialogs (the lookups of the report form and the dialogs' own
// statements), a column of it, the case mode, the operator entry, whether
// the column holds dates, how the word's bytes are decoded (UTF-8, Latin-1 or
// UTF-16 code units, so that lone surrogates and NULs get in), and whether
// the user sorted by a column before and after searching.
//
// Property: the rewritten text tokenizes with the project's tokenizer, and
// the word lands inside exactly one string literal: outside that literal the
// tokens are those of the same rewriting with a harmless word, and the
// literal reads back as the value the filter compares with. A word that is
// no date where a date is wanted is refused with the form's error; nothing
// else is thrown.

#include "app/formerror.h"
#include "db/dberror.h"
#include "db/sqltokenizer_p.h"
#include "search/searchsql.h"

#include "fuzzcheck.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

namespace {

struct Statement
{
    const char16_t *head;
    const char16_t *sql;
    const char16_t *tail;
    QList<const char16_t *> columns;
    QList<bool> dateColumns;
};

const QList<Statement> &statements()
{
    static const QList<Statement> list{
        {u"SELECT * FROM (",
         u"Select /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", "
         u"CODIGO_ALMOXARIFADO \"Código Almoxarifado\"   from Korva_Pcp.Inventario I  "
         u"order by DATA desc",
         u")",
         {u"Data", u"Código Inventário", u"Código Almoxarifado"},
         {true, false, false}},
        {u"SELECT * FROM (",
         u"SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao "
         u"\"Descrição\" FROM korva_ven.tabela_preco where cancelado = 0",
         u")",
         {u"Número Tabela", u"Descrição"},
         {false, false}},
        {u"SELECT * FROM (",
         u"select rowid, CODIGO \"Código\", NOME \"Nome\" from ITENS",
         u")",
         {u"ROWID", u"Código", u"Nome"},
         {false, false, false}},
        {u"SELECT T.*  FROM (",
         u"select DECODE(CODIGO, 1, 1, 0) SEL, CODIGO \"Código\", NOME \"Nome\" from ITENS "
         u"where CODIGO in (1, 2, 4)",
         u") T ",
         {u"SEL", u"Código", u"Nome"},
         {false, false, false}},
        // Column names as odd as a statement's aliases may make them.
        {u"SELECT T.*  FROM (",
         u"select 1 \"a\"\"b\", 'x' \"/* Clausula WHERE */\", 2 \"it's\", 3 \"--\" from dual",
         u") T ",
         {u"a\"b", u"/* Clausula WHERE */", u"it's", u"--"},
         {false, false, false, true}},
    };
    return list;
}

const QStringList &operators()
{
    static const QStringList list{
        QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
        QStringLiteral("="),        QStringLiteral("<>"),         QStringLiteral("<"),
        QStringLiteral("<="),       QStringLiteral(">"),          QStringLiteral(">=")};
    return list;
}

QString decodeWord(const uint8_t *data, size_t size, int how)
{
    const auto *chars = reinterpret_cast<const char *>(data);
    switch (how) {
    case 0:
        return QString::fromUtf8(chars, qsizetype(size));
    case 1:
        return QString::fromLatin1(chars, qsizetype(size));
    default:
        return QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    }
}

struct Choice
{
    const Statement *statement;
    QString column;
    bool dateColumn;
    search::CaseMode mode;
    QString operador;
    bool sortBefore;
    bool sortAfter;
    bool searchTwice;
};

// The dialog's work: the wrapped statement, perhaps a sort, the search (once,
// or again over its own result), perhaps a sort.
QString rewrite(const Choice &c, const QString &word)
{
    QStringList lines = search::wrapStatement(QString::fromUtf16(c.statement->head),
                                              QString::fromUtf16(c.statement->sql),
                                              QString::fromUtf16(c.statement->tail));
    if (c.sortBefore)
        lines = search::withOrder(lines, c.column);
    const QString filter = search::filterLine(c.column, c.mode, c.operador, word, c.dateColumn);
    lines = search::withFilter(lines, filter);
    if (c.searchTwice)
        lines = search::withFilter(lines, filter);
    if (c.sortAfter)
        lines = search::withOrder(lines, c.column);
    return lines.join(QLatin1Char('\n'));
}

QList<db::SqlToken> tokens(const QString &sql)
{
    try {
        return db::SqlTokenizer::tokenize(sql);
    } catch (const db::DbError &e) {
        fuzzFail("the rewritten text does not tokenize", sql + QStringLiteral("\n") + e.message());
    }
}

QString literalValue(const QString &literal)
{
    QString inner = literal.mid(1, literal.size() - 2);
    inner.replace(QStringLiteral("''"), QStringLiteral("'"));
    return inner;
}

// What the literal must hold for the word: the comparison's value as the
// filter line builds it.
QString expectedValue(const Choice &c, const QString &word)
{
    const bool dateOrdering =
        c.dateColumn && c.mode == search::CaseMode::Identical &&
        (c.operador == u"<" || c.operador == u"<=" || c.operador == u">" || c.operador == u">=");
    QString value = word;
    if (dateOrdering)
        value = word.trimmed().isEmpty() ? QString() : search::dayKey(word);
    else if (c.mode == search::CaseMode::Upper)
        value = word.toUpper();
    else if (c.mode == search::CaseMode::Lower)
        value = word.toLower();
    value.remove(QChar(0));
    value = value.trimmed();
    if (c.operador == u"Iniciado")
        return value + u'%';
    if (c.operador == u"Finalizado")
        return u'%' + value;
    if (c.operador == u"Contendo")
        return u'%' + value + u'%';
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const Statement &statement = statements().at(data[0] % statements().size());
    const int columnIndex = (data[0] / statements().size()) % statement.columns.size();
    Choice c{&statement,
             QString::fromUtf16(statement.columns.at(columnIndex)),
             statement.dateColumns.at(columnIndex) && (data[1] & 0x80) == 0,
             search::CaseMode(data[1] % 3),
             operators().at((data[1] / 3) % operators().size()),
             (data[2] & 1) != 0,
             (data[2] & 2) != 0,
             (data[2] & 4) != 0};
    const QString word = decodeWord(data + 3, size - 3, (data[2] >> 3) % 3);

    QString sql;
    try {
        sql = rewrite(c, word);
    } catch (const app::FormError &) {
        // Only a word that should be a date and is none may be refused.
        try {
            search::dayKey(word);
        } catch (const app::FormError &) {
            return 0;
        }
        fuzzFail("a word was refused although it is a date", word);
    }

    // The same work with a harmless word (a date for the date comparisons).
    const QString harmless = QStringLiteral("01/02/2003");
    const QString reference = rewrite(c, harmless);

    const QList<db::SqlToken> got = tokens(sql);
    const QList<db::SqlToken> want = tokens(reference);
    FUZZ_CHECK(got.size() == want.size(), sql + QStringLiteral("\n---\n") + reference);
    int differing = 0;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const db::SqlToken &g = got.at(i);
        const db::SqlToken &w = want.at(i);
        FUZZ_CHECK(g.kind == w.kind, sql + QStringLiteral("\n---\n") + reference);
        if (g.kind != db::SqlToken::Kind::String) {
            FUZZ_CHECK(g.text == w.text, sql + QStringLiteral("\n---\n") + reference);
            continue;
        }
        if (g.text == w.text && literalValue(w.text) != expectedValue(c, harmless))
            continue;
        // The literal of the word: it reads back as the filter's value.
        ++differing;
        FUZZ_CHECK(literalValue(w.text) == expectedValue(c, harmless), reference);
        FUZZ_CHECK(literalValue(g.text) == expectedValue(c, word),
                   sql + QStringLiteral("\n--- expected value: ") + expectedValue(c, word));
    }
    FUZZ_CHECK(differing == 1, sql);
    return 0;
}
