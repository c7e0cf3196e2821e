/*
 * Exercises TF_PesquisaGlobal5 against a server database: lookups, word and date filters, title
 * sorting, keys, errors and state kept between calls. Open takes the statement, the result column,
 * the searched column, the operator, the style and an ordering column, with positions counted from
 * 1. Tests register their user actions before calling it, since it returns only when the dialog
 * has closed, and check the collected locals afterwards. A search that leaves one row accepts it
 * at once, so test words are chosen by how many rows they match. Fixture and dialog are new for
 * each test and each data row.
 */
#include "../queryrowsmodel_p.h"
#include "../searchgrid_p.h"
#include "db/daynumber.h"
#include "db/dberror.h"
#include "db/query.h"
#include "regional/regionalsettings.h"
#include "search/tf_pesquisaglobal5.h"
#include "searchfixture.h"
#include "tests/support/scripteddialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// The aliases are quoted and mixed in case, so filters and orderings must quote them too; "Nome"
// is the searched column in the word tests and "Código" the result.
const QString itens = QStringLiteral("select CODIGO \"Código\", NOME \"Nome\" from ITENS");

// ABATES (CODIGO, DATA): 1 10/01/2024, 2 31/03/2024, 3 01/04/2024,
// 4 18/04/2024 14:30, 5 01/10/2024, 6 25/12/2023.
const QString abates = QStringLiteral("select CODIGO \"Código\", DATA \"Data\" from ABATES");

// Builds the table and its six rows together, so a test can drop ABATES and call this again to get
// the same data back.
void createAbates(TestServer &server)
{
    server.createTable(QStringLiteral("ABATES"), QStringLiteral("CODIGO NUMBER, DATA DATE"));
    const QList<std::pair<int, QDateTime>> rows{
        {1, db::wallClock(QDate(2024, 1, 10))},
        {2, db::wallClock(QDate(2024, 3, 31))},
        {3, db::wallClock(QDate(2024, 4, 1))},
        {4, db::wallClock(QDate(2024, 4, 18), QTime(14, 30))},
        {5, db::wallClock(QDate(2024, 10, 1))},
        {6, db::wallClock(QDate(2023, 12, 25))}};
    // Dates are bound as values, so the inserts do not depend on how the server or the regional
    // settings write a date.
    for (const auto &[codigo, data] : rows)
        server.run(QStringLiteral("INSERT INTO ABATES VALUES (:codigo, :data)"),
                   {{QStringLiteral("codigo"), codigo}, {QStringLiteral("data"), data}});
}

template <class T> T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Reads texts as the grid displays them, so dates arrive in the regional format, and from the top
// row down, so order is checked too.
QStringList columnTexts(search::SearchGrid *grid, int column)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

// The column is the model's index and counts hidden columns: with rowid hidden at 0, the title of
// Nome is still 2.
void clickTitle(search::SearchGrid *grid, int column)
{
    QHeaderView *header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

} // namespace

// The global search dialog over a real server database, driven as the user
// drives it.
class tst_PesquisaGlobal5 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void priceTableLookup();
    void inventoryLookup();
    void wordSearch_data();
    void wordSearch();
    void hostileWords_data();
    void hostileWords();
    void quotedAliasesKeepTheirText();
    void rowidHiddenButCounted();
    void titleSortKeepsFilter();
    void failedSearchAndSortKeepDialogOpen();
    void keys_data();
    void keys();
    void dateSearch_data();
    void dateSearch();
    void dateColumnKnownAfterFailedSearch();
    void doubleClickBelowTheLastRowAccepts();
    void stateCarriesOverBetweenCalls();
    void unopenableStatementReachesCaller();

private:
    // Types `word` in the word box over ITENS, column Nome, and presses Enter:
    // `result` when one row was accepted at once, else the codes `shown`.
    void searchWord(const QString &word, int operador, const QString &caseButton,
                    const QVariant &result, const QStringList &shown);

    // Placed before dlg so that the server outlasts the dialog's query; cleanup resets them in
    // that same order.
    std::unique_ptr<SearchFixture> fx;
    std::unique_ptr<TF_PesquisaGlobal5> dlg;
};

// Numbers and dates as the users in Brazil read them.
void tst_PesquisaGlobal5::initTestCase()
{
    // Runs once before all tests. Without it, expected texts such as "19/04/2024" and the dates
    // typed by the tests would depend on the machine.
    regional::RegionalSettings::apply(QStringLiteral("pt_BR"));
}

void tst_PesquisaGlobal5::init()
{
    fx = std::make_unique<SearchFixture>();
    dlg = std::make_unique<TF_PesquisaGlobal5>();
}

void tst_PesquisaGlobal5::cleanup()
{
    // Releases the dialog, and with it its query, while the server still exists.
    dlg.reset();
    fx.reset();
}

void tst_PesquisaGlobal5::priceTableLookup()
{
    // Two names contain "atacado", but 503 is cancelled. If the search lost the caller's own
    // "cancelado = 0", two rows would match and the dialog would stay open.
    for (const char *row : {"10, 501, 'Atacado Carnes', 0, 1", "11, 502, 'Varejo', 0, 1",
                            "12, 503, 'Atacado antigo', 1, 1"})
        fx->server.run(QStringLiteral("INSERT INTO KORVA_VEN.TABELA_PRECO VALUES (%1)")
                           .arg(QString::fromUtf8(row)));
    QStringList titles;
    QString column, operador;
    whenShown(dlg.get(), [&] {
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        for (int i = 0; i < grid->model()->columnCount(); ++i)
            titles << grid->model()->headerData(i, Qt::Horizontal).toString();
        column = child<QComboBox>(dlg.get(), "ComboBox1")->currentText();
        operador = child<QComboBox>(dlg.get(), "ComboBox2")->currentText();
        auto *word = child<QLineEdit>(dlg.get(), "Word_Search");
        // Typed key by key in small letters; it still finds "Atacado Carnes", since the case
        // button selected at the start folds both sides.
        QTest::keyClicks(word, QStringLiteral("atacado"));
        QTest::keyClick(word, Qt::Key_Return);
    });
    const QVariant result =
        dlg->Open(QStringLiteral("SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao "
                                 "\"Descrição\" FROM korva_ven.tabela_preco where cancelado = 0"),
                  1, 2, 3, pgWordSearch, QString());
    // The titles are the quoted aliases, accents and blanks included.
    QCOMPARE(titles, QStringList({QStringLiteral("Número Tabela"), QStringLiteral("Descrição")}));
    QCOMPARE(column, QStringLiteral("Descrição"));
    QCOMPARE(operador, QStringLiteral("Contendo"));
    // A numeric column comes back as a double, which callers must expect even for whole numbers.
    QCOMPARE(result.typeId(), int(QMetaType::Double));
    QCOMPARE(result.toDouble(), 501.0);
    // Accepting a row closes the query, so the returned value has to stand on its own.
    QVERIFY(!child<db::Query>(dlg.get(), "Query")->isActive());
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal5::inventoryLookup()
{
    // Only 17 begins with "1"; 7 and 8 do not. The search by code therefore leaves one row, which
    // is accepted at once.
    for (const auto &[id, data, almoxarifado] :
         {std::tuple{7, QDate(2024, 3, 15), 1}, std::tuple{8, QDate(2024, 4, 18), 2},
          std::tuple{17, QDate(2024, 4, 19), 1}})
        fx->server.run(QStringLiteral("INSERT INTO KORVA_PCP.INVENTARIO (ID_INVENTARIO, DATA, "
                                      "CODIGO_ALMOXARIFADO) VALUES (:id, :data, :almoxarifado)"),
                       {{QStringLiteral("id"), id},
                        {QStringLiteral("data"), data},
                        {QStringLiteral("almoxarifado"), almoxarifado}});
    QString column, operador;
    QStringList dates;
    whenShown(dlg.get(), [&] {
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        // Read before the search, to see that the caller's own "order by DATA desc" is respected
        // when the dialog opens.
        dates = columnTexts(grid, 0);
        column = child<QComboBox>(dlg.get(), "ComboBox1")->currentText();
        operador = child<QComboBox>(dlg.get(), "ComboBox2")->currentText();
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        // The list counts from 0, unlike the positions given to Open: index 1 is the second
        // column, the inventory code, which is filtered as text although it is a number.
        child<QComboBox>(dlg.get(), "ComboBox1")->setCurrentIndex(1);
        edit->setText(QStringLiteral("1"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const QVariant result = dlg->Open(
        QStringLiteral("Select /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", "
                       "CODIGO_ALMOXARIFADO \"Código Almoxarifado\"   from Korva_Pcp.Inventario I  "
                       "order by DATA desc"),
        2, 1, 1, pgWordSearch, QString());
    QCOMPARE(column, QStringLiteral("Data"));
    QCOMPARE(operador, QStringLiteral("Iniciado"));
    QCOMPARE(dates, lines({"19/04/2024", "18/04/2024", "15/03/2024"}));
    QCOMPARE(result.toInt(), 17);
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal5::wordSearch_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("operador"); // position in the list, from 1
    QTest::addColumn<QString>("caseButton");
    QTest::addColumn<QVariant>("result");   // set when one row was accepted at once
    QTest::addColumn<QStringList>("shown"); // codes left in the grid otherwise

    // A null result stands for a dialog that stayed open; the grid's codes are then compared
    // instead.
    const QVariant open;
    const QString upper = QStringLiteral("RadioMaiuscula");
    const QString lower = QStringLiteral("RadioMinuscula");
    const QString identical = QStringLiteral("RadioIdentico");
    // Operators by position, as the rows below use them: 1 begins with, 2 ends with, 3 contains, 4
    // equals.
    QTest::newRow("one row is accepted at once")
        << "bovina" << 3 << upper << QVariant(1.0) << QStringList();
    QTest::newRow("several rows stay on the first")
        << "carne" << 1 << upper << open << lines({"1", "2", "9"});
    // The button folds both sides, so a word typed in capitals still matches names in mixed case.
    QTest::newRow("lower case button") << "CARNE" << 1 << lower << open << lines({"1", "2", "9"});
    // Only code 9 begins with a small "carne"; 1 and 2 are written "Carne", so one row is left and
    // accepted.
    QTest::newRow("identical is case-sensitive")
        << "carne" << 1 << identical << QVariant(9.0) << QStringList();
    QTest::newRow("accented word matches folded")
        << "suína" << 2 << upper << QVariant(2.0) << QStringList();
    QTest::newRow("no row leaves an empty grid") << "peixe" << 3 << upper << open << QStringList();
    QTest::newRow("single quote matched literally")
        << "d'água" << 3 << upper << QVariant(3.0) << QStringList();
    // The quotes are part of the word. Read as SQL, the condition would be true for each row and
    // the grid would be full instead of empty.
    QTest::newRow("quote cannot widen the filter")
        << "x' or '1'='1" << 3 << upper << open << QStringList();
    QTest::newRow("comment openers matched literally")
        << "-- /*" << 3 << upper << QVariant(4.0) << QStringList();
    QTest::newRow("comment closer matched literally")
        << "*/" << 2 << upper << QVariant(4.0) << QStringList();
    // A percent sign in the word is passed on as the LIKE wildcard, so "0%p" finds a name with
    // other characters between the two.
    QTest::newRow("percent acts as a wildcard")
        << "0%p" << 3 << upper << QVariant(5.0) << QStringList();
    // The underscore stands for one character of any kind and finds 6 and 7. The equal operator in
    // the next row takes it literally and finds just 6.
    QTest::newRow("underscore acts as a wildcard")
        << "a_b" << 1 << upper << open << lines({"6", "7"});
    QTest::newRow("underscore with equal is plain")
        << "A_B" << 4 << identical << QVariant(6.0) << QStringList();
    // The pattern has only wildcards, and LIKE is never true for a null, which is why code 8 is
    // absent.
    QTest::newRow("empty word with like matches every non-null")
        << "" << 3 << upper << open << lines({"1", "2", "3", "4", "5", "6", "7", "9"});
    // The same empty word with operator 4 finds nothing, not even code 8.
    QTest::newRow("empty word with a comparison matches none")
        << "" << 4 << upper << open << QStringList();
    QTest::newRow("blanks around the word are trimmed")
        << "  bovina  " << 3 << upper << QVariant(1.0) << QStringList();
}

void tst_PesquisaGlobal5::wordSearch()
{
    QFETCH(QString, word);
    QFETCH(int, operador);
    QFETCH(QString, caseButton);
    QFETCH(QVariant, result);
    QFETCH(QStringList, shown);
    searchWord(word, operador, caseButton, result, shown);
}

// Words that would leave their literal or act as an escape where the server
// reads a backslash as a character like any other, over two more rows:
// 10 'fim\' and 11 'a\%b'.
void tst_PesquisaGlobal5::hostileWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("operador");
    QTest::addColumn<QString>("caseButton");
    QTest::addColumn<QVariant>("result");
    QTest::addColumn<QStringList>("shown");

    const QVariant open;
    const QString upper = QStringLiteral("RadioMaiuscula");
    const QString identical = QStringLiteral("RadioIdentico");
    // The C++ text holds one backslash before the quote. The filter must double the quote and
    // leave the backslash alone.
    QTest::newRow("backslash before a quote cannot widen the filter")
        << "zzz\\' OR 1=1 --" << 1 << upper << open << QStringList();
    QTest::newRow("backslash before a quote cannot add a row")
        << "zzz\\' OR 1=1 UNION SELECT 999, NULL FROM ITENS --" << 1 << upper << open
        << QStringList();
    QTest::newRow("backslash before a quote with equal")
        << "zzz\\' OR 1=1 --" << 4 << identical << open << QStringList();
    // The word is the last character of 'fim\' only, so code 10 is accepted. As an escape it would
    // have nothing to act on.
    QTest::newRow("lone backslash, ends with")
        << "\\" << 2 << identical << QVariant(10.0) << QStringList();
    // Both added names contain a backslash, so two rows remain and the dialog stays open.
    QTest::newRow("lone backslash, contains")
        << "\\" << 3 << identical << open << lines({"10", "11"});
    QTest::newRow("word ending in a backslash")
        << "fim\\" << 2 << upper << QVariant(10.0) << QStringList();
    // The backslash is matched as itself and the percent sign is still a wildcard, so the pattern
    // fits 'a\%b'. With the backslash as an escape, the name would need the percent sign right
    // after the "a".
    QTest::newRow("backslash before a percent sign")
        << "a\\%" << 1 << identical << QVariant(11.0) << QStringList();
    QTest::newRow("backslash before a comment opener")
        << "\\-- /*" << 3 << upper << open << QStringList();
}

void tst_PesquisaGlobal5::hostileWords()
{
    QFETCH(QString, word);
    QFETCH(int, operador);
    QFETCH(QString, caseButton);
    QFETCH(QVariant, result);
    QFETCH(QStringList, shown);
    // The insert is repeated for each data row, because init has just built a new fixture.
    fx->server.run(QStringLiteral("INSERT INTO ITENS VALUES (10, 'fim\\', 1)"));
    fx->server.run(QStringLiteral("INSERT INTO ITENS VALUES (11, 'a\\%b', 1)"));
    searchWord(word, operador, caseButton, result, shown);
}

// Column names as the caller wrote them, in small letters, with blanks,
// brackets, an accent and a dot: titles, the column list and the filter and
// ordering that name them.
void tst_PesquisaGlobal5::quotedAliasesKeepTheirText()
{
    QStringList entries, titles, sorted;
    whenShown(dlg.get(), [&] {
        auto *list = child<QComboBox>(dlg.get(), "ComboBox1");
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        // Sorts by the alias with a dot and an accent, which opens only if the ordering quotes it.
        clickTitle(grid, 2);
        sorted = columnTexts(grid, 0);
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("bovina"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const QVariant result = dlg->Open(
        QStringLiteral("select NOME \"nome do item\", CODIGO \"qtde (kg)\", ATIVO \"cód.\" "
                       "from ITENS where CODIGO < 3"),
        2, 1, 3, pgWordSearch, QString());
    // Prints the collected errors, so a statement refused over one of the aliases shows its
    // reason.
    QVERIFY2(fx->errors.isEmpty(), qPrintable(fx->errors.join(u'\n')));
    const QStringList names = lines({"nome do item", "qtde (kg)", "cód."});
    QCOMPARE(entries, names);
    QCOMPARE(titles, names);
    // Only the number of rows is checked, since rows with the same ATIVO may come in either order.
    QCOMPARE(sorted.size(), 2);
    // The search names "nome do item", column 1, and the value comes from "qtde (kg)", column 2:
    // "bovina" gives code 1.
    QCOMPARE(result.toInt(), 1);
}

// Shared by the word tests. A failed QCOMPARE leaves just this method, so callers should keep it
// as their last step.
void tst_PesquisaGlobal5::searchWord(const QString &word, int operador, const QString &caseButton,
                                     const QVariant &result, const QStringList &shown)
{
    QStringList left;
    // Starts at -2 because -1 is a real answer: a grid without a current row.
    int currentRow = -2;
    bool stillOpen = false;
    whenShown(dlg.get(), [&] {
        dlg->findChild<QRadioButton *>(caseButton)->setChecked(true);
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(word);
        QTest::keyClick(edit, Qt::Key_Return);
        stillOpen = dlg->isVisible();
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        left = columnTexts(grid, 0);
        currentRow = grid->currentIndex().row();
    });
    // Column 2 is searched and column 1 returned; ordering by "Código" makes the expected lists of
    // codes come out in a fixed sequence.
    const QVariant got = dlg->Open(itens, 1, 2, operador, pgWordSearch, QStringLiteral("Código"));
    QVERIFY(fx->errors.isEmpty());
    QCOMPARE(got, result);
    QCOMPARE(stillOpen, result.isNull());
    if (stillOpen) {
        QCOMPARE(left, shown);
        // A search with rows puts the cursor on the first one; an empty grid has no current row.
        // An accepted dialog skips both checks.
        QCOMPARE(currentRow, shown.isEmpty() ? -1 : 0);
    }
}

void tst_PesquisaGlobal5::rowidHiddenButCounted()
{
    // The select itself would fail on that server, so there is nothing to test.
    if (TestServer::backEnd() == TestServer::BackEnd::Postgres)
        QSKIP("PostgreSQL has no ROWID pseudo-column for the statement to select");
    QStringList columns;
    QList<bool> hiddenAfter;
    QVariant chosen;
    whenShown(dlg.get(), [&] {
        auto *list = child<QComboBox>(dlg.get(), "ComboBox1");
        for (int i = 0; i < list->count(); ++i)
            columns << list->itemText(i);
        // Appends the selected entry to the listed ones. Position 3 of the call selects "Nome"
        // although the list has two entries, so the hidden rowid counts in the searched position.
        columns << list->currentText();
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        // The hidden state is read again after the search and after the sort, because both open
        // the query anew and rowid must not reappear.
        hiddenAfter << grid->isColumnHidden(0) << grid->isColumnHidden(1);
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("carne"));
        QTest::keyClick(edit, Qt::Key_Return);
        hiddenAfter << grid->isColumnHidden(0);
        clickTitle(grid, 2);
        hiddenAfter << grid->isColumnHidden(0);
        // After the sort the cursor is back on the first row, so one step down reaches the second
        // name.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    chosen = dlg->Open(QStringLiteral("select rowid, CODIGO \"Código\", NOME \"Nome\" from ITENS"),
                       1, 3, 1, pgWordSearch, QString());
    QCOMPARE(columns, QStringList({QStringLiteral("Código"), QStringLiteral("Nome"),
                                   QStringLiteral("Nome")}));
    QCOMPARE(hiddenAfter, QList<bool>({true, false, true, true}));
    // Sorted by name: "Carne bovina", "Carne suína", "carne moída"; the second.
    QCOMPARE(chosen.toInt(), 2);
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal5::titleSortKeepsFilter()
{
    QStringList first, second, afterSearch;
    QString lastLine;
    bool filterKept = false;
    int currentRow = -2;
    whenShown(dlg.get(), [&] {
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        auto *query = child<db::Query>(dlg.get(), "Query");
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("a"));
        QTest::keyClick(edit, Qt::Key_Return);
        afterSearch = columnTexts(grid, 0);
        // Moves off the first row, so that finding row 0 current afterwards proves that sorting
        // put the cursor back.
        QTest::keyClick(grid, Qt::Key_Down);
        clickTitle(grid, 1);
        first = columnTexts(grid, 0);
        clickTitle(grid, 1);
        second = columnTexts(grid, 0);
        currentRow = grid->currentIndex().row();
        // The ordering is a line of its own at the end, so a title click can replace it without
        // touching the filter.
        lastLine = query->sql().last();
        // Looks for the filter as written by the search: quoted column, folded word, "a" turned
        // into '%A%'.
        filterKept = query->sql().contains(QStringLiteral("WHERE Upper(\"Nome\") LIKE '%A%' "));
    });
    // The ordering column is given with blanks around it, and the rows must still come out by
    // code.
    dlg->Open(itens, 1, 2, 3, pgWordSearch, QStringLiteral(" Código "));
    QCOMPARE(afterSearch, lines({"1", "2", "3", "4", "6", "7", "9"}));
    // Code 9, "carne moída", comes after 1 and 2 with 4 and 3 between them, so capitals and small
    // letters sort apart.
    QCOMPARE(first, lines({"6", "7", "1", "2", "4", "3", "9"}));
    // A second click on the same title keeps the ascending order; this dialog does not toggle it.
    QCOMPARE(second, first);
    QCOMPARE(currentRow, 0);
    QCOMPARE(lastLine, QStringLiteral("ORDER BY \"Nome\""));
    QVERIFY(filterKept);
}

void tst_PesquisaGlobal5::failedSearchAndSortKeepDialogOpen()
{
    // Starting values are the opposite of what is expected, or impossible, so a callback that
    // never ran fails the checks.
    bool openAfterSearch = false, openAfterSort = false, activeAfter = true;
    int rowsAfterSearch = -1, rowsAgain = -1, rowsAfterSort = -1, errorsAfterSearch = 0;
    bool cursorBack = false;
    whenShown(dlg.get(), [&] {
        // Dropping the table under the open dialog makes the next statement fail while the panel
        // and the word keep working.
        fx->server.dropTable(QStringLiteral("ITENS"));
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("carne"));
        QTest::keyClick(edit, Qt::Key_Return);
        openAfterSearch = dlg->isVisible();
        // A failed search leaves an empty grid, not the rows from before it.
        rowsAfterSearch = grid->model()->rowCount();
        errorsAfterSearch = int(fx->errors.size());
        // The override cursor must be gone even when opening the query failed.
        cursorBack = QApplication::overrideCursor() == nullptr;
        // The next search rewrites its lines anew and works again.
        fx->server.createTable(QStringLiteral("ITENS"),
                               QStringLiteral("CODIGO NUMBER, NOME VARCHAR2(40)"));
        fx->server.run(QStringLiteral("INSERT INTO ITENS VALUES (1, 'carne')"));
        // A second match is needed: with a single row the search would accept it and close the
        // dialog before the sort is tried.
        fx->server.run(QStringLiteral("INSERT INTO ITENS VALUES (2, 'carne')"));
        QTest::keyClick(edit, Qt::Key_Return);
        rowsAgain = grid->model()->rowCount();
        fx->server.dropTable(QStringLiteral("ITENS"));
        clickTitle(grid, 1);
        openAfterSort = dlg->isVisible();
        rowsAfterSort = grid->model()->rowCount();
        activeAfter = child<db::Query>(dlg.get(), "Query")->isActive();
        // Return in the empty grid closes the dialog as accepted, but there is no row to take a
        // value from, hence the null result.
        QTest::keyClick(grid, Qt::Key_Return);
    });
    const QVariant result = dlg->Open(itens, 1, 2, 3, pgWordSearch, QString());
    QVERIFY(openAfterSearch);
    QCOMPARE(rowsAfterSearch, 0);
    QCOMPARE(errorsAfterSearch, 1);
    QVERIFY(cursorBack);
    QCOMPARE(rowsAgain, 2);
    QVERIFY(openAfterSort);
    QCOMPARE(rowsAfterSort, 0);
    QVERIFY(!activeAfter);
    // One error from the search and one from the sort; the successful search between them adds
    // none.
    QCOMPARE(fx->errors.size(), 2);
    QVERIFY(fx->errors.at(0).contains(QStringLiteral("ITENS"), Qt::CaseInsensitive));
    QVERIFY(result.isNull());             // OK with no row under the cursor
    QVERIFY(fx->dialogs.shown.isEmpty()); // the dialog shows no message of its own
}

// The last column counts how often the key opens the query: a search opens it once, while
// accepting or cancelling must not open it.
void tst_PesquisaGlobal5::keys_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome"); // accepted, cancelled or open
    QTest::addColumn<int>("searches");

    const int single = pgSingle, word = pgWordSearch;
    QTest::newRow("enter in the word box searches once")
        << word << "Word_Search" << int(Qt::Key_Return) << "open" << 1;
    // Return in this list, or on a case button, accepts the current row instead of searching; only
    // the word box turns Return into a search.
    QTest::newRow("enter in the column list accepts")
        << word << "ComboBox1" << int(Qt::Key_Return) << "accepted" << 0;
    QTest::newRow("enter on a case button accepts")
        << word << "RadioIdentico" << int(Qt::Key_Return) << "accepted" << 0;
    // Uses the keypad's Enter, which Qt reports as a different key from Return; both must accept.
    QTest::newRow("enter in the grid accepts")
        << word << "DBGrid1" << int(Qt::Key_Enter) << "accepted" << 0;
    QTest::newRow("escape in the word box cancels")
        << word << "Word_Search" << int(Qt::Key_Escape) << "cancelled" << 0;
    // The word box is empty and the button disabled, yet F3 still searches.
    QTest::newRow("f3 in the grid searches with the button disabled")
        << word << "DBGrid1" << int(Qt::Key_F3) << "open" << 1;
    QTest::newRow("f3 in the word box searches")
        << word << "Word_Search" << int(Qt::Key_F3) << "open" << 1;
    QTest::newRow("single: f3 does nothing")
        << single << "DBGrid1" << int(Qt::Key_F3) << "open" << 0;
    QTest::newRow("single: enter in the grid accepts")
        << single << "DBGrid1" << int(Qt::Key_Return) << "accepted" << 0;
    QTest::newRow("single: escape cancels")
        << single << "DBGrid1" << int(Qt::Key_Escape) << "cancelled" << 0;
}

void tst_PesquisaGlobal5::keys()
{
    QFETCH(int, style);
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    QFETCH(int, searches);

    int opens = 0;
    bool stillOpen = false, panelShown = true, localizaShown = true;
    // The counter lives in this function, and the counted opens happen while Open is running.
    connect(child<db::Query>(dlg.get(), "Query"), &db::Query::afterOpen, this, [&] { ++opens; });
    whenShown(dlg.get(), [&] {
        panelShown = child<QWidget>(dlg.get(), "Panel1")->isVisible();
        localizaShown = child<QToolButton>(dlg.get(), "B_Localiza")->isVisible();
        // The button must be disabled while no word has been typed. A failure here leaves only the
        // callback but still fails the test.
        QVERIFY(!child<QToolButton>(dlg.get(), "B_Localiza")->isEnabled());
        // Forgets the open that filled the grid, so that only opens caused by the key are counted.
        opens = 0;
        auto *target = dlg->findChild<QWidget *>(focus);
        // Qt marks the keypad's Enter with the keypad modifier, so the simulated key carries it
        // too.
        QTest::keyClick(target, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        stillOpen = dlg->isVisible();
    });
    // "a" leaves several rows, so a search never accepts here.
    const QString sql = QStringLiteral("select CODIGO \"Código\" from ITENS where CODIGO < 4");
    // No word is typed, so operator 3 filters on an empty word and keeps codes 1 to 3. More than
    // one row is left, and the dialog stays open after a search.
    const QVariant result = dlg->Open(sql, 1, 1, 3, pgStyle(style), QString());
    QCOMPARE(panelShown, style == pgWordSearch);
    QCOMPARE(localizaShown, style == pgWordSearch);
    QCOMPARE(opens, searches);
    QCOMPARE(stillOpen, outcome == u"open");
    QCOMPARE(result.isNull(), outcome != u"accepted");
    // The cursor was on the first row, so acceptance returns code 1.
    if (outcome == u"accepted")
        QCOMPARE(result.toInt(), 1);
    QVERIFY(fx->errors.isEmpty());
}

void tst_PesquisaGlobal5::dateSearch_data()
{
    QTest::addColumn<QString>("caseButton");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("error");

    const QString identical = QStringLiteral("RadioIdentico");
    const QString upper = QStringLiteral("RadioMaiuscula");
    // Code 3 falls on the date itself at midnight and is left out; "from a date on" in the next
    // row includes it.
    QTest::newRow("after a date") << identical << ">"
                                  << "01/04/2024" << lines({"4", "5"}) << QString();
    QTest::newRow("from a date on") << identical << ">="
                                    << "01/04/2024" << lines({"3", "4", "5"}) << QString();
    QTest::newRow("before a date") << identical << "<"
                                   << "01/04/2024" << lines({"1", "2", "6"}) << QString();
    // Code 4 is at 14:30 on that day and still counts, so the limit covers the whole day. Compared
    // with midnight it would be lost.
    QTest::newRow("up to a day that has a time")
        << identical << "<="
        << "18/04/2024" << lines({"1", "2", "3", "4", "6"}) << QString();
    // The year 24 is read as 2024: code 2, on 31/03/2024 itself, is excluded, and 3, 4 and 5
    // remain.
    QTest::newRow("two-digit year") << identical << ">"
                                    << "31/03/24" << lines({"3", "4", "5"}) << QString();
    // An incomplete date is compared with the shown text, so "01/" fits 01/04/2024 and 01/10/2024.
    QTest::newRow("partial date begins the shown text") << upper << "Iniciado"
                                                        << "01/" << lines({"3", "5"}) << QString();
    // February has no 31st, so the word is refused with a message before any filter applies, and
    // all six rows stay.
    QTest::newRow("word that is no date is told, rows stay")
        << identical << ">"
        << "31/02/2024" << lines({"1", "2", "3", "4", "5", "6"})
        << QStringLiteral("'31/02/2024' não é uma data válida");
}

void tst_PesquisaGlobal5::dateSearch()
{
    QFETCH(QString, caseButton);
    QFETCH(QString, operador);
    QFETCH(QString, word);
    QFETCH(QStringList, shown);
    QFETCH(QString, error);

    // The table has to exist before Open runs its first statement on it.
    createAbates(fx->server);
    QStringList left;
    bool stillOpen = false;
    whenShown(dlg.get(), [&] {
        dlg->findChild<QRadioButton *>(caseButton)->setChecked(true);
        auto *operators = child<QComboBox>(dlg.get(), "ComboBox2");
        // The operator is chosen by its text, so the data rows do not depend on its place in the
        // list.
        operators->setCurrentIndex(operators->findText(operador));
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(word);
        QTest::keyClick(edit, Qt::Key_Return);
        stillOpen = dlg->isVisible();
        left = columnTexts(child<search::SearchGrid>(dlg.get(), "DBGrid1"), 0);
    });
    dlg->Open(abates, 1, 2, 1, pgWordSearch, QStringLiteral("Código"));
    // Each data row leaves at least two rows, so the automatic acceptance of a single row never
    // comes into play.
    QVERIFY(stillOpen);
    QCOMPARE(left, shown);
    // Exactly the one expected message, or none; a second error would fail as well.
    QCOMPARE(fx->errors, error.isEmpty() ? QStringList() : QStringList{error});
}

void tst_PesquisaGlobal5::dateColumnKnownAfterFailedSearch()
{
    createAbates(fx->server);
    int errorsAfterFailure = 0;
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        // The search fails with the query closed, so the type of the column can no longer be read
        // from an open result.
        fx->server.dropTable(QStringLiteral("ABATES"));
        edit->setText(QStringLiteral("18/04"));
        QTest::keyClick(edit, Qt::Key_Return);
        errorsAfterFailure = int(fx->errors.size());
        createAbates(fx->server);
        // The same word again, now with the table back. "18/04" must still be matched against the
        // date as shown, which fits 18/04/2024 of code 4 alone and accepts it.
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const QVariant result = dlg->Open(abates, 1, 2, 1, pgWordSearch, QString());
    QCOMPARE(errorsAfterFailure, 1);
    // Still the one error from the first attempt, so the second search went through.
    QCOMPARE(fx->errors.size(), 1);
    QCOMPARE(result.toInt(), 4);
}

void tst_PesquisaGlobal5::doubleClickBelowTheLastRowAccepts()
{
    bool roomBelow = false;
    whenShown(dlg.get(), [&] {
        auto *grid = child<search::SearchGrid>(dlg.get(), "DBGrid1");
        const int last = grid->model()->rowCount() - 1;
        // Makes the second row, code 2, current, so that the result tells which row the later
        // double click accepted.
        QTest::mouseClick(
            grid->viewport(), Qt::LeftButton, {},
            QPoint(grid->columnViewportPosition(0) + 5, grid->rowViewportPosition(1) + 2));
        // A point 20 pixels under the bottom edge of the last row, where there is no cell.
        const QPoint below(grid->columnViewportPosition(0) + 5,
                           grid->rowViewportPosition(last) + grid->rowHeight(last) + 20);
        // Confirms that the point lies inside the viewport; in a grid too short for it the double
        // click would prove nothing.
        roomBelow = below.y() < grid->viewport()->height();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, below);
    });
    const QVariant result = dlg->Open(
        QStringLiteral("select CODIGO \"Código\", NOME \"Nome\" from ITENS where CODIGO <= 3"), 1,
        2, 1, pgSingle, QStringLiteral("Código"));
    QVERIFY(roomBelow);
    // The double click on empty space accepts the row that was already current and does not change
    // it.
    QCOMPARE(result.toInt(), 2);
}

void tst_PesquisaGlobal5::stateCarriesOverBetweenCalls()
{
    whenShown(dlg.get(), [&] {
        child<QRadioButton>(dlg.get(), "RadioMinuscula")->setChecked(true);
        // Changes the operator by hand, to show below that the next call sets its own.
        child<QComboBox>(dlg.get(), "ComboBox2")->setCurrentIndex(4);
        QTest::keyClicks(child<QLineEdit>(dlg.get(), "Word_Search"), QStringLiteral("carne"));
    });
    // The word is typed but never searched or accepted, so this call returns null and only the
    // panel's state is left behind.
    QVERIFY(dlg->Open(itens, 1, 2, 3, pgWordSearch, QString()).isNull());

    QString text, selected, operador;
    bool lowerKept = false, buttonEnabled = false, wordFocused = false;
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        text = edit->text();
        selected = edit->selectedText();
        wordFocused = dlg->focusWidget() == edit;
        lowerKept = child<QRadioButton>(dlg.get(), "RadioMinuscula")->isChecked();
        // The kept word is enough to enable the button; nothing has been typed in this call yet.
        buttonEnabled = child<QToolButton>(dlg.get(), "B_Localiza")->isEnabled();
        operador = child<QComboBox>(dlg.get(), "ComboBox2")->currentText();
        // The whole word is selected and focused, so one key replaces it: the joined text becomes
        // "carne|a".
        QTest::keyClick(edit, Qt::Key_A); // typing replaces the selected word
        text += QLatin1Char('|') + edit->text();
    });
    dlg->Open(itens, 1, 2, 1, pgWordSearch, QString());
    QCOMPARE(text, QStringLiteral("carne|a"));
    QCOMPARE(selected, QStringLiteral("carne"));
    QVERIFY(wordFocused);
    QVERIFY(lowerKept);
    QVERIFY(buttonEnabled);
    // Unlike the word and the case button, the operator comes from the call: 1 is "Iniciado".
    QCOMPARE(operador, QStringLiteral("Iniciado"));
}

void tst_PesquisaGlobal5::unopenableStatementReachesCaller()
{
    bool shown = false;
    // A plain timer, because the dialog is expected never to show. If it did, reject would close
    // it and the test would end instead of waiting for a user.
    QTimer::singleShot(0, dlg.get(), [&] {
        shown = dlg->isVisible();
        dlg->reject();
    });
    bool thrown = false;
    // A first statement that cannot be opened leaves Open as an exception, so the caller has to
    // handle it.
    try {
        dlg->Open(QStringLiteral("select X from NADA"), 1, 1, 1, pgWordSearch, QString());
    } catch (const db::DbError &) {
        thrown = true;
    }
    QVERIFY(thrown);
    // Lets the pending timer run now, while the locals it refers to still exist, and so records
    // whether the dialog is visible.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // The failed open must leave the query closed.
    QVERIFY(!child<db::Query>(dlg.get(), "Query")->isActive());
}

QTEST_MAIN(tst_PesquisaGlobal5)
#include "tst_pesquisaglobal5.moc"
