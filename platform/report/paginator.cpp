/*
 * Flows strips down pages. Both add() overloads hand strips to place(), which records them in
 * m_current at height m_y, and breakPage() moves that page to m_finished when the next strip needs
 * a fresh one. The last page gets there through finish(), and takeFinishedPage() hands pages out
 * oldest first.
 */
#include "paginator_p.h"

#include <algorithm>

namespace report {

namespace {
// Tolerance for sums of millimetre values, well below anything visible.
constexpr double Epsilon = 1e-4;
} // namespace

Paginator::Paginator(double bodyHeight) : m_bodyHeight(std::max(bodyHeight, 1.0)) {}

Paginator::Paginator(double bodyHeight, const State &state)
    : m_bodyHeight(std::max(bodyHeight, 1.0)), m_y(state.y), m_pageOpen(state.pageOpen),
      m_anyPage(state.anyPage), m_pagesEnded(state.pagesEnded)
{}

void Paginator::add(const Strip &strip)
{
    m_pageOpen = true;
    m_anyPage = true;
    place(strip);
}

void Paginator::add(const QList<Strip> &strips, bool keepTogether)
{
    if (strips.isEmpty())
        return;
    m_pageOpen = true;
    m_anyPage = true;
    if (keepTogether) {
        double total = 0;
        for (const Strip &strip : strips)
            total += strip.height;
        // On an empty page a break would only leave a blank one behind. With a body of 100 and m_y
        // at 80, a group of 30 moves on, while one of 20 stays.
        if (m_y > Epsilon && m_y + total > m_bodyHeight + Epsilon)
            breakPage();
    }
    for (const Strip &strip : strips)
        place(strip);
}

void Paginator::finish()
{
    if (m_pageOpen || !m_anyPage) {
        m_finished.append(m_current);
        m_current.clear();
        ++m_pagesEnded;
    }
    m_pageOpen = false;
    m_anyPage = true;
    m_y = 0;
}

Paginator::PageBody Paginator::takeFinishedPage()
{
    return m_finished.takeFirst();
}

void Paginator::breakPage()
{
    m_finished.append(m_current);
    m_current.clear();
    ++m_pagesEnded;
    m_y = 0;
    m_pageOpen = true;
}

void Paginator::place(Strip strip)
{
    for (;;) {
        const double available = m_bodyHeight - m_y;
        if (strip.height <= available + Epsilon) {
            m_current.append({m_y, strip});
            m_y += strip.height;
            return;
        }
        if (m_y > Epsilon) {
            breakPage();
            continue;
        }
        // Taller than a whole page: print what fits and carry the rest over.
        const double cut = cutPosition(strip, available);
        Strip head{cut, {}};
        Strip rest{strip.height - cut, {}};
        for (const PageItem &item : strip.items) {
            // An item crossing the cut stays whole in the head. The others are measured from the
            // new top: with a cut at 60, an item at 75 moves to 15.
            if (boundsOf(item).top() < cut - Epsilon)
                head.items.append(item);
            else
                rest.items.append(translated(item, 0, -cut));
        }
        m_current.append({m_y, head});
        breakPage();
        strip = rest;
    }
}

// The lowest position at or above `available` that cuts through no item; the
// full available height when every position would cut one.
double Paginator::cutPosition(const Strip &strip, double available)
{
    double cut = available;
    bool moved = true;
    // Raising the cut may make it cross an item already passed, so the scan repeats: from 100, an
    // item at 90 to 110 lifts it to 90, then one at 85 to 95 lifts it to 85.
    while (moved) {
        moved = false;
        for (const PageItem &item : strip.items) {
            const QRectF bounds = boundsOf(item);
            if (bounds.top() < cut - Epsilon && bounds.bottom() > cut + Epsilon) {
                cut = bounds.top();
                moved = true;
            }
        }
    }
    // A cut at the very top would leave place() with the same strip again, without end.
    return cut > Epsilon ? cut : available;
}

} // namespace report
