#include "report/report.h"

#include "glyphrunpainter_p.h"
#include "pagegenerator_p.h"
#include "pdfexport_p.h"
#include "report/dbcalc.h"
#include "report/pagepainter.h"
#include "report/pagesink.h"
#include "report/reporterror.h"
#include "report/subreport.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace report {

namespace {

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

} // namespace

Report::Report(QObject *parent) : QObject(parent)
{
    for (const Band::Type type :
         {Band::Type::Title, Band::Type::PageHeader, Band::Type::ColumnHeader, Band::Type::Detail,
          Band::Type::ColumnFooter, Band::Type::Summary, Band::Type::PageFooter})
        m_bands.push_back(std::make_unique<Band>(type));
    reset();
}

Report::~Report() = default;

QSizeF Report::pageSize() const
{
    const double shortSide = qMin(m_paperSize.width(), m_paperSize.height());
    const double longSide = qMax(m_paperSize.width(), m_paperSize.height());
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
    return m_groups.back().get();
}

Band *Report::findBand(const QString &name) const
{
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
    return calcs;
}

void Report::reset()
{
    m_generator = std::make_unique<PageGenerator>(*this);
}

bool Report::generateNextPage()
{
    if (!m_generator->generateNextPage())
        return false;
    Q_EMIT pageGenerated(pageCount() - 1);
    return true;
}

void Report::generateAll()
{
    while (generateNextPage()) {
    }
}

bool Report::isComplete() const
{
    return m_generator->isComplete();
}

int Report::pageCount() const
{
    return int(m_generator->pages().size());
}

const Page &Report::page(int index) const
{
    return m_generator->pages().at(index);
}

void Report::paintPage(int index, QPainter &painter, const QRectF &target)
{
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
    reset();
    int pages = 0;
    while (generateNextPage()) {
        sink.addPage(page(pageCount() - 1));
        ++pages;
    }
    return pages;
}

void Report::exportPdf(const QString &fileName)
{
    PdfExport pdf(fileName, m_documentName, pageLayoutOf(*this).fullRectPoints().size());
    run(pdf);
    pdf.finish();
}

void Report::print(QPrinter &printer)
{
    generateAll();
    printer.setDocName(m_documentName);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(*this));
    int first = 1;
    int last = pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = qMin(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("Não foi possível imprimir o relatório."));
    GlyphRunPainter texts(painter);
    const QRectF target(0, 0, printer.width(), printer.height());
    for (int number = first; number <= last; ++number) {
        if (number > first)
            printer.newPage();
        PagePainter::paint(page(number - 1), painter, target, texts);
    }
    painter.end();
}

Report::DeviceType Report::deviceTypeFromName(const QString &name)
{
    if (name.compare(QLatin1String("Printer"), Qt::CaseInsensitive) == 0)
        return DeviceType::Printer;
    if (name.compare(QLatin1String("PDFFile"), Qt::CaseInsensitive) == 0)
        return DeviceType::PdfFile;
    return DeviceType::Screen;
}

void Report::print()
{
    switch (m_deviceType) {
    case DeviceType::Screen:
        generateAll();
        break;
    case DeviceType::PdfFile:
        exportPdf(m_outputFileName);
        break;
    case DeviceType::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageLayout(pageLayoutOf(*this));
        if (!m_outputFileName.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_outputFileName);
        }
        print(printer);
        break;
    }
    }
}

} // namespace report
