#pragma once

#include "regional/regionalsettings.h"
#include "report/band.h"
#include "report/group.h"
#include "report/page.h"

#include <QDateTime>
#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;

namespace report {

class DataPipeline;
class DBCalc;
class PageSink;
class PageStore;

// A banded report definition and its generated pages. Measures are in
// millimetres. On each page: the page header, then the title (first page
// only), then per row the headers of the groups that start there, the detail
// band and the footers of the groups that end there; after the last row the
// summary; the page footer at the foot of every page. A run over a pipeline
// without rows gives one blank page.
//
// Pages are generated on demand, one at a time, so a viewer can show the
// first page before the last one exists. The report keeps only the few pages
// used last (pageCacheSize()); any other page is made again when asked for,
// from a point of the run noted every pagesPerCheckpoint() pages: the band
// events of the rows from there run again, so they must show what the
// current row says, not what earlier events left behind. Memory stays flat
// however many pages a run has. The batch outputs keep no page at all.
class Report : public QObject
{
    Q_OBJECT
public:
    enum class Orientation
    {
        Portrait,
        Landscape
    };
    enum class DeviceType
    {
        Screen,
        Printer,
        PdfFile
    };

    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    // Paper as width by height in portrait; the orientation turns it.
    QSizeF paperSize() const { return m_paperSize; }
    void setPaperSize(const QSizeF &portraitSize) { m_paperSize = portraitSize; }
    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    QSizeF pageSize() const; // as printed, orientation applied
    QMarginsF margins() const { return m_margins; }
    void setMargins(double left, double top, double right, double bottom);
    double printableWidth() const;
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }

    DataPipeline *pipeline() const { return m_pipeline; }
    void setPipeline(DataPipeline *pipeline) { m_pipeline = pipeline; }

    Band *title() const { return band(Band::Type::Title); }
    Band *pageHeader() const { return band(Band::Type::PageHeader); }
    Band *columnHeader() const { return band(Band::Type::ColumnHeader); }
    Band *detail() const { return band(Band::Type::Detail); }
    Band *columnFooter() const { return band(Band::Type::ColumnFooter); }
    Band *summary() const { return band(Band::Type::Summary); }
    Band *pageFooter() const { return band(Band::Type::PageFooter); }
    Band *band(Band::Type type) const;

    // Groups nest in the order they are added, the first outermost.
    Group *addGroup(const QString &name, const QString &breakField);
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }

    // Child reports print their details in this many columns, across and then
    // down; the column width defaults to an equal share of the child's width.
    int columns() const { return m_columns; }
    void setColumns(int columns) { m_columns = qMax(1, columns); }
    double columnWidth() const { return m_columnWidth; }
    void setColumnWidth(double width) { m_columnWidth = width; }

    const RegionalSettings &regionalSettings() const { return m_settings; }
    void setRegionalSettings(const RegionalSettings &settings) { m_settings = settings; }

    // A band of this report (not of its child reports) by object name.
    Band *findBand(const QString &name) const;
    // An element of any band or child report by name.
    Element *findElement(const QString &name) const;
    template <typename T> T *element(const QString &name) const
    {
        return dynamic_cast<T *>(findElement(name));
    }
    // The sums of this report's own bands (not of its child reports).
    QList<const DBCalc *> sums() const;

    // Generation. generateNextPage() returns false once every page exists.
    void reset();
    bool generateNextPage();
    void generateAll();
    bool isComplete() const;
    int pageCount() const; // pages generated so far
    // A page generated so far, 0 <= index < pageCount(): a kept one, or the
    // page made again, which runs band events and may throw as they do.
    Page page(int index);

    // How many generated pages the report keeps for a viewer (at least the
    // one shown and its neighbours), and how many pages apart it notes where
    // a page begins: making a page again lays out at most that many pages.
    int pageCacheSize() const { return m_pageCacheSize; }
    void setPageCacheSize(int pages);
    int pagesPerCheckpoint() const { return m_pagesPerCheckpoint; }
    void setPagesPerCheckpoint(int pages);
    // Pages held in memory now.
    int keptPageCount() const;

    // Paints a page scaled into target, in the painter's coordinates;
    // generates pages up to it first. Works on any paint device.
    void paintPage(int index, QPainter &painter, const QRectF &target);
    // Paints a page filling the painter's device, paper corner at the origin.
    void paintPage(int index, QPainter &painter);

    // A whole run from the start, each page handed to `sink` as soon as it
    // is finished and kept nowhere else; returns the number of pages. The
    // batch outputs below run through it. An exception from a band event or
    // the sink ends the run. Afterwards the run's pages can be asked for as
    // after generateAll().
    int run(PageSink &sink);

    // The moment the run's pages show as their emission time; the clock's
    // time when the run starts unless set (a null value clears it).
    QDateTime printedAt() const { return m_printedAt; }
    void setPrintedAt(const QDateTime &moment) { m_printedAt = moment; }

    // Writes every page to a PDF file with the fonts embedded; throws
    // ReportError when the file cannot be written.
    void exportPdf(const QString &fileName);
    // Prints every page (or the printer's page range) on a set-up printer.
    // Pages outside the range are generated, not painted.
    void print(QPrinter &printer);

    // Output as the print forms drive it: print() sends the report to the
    // device type set. "PDFFile" writes outputFileName; "Printer" prints on
    // the default printer, or into outputFileName as PDF when one is set;
    // "Screen" only generates the pages, for a viewer to show. The engine
    // asks nothing: a form that lets the user choose a printer asks through
    // the dialog seam and calls print(QPrinter &).
    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    static DeviceType deviceTypeFromName(const QString &name);
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &fileName) { m_outputFileName = fileName; }
    void print();

Q_SIGNALS:
    // Once per run, before the first band is laid out.
    void beforePrint();
    void pageGenerated(int index);

private:
    QSizeF m_paperSize{210.0, 297.0};
    Orientation m_orientation = Orientation::Portrait;
    QMarginsF m_margins{6.35, 6.35, 6.35, 6.35};
    QString m_documentName = QStringLiteral("Report");
    DataPipeline *m_pipeline = nullptr;
    std::vector<std::unique_ptr<Band>> m_bands;
    std::vector<std::unique_ptr<Group>> m_groups;
    int m_columns = 1;
    double m_columnWidth = 0;
    RegionalSettings m_settings = RegionalSettings::current();
    DeviceType m_deviceType = DeviceType::Screen;
    QString m_outputFileName;
    QDateTime m_printedAt;
    int m_pageCacheSize = 8;
    int m_pagesPerCheckpoint = 8;
    std::unique_ptr<PageStore> m_pages;
};

} // namespace report
