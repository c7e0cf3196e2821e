/*
 * Drives the search dialog with simulated keys and clicks against a database and checks what comes
 * back. A typical test fills parametrosPesquisa, hands whenShown a script, then calls Open(),
 * which does not return until the script has run in the shown dialog. The script therefore has to
 * be registered before Open() and can only report through locals captured by reference, which are
 * compared after Open() returns. An empty optional from Open() means no choice was made, while a
 * list, even an empty one, means the dialog was confirmed. Open() also resets parametrosPesquisa,
 * so a second search in the same test has to fill it again.
 */
#include "../queryrowsmodel_p.h"
#include "../searchgrid_p.h"
#include "db/query.h"
#include "i18n/controltexts.h"
#include "search/tf_pesquisaglobal5report.h"
#include "searchfixture.h"
#include "tests/support/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// findChild matches both the class and the object name and gives null when nothing fits, so the
// names passed by the tests must stay equal to the object names the dialog sets.
template <class T> T *child(QObject *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

// Codes shown in the grid (view column 1 holds the first data column in
// single mode and the column after SEL in multi-selection mode).
QStringList shownCodes(search::SearchGrid *grid)
{
    QStringList codes;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        codes << grid->model()->index(row, 1).data().toString();
    return codes;
}

QStringList comboEntries(QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries << combo->itemText(i);
    return entries;
}

// SEL supplies the starting ticks: DECODE gives 1 for code 1 and 0 for codes 2 and 4, so the three
// rows open as "x--". The results expected in several tests depend on this start.
const QString multiSql = QStringLiteral(
    "select DECODE(CODIGO, 1, 1, 0) SEL, CODIGO \"Código\", NOME \"Nome\" from ITENS "
    "where CODIGO in (1, 2, 4)");

} // namespace

// The multi-selection search dialog over a real server database.
class tst_PesquisaGlobal5Report : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each test function and again for each data row, so
    // no ticks, parameters or recorded errors carry over from one case to the next.
    void init();
    void cleanup();
    void multiSelectionTicks();
    void oneFoundRowIsReturnedUnticked();
    void showSearchNeverCloses();
    void okWithoutChoice_data();
    void okWithoutChoice();
    void emptyGridSaysSoInTheFilesWords();
    void doubleClickAddsTheRow_data();
    void doubleClickAddsTheRow();
    void flagColumn();
    void flagNameInLowerCaseStaysListed();
    void flagDetectedInsideAnotherName();
    void failuresGiveNoList_data();
    void failuresGiveNoList();
    void rowColouring();
    void cellColours_data();
    void cellColours();

private:
    std::unique_ptr<SearchFixture> fx;
    std::unique_ptr<TF_PesquisaGlobal5Report> dlg;
    // Looks the grid up again on each call, so it is usable only between init() and cleanup(),
    // while dlg holds a dialog.
    search::SearchGrid *grid() const
    {
        return child<search::SearchGrid>(dlg.get(), "cxGrid1DBTableView1");
    }
};

void tst_PesquisaGlobal5Report::init()
{
    fx = std::make_unique<SearchFixture>();
    dlg = std::make_unique<TF_PesquisaGlobal5Report>();
}

void tst_PesquisaGlobal5Report::cleanup()
{
    // The dialog goes first, so that it is destroyed while the fixture it ran against still
    // exists.
    dlg.reset();
    fx.reset();
}

// Follows the ticks through each way of changing them. From "x--", inverting gives "-xx",
// selecting all gives "xxx", and the space bar on the second row gives "x-x", so OK returns codes
// 1 and 4.
void tst_PesquisaGlobal5Report::multiSelectionTicks()
{
    dlg->parametrosPesquisa.Sql = multiSql;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    QStringList entries, shown, afterAll, afterInvert;
    QString checkTitle;
    // These start with the opposite of what is checked below, so the test also fails if the script
    // does not run.
    bool barShown = false, flagsShown = true, checkColumnShown = false;
    whenShown(dlg.get(), [&] {
        auto *g = grid();
        entries = comboEntries(child<QComboBox>(dlg.get(), "ComboBox1"));
        shown = shownCodes(g);
        barShown = child<QWidget>(dlg.get(), "pnlMultiplasSelecao")->isVisible();
        flagsShown = child<QWidget>(dlg.get(), "pnlAtivo")->isVisible();
        checkColumnShown = !g->isColumnHidden(0);
        checkTitle = g->model()->headerData(0, Qt::Horizontal).toString();
        auto *model = g->rowsModel();
        // Writes one character per row, x for ticked and - for not, so a whole grid state compares
        // as one short text.
        const auto ticks = [model] {
            QStringList t;
            for (int row = 0; row < model->rowCount(); ++row)
                t << (model->isTicked(row) ? QStringLiteral("x") : QStringLiteral("-"));
            return t.join(QString());
        };
        // Two steps down and one up move the current row from 0 to 1. The row number stored after
        // the inversion shows that the button leaves the current row where it was.
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Down);
        QTest::keyClick(g, Qt::Key_Up);
        QTest::mouseClick(child<QToolButton>(dlg.get(), "b_InverterSelecao"), Qt::LeftButton);
        afterInvert << ticks() << QString::number(g->currentIndex().row());
        QTest::mouseClick(child<QToolButton>(dlg.get(), "b_SelecionarTodos"), Qt::LeftButton);
        afterAll << ticks();
        // Untick the second row by hand: the space bar on its check box.
        g->setCurrentIndex(g->model()->index(1, 0));
        QTest::keyClick(g, Qt::Key_Space);
        afterAll << ticks();
        QTest::mouseClick(child<QToolButton>(dlg.get(), "B_OK"), Qt::LeftButton);
    });
    const std::optional<QStringList> result = dlg->Open();
    // SEL is not offered as a field to search in; only the two data columns are listed.
    QCOMPARE(entries, QStringList({QStringLiteral("Código"), QStringLiteral("Nome")}));
    QCOMPARE(shown, lines({"1", "2", "4"}));
    QVERIFY(barShown);
    QVERIFY(!flagsShown);
    QVERIFY(checkColumnShown);
    QCOMPARE(checkTitle, QString());
    QCOMPARE(afterInvert, lines({"-xx", "1"}));
    QCOMPARE(afterAll, lines({"xxx", "x-x"}));
    QVERIFY(result.has_value());
    QCOMPARE(*result, lines({"1", "4"}));
    // Open() has put the parameters back to their defaults even though the search succeeded.
    QCOMPARE(dlg->parametrosPesquisa.Sql, QString());
    QVERIFY(!dlg->parametrosPesquisa.utilizaMultiplasSelecao);
    QVERIFY(fx->errors.isEmpty());
}

// The search leaves only code 2, whose SEL is 0. Return in the search box is the only confirmation
// given, yet the row is returned without a tick, and code 1, ticked at the start, is not in the
// list.
void tst_PesquisaGlobal5Report::oneFoundRowIsReturnedUnticked()
{
    dlg->parametrosPesquisa.Sql = multiSql;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("suína"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    const std::optional<QStringList> result = dlg->Open();
    QVERIFY(result.has_value());
    QCOMPARE(*result, lines({"2"}));
}

// The counterpart of the previous test: when the opening query itself finds a single row, the
// dialog stays open and waits for the user to confirm.
void tst_PesquisaGlobal5Report::showSearchNeverCloses()
{
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select NOME \"Nome\", CODIGO \"Código\" from ITENS where CODIGO = 5");
    // Field numbers count from 1 in the order of the select list, so this is NOME here.
    dlg->parametrosPesquisa.DefaultField = 1;
    bool open = false;
    QStringList shown;
    whenShown(dlg.get(), [&] {
        open = dlg->isVisible();
        shown = shownCodes(grid());
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    const std::optional<QStringList> result = dlg->Open();
    QVERIFY(open);
    QCOMPARE(shown, lines({"100% puro"}));
    QVERIFY(result.has_value());
    QCOMPARE(*result, lines({"100% puro"}));
}

// Confirming without a choice still gives a list, which keeps it distinct from cancelling. Single
// mode returns one empty text, multi-selection a list with no entries.
void tst_PesquisaGlobal5Report::okWithoutChoice_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("single mode, empty grid: one empty text") << false << "peixe" << lines({""});
    QTest::newRow("multi-selection, nothing ticked: empty list") << true << "" << QStringList();
}

void tst_PesquisaGlobal5Report::okWithoutChoice()
{
    QFETCH(bool, multi);
    QFETCH(QString, word);
    QFETCH(QStringList, expected);
    dlg->parametrosPesquisa.Sql = multi ? multiSql
                                        : QStringLiteral("select CODIGO \"Código\", NOME "
                                                         "\"Nome\" from ITENS");
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = multi;
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(word);
        QTest::keyClick(edit, Qt::Key_Return);
        // Code 1 starts ticked through SEL, so the multi-selection row has to clear the ticks
        // before Return confirms.
        QTest::mouseClick(child<QToolButton>(dlg.get(), "b_DesmarcarTodos"), Qt::LeftButton);
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    const std::optional<QStringList> result = dlg->Open();
    QVERIFY(result.has_value());
    QCOMPARE(*result, expected);
}

// A search that finds nothing leaves the grid's line for no rows, in the words
// of the controls' translation file.
void tst_PesquisaGlobal5Report::emptyGridSaysSoInTheFilesWords()
{
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("traducaodevexpress.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The section name must be byte for byte the same as the entry in Names; \xc3\xb1 is ñ in
    // UTF-8.
    file.write("[Languages]\nNames=English,Espa\xc3\xb1ol\n"
               "[Espa\xc3\xb1ol]\ngrid.empty=<Sin datos>\n");
    // Closing flushes the buffered text to disk before load() opens the file by its name.
    file.close();
    i18n::ControlTexts &texts = i18n::ControlTexts::instance();
    QVERIFY(texts.load(file.fileName()));
    // Languages count from 0 in the order of Names, so 1 selects Español.
    texts.setLanguageIndex(1);
    texts.setActive(true);
    // ControlTexts is one shared instance. The guard clears it even when a failed check returns
    // early, so the Spanish texts do not reach later tests.
    const auto forget = qScopeGuard([&] { texts.clear(); });

    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select CODIGO \"Código\", NOME \"Nome\" from ITENS");
    QString shown;
    bool visible = false;
    bool goneWithRows = false;
    whenShown(dlg.get(), [&] {
        auto *edit = child<QLineEdit>(dlg.get(), "Word_Search");
        edit->setText(QStringLiteral("peixe"));
        QTest::keyClick(edit, Qt::Key_Return);
        auto *line = grid()->viewport()->findChild<QLabel *>(QStringLiteral("emptyText"));
        // Without the label the script stops here, visible stays false and the check after Open()
        // reports the failure.
        if (!line)
            return;
        shown = line->text();
        visible = line->isVisible();
        // A search that finds rows takes the line away.
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        goneWithRows = grid()->model()->rowCount() > 0 && !line->isVisible();
        QTest::keyClick(grid(), Qt::Key_Escape);
    });
    dlg->Open();
    QVERIFY(visible);
    QCOMPARE(shown, QStringLiteral("<Sin datos>"));
    QVERIFY(goneWithRows);
}

void tst_PesquisaGlobal5Report::doubleClickAddsTheRow_data()
{
    QTest::addColumn<bool>("belowTheRows");
    QTest::newRow("on the row") << false;
    QTest::newRow("below the last row, the row under the cursor") << true;
}

// Row 2 holds code 4. The double click both ticks it and confirms, so the result is code 4
// together with code 1, which SEL had already ticked.
void tst_PesquisaGlobal5Report::doubleClickAddsTheRow()
{
    QFETCH(bool, belowTheRows);
    dlg->parametrosPesquisa.Sql = multiSql;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = true;
    whenShown(dlg.get(), [&] {
        auto *g = grid();
        const QModelIndex last = g->model()->index(2, 2);
        const QPoint at = g->visualRect(last).center();
        // The single click makes row 2 current. The double click below the rows then has a current
        // row to act on, although no row lies under that point.
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
        const QPoint below(at.x(), g->visualRect(last).bottom() + 20);
        // The point must still lie inside the viewport. A failed QVERIFY leaves only this script,
        // not the test function, but Qt Test still records the failure.
        QVERIFY(below.y() < g->viewport()->height());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, belowTheRows ? below : at);
    });
    const std::optional<QStringList> result = dlg->Open();
    QVERIFY(result.has_value());
    QCOMPARE(*result, lines({"1", "4"}));
}

// Steps through the four states of the two flag boxes. The dialog opens with active rows only;
// codes 3, 6 and 9 are the inactive ones. Clearing both boxes brings up one message and leaves the
// previous list in the grid, so neither equals inactive.
void tst_PesquisaGlobal5Report::flagColumn()
{
    const ScriptedDialogs &dialogs = fx->dialogs;
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select CODIGO \"Código\", NOME \"Nome\", ATIVO from ITENS");
    // Searching by code keeps code 8 in the list. Its name is null, so a search by the default
    // field, the name, would drop it.
    dlg->parametrosPesquisa.DefaultField = 1;
    QStringList entries, active, both, inactive, neither;
    bool panelShown = false;
    whenShown(dlg.get(), [&] {
        panelShown = child<QWidget>(dlg.get(), "pnlAtivo")->isVisible();
        entries = comboEntries(child<QComboBox>(dlg.get(), "ComboBox1"));
        active = shownCodes(grid());
        auto *ativos = child<QCheckBox>(dlg.get(), "chkAtivos");
        auto *inativos = child<QCheckBox>(dlg.get(), "chkInativos");
        QTest::mouseClick(inativos, Qt::LeftButton);
        both = shownCodes(grid());
        QTest::mouseClick(ativos, Qt::LeftButton);
        inactive = shownCodes(grid());
        QTest::mouseClick(inativos, Qt::LeftButton);
        neither = shownCodes(grid());
    });
    // The script ends without confirming anything, so no list comes back.
    QVERIFY(!dlg->Open().has_value());
    QVERIFY(panelShown);
    QCOMPARE(entries, lines({"Código", "Nome"}));
    QCOMPARE(active, lines({"1", "2", "4", "5", "7", "8"}));
    QCOMPARE(both, lines({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    QCOMPARE(inactive, lines({"3", "6", "9"}));
    QCOMPARE(neither, inactive);
    QCOMPARE(dialogs.texts(), lines({"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"}));
    QCOMPARE(dialogs.shown.first().icon, app::Dialogs::Icon::Information);
    QVERIFY(fx->errors.isEmpty());

    // The flag boxes are reset at the next show.
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select CODIGO \"Código\", NOME \"Nome\", ATIVO from ITENS");
    dlg->parametrosPesquisa.DefaultField = 1;
    bool resetAtShow = false;
    whenShown(dlg.get(), [&] {
        resetAtShow = child<QCheckBox>(dlg.get(), "chkAtivos")->isChecked() &&
                      !child<QCheckBox>(dlg.get(), "chkInativos")->isChecked() &&
                      shownCodes(grid()) == active;
    });
    dlg->Open();
    QVERIFY(resetAtShow);
}

// The comparison that removes the flag from the field list is case-sensitive, so "ativo" leaves
// ATIVO among the entries. The filter still works, since the inactive codes 3, 6 and 9 are
// missing.
void tst_PesquisaGlobal5Report::flagNameInLowerCaseStaysListed()
{
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select CODIGO \"Código\", NOME \"Nome\", ATIVO from ITENS");
    dlg->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("ativo");
    QStringList entries, shown;
    whenShown(dlg.get(), [&] {
        entries = comboEntries(child<QComboBox>(dlg.get(), "ComboBox1"));
        shown = shownCodes(grid());
    });
    dlg->Open();
    QCOMPARE(entries, lines({"Código", "Nome", "ATIVO"}));
    QCOMPARE(shown, lines({"1", "2", "4", "5", "7"})); // a null name never matches
}

// The alias CodigoInativo contains the letters of the flag name, which is enough to show the flag
// panel although the statement has no such column. The search then fails with one recorded error,
// and the dialog stays open with an empty grid.
void tst_PesquisaGlobal5Report::flagDetectedInsideAnotherName()
{
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select CODIGO \"CodigoInativo\", NOME \"Nome\" from ITENS");
    bool open = false, panelShown = false;
    // Starts at -1 so that a script that did not run cannot pass for an empty grid.
    int rows = -1;
    whenShown(dlg.get(), [&] {
        open = dlg->isVisible();
        panelShown = child<QWidget>(dlg.get(), "pnlAtivo")->isVisible();
        rows = grid()->model()->rowCount();
    });
    QVERIFY(!dlg->Open().has_value());
    QVERIFY(open);
    QVERIFY(panelShown);
    QCOMPARE(rows, 0);
    QCOMPARE(fx->errors.size(), 1);
    // Named as the server writes it: ATIVO, or ativo on PostgreSQL.
    QVERIFY2(fx->errors.first().contains(QStringLiteral("ATIVO"), Qt::CaseInsensitive),
             qPrintable(fx->errors.first()));
}

// The grid holds ten data columns. SEL does not count towards them, so in multi-selection mode the
// limit is passed at twelve columns, SEL included.
void tst_PesquisaGlobal5Report::failuresGiveNoList_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multi");
    const QString ten = QStringLiteral("1 A, 2 B, 3 C, 4 D, 5 E, 6 F, 7 G, 8 H, 9 I, 10 J");
    QTest::newRow("ten columns fit the single grid")
        << QStringLiteral("select %1 from ITENS").arg(ten) << false;
    QTest::newRow("eleven columns are too many for the single grid")
        << QStringLiteral("select %1, 11 K from ITENS").arg(ten) << false;
    QTest::newRow("twelve columns are too many with SEL")
        << QStringLiteral("select 0 SEL, %1, 11 K from ITENS").arg(ten) << true;
    QTest::newRow("statement that does not open") << QStringLiteral("select X from NADA") << false;
    QTest::newRow("cancel") << QStringLiteral("select CODIGO, 1 J from ITENS") << true;
}

// Checks that the parameters are reset however Open() ends: with a list, with too many columns,
// with a statement that does not open, or with a dialog that gives no list.
void tst_PesquisaGlobal5Report::failuresGiveNoList()
{
    QFETCH(QString, sql);
    QFETCH(bool, multi);
    const ScriptedDialogs &dialogs = fx->dialogs;
    dlg->parametrosPesquisa.Sql = sql;
    dlg->parametrosPesquisa.utilizaMultiplasSelecao = multi;
    // The values set here differ from the defaults checked below, for instance ResultField 2
    // against 1 and DefaultOperator 4 against 3; otherwise the checks could not tell a reset from
    // an untouched value.
    dlg->parametrosPesquisa.ResultField = 2;
    dlg->parametrosPesquisa.DefaultField = 1;
    dlg->parametrosPesquisa.DefaultOperator = 4;
    dlg->parametrosPesquisa.nomeCampoAtivo = QStringLiteral("J");
    bool shown = false;
    whenShown(dlg.get(), [&] {
        shown = true;
        QTest::keyClick(grid(), Qt::Key_Return);
    });
    const std::optional<QStringList> result = dlg->Open();
    // The expected outcome is read from the row's tag, so only a row that should return a list may
    // have a tag starting with "ten".
    const bool fits = QString::fromUtf8(QTest::currentDataTag()).startsWith(u"ten");
    QCOMPARE(result.has_value(), fits);
    // The last row is the one case where the dialog appears and still gives no list; in the other
    // failing rows it is not shown at all.
    QCOMPARE(shown, fits || sql == u"select CODIGO, 1 J from ITENS");
    // When no dialog was shown, events still queued are handled here, while the locals the script
    // refers to still exist.
    if (!shown)
        QCoreApplication::processEvents();
    const TParametrosPesquisa &p = dlg->parametrosPesquisa;
    QCOMPARE(p.Sql, QString());
    QCOMPARE(p.ResultField.toInt(), 1);
    QCOMPARE(p.DefaultField.toInt(), 2);
    QCOMPARE(p.DefaultOperator.toInt(), 3);
    QCOMPARE(p.nomeCampoAtivo, QString());
    QVERIFY(!p.utilizaMultiplasSelecao);
    // These failures are silent: Open() reports them only through its empty result, even when the
    // statement cannot be opened.
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(fx->errors.isEmpty());
}

// Calls the drawing handler directly and reads the palette it leaves in the cell option, so the
// pixels on the canvas do not matter. Row 1, code 3, is both inactive and current, and its white
// text shows that the current row takes precedence over the flag.
void tst_PesquisaGlobal5Report::rowColouring()
{
    dlg->parametrosPesquisa.Sql =
        QStringLiteral("select CODIGO \"Código\", NOME \"Nome\", ATIVO from ITENS "
                       "where CODIGO in (1, 3, 6)");
    dlg->parametrosPesquisa.DefaultField = 1;
    QList<QColor> texts;
    whenShown(dlg.get(), [&] {
        // Inactive rows are hidden at first; without this click codes 3 and 6 would not be in the
        // grid.
        QTest::mouseClick(child<QCheckBox>(dlg.get(), "chkInativos"), Qt::LeftButton);
        QTest::keyClick(grid(), Qt::Key_Down);
        QImage canvas(50, 20, QImage::Format_ARGB32);
        QPainter painter(&canvas);
        for (int row = 0; row < 3; ++row) {
            // A new option for each row keeps the colours set for one row from showing up in the
            // next.
            QStyleOptionViewItem cell;
            cell.rect = QRect(0, 0, 50, 20);
            dlg->cxGrid1DBTableView1CustomDrawCell(dlg.get(), &painter, cell,
                                                   grid()->model()->index(row, 1));
            texts << cell.palette.color(QPalette::Text);
        }
    });
    dlg->Open();
    // Codes 1, 3 (inactive, and the current row), 6 (inactive).
    QCOMPARE(texts, QList<QColor>({Qt::black, Qt::white, Qt::red}));
}

// Selection wins over the flag, and without the flag panel the flag text is ignored. With the
// panel shown, an empty flag text counts as inactive, just like "0".
void tst_PesquisaGlobal5Report::cellColours_data()
{
    QTest::addColumn<bool>("selectedRow");
    QTest::addColumn<bool>("flagShown");
    QTest::addColumn<QString>("flagText");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("fill");
    const QColor navy(10, 36, 106);
    // The colours are wrapped in QColor because Qt Test requires the type of each value to match
    // its column, and Qt::white alone is an enum value.
    QTest::newRow("selected row") << true << true << "0" << QColor(Qt::white) << navy;
    QTest::newRow("inactive row") << false << true << "0" << QColor(Qt::red) << QColor(Qt::white);
    QTest::newRow("row without flag text")
        << false << true << "" << QColor(Qt::red) << QColor(Qt::white);
    QTest::newRow("active row") << false << true << "1" << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("no flag panel")
        << false << false << "0" << QColor(Qt::black) << QColor(Qt::white);
}

void tst_PesquisaGlobal5Report::cellColours()
{
    QFETCH(bool, selectedRow);
    QFETCH(bool, flagShown);
    QFETCH(QString, flagText);
    QFETCH(QColor, text);
    QFETCH(QColor, fill);
    // The colour choice is a static function of these three values, so it can be tested without
    // opening the dialog or running a query.
    const auto colours = TF_PesquisaGlobal5Report::cellColours(selectedRow, flagShown, flagText);
    QCOMPARE(colours.text, text);
    QCOMPARE(colours.fill, fill);
}

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found and run.
QTEST_MAIN(tst_PesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
