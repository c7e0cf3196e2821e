/*
 * Builds and runs the search dialog that hands back one column's text from one or several rows.
 * Open opens the caller's statement wrapped in an outer SELECT, maps its fields to the grid's
 * columns, runs the dialog and collects the result. While the dialog shows, the search actions and
 * the two flag boxes all lead to runSearch, which rebuilds the statement from parametrosPesquisa
 * and reopens Query. Those parameters must therefore stay filled until the dialog is left; after
 * OK Open clears them, after Cancel FormCloseQuery does. The cell delegate reads the same Query to
 * colour each row.
 */
#include "search/tf_pesquisaglobal5report.h"

#include "app/dialogs.h"
#include "app/emptygridtext.h"
#include "app/formerror.h"
#include "app/guard.h"
#include "app/waitcursor.h"
#include "db/query.h"
#include "queryrowsmodel_p.h"
#include "searchgrid_p.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

// Hands every cell to the dialog's drawing handler before the usual drawing.
class CellPainter : public QStyledItemDelegate
{
public:
    // The dialog is the parent too, and so deletes the delegate; a Qt view does not take ownership
    // of the delegate set on it.
    explicit CellPainter(TF_PesquisaGlobal5Report *dialog)
        : QStyledItemDelegate(dialog), m_dialog(dialog)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        // The handler fills the cell's background at once and leaves the text colour in the
        // palette of cell, which the copy below carries on to the usual drawing.
        m_dialog->cxGrid1DBTableView1CustomDrawCell(m_dialog, painter, cell, index);
        QStyleOptionViewItem plain = cell;
        // The row colour is already painted, so the selected state and the background brush are
        // dropped; otherwise the base drawing could cover it with the style's own highlight.
        plain.state &= ~QStyle::State_Selected;
        plain.backgroundBrush = Qt::NoBrush;
        QStyledItemDelegate::paint(painter, plain, index);
    }

private:
    TF_PesquisaGlobal5Report *m_dialog;
};

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent) : WordSearchDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    resize(526, 380);

    addToolDivider();
    B_Localiza = addToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Word_Search starts empty, and Word_SearchChange enables the button as soon as there is text.
    B_Localiza->setEnabled(false);

    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    // Set before the toggled signals are connected further down, so this does not start a search
    // while no statement is there.
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto *flags = new QHBoxLayout(pnlAtivo);
    flags->setContentsMargins(0, 0, 0, 0);
    flags->addWidget(chkAtivos);
    flags->addWidget(chkInativos);
    flags->addStretch();

    Panel1->setFixedHeight(57);
    auto *cases = new QVBoxLayout;
    cases->setSpacing(0);
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    auto *panel = new QGridLayout(Panel1);
    panel->setContentsMargins(6, 2, 6, 2);
    panel->setVerticalSpacing(2);
    panel->addWidget(ComboBox1, 0, 0);
    panel->addWidget(ComboBox2, 0, 1);
    panel->addWidget(Word_Search, 0, 2);
    panel->addWidget(pnlAtivo, 1, 0, 1, 3);
    panel->addLayout(cases, 0, 3, 2, 1);
    panel->setColumnStretch(2, 1);

    cxGrid1 = new QFrame(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1DBTableView1 = new search::SearchGrid(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setQuery(Query);
    cxGrid1DBTableView1->setItemDelegate(new CellPainter(this));
    // No grid column shows a field yet; Open replaces this binding once the statement's fields are
    // known.
    cxGrid1DBTableView1->rowsModel()->setBinding(QList<int>(viewColumns, -1));
    cxGrid1DBTableView1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1DBTableView1->horizontalHeader()->setMinimumSectionSize(20);
    app::EmptyGridText::attach(cxGrid1DBTableView1);
    auto *gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(cxGrid1DBTableView1);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25);
    auto *selection = new QHBoxLayout(pnlMultiplasSelecao);
    selection->setContentsMargins(2, 0, 2, 0);
    // The glyph buttons carry no caption, so the hint is their only text. It is read as UTF-8
    // because "Inverter Seleção" has letters outside ASCII.
    const auto selectionButton = [this, selection](const char *name, const char *hint,
                                                   QStyle::StandardPixmap glyph) {
        QToolButton *button = makeFlatButton(pnlMultiplasSelecao, QString::fromLatin1(name),
                                             QString(), style()->standardIcon(glyph));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setToolTip(QString::fromUtf8(hint));
        selection->addWidget(button);
        return button;
    };
    b_SelecionarTodos =
        selectionButton("b_SelecionarTodos", "Selecionar Todos", QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos =
        selectionButton("b_DesmarcarTodos", "Desmarcar Todos", QStyle::SP_DialogResetButton);
    b_InverterSelecao =
        selectionButton("b_InverterSelecao", "Inverter Seleção", QStyle::SP_BrowserReload);
    selection->addStretch();

    auto *form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);
    form->addWidget(Panel_ToolBar);
    form->addWidget(Panel1);
    form->addWidget(cxGrid1, 1);
    form->addWidget(pnlMultiplasSelecao);

    buildMenus(QStringLiteral("&Localizar"));
    setContextMenu(this, PopupMenu1);
    setContextMenu(Word_Search, PopupMenu2);

    using Self = TF_PesquisaGlobal5Report;
    connect(B_Localiza, &QToolButton::clicked, this,
            app::guarded(this, &Self::B_LocalizaClick, B_Localiza));
    connect(Pesquisar1, &QAction::triggered, this,
            app::guarded(this, &Self::Pesquisar1Click, Pesquisar1));
    connect(Localizar1, &QAction::triggered, this,
            app::guarded(this, &Self::Localizar1Click, Localizar1));
    connect(Word_Search, &QLineEdit::textChanged, this,
            app::guarded(this, &Self::Word_SearchChange, Word_Search));
    connect(chkAtivos, &QCheckBox::toggled, this,
            app::guarded(this, &Self::chkAtivosClick, chkAtivos));
    connect(chkInativos, &QCheckBox::toggled, this,
            app::guarded(this, &Self::chkInativosClick, chkInativos));
    connect(cxGrid1DBTableView1, &search::SearchGrid::gridDoubleClicked, this,
            app::guarded(this, &Self::cxGrid1DBTableView1DblClick, cxGrid1DBTableView1));
    connect(b_SelecionarTodos, &QToolButton::clicked, this,
            app::guarded(this, &Self::b_SelecionarTodosClick, b_SelecionarTodos));
    connect(b_DesmarcarTodos, &QToolButton::clicked, this,
            app::guarded(this, &Self::b_DesmarcarTodosClick, b_DesmarcarTodos));
    connect(b_InverterSelecao, &QToolButton::clicked, this,
            app::guarded(this, &Self::b_InverterSelecaoClick, b_InverterSelecao));

    watchKeys();
    Word_Search->setFocus();
    app::guard(this, [this] { FormCreate(this); });
}

void TF_PesquisaGlobal5Report::FormCreate(QObject *)
{
    LimpaParametros();
}

// Assigns a fresh struct, so every parameter returns to its default: ResultField 1, DefaultField
// 2, DefaultOperator 3, no statement, no flag column and single selection.
void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

// The caller's statement becomes a derived table named T, so conditions added later apply to its
// result columns, whatever clauses it has inside.
QStringList TF_PesquisaGlobal5Report::baseText() const
{
    return search::wrapStatement(QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql,
                                 QStringLiteral(") T "));
}

void TF_PesquisaGlobal5Report::MontaConsulta()
{
    reopen(baseText());
}

// Runs one complete call. The order matters: the statement is opened before its fields are read,
// the field list is finished before the defaults are selected, and the result is copied into texts
// before Query closes.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    // Closes Query on every way out: OK, Cancel or an exception.
    const auto closeQuery = qScopeGuard([this] { Query->close(); });
    TParametrosPesquisa &p = parametrosPesquisa;
    try {
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);

        // When the caller names no flag column, a statement whose text contains ATIVO in any
        // letter case gets that name. Otherwise the name stays empty and the flag panel is hidden.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO"))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());

        MontaConsulta();
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        // binding holds, for each grid column, the index of the query field it shows, or -1 for
        // none.
        QList<int> binding(viewColumns, -1);
        m_flagColumn = -1;
        if (!p.nomeCampoAtivo.isEmpty()) {
            const db::Field *flag = Query->findField(p.nomeCampoAtivo);
            if (flag)
                binding[grdAtivo] = flag->index();
        }
        QString flagEntry, selEntry;
        ComboBox1->clear();
        for (int i = 0; i < Query->fieldCount(); ++i) {
            const QString name = Query->field(i).fieldName();
            ComboBox1->addItem(name);
            // Only the field's name is put in upper case here, so the flag's entry is found when
            // nomeCampoAtivo is itself in upper case.
            if (name.toUpper() == p.nomeCampoAtivo)
                flagEntry = name;
            if (multi && name.toUpper() == u"SEL")
                selEntry = name;
            // In multi-selection mode field 0 falls on the check-box column, so SEL has to be the
            // statement's first column. In single mode the fields move one to the right and column
            // 0 stays unbound: field 0 shows in column 1.
            const int column = multi ? i : i + 1;
            // The last grid column is 10, so the exception comes with the 12th field in
            // multi-selection mode and with the 11th in single mode. The handler below turns it
            // into an empty result.
            if (column >= viewColumns)
                throw app::FormError(QStringLiteral("more columns than the grid holds"));
            binding[column] = i;
        }
        m_flagColumn = binding[grdAtivo];
        search::QueryRowsModel *model = cxGrid1DBTableView1->rowsModel();
        model->setCheckColumn(multi ? grdColunSelecionado : -1);
        model->setBinding(binding);

        if (!flagEntry.isEmpty())
            ComboBox1->removeItem(ComboBox1->findText(flagEntry, Qt::MatchExactly));
        // Counted after the flag's entry is gone but while SEL is still in the list; the hiding
        // rule below depends on that.
        const int entries = ComboBox1->count();
        for (int column = 0; column < viewColumns; ++column) {
            const bool dataColumn = column >= 1 && column <= 9;
            // For SEL, CODIGO, NOME, ATIVO in multi-selection mode, entries is 3, so data columns
            // 1 and 2 show and 3 to 9 are hidden. For CODIGO, NOME, ATIVO in single mode, entries
            // is 2, and the bound entries + 1 again leaves columns 1 and 2.
            const bool hidden = column == grdAtivo || (column == grdColunSelecionado && !multi) ||
                                (dataColumn && column >= (multi ? entries : entries + 1));
            cxGrid1DBTableView1->setColumnHidden(column, hidden);
        }
        QHeaderView *header = cxGrid1DBTableView1->horizontalHeader();
        // Up to three entries share the grid's width; with more, each column takes the width of
        // its contents and the user can resize it.
        if (entries > 3) {
            header->setSectionResizeMode(QHeaderView::Interactive);
            cxGrid1DBTableView1->resizeColumnsToContents();
            if (header->sectionSize(1) < 50)
                header->resizeSection(1, 50);
        } else {
            header->setSectionResizeMode(QHeaderView::Stretch);
        }
        // Has to follow the branch above, since setting the mode without a column number applies
        // it to all columns, the check box included.
        if (multi) {
            header->setSectionResizeMode(grdColunSelecionado, QHeaderView::Fixed);
            header->resizeSection(grdColunSelecionado, 41);
        }

        // SEL is no column to search in. It leaves the list before selectDefaults, so DefaultField
        // counts over the entries without SEL and the flag.
        if (!selEntry.isEmpty())
            ComboBox1->removeItem(ComboBox1->findText(selEntry, Qt::MatchExactly));
        selectDefaults(p.DefaultField.toInt(), p.DefaultOperator.toInt());
        setWordSearchMode(true);

        // On Cancel the parameters are already reset by FormCloseQuery, which done calls before
        // the dialog closes.
        if (exec() != QDialog::Accepted)
            return std::nullopt;

        QStringList list;
        const int resultField = p.ResultField.toInt();
        if (multi) {
            Query->first();
            // A single row is returned whether or not it is ticked, so the user need not tick it
            // before OK.
            if (Query->recordCount() == 1) {
                list << Query->field(resultField).asString();
            } else {
                // With several rows only the ticked ones count; if none is ticked, the caller gets
                // an empty list, which differs from the missing list of a Cancel.
                db::Field &sel = Query->fieldByName(QStringLiteral("SEL"));
                db::Field &result = Query->field(resultField);
                for (; !Query->eof(); Query->next()) {
                    if (sel.asString() == u"1")
                        list << result.asString();
                }
            }
        } else {
            // Field indexes count from 0, so position 1 is field 0 here. In multi-selection mode
            // SEL takes index 0, and the position is used unchanged.
            list << Query->field(resultField - 1).asString();
        }
        LimpaParametros();
        return list;
    } catch (const std::exception &) {
        // To the caller a failure looks the same as a Cancel.
        LimpaParametros();
        return std::nullopt;
    }
}

void TF_PesquisaGlobal5Report::FormShow(QObject *)
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    {
        // Without the blockers, a box that changes state would start a search of its own through
        // its click handler, before the one below.
        const QSignalBlocker ativos(chkAtivos);
        const QSignalBlocker inativos(chkInativos);
        chkAtivos->setChecked(true);
        chkInativos->setChecked(false);
    }
    // A single row must not close the dialog while it is only just showing, so it is not accepted
    // here.
    runSearch(false);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject *, bool &CanClose)
{
    // After OK the parameters are kept, because Open still reads ResultField from them; it resets
    // them itself.
    if (result() != QDialog::Accepted)
        LimpaParametros();
    CanClose = true;
}

void TF_PesquisaGlobal5Report::done(int result)
{
    // Set first because FormCloseQuery tells OK from Cancel by result(), which would otherwise
    // still hold an earlier value.
    setResult(result);
    bool canClose = true;
    app::guard(this, [&] { FormCloseQuery(this, canClose); });
    if (canClose)
        WordSearchDialog::done(result);
}

bool TF_PesquisaGlobal5Report::flagShown() const
{
    // isHidden gives the panel's own setting. isVisible would also be false while the dialog
    // itself is not yet on screen, and the flag filter would be left out.
    return !pnlAtivo->isHidden();
}

// Rebuilds the whole statement from the caller's text on each search, so conditions never pile up.
// With acceptSingleRow, a search that finds exactly one row accepts it and closes the dialog as OK
// does.
void TF_PesquisaGlobal5Report::runSearch(bool acceptSingleRow)
{
    // With both boxes cleared the user is asked to choose, and the rows found before stay in the
    // grid.
    if (flagShown() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        app::showInformation(
            QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), this);
        return;
    }
    {
        app::WaitCursor wait;
        QStringList lines = withWordFilter(baseText());
        if (flagShown()) {
            // The flag column's name is the caller's own SQL, named bare.
            const QString flag = parametrosPesquisa.nomeCampoAtivo;
            // One ticked box adds a condition, such as AND ATIVO = 1 for the active rows; both
            // ticked add none. The added line starts with AND, so it relies on withWordFilter
            // ending in a condition it can continue.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                lines << QStringLiteral("AND ") + flag + QStringLiteral(" = 1");
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                lines << QStringLiteral("AND ") + flag + QStringLiteral(" = 0");
            else
                lines << QString();
        }
        reopen(lines);
    }
    const int found = countFound();
    if (found == 1 && acceptSingleRow)
        B_OKClick(this);
    else if (found > 1)
        Query->first();
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *)
{
    runSearch(true);
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject *sender)
{
    B_LocalizaClick(sender);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject *sender)
{
    B_LocalizaClick(sender);
    focusGrid(cxGrid1DBTableView1);
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject *sender, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(sender);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

// A change of either box searches again at once and, like the button, accepts a single row found.
void TF_PesquisaGlobal5Report::chkAtivosClick(QObject *sender)
{
    B_LocalizaClick(sender);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject *sender)
{
    B_LocalizaClick(sender);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject *sender)
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    // The double-clicked row is ticked first so that Open finds it; rows ticked earlier are
    // returned along with it.
    if (parametrosPesquisa.utilizaMultiplasSelecao)
        cxGrid1DBTableView1->rowsModel()->setTicked(Query->recNo(), true);
    B_OKClick(sender);
}

void TF_PesquisaGlobal5Report::tickRows(Tick how)
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    search::QueryRowsModel *model = cxGrid1DBTableView1->rowsModel();
    // The current row is remembered and set again at the end, so ticking does not move the user's
    // place in the grid.
    const int current = Query->recNo();
    for (int row = 0; row < model->rowCount(); ++row) {
        // Invert reads each row's own state, so a mixed selection is turned round row by row.
        const bool ticked = how == Tick::All    ? true
                            : how == Tick::None ? false
                                                : !model->isTicked(row);
        model->setTicked(row, ticked);
    }
    Query->setRecNo(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    tickRows(Tick::All);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    tickRows(Tick::None);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    tickRows(Tick::Invert);
}

TF_PesquisaGlobal5Report::CellColours
TF_PesquisaGlobal5Report::cellColours(bool selectedRow, bool flagShown, const QString &flagText)
{
    // Selection is tested first, so a selected inactive row is white on navy and not red. Among
    // the others, any flag text but "1" gives red, an empty one included.
    if (selectedRow)
        return {QColor(Qt::white), QColor(10, 36, 106)};
    if (flagShown && flagText != u"1")
        return {QColor(Qt::red), QColor(Qt::white)};
    return {QColor(Qt::black), QColor(Qt::white)};
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(QObject *, QPainter *ACanvas,
                                                                 QStyleOptionViewItem &AViewInfo,
                                                                 const QModelIndex &index)
{
    const QString flagText =
        m_flagColumn < 0
            ? QString()
            : search::QueryRowsModel::displayText(Query->value(index.row(), m_flagColumn));
    // Row numbers of the model and recNo both count from 0, so they compare directly. The row
    // drawn as selected is Query's current record.
    const CellColours colours = cellColours(index.row() == Query->recNo(), flagShown(), flagText);
    ACanvas->fillRect(AViewInfo.rect, colours.fill);
    // Both text roles get the same colour, so the text looks the same whichever role the style
    // reads.
    AViewInfo.palette.setColor(QPalette::Text, colours.text);
    AViewInfo.palette.setColor(QPalette::HighlightedText, colours.text);
}

bool TF_PesquisaGlobal5Report::controlKeyDown(QObject *control, int &key,
                                              Qt::KeyboardModifiers shift)
{
    // Only Enter in Word_Search starts a search from the keyboard here; for other controls and
    // other keys the answer is false.
    if (control != Word_Search)
        return false;
    Word_SearchKeyDown(control, key, shift);
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
