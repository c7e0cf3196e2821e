/*
 * Builds the word-search panel and turns what it holds into query text. The constructor makes the
 * panel's widgets and the query; buildMenus and placeBelowSearchPanel add the rest when a dialog
 * calls them. Query's lines are the shared state: a word search or a sort takes the current lines,
 * rewrites its own part and hands them to reopen. Every successful open refreshes the remembered
 * column types, which tell the next filter whether its column holds dates.
 */
#include "search/wordsearchdialog.h"

#include "app/guard.h"
#include "app/waitcursor.h"
#include "db/query.h"
#include "searchgrid_p.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QVBoxLayout>

namespace search {

WordSearchDialog::WordSearchDialog(QWidget *parent) : SearchDialog(parent)
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumContentsLength(14);

    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(false);
    ComboBox2->addItems(operatorEntries());

    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));

    // The three buttons share Panel1 as parent, so Qt lets only one be checked at a time.
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    Query = new db::Query(QStringLiteral("Data_Base"), this);
    Query->setObjectName(QStringLiteral("Query"));
    connect(Query, &db::Query::afterOpen, this, &WordSearchDialog::noteColumnTypes);
}

void WordSearchDialog::noteColumnTypes()
{
    // Cleared first, so columns of an earlier statement do not linger.
    m_columnTypes.clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        m_columnTypes.insert(Query->field(i).fieldName(), Query->field(i).dataType());
}

QStringList WordSearchDialog::operatorEntries()
{
    // The order matters: selectDefaults picks an entry by its position from 1, so a default
    // operator of 3 selects "Contendo".
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

// The menu and action members get their values here, so this runs before a dialog uses them. OK1
// and Cancela1 are connected below; Pesquisar1 and Localizar1 are left without a handler.
void WordSearchDialog::buildMenus(const QString &searchCaption)
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = ShortcutRouter::addEntry(PopupMenu1, searchCaption, QKeyCombination(Qt::Key_F3));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    PopupMenu1->addSeparator();
    OK1 =
        ShortcutRouter::addEntry(PopupMenu1, QStringLiteral("OK"), QKeyCombination(Qt::Key_Enter));
    OK1->setObjectName(QStringLiteral("OK1"));
    Cancela1 = ShortcutRouter::addEntry(PopupMenu1, QStringLiteral("Cancela"),
                                        QKeyCombination(Qt::Key_Escape));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = ShortcutRouter::addEntry(PopupMenu2, QStringLiteral("Localizar"),
                                          QKeyCombination(Qt::Key_Enter));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));

    connect(OK1, &QAction::triggered, this,
            app::guarded(static_cast<SearchDialog *>(this), &SearchDialog::OK1Click, OK1));
    connect(
        Cancela1, &QAction::triggered, this,
        app::guarded(static_cast<SearchDialog *>(this), &SearchDialog::Cancela1Click, Cancela1));
}

void WordSearchDialog::placeBelowSearchPanel(QWidget *grid)
{
    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(Panel_ToolBar);
    form->addWidget(Panel1);
    form->addWidget(grid, 1);

    // Each call puts its second widget right after its first, so the chain has to be built from
    // front to back.
    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, RadioMinuscula);
    setTabOrder(RadioMinuscula, RadioIdentico);
    setTabOrder(RadioIdentico, grid);
}

CaseMode WordSearchDialog::caseMode() const
{
    if (RadioMaiuscula->isChecked())
        return CaseMode::Upper;
    if (RadioMinuscula->isChecked())
        return CaseMode::Lower;
    return CaseMode::Identical;
}

QStringList WordSearchDialog::withWordFilter(const QStringList &lines) const
{
    const bool dateColumn =
        m_columnTypes.value(ComboBox1->currentText()) == db::FieldType::DateTime;
    return withFilter(lines, filterLine(ComboBox1->currentText(), caseMode(),
                                        ComboBox2->currentText(), Word_Search->text(), dateColumn));
}

// The new lines stay in Query even when the open fails, so the next search or sort starts from
// them.
void WordSearchDialog::reopen(const QStringList &lines)
{
    Query->close();
    Query->setSql(lines);
    Query->open();
}

void WordSearchDialog::searchWord()
{
    app::WaitCursor wait;
    // Starting from the query's current text keeps an ordering chosen earlier by sortByColumn.
    reopen(withWordFilter(Query->sql()));
}

void WordSearchDialog::sortByColumn(const QString &fieldName)
{
    app::WaitCursor wait;
    reopen(withOrder(Query->sql(), fieldName));
}

// Entries follow the query's column order, which gives the positions selectDefaults counts.
// Clearing drops the current choice, so defaults are selected after this.
void WordSearchDialog::fillColumnList()
{
    ComboBox1->clear();
    for (int i = 0; i < Query->fieldCount(); ++i)
        ComboBox1->addItem(Query->field(i).fieldName());
}

// Positions count from 1 and combo box indexes from 0. With three columns, a default field of 2
// gives index 1, while 4 gives 3, which is past the end, and so -1: nothing selected. A position
// of 0 also gives -1.
void WordSearchDialog::selectDefaults(int defaultField, int defaultOperator)
{
    ComboBox1->setCurrentIndex(defaultField - 1 < ComboBox1->count() ? defaultField - 1 : -1);
    ComboBox2->setCurrentIndex(defaultOperator - 1 < ComboBox2->count() ? defaultOperator - 1 : -1);
}

// A result of 2 means two or more, enough to tell a single hit from several; a closed query counts
// as 0.
int WordSearchDialog::countFound() const
{
    return Query->isActive() ? qMin(Query->recordCount(), 2) : 0;
}

void WordSearchDialog::focusGrid(SearchGrid *grid)
{
    if (isVisible())
        grid->setFocus();
}

} // namespace search
