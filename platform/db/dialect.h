#pragma once

#include <QString>
#include <QStringList>

namespace db {

// How a target database writes the constructs of the server's SQL. The
// translator reads a text of the server dialect and asks its dialect for the
// target's text of every piece where targets differ; everything else it
// copies token by token. Pieces arrive already written for the target, each
// with the separator in front of it (see `separator`); `written` is the
// piece's source text exactly as the caller wrote it, comments included.
//
// Names of the server are folded to upper case unless quoted; `parts` hold
// them as the server reads them.
class Dialect
{
public:
    enum class Arithmetic
    {
        Add,
        Subtract,
        Multiply,
        Divide
    };

    // An operation written around its left operand: `before`, the left
    // operand, `after`. The left operand is never copied into the pieces, so
    // that a long chain of operations (`a + b || c - d ...`) is written in
    // time linear in its length.
    struct Wrapping
    {
        QString before;
        QString after;
    };

    virtual ~Dialect() = default;

    // --- tokens ---------------------------------------------------------------

    // The white space and comments between two tokens (`gap` as written;
    // empty when the tokens touch).
    virtual QString separator(const QString &gap) const = 0;
    // The same around the dots of a qualified name.
    virtual QString nameSeparator(const QString &gap) const = 0;
    // What stands between two tokens written against each other that the
    // server reads apart and a target may read as one (`1x`, `like'a%'`).
    virtual QString parting() const { return QStringLiteral(" "); }
    // An unquoted keyword of the server, or a word where the server takes a
    // keyword or a name.
    virtual QString word(const QString &written) const = 0;
    // An unquoted word that stands as a name (a table, a column, an alias): a
    // word the target reserves is quoted. By default as `word` writes it.
    virtual QString name(const QString &written) const { return word(written); }
    // A string literal, `'...'` or `N'...'`; `''` is the server's NULL.
    virtual QString stringLiteral(const QString &written) const = 0;
    // The parameter `:name`; `index` counts the statement's distinct names
    // from 1 in order of first use.
    virtual QString parameter(const QString &written, int index) const = 0;
    // A word or operator the server spells otherwise than standard SQL:
    // MINUS, UNIQUE (for DISTINCT) and `^=`.
    virtual QString synonym(const QString &written) const = 0;

protected:
    // For a target that writes standard SQL: the literal without its national
    // character prefix, `''` as NULL.
    static QString standardStringLiteral(const QString &written);
    // MINUS as EXCEPT, UNIQUE as DISTINCT, `^=` as `<>`, any other word as
    // word() writes it.
    QString standardSynonym(const QString &written) const;

public:
    // --- names ----------------------------------------------------------------

    // The target's name of a table or routine of a known schema (`parts`:
    // schema, [package,] name), unquoted. Also the name asked about when a
    // three-part name could be a table's column.
    virtual QString objectName(const QStringList &parts) const = 0;
    // The inverse of `objectName` over a whole text: the target's object
    // names in it (e.g. in an error message) as the server writes them.
    virtual QString serverText(const QString &text) const = 0;
    // The object `parts` as it stands in the target's SQL.
    virtual QString objectReference(const QStringList &parts, const QString &written) const = 0;
    // A routine of a known schema written without parentheses.
    virtual QString callWithoutArguments(const QString &routine) const = 0;
    // What follows a select-list item that is one pseudo-column or routine
    // without parentheses, so that the column has the name the server gives
    // it (`serverName`).
    virtual QString implicitColumnAlias(const QString &serverName) const = 0;
    // The column an UPDATE sets, written `qualified` (by the table's name or
    // alias, or not): by default the bare `column`, as standard SQL has it.
    virtual QString assignedColumn(const QString & /*qualified*/, const QString &column) const
    {
        return column;
    }
    // A table's alias: `as` is the keyword AS when written (else empty).
    virtual QString tableAlias(const QString &as, const QString &alias) const = 0;
    // A quoted identifier, `written` with its quotes, as the target is to read
    // it. By default as written.
    virtual QString quotedIdentifier(const QString &written) const { return written; }

    // --- expressions ----------------------------------------------------------

    // `left op right` for `+ - * /`; `op` is the operator as written. `left`
    // is the left operand without the separator in front of it, there to be
    // looked at (is it a literal?), or empty when it is an operation this
    // dialect wrote itself; it stands between the pieces returned.
    virtual Wrapping arithmetic(Arithmetic operation, const QString &left, const QString &op,
                                const QString &right) const = 0;
    // `left || a || b ...`: `left` as for `arithmetic`, the operands after it
    // and the operators before each of them.
    virtual Wrapping concatenation(const QString &left, const QStringList &operands,
                                   const QStringList &operators) const = 0;
    // The name of a built-in function of the server (`name` folded) in a call.
    virtual QString function(const QString &name, const QString &written) const = 0;
    // SYSDATE or USER (`name` folded).
    virtual QString pseudoColumn(const QString &name, const QString &written) const = 0;
    // An operand of LIKE, either side (the pattern too, not the ESCAPE
    // character), as written for the target; the server compares a number or
    // a date with LIKE through its text. By default as it is.
    virtual QString likeOperand(const QString &operand) const { return operand; }
    // What follows a LIKE pattern that names no ESCAPE character: the server's
    // LIKE then has none, where the target's may (a backslash). By default
    // nothing.
    virtual QString likeWithoutEscape() const { return {}; }

    // --- queries and statements -----------------------------------------------

    // What follows a sub-query in FROM written without an alias, which the
    // server takes; `index` counts those sub-queries of the text from 1. By
    // default nothing.
    virtual QString derivedTableAlias(int /*index*/) const { return {}; }
    // DUAL in FROM, with its alias (empty when none) and the optional AS.
    virtual QString dummyTable(const QString &alias, const QString &written) const = 0;
    // `TABLE ( call )` in FROM.
    virtual QString tableFunction(const QString &table, const QString &open, const QString &call,
                                  const QString &close) const = 0;
    // A parenthesised member of a compound query.
    virtual QString parenthesisedMember(const QString &open, const QString &query,
                                        const QString &close) const = 0;
    // What an ORDER BY item without NULLS FIRST/LAST gets, so that nulls sort
    // as the server sorts them: as the greatest values.
    virtual QString defaultNullOrdering(bool descending) const = 0;
    // What follows DELETE when FROM is not written.
    virtual QString deleteWithoutFrom() const = 0;
    // A procedure call as a statement: `keyword` is CALL when written (else
    // empty, as inside a block), `arguments` empty when the call has no
    // parentheses.
    virtual QString procedureCall(const QString &keyword, const QString &routine,
                                  const QString &arguments) const = 0;
    // Whether the target runs an anonymous block itself, as one statement;
    // otherwise the translator hands its statements over one by one.
    virtual bool runsBlocks() const = 0;
    // `SET ROLE role IDENTIFIED BY password` with the password bound as the
    // secret parameter `passwordParameter`, never in the text. Empty when the
    // target takes the statement as written.
    virtual QString setRole(const QString &role, const QString &passwordParameter) const = 0;
};

} // namespace db
