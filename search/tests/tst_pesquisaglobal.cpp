/*
 * Drives TF_PesquisaGlobal through real mouse and key events over the rows of ITENS and checks
 * what the user would see. A test stores the statement and WordSearch in the dialog, hands
 * whenShown a callback, and then calls Open, which holds control until the dialog closes. The
 * callback acts on the visible dialog and copies what it finds into locals, and the checks run
 * after Open returns, because a failed QCOMPARE inside a lambda would leave only the lambda. The
 * fixture is built before the dialog and released after it.
 */
#include "../searchgrid_p.h"
#include "db/query.h"
#include "search/tf_pesquisaglobal.h"
#include "searchfixture.h"
#include "tests/support/scripteddialogs.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

template <class T> T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Reads the display texts in row order, so comparing the result with a list checks the sort order
// as well as the filter.
QStringList shownColumn(search::SearchGrid *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

// Clicks 5 pixels inside the left edge of the title. The position is in viewport coordinates, so
// the click goes to the header's viewport and not to the header itself.
void clickTitle(search::SearchGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

// The name is folded to upper case here, so the dialog has to bind an upper-case pattern for
// anything to match. The line break before "where" matters to the sort test, which expects a blank
// in its place afterwards.
const QString withWord =
    QStringLiteral("select CODIGO \"Código\", NOME \"Nome\", ATIVO \"Ativo\" from ITENS\n"
                   "where Upper(NOME) like :WordSearch");

} // namespace

// The oldest search dialog: the caller's own statement with its WordSearch
// parameter, GetResults, and the whole-text title sort.
class tst_PesquisaGlobal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void matchModes_data();
    void matchModes();
    void titleSortTogglesKeepingFilterAndParameter();
    void rejectedSortRestoresText();
    void resultsOfTheAcceptedRow();
    void keys_data();
    void keys();
    void missingParameterReachesHandler();

private:
    // Declared before dlg, so that even without cleanup the dialog would be destroyed first.
    std::unique_ptr<SearchFixture> fx;
    std::unique_ptr<TF_PesquisaGlobal> dlg;
    search::SearchGrid *grid() const { return child<search::SearchGrid>(dlg.get(), "DBGrid1"); }
};

void tst_PesquisaGlobal::init()
{
    fx = std::make_unique<SearchFixture>();
    dlg = std::make_unique<TF_PesquisaGlobal>();
}

void tst_PesquisaGlobal::cleanup()
{
    // The dialog and its query go before the fixture whose data they were opened on.
    dlg.reset();
    fx.reset();
}

void tst_PesquisaGlobal::matchModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("shown");
    // The blanks around the word are dropped and the rest is folded: " carne " is bound as
    // "%CARNE%".
    QTest::newRow("content") << "RadioButton1"
                             << " carne "
                             << "%CARNE%" << lines({"1", "2", "9"});
    QTest::newRow("begins with") << "RadioButton2"
                                 << "lista"
                                 << "LISTA%" << lines({"4"});
    QTest::newRow("ends with") << "RadioButton3"
                               << "na"
                               << "%NA" << lines({"1", "2"});
    // The quote reaches the parameter as typed, neither doubled nor removed, since a bound value
    // needs no quoting.
    QTest::newRow("quote in the word") << "RadioButton1"
                                       << "d'á"
                                       << "%D'Á%" << lines({"3"});
    // The bound pattern has no escape character: a backslash is itself.
    QTest::newRow("backslash before a percent sign") << "RadioButton1"
                                                     << "\\%"
                                                     << "%\\%%" << QStringList();
}

void tst_PesquisaGlobal::matchModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, word);
    QFETCH(QString, pattern);
    QFETCH(QStringList, shown);
    QStringList atShow, afterSearch;
    QString atShowPattern, bound;
    // Whether the hourglass showed while the query opened, open by open.
    QList<bool> hourglass;
    connect(dlg->Query, &db::Query::afterOpen, this, [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        hourglass << (cursor && cursor->shape() == Qt::WaitCursor);
    });
    // Registered before Open, because nothing after that call runs until the dialog has closed.
    whenShown(dlg.get(), [&] {
        atShow = shownColumn(grid(), 0);
        atShowPattern = dlg->Query->paramByName(QStringLiteral("WordSearch")).value().toString();
        dlg->findChild<QRadioButton *>(mode)->setChecked(true);
        child<QLineEdit>(dlg.get(), "Word_Search")->setText(word);
        QTest::mouseClick(child<QToolButton>(dlg.get(), "B_Pesquisa"), Qt::LeftButton);
        bound = dlg->Query->paramByName(QStringLiteral("WordSearch")).value().toString();
        afterSearch = shownColumn(grid(), 0);
    });
    dlg->Query->setSqlText(withWord);
    dlg->WordSearch = true;
    dlg->Open();
    QCOMPARE(atShow, lines({"1", "2", "3", "4", "5", "6", "7", "9"}));
    // With no word typed the pattern may be one percent sign or two; both match the same rows.
    QVERIFY(atShowPattern == u"%%" || atShowPattern == u"%");
    QCOMPARE(bound, pattern);
    QCOMPARE(afterSearch, shown);
    // Two opens are expected, one made by Open itself and one by the click on B_Pesquisa, each
    // under the wait cursor.
    QCOMPARE(hourglass, QList<bool>({true, true}));
    // The wait cursor has to be taken off again, or it would stay over the whole application.
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal::titleSortTogglesKeepingFilterAndParameter()
{
    QStringList byName, byNameAgain, byCode;
    QString text;
    whenShown(dlg.get(), [&] {
        child<QLineEdit>(dlg.get(), "Word_Search")->setText(QStringLiteral("carne"));
        QTest::mouseClick(child<QToolButton>(dlg.get(), "B_Pesquisa"), Qt::LeftButton);
        clickTitle(grid(), 1);
        byName = shownColumn(grid(), 0);
        // A second click on the same title turns the order round: 1, 2, 9 becomes 9, 2, 1. The
        // click on another title below starts ascending again.
        clickTitle(grid(), 1);
        byNameAgain = shownColumn(grid(), 0);
        clickTitle(grid(), 0);
        byCode = shownColumn(grid(), 0);
        text = dlg->Query->sqlText();
    });
    dlg->Query->setSqlText(withWord);
    dlg->WordSearch = true;
    dlg->Open();
    QCOMPARE(byName, lines({"1", "2", "9"}));
    QCOMPARE(byNameAgain, lines({"9", "2", "1"}));
    QCOMPARE(byCode, lines({"1", "2", "9"}));
    // The filter keeps the parameter by name, not its value, and the line break before "where" has
    // become a blank.
    QVERIFY(text.contains(QStringLiteral(" where Upper(NOME) like :WordSearch order by ")));
    // Only the last ordering is left in the text, followed by a comment that names its direction.
    QVERIFY(text.endsWith(QStringLiteral("order by \"Código\" ASC /* ORDER ASC */")));
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal::rejectedSortRestoresText()
{
    const ScriptedDialogs &dialogs = fx->dialogs;
    // The literal 'somewhere' puts the letters "where" ahead of the real clause; a title click on
    // this text is expected to be refused.
    const QString sql =
        QStringLiteral("select CODIGO \"Código\", 'somewhere' \"Lugar\" from ITENS\n"
                       "where CODIGO < 3");
    QStringList shown;
    QString text;
    whenShown(dlg.get(), [&] {
        clickTitle(grid(), 0);
        shown = shownColumn(grid(), 0);
        text = dlg->Query->sqlText();
    });
    dlg->Query->setSqlText(sql);
    dlg->WordSearch = false;
    dlg->Open();
    QCOMPARE(dialogs.texts(), lines({"Erro no filtro!"}));
    QCOMPARE(dialogs.shown.first().icon, app::Dialogs::Icon::Critical);
    // The text must come back exactly, line break included, and the two rows must still be shown.
    QCOMPARE(text, sql);
    QCOMPARE(shown, lines({"1", "2"}));
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal::resultsOfTheAcceptedRow()
{
    dlg->Query->setSqlText(withWord);
    dlg->WordSearch = true;
    // Counts from 1, so 2 is the Nome column.
    dlg->ResultField = 2;
    whenShown(dlg.get(), [&] {
        // The first row is current when the dialog shows, so one step down leads to code 2.
        QTest::keyClick(grid(), Qt::Key_Down);
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    const QVariant result = dlg->Open();
    QCOMPARE(result.toString(), QStringLiteral("Carne suína"));
    QCOMPARE(dlg->GetResults(1).toInt(), 2);
    QCOMPARE(dlg->GetResults(2).toString(), QStringLiteral("Carne suína"));
    QCOMPARE(dlg->GetResults(3).toInt(), 1);
    // Valid positions are 1 to 3 for this statement; 0 and 4 give null instead of failing.
    QVERIFY(dlg->GetResults(0).isNull());
    QVERIFY(dlg->GetResults(4).isNull());
    // The query is already closed here, yet GetResults still answers, so the values do not depend
    // on an open query.
    QVERIFY(!dlg->Query->isActive());

    whenShown(dlg.get(), [&] { QTest::keyClick(grid(), Qt::Key_Escape); });
    QVERIFY(dlg->Open().isNull());
    // A cancelled call returns null but leaves the results of the last accepted row in place.
    QCOMPARE(dlg->GetResults(2).toString(), QStringLiteral("Carne suína"));
}

void tst_PesquisaGlobal::keys_data()
{
    QTest::addColumn<bool>("wordSearch");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome"); // searched, open, accepted, cancelled
    QTest::newRow("escape in the word box does nothing")
        << true << "Word_Search" << int(Qt::Key_Escape) << "open";
    QTest::newRow("f3 in the word box does nothing")
        << true << "Word_Search" << int(Qt::Key_F3) << "open";
    QTest::newRow("enter in the word box searches")
        << true << "Word_Search" << int(Qt::Key_Return) << "searched";
    QTest::newRow("f3 in the grid searches") << true << "DBGrid1" << int(Qt::Key_F3) << "searched";
    QTest::newRow("escape in the grid cancels")
        << true << "DBGrid1" << int(Qt::Key_Escape) << "cancelled";
    QTest::newRow("enter in the grid accepts")
        << true << "DBGrid1" << int(Qt::Key_Return) << "accepted";
    QTest::newRow("without word search f3 does nothing")
        << false << "DBGrid1" << int(Qt::Key_F3) << "open";
}

void tst_PesquisaGlobal::keys()
{
    QFETCH(bool, wordSearch);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    int opens = 0;
    bool open = false, panelShown = false;
    connect(dlg->Query, &db::Query::afterOpen, this, [&] { ++opens; });
    whenShown(dlg.get(), [&] {
        panelShown = child<QWidget>(dlg.get(), "Panel1")->isVisible();
        // Open has already opened the query once by now; resetting leaves only the opens caused by
        // the key.
        opens = 0;
        QTest::keyClick(dlg->findChild<QWidget *>(focus), Qt::Key(key));
        open = dlg->isVisible();
    });
    dlg->Query->setSqlText(wordSearch ? withWord
                                      : QStringLiteral("select CODIGO \"Código\" from ITENS"));
    dlg->WordSearch = wordSearch;
    const QVariant result = dlg->Open();
    QCOMPARE(panelShown, wordSearch);
    QCOMPARE(opens, outcome == u"searched" ? 1 : 0);
    QCOMPARE(open, outcome == u"searched" || outcome == u"open");
    // Only acceptance yields a value; rows with the outcome "searched" or "open" end with null as
    // well.
    QCOMPARE(result.isNull(), outcome != u"accepted");
}

void tst_PesquisaGlobal::missingParameterReachesHandler()
{
    bool open = false;
    // Starts at -1 so that a callback that never ran cannot pass for an empty grid.
    int rows = -1;
    whenShown(dlg.get(), [&] {
        open = dlg->isVisible();
        rows = grid()->model()->rowCount();
    });
    // The statement has no :WordSearch although WordSearch is set. The error goes to the handler,
    // and the dialog still shows, with an empty grid.
    dlg->Query->setSqlText(QStringLiteral("select CODIGO from ITENS"));
    dlg->WordSearch = true;
    QVERIFY(dlg->Open().isNull());
    QVERIFY(open);
    QCOMPARE(rows, 0);
    QCOMPARE(fx->errors.size(), 1);
    QVERIFY(fx->errors.first().contains(QStringLiteral("WordSearch")));
}

QTEST_MAIN(tst_PesquisaGlobal)
#include "tst_pesquisaglobal.moc"
