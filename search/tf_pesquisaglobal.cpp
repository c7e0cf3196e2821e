/*
 * Runs a modal search over a statement the caller has put into Query and hands back the row the
 * user accepts. Open shows the dialog, the show step resets the search panel and opens Query, and
 * each later search sets the WordSearch parameter and reopens the same statement. On acceptance
 * the current row is copied into Results before Query is closed, so GetResults can still answer
 * afterwards. The statement, WordSearch and ResultField must therefore be set before Open is
 * called.
 */
#include "search/tf_pesquisaglobal.h"

#include "app/guard.h"
#include "app/waitcursor.h"
#include "db/query.h"
#include "ordenagrid_p.h"
#include "searchgrid_p.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// Null until assigned from outside; the constructor does not register the new dialog here.
TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent) : SearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    resize(426, 336);
    // The size must be set before this, because rect() supplies half of it. With an available area
    // of 1920 x 1080 at the origin, the centre (959, 539) less (212, 167) puts the corner at (747,
    // 372). Without a primary screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    Query = new db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(62);
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = new QRadioButton(QStringLiteral("Conteúdo"), Panel1);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Iniciado por"), Panel1);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("Finalizado por"), Panel1);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = makeFlatButton(Panel1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"),
                                style()->standardIcon(QStyle::SP_FileDialogContentsView));
    B_Pesquisa->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *panel = new QGridLayout(Panel1);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->addWidget(Label1, 0, 0);
    panel->addWidget(RadioButton1, 0, 1);
    panel->addWidget(RadioButton2, 0, 2);
    panel->addWidget(RadioButton3, 0, 3);
    panel->addWidget(Word_Search, 1, 0, 1, 3);
    panel->addWidget(B_Pesquisa, 1, 3);

    DBGrid1 = new search::SearchGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(Panel_ToolBar);
    form->addWidget(Panel1);
    form->addWidget(DBGrid1, 1);

    using search::ShortcutRouter;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = ShortcutRouter::addEntry(PopupMenu1, QStringLiteral("&Pesquisar"),
                                          QKeyCombination(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 =
        ShortcutRouter::addEntry(PopupMenu1, QStringLiteral("OK"), QKeyCombination(Qt::Key_Enter));
    Cancela1 = ShortcutRouter::addEntry(PopupMenu1, QStringLiteral("Cancela"),
                                        QKeyCombination(Qt::Key_Escape));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = ShortcutRouter::addEntry(PopupMenu2, QStringLiteral("&Localizar"),
                                          QKeyCombination(Qt::Key_Enter));
    // The form itself has no context menu: the grid's keys act only there.
    setContextMenu(DBGrid1, PopupMenu1);
    setContextMenu(Panel1, PopupMenu2);

    using Self = TF_PesquisaGlobal;
    connect(B_Pesquisa, &QToolButton::clicked, this,
            app::guarded(this, &Self::B_PesquisaClick, B_Pesquisa));
    connect(Pesquisar1, &QAction::triggered, this,
            app::guarded(this, &Self::Pesquisar1Click, Pesquisar1));
    connect(Pesquisar2, &QAction::triggered, this,
            app::guarded(this, &Self::Pesquisar2Click, Pesquisar2));
    connect(OK1, &QAction::triggered, this,
            app::guarded(static_cast<SearchDialog *>(this), &SearchDialog::OK1Click, OK1));
    connect(
        Cancela1, &QAction::triggered, this,
        app::guarded(static_cast<SearchDialog *>(this), &SearchDialog::Cancela1Click, Cancela1));
    connect(DBGrid1, &search::SearchGrid::gridDoubleClicked, this,
            app::guarded(this, &Self::DBGrid1DblClick, DBGrid1));
    // This signal carries a column number instead of a sender, so the handler is called through
    // app::guard in a lambda rather than wrapped by app::guarded.
    connect(DBGrid1, &search::SearchGrid::titleClicked, this,
            [this](int column) { app::guard(DBGrid1, [&] { DBGrid1TitleClick(column); }); });

    watchKeys();
}

QVariant TF_PesquisaGlobal::Open()
{
    // Closes Query on every way out, which is why the accepted row has to be copied before the
    // return.
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    if (exec() != QDialog::Accepted)
        return {};
    // Reached only after OK: a cancelled call leaves the values of the previously accepted row in
    // Results.
    Results.clear();
    if (!Query->isActive())
        return {};
    for (int i = 0; i < Query->fieldCount(); ++i)
        Results << Query->field(i).asVariant();
    // ResultField counts from 1, so 2 gives the second column; a number past the last column gives
    // a null value.
    return GetResults(ResultField);
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    // Outside the stored values there is nothing to give: a null value, as
    // for a null column.
    if (index < 1 || index > Results.size())
        return {};
    return Results.at(index - 1);
}

// Builds the pattern from the upper-cased, trimmed word and the chosen mode. For " silva " the
// result is "%SILVA%" for Conteúdo, "SILVA%" for Iniciado por and "%SILVA" for Finalizado por. The
// statement has to compare upper-case text for lower-case data to match.
void TF_PesquisaGlobal::setSearchParameter()
{
    const QString word = Word_Search->text().toUpper().trimmed();
    const QString percent = QStringLiteral("%");
    QString pattern;
    if (RadioButton2->isChecked())
        pattern = word + percent;
    else if (RadioButton3->isChecked())
        pattern = percent + word;
    else
        pattern = percent + word + percent;
    Query->paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

void TF_PesquisaGlobal::FormShow(QObject *)
{
    // Without a word search the statement need not have a WordSearch parameter, so the menu entry
    // that would set it is disabled along with the hidden panel.
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->show();
        Word_Search->setFocus();
        // The word was cleared just above, so the first opening uses a pattern of percent signs
        // alone: "%%" for Conteúdo, "%" for the other two modes.
        setSearchParameter();
    } else {
        Panel1->hide();
        DBGrid1->setFocus();
    }
    const app::WaitCursor wait;
    Query->close();
    Query->open();
}

// The parameter is set before Query is closed and reopened, so the new rows answer the word and
// mode now on the panel.
void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    setSearchParameter();
    const app::WaitCursor wait;
    Query->close();
    Query->open();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject *sender)
{
    B_PesquisaClick(sender);
}

void TF_PesquisaGlobal::Pesquisar2Click(QObject *sender)
{
    B_PesquisaClick(sender);
    if (isVisible())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject *sender)
{
    B_OKClick(sender);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(int Column)
{
    OrdenaGrid(DBGrid1, Column);
}
