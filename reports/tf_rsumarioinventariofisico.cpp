/*
 * Gathers an inventory, a valuation basis and, for one basis, a price table, then opens the report
 * and prints it or previews it with an offer to save a workbook. Relatorio holds the queries, and
 * the form's own query pointers refer to the same objects. Typed numbers are resolved when their
 * field is left: the exit handlers fill the labels and nSeq_TabelaPreco, which VisualizaImprime
 * later passes on without another lookup. Values chosen by a lookup button or F3 go through those
 * same exit handlers. Code that changes a field by itself must therefore call its exit handler
 * too.
 */
#include "reports/tf_rsumarioinventariofisico.h"

#include "app/abort.h"
#include "app/dialogs.h"
#include "app/formerror.h"
#include "app/formlook.h"
#include "app/guard.h"
#include "app/ownedwindow.h"
#include "db/query.h"
#include "forms/exitvalidator.h"
#include "forms/u_preview.h"
#include "i18n/langdispatcher.h"
#include "report/report.h"
#include "reports/sumarioinventariorelatorio.h"
#include "reports/sumarioplanilha.h"
#include "reports/valuationbasis.h"
#include "search/tf_pesquisaglobal5.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TF_RSumarioInventarioFisico *F_RSumarioInventarioFisico = nullptr;

namespace {

const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

// A value as the form shows it in an edit: whole numbers without decimals.
QString textOf(const QVariant &value)
{
    // A null becomes an empty text, which the exit handlers take as nothing entered.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // 1250.0 becomes "1250", while 12.5 falls through to the variant's own text. Below 1e15 a
        // double holds whole numbers exactly and the cast to qint64 cannot overflow; infinities
        // and NaN are kept from the cast by isfinite().
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
    }
    return value.toString();
}

// The text of a number field, converted as the library converts typed text;
// anything else is an error for the application-wide handler, told in the
// user's language.
double toNumber(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        throw app::FormError(
            i18n::LangDispatcher::pick(QStringLiteral("'%1' não é um número válido"),
                                       QStringLiteral("'%1' no es un número válido"),
                                       QStringLiteral("'%1' is not a valid floating point value"))
                .arg(text));
    return value;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top,
              bool bold = false, Qt::Alignment align = Qt::AlignLeft)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    // The look is applied before adjustSize(), so that the label is measured as it will be drawn.
    if (bold)
        app::setValueLabelLook(l);
    l->adjustSize();
    l->move(left, top);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

QToolButton *lookupButton(QWidget *parent, const QString &name, int left, int top, int width,
                          int height)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(QIcon(QStringLiteral(":/forms/glyphs/localizar.svg")));
    b->setIconSize(QSize(width - 4, height - 4));
    b->setGeometry(left, top, width, height);
    // A click on the button leaves the focus where it was; the click handlers move it to their own
    // field.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// The query pointers are read out of Relatorio, so Relatorio has to stay declared before them in
// the class: members are initialised in the order of declaration, not in the order of this list.
TF_RSumarioInventarioFisico::TF_RSumarioInventarioFisico(QWidget *owner)
    : TF_Print_Form5(owner, DerivedFormCreate()), Relatorio(new SumarioInventarioRelatorio(this)),
      Q_Relatorio(Relatorio->Q_Relatorio), Q_Inventario(Relatorio->Q_Inventario),
      Q_Caixas(Relatorio->Q_Caixas)
{
    F_RSumarioInventarioFisico = this;
    setObjectName(QStringLiteral("F_RSumarioInventarioFisico"));
    setWindowTitle(QStringLiteral("Relatório - Sumário de Inventário"));
    setFixedSize(611, 350);

    Label1 = label(this, QStringLiteral("Label1"), QStringLiteral("Inventário"), 115, 78);
    edtInventario = new QLineEdit(this);
    edtInventario->setObjectName(QStringLiteral("edtInventario"));
    edtInventario->setGeometry(168, 74, 88, 21);
    bPsqInventario = lookupButton(this, QStringLiteral("bPsqInventario"), 255, 73, 20, 20);

    lbl1 = label(this, QStringLiteral("lbl1"), QStringLiteral("Almoxarifado"), 104, 101, false,
                 Qt::AlignRight);
    lblAlmoxarifado = label(this, QStringLiteral("lblAlmoxarifado"), QStringLiteral("Almoxarifado"),
                            169, 101, true);
    lbl2 = label(this, QStringLiteral("lbl2"), QStringLiteral("Data"), 141, 120, false,
                 Qt::AlignRight);
    lblData = label(this, QStringLiteral("lblData"), QStringLiteral("Data"), 169, 120, true);
    Label6 = label(this, QStringLiteral("Label6"), QStringLiteral("Valor Unitário Baseado em"), 40,
                   146, false, Qt::AlignRight);

    RadioGroup1 = new QWidget(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setGeometry(161, 140, 148, 94);
    auto *items = new QVBoxLayout(RadioGroup1);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(0);
    m_items = new QButtonGroup(this);
    const QStringList captions = valuationBasisNames();
    // The position of a caption becomes its button's id, and valuationBasis() casts that id back
    // to the enum. The names and the enum values must therefore keep the same order.
    for (int i = 0; i < captions.size(); ++i) {
        auto *item = new QRadioButton(captions[i], RadioGroup1);
        item->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        item->setFocusPolicy(Qt::ClickFocus);
        items->addWidget(item);
        m_items->addButton(item, i);
    }
    // Checked before idToggled is connected below, so this first choice does not run
    // RadioGroup1Click.
    m_items->button(static_cast<int>(ValuationBasis::QuantitiesOnly))->setChecked(true);

    Ed_TabelaPreco = new QLineEdit(this);
    Ed_TabelaPreco->setObjectName(QStringLiteral("Ed_TabelaPreco"));
    Ed_TabelaPreco->setGeometry(309, 176, 79, 21);
    Btn_TabelaPreco = lookupButton(this, QStringLiteral("Btn_TabelaPreco"), 387, 175, 22, 21);
    L_DescricaoTabela =
        label(this, QStringLiteral("L_DescricaoTabela"), QStringLiteral("<Todos>"), 411, 179, true);
    L_DescricaoTabela->setFixedWidth(243);
    // The price table's three widgets start hidden, in keeping with the basis checked above;
    // RadioGroup1Click shows and hides them together.
    Ed_TabelaPreco->hide();
    Btn_TabelaPreco->hide();
    L_DescricaoTabela->hide();

    cbCaixas = new QCheckBox(QStringLiteral("Exibir detalhes das etiquetas lidas"), this);
    cbCaixas->setObjectName(QStringLiteral("cbCaixas"));
    cbCaixas->setGeometry(169, 261, 214, 17);

    // The captions end just before the field they name, whatever the width
    // of the window font in use.
    const std::pair<QLabel *, int> fieldCaptions[] = {
        {Label1, 168}, {lbl1, 169}, {lbl2, 169}, {Label6, 161}};
    for (const auto &[caption, fieldLeft] : fieldCaptions) {
        // For a field at 168 and a caption 60 wide, the caption starts at 102 and ends at 162, six
        // pixels before the field.
        const int width = caption->sizeHint().width();
        caption->setGeometry(fieldLeft - 6 - width, caption->y(), width, caption->height());
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    // Tab order: the inventory, the valuation basis (reached by clicking, not
    // by Tab), the price table, the box details; the toolbar takes no focus.
    // Tab from a chosen basis goes on to the price table.
    QWidget *previous = edtInventario;
    // Each call orders one pair only, so the chain has to be built from front to back, with the
    // last item linked to the price table.
    for (QAbstractButton *item : m_items->buttons()) {
        setTabOrder(previous, item);
        previous = item;
    }
    setTabOrder(previous, Ed_TabelaPreco);
    setTabOrder(Ed_TabelaPreco, cbCaixas);

    // The box is read when the report asks, so its state at that time counts and not the state at
    // construction.
    Relatorio->caixasMarcadas = [this] { return cbCaixas->isChecked(); };

    // As filters, the form's key handlers see a key before the edit does and can keep it from
    // getting there.
    edtInventario->installEventFilter(this);
    Ed_TabelaPreco->installEventFilter(this);
    connect(bPsqInventario, &QToolButton::clicked, this,
            app::guarded(this, &TF_RSumarioInventarioFisico::bPsqInventarioClick, bPsqInventario));
    connect(
        Btn_TabelaPreco, &QToolButton::clicked, this,
        app::guarded(this, &TF_RSumarioInventarioFisico::Btn_TabelaPrecoClick, Btn_TabelaPreco));
    // The handler runs when an item is chosen: a click on the item already
    // chosen (or Space on it) chooses nothing.
    connect(m_items, &QButtonGroup::idToggled, this,
            [this, click = app::guarded(this, &TF_RSumarioInventarioFisico::RadioGroup1Click,
                                        RadioGroup1)](int, bool checked) {
                // A new choice toggles two buttons, the old one off and the new one on. Reacting
                // only to the one turned on runs the handler once per change.
                if (checked)
                    click();
            });
    // The group is no tab stop. An item that takes the focus makes itself
    // one (an exclusive button does so as it is focused): it is undone at
    // once, so Tab and Enter pass over the group.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // This signal covers the whole application, and now is null when no widget has the focus,
        // so everything outside the group is dropped first.
        if (!now || now->parentWidget() != RadioGroup1)
            return;
        for (QAbstractButton *item : m_items->buttons())
            item->setFocusPolicy(Qt::ClickFocus);
    });
    exitValidator()->setExitHandler(edtInventario, this,
                                    &TF_RSumarioInventarioFisico::edtInventarioExit);
    exitValidator()->setExitHandler(Ed_TabelaPreco, this,
                                    &TF_RSumarioInventarioFisico::Ed_TabelaPrecoExit);
    // Both buttons share one handler, which tells them apart by the sender.
    B_Visualiza->setOnClick(this, &TF_RSumarioInventarioFisico::VisualizaImprime);
    B_Imprime->setOnClick(this, &TF_RSumarioInventarioFisico::VisualizaImprime);
    edtInventario->setFocus();
    FormCreate(this);
}

TF_RSumarioInventarioFisico::~TF_RSumarioInventarioFisico()
{
    // A later form may have taken over the global pointer; it is cleared only if it still points
    // to this one.
    if (F_RSumarioInventarioFisico == this)
        F_RSumarioInventarioFisico = nullptr;
}

int TF_RSumarioInventarioFisico::itemIndex() const
{
    // The group is exclusive and starts with a checked button, so there is an id to return;
    // QButtonGroup gives -1 only when nothing is checked.
    return m_items->checkedId();
}

ValuationBasis TF_RSumarioInventarioFisico::valuationBasis() const
{
    return static_cast<ValuationBasis>(itemIndex());
}

void TF_RSumarioInventarioFisico::setItemIndex(int index)
{
    // An index without a button is ignored. Otherwise this acts like a user's choice: idToggled
    // fires and RadioGroup1Click runs, unless the item was already checked.
    if (QAbstractButton *item = m_items->button(index))
        item->setChecked(true);
}

bool TF_RSumarioInventarioFisico::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses on the two edits are handled below and do not go to the base class; everything
    // else does.
    if (event->type() != QEvent::KeyPress ||
        (watched != edtInventario && watched != Ed_TabelaPreco))
        return TF_Print_Form5::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The handlers get the key by reference and set it to 0 to say that it is used up. The filter
    // then returns true and the edit never sees it.
    int code = key->key();
    bool consumed = false;
    app::guard(watched, [&] {
        if (watched == edtInventario) {
            // Runs before the character check, so a key used here, such as F3, does not go on to
            // edtInventarioKeyPress.
            edtInventarioKeyDown(watched, code, key->modifiers());
            if (code == 0) {
                consumed = true;
                return;
            }
            // Characters only: navigation and editing keys carry no text.
            const QString text = key->text();
            // "5" passes and stays as it is; "a" comes back as a null character and is swallowed.
            // Backspace carries a control character, which is not printable, so it goes straight
            // to the edit.
            if (text.size() == 1 && text.front().isPrint()) {
                QChar ch = text.front();
                edtInventarioKeyPress(watched, ch);
                consumed = ch.isNull();
            }
        } else {
            Ed_TabelaPrecoKeyDown(watched, code, key->modifiers());
            consumed = code == 0;
        }
    });
    return consumed;
}

void TF_RSumarioInventarioFisico::edtInventarioKeyPress(QObject *, QChar &Key)
{
    // Only digits get through, so a minus sign or a decimal separator cannot be typed. The null
    // character is the signal eventFilter() looks for.
    if (!((Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QChar(8)))
        Key = QChar();
}

void TF_RSumarioInventarioFisico::edtInventarioKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // F3 stands in for the button and does nothing while that is disabled or hidden. The key is
    // marked as used before the search opens.
    if (Key == Qt::Key_F3 && bPsqInventario->isEnabled() && bPsqInventario->isVisible()) {
        Key = 0;
        bPsqInventarioClick(nullptr);
    }
}

void TF_RSumarioInventarioFisico::edtInventarioExit(QObject *)
{
    // An empty field becomes "0", which toNumber() accepts, so leaving the field blank raises no
    // error.
    if (edtInventario->text().trimmed().isEmpty())
        edtInventario->setText(QStringLiteral("0"));
    // Closed before the text is converted: if toNumber() throws, no row of the previous inventory
    // is still held.
    Q_Inventario->close();
    Relatorio->abreInventario(toNumber(edtInventario->text().trimmed()));
    lblAlmoxarifado->setText(Q_Inventario->fieldByName(QStringLiteral("almoxarifado")).asString());
    lblData->setText(Q_Inventario->fieldByName(QStringLiteral("data")).asString());
    // A label does not resize itself to a new text here, as no layout manages it, so a longer name
    // would be cut off.
    lblAlmoxarifado->adjustSize();
    lblData->adjustSize();
}

void TF_RSumarioInventarioFisico::bPsqInventarioClick(QObject *)
{
    edtInventario->setFocus();
    const QVariant chosen = F_PesquisaGlobal5->Open(
        QStringLiteral("Select /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", "
                       "CODIGO_ALMOXARIFADO \"Código Almoxarifado\"   from Korva_Pcp.Inventario I  "
                       "order by DATA desc"),
        2, 1, 1, pgWordSearch, QString());
    // A null means that nothing was chosen, and the field and labels stay as they were.
    if (chosen.isNull())
        return;
    edtInventario->setText(textOf(chosen));
    // setText() does not count as leaving the field, so the handler is called directly to load the
    // inventory and its labels.
    edtInventarioExit(edtInventario);
}

void TF_RSumarioInventarioFisico::RadioGroup1Click(QObject *)
{
    // Any basis but the price table empties the field as well as hiding it, so coming back to the
    // price table starts from the default again.
    if (valuationBasis() != ValuationBasis::StockPriceTable) {
        Ed_TabelaPreco->clear();
        Ed_TabelaPreco->hide();
        Btn_TabelaPreco->hide();
        L_DescricaoTabela->hide();
        return;
    }
    Ed_TabelaPreco->show();
    Btn_TabelaPreco->show();
    L_DescricaoTabela->show();
    // The price table's fields are already visible at this point; only the search for a default
    // table is left out.
    if (edtInventario->text().isEmpty()) {
        app::showWarning(QStringLiteral("Atenção! Selecione o inventário!"), this);
        return;
    }
    // The company of the inventory held by Q_Inventario. Without a held row
    // (an inventory number with no inventory) there is no company and so no
    // default table: the lookups below find nothing and the label shows
    // "<Nenhuma>".
    QString empresa;
    // isActive() is tested first, so a query that is not open is not asked for its rows.
    if (Q_Inventario->isActive() && !Q_Inventario->isEmpty())
        empresa = Q_Inventario->fieldByName(QStringLiteral("codigo_empresa")).asString();
    nSeq_TabelaPreco = SumarioInventarioRelatorio::sequencialTabelaPadrao(empresa);
    // Only an empty field receives the default table's number. The exit handler then looks that
    // number up and sets the description and nSeq_TabelaPreco, just as if it had been typed.
    if (Ed_TabelaPreco->text().isEmpty()) {
        Ed_TabelaPreco->setText(textOf(SumarioInventarioRelatorio::numeroTabela(nSeq_TabelaPreco)));
        Ed_TabelaPrecoExit(Ed_TabelaPreco);
    }
}

void TF_RSumarioInventarioFisico::Ed_TabelaPrecoKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // No check of the button is made, unlike for the inventory: this edit and its button are shown
    // and hidden together.
    if (Key == Qt::Key_F3) {
        Key = 0;
        Btn_TabelaPrecoClick(Btn_TabelaPreco);
    }
}

void TF_RSumarioInventarioFisico::Btn_TabelaPrecoClick(QObject *)
{
    // The field takes the focus before the search opens, so the user is in it afterwards, whether
    // or not a table was chosen.
    Ed_TabelaPreco->setFocus();
    const QVariant chosen = F_PesquisaGlobal5->Open(
        QStringLiteral("SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao "
                       "\"Descrição\" FROM korva_ven.tabela_preco where cancelado = 0"),
        1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull())
        return;
    Ed_TabelaPreco->setText(textOf(chosen));
    Ed_TabelaPrecoExit(Ed_TabelaPreco);
}

void TF_RSumarioInventarioFisico::Ed_TabelaPrecoExit(QObject *)
{
    // The field may be left empty; 0.0 then stands for no table. VisualizaImprime refuses the
    // empty field later if the basis needs one.
    if (Ed_TabelaPreco->text().isEmpty()) {
        L_DescricaoTabela->setText(QStringLiteral("<Nenhuma>"));
        nSeq_TabelaPreco = 0.0;
        return;
    }
    const SumarioInventarioRelatorio::TabelaPreco tabela =
        SumarioInventarioRelatorio::tabelaPreco(Ed_TabelaPreco->text());
    // Filled in before the table is checked, so the description found is already on the form when
    // the error message appears.
    L_DescricaoTabela->setText(textOf(tabela.descricao));
    nSeq_TabelaPreco = tabela.sequencial;
    if (tabela.emUso())
        return;
    app::showError(QStringLiteral("Tabela de Preço não cadastrada ou está cancelada!"), this);
    // The refused number and its sequencial are both removed before abort(), so a later run cannot
    // use them, and the focus is back in the field for another try.
    Ed_TabelaPreco->clear();
    nSeq_TabelaPreco = 0.0;
    Ed_TabelaPreco->setFocus();
    app::abort();
}

void TF_RSumarioInventarioFisico::VisualizaImprime(QObject *sender)
{
    // Both checks come before any query is opened, so a refused request leaves the report
    // untouched.
    if (edtInventario->text().trimmed().isEmpty()) {
        app::dialogs().messageBox(this, kAdvertencia,
                                  QStringLiteral("Informe o inventário para poder continuar!"),
                                  app::Dialogs::Icon::Warning, app::Dialogs::Ok, app::Dialogs::Ok);
        app::abort();
    }
    if (valuationBasis() == ValuationBasis::StockPriceTable && Ed_TabelaPreco->text().isEmpty()) {
        app::dialogs().messageBox(this, kAdvertencia, QStringLiteral("Informe a Tabela de Preço!"),
                                  app::Dialogs::Icon::Warning, app::Dialogs::Ok, app::Dialogs::Ok);
        app::abort();
    }
    // Pasted text has not gone through the key filter, so the conversion can still throw here,
    // also before the report is opened.
    const double inventario = toNumber(edtInventario->text().trimmed());
    // A null and 0.0 both mean that no table was looked up.
    const double sequencial = nSeq_TabelaPreco.isNull() ? 0.0 : nSeq_TabelaPreco.toDouble();
    // The basis is used twice, to open the data and to choose the layout, and both must get the
    // same one.
    Relatorio->abreRelatorio(inventario, valuationBasis(), sequencial);
    report::Report *relatorio = Relatorio->layout(valuationBasis());

    if (sender == B_Imprime) {
        relatorio->setDeviceType(report::Report::DeviceType::Printer);
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(relatorio->documentName());
        // Cancelling the printer setup ends the run without printing.
        if (!app::dialogs().printSetup(this, printer))
            return;
        relatorio->print(printer);
        return;
    }

    relatorio->setDeviceType(report::Report::DeviceType::Screen);
    // The report query closes after the preview, also when it fails; the
    // window is released before that.
    const auto closeRelatorio = qScopeGuard([this] { Q_Relatorio->close(); });
    app::OwnedWindow<TF_Preview> preview(this);
    F_Preview = preview.get();
    // Taken once and copied into the save handler, so a workbook saved from the preview has the
    // choices this run was made with. The table goes in by its typed number, not its sequencial,
    // and is empty for the other bases.
    const SumarioPlanilha::Pedido pedido{
        valuationBasis(),
        valuationBasis() == ValuationBasis::StockPriceTable ? Ed_TabelaPreco->text() : QString(),
        cbCaixas->isChecked()};
    // The 'f' format without decimals writes inventory 1234567 as
    // "Sumario_Inventario_1234567.xlsx"; the default format could put an exponent in the name.
    ofereceSalvarPlanilha(*preview.get(),
                          QStringLiteral("Sumario_Inventario_%1.xlsx").arg(inventario, 0, 'f', 0),
                          [this, pedido](const QString &caminho) {
                              // Writes from the report opened above. Q_Relatorio is closed only
                              // when this function ends, after the preview has been released.
                              SumarioPlanilha::grava(*Relatorio, pedido, caminho);
                          });
    preview->Execute(relatorio);
}
