/*
 * Holds the bands and groups of a report and brings its pages out of a page store to be shown,
 * exported or printed. generateNextPage() makes one page and keeps it in the store, from which
 * paintPage() draws. run() instead starts over with a new store and hands each page to a sink as
 * it is made; exportPdf() and print() to a printer both work through it. print() without arguments
 * chooses among these by the device type.
 */
#include "report/report.h"

#include "base/atomicfile.h"
#include "base/nativepath.h"
#include "glyphrunpainter_p.h"
#include "pagestore_p.h"
#include "pdfexport_p.h"
#include "report/dbcalc.h"
#include "report/pagepainter.h"
#include "report/pagesink.h"
#include "report/reporterror.h"
#include "report/subreport.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace report {

namespace {

// The size is given upright and the orientation apart, because QPageLayout turns the size itself:
// a landscape paper of 297 x 210 goes in as 210 x 297 with Landscape. Given long side first, it
// would be turned back to upright.
QPageLayout pageLayoutOf(const Report &report)
{
    const QSizeF paper = report.paperSize();
    const QSizeF portrait(qMin(paper.width(), paper.height()), qMax(paper.width(), paper.height()));
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter),
                       report.orientation() == Report::Orientation::Landscape
                           ? QPageLayout::Landscape
                           : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// Paints the pages of a page range on a printer, one after the other.
class PrinterSink : public PageSink
{
public:
    // The target is measured here, once, so the printer must have its page layout and full-page
    // mode before the sink is made.
    PrinterSink(QPrinter &printer, QPainter &painter, int first, int last)
        : m_printer(printer), m_painter(painter), m_texts(painter), m_first(first), m_last(last),
          m_target(0, 0, printer.width(), printer.height())
    {}

    void addPage(Page page) override
    {
        // Pages outside the range are still generated by the run, and only left unpainted.
        if (page.number() < m_first || page.number() > m_last)
            return;
        // The painter begins on an open sheet, so a new one is asked for only from the second
        // painted page on. It counts painted pages, not page numbers: for the range 3 to 4 it is
        // called once, before page 4.
        if (m_painted++ > 0)
            m_printer.newPage();
        PagePainter::paint(page, m_painter, m_target, m_texts);
    }

private:
    QPrinter &m_printer;
    QPainter &m_painter;
    GlyphRunPainter m_texts;
    int m_first;
    int m_last;
    QRectF m_target;
    int m_painted = 0;
};

// The printer's PDF engine does not tell a write that failed. A file it
// finished ends with the end-of-file marker, which it writes last.
bool printedWhole(const QString &path)
{
    const QByteArray native = base::NativePath::encode(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char tail[16];
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bool whole = false;
    // Sixteen bytes hold the marker and the line ends around it. A shorter file, or a failed
    // lseek() with its -1, counts as not whole.
    if (size >= off_t(sizeof tail)) {
        const ssize_t read = ::pread(fd, tail, sizeof tail, size - off_t(sizeof tail));
        whole =
            read == ssize_t(sizeof tail) && QByteArrayView(tail, read).trimmed().endsWith("%%EOF");
    }
    ::close(fd);
    return whole;
}

// Why a printed file is not whole: a full disk, as far as it can be told.
QString whyNotWhole(const QString &path)
{
    struct statvfs info;
    // f_bavail counts the blocks open to ordinary users, so a disk with only reserved blocks left
    // is also full here.
    if (::statvfs(base::NativePath::encode(path).constData(), &info) == 0 && info.f_bavail == 0)
        return base::NativePath::systemError(ENOSPC);
    return QStringLiteral("a impressão ficou incompleta");
}

} // namespace

Report::Report(QObject *parent) : QObject(parent)
{
    for (const Band::Type type :
         {Band::Type::Title, Band::Type::PageHeader, Band::Type::ColumnHeader, Band::Type::Detail,
          Band::Type::ColumnFooter, Band::Type::Summary, Band::Type::PageFooter})
        m_bands.push_back(std::make_unique<Band>(type));
    // Makes the page store, so the methods that go through m_pages have one from the start.
    reset();
}

Report::~Report() = default;

QSizeF Report::pageSize() const
{
    const double shortSide = qMin(m_paperSize.width(), m_paperSize.height());
    const double longSide = qMax(m_paperSize.width(), m_paperSize.height());
    // Only the orientation decides which side is the width: a paper size set as 210 x 297 or as
    // 297 x 210 gives 297 x 210 in landscape.
    return m_orientation == Orientation::Landscape ? QSizeF(longSide, shortSide)
                                                   : QSizeF(shortSide, longSide);
}

void Report::setMargins(double left, double top, double right, double bottom)
{
    m_margins = QMarginsF(left, top, right, bottom);
}

double Report::printableWidth() const
{
    return pageSize().width() - m_margins.left() - m_margins.right();
}

Band *Report::band(Band::Type type) const
{
    for (const auto &band : m_bands) {
        if (band->type() == type)
            return band.get();
    }
    return nullptr;
}

Group *Report::addGroup(const QString &name, const QString &breakField)
{
    m_groups.push_back(std::make_unique<Group>(name, breakField));
    // The report owns the group. The pointer stays good when more groups are added, as the vector
    // moves only its owning pointers.
    return m_groups.back().get();
}

Band *Report::findBand(const QString &name) const
{
    // Where names repeat, the first match wins: the report's own bands, then the groups in the
    // order they were added, header before footer.
    for (const auto &band : m_bands) {
        if (band->objectName() == name)
            return band.get();
    }
    for (const auto &group : m_groups) {
        if (group->header()->objectName() == name)
            return group->header();
        if (group->footer()->objectName() == name)
            return group->footer();
    }
    return nullptr;
}

Element *Report::findElement(const QString &name) const
{
    for (const auto &band : m_bands) {
        if (Element *found = band->findElement(name))
            return found;
    }
    for (const auto &group : m_groups) {
        if (Element *found = group->header()->findElement(name))
            return found;
        if (Element *found = group->footer()->findElement(name))
            return found;
    }
    return nullptr;
}

QList<const DBCalc *> Report::sums() const
{
    QList<const Band *> bands;
    for (const auto &band : m_bands)
        bands.append(band.get());
    for (const auto &group : m_groups) {
        bands.append(group->header());
        bands.append(group->footer());
    }
    QList<const DBCalc *> calcs;
    for (const Band *band : bands) {
        for (const auto &element : band->elements()) {
            if (const auto *calc = dynamic_cast<const DBCalc *>(element.get()))
                calcs.append(calc);
        }
    }
    // The pointers are borrowed from the bands and hold only as long as the elements do.
    return calcs;
}

void Report::reset()
{
    // The old store goes with the pages it kept; the new one takes over the cache and checkpoint
    // settings from the members.
    m_pages = std::make_unique<PageStore>(*this, m_pageCacheSize, m_pagesPerCheckpoint);
}

bool Report::generateNextPage()
{
    std::optional<Page> page = m_pages->generateNextPage();
    if (!page)
        return false;
    // Numbers start at 1 and indexes at 0. It is read before the page is moved away, and the
    // signal waits until the store has the page.
    const int index = page->number() - 1;
    m_pages->keep(std::move(*page));
    Q_EMIT pageGenerated(index);
    return true;
}

void Report::generateAll()
{
    while (generateNextPage()) {
    }
}

bool Report::isComplete() const
{
    return m_pages->isComplete();
}

int Report::pageCount() const
{
    return m_pages->pageCount();
}

Page Report::page(int index)
{
    return m_pages->page(index);
}

void Report::setPageCacheSize(int pages)
{
    // A negative size becomes 0. The member is kept too, so that the store made by the next
    // reset() gets the same size.
    m_pageCacheSize = qMax(0, pages);
    m_pages->setCacheSize(m_pageCacheSize);
}

void Report::setPagesPerCheckpoint(int pages)
{
    m_pagesPerCheckpoint = qMax(1, pages);
    m_pages->setPagesPerCheckpoint(m_pagesPerCheckpoint);
}

int Report::keptPageCount() const
{
    return m_pages->keptPageCount();
}

void Report::paintPage(int index, QPainter &painter, const QRectF &target)
{
    // Generates just as far as needed: with three pages made, index 5 makes three more. An index
    // past the end generates the whole report and then paints nothing; a negative one generates
    // nothing.
    while (index >= pageCount() && generateNextPage()) {
    }
    if (index < 0 || index >= pageCount())
        return;
    PagePainter::paint(page(index), painter, target);
}

void Report::paintPage(int index, QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    if (!device)
        return;
    paintPage(index, painter, QRectF(0, 0, device->width(), device->height()));
}

PageSink::~PageSink() = default;

int Report::run(PageSink &sink)
{
    // Pages generated earlier are dropped, so a sink gets the report from page 1.
    reset();
    while (std::optional<Page> page = m_pages->generateNextPage()) {
        // The number is read before the page is moved into the sink, so listeners hear of a page
        // before the sink has it.
        Q_EMIT pageGenerated(page->number() - 1);
        sink.addPage(std::move(*page));
    }
    return pageCount();
}

void Report::exportPdf(const QString &fileName)
{
    PdfExport pdf(fileName, m_documentName, pageLayoutOf(*this).fullRectPoints().size());
    run(pdf);
    // Reached only when run() has not thrown.
    pdf.finish();
}

void Report::print(QPrinter &printer)
{
    printer.setDocName(m_documentName);
    // Puts the origin at the corner of the paper instead of the printable area, which the sink's
    // target from (0, 0) relies on.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(*this));
    int first = 1;
    int last = INT_MAX;
    // A first page of 0 means that no range was given, and a last page of 0 leaves the end open:
    // from 4 to 0 prints page 4 and all that follow.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        if (printer.toPage() > 0)
            last = printer.toPage();
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível imprimir o relatório."));
    PrinterSink sink(printer, painter, first, last);
    try {
        run(sink);
    } catch (...) {
        // Nothing of a run that failed goes to the printer.
        printer.abort();
        throw;
    }
    // Ends the print job, so a file printed to is finished before print() looks at its tail.
    painter.end();
}

Report::DeviceType Report::deviceTypeFromName(const QString &name)
{
    if (name.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0)
        return DeviceType::Printer;
    if (name.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0)
        return DeviceType::PdfFile;
    // Any other name, an empty one included, means the screen.
    return DeviceType::Screen;
}

void Report::print()
{
    switch (m_deviceType) {
    case DeviceType::Screen:
        // Only makes the pages, going on from those already there; drawing them is left to
        // paintPage().
        generateAll();
        break;
    case DeviceType::PdfFile:
        exportPdf(m_outputFileName);
        break;
    case DeviceType::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(pageLayoutOf(*this));
        if (m_outputFileName.isEmpty()) {
            print(printer);
            break;
        }
        // Printed to a file: the printer writes it by name in a private
        // folder beside the target, which it replaces once complete.
        try {
            base::AtomicFile file(m_outputFileName);
            file.openForNamedWriter();
            // Set outright, so the format does not hang on the suffix of the temporary name.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file.temporaryPath());
            print(printer);
            // Checked before commit(), so that a file cut short does not replace the target.
            if (!printedWhole(file.temporaryPath()))
                throw file.failure(whyNotWhole(file.temporaryPath()));
            file.commit();
        } catch (const ReportError &) {
            // Passed on unchanged; only other base errors are turned into a ReportError below.
            throw;
        } catch (const base::Error &e) {
            throw ReportError(e.message(), e.detail());
        }
        break;
    }
    }
}

} // namespace report
