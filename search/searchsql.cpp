#include "search/searchsql.h"

#include "app/formerror.h"

#include <QDate>
#include <QRegularExpression>

namespace search {

namespace {

bool isOrdering(const QString &operador)
{
    return operador == u"<" || operador == u"<=" || operador == u">" || operador == u">=";
}

// Whether `line` holds `marker` as a comment of its own: the marker's text
// inside a string literal or a quoted identifier (a typed word, a column
// named like a marker) is no marker, nor is it inside another comment.
bool holdsMarker(const QString &line, QLatin1StringView marker)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = line.at(i);
        if (c == u'\'' || c == u'"') {
            // To the closing quote; a doubled quote inside reopens at once.
            const qsizetype close = line.indexOf(c, i + 1);
            if (close < 0)
                return false;
            i = close + 1;
        } else if (c == u'/' && i + 1 < n && line.at(i + 1) == u'*') {
            if (QStringView(line).sliced(i).startsWith(marker))
                return true;
            const qsizetype close = line.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                return false;
            i = close + 2;
        } else if (c == u'-' && i + 1 < n && line.at(i + 1) == u'-') {
            const qsizetype end = line.indexOf(u'\n', i + 2);
            if (end < 0)
                return false;
            i = end + 1;
        } else {
            ++i;
        }
    }
    return false;
}

} // namespace

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString quoteLiteral(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString Predicado(const QString &operador, const QString &valor)
{
    // A NUL would end the statement on every server, and none keeps one in a
    // text: the word goes without it.
    QString value = valor;
    value.remove(QChar(0));
    value = value.trimmed();
    const QChar percent = QLatin1Char('%');
    if (operador == QLatin1String("Iniciado"))
        return QLatin1String("LIKE ") + quoteLiteral(value + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QLatin1String("LIKE ") + quoteLiteral(percent + value) + QLatin1Char(' ');
    if (operador == QLatin1String("Contendo"))
        return QLatin1String("LIKE ") + quoteLiteral(percent + value + percent) + QLatin1Char(' ');
    return operador + QLatin1Char(' ') + quoteLiteral(value) + QLatin1Char(' ');
}

QString dayKey(const QString &word)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})([/.-])(\\d{1,2})\\2(\\d{4}|\\d{2})$"));
    const QString text = word.trimmed();
    const QRegularExpressionMatch match = pattern.match(text);
    QDate date;
    if (match.hasMatch()) {
        int year = match.captured(4).toInt();
        if (match.capturedLength(4) == 2) {
            const int start = QDate::currentDate().year() - 50;
            year += start / 100 * 100;
            if (year < start)
                year += 100;
        }
        date = QDate(year, match.captured(3).toInt(), match.captured(1).toInt());
    }
    if (!date.isValid())
        throw app::FormError(QStringLiteral("'%1' não é uma data válida").arg(text));
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString filterLine(const QString &column, CaseMode mode, const QString &operador,
                   const QString &word, bool dateColumn)
{
    if (dateColumn && mode == CaseMode::Identical && isOrdering(operador)) {
        // Dates compared as dates: both sides as year, month and day. An
        // empty word stays empty, which matches nothing.
        const QString key = word.trimmed().isEmpty() ? QString() : dayKey(word);
        return QLatin1String("WHERE TO_CHAR(") + quoteIdentifier(column) +
               QLatin1String(", 'YYYYMMDD') ") + Predicado(operador, key);
    }
    // A date column is compared as the text the user reads in the grid; the
    // server would otherwise convert it implicitly in its session format.
    QString expression = dateColumn ? QLatin1String("TO_CHAR(") + quoteIdentifier(column) +
                                          QLatin1String(", 'DD/MM/YYYY')")
                                    : quoteIdentifier(column);
    QString value = word;
    switch (mode) {
    case CaseMode::Upper:
        expression = QLatin1String("Upper(") + expression + QLatin1Char(')');
        value = word.toUpper();
        break;
    case CaseMode::Lower:
        expression = QLatin1String("Lower(") + expression + QLatin1Char(')');
        value = word.toLower();
        break;
    case CaseMode::Identical:
        break;
    }
    return QLatin1String("WHERE ") + expression + QLatin1Char(' ') + Predicado(operador, value);
}

QString orderLine(const QString &column)
{
    return QLatin1String("ORDER BY ") + quoteIdentifier(column);
}

QStringList wrapStatement(const QString &head, const QString &sql, const QString &tail,
                          const QString &orderField)
{
    QStringList lines{head, sql, tail, QString(whereMarker), QString(orderByMarker)};
    if (!orderField.isEmpty())
        lines << orderLine(orderField.trimmed());
    return lines;
}

int markerLine(const QStringList &lines, QLatin1StringView marker)
{
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker) && holdsMarker(lines.at(i), marker))
            return i;
    }
    return -1;
}

QStringList withFilter(const QStringList &lines, const QString &filter)
{
    QStringList result = lines;
    int where = markerLine(result, whereMarker);
    const int orderBy = markerLine(result, orderByMarker);
    if (where < 0) {
        // The dialogs always write both markers; a text without the WHERE
        // marker gets it just above the ordering (or at the end).
        where = orderBy < 0 ? int(result.size()) : orderBy;
    } else if (orderBy > where) {
        result.remove(where, orderBy - where);
    }
    result.insert(where, QString(whereMarker));
    result.insert(where + 1, filter);
    return result;
}

QStringList withOrder(const QStringList &lines, const QString &column)
{
    QStringList result = lines;
    const int orderBy = markerLine(result, orderByMarker);
    if (orderBy >= 0)
        result.remove(orderBy, result.size() - orderBy);
    result << QString(orderByMarker) << orderLine(column);
    return result;
}

} // namespace search
