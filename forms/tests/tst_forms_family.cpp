/*
 * Exercises the form classes with synthetic keys, clicks and signals, then checks focus, grid
 * column, query text and collected errors. Two table-driven tests call forms::nextGridColumn and
 * TitleSort::orderedBy directly, without a form or a database. The tests that need data call
 * openDatabase first, then create a query, and only then the form whose grid shows it. Errors that
 * reach the application's exception handler land in m_errors, so a test can tell a silent abort
 * from a reported failure.
 */
#include "../dbgrid_p.h"
#include "../enterkeyrule_p.h"
#include "../titlesort_p.h"
#include "app/abort.h"
#include "app/libraryapplication.h"
#include "db/database.h"
#include "db/query.h"
#include "forms/exitvalidator.h"
#include "forms/speedbutton.h"
#include "forms/tf_consult_form5.h"
#include "forms/toolbarpanel.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/testserver.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>
#include <stdexcept>

using app::LibraryApplication;

// The base form family: the Enter-key rule, Esc through Sair1, exit
// validation of fields, and the sort by a grid's column title.
class tst_FormsFamily : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, and before each data row of the table-driven
    // ones, so no row sees errors from another.
    void init();
    void cleanup();

    void componentsAndTexts();
    void nextGridColumn_data();
    void nextGridColumn();
    void enterKey_data();
    void enterKey();
    void escapeGoesThroughSair1();
    void exitValidationOnTab();
    void searchButtonLeavesTheFieldFirst();
    void titleSortRewrite_data();
    void titleSortRewrite();
    void titleClickSortsTheQuery();
    void titleClickErrorKeepsTheRewrittenText();

private:
    // A consultation form with four line edits, a memo and a grid in tab
    // order: edit0, edit1, memo, grid, edit2, edit3.
    struct Form
    {
        // Must stay the first member: members are initialised in declaration order, and the add()
        // calls below use form.get(). The form is the Qt parent of the widgets and deletes them,
        // so the raw pointers own nothing.
        std::unique_ptr<TF_Consult_Form5> form = std::make_unique<TF_Consult_Form5>();
        // Qt appends a new child to the window's focus chain, so the order of these declarations
        // is the tab order that enterKey_data relies on.
        QLineEdit *edit0 = add<QLineEdit>(QStringLiteral("edit0"), 50);
        QLineEdit *edit1 = add<QLineEdit>(QStringLiteral("edit1"), 75);
        QPlainTextEdit *memo = add<QPlainTextEdit>(QStringLiteral("memo"), 100);
        TDBGrid *grid = add<TDBGrid>(QStringLiteral("grid"), 130);
        QLineEdit *edit2 = add<QLineEdit>(QStringLiteral("edit2"), 165);
        QLineEdit *edit3 = add<QLineEdit>(QStringLiteral("edit3"), 185);

        template <class W> W *add(const QString &name, int top)
        {
            auto *w = new W(form.get());
            w->setObjectName(name);
            // The grid gets 30 pixels of height: from top 130 it ends at 160, just above edit2 at
            // 165.
            w->setGeometry(10, top, 200, qobject_cast<TDBGrid *>(w) ? 30 : 20);
            return w;
        }
        // The focus checks need an active window, because QApplication::focusWidget() reports the
        // focus of the active window only. A failed QVERIFY marks the test as failed but returns
        // from this helper alone.
        void show()
        {
            form->show();
            QApplication::setActiveWindow(form.get());
            QVERIFY(QTest::qWaitForWindowActive(form.get()));
        }
    };

    // The server comes first because the database takes its handle from it. The database name is
    // the string the tests pass to db::Query, so the two must match.
    void openDatabase()
    {
        m_server = std::make_unique<TestServer>();
        m_database = std::make_unique<db::Database>();
        m_database->setDatabaseName(QStringLiteral("Data_Base"));
        m_database->setDriverName(TestServer::driverName());
        m_database->setHandle(m_server->hostHandle());
    }

    // Declared before m_database, so that even default destruction drops the database before the
    // server that supplied its handle.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<db::Database> m_database;
    QStringList m_errors;
};

void tst_FormsFamily::init()
{
    m_errors.clear();
    // The handler captures this, which is why cleanup removes it. The message is read as UTF-8, so
    // accented texts compare equal to the literals in the tests.
    LibraryApplication::instance().setExceptionHandler(
        [this](QObject *, const std::exception &e) { m_errors << QString::fromUtf8(e.what()); });
}

void tst_FormsFamily::cleanup()
{
    LibraryApplication::instance().clearExceptionHandler();
    // The database goes before the server, as it holds the server's handle. Both resets do nothing
    // in tests that never called openDatabase.
    m_database.reset();
    m_server.reset();
}

void tst_FormsFamily::componentsAndTexts()
{
    TF_Global_Form5 global;
    QCOMPARE(global.windowTitle(), QStringLiteral("<Inserir um Título>"));
    QCOMPARE(global.size(), QSize(398, 210));
    // Equal minimum and maximum sizes make the base form a fixed 398 by 210; the single form below
    // must be able to grow wider.
    QCOMPARE(global.minimumSize(), global.maximumSize());
    QCOMPARE(global.Panel_ToolBar->height(), 37);
    QCOMPARE(global.Panel_ToolBar->width(), 398);

    TF_Single_Form5 single;
    QCOMPARE(single.B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(single.B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
    QCOMPARE(single.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    QVERIFY(single.maximumSize().width() > 398);

    TF_Consult_Form5 consult;
    QCOMPARE(consult.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    // Shown before the resize, since Qt delays the resize event of a hidden widget and the panel
    // would have nothing to follow yet.
    consult.show();
    consult.resize(600, 300);
    QCOMPARE(consult.Panel_ToolBar->width(), 600);
    const QStringList order{QStringLiteral("Panel_Separator_1"), QStringLiteral("B_Sair"),
                            QStringLiteral("ToolButton1"),       QStringLiteral("B_Localiza"),
                            QStringLiteral("b_detalhe"),         QStringLiteral("b_imprime"),
                            QStringLiteral("b_grafico")};
    QStringList found;
    // children() keeps creation order but also holds objects that are not widgets, such as
    // layouts, so these are skipped before the names are compared.
    for (QObject *child : consult.ToolBar1->children()) {
        if (child->isWidgetType())
            found << child->objectName();
    }
    QCOMPARE(found, order);
    QCOMPARE(consult.b_detalhe->toolTip(), QStringLiteral("Exibir detalhes do item selecionado"));
    QCOMPARE(consult.b_grafico->text(), QStringLiteral("&Gráfico"));
    // isHidden() tests the button's own hidden state, not whether its parents happen to be on
    // screen.
    QVERIFY(consult.b_grafico->isHidden());
    QVERIFY(!consult.B_Localiza->icon().isNull());
    // A click on this button cannot take the focus by itself, so leaving the field has to be done
    // by its click handler; searchButtonLeavesTheFieldFirst tests that.
    QCOMPARE(consult.B_Localiza->focusPolicy(), Qt::NoFocus);
}

// The rows fit (selected + 1) % fieldCount: 2 of 4 gives 3, 3 of 4 gives 0, and a single column
// gives 0 again.
void tst_FormsFamily::nextGridColumn_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<int>("next");
    QTest::newRow("first to second") << 0 << 4 << 1;
    QTest::newRow("third to fourth") << 2 << 4 << 3;
    QTest::newRow("last wraps to first") << 3 << 4 << 0;
    QTest::newRow("single column stays") << 0 << 1 << 0;
}

void tst_FormsFamily::nextGridColumn()
{
    QFETCH(int, selected);
    QFETCH(int, fieldCount);
    QFETCH(int, next);
    QCOMPARE(forms::nextGridColumn(selected, fieldCount), next);
}

// Each row names the widget that gets Return and the grid column set beforehand, then the focus
// and column expected afterwards. Rows that start outside the grid also prove that its column
// stays at 0.
void tst_FormsFamily::enterKey_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("gridColumn");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<int>("gridColumnAfter");
    QTest::newRow("line edit moves to the next control") << "edit0" << 0 << "edit1" << 0;
    QTest::newRow("line edit before the memo") << "edit1" << 0 << "memo" << 0;
    QTest::newRow("last control wraps to the first") << "edit3" << 0 << "edit0" << 0;
    QTest::newRow("grid steps a column") << "grid" << 2 << "grid" << 3;
    // Column 3 is the last because the query in enterKey selects four fields, so the step wraps to
    // 0 while the focus stays in the grid.
    QTest::newRow("grid wraps from its last column") << "grid" << 3 << "grid" << 0;
    QTest::newRow("memo keeps the key") << "memo" << 0 << "memo" << 0;
}

void tst_FormsFamily::enterKey()
{
    QFETCH(QString, from);
    QFETCH(int, gridColumn);
    QFETCH(QString, focusAfter);
    QFETCH(int, gridColumnAfter);
    openDatabase();
    // Declared before the form so that it is destroyed after it, and the grid never outlives its
    // data source.
    db::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(QStringLiteral("select 1 a, 2 b, 3 c, 4 d from dual"));
    query.open();
    Form f;
    f.grid->setDataSource(&query);
    f.show();
    f.grid->setSelectedIndex(gridColumn);
    // Finds the widget by the object name that Form::add gave it, which must match the names in
    // the data rows.
    auto *start = f.form->findChild<QWidget *>(from);
    start->setFocus();
    // Guards the precondition: without the focus on the start widget, the result after the key
    // would say nothing about the rule.
    QCOMPARE(QApplication::focusWidget(), start);

    QTest::keyClick(start, Qt::Key_Return);

    QCOMPARE(QApplication::focusWidget()->objectName(), focusAfter);
    QCOMPARE(f.grid->selectedIndex(), gridColumnAfter);
    // The memo must receive the key as a line break when it has the focus, and must stay empty
    // when Return merely passes the focus on to it.
    QCOMPARE(f.memo->toPlainText(),
             from == QLatin1String("memo") ? QStringLiteral("\n") : QString());
    QVERIFY(f.edit0->text().isEmpty());
    QVERIFY(f.form->isVisible());
    QVERIFY(m_errors.isEmpty());
}

// Each block has its own scope, so its form is destroyed before the next one is shown and
// activated.
void tst_FormsFamily::escapeGoesThroughSair1()
{
    {
        Form f;
        f.show();
        f.edit1->setFocus();
        QTest::keyClick(f.edit1, Qt::Key_Escape);
        QVERIFY(!f.form->isVisible());
    }
    {
        Form f;
        f.show();
        f.form->Sair1->trigger(); // "&Sair" of the context menu
        QVERIFY(!f.form->isVisible());
    }
    {
        // Esc runs whatever B_Sair is bound to.
        Form f;
        int asked = 0;
        // Replacing the click handler replaces the closing too, so the form must still be visible
        // at the end. The sender has to be B_Sair although a key started the action.
        f.form->B_Sair->setOnClick([&](QObject *sender) {
            QCOMPARE(sender, f.form->B_Sair);
            ++asked;
        });
        f.show();
        f.edit1->setFocus();
        QTest::keyClick(f.edit1, Qt::Key_Escape);
        QCOMPARE(asked, 1);
        QVERIFY(f.form->isVisible());
    }
}

void tst_FormsFamily::exitValidationOnTab()
{
    Form f;
    QStringList exits;
    // Covers three outcomes. "99" clears the field and aborts: the focus stays and no message
    // appears. "x" throws: the focus stays and the message reaches m_errors. "12" returns normally
    // and the focus moves to the memo.
    f.form->exitValidator()->setExitHandler(f.edit1, [&](QObject *sender) {
        // Recorded before the field is cleared, so the list shows the text as it was on leaving.
        exits << qobject_cast<QLineEdit *>(sender)->text();
        if (f.edit1->text() == QLatin1String("99")) {
            f.edit1->clear();
            app::abort();
        }
        if (f.edit1->text() == QLatin1String("x"))
            throw std::runtime_error("Valor inválido");
    });
    f.show();
    f.edit1->setFocus();

    f.edit1->setText(QStringLiteral("99"));
    QTest::keyClick(f.edit1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.edit1);
    QVERIFY(f.edit1->text().isEmpty());

    f.edit1->setText(QStringLiteral("x"));
    QTest::keyClick(f.edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.edit1);
    // Comparing the whole list also proves that the earlier abort for "99" reported nothing.
    QCOMPARE(m_errors, QStringList{QStringLiteral("Valor inválido")});

    f.edit1->setText(QStringLiteral("12"));
    QTest::keyClick(f.edit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.memo);
    QCOMPARE(exits, (QStringList{QStringLiteral("99"), QStringLiteral("x"), QStringLiteral("12")}));

    // Leaving the memo (no handler) and coming back runs nothing more.
    f.edit1->setFocus();
    QCOMPARE(exits.size(), 3);
}

void tst_FormsFamily::searchButtonLeavesTheFieldFirst()
{
    Form f;
    QStringList events;
    // Rejects an empty field, which makes the first click fail and the second, with "7", succeed.
    f.form->exitValidator()->setExitHandler(f.edit0, [&](QObject *) {
        events << QStringLiteral("exit ") + f.edit0->text();
        if (f.edit0->text().isEmpty())
            app::abort();
    });
    // A derived search handler: the base handler first, then its own work.
    f.form->B_Localiza->setOnClick([&](QObject *sender) {
        // The qualified name calls the base version of the handler. When the exit handler aborts,
        // control does not come back here, so "search" is not recorded.
        f.form->TF_Consult_Form5::B_LocalizaClick(sender);
        events << QStringLiteral("search");
    });
    f.show();
    f.edit0->setFocus();

    QTest::mouseClick(f.form->B_Localiza, Qt::LeftButton);
    QCOMPARE(events, QStringList{QStringLiteral("exit ")});
    QCOMPARE(QApplication::focusWidget(), f.edit0);

    f.edit0->setText(QStringLiteral("7"));
    QTest::mouseClick(f.form->B_Localiza, Qt::LeftButton);
    QCOMPARE(events, (QStringList{QStringLiteral("exit "), QStringLiteral("exit 7"),
                                  QStringLiteral("search")}));
    QVERIFY(!f.form->focusWidget()); // no control keeps the focus
    QVERIFY(m_errors.isEmpty());
}

void tst_FormsFamily::titleSortRewrite_data()
{
    const QString where = QStringLiteral("/* Clausula WHERE */");
    const QString orderBy = QStringLiteral("/* Clausula ORDER BY */");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    const QString select = QStringLiteral("SELECT A, B FROM T");
    // With no markers present, both are appended after the statement, followed by the ordering.
    QTest::newRow("one line without markers")
        << QStringList{select} << "A"
        << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"A\"")};
    QTest::newRow("second click replaces the ordering only")
        << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"A\"")} << "B"
        << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"B\"")};
    // Everything after the ORDER BY marker is replaced, including the continuation line, while the
    // lines before it are kept.
    QTest::newRow("condition between the markers stays")
        << QStringList{select,
                       where,
                       QStringLiteral("AND A > 1"),
                       orderBy,
                       QStringLiteral("ORDER BY \"A\""),
                       QStringLiteral("  , \"B\"")}
        << "B"
        << QStringList{select, where, QStringLiteral("AND A > 1"), orderBy,
                       QStringLiteral("ORDER BY \"B\"")};
    QTest::newRow("last marker line counts, text around it too")
        << QStringList{select, QStringLiteral("  /* Clausula ORDER BY */ old"), QStringLiteral("x"),
                       QStringLiteral("--/* Clausula ORDER BY */")}
        << "A"
        << QStringList{select, QStringLiteral("  /* Clausula ORDER BY */ old"), QStringLiteral("x"),
                       orderBy, QStringLiteral("ORDER BY \"A\"")};
    // SQL writes a double quote inside a quoted identifier as two, so A"B becomes "A""B".
    QTest::newRow("double quote in the name is doubled")
        << QStringList{select} << "A\"B"
        << QStringList{select, where, orderBy, QStringLiteral("ORDER BY \"A\"\"B\"")};
    // A match at index 0 is treated like no match, so both markers are appended and the ORDER BY
    // marker appears twice.
    QTest::newRow("marker on the first line counts as missing")
        << QStringList{orderBy} << "A"
        << QStringList{orderBy, where, orderBy, QStringLiteral("ORDER BY \"A\"")};
}

void tst_FormsFamily::titleSortRewrite()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(TitleSort::orderedBy(lines, field), expected);
}

void tst_FormsFamily::titleClickSortsTheQuery()
{
    openDatabase();
    // arg() replaces all occurrences of the lowest placeholder, so one number fills the three key
    // columns and the next call fills %2.
    const QString produto = QStringLiteral(
        "INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
        " DESCRICAO) VALUES (%1, %1, %1, '%2');");
    // Inserted as 2, 3, 1, an order that matches neither the codes nor the names, so an unsorted
    // result cannot pass either check.
    m_server->run(QStringLiteral("BEGIN ") + produto.arg(2).arg(QStringLiteral("Costela")) +
                  produto.arg(3).arg(QStringLiteral("Acém")) +
                  produto.arg(1).arg(QStringLiteral("Picanha")) + QStringLiteral(" END;"));
    const QString select =
        QStringLiteral("SELECT DESCRICAO AS NOME, CODIGO_PRODUTO AS CODIGO FROM KORVA_VEN.PRODUTO");
    db::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(select);
    query.open();
    Form f;
    f.grid->setDataSource(&query);
    f.form->connectTitleClick(f.grid);
    f.show();
    // Starts as the arrow, so the later comparison fails if no override cursor was set while the
    // query opened.
    Qt::CursorShape cursorWhileOpening = Qt::ArrowCursor;
    // Connected after the first open(), so it sees only the reopening caused by title clicks.
    connect(&query, &db::Query::afterOpen, this, [&] {
        if (QGuiApplication::overrideCursor())
            cursorWhileOpening = QGuiApplication::overrideCursor()->shape();
    });
    // Clicks five pixels inside the section's left edge, in the viewport coordinates that the
    // header uses.
    auto clickTitle = [&](int column) {
        QHeaderView *header = f.grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    };
    auto column = [&](int c) {
        QStringList values;
        for (int row = 0; row < query.recordCount(); ++row)
            values << query.value(row, c).toString();
        return values;
    };

    clickTitle(1);
    QVERIFY(query.isActive());
    QCOMPARE(column(1),
             (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The statement, the two markers and the ordering make four lines.
    QCOMPARE(query.sql().size(), 4);
    QCOMPARE(cursorWhileOpening, Qt::WaitCursor);
    QVERIFY(!QGuiApplication::overrideCursor());

    // Sorting by name gives the codes 3, 2, 1, the reverse of the first result. The new ordering
    // replaces the old one, so the text stays at four lines, and it names the alias NOME, not the
    // table column.
    clickTitle(0);
    QCOMPARE(column(0), (QStringList{QStringLiteral("Acém"), QStringLiteral("Costela"),
                                     QStringLiteral("Picanha")}));
    QCOMPARE(query.sql(), (QStringList{select, QStringLiteral("/* Clausula WHERE */"),
                                       QStringLiteral("/* Clausula ORDER BY */"),
                                       QStringLiteral("ORDER BY \"NOME\"")}));
    QCOMPARE(f.grid->model()->rowCount(), 3);
    QVERIFY(m_errors.isEmpty());
}

void tst_FormsFamily::titleClickErrorKeepsTheRewrittenText()
{
    openDatabase();
    // The code starts at 1, so the first open() can compute 1 / 1; the later update to 0 makes the
    // same statement fail when it runs again.
    m_server->run(QStringLiteral(
        "INSERT INTO KORVA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL,"
        " DESCRICAO) VALUES (1, 1, 1, 'a')"));
    db::Query query(QStringLiteral("Data_Base"));
    query.setSqlText(QStringLiteral("SELECT 1 / CODIGO_PRODUTO AS NOME FROM KORVA_VEN.PRODUTO"));
    query.open();
    Form f;
    f.grid->setDataSource(&query);
    f.form->connectTitleClick(f.grid);
    // The sorted query runs into a division by zero.
    m_server->run(QStringLiteral("UPDATE KORVA_VEN.PRODUTO SET CODIGO_PRODUTO = 0"));

    // Emitted directly because the form is not shown and there is no visible header to click.
    Q_EMIT f.grid->titleClick(0);

    QCOMPARE(m_errors.size(), 1);
    // After the failure the query is closed but keeps the new ordering, and the wait cursor must
    // be gone on this path as well.
    QVERIFY(!query.isActive());
    QCOMPARE(query.sql().last(), QStringLiteral("ORDER BY \"NOME\""));
    QVERIFY(!QGuiApplication::overrideCursor());
}

// Creates the QApplication that the widgets need and runs the slots. The .moc include supplies the
// meta-object code, as the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_FormsFamily)
#include "tst_forms_family.moc"
