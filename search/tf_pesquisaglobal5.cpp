/*
 * Shows the rows of a caller's statement in a dialog shared by successive calls and returns one
 * column of the row accepted. Open loads the statement, adapts the panel to the style and column
 * list, and then waits for the user; each opening of Query also refreshes which grid columns are
 * hidden. A search that finds exactly one row accepts it at once, while more rows leave the choice
 * to the user. Since the instance is reused, Open and the handlers set visibility and modes both
 * ways instead of relying on their starting values.
 */
#include "search/tf_pesquisaglobal5.h"

#include "app/guard.h"
#include "db/query.h"
#include "searchgrid_p.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : WordSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    resize(540, 438);
    move(209, 128);

    addToolDivider();
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // textChanged fires only on a change, so the state for an empty word is set here by hand;
    // Word_SearchChange takes over from the first character.
    B_Localiza->setEnabled(false);

    Panel1->setFixedHeight(54);
    auto *cases = new QVBoxLayout;
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    auto *panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->addWidget(ComboBox1);
    panel->addWidget(ComboBox2);
    panel->addWidget(Word_Search, 1);
    panel->addLayout(cases);

    DBGrid1 = new search::SearchGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);

    placeBelowSearchPanel(DBGrid1);

    buildMenus(QStringLiteral("&Localizar"));
    setContextMenu(this, PopupMenu1);
    setContextMenu(DBGrid1, PopupMenu1);
    setContextMenu(Word_Search, PopupMenu2);

    connect(B_Localiza, &QToolButton::clicked, this,
            app::guarded(this, &TF_PesquisaGlobal5::B_LocalizaClick, B_Localiza));
    connect(Pesquisar1, &QAction::triggered, this,
            app::guarded(this, &TF_PesquisaGlobal5::Pesquisar1Click, Pesquisar1));
    connect(Localizar1, &QAction::triggered, this,
            app::guarded(this, &TF_PesquisaGlobal5::Localizar1Click, Localizar1));
    connect(Word_Search, &QLineEdit::textChanged, this,
            app::guarded(this, &TF_PesquisaGlobal5::Word_SearchChange, Word_Search));
    connect(DBGrid1, &search::SearchGrid::gridDoubleClicked, this,
            app::guarded(this, &TF_PesquisaGlobal5::DBGrid1DblClick, DBGrid1));
    connect(DBGrid1, &search::SearchGrid::titleClicked, this,
            [this](int column) { app::guard(DBGrid1, [&] { DBGrid1TitleClick(column); }); });
    // Connected in the constructor so that it is already in force when Open first opens Query.
    connect(Query, &db::Query::afterOpen, this,
            app::guarded(this, &TF_PesquisaGlobal5::QueryAfterOpen, Query));

    watchKeys();
    Word_Search->setFocus();
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style, const QString &OrderField)
{
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    Query->close();
    Query->setSql(search::wrapStatement(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"),
                                        OrderField));
    Query->open();

    const bool wordSearch = Style == pgWordSearch;
    B_Localiza->setVisible(wordSearch);
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    setWordSearchMode(wordSearch);
    if (wordSearch) {
        fillColumnList();
        // Stays -1 when the statement has no ROWID column, and the list is then left whole.
        int rowid = -1;
        for (int i = 0; i < ComboBox1->count(); ++i) {
            if (ComboBox1->itemText(i).compare(u"ROWID", Qt::CaseInsensitive) == 0)
                rowid = i;
        }
        // Must come before the removal, because DefaultField counts the ROWID column too. With
        // ROWID, CODE, NAME and DefaultField 3, index 2 is chosen; once ROWID at 0 is gone, NAME
        // sits at 1 and the index is lowered to match. DefaultField 1 would leave no column
        // chosen.
        selectDefaults(DefaultField, DefaultOperator);
        if (rowid >= 0) {
            // The ROWID entry leaves the list; the chosen column stays chosen
            // (none when the choice was the ROWID itself).
            const int chosen = ComboBox1->currentIndex();
            ComboBox1->removeItem(rowid);
            ComboBox1->setCurrentIndex(chosen > rowid ? chosen - 1 : chosen == rowid ? -1 : chosen);
        }
    }

    if (exec() != QDialog::Accepted)
        return {};
    // After a failed search the query is closed and no row is under the
    // cursor: that is no choice, like an empty grid.
    if (!Query->isActive() || Query->recNo() < 0)
        return {};
    // ROWID is only hidden, not dropped from Query, so it still counts here: with ROWID, CODE a
    // ResultField of 2 reads field 1, CODE.
    return Query->field(ResultField - 1).asVariant();
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (wordSearchMode()) {
        Word_Search->setFocus();
        // The word of the last call may still be there; selecting it lets the first key typed
        // replace it.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// A single hit is accepted as if OK had been clicked, so the dialog may end inside this call. No
// hit leaves it open for another word.
void TF_PesquisaGlobal5::B_LocalizaClick(QObject *sender)
{
    searchWord();
    const int found = countFound();
    if (found == 1)
        B_OKClick(sender);
    else if (found > 1)
        Query->first();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(sender);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *sender)
{
    B_OKClick(sender);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(int Column)
{
    sortByColumn(DBGrid1->fieldName(Column));
    Query->first();
}

// Passes true or false for every column rather than hiding ROWID alone, so a position hidden for
// one statement shows again when the next has an ordinary column there.
void TF_PesquisaGlobal5::QueryAfterOpen(QObject *)
{
    for (int i = 0; i < DBGrid1->model()->columnCount(); ++i)
        DBGrid1->hideColumn(i, DBGrid1->fieldName(i).compare(u"ROWID", Qt::CaseInsensitive) == 0);
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject *sender)
{
    B_LocalizaClick(sender);
}

// By the time the focus moves, a single hit may already have been accepted.
void TF_PesquisaGlobal5::Localizar1Click(QObject *sender)
{
    B_LocalizaClick(sender);
    focusGrid(DBGrid1);
}

// Enter in the word field searches and reports true; other keys there, and keys from other
// controls, report false.
bool TF_PesquisaGlobal5::controlKeyDown(QObject *control, int &key, Qt::KeyboardModifiers shift)
{
    if (control != Word_Search)
        return false;
    Word_SearchKeyDown(control, key, shift);
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
