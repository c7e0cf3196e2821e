#pragma once

#include "previewlayout_p.h"
#include "report/page.h"
#include "report/report.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

// Shows a report's pages one at a time. After render() the first page shows
// as soon as it exists; the others are generated from the event loop, one
// per turn, while the status tells which page is being calculated. The
// viewer holds the page it shows; the report keeps a few more and makes any
// other page again when it is asked for. The viewer's scroll box is the content area of
// the page and its margin, with a vertical and a horizontal scroll bar.
class ReportViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using ZoomSetting = PreviewLayout::ZoomSetting;

    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    report::Report *report() const { return m_report; }
    // Attaches a report; nothing shows until render().
    void setReport(report::Report *report);
    // Generates the report anew and shows its first page.
    void render();
    bool isGenerating() const { return m_generator.isActive(); }

    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Shows page `pageNo` (counted from 1), generating up to it when needed;
    // a number outside the report shows the nearest page there is.
    void gotoPage(int pageNo);
    // The page shown, counted from 1; 0 before the first page exists.
    int absolutePageNo() const { return m_pageIndex + 1; }
    QString status() const { return m_status; }

    // Asks for a printer through the print dialog and prints the report.
    void print();

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return m_zoomPercentage; }
    // Also switches the zoom setting to a percentage.
    void setZoomPercentage(int percentage);
    // Pixels per millimetre at the current zoom.
    double scale() const;

    // The dead space about the page, in pixels.
    int margin() const { return m_margin; }
    void setMargin(int margin);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor &color);

    // The scroll box. A range is the content's extent; a position runs from 0
    // to the range less the visible client extent.
    int verticalPosition() const;
    void setVerticalPosition(int position);
    int verticalIncrement() const;
    int verticalRange() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int horizontalIncrement() const;
    int horizontalRange() const;
    int clientHeight() const;
    int clientWidth() const;

Q_SIGNALS:
    void pageChanged();
    void statusChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void hideEvent(QHideEvent *event) override;

private:
    PreviewLayout layout() const;
    void updateScrollBars();
    bool generateOne();
    void generateStep();
    void generateUpTo(int index);
    void generationEnded();
    void showPage(int index, bool notify);
    void setStatus(const QString &status);
    void updateDoneStatus();

    QPointer<report::Report> m_report;
    QTimer m_generator;
    int m_pageIndex = -1;
    report::Page m_page; // the page shown
    QString m_status;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    int m_margin = 30;
    QColor m_pageColor = Qt::white;
};
