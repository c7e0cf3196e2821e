#pragma once

#include "strip_p.h"

#include <QList>

namespace report {

// Places strips one below the other in the body of successive pages (the
// space between page header and page footer). A strip that does not fit on
// the rest of a page goes to the next page; one taller than a whole page
// starts where it is and is cut where no item is crossed. Strips added
// together with keepTogether start on a new page when they would otherwise be
// split, unless the page is still empty or they are taller than a whole page
// (they fit on none).
class Paginator
{
public:
    struct Placement
    {
        double y = 0;
        Strip strip;
    };
    using PageBody = QList<Placement>;

    // Where a paginator stands, without the strips it holds: a paginator
    // that goes on from here breaks its pages where this one would.
    struct State
    {
        double y = 0;
        bool pageOpen = false;
        bool anyPage = false;
        int pagesEnded = 0;
    };

    explicit Paginator(double bodyHeight);
    // Goes on from `state` with an empty open page: what was placed on it
    // before is not there, so that page comes out incomplete.
    Paginator(double bodyHeight, const State &state);

    double bodyHeight() const { return m_bodyHeight; }

    void add(const Strip &strip);
    void add(const QList<Strip> &strips, bool keepTogether);

    // Ends the last page. A run that placed nothing still gets one page.
    void finish();

    bool hasFinishedPage() const { return !m_finished.isEmpty(); }
    PageBody takeFinishedPage();

    // Where the next strip would go on the open page.
    double position() const { return m_y; }
    bool isPageOpen() const { return m_pageOpen; }
    // Pages ended so far, taken or not.
    int pagesEnded() const { return m_pagesEnded; }
    State state() const { return {m_y, m_pageOpen, m_anyPage, m_pagesEnded}; }

private:
    void breakPage();
    void place(Strip strip);
    static double cutPosition(const Strip &strip, double available);

    double m_bodyHeight;
    double m_y = 0;
    bool m_pageOpen = false;
    bool m_anyPage = false;
    int m_pagesEnded = 0;
    PageBody m_current;
    QList<PageBody> m_finished;
};

} // namespace report
