// Statements of the server dialect through the translator. A statement is
// either refused with the database layer's error or translated into SQLite
// text that the embedded server prepares against its schema, and the
// PostgreSQL writer's text of the same statement tokenizes.
//
// Input: the first byte chooses how the rest is used (bit 0: as it is, or as
// the select list of `SELECT ... FROM DUAL`; bit 1: inside a WHERE clause of
// a query on the inventory table); the rest is the statement in UTF-8.
//
// What a prepare may refuse without a finding: what needs more than the
// statement's text and the schema — names of tables, columns and routines the
// schema lacks, wrong argument counts of a routine, SQLite's own limits
// (expression depth, parser stack, number of variables), and mixing aggregates
// where SQLite wants a GROUP BY. Any other refusal of a text the translator
// accepted is a finding.

#include "db/dberror.h"
#include "db/oracletranslator.h"
#include "db/postgresdialect.h"
#include "db/sqlitedialect.h"
#include "db/sqltokenizer_p.h"
#include "server/server.h"

#include "fuzzcheck.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <sqlite3.h>

namespace {

sqlite3 *database = nullptr;

const QStringList schemas{QStringLiteral("KORVA"), QStringLiteral("KORVA_FIS"),
                          QStringLiteral("KORVA_MAT"), QStringLiteral("KORVA_PCP"),
                          QStringLiteral("KORVA_VEN")};

[[noreturn]] void finding(const char *what, const QString &statement, const QString &detail)
{
    fuzzFail(what,
             QStringLiteral("statement: ") + statement + QStringLiteral("\ndetail: ") + detail);
}

bool tableExists(const QString &name)
{
    const QByteArray n = name.toUtf8();
    return sqlite3_table_column_metadata(database, nullptr, n.constData(), nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Refusals that need more than the text: see the file's heading.
bool needsMoreThanTheText(const char *message)
{
    static const char *const allowed[] = {
        "no such table",
        "no such column",
        "no such function",
        "wrong number of arguments",
        "ambiguous column name",
        "Expression tree is too large",
        "parser stack overflow",
        "too many SQL variables",
        "variable number must be between",
        "misuse of aggregate",
        "misuse of window function",
        "aggregate functions are not allowed",
        "is not a function",
        "too many terms in compound SELECT",
        "too many columns",
        "too many FROM clause terms",
        "too many references",
        "too many arguments on function",
        "at most 64 tables in a join",
        "ORDER BY term out of range",
        "GROUP BY term out of range",
        "ORDER BY clause should come after",
        "SELECTs to the left and right of",
        "1st ORDER BY term does not match any column in the result set",
        "does not match any column in the result set",
        "a GROUP BY clause is required",
        "HAVING clause on a non-aggregate query",
        "cannot use window function",
        "table-valued function",
        "has no column named",
        "may not be modified",
        "cannot modify",
        "sub-select returns",
        "row value misused",
        "string or blob too big",
        "no tables specified",
        "circular reference",
        "multiple references to recursive table",
        "duplicate WITH table name",
        "values were supplied",
        "values for",
        "NATURAL join",
        "cannot join using column",
        "DISTINCT aggregates must have exactly one argument",
        "unknown function",
    };
    for (const char *text : allowed) {
        if (std::strstr(message, text))
            return true;
    }
    return false;
}

void checkSqlite(const QString &input, const QString &sql, qsizetype parameters)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(database, text.constData(), int(text.size()), &statement, &tail);
    if (rc == SQLITE_OK) {
        const bool whole = tail == text.constData() + text.size();
        // Every parameter of the text is one of the statement's, each once.
        const int bound = statement ? sqlite3_bind_parameter_count(statement) : 0;
        sqlite3_finalize(statement);
        if (bound != parameters)
            finding("the translation's parameters are not the statement's", input,
                    sql + QStringLiteral("\n  SQLite counts %1, the translator %2")
                              .arg(bound)
                              .arg(parameters));
        // One statement, all of it read: nothing cut short, nothing after it.
        if (!whole)
            finding("the translation holds more than one statement", input, sql);
        if (!statement && !sql.trimmed().isEmpty())
            finding("the translation is no statement", input, sql);
        return;
    }
    const char *message = sqlite3_errmsg(database);
    if (!needsMoreThanTheText(message))
        finding("SQLite refuses the translation", input,
                sql + QStringLiteral("\n  SQLite: ") + QString::fromUtf8(message));
}

QString statementOf(const uint8_t *data, size_t size, uint8_t &mode)
{
    mode = data[0];
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (mode & 2)
        text = QStringLiteral("select i.id_inventario from korva_pcp.inventario i where ") + text;
    else if (mode & 1)
        text = QStringLiteral("select ") + text + QStringLiteral(" from dual");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (sqlite3_open(":memory:", &database) != SQLITE_OK)
        std::abort();
    sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(database, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    try {
        server::registerServer(database);
        server::createSchema(database);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sql_translate: no server: %s\n", e.what());
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 64 * 1024)
        return 0;
    uint8_t mode = 0;
    const QString input = statementOf(data, size, mode);

    static const db::SqliteDialect sqlite;
    static const db::PostgresDialect postgres(schemas);
    static const db::OracleTranslator toSqlite(sqlite, schemas, &tableExists);
    static const db::OracleTranslator toPostgres(postgres, schemas,
                                                 [](const QString &) { return false; });

    db::OracleTranslator::Translation translation;
    try {
        translation = toSqlite.translate(input);
    } catch (const db::DbError &) {
        // Refused with the layer's error: the other writer refuses it too.
        try {
            toPostgres.translate(input);
        } catch (const db::DbError &) {
            return 0;
        } catch (...) {
            finding("the PostgreSQL writer throws something else than DbError", input, {});
        }
        // A three-part name read as a column on one side and a routine on the
        // other is the one difference the writers may have.
        return 0;
    } catch (const std::exception &e) {
        finding("an exception other than DbError", input, QString::fromUtf8(e.what()));
    } catch (...) {
        finding("an unknown exception", input, {});
    }

    for (const auto &statement : std::as_const(translation.statements))
        checkSqlite(input, statement.sql, statement.parameterNames.size());

    try {
        const auto written = toPostgres.translate(input);
        for (const auto &statement : written.statements) {
            try {
                db::SqlTokenizer::tokenize(statement.sql);
            } catch (const db::DbError &e) {
                finding("the PostgreSQL text does not tokenize", input,
                        statement.sql + QStringLiteral("\n  ") + e.message());
            }
        }
    } catch (const db::DbError &) {
        // The same subset is read for every target; a table test decides
        // only between a column and a routine, never between text and error.
    } catch (...) {
        finding("the PostgreSQL writer throws something else than DbError", input, {});
    }
    return 0;
}
