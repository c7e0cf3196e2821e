#pragma once

#include "db/dialect.h"

namespace db {

// The server's SQL as PostgreSQL SQL for a database that holds the server's
// objects created with unquoted names (so stored in lower case) and gets the
// server's meaning from helper functions of the schema `korva_sql`. Nothing
// depends on the search path: every helper is written qualified. The texts
// name nothing of the Oracle-compatibility extension (its DECODE takes no
// integer literal against a numeric column, its DUAL needs the search path);
// the helpers may be written over it.
//
// Names: an unquoted word is written in lower case (`KORVA_FIS.EMPRESA` is
// `korva_fis.empresa`), quoted where PostgreSQL reserves it or where it holds
// a character PostgreSQL does not take unquoted (`prg#1` is `"prg#1"`); a
// packaged routine `S.PKG.R` is the function `s.pkg__r`. Parameters are `$N`.
//
// The helpers the server's install script creates in `korva_sql`, with their
// contracts (NUMBER is `numeric`, DATE is `timestamp(0)` without zone):
//
//   ora_add(numeric, numeric) -> numeric            a + b, exact
//   ora_add(timestamp, numeric), ora_add(numeric, timestamp) -> timestamp
//                                   date plus days, to the nearest second
//                                   (half a second up, as day numbers read)
//   ora_sub(numeric, numeric) -> numeric            a - b, exact
//   ora_sub(timestamp, numeric) -> timestamp        date minus days, likewise
//   ora_sub(timestamp, timestamp) -> numeric        days between, fraction kept
//   ora_mul(numeric, numeric) -> numeric            a * b, exact
//   ora_div(numeric, numeric) -> numeric            a / b: exact where the
//                                   quotient ends, else rounded half away from
//                                   zero to 38 significant digits (`1/2` is .5,
//                                   never integer division); divisor 0 raises
//                                   SQLSTATE 22012 "ORA-01476: divisor is equal
//                                   to zero"
//   ora_concat(VARIADIC text[]) -> text             `||`: NULL elements skipped,
//                                   an empty result is NULL
//   to_char(text) -> text           the text as it is
//   to_char(numeric) -> text        the number as the server writes it: no
//                                   trailing zeros, no leading zero (`.5`, `-.5`)
//   to_char(timestamp) -> text      in the session's date format (set by
//                                   korva.set_nls_parameters)
//   to_char(timestamp, text) -> text  masks YYYY, MM, DD, HH24, MI, SS
//   round(numeric [, integer]) -> numeric   half away from zero
//   trunc(numeric [, integer]) -> numeric   toward zero
//   trunc(timestamp [, text]) -> timestamp  midnight ('DD', 'DDD', 'J' only)
//   decode(x, s1, r1, ..., sN, rN [, d]) -> T   r of the first s that equals
//                                   x, NULL matching NULL (IS NOT DISTINCT
//                                   FROM), else d or NULL: x and the searches
//                                   `anycompatible`, the results and d of one
//                                   type T, one overload per T in numeric, text,
//                                   timestamp and per count of pairs up to 8
//   mod(numeric, numeric) -> numeric        sign of a; mod(a, 0) is a
//   upper(text), lower(text) -> text        Unicode case mapping ('ação' ->
//                                   'AÇÃO'); the numeric and timestamp
//                                   overloads fold to_char(x)
//   length(text), length(numeric) -> numeric   characters; a number counts as
//                                   the server writes it (length(0.5) is 2)
//   substr(text, numeric [, numeric]) -> text  position 0 counts as 1, negative
//                                   from the end; NULL when nothing is left or
//                                   the length is below 1
//   instr(text, text [, numeric [, numeric]]) -> numeric   k-th occurrence
//                                   from p, backwards for negative p, 0 absent;
//                                   k below 1 raises ORA-01428
//   numero(text) -> numeric         a text where the server expects a number
//                                   (a string literal in arithmetic); text that
//                                   is no number raises SQLSTATE 22P02
//                                   "ORA-01722: invalid number"
//   raise_application_error(numeric, text)   raises "ORA-20nnn: text"
//   ora_sysdate() -> timestamp(0)   the database's wall clock (the server's
//                                   `timezone` setting, the plant's zone), whole
//                                   seconds truncated, fixed per statement
//   ora_user() -> text              the session's user name in upper case
//   set_role(role text, password text) -> void   enables `role` for the
//                                   session when `password` matches the salted
//                                   hash the server holds; otherwise raises
//                                   SQLSTATE 28P01 "ORA-01979: missing or
//                                   invalid password for role 'ROLE'"
//
// Where PostgreSQL agrees with the server nothing is rewritten: COUNT, MIN,
// MAX, ABS, COALESCE; SUM and AVG on numeric (exact); NVL is COALESCE;
// case-sensitive LIKE; nulls sort as the greatest values by default. The
// operands of LIKE other than literals go through to_char (a number or a date
// compares as its text), and a LIKE that names no ESCAPE gets `escape ''`
// (the server's LIKE has no escape character, PostgreSQL's the backslash);
// NULL in arithmetic is `NULL::numeric`. A quoted name in capitals is the
// server's unquoted name, one in small letters that would fold into such a
// name goes in capitals (`quotedName`), and `serverColumnName` turns both
// back; a sub-query in FROM without an alias gets `korva_subconsultaN`. A
// string literal with a backslash is written `E'...'` with the backslash
// doubled, so that it reads the same whatever standard_conforming_strings
// says. The empty string is NULL: the literal `''` is written NULL, bound
// values and stored values are the back end's and the install script's part.
// Comments are dropped and white space becomes one space.
class PostgresDialect final : public Dialect
{
public:
    // `schemas`: the server's schema names (upper case), for `serverText`.
    explicit PostgresDialect(const QStringList &schemas = {});

    // The PostgreSQL name of the server object `parts` (`s.pkg__routine`).
    static QString mangled(const QStringList &parts);
    // A quoted name (`written` with its quotes) as PostgreSQL is to read it:
    // on the server `"NOME"` is the unquoted NOME, here the lower-case `nome`;
    // `"nome"` is another name there, which would meet it once folded, so it
    // goes in capitals (`"NOME"`); any other name (mixed case, a character no
    // unquoted name takes) stays as written. For the translator to call on
    // every quoted name.
    static QString quotedName(const QString &written);
    // A string literal as PostgreSQL reads it the same under any setting of
    // standard_conforming_strings: `quoted` is a literal in single quotes
    // (inner quotes doubled); one holding a backslash is written E'...' with
    // the backslash doubled.
    static QString literalText(const QString &quoted);
    // `value` as such a literal.
    static QString literal(const QString &value);
    // A result column's name as the server gives it, the inverse of
    // quotedName: a name PostgreSQL folded in upper case, one sent in
    // capitals in small letters, any other as it is (`nome do item`).
    static QString serverColumnName(const QString &name);

    QString separator(const QString &gap) const override;
    QString nameSeparator(const QString &gap) const override;
    QString word(const QString &written) const override;
    QString name(const QString &written) const override;
    QString stringLiteral(const QString &written) const override;
    QString parameter(const QString &written, int index) const override;
    QString synonym(const QString &written) const override;

    QString objectName(const QStringList &parts) const override;
    QString serverText(const QString &text) const override;
    QString objectReference(const QStringList &parts, const QString &written) const override;
    QString callWithoutArguments(const QString &routine) const override;
    QString implicitColumnAlias(const QString &serverName) const override;
    QString tableAlias(const QString &as, const QString &alias) const override;
    QString quotedIdentifier(const QString &written) const override;

    Wrapping arithmetic(Arithmetic operation, const QString &left, const QString &op,
                        const QString &right) const override;
    Wrapping concatenation(const QString &left, const QStringList &operands,
                           const QStringList &operators) const override;
    QString function(const QString &name, const QString &written) const override;
    QString pseudoColumn(const QString &name, const QString &written) const override;
    QString likeOperand(const QString &operand) const override;
    QString likeWithoutEscape() const override;

    QString derivedTableAlias(int index) const override;

    QString dummyTable(const QString &alias, const QString &written) const override;
    QString tableFunction(const QString &table, const QString &open, const QString &call,
                          const QString &close) const override;
    QString parenthesisedMember(const QString &open, const QString &query,
                                const QString &close) const override;
    QString defaultNullOrdering(bool descending) const override;
    QString deleteWithoutFrom() const override;
    QString procedureCall(const QString &keyword, const QString &routine,
                          const QString &arguments) const override;
    bool runsBlocks() const override;
    QString setRole(const QString &role, const QString &passwordParameter) const override;

private:
    QStringList m_schemas;
};

} // namespace db
