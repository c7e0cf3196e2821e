#pragma once

#include "report/pageitem.h"

#include <QList>

namespace report {

// A horizontal slice of printed output that the paginator places as a whole:
// one printed band, or one line of a child report. Item coordinates are
// relative to the strip's top left corner.
struct Strip
{
    double height = 0;
    QList<PageItem> items;
};

} // namespace report
