/*
 * Shows a report one page at a time in a scrolling viewport while the remaining pages are still
 * being generated. render() makes the first page at once and leaves the others to a zero-interval
 * timer, one page per tick; navigation that needs a page sooner generates up to it synchronously.
 * Page changes go through showPage(), which keeps the current page in m_page and its index in
 * m_pageIndex. An index of -1 means that no page is shown, and painting and layout check it before
 * using m_page. Scaling and placement come from a PreviewLayout built afresh for each query.
 */
#include "reportviewer_p.h"

#include "app/dialogs.h"
#include "app/guard.h"
#include "app/waitcursor.h"
#include "report/page.h"
#include "report/pagepainter.h"
#include "report/report.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <climits>

namespace {

constexpr int ScrollIncrement = 16;

} // namespace

ReportViewer::ReportViewer(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // A vertical bar that came and went would change the viewport's width, on which the page-width
    // zoom depends.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(ScrollIncrement);
    horizontalScrollBar()->setSingleStep(ScrollIncrement);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // A zero interval fires whenever the event loop has no other events waiting, so the window
    // stays responsive between pages.
    m_generator.setInterval(0);
    connect(&m_generator, &QTimer::timeout, this, &ReportViewer::generateStep);
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(report::Report *report)
{
    m_generator.stop();
    m_report = report;
    // Index and page are cleared together, so nothing of the previous report can be painted.
    m_pageIndex = -1;
    m_page = {};
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::render()
{
    m_generator.stop();
    m_pageIndex = -1;
    m_page = {};
    if (!m_report)
        return;
    // Pages generated earlier are dropped, so the report is built again from its first page.
    m_report->reset();
    viewport()->update();
    try {
        generateOne();
    } catch (...) {
        updateDoneStatus();
        throw;
    }
    showPage(0, true);
    if (m_report->isComplete())
        updateDoneStatus();
    else
        m_generator.start();
}

bool ReportViewer::generateOne()
{
    if (!m_report || m_report->isComplete())
        return false;
    // The status names the page about to be made: with 3 pages ready it announces page 4.
    setStatus(tr("Calculando página %1...").arg(m_report->pageCount() + 1));
    return m_report->generateNextPage();
}

void ReportViewer::generateStep()
{
    app::guard(this, [this] { generateOne(); });
    if (!m_report || m_report->isComplete())
        generationEnded();
}

// Blocks until the page at `index` exists or no further page can be made. With 3 pages ready,
// index 3 needs one more. On an exception the generator is stopped and the status settled before
// the exception goes on to the caller.
void ReportViewer::generateUpTo(int index)
{
    if (!m_report)
        return;
    try {
        while (index >= m_report->pageCount() && generateOne()) {
        }
    } catch (...) {
        generationEnded();
        throw;
    }
    if (m_report->isComplete())
        generationEnded();
}

void ReportViewer::generationEnded()
{
    m_generator.stop();
    // Pages may exist although none is shown yet, for example when printing generated them before
    // render() ran; the first one is then displayed.
    if (m_pageIndex < 0 && m_report && m_report->pageCount() > 0)
        showPage(0, true);
    updateDoneStatus();
}

void ReportViewer::firstPage()
{
    gotoPage(1);
}

void ReportViewer::priorPage()
{
    if (m_pageIndex > 0)
        showPage(m_pageIndex - 1, false);
}

void ReportViewer::nextPage()
{
    if (m_pageIndex < 0)
        return;
    // The next page may not have been generated yet. On the last page nothing is added, and the
    // check below leaves the view where it is.
    generateUpTo(m_pageIndex + 1);
    if (m_pageIndex + 1 < m_report->pageCount())
        showPage(m_pageIndex + 1, false);
}

void ReportViewer::lastPage()
{
    if (!m_report)
        return;
    const app::WaitCursor wait;
    // No report reaches this index, so generation runs on until the report has no more pages to
    // give.
    generateUpTo(INT_MAX);
    showPage(m_report->pageCount() - 1, false);
}

void ReportViewer::gotoPage(int pageNo)
{
    if (!m_report)
        return;
    const app::WaitCursor wait;
    generateUpTo(pageNo - 1);
    // Page numbers count from 1. Asking for page 99 of a 12-page report generates all 12, and the
    // index 98 is bounded to 11, the last page.
    const int index = qBound(0, pageNo - 1, m_report->pageCount() - 1);
    // The page box is told the page shown even when it stays the same, so a
    // number outside the report is corrected.
    showPage(index, true);
}

// An index without a generated page is ignored. pageChanged() is emitted when the page differs or
// when `notify` asks for it regardless.
void ReportViewer::showPage(int index, bool notify)
{
    if (!m_report || index < 0 || index >= m_report->pageCount())
        return;
    const bool changed = index != m_pageIndex;
    if (changed)
        m_page = m_report->page(index);
    m_pageIndex = index;
    // Pages can differ in paper size, so the ranges are renewed for the new page before the view
    // returns to its top. The horizontal position is kept as far as the new range allows.
    updateScrollBars();
    if (changed)
        verticalScrollBar()->setValue(0);
    viewport()->update();
    // While pages are still being made the status line shows that progress, and the total is not
    // final.
    if (!isGenerating() && m_report->isComplete())
        updateDoneStatus();
    if (changed || notify)
        Q_EMIT pageChanged();
}

void ReportViewer::setStatus(const QString &status)
{
    // Repeated calls with the same text emit nothing, so callers may refresh the status freely.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void ReportViewer::updateDoneStatus()
{
    if (!m_report || m_pageIndex < 0)
        return;
    setStatus(tr("Página %1 de %2").arg(m_pageIndex + 1).arg(m_report->pageCount()));
}

void ReportViewer::print()
{
    if (!m_report)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report->documentName());
    // Paper and orientation are set before the dialog, so it receives the report's own values and
    // whatever it changes on the printer applies to the printout.
    printer.setPageSize(QPageSize(m_report->paperSize(), QPageSize::Millimeter));
    printer.setPageOrientation(m_report->orientation() == report::Report::Orientation::Landscape
                                   ? QPageLayout::Landscape
                                   : QPageLayout::Portrait);
    // Cancelling leaves the background generation as it was, since the timer is stopped only
    // afterwards.
    if (!app::dialogs().printSetup(window(), printer))
        return;
    const app::WaitCursor wait;
    m_generator.stop();
    try {
        m_report->print(printer);
    } catch (...) {
        generationEnded();
        throw;
    }
    generationEnded();
}

void ReportViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setZoomPercentage(int percentage)
{
    // Setting a percentage also switches the zoom mode to it; values below 1 become 1.
    m_zoomPercentage = qMax(1, percentage);
    setZoomSetting(ZoomSetting::Percentage);
}

double ReportViewer::scale() const
{
    return layout().scale();
}

void ReportViewer::setMargin(int margin)
{
    m_margin = qMax(0, margin);
    updateScrollBars();
    viewport()->update();
}

void ReportViewer::setPageColor(const QColor &color)
{
    m_pageColor = color;
    viewport()->update();
}

int ReportViewer::verticalPosition() const
{
    return verticalScrollBar()->value();
}

void ReportViewer::setVerticalPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

int ReportViewer::verticalIncrement() const
{
    return verticalScrollBar()->singleStep();
}

int ReportViewer::verticalRange() const
{
    // This is the full content height with margins, not the scroll bar's maximum, which is smaller
    // by the viewport height.
    return layout().contentSize().height();
}

int ReportViewer::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

void ReportViewer::setHorizontalPosition(int position)
{
    horizontalScrollBar()->setValue(position);
}

int ReportViewer::horizontalIncrement() const
{
    return horizontalScrollBar()->singleStep();
}

int ReportViewer::horizontalRange() const
{
    return layout().contentSize().width();
}

int ReportViewer::clientHeight() const
{
    return viewport()->height();
}

int ReportViewer::clientWidth() const
{
    return viewport()->width();
}

PreviewLayout ReportViewer::layout() const
{
    QSizeF paper;
    // Before a page is shown, the report's general page size stands in. Without a report the size
    // stays empty and only the margins remain.
    if (m_report)
        paper = m_pageIndex >= 0 ? m_page.paperSize() : m_report->pageSize();
    PreviewLayout result(paper, viewport()->size(), m_margin, viewport()->logicalDpiX());
    result.setZoom(m_zoomSetting, m_zoomPercentage);
    return result;
}

void ReportViewer::updateScrollBars()
{
    const QSize content = layout().contentSize();
    const QSize client = viewport()->size();
    verticalScrollBar()->setPageStep(client.height());
    // Content of 1200 pixels in an 800-pixel viewport scrolls from 0 to 400, which brings the
    // bottom margin just into view. Content that fits gives a range of zero.
    verticalScrollBar()->setRange(0, qMax(0, content.height() - client.height()));
    horizontalScrollBar()->setPageStep(client.width());
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - client.width()));
}

void ReportViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportViewer::scrollContentsBy(int, int)
{
    // The page is not moved by pixels: paintEvent() reads both scroll positions and draws it anew.
    viewport()->update();
}

void ReportViewer::hideEvent(QHideEvent *event)
{
    // No band event may run once the window is gone: the caller closes the
    // report's data after the preview.
    m_generator.stop();
    QAbstractScrollArea::hideEvent(event);
}

void ReportViewer::paintEvent(QPaintEvent *)
{
    if (!m_report || m_pageIndex < 0)
        return;
    QPainter painter(viewport());
    const QRect page =
        layout().pageRect(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.fillRect(page, m_pageColor);
    painter.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline extends one pixel past the rectangle's width and height, so it is shrunk
    // to stay on the page.
    painter.drawRect(page.adjusted(0, 0, -1, -1));
    app::guard(this, [&] { report::PagePainter::paint(m_page, painter, QRectF(page)); });
}
