#pragma once

#include <QString>
#include <QStringList>

// The SQL rewrite behind sorting a grid by a clicked column title. Query texts
// that are rewritten at run time carry two marker lines: TitleSort::WhereMarker
// (a filter line may follow it) and TitleSort::OrderByMarker (the ordering
// follows it, to the end of the text).
namespace TitleSort {

extern const QLatin1String WhereMarker;
extern const QLatin1String OrderByMarker;

// `lines` ordered ascending by the column named `fieldName`: the text from
// the last line holding the ORDER BY marker onwards is replaced by the marker
// and the new ordering line; a text without that marker gets the WHERE marker
// appended first. The name is written as a quoted identifier.
QStringList orderedBy(QStringList lines, const QString &fieldName);

// `name` as a double-quoted SQL identifier, inner double quotes doubled.
QString quotedIdentifier(const QString &name);

} // namespace TitleSort
