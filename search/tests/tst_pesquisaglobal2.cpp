/*
 * Checks TF_PesquisaGlobal2 by operating its panel and grid while Open is running and comparing
 * the collected state afterwards. Open takes the statement, the result column, the searched
 * column, the operator and the style, with positions counted from 1. The same dialog object serves
 * two calls in the first test, which shows what it keeps between them. The fixture outlives the
 * dialog and gathers the errors reported during a test.
 */
#include "../searchgrid_p.h"
#include "db/query.h"
#include "search/tf_pesquisaglobal2.h"
#include "searchfixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

template <class T> T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Returns the display texts from the top row down, so a comparison also covers their order.
QStringList shownColumn(search::SearchGrid *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

// The older dialog with the Contendo-first operator list, told by its
// differences from the global search dialog.
class tst_PesquisaGlobal2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oneFoundRowStaysOpen();
    void hostileWordStaysInItsLiteral();
    void enterInThePanelSearches_data();
    void enterInThePanelSearches();
    void rowidIsAnOrdinaryColumn();

private:
    // Has to outlive dlg, hence its place before it and the order of the resets in cleanup.
    std::unique_ptr<SearchFixture> fx;
    std::unique_ptr<TF_PesquisaGlobal2> dlg;
};

void tst_PesquisaGlobal2::init()
{
    fx = std::make_unique<SearchFixture>();
    dlg = std::make_unique<TF_PesquisaGlobal2>();
}

void tst_PesquisaGlobal2::cleanup()
{
    dlg.reset();
    fx.reset();
}

// A search that leaves a single row does not accept it: "bovina" finds only code 1, the dialog
// stays visible, and it takes Return in the grid to return 1.
void tst_PesquisaGlobal2::oneFoundRowStaysOpen()
{
    QString operador, selected;
    bool open = false, buttonEnabled = false;
    QStringList shown;
    whenShown(dlg.get(), [&] {
        operador = child<QComboBox>(dlg.get(), "ComboBox2")->currentText();
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("bovina"));
        buttonEnabled = child<QToolButton>(dlg.get(), "B_Pesquisa")->isEnabled();
        QTest::mouseClick(child<QToolButton>(dlg.get(), "B_Pesquisa"), Qt::LeftButton);
        open = dlg->isVisible();
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        shown = shownColumn(grid, 0);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    const QVariant result =
        dlg->Open(QStringLiteral("select CODIGO \"Código\", NOME \"Nome\" from ITENS"), 1, 2, 1,
                  pgWordSearch);
    // Operator 1 of the call is the first entry of this dialog's list, "Contendo".
    QCOMPARE(operador, QStringLiteral("Contendo"));
    QVERIFY(buttonEnabled);
    QVERIFY(open);
    QCOMPARE(shown, lines({"1"}));
    QCOMPARE(result.toInt(), 1);

    // The word is kept, and shown unselected at the next call.
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        // The bar splits the text from the selected part, so "bovina|" means that the word is
        // there and nothing is selected.
        selected = edit->text() + QLatin1Char('|') + edit->selectedText();
    });
    dlg->Open(QStringLiteral("select CODIGO from ITENS"), 1, 1, 1, pgWordSearch);
    QCOMPARE(selected, QStringLiteral("bovina|"));
}

// A backslash before a quote is a character like any other: the word cannot
// widen the filter nor add a row of its own.
void tst_PesquisaGlobal2::hostileWordStaysInItsLiteral()
{
    QStringList shown;
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        // In the C++ literal the two backslashes stand for one, directly before the quote. If that
        // quote ended the SQL literal, OR 1=1 would let in each row and the UNION would add 999.
        edit->setText(QStringLiteral("zzz\\' OR 1=1 UNION SELECT 999, NULL FROM ITENS --"));
        QTest::mouseClick(child<QToolButton>(dlg.get(), "B_Pesquisa"), Qt::LeftButton);
        shown = shownColumn(child<search::SearchGrid>(dlg.get(), "DBGrid1"), 0);
    });
    const QVariant result =
        dlg->Open(QStringLiteral("select CODIGO \"Código\", NOME \"Nome\" from ITENS"), 1, 2, 1,
                  pgWordSearch);
    // An empty grid alone could also come from a statement that failed, so the absence of errors
    // is checked first.
    QVERIFY(fx->errors.isEmpty());
    QCOMPARE(shown, QStringList());
    QVERIFY(result.isNull());
}

void tst_PesquisaGlobal2::enterInThePanelSearches_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome"); // searched, accepted, cancelled
    QTest::newRow("enter in the column list searches")
        << "ComboBox1" << int(Qt::Key_Return) << "searched";
    QTest::newRow("enter on a case button searches")
        << "RadioIdentico" << int(Qt::Key_Return) << "searched";
    QTest::newRow("enter in the word box searches")
        << "Word_Search" << int(Qt::Key_Return) << "searched";
    QTest::newRow("f3 in the word box searches") << "Word_Search" << int(Qt::Key_F3) << "searched";
    QTest::newRow("enter in the grid accepts") << "DBGrid1" << int(Qt::Key_Return) << "accepted";
    QTest::newRow("escape in the word box cancels")
        << "Word_Search" << int(Qt::Key_Escape) << "cancelled";
}

void tst_PesquisaGlobal2::enterInThePanelSearches()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    int opens = 0;
    bool open = false;
    QStringList shown;
    // Found by object name because the query is reached here as a child of the dialog. The
    // captured locals live until Open has returned.
    connect(child<db::Query>(dlg.get(), "Query"), &db::Query::afterOpen, this, [&] { ++opens; });
    whenShown(dlg.get(), [&] {
        // Drops the open made by Open itself, so that a search counts as exactly 1.
        opens = 0;
        child<QLineEdit>(dlg.get(), "Word_Search")->setText(QStringLiteral("carne"));
        // The key goes straight to the named widget, whichever one had the focus.
        QTest::keyClick(dlg->findChild<QWidget *>(focus), Qt::Key(key));
        open = dlg->isVisible();
        shown = shownColumn(child<search::SearchGrid>(dlg.get(), "DBGrid1"), 0);
    });
    const QVariant result =
        dlg->Open(QStringLiteral("select CODIGO \"Código\", NOME \"Nome\" from ITENS"), 1, 2, 2,
                  pgWordSearch);
    QCOMPARE(opens, outcome == u"searched" ? 1 : 0);
    QCOMPARE(open, outcome == u"searched");
    // After acceptance or cancelling the grid's content is no concern, so rows are compared only
    // for a search.
    if (outcome == u"searched")
        QCOMPARE(shown, lines({"1", "2", "9"}));
    QCOMPARE(result.isNull(), outcome != u"accepted");
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal2::rowidIsAnOrdinaryColumn()
{
    // The statement could not be opened there at all, so the test is skipped and not failed.
    if (TestServer::backEnd() == TestServer::BackEnd::Postgres)
        QSKIP("PostgreSQL has no ROWID pseudo-column for the statement to select");
    QStringList entries;
    bool hidden = true;
    whenShown(dlg.get(), [&] {
        auto *list = child<QComboBox>(dlg.get(), "ComboBox1");
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        // Adds the selected entry after the listed ones: two columns and the selection make the
        // three entries checked below.
        entries << list->currentText();
        hidden = child<search::SearchGrid>(dlg.get(), "DBGrid1")->isColumnHidden(0);
    });
    dlg->Open(QStringLiteral("select rowid, NOME \"Nome\" from ITENS"), 1, 2, 1, pgWordSearch);
    QCOMPARE(entries.size(), 3);
    // Compared in upper case, as servers may report the name in either case.
    QCOMPARE(entries.at(0).toUpper(), QStringLiteral("ROWID"));
    QCOMPARE(entries.at(2), QStringLiteral("Nome"));
    // Here rowid is listed and shown like any column; hidden starts as true so that the callback
    // must have run.
    QVERIFY(!hidden);
}

QTEST_MAIN(tst_PesquisaGlobal2)
#include "tst_pesquisaglobal2.moc"
