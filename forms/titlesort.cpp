#include "titlesort_p.h"

namespace TitleSort {

const QLatin1String WhereMarker("/* Clausula WHERE */");
const QLatin1String OrderByMarker("/* Clausula ORDER BY */");

QString quotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList orderedBy(QStringList lines, const QString &fieldName)
{
    // Index 0 stands for "no marker": the marker is only ever appended after
    // the query's own text, so it never stands on the first line.
    int marker = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(OrderByMarker))
            marker = i;
    }
    if (marker > 0)
        lines.erase(lines.begin() + marker, lines.end());
    else
        lines.append(WhereMarker);
    lines.append(OrderByMarker);
    lines.append(QLatin1String("ORDER BY ") + quotedIdentifier(fieldName));
    return lines;
}

} // namespace TitleSort
