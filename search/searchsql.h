#pragma once

#include <QString>
#include <QStringList>

// The SQL text work shared by the search dialogs: the caller's statement is
// wrapped as an inline view under two marker lines, and a search or a sort
// rewrites the lines under the markers. Nothing the user types reaches the
// text other than as a string literal, and column names enter it only as
// double-quoted identifiers.
namespace search {

inline constexpr QLatin1StringView whereMarker{"/* Clausula WHERE */"};
inline constexpr QLatin1StringView orderByMarker{"/* Clausula ORDER BY */"};

// How the case buttons compare a column with the word.
enum class CaseMode
{
    Upper,
    Lower,
    Identical
};

// `name` as a double-quoted identifier, inner double quotes doubled.
QString quoteIdentifier(const QString &name);
// `value` as a string literal, inner single quotes doubled.
QString quoteLiteral(const QString &value);

// The comparison part of a filter line for an operator entry of the operator
// list: "Iniciado", "Finalizado" and "Contendo" give LIKE patterns, any other
// entry is the SQL operator itself. The value is trimmed; % and _ in it act as
// LIKE wildcards. A blank ends the result.
QString Predicado(const QString &operador, const QString &valor);

// A date typed day first ("18/04/2024", also with "-" or "." between the
// parts, a year of two digits within the 50 years around this one) as the
// text "20240418", which orders as the dates do. Throws app::FormError
// naming the word when it is no valid date.
QString dayKey(const QString &word);

// The filter line for column `column` compared with `word` by the case mode
// and the operator entry. A date column is compared as the text the grid
// shows, except that "<", "<=", ">" and ">=" in the identical mode compare
// dates: the word must then be a date (see dayKey) or empty, which matches
// nothing.
QString filterLine(const QString &column, CaseMode mode, const QString &operador,
                   const QString &word, bool dateColumn = false);
// "ORDER BY" and the column as a quoted identifier.
QString orderLine(const QString &column);

// The caller's statement as an inline view, the two markers under it and,
// when `orderField` is not empty, an ordering line by that column.
QStringList wrapStatement(const QString &head, const QString &sql, const QString &tail,
                          const QString &orderField = {});

// Index (from 0) of the last line containing `marker` as a comment; -1 when
// none does. The marker's text inside a string literal or a double-quoted
// identifier (a word the user typed, a column named like a marker) does not
// count.
int markerLine(const QStringList &lines, QLatin1StringView marker);

// The lines with the filter under the WHERE marker replaced by `filter`; the
// ordering under the ORDER BY marker stays.
QStringList withFilter(const QStringList &lines, const QString &filter);
// The lines with everything from the ORDER BY marker on replaced by the marker
// and an ordering by `column`; the filter stays.
QStringList withOrder(const QStringList &lines, const QString &column);

} // namespace search
