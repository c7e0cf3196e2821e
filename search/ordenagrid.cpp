/*
 * Sorts a search grid by a clicked column by rewriting the SQL of its query and running it again.
 * orderedText is pure text work: it cuts the statement apart and joins it with a new ordering,
 * whose trailing marker tells the next click which direction was used. OrdenaGrid feeds it the
 * current text, carries the parameter values over and returns to the old statement if the new one
 * fails.
 */
#include "ordenagrid_p.h"

#include "app/dialogs.h"
#include "app/waitcursor.h"
#include "db/query.h"
#include "search/searchsql.h"
#include "searchgrid_p.h"

#include <vector>

namespace search {

namespace {

// Trims blanks and control characters (line breaks included) at both ends.
QString trimControls(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= ' ')
        ++from;
    while (to > from && text.at(to - 1).unicode() <= ' ')
        --to;
    return text.mid(from, to - from);
}

} // namespace

QString orderedText(const QString &text, const QString &fieldName)
{
    const QString lower = text.toLower();
    // Positions count from 1; 0 means absent.
    const qsizetype w = lower.indexOf(u"where") + 1;
    const qsizetype o = lower.indexOf(u"order by") + 1;
    const QLatin1StringView lineBreak("\r\n");
    // OrdenaGrid ends each line with a break. The last one is left out here, or the order part
    // could not equal the bare column name in the comparison below.
    const qsizetype end = text.endsWith(lineBreak) ? text.size() - 2 : text.size();
    // Cuts from `from` to `to`, counted from 1 and both included; an empty or reversed range gives
    // an empty text.
    const auto part = [&text](qsizetype from, qsizetype to) {
        return to < from ? QString() : text.mid(from - 1, to - from + 1);
    };

    QString base, filter, order;
    if (w > 0 && o == 0) {
        // Skips the five letters of "where" and one separator. In "select a from t where x=1" w is
        // 17, so the filter starts at 23 with "x=1" and the base is the first 16 characters. The
        // order part skips 8 + 1 in the same way.
        filter = part(w + 6, end);
        base = text.left(w - 1);
    } else if (w == 0 && o > 0) {
        order = part(o + 9, end);
        base = text.left(o - 1);
    } else if (w > 0 && o > 0) {
        filter = part(w + 6, o - 1);
        order = part(o + 9, end);
        base = text.left(w - 1);
    } else {
        base = text;
    }

    QString result = base;
    if (!filter.isEmpty())
        result += QLatin1String(" where ") + trimControls(filter);

    const QString q = quoteIdentifier(fieldName);
    const QString ascending = QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" DESC /* ORDER DESC */");
    // The text itself holds the sort state. The first click writes the ASC marker, the second
    // finds it and writes DESC, the third finds no ASC marker and starts again with ASC.
    const bool wasAscending = text.contains(QLatin1String(" order by ") + q + ascending);
    // A text ordered by exactly the clicked column and nothing else is in
    // that column's ascending order already: the click turns it around, as
    // a second click on a title does.
    const QString direction = wasAscending || order == q ? descending : ascending;
    result += QLatin1String(" order by ") + q + direction;
    return result;
}

} // namespace search

void OrdenaGrid(search::SearchGrid *grid, int column)
{
    app::WaitCursor wait;
    db::Query *query = grid ? grid->query() : nullptr;
    if (!query)
        return;

    const QStringList previous = query->sql();
    QString text;
    for (const QString &line : previous)
        text += line + QLatin1String("\r\n");
    // The parameters are copied before the text is replaced and put back by name afterwards; a
    // name that the new text lacks is skipped.
    std::vector<db::Param> kept;
    for (int i = 0; i < query->paramCount(); ++i)
        kept.push_back(query->param(i));
    const auto restoreParams = [query, &kept] {
        for (const db::Param &param : kept) {
            if (db::Param *now = query->findParam(param.name()))
                *now = param;
        }
    };

    const QString rewritten = search::orderedText(text, grid->fieldName(column));
    query->close();
    query->setSql({rewritten});
    restoreParams();
    try {
        query->open();
    } catch (const std::exception &) {
        app::showError(QStringLiteral("Erro no filtro!"), grid->window());
        // The recovery repeats the same order: close, text, parameters, open. This second open is
        // not caught, so its failure reaches the caller.
        query->close();
        query->setSql(previous);
        restoreParams();
        query->open();
    }
}
