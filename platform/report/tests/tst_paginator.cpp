/*
 * Checks how Paginator spreads strips over pages by comparing the positions it gives them, without
 * drawing anything. The table-driven cases go through paginate(), which turns a short scenario
 * text into strips, adds them, calls finish() and then drains the finished pages into a text such
 * as "0 5 | 0". Two further tests build strips with real items, because where a tall strip is cut
 * depends on what it holds. Each test keeps the same order: add the strips, finish, then take
 * pages until none is left.
 */
#include "../paginator_p.h"

#include <QTest>

using report::PageLine;
using report::Paginator;
using report::Strip;
using report::TextRun;

namespace {

// Runs a scenario written as strip heights; "[a b]" is a group kept together.
// Returns the pages as the strip positions on each, e.g. "0 5 | 0".
QString paginate(double bodyHeight, const QString &scenario)
{
    Paginator paginator(bodyHeight);
    QList<Strip> group;
    bool inGroup = false;
    for (QString token : scenario.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1Char('['))) {
            inGroup = true;
            token.remove(0, 1);
        }
        const bool closes = token.endsWith(QLatin1Char(']'));
        if (closes)
            token.chop(1);
        const Strip strip{token.toDouble(), {}};
        if (inGroup)
            group.append(strip);
        else
            paginator.add(strip);
        // The group goes to the paginator as one list, since it can only judge whether the group
        // fits once it knows all the heights.
        if (closes) {
            paginator.add(group, true);
            group.clear();
            inGroup = false;
        }
    }
    // The last page has to be closed before the loop below, which takes finished pages only.
    paginator.finish();
    QStringList pages;
    while (paginator.hasFinishedPage()) {
        QStringList positions;
        // Six significant digits hide the rounding of summed heights, so 4.498 + 4.498 reads
        // 8.996.
        for (const Paginator::Placement &placement : paginator.takeFinishedPage())
            positions.append(QString::number(placement.y, 'g', 6));
        pages.append(positions.join(QLatin1Char(' ')));
    }
    return pages.join(QStringLiteral(" | "));
}

} // namespace

class TestPaginator : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs layout_data() with layout() by name and runs layout() once per row.
    void layout_data();
    void layout();
    void stripTallerThanAPageIsCutBetweenItems();
    void itemTallerThanAPageStillEnds();
};

void TestPaginator::layout_data()
{
    QTest::addColumn<double>("bodyHeight");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("pages");

    QTest::newRow("nothing placed gives one empty page") << 10.0 << ""
                                                         << "";
    QTest::newRow("strips stack down the page") << 10.0 << "2 3 4"
                                                << "0 2 5";
    QTest::newRow("strip that does not fit goes to the next page") << 10.0 << "4 4 4"
                                                                   << "0 4 | 0";
    QTest::newRow("band ending at the page bottom makes no blank page") << 10.0 << "5 5"
                                                                        << "0 5";
    // The body is a product and the positions are sums, so they may differ in the last bits; a
    // strict comparison could push the third strip to a new page.
    QTest::newRow("rounding in the sums still fits at the bottom")
        << 4.498 * 3 << "4.498 4.498 4.498"
        << "0 4.498 8.996";
    QTest::newRow("empty band on a full page stays there") << 10.0 << "5 5 0"
                                                           << "0 5 10";
    QTest::newRow("footer that fits is not pushed") << 10.0 << "4.5 4.5 1"
                                                    << "0 4.5 9";
    QTest::newRow("footer that does not fit moves alone without keep-together")
        << 10.0 << "4.5 4.5 1.5"
        << "0 4.5 | 0";
    // 6 + 2 would fit, but 6 + 2 + 3 = 11 does not, so both strips move.
    QTest::newRow("kept group that would split moves to the next page") << 10.0 << "6 [2 3]"
                                                                        << "0 | 0 2";
    QTest::newRow("kept group that fits stays") << 10.0 << "6 [2 2]"
                                                << "0 6 8";
    // The group is 12 high and would be split on a fresh page too, so it starts at 2; after 2 + 6
    // = 8 the next 3 no longer fits.
    QTest::newRow("kept group taller than a page starts where it is") << 10.0 << "2 [6 3 3]"
                                                                      << "0 2 | 0 3";
    // The limit case: 6 + 4 = 10 still fits a whole page, so moving helps.
    QTest::newRow("kept group exactly a page high still moves") << 10.0 << "2 [6 4]"
                                                                << "0 | 0 6";
    QTest::newRow("kept group at the top of a page is not moved") << 10.0 << "[6 3 3]"
                                                                  << "0 6 | 0";
    QTest::newRow("strip taller than a page is cut") << 10.0 << "25"
                                                     << "0 | 0 | 0";
    QTest::newRow("strip taller than a page after others starts on the same page") << 10.0 << "3 15"
                                                                                   << "0 3 | 0";
    // 3 + 7 fills the first page; 15 is cut into 10 and 5, and the last strip follows at 5.
    QTest::newRow("strip taller than a page fills the rest of it") << 10.0 << "3 7 15 1"
                                                                   << "0 3 | 0 | 0 5";
}

void TestPaginator::layout()
{
    QFETCH(double, bodyHeight);
    QFETCH(QString, scenario);
    QFETCH(QString, pages);
    QCOMPARE(paginate(bodyHeight, scenario), pages);
}

void TestPaginator::stripTallerThanAPageIsCutBetweenItems()
{
    Strip tall{24, {}};
    // Six lines end at 4, 8, 12 and so on. A cut at 10 would go through the third line, so the
    // piece ends at 8.
    for (int line = 0; line < 6; ++line)
        tall.items.append(TextRun{QRectF(0, line * 4, 50, 4), QString::number(line), {}, {}, {}});
    Paginator paginator(10);
    paginator.add(tall);
    paginator.finish();

    QList<QStringList> pages;
    QList<double> heights;
    while (paginator.hasFinishedPage()) {
        QStringList texts;
        for (const auto &placement : paginator.takeFinishedPage()) {
            heights.append(placement.strip.height);
            for (const auto &item : placement.strip.items) {
                const auto &run = std::get<TextRun>(item);
                QVERIFY(run.rect.bottom() <= placement.strip.height + 1e-9);
                texts.append(run.text);
            }
        }
        pages.append(texts);
    }
    // Lines of 4 mm on a 10 mm page: two per page, never cut in half.
    QCOMPARE(pages, (QList<QStringList>{{QStringLiteral("0"), QStringLiteral("1")},
                                        {QStringLiteral("2"), QStringLiteral("3")},
                                        {QStringLiteral("4"), QStringLiteral("5")}}));
    QCOMPARE(heights, (QList<double>{8, 8, 8}));
}

void TestPaginator::itemTallerThanAPageStillEnds()
{
    // A single item 30 high leaves no gap to cut at, so a paginator that waited for one would
    // never end.
    Strip tall{30, {PageLine{QLineF(0, 0, 0, 30), 1, Qt::black}}};
    Paginator paginator(10);
    paginator.add(tall);
    paginator.add(Strip{2, {}});
    paginator.finish();
    int pages = 0;
    while (paginator.hasFinishedPage()) {
        paginator.takeFinishedPage();
        ++pages;
    }
    // 30 on pages of 10 takes three pages and leaves them full, so the strip of 2 needs a fourth.
    QCOMPARE(pages, 4);
}

QTEST_GUILESS_MAIN(TestPaginator)
#include "tst_paginator.moc"
