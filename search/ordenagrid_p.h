#pragma once

#include <QString>

namespace search {
class SearchGrid;

// The text of the title-click sort of the oldest search dialog. The whole
// text T is cut at its first "where" and first "order by" (found without
// regard to case, anywhere in the text) into base, filter and order parts;
// the result is the base, the trimmed filter and an ordering by the clicked
// column: descending when T already orders by it ascending, ascending
// otherwise.
QString orderedText(const QString &text, const QString &fieldName);
} // namespace search

// Sorts `grid`'s query by the field of grid column `column`, rewriting the
// query's whole text and keeping its parameter values. When the server
// rejects the rewritten text, "Erro no filtro!" is shown and the previous
// text is restored and reopened. Does nothing for a grid without a query.
void OrdenaGrid(search::SearchGrid *grid, int column);
