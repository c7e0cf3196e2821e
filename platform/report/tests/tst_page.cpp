/*
 * Checks that a report page gives back what was placed on it. The tests build a page, add texts,
 * lines and rectangles, singly or as a moved list, and read them back by index, as a list or as
 * texts. Most comparisons go through one helper that looks at the kind of an item and then at its
 * fields, so a page is free to store items in another form as long as it rebuilds them faithfully.
 * Adding after reading, squeezing and copying are covered too, since each could lose or hide
 * items.
 */
#include "report/page.h"

#include <QTest>

using namespace report;

// QTest stores the values of a data column by their meta type, and QFETCH takes them out the same
// way, so the variant has to be known to Qt.
Q_DECLARE_METATYPE(report::PageItem)

namespace {

QFont font(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Gives a plain yes or no: a QVERIFY on it tells that two items differ, not in which field.
bool same(const PageItem &a, const PageItem &b)
{
    // The std::get calls below throw when the other kind is held, so the kinds are compared before
    // any field is read.
    if (a.index() != b.index())
        return false;
    if (const auto *x = std::get_if<TextRun>(&a)) {
        const auto &y = std::get<TextRun>(b);
        // Qt compares the coordinates of a QRectF with a small tolerance, while the point size has
        // to match exactly.
        return x->rect == y.rect && x->text == y.text && x->font == y.font &&
               x->font.pointSizeF() == y.font.pointSizeF() && x->color == y.color &&
               x->alignment == y.alignment;
    }
    if (const auto *x = std::get_if<PageLine>(&a)) {
        const auto &y = std::get<PageLine>(b);
        return x->line == y.line && x->weight == y.weight && x->color == y.color;
    }
    // Items that neither branch above took end here, and std::get throws if they are not
    // rectangles.
    const auto &x = std::get<PageRect>(a);
    const auto &y = std::get<PageRect>(b);
    // An invalid colour stands for an outline without a fill. Validity is compared on its own so
    // that it can't pass for a fill in black.
    return x.rect == y.rect && x.weight == y.weight && x.color == y.color &&
           x.fill.isValid() == y.fill.isValid() && x.fill == y.fill;
}

} // namespace

class TestPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsComeBackAsPlaced_data();
    void itemsComeBackAsPlaced();
    void itemsMovedAsTheyArePlaced();
    void manyFontsAndColoursOnOnePage();
    void itemsAddedAfterReadingAreListed();
    void textsInPlacingOrder();
    void squeezedPageKeepsItsItems();
};

void TestPage::itemsComeBackAsPlaced_data()
{
    QTest::addColumn<PageItem>("item");
    QTest::newRow("left text") << PageItem(TextRun{QRectF(0.529, 0.265, 19.579, 2.5),
                                                   QStringLiteral("7000965"), font(7), Qt::black,
                                                   Qt::AlignLeft});
    QTest::newRow("right bold text in colour")
        << PageItem(TextRun{QRectF(20.638, 0.794, 11.113, 2.8), QStringLiteral("-1.040,28"),
                            font(8, true), QColor(200, 10, 30), Qt::AlignRight});
    // QColor's equality takes the colour model into account, so a page that kept this CMYK colour
    // as RGB would fail the row.
    QTest::newRow("centred italic accented text") << PageItem(
        TextRun{QRectF(115.331, 34.396, 53.716, 3.2), QStringLiteral("Variação — São Tomé"),
                font(8, false, true), QColor::fromCmykF(0.1, 0.2, 0.3, 0.4), Qt::AlignHCenter});
    // A text without characters in a rectangle without size is still an item and has to be counted
    // and returned.
    QTest::newRow("empty text") << PageItem(
        TextRun{QRectF(1, 2, 0, 0), QString(), font(9), Qt::black, Qt::AlignLeft});
    QTest::newRow("vertical line")
        << PageItem(PageLine{QLineF(32.279, 0, 32.279, 3.704), 0.75, Qt::black});
    QTest::newRow("heavy coloured line")
        << PageItem(PageLine{QLineF(0, 10.583, 284.163, 10.583), 2.25, QColor(Qt::blue)});
    QTest::newRow("outlined rectangle")
        << PageItem(PageRect{QRectF(113.477, 31.485, 57.404, 13.229), 0.75, Qt::black, QColor()});
    QTest::newRow("filled rectangle")
        << PageItem(PageRect{QRectF(0, 0.5, 10, 4), 0.5, Qt::red, QColor(Qt::black)});
}

void TestPage::itemsComeBackAsPlaced()
{
    QFETCH(PageItem, item);
    Page page(QSizeF(296.863, 210.079), 3);
    page.addItem(item);
    QCOMPARE(page.itemCount(), 1);
    QVERIFY(same(page.item(0), item));
    QCOMPARE(page.items().size(), 1);
    QVERIFY(same(page.items().first(), item));
    QCOMPARE(page.number(), 3);
    QCOMPARE(page.paperSize(), QSizeF(296.863, 210.079));
}

// The expected items come from translated() with the same offsets, so this ties addItems() to that
// function and does not check the sums themselves.
void TestPage::itemsMovedAsTheyArePlaced()
{
    const QList<PageItem> strip{
        TextRun{QRectF(1, 2, 3, 4), QStringLiteral("a"), font(7), Qt::black, Qt::AlignLeft},
        PageLine{QLineF(1, 2, 5, 2), 0.75, Qt::black},
        PageRect{QRectF(1, 2, 3, 4), 0.75, Qt::black, QColor()},
    };
    Page page(QSizeF(210, 297), 1);
    page.addItems(strip, 6.35, 51.065);
    QCOMPARE(page.itemCount(), 3);
    for (int i = 0; i < strip.size(); ++i)
        QVERIFY(same(page.item(i), translated(strip.at(i), 6.35, 51.065)));
}

void TestPage::manyFontsAndColoursOnOnePage()
{
    Page page(QSizeF(210, 297), 1);
    QList<PageItem> placed;
    for (int i = 0; i < 300; ++i) {
        // Sizes run from 6 to 45 and bold follows from i % 2, so the 40 fonts repeat every 40
        // items. The colours repeat after 256, so items 256 to 299 use the first 44 again.
        placed.append(TextRun{QRectF(i, i, 10, 3), QString::number(i), font(6 + i % 40, i % 2),
                              QColor(i % 256, 0, 255 - i % 256), Qt::AlignRight});
        page.addItem(placed.last());
    }
    // Reading starts when all 300 are in, so an earlier item disturbed by a later one is found.
    // The index serves as the message because same() can't say which item failed.
    for (int i = 0; i < placed.size(); ++i)
        QVERIFY2(same(page.item(i), placed.at(i)), qPrintable(QString::number(i)));
}

// A list built at the first read and kept unchanged would still hold one item at the second.
void TestPage::itemsAddedAfterReadingAreListed()
{
    Page page(QSizeF(210, 297), 1);
    page.addItem(PageLine{QLineF(0, 0, 1, 0), 0.75, Qt::black});
    QCOMPARE(page.items().size(), 1);
    page.addItem(
        TextRun{QRectF(0, 1, 5, 3), QStringLiteral("b"), font(7), Qt::black, Qt::AlignLeft});
    QCOMPARE(page.items().size(), 2);
    QVERIFY(std::holds_alternative<TextRun>(page.items().last()));
}

// The first text lies lowest, at 9 against 1, so sorting by position would change the order. The
// line is left out, while the empty text keeps its place.
void TestPage::textsInPlacingOrder()
{
    Page page(QSizeF(210, 297), 1);
    page.addItem(
        TextRun{QRectF(0, 9, 5, 3), QStringLiteral("Produto"), font(8), Qt::black, Qt::AlignRight});
    page.addItem(PageLine{QLineF(0, 0, 1, 0), 0.75, Qt::black});
    page.addItem(TextRun{QRectF(0, 1, 5, 3), QString(), font(7), Qt::black, Qt::AlignLeft});
    page.addItem(TextRun{QRectF(0, 1, 5, 3), QStringLiteral("Descrição"), font(8), Qt::black,
                         Qt::AlignLeft});
    QCOMPARE(page.texts(),
             QStringList({QStringLiteral("Produto"), QString(), QStringLiteral("Descrição")}));
    const QList<TextRun> runs = page.textRuns();
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.first().alignment, Qt::Alignment(Qt::AlignRight));
    QCOMPARE(runs.last().rect, QRectF(0, 1, 5, 3));
}

void TestPage::squeezedPageKeepsItsItems()
{
    Page page(QSizeF(210, 297), 1);
    for (int i = 0; i < 50; ++i)
        page.addItem(TextRun{QRectF(0, i, 5, 3), QString::number(i * 1000), font(7), Qt::black,
                             Qt::AlignLeft});
    page.squeeze();
    // The copy is taken after squeezing and read in place of the original, so both steps have to
    // keep the items.
    const Page copy = page;
    QCOMPARE(copy.itemCount(), 50);
    QCOMPARE(copy.texts().at(49), QStringLiteral("49000"));
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestPage)
#include "tst_page.moc"
