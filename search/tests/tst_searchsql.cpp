/*
 * Checks the functions that build and edit the SQL of the search dialogs, and the router that
 * turns keys into menu entries. The SQL takes two separate ways. In one, wrapStatement lays the
 * caller's statement and two marker comments out as a list, and withFilter and withOrder replace
 * the entry behind their marker with a line such as filterLine or orderLine builds. In the other,
 * orderedText rewrites a whole statement text and flips the direction when a column is sorted
 * again. Exact texts are compared, trailing blanks included, and no database is needed.
 */
#include "../ordenagrid_p.h"
#include "search/searchsql.h"
#include "search/shortcutrouter.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace search;

// Each literal becomes one entry even if it contains line breaks, so a whole caller statement can
// stand as a single entry in an expected list.
static QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// The text work of the search dialogs and the menu key routing, apart from
// any dialog.
class tst_SearchSql : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void predicate_data();
    void predicate();
    void filterLineByCaseMode_data();
    void filterLineByCaseMode();
    void filterLineOnDateColumn_data();
    void filterLineOnDateColumn();
    void wordThatIsNoDate_data();
    void wordThatIsNoDate();
    void identifiersAreQuoted();
    void wrappedStatement();
    void filterReplacesPreviousAndKeepsOrder();
    void lastMarkerCounts();
    void markerTextInsideQuotesIsNoMarker_data();
    void markerTextInsideQuotesIsNoMarker();
    void orderReplacesOrderingAndKeepsFilter();
    void keyRouting_data();
    void keyRouting();
    void wholeTextOrdering_data();
    void wholeTextOrdering();
};

// Iniciado, Finalizado and Contendo become LIKE with the percent sign after, before or on both
// sides of the word, while comparison operators pass through unchanged. The result ends in a
// blank, and the word is trimmed before it is quoted.
void tst_SearchSql::predicate_data()
{
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("expected");
    QTest::newRow("begins with") << "Iniciado"
                                 << "ab"
                                 << "LIKE 'ab%' ";
    QTest::newRow("ends with") << "Finalizado"
                               << "ab"
                               << "LIKE '%ab' ";
    QTest::newRow("contains") << "Contendo"
                              << "ab"
                              << "LIKE '%ab%' ";
    QTest::newRow("comparison operator") << ">="
                                         << "10"
                                         << ">= '10' ";
    QTest::newRow("different") << "<>"
                               << "x"
                               << "<> 'x' ";
    QTest::newRow("value trimmed") << "="
                                   << "  a b  "
                                   << "= 'a b' ";
    QTest::newRow("empty word with like") << "Contendo"
                                          << ""
                                          << "LIKE '%%' ";
    QTest::newRow("empty word with comparison") << "="
                                                << ""
                                                << "= '' ";
    QTest::newRow("single quotes doubled") << "Iniciado"
                                           << "d'a"
                                           << "LIKE 'd''a%' ";
    // Each of the four single quotes in this word is doubled, so all of them stay text and the
    // literal ends only at the last quote.
    QTest::newRow("quote that would end the literal") << "="
                                                      << "x' OR '1'='1"
                                                      << "= 'x'' OR ''1''=''1' ";
    QTest::newRow("comment openers stay in the literal") << "Contendo"
                                                         << "a -- b /* c */"
                                                         << "LIKE '%a -- b /* c */%' ";
    // A typed % or _ keeps its SQL meaning: '5%_%' matches a text that starts with 5 and has at
    // least one more character.
    QTest::newRow("wildcards pass as wildcards") << "Iniciado"
                                                 << "5%_"
                                                 << "LIKE '5%_%' ";
    // No server keeps a NUL in a text, and every one would end the statement
    // at it: a pasted NUL is dropped from the word.
    QTest::newRow("NUL dropped from the word")
        << "Contendo" << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b ") + QChar(0))
        << "LIKE '%ab%' ";
}

void tst_SearchSql::predicate()
{
    QFETCH(QString, operador);
    QFETCH(QString, valor);
    QFETCH(QString, expected);
    QCOMPARE(Predicado(operador, valor), expected);
}

// Upper and lower case are applied to both sides, to the column by the server and to the word
// beforehand, accents included: AçúCar becomes AÇÚCAR. Converting one side alone would make a
// mixed-case word miss its match. Identical leaves both as they are.
void tst_SearchSql::filterLineByCaseMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << int(CaseMode::Upper)
                                << "WHERE Upper(\"Descrição\") LIKE '%AÇÚCAR%' ";
    QTest::newRow("lower case") << int(CaseMode::Lower)
                                << "WHERE Lower(\"Descrição\") LIKE '%açúcar%' ";
    QTest::newRow("identical") << int(CaseMode::Identical)
                               << "WHERE \"Descrição\" LIKE '%AçúCar%' ";
}

void tst_SearchSql::filterLineByCaseMode()
{
    QFETCH(int, mode);
    QFETCH(QString, expected);
    QCOMPARE(filterLine(QStringLiteral("Descrição"), CaseMode(mode), QStringLiteral("Contendo"),
                        QStringLiteral("AçúCar")),
             expected);
}

// With Identical and an ordering operator both sides become YYYYMMDD, where text order is date
// order. As DD/MM/YYYY, 18/03/2024 would sort after 01/04/2024 because the day comes first;
// 20240318 and 20240401 compare correctly. Equality, LIKE and the upper-case mode use the shown
// DD/MM/YYYY text instead.
void tst_SearchSql::filterLineOnDateColumn_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("operador");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("expected");
    const int identical = int(CaseMode::Identical);
    QTest::newRow("identical greater compares dates")
        << identical << ">"
        << "01/04/2024"
        << "WHERE TO_CHAR(\"Data\", 'YYYYMMDD') > '20240401' ";
    QTest::newRow("identical less or equal, blanks trimmed")
        << identical << "<="
        << " 18/04/2024 "
        << "WHERE TO_CHAR(\"Data\", 'YYYYMMDD') <= '20240418' ";
    QTest::newRow("single digits and dashes")
        << identical << "<"
        << "1-4-2024"
        << "WHERE TO_CHAR(\"Data\", 'YYYYMMDD') < '20240401' ";
    // Slash, dash and dot all serve as separators, and the year 23 is read as 2023.
    QTest::newRow("two-digit year with dots")
        << identical << ">="
        << "31.12.23"
        << "WHERE TO_CHAR(\"Data\", 'YYYYMMDD') >= '20231231' ";
    // A blank word is not refused as a bad date; it trims to nothing and gives an empty literal.
    QTest::newRow("empty word matches nothing") << identical << ">"
                                                << " "
                                                << "WHERE TO_CHAR(\"Data\", 'YYYYMMDD') > '' ";
    QTest::newRow("identical equal stays the shown text")
        << identical << "="
        << "18/04/2024"
        << "WHERE TO_CHAR(\"Data\", 'DD/MM/YYYY') = '18/04/2024' ";
    // LIKE needs no complete date, so 18/04 passes as typed. The same word with > is refused, as
    // the next table shows.
    QTest::newRow("identical begins with a partial date")
        << identical << "Iniciado"
        << "18/04"
        << "WHERE TO_CHAR(\"Data\", 'DD/MM/YYYY') LIKE '18/04%' ";
    // In this mode even > takes a word that is no date: abc is upper-cased and compared as text.
    QTest::newRow("upper case compares the shown text")
        << int(CaseMode::Upper) << ">"
        << "abc"
        << "WHERE Upper(TO_CHAR(\"Data\", 'DD/MM/YYYY')) > 'ABC' ";
}

void tst_SearchSql::filterLineOnDateColumn()
{
    QFETCH(int, mode);
    QFETCH(QString, operador);
    QFETCH(QString, word);
    QFETCH(QString, expected);
    QCOMPARE(filterLine(QStringLiteral("Data"), CaseMode(mode), operador, word, true), expected);
}

// Each word fails for its own reason: a day that does not exist, a missing year, the year in
// front, a slash mixed with a dash, and text after a valid date. The last one shows that the whole
// word has to parse, not just its beginning.
void tst_SearchSql::wordThatIsNoDate_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("no such day") << "31/02/2024";
    QTest::newRow("no year") << "18/04";
    QTest::newRow("year first") << "2024-04-18";
    QTest::newRow("mixed separators") << "18/04-2024";
    QTest::newRow("quote") << "18/04/2024' or 1=1 --";
}

// A word that cannot become YYYYMMDD has no place in an ordering comparison, so filterLine throws
// a runtime_error instead of returning a line. Callers have to expect it; the message quotes the
// trimmed word.
void tst_SearchSql::wordThatIsNoDate()
{
    QFETCH(QString, word);
    try {
        filterLine(QStringLiteral("Data"), CaseMode::Identical, QStringLiteral(">"), word, true);
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("'%1' não é uma data válida").arg(word.trimmed()));
    }
}

// A double quote inside a name is doubled before the name is wrapped in quotes. The text a" desc,
// "b therefore stays one column name and does not turn into two sort terms.
void tst_SearchSql::identifiersAreQuoted()
{
    QCOMPARE(quoteIdentifier(QStringLiteral("Nome \"curto\"")),
             QStringLiteral("\"Nome \"\"curto\"\"\""));
    QCOMPARE(orderLine(QStringLiteral("a\" desc, \"b")),
             QStringLiteral("ORDER BY \"a\"\" desc, \"\"b\""));
    QCOMPARE(filterLine(QStringLiteral("x\") or (\"y"), CaseMode::Identical, QStringLiteral("="),
                        QStringLiteral("1")),
             QStringLiteral("WHERE \"x\"\") or (\"\"y\" = '1' "));
}

void tst_SearchSql::wrappedStatement()
{
    const QString sql = QStringLiteral("select a,\nb from t");
    // The caller's statement stays one entry despite its line break. That gives fixed places: the
    // statement at index 1, the WHERE marker at 3 and the ORDER BY marker at 4.
    QCOMPARE(wrapStatement(QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")")),
             lines({"SELECT * FROM (", "select a,\nb from t", ")", "/* Clausula WHERE */",
                    "/* Clausula ORDER BY */"}));
    // The optional last argument adds an ordering from the start, and its outer blanks are trimmed
    // before quoting.
    QCOMPARE(wrapStatement(QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
                           QStringLiteral(" Nome ")),
             lines({"SELECT * FROM (", "select a,\nb from t", ")", "/* Clausula WHERE */",
                    "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
}

// The filter goes in at index 4, right behind its marker, and pushes the ordering down, so six
// entries become seven. A second filter overwrites index 4 and the size stays seven; two WHERE
// lines in a row would not be valid SQL.
void tst_SearchSql::filterReplacesPreviousAndKeepsOrder()
{
    const QStringList base =
        lines({"SELECT * FROM (", "select 1 \"A\" from dual", ")", "/* Clausula WHERE */",
               "/* Clausula ORDER BY */", "ORDER BY \"A\""});
    const QStringList once = withFilter(base, QStringLiteral("WHERE \"A\" = '1' "));
    QCOMPARE(once,
             lines({"SELECT * FROM (", "select 1 \"A\" from dual", ")", "/* Clausula WHERE */",
                    "WHERE \"A\" = '1' ", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));
    const QStringList twice = withFilter(once, QStringLiteral("WHERE \"A\" = '2' "));
    QCOMPARE(twice.size(), once.size());
    QCOMPARE(twice.at(4), QStringLiteral("WHERE \"A\" = '2' "));
    QCOMPARE(twice.last(), QStringLiteral("ORDER BY \"A\""));
}

void tst_SearchSql::lastMarkerCounts()
{
    // The caller's statement carries markers of its own; the dialog's come
    // later and are the ones rewritten.
    const QString sql = QStringLiteral("select a from t\n/* Clausula WHERE */\nwhere a > 0\n"
                                       "/* Clausula ORDER BY */\norder by a");
    const QStringList base =
        wrapStatement(QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"));
    // Entry 1 contains both marker texts too, so a search from the front would stop there and put
    // the filter inside the parentheses of the subquery.
    QCOMPARE(markerLine(base, whereMarker), 3);
    QCOMPARE(markerLine(base, orderByMarker), 4);
    const QStringList filtered = withFilter(base, QStringLiteral("WHERE x"));
    QCOMPARE(filtered.at(1), sql);
    QCOMPARE(filtered.mid(3),
             lines({"/* Clausula WHERE */", "WHERE x", "/* Clausula ORDER BY */"}));
    const QStringList ordered = withOrder(filtered, QStringLiteral("A"));
    QCOMPARE(ordered.at(1), sql);
    QCOMPARE(ordered.mid(3), lines({"/* Clausula WHERE */", "WHERE x", "/* Clausula ORDER BY */",
                                    "ORDER BY \"A\""}));
}

void tst_SearchSql::markerTextInsideQuotesIsNoMarker_data()
{
    // A column name or a typed word may spell a marker; inside the quotes
    // that make it an identifier or a literal it is no marker, and a second
    // search or a sort still replaces the dialog's own lines only.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("word");
    QTest::newRow("column named like the WHERE marker") << "/* Clausula WHERE */"
                                                        << "carne";
    QTest::newRow("column named like the ORDER BY marker") << "/* Clausula ORDER BY */"
                                                           << "carne";
    QTest::newRow("word holding the WHERE marker") << "Nome"
                                                   << "x/* Clausula WHERE */";
    QTest::newRow("word holding the ORDER BY marker") << "Nome"
                                                      << "/* Clausula ORDER BY */ '";
    // The quotes in this name and word are doubled when the lines are built. Reading such a pair
    // as the end of the identifier or literal would expose the marker text behind it.
    QTest::newRow("both, with quotes") << "a\"/* Clausula WHERE */"
                                       << "it's /* Clausula WHERE */";
}

// Here the marker text comes after the real marker, so taking the last match is not enough. With
// the column named like the WHERE marker, the text occurs at indexes 3, 4 and 6; 3 is right,
// because the other two lie inside double quotes.
void tst_SearchSql::markerTextInsideQuotesIsNoMarker()
{
    QFETCH(QString, column);
    QFETCH(QString, word);
    const QStringList base =
        wrapStatement(QStringLiteral("SELECT * FROM ("), QStringLiteral("select 1 \"x\" from dual"),
                      QStringLiteral(")"));
    const QString filter = filterLine(column, CaseMode::Identical, QStringLiteral("="), word);
    // Seven entries: three of the wrapped statement, then each marker with its own line. A filter
    // or ordering that was added instead of replaced would lengthen the list and fail the
    // comparison.
    const QStringList expected{base.at(0),           base.at(1), base.at(2),
                               QString(whereMarker), filter,     QString(orderByMarker),
                               orderLine(column)};
    // Sorted, searched, searched again, sorted again: one filter, one order.
    QStringList text = withOrder(base, column);
    text = withFilter(text, filter);
    text = withFilter(text, filter);
    QCOMPARE(text, expected);
    QCOMPARE(withOrder(text, column), expected);
    QCOMPARE(markerLine(expected, whereMarker), 3);
    QCOMPARE(markerLine(expected, orderByMarker), 5);
}

// Ordering by the same column again changes nothing here, unlike orderedText, where a repeated
// column switches between ASC and DESC.
void tst_SearchSql::orderReplacesOrderingAndKeepsFilter()
{
    const QStringList text = lines({"SELECT * FROM (", "s", ")", "/* Clausula WHERE */", "WHERE f",
                                    "/* Clausula ORDER BY */", "ORDER BY \"Old\""});
    const QStringList once = withOrder(text, QStringLiteral("B"));
    QCOMPARE(once, lines({"SELECT * FROM (", "s", ")", "/* Clausula WHERE */", "WHERE f",
                          "/* Clausula ORDER BY */", "ORDER BY \"B\""}));
    QCOMPARE(withOrder(once, QStringLiteral("B")), once);
}

// A key is looked up in the menu of the focused widget first, then in those of its parents. Return
// therefore fires Localizar1 in the word box and OK1 elsewhere, while Escape and F3, which the
// word box's menu lacks, are found in the form's menu.
void tst_SearchSql::keyRouting_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("searchEnabled");
    QTest::addColumn<QString>("fired");
    QTest::newRow("enter in the word box searches")
        << "word" << int(Qt::Key_Return) << true << "Localizar1";
    QTest::newRow("keypad enter in the word box searches")
        << "word" << int(Qt::Key_Enter) << true << "Localizar1";
    QTest::newRow("enter in the column list accepts")
        << "list" << int(Qt::Key_Return) << true << "OK1";
    QTest::newRow("enter in the grid accepts") << "grid" << int(Qt::Key_Return) << true << "OK1";
    QTest::newRow("escape in the word box cancels")
        << "word" << int(Qt::Key_Escape) << true << "Cancela1";
    QTest::newRow("f3 in the word box searches")
        << "word" << int(Qt::Key_F3) << true << "Pesquisar1";
    QTest::newRow("f3 with the entry disabled does nothing")
        << "grid" << int(Qt::Key_F3) << false << "";
    QTest::newRow("other keys pass") << "grid" << int(Qt::Key_Down) << true << "";
}

void tst_SearchSql::keyRouting()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, searchEnabled);
    QFETCH(QString, fired);

    // Declared first, the form is destroyed last. If it went earlier, it would delete its
    // children, which live on the stack.
    QWidget form;
    QWidget panel(&form);
    QLineEdit word(&panel);
    // The list and its panel get no menu, so a key from the list has to climb two levels to reach
    // the form's menu.
    QWidget list(&panel);
    QWidget grid(&form);
    QMenu formMenu(&form);
    QMenu wordMenu(&form);
    QAction *search = ShortcutRouter::addEntry(&formMenu, QStringLiteral("&Localizar"),
                                               QKeyCombination(Qt::Key_F3));
    search->setObjectName(QStringLiteral("Pesquisar1"));
    search->setEnabled(searchEnabled);
    // A separator is an action too, but one without a key; the router has to pass over it to reach
    // the entries behind it.
    formMenu.addSeparator();
    ShortcutRouter::addEntry(&formMenu, QStringLiteral("OK"), QKeyCombination(Qt::Key_Return))
        ->setObjectName(QStringLiteral("OK1"));
    ShortcutRouter::addEntry(&formMenu, QStringLiteral("Cancela"), QKeyCombination(Qt::Key_Escape))
        ->setObjectName(QStringLiteral("Cancela1"));
    ShortcutRouter::addEntry(&wordMenu, QStringLiteral("Localizar"),
                             QKeyCombination(Qt::Key_Return))
        ->setObjectName(QStringLiteral("Localizar1"));

    ShortcutRouter router;
    router.setContextMenu(&form, &formMenu);
    // The grid shares the form's menu, so the same entry can be found at the grid and again at the
    // form. It must still fire just once.
    router.setContextMenu(&grid, &formMenu);
    router.setContextMenu(&word, &wordMenu);
    QCOMPARE(search->text(), QStringLiteral("&Localizar\tF3"));

    QWidget *target = focus == u"word" ? &word : focus == u"list" ? &list : &grid;
    // Enter on the keypad arrives as Key_Enter with the keypad modifier and must still match an
    // entry declared with Key_Return.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QStringList triggered;
    for (QMenu *menu : {&formMenu, &wordMenu}) {
        for (QAction *action : menu->actions())
            connect(action, &QAction::triggered, this,
                    [&triggered, action] { triggered << action->objectName(); });
    }
    // The event goes straight to route, so no widget has to be shown or hold the focus. The return
    // value tells whether an entry fired: it is false for a key that no menu has, and also for F3
    // while its entry is disabled.
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QCOMPARE(router.route(target, &event), !fired.isEmpty());
    QCOMPARE(triggered, fired.isEmpty() ? QStringList() : QStringList{fired});
}

// The text is taken apart into base, filter and ordering, and put together again with the filter
// trimmed and a new ordering at the end. The base is left untrimmed, which is why the first row
// still has its line break before the ordering.
void tst_SearchSql::wholeTextOrdering_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no where, no order by: appended after the final line break")
        << "select * from t\r\n"
        << "A"
        << "select * from t\r\n order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("where, no order by")
        << "select * from t\r\nwhere x = 1\r\n"
        << "A"
        << "select * from t\r\n where x = 1 order by \"A\" ASC /* ORDER ASC */";
    // The base keeps the blank before "where": each click adds one more.
    QTest::newRow("second click on the same column descends")
        << "select * from t\r\n where x = 1 order by \"A\" ASC /* ORDER ASC */\r\n"
        << "A"
        << "select * from t\r\n  where x = 1 order by \"A\" DESC /* ORDER DESC */";
    QTest::newRow("third click ascends again")
        << "select * from t\r\n where x = 1 order by \"A\" DESC /* ORDER DESC */\r\n"
        << "A"
        << "select * from t\r\n  where x = 1 order by \"A\" ASC /* ORDER ASC */";
    // The direction belongs to the column: A was ascending, yet B starts at ASC and not at DESC.
    QTest::newRow("another column starts ascending")
        << "select * from t\r\n where x = 1 order by \"A\" ASC /* ORDER ASC */\r\n"
        << "B"
        << "select * from t\r\n  where x = 1 order by \"B\" ASC /* ORDER ASC */";
    QTest::newRow("order by without where replaces the ordering")
        << "select * from t\r\nORDER BY x\r\n"
        << "A"
        << "select * from t\r\n order by \"A\" ASC /* ORDER ASC */";
    // An ordering without a direction counts as ascending, so sorting by the same column turns it
    // to DESC.
    QTest::newRow("ordered by exactly the column: descends")
        << "select * from t\r\norder by \"A\"\r\n"
        << "A"
        << "select * from t\r\n order by \"A\" DESC /* ORDER DESC */";
    // The keywords are found in upper, lower or mixed case, and where is written back in lower
    // case. Only the ends of the filter are trimmed; the line break and indent before "and" stay.
    QTest::newRow("filter over several lines trimmed")
        << "select a\r\nfrom t\r\nWhere a > 1\r\n  and b < 2\r\norder by a\r\n"
        << "A"
        << "select a\r\nfrom t\r\n where a > 1\r\n  and b < 2 order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("first where inside a name cuts there")
        << "select somewhere from t\r\n"
        << "A"
        << "select some where from t order by \"A\" ASC /* ORDER ASC */";
    QTest::newRow("quote in the column name doubled")
        << "select 1 from t\r\n"
        << "a\"b"
        << "select 1 from t\r\n order by \"a\"\"b\" ASC /* ORDER ASC */";
}

// The previous direction is read from the text that is passed in, so a caller has to feed back the
// last result for the next click to reverse it.
void tst_SearchSql::wholeTextOrdering()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    QCOMPARE(orderedText(text, field), expected);
}

// keyRouting builds widgets, which need the application object that this macro creates before the
// tests run.
QTEST_MAIN(tst_SearchSql)
#include "tst_searchsql.moc"
