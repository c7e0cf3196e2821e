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
        // A group taller than a whole page fits on none: moving it would
        // only leave the rest of this page blank, so it starts here and
        // breaks where its strips do.
        if (m_y > Epsilon && m_y + total > m_bodyHeight + Epsilon &&
            total <= m_bodyHeight + Epsilon)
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
        // A strip taller than a whole page is cut wherever it starts, so it
        // starts on the rest of this page; one that would fit on a page of
        // its own goes to the next. Either way no item is cut in two while a
        // fresh page could hold it.
        double cut = strip.height > m_bodyHeight + Epsilon ? cutPosition(strip, available) : 0;
        if (cut <= Epsilon) {
            if (m_y > Epsilon) {
                breakPage();
                continue;
            }
            // An item taller than a whole page: cut through it.
            cut = available;
        }
        Strip head{cut, {}};
        Strip rest{strip.height - cut, {}};
        for (const PageItem &item : strip.items) {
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

// The lowest position at or above `available` that cuts through no item; 0
// when every position would cut one.
double Paginator::cutPosition(const Strip &strip, double available)
{
    double cut = available;
    bool moved = true;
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
    return std::max(cut, 0.0);
}

} // namespace report
