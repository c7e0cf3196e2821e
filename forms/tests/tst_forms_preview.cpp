/*
 * Drives the preview window through its own widgets, with mouse clicks and key presses, and checks
 * paging, scrolling, zoom, printing and a report that fails halfway. Listing builds a report whose
 * page count follows from its number of rows, and whileShown() runs the checks inside Execute()
 * and then closes the window. Those checks sit in a lambda, so a failed one leaves only the lambda
 * and the rest of the test function still runs. Print setups and error messages go through the
 * shared m_dialogs, which the tests script and inspect.
 */
#include "../numedit_p.h"
#include "../reportviewer_p.h"
#include "forms/u_preview.h"
#include "report/dbtext.h"
#include "report/listpipeline.h"
#include "report/report.h"
#include "tests/support/scripteddialogs.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <stdexcept>

using namespace report;

// Lets the enum be used as a column type in zoomItemAfterAnother_data().
Q_DECLARE_METATYPE(ReportViewer::ZoomSetting)

namespace {

// A listing of `count` products, 10 mm a row: 28 rows to an A4 page (a row
// of 200 mm fills a page).
struct Listing
{
    // Declared before the report, so it is destroyed after it: the report holds a pointer to these
    // rows.
    ListPipeline rows{{QStringLiteral("DESCRICAO")}};
    Report report;
    // Counts the beforePrint signals of the report, which tells whether it was run again or only
    // shown again.
    int runs = 0;

    explicit Listing(int count, double rowHeight = 10)
    {
        for (int i = 1; i <= count; ++i)
            rows.appendRow({QStringLiteral("Linguiça %1").arg(i)});
        report.setPipeline(&rows);
        report.detail()->setHeight(rowHeight);
        auto *description = report.detail()->add<DBText>(QStringLiteral("description"));
        description->setDataField(QStringLiteral("DESCRICAO"));
        description->setGeometry(10, 2, 80);
        // The lambda holds this, and the report points to rows, so a Listing must stay where it
        // was built and not be copied.
        QObject::connect(&report, &Report::beforePrint, [this] { ++runs; });
    }
};

// Runs `body` while the window is shown by Execute(), then closes it.
void whileShown(TF_Preview &form, Report &report, const std::function<void()> &body)
{
    // Queued before Execute(), whose event loop then fires it. Capturing by reference relies on
    // Execute() returning only after the window is closed.
    QTimer::singleShot(0, &form, [&] {
        // Focus checks and key presses need an active window.
        if (QTest::qWaitForWindowActive(&form))
            body();
        else
            QTest::qFail("window not active", __FILE__, __LINE__);
        // Ends Execute(). It is reached after a failed check too, because that returns from body()
        // alone; without it the test would hang.
        form.close();
    });
    form.Execute(&report);
}

// Counts the page objects in the raw file. Returns -1 when the file cannot be opened, which
// matches no expected count.
int pdfPageCount(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Latin-1 turns each byte into one character, so the binary parts of the file do no harm to
    // the search.
    const QString content = QString::fromLatin1(file.readAll());
    // The lookahead leaves out "/Type /Pages", the node of the page tree. The page objects must
    // stand uncompressed in the file to be found.
    return int(content.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// The width of what the box paints inside its frame, from the first dark
// column to the last.
int inkWidth(QWidget *box)
{
    const QImage image = box->grab().toImage();
    // These start values give a box without ink a negative width, which cannot pass for a narrow
    // number.
    int left = image.width();
    int right = -1;
    // Three pixels on each side keep the frame out of the measurement.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            // Only the darker half of the grey scale counts, so faint smoothed edges are ignored.
            // This needs dark figures on a light ground.
            if (qGray(image.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    }
    return right - left + 1;
}

} // namespace

class TestPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensMaximisedAndRendersOncePerShowing();
    void firstPageShowsBeforeTheLastIsGenerated();
    void pageBoxAndButtonsNavigate();
    void pagesShownAgainLookTheSame();
    void pageBoxHoldsEveryPageNumber_data();
    void pageBoxHoldsEveryPageNumber();
    void pageNumberOutsideTheReport_data();
    void pageNumberOutsideTheReport();
    void keyboardNavigation_data();
    void keyboardNavigation();
    void arrowsScrollSideways();
    void zoomBox();
    void zoomItemAfterAnother_data();
    void zoomItemAfterAnother();
    void shortcutsPrintAndClose();
    void printHonoursThePageRange();
    void cancelledPrintDialogPrintsNothing();
    void engineErrorReachesTheHandlerAndWindowStays();

private:
    // One object serves all the tests, so counters and messages are cleared before use, and a
    // handler that refers to local variables is removed before its test returns.
    ScriptedDialogs m_dialogs;
};

void TestPreview::opensMaximisedAndRendersOncePerShowing()
{
    Listing listing(100);
    TF_Preview form;
    // Creating the form is enough to set the global pointer.
    QCOMPARE(F_Preview, &form);
    whileShown(form, listing.report, [&] {
        QVERIFY(form.windowState() & Qt::WindowMaximized);
        QCOMPARE(form.windowTitle(), QStringLiteral("Visualização"));
        QVERIFY(form.NumEdit1->hasFocus());
        // The report has already been run by the time the window is active.
        QCOMPARE(listing.runs, 1);
        QCOMPARE(form.ppViewer1->absolutePageNo(), 1);
        QCOMPARE(form.NumEdit1->Value(), 1.0);
        // Moving the focus away and back must not run the report again, hence the second check of
        // the counter below.
        form.AdrockComboBox1->setFocus();
        QTRY_VERIFY(form.AdrockComboBox1->hasFocus());
        form.NumEdit1->setFocus();
        QTRY_VERIFY(form.NumEdit1->hasFocus());
        QCOMPARE(listing.runs, 1);
    });
    QVERIFY(!form.isVisible());
    // The same form and the same report once more: a new showing generates again, so the count
    // goes from 1 to 2.
    whileShown(form, listing.report, [&] { QCOMPARE(listing.runs, 2); });
}

void TestPreview::firstPageShowsBeforeTheLastIsGenerated()
{
    Listing listing(28 * 10);
    TF_Preview form;
    int pagesAtFirstShow = -1;
    bool completeAtFirstShow = true;
    QStringList statuses;
    connect(form.ppViewer1, &ReportViewer::pageChanged, this, [&] {
        // Only the first signal is recorded; -1 means that none has come yet.
        if (pagesAtFirstShow < 0) {
            pagesAtFirstShow = listing.report.pageCount();
            completeAtFirstShow = listing.report.isComplete();
        }
    });
    // The label is read while the signal is being delivered, so its text has to be up to date by
    // then. This collects the texts that are gone again at the end.
    connect(form.ppViewer1, &ReportViewer::statusChanged, this,
            [&] { statuses << form.L_Status->text(); });
    QCOMPARE(form.L_Status->text(), QStringLiteral("..."));
    whileShown(form, listing.report, [&] {
        // The remaining pages are made while the event loop runs, which this waiting check keeps
        // going. The total in the label is only final after that.
        QTRY_VERIFY(listing.report.isComplete());
        QCOMPARE(form.L_Status->text(), QStringLiteral("Página 1 de 10"));
    });
    // At the first showing one page of the ten existed, so the window does not wait for the whole
    // report.
    QCOMPARE(pagesAtFirstShow, 1);
    QVERIFY(!completeAtFirstShow);
    QVERIFY(statuses.contains(QStringLiteral("Calculando página 2...")));
    QVERIFY(statuses.contains(QStringLiteral("Calculando página 10...")));
}

void TestPreview::pageBoxAndButtonsNavigate()
{
    Listing listing(28 * 5);
    TF_Preview form;
    whileShown(form, listing.report, [&] {
        // The digit has to replace the 1 in the box. Added to it, "13" would lie past the end and
        // show page 5 instead of 3.
        QTest::keyClick(form.NumEdit1, Qt::Key_3);
        QTest::keyClick(form.NumEdit1, Qt::Key_Return);
        QCOMPARE(form.ppViewer1->absolutePageNo(), 3);
        QVERIFY(form.NumEdit1->hasFocus());

        // The steps start on page 3 and build on each other. Going forward on page 5 and back on
        // page 1 must leave the page as it is.
        const struct
        {
            QToolButton *button;
            int page;
        } steps[] = {{form.SpeedButton5, 4}, {form.SpeedButton5, 5}, {form.SpeedButton5, 5},
                     {form.SpeedButton4, 4}, {form.SpeedButton3, 1}, {form.SpeedButton4, 1},
                     {form.SpeedButton6, 5}};
        for (const auto &step : steps) {
            QTest::mouseClick(step.button, Qt::LeftButton);
            QCOMPARE(form.ppViewer1->absolutePageNo(), step.page);
            QCOMPARE(form.NumEdit1->Value(), double(step.page));
        }

        // Leaving the box shows the page typed.
        form.NumEdit1->selectAll();
        // No Return follows, so only the loss of focus can bring up page 2.
        QTest::keyClick(form.NumEdit1, Qt::Key_2);
        form.AdrockComboBox1->setFocus();
        QTRY_COMPARE(form.ppViewer1->absolutePageNo(), 2);
    });
}

// The report keeps one page; the others are made again when shown again.
void TestPreview::pagesShownAgainLookTheSame()
{
    Listing listing(28 * 6);
    // With a single page kept, each step back below asks for a page that is no longer held.
    listing.report.setPageCacheSize(1);
    listing.report.setPagesPerCheckpoint(2);
    TF_Preview form;
    whileShown(form, listing.report, [&] {
        // The label texts compared below contain the total of 6, so the report must be finished
        // first.
        QTRY_VERIFY(listing.report.isComplete());
        QList<QImage> seen;
        for (int page = 1; page <= 6; ++page) {
            if (page > 1)
                QTest::mouseClick(form.SpeedButton5, Qt::LeftButton);
            QCOMPARE(form.ppViewer1->absolutePageNo(), page);
            // Only the viewport is grabbed, as the page box and the status label differ from page
            // to page.
            seen.append(form.ppViewer1->viewport()->grab().toImage());
            QVERIFY(listing.report.keptPageCount() <= 1);
        }
        // The first loop ends on page 6, so the first click back shows page 5, whose picture is at
        // index 4.
        for (int page = 5; page >= 1; --page) {
            QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
            QCOMPARE(form.L_Status->text(), QStringLiteral("Página %1 de 6").arg(page));
            QVERIFY(form.ppViewer1->viewport()->grab().toImage() == seen.at(page - 1));
        }
        // Making pages again must not count as a new run of the report.
        QCOMPARE(listing.runs, 1);
    });
}

void TestPreview::pageBoxHoldsEveryPageNumber_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("rowHeight");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("typed");
    // 28 rows to a page, so 32,172 rows give exactly 1,149 pages.
    QTest::newRow("page 1000 of 1,149") << 28 * 1149 << 10.0 << 1149 << QStringLiteral("1000");
    // At 200 mm each row takes a page, so 10,050 rows are enough where 10 mm rows would need
    // 281,400.
    QTest::newRow("page 10,000 of 10,050") << 10050 << 200.0 << 10050 << QStringLiteral("10000");
}

// Typing stops when the box is full, and no page number of the report fills
// it: every page can be typed or pasted, and the last one is painted whole.
void TestPreview::pageBoxHoldsEveryPageNumber()
{
    QFETCH(int, rows);
    QFETCH(double, rowHeight);
    QFETCH(int, pages);
    QFETCH(QString, typed);
    Listing listing(rows, rowHeight);
    TF_Preview form;
    whileShown(form, listing.report, [&] {
        // The focus leaves the box first, so that Ctrl+G has to bring it back.
        form.AdrockComboBox1->setFocus();
        QTRY_VERIFY(form.AdrockComboBox1->hasFocus());
        QTest::keyClick(form.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(form.NumEdit1->hasFocus());
        QSignalSpy beeps(form.NumEdit1, &TNumEdit::Beeped);
        QTest::keyClicks(form.NumEdit1, typed);
        // The typed digits must have replaced the old number and all have fitted.
        QCOMPARE(form.NumEdit1->text(), typed);
        QTest::keyClick(form.NumEdit1, Qt::Key_Return);
        QCOMPARE(form.ppViewer1->absolutePageNo(), typed.toInt());

        const QString last = QString::number(pages);
        // The last page number goes in through the clipboard, so the limit on the length is tried
        // for pasting as well as for typing.
        QGuiApplication::clipboard()->setText(last);
        form.NumEdit1->selectAll();
        QTest::keyClick(form.NumEdit1, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(form.NumEdit1->text(), last);
        QTest::keyClick(form.NumEdit1, Qt::Key_Return);
        QCOMPARE(form.ppViewer1->absolutePageNo(), pages);
        // Covers the typing and the paste above: neither may have been refused.
        QCOMPARE(beeps.count(), 0);

        // Without the focus the box paints its display text, which is what the measurement below
        // compares.
        form.AdrockComboBox1->setFocus();
        QTRY_VERIFY(!form.NumEdit1->hasFocus());
        // A reference box with the same font, height and value, but 200 pixels wide, shows how
        // much room the uncut number takes. It can be grabbed without being shown.
        TNumEdit whole;
        whole.setFont(form.NumEdit1->font());
        whole.SetDecimals(0);
        whole.SetValue(pages);
        whole.setFixedSize(200, form.NumEdit1->height());
        QCOMPARE(form.NumEdit1->DisplayText(), whole.DisplayText());
        // Placed at another fraction of a pixel, the figures may spread over
        // one column more or less; a cut one loses several.
        QVERIFY(qAbs(inkWidth(form.NumEdit1) - inkWidth(&whole)) <= 1);
        // The panels must not overlap with such large page numbers either.
        QVERIFY(form.Panel2->geometry().right() < form.Panel3->geometry().left());
    });
}

void TestPreview::pageNumberOutsideTheReport_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::newRow("past the last page shows the last") << QStringLiteral("99") << 4;
    QTest::newRow("zero shows the first") << QStringLiteral("0") << 1;
}

void TestPreview::pageNumberOutsideTheReport()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    Listing listing(28 * 4);
    TF_Preview form;
    whileShown(form, listing.report, [&] {
        // Moves to page 2 first, so that ending on page 1 for a typed zero is a real move.
        QTest::mouseClick(form.SpeedButton5, Qt::LeftButton);
        form.NumEdit1->selectAll();
        QTest::keyClicks(form.NumEdit1, typed);
        QTest::keyClick(form.NumEdit1, Qt::Key_Return);
        QCOMPARE(form.ppViewer1->absolutePageNo(), page);
        // The box must show the page reached, not the number typed.
        QCOMPARE(form.NumEdit1->Value(), double(page));
    });
}

namespace {
// The lowest scroll position depends on the window size and is unknown while the table is filled.
// The test replaces this mark with the measured value.
constexpr int Bottom = -1;
}

void TestPreview::keyboardNavigation_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("startPosition");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("position");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("page down at the bottom goes to the top of the next page")
        << 2 << Bottom << int(Qt::Key_PageDown) << none << 3 << 0;
    // One step is 16, as the rows for the arrow keys show, so ten steps give 160, and 200 goes
    // back to 40.
    QTest::newRow("page down inside the page scrolls ten steps")
        << 2 << 0 << int(Qt::Key_PageDown) << none << 2 << 160;
    QTest::newRow("page up at the top goes to the bottom of the prior page")
        << 3 << 0 << int(Qt::Key_PageUp) << none << 2 << Bottom;
    QTest::newRow("page up inside the page scrolls ten steps back")
        << 3 << 200 << int(Qt::Key_PageUp) << none << 3 << 40;
    QTest::newRow("down scrolls one step") << 2 << 0 << int(Qt::Key_Down) << none << 2 << 16;
    QTest::newRow("up scrolls one step back") << 2 << 48 << int(Qt::Key_Up) << none << 2 << 32;
    QTest::newRow("ctrl home goes to the first page")
        << 3 << 50 << int(Qt::Key_Home) << ctrl << 1 << 0;
    QTest::newRow("home alone scrolls to the top")
        << 3 << 50 << int(Qt::Key_Home) << none << 3 << 0;
    // The modifiers have to match exactly: with Shift added, Ctrl+Home acts like Home alone and
    // stays on page 3.
    QTest::newRow("ctrl shift home only scrolls to the top")
        << 3 << 50 << int(Qt::Key_Home) << (ctrl | Qt::ShiftModifier) << 3 << 0;
    QTest::newRow("ctrl end goes to the last page") << 2 << 0 << int(Qt::Key_End) << ctrl << 4 << 0;
    QTest::newRow("end alone scrolls to the bottom")
        << 2 << 0 << int(Qt::Key_End) << none << 2 << Bottom;
    QTest::newRow("ctrl alt end only scrolls to the bottom")
        << 2 << 0 << int(Qt::Key_End) << (ctrl | Qt::AltModifier) << 2 << Bottom;
    QTest::newRow("other keys do nothing") << 2 << 50 << int(Qt::Key_Insert) << none << 2 << 50;
}

void TestPreview::keyboardNavigation()
{
    QFETCH(int, startPage);
    QFETCH(int, startPosition);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, page);
    QFETCH(int, position);

    Listing listing(28 * 4);
    TF_Preview form;
    whileShown(form, listing.report, [&] {
        ReportViewer *viewer = form.ppViewer1;
        // The greatest scroll position: the height of the content less the part that is visible.
        const int bottom = viewer->verticalRange() - viewer->clientHeight();
        // The rows use positions up to 200. With a lower bottom they would be cut short and the
        // results would mean nothing.
        QVERIFY2(bottom > 300, "the page must be taller than the window");
        // The page comes before the position, so that the key starts from exactly the position
        // set.
        viewer->gotoPage(startPage);
        viewer->setVerticalPosition(startPosition == Bottom ? bottom : startPosition);
        // The key goes to the page box, which has the focus in use, and has to reach the viewer
        // from there.
        QTest::keyClick(form.NumEdit1, Qt::Key(key), modifiers);
        QCOMPARE(viewer->absolutePageNo(), page);
        QCOMPARE(form.NumEdit1->Value(), double(page));
        QCOMPARE(viewer->verticalPosition(), position == Bottom ? bottom : position);
    });
}

void TestPreview::arrowsScrollSideways()
{
    Listing listing(10);
    TF_Preview form;
    whileShown(form, listing.report, [&] {
        // Index 8 is "150%", the last item in the list that zoomBox() checks.
        form.AdrockComboBox1->setCurrentIndex(8);
        // Setting the index in code does not emit activated(), which Qt keeps for choices by the
        // user, so it is sent by hand.
        Q_EMIT form.AdrockComboBox1->activated(8);
        ReportViewer *viewer = form.ppViewer1;
        // Without something to scroll, the checks of the position below would fail for the wrong
        // reason.
        QVERIFY(viewer->horizontalRange() > viewer->clientWidth());
        QTest::keyClick(form.NumEdit1, Qt::Key_Right);
        QTest::keyClick(form.NumEdit1, Qt::Key_Right);
        QCOMPARE(viewer->horizontalPosition(), 2 * viewer->horizontalIncrement());
        QTest::keyClick(form.NumEdit1, Qt::Key_Left);
        QCOMPARE(viewer->horizontalPosition(), viewer->horizontalIncrement());
    });
}

void TestPreview::zoomBox()
{
    Listing listing(10);
    TF_Preview form;
    // The order counts as well as the texts: the first item is the setting on opening, and
    // arrowsScrollSideways() picks one by index.
    const QStringList expected{QStringLiteral("Largura da Página"),
                               QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"),
                               QStringLiteral("10%"),
                               QStringLiteral("25%"),
                               QStringLiteral("50%"),
                               QStringLiteral("75%"),
                               QStringLiteral("100%"),
                               QStringLiteral("150%")};
    QStringList items;
    for (int i = 0; i < form.AdrockComboBox1->count(); ++i)
        items << form.AdrockComboBox1->itemText(i);
    QCOMPARE(items, expected);

    const auto choose = [&](const QString &item) {
        const int index = form.AdrockComboBox1->findText(item);
        form.AdrockComboBox1->setFocus();
        form.AdrockComboBox1->setCurrentIndex(index);
        Q_EMIT form.AdrockComboBox1->activated(index);
        return form.ppViewer1->scale();
    };
    whileShown(form, listing.report, [&] {
        ReportViewer *viewer = form.ppViewer1;
        // Nothing has been chosen yet, so this checks that the window opens at page width.
        QCOMPARE(viewer->horizontalRange(), viewer->clientWidth());
        // One choice per statement: the order of the choices matters.
        const double normal = choose(QStringLiteral("Tamanho Normal"));
        const double hundred = choose(QStringLiteral("100%"));
        QCOMPARE(normal, hundred);
        // Choosing a zoom must hand the focus back to the page box, where the navigation keys are
        // typed.
        QTRY_VERIFY(form.NumEdit1->hasFocus());
        const double half = choose(QStringLiteral("50%"));
        const double oneAndHalf = choose(QStringLiteral("150%"));
        // Scales have to be proportional to the percentages: three times 50% is 150%.
        QCOMPARE(half * 3, oneAndHalf);
        choose(QStringLiteral("Página Inteira"));
        QVERIFY(viewer->verticalRange() <= viewer->clientHeight());
        QVERIFY(viewer->horizontalRange() <= viewer->clientWidth());
    });
    // Index 1 is the whole page, chosen last. It is still set after closing; only the next showing
    // goes back to the first item.
    QCOMPARE(form.AdrockComboBox1->currentIndex(), 1);
    whileShown(form, listing.report,
               [&] { QCOMPARE(form.AdrockComboBox1->currentText(), expected.first()); });
}

// Each row reaches a zoom setting from a different one, so a setting that only works from the
// opening state is noticed. The percentage 0 for page width and whole page is a filler that the
// test does not check.
void TestPreview::zoomItemAfterAnother_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<ReportViewer::ZoomSetting>("setting");
    QTest::addColumn<int>("percentage");

    using Z = ReportViewer::ZoomSetting;
    const QString width = QStringLiteral("Largura da Página");
    const QString whole = QStringLiteral("Página Inteira");
    const QString normal = QStringLiteral("Tamanho Normal");
    QTest::newRow("page width after 150%") << QStringLiteral("150%") << width << Z::PageWidth << 0;
    QTest::newRow("page width after whole page") << whole << width << Z::PageWidth << 0;
    QTest::newRow("whole page after 10%") << QStringLiteral("10%") << whole << Z::WholePage << 0;
    QTest::newRow("whole page after page width") << width << whole << Z::WholePage << 0;
    QTest::newRow("normal size after whole page") << whole << normal << Z::Percentage << 100;
    QTest::newRow("10% after page width") << width << QStringLiteral("10%") << Z::Percentage << 10;
    QTest::newRow("25% after normal size")
        << normal << QStringLiteral("25%") << Z::Percentage << 25;
    QTest::newRow("50% after 25%")
        << QStringLiteral("25%") << QStringLiteral("50%") << Z::Percentage << 50;
    QTest::newRow("75% after whole page") << whole << QStringLiteral("75%") << Z::Percentage << 75;
    QTest::newRow("100% after 150%")
        << QStringLiteral("150%") << QStringLiteral("100%") << Z::Percentage << 100;
    QTest::newRow("150% after 50%")
        << QStringLiteral("50%") << QStringLiteral("150%") << Z::Percentage << 150;
}

void TestPreview::zoomItemAfterAnother()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(ReportViewer::ZoomSetting, setting);
    QFETCH(int, percentage);

    Listing listing(60);
    TF_Preview form;
    // QVERIFY2 returns without a value, so this lambda returns nothing, unlike the one in
    // zoomBox(). If an item is not found, only the lambda is left.
    const auto choose = [&](const QString &item) {
        const int index = form.AdrockComboBox1->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        form.AdrockComboBox1->setFocus();
        form.AdrockComboBox1->setCurrentIndex(index);
        Q_EMIT form.AdrockComboBox1->activated(index);
    };
    whileShown(form, listing.report, [&] {
        ReportViewer *viewer = form.ppViewer1;
        choose(from);
        choose(to);
        QCOMPARE(viewer->zoomSetting(), setting);
        // The fitted settings have no percentage to compare, so they are judged by their effect:
        // the page is as wide as the window, or no higher than it.
        if (setting == ReportViewer::ZoomSetting::Percentage)
            QCOMPARE(viewer->zoomPercentage(), percentage);
        else if (setting == ReportViewer::ZoomSetting::PageWidth)
            QCOMPARE(viewer->horizontalRange(), viewer->clientWidth());
        else
            QVERIFY(viewer->verticalRange() <= viewer->clientHeight());
        QTRY_VERIFY(form.NumEdit1->hasFocus());
    });
}

void TestPreview::shortcutsPrintAndClose()
{
    Listing listing(28 * 3);
    TF_Preview form;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    m_dialogs.printSetups = 0;
    // Takes the place of the print dialog: it sends the output to a PDF file, so no printer is
    // needed, and returning true accepts the dialog.
    m_dialogs.onPrintSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    bool closedByEscape = false;
    whileShown(form, listing.report, [&] {
        QTest::keyClick(form.NumEdit1, Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(m_dialogs.printSetups, 1);
        // The file is read straight after the key press, so printing has to be finished by the
        // time the shortcut returns.
        QCOMPARE(pdfPageCount(pdf), 3);

        QTest::keyClick(form.NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(form.AdrockComboBox1->hasFocus());
        QTest::keyClick(form.AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        QVERIFY(form.NumEdit1->hasFocus());

        QTest::keyClick(form.NumEdit1, Qt::Key_Escape);
        // Read at once, because whileShown() closes the window afterwards anyway and a later check
        // would prove nothing.
        closedByEscape = !form.isVisible();
    });
    // The handler refers to the local pdf, so it must not outlive this function.
    m_dialogs.onPrintSetup = nullptr;
    QVERIFY(closedByEscape);
}

void TestPreview::printHonoursThePageRange()
{
    Listing listing(28 * 5);
    TF_Preview form;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    m_dialogs.onPrintSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        // Both ends are included: pages 2 and 3 give the two pages counted below.
        printer.setFromTo(2, 3);
        return true;
    };
    whileShown(form, listing.report, [&] {
        QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
        QCOMPARE(pdfPageCount(pdf), 2);
        // Printing other pages must leave the preview on page 1 with its usual status text.
        QCOMPARE(form.L_Status->text(), QStringLiteral("Página 1 de 5"));
    });
    m_dialogs.onPrintSetup = nullptr;
}

void TestPreview::cancelledPrintDialogPrintsNothing()
{
    Listing listing(28 * 2);
    TF_Preview form;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cancelled.pdf"));
    m_dialogs.onPrintSetup = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The file is named although the dialog is cancelled, so that anything printed by mistake
        // would turn up there.
        printer.setOutputFileName(pdf);
        return false;
    };
    whileShown(form, listing.report, [&] {
        // This time printing starts from the menu action, not from the shortcut or the button.
        form.Imprime1->trigger();
        QVERIFY(form.isVisible());
    });
    m_dialogs.onPrintSetup = nullptr;
    QVERIFY(!QFile::exists(pdf));
}

void TestPreview::engineErrorReachesTheHandlerAndWindowStays()
{
    Listing listing(28 * 5);
    int details = 0;
    connect(listing.report.detail(), &Band::beforePrint, this, [&] {
        // Row 61 is the fifth row of page 3, so the error comes while that page is being made,
        // with pages 1 and 2 finished.
        if (++details == 28 * 2 + 5)
            throw std::runtime_error("ORA-01013: usuário solicitou cancelamento");
    });
    TF_Preview form;
    m_dialogs.shown.clear();
    whileShown(form, listing.report, [&] {
        // A report broken off by an error counts as complete too; otherwise this would wait until
        // it times out.
        QTRY_VERIFY(listing.report.isComplete());
        QVERIFY(!form.ppViewer1->isGenerating());
        QVERIFY(form.isVisible());
        // The error must be reported once, not again for each later attempt to generate.
        QCOMPARE(m_dialogs.shown.size(), 1);
        QVERIFY(m_dialogs.shown.first().text.contains(QStringLiteral("ORA-01013")));
        QTest::mouseClick(form.SpeedButton6, Qt::LeftButton);
        // Page 2 is now the last: the page that failed halfway is not offered.
        QCOMPARE(form.ppViewer1->absolutePageNo(), 2);
    });
}

// Creates the application object that the widgets, the clipboard and the event loop need.
QTEST_MAIN(TestPreview)
#include "tst_forms_preview.moc"
