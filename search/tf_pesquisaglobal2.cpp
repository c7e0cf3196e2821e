/*
 * Lets the user pick one row of a statement passed as text, with an optional search by column,
 * operator and word. Open wraps and opens the statement first, then sets the panel up for the
 * requested style, and only then runs the dialog, whose show step merely places the focus. Query's
 * cursor is the state the parts share: searching and sorting move it to the first row, and Open
 * reads the row under it after acceptance, before the scope guard closes Query.
 */
#include "search/tf_pesquisaglobal2.h"

#include "app/guard.h"
#include "db/query.h"
#include "searchgrid_p.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent) : WordSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    resize(705, 440);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Replaces whatever operators the base class put in the list, so that positions in it follow
    // operatorEntries.
    ComboBox2->clear();
    ComboBox2->addItems(operatorEntries());
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);

    B_Pesquisa = makeFlatButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"),
                                style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto *below = new QHBoxLayout;
    below->addWidget(RadioMaiuscula);
    below->addWidget(RadioMinuscula);
    below->addWidget(RadioIdentico);
    below->addStretch();
    below->addWidget(B_Pesquisa);
    auto *panel = new QGridLayout(Panel1);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->setVerticalSpacing(2);
    panel->addWidget(ComboBox1, 0, 0);
    panel->addWidget(ComboBox2, 0, 1);
    panel->addWidget(Word_Search, 0, 2);
    panel->addLayout(below, 1, 0, 1, 3);
    panel->setColumnStretch(2, 1);

    DBGrid1 = new search::SearchGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);

    placeBelowSearchPanel(DBGrid1);

    buildMenus(QStringLiteral("&Pesquisar"));
    setContextMenu(this, PopupMenu1);
    setContextMenu(DBGrid1, PopupMenu1);
    setContextMenu(Panel1, PopupMenu2);

    using Self = TF_PesquisaGlobal2;
    connect(B_Pesquisa, &QToolButton::clicked, this,
            app::guarded(this, &Self::B_PesquisaClick, B_Pesquisa));
    connect(Pesquisar1, &QAction::triggered, this,
            app::guarded(this, &Self::Pesquisar1Click, Pesquisar1));
    connect(Localizar1, &QAction::triggered, this,
            app::guarded(this, &Self::Localizar1Click, Localizar1));
    connect(DBGrid1, &search::SearchGrid::gridDoubleClicked, this,
            app::guarded(this, &Self::DBGrid1DblClick, DBGrid1));
    connect(DBGrid1, &search::SearchGrid::titleClicked, this,
            [this](int column) { app::guard(DBGrid1, [&] { DBGrid1TitleClick(column); }); });

    watchKeys();
}

// The order matters to callers, since DefaultOperator is a position in this list counted from 1: 1
// is "Contendo", 4 is "=" and 9 is "<>".
QStringList TF_PesquisaGlobal2::operatorEntries()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField,
                                  int DefaultOperator, pgStyle Style)
{
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    Query->close();
    Query->setSql(
        search::wrapStatement(QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")")));
    // Opened before the dialog is run, so an exception from a bad statement leaves Open with
    // nothing shown.
    Query->open();

    const bool wordSearch = Style == pgWordSearch;
    Panel1->setVisible(wordSearch);
    Pesquisar1->setEnabled(wordSearch);
    // FormShow reads this mode to choose the focus, so it must be set before exec.
    setWordSearchMode(wordSearch);
    if (wordSearch) {
        fillColumnList();
        selectDefaults(DefaultField, DefaultOperator);
    }

    if (exec() != QDialog::Accepted)
        return {};
    // OK on a closed query or with no row under the cursor counts as no choice and gives the same
    // null value as Cancel.
    if (!Query->isActive() || Query->recNo() < 0)
        return {};
    // ResultField counts from 1 and fields from 0, so 1 reads field 0.
    return Query->field(ResultField - 1).asVariant();
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    if (wordSearchMode())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    searchWord();
    // The cursor is moved only when the search found rows; with none there is no first row to go
    // to.
    if (countFound() > 0)
        Query->first();
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject *sender)
{
    B_PesquisaClick(sender);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *sender)
{
    B_PesquisaClick(sender);
    focusGrid(DBGrid1);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *sender)
{
    B_OKClick(sender);
}

// The grid reports a column number while the sort works by field name, so the number is translated
// first. The cursor then goes to the first row of the new order.
void TF_PesquisaGlobal2::DBGrid1TitleClick(int Column)
{
    sortByColumn(DBGrid1->fieldName(Column));
    Query->first();
}

// Qt reports the main key as Key_Return and the keypad key as Key_Enter, so both are tested.
void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_OKClick(sender);
}

// Gives the grid's Enter the meaning of OK. The result is true only for Enter on the grid, after
// the handler has run; other controls and other keys get false.
bool TF_PesquisaGlobal2::controlKeyDown(QObject *control, int &key, Qt::KeyboardModifiers shift)
{
    if (control != DBGrid1)
        return false;
    DBGrid1KeyDown(control, key, shift);
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
