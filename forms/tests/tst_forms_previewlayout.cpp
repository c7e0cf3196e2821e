/*
 * Checks the page geometry that PreviewLayout computes for page width, whole page and percentage
 * zoom, and where the page lands for a given scroll offset. Each data row builds a fresh layout,
 * so no zoom carries over.
 */
#include "../previewlayout_p.h"

#include <QTest>

using Zoom = PreviewLayout::ZoomSetting;

class TestPreviewLayout : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zoom_data();
    void zoom();
    void pagePlacement_data();
    void pagePlacement();
};

void TestPreviewLayout::zoom_data()
{
    // Fitting the width leaves 800 - 2 * 30 = 740, and 740 * 297 / 210 = 1046.57 is cut to 1046;
    // the content size adds the margin on both sides again.
    QTest::addColumn<Zoom>("setting");
    QTest::addColumn<int>("percentage");
    QTest::addColumn<QSize>("page");
    QTest::addColumn<QSize>("content");

    // A4 portrait in a window of 800 x 600 with a margin of 30, at 96 dpi.
    QTest::newRow("page width fills the width")
        << Zoom::PageWidth << 100 << QSize(740, 1046) << QSize(800, 1106);
    // 600 - 60 leaves 540 of height, so the width is 540 * 210 / 297 = 381.8, cut to 381.
    QTest::newRow("whole page fits the height")
        << Zoom::WholePage << 100 << QSize(381, 540) << QSize(441, 600);
    // 210 / 25.4 * 96 = 793.7 and 297 / 25.4 * 96 = 1122.5, both cut.
    QTest::newRow("100% is the real size")
        << Zoom::Percentage << 100 << QSize(793, 1122) << QSize(853, 1182);
    QTest::newRow("50% is half of it")
        << Zoom::Percentage << 50 << QSize(396, 561) << QSize(456, 621);
    QTest::newRow("percentage ignored for page width")
        << Zoom::PageWidth << 10 << QSize(740, 1046) << QSize(800, 1106);
}

void TestPreviewLayout::zoom()
{
    QFETCH(Zoom, setting);
    QFETCH(int, percentage);
    QFETCH(QSize, page);
    QFETCH(QSize, content);
    PreviewLayout layout(QSizeF(210, 297), QSize(800, 600), 30, 96);
    layout.setZoom(setting, percentage);
    QCOMPARE(layout.pageSize(), page);
    QCOMPARE(layout.contentSize(), content);
}

void TestPreviewLayout::pagePlacement_data()
{
    QTest::addColumn<Zoom>("setting");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("page width sits at the margin, scrolled")
        << Zoom::PageWidth << QPoint(0, 100) << QPoint(30, -70);
    // (800 - 381) / 2 = 209.5 gives 209, while the height fills the window and leaves the margin
    // on top.
    QTest::newRow("whole page is centred") << Zoom::WholePage << QPoint(0, 0) << QPoint(209, 30);
}

void TestPreviewLayout::pagePlacement()
{
    QFETCH(Zoom, setting);
    QFETCH(QPoint, scroll);
    QFETCH(QPoint, topLeft);
    PreviewLayout layout(QSizeF(210, 297), QSize(800, 600), 30, 96);
    layout.setZoom(setting, 100);
    QCOMPARE(layout.pageRect(scroll).topLeft(), topLeft);
}

QTEST_APPLESS_MAIN(TestPreviewLayout)
#include "tst_forms_previewlayout.moc"
