/*
 * Builds the report preview dialog in code and turns its buttons, menu items and keys into calls
 * on the embedded ReportViewer. The constructor makes the toolbar, then the viewer, the status
 * strip and the menu, and connects the handlers last, when the objects they use exist. Execute()
 * hands over the report and runs the dialog modally; showing it clears Executed, and the first
 * entry into the page box afterwards renders the report. Navigation runs one way: handlers tell
 * the viewer where to go, and its pageChanged and statusChanged signals bring the page box and the
 * status text up to date.
 */
#include "forms/u_preview.h"

#include "app/formerror.h"
#include "app/formlook.h"
#include "app/guard.h"
#include "numedit_p.h"
#include "report/report.h"
#include "reportviewer_p.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE declares a function with external
// linkage, which does not work from within a namespace.
static void initPreviewResources()
{
    Q_INIT_RESOURCE(preview);
}

TF_Preview *F_Preview = nullptr;

namespace {

// The page box and its group as designed; the box grows from there.
constexpr int PageBoxWidth = 34;
// Includes the 34 of the page box. Four buttons of 25, the box, four gaps of 2 and side margins of
// 3 make 148; the rest is left for the frame. FitPageBox() relies on this pairing, so changing one
// width means checking the other.
constexpr int PagingGroupWidth = 155;
// The box holds five figures at least, so a page can be typed while the
// later pages are still being calculated.
constexpr int LeastPageNumberHeld = 99999;

// The role has to be the one the widget paints its text with: ButtonText for the tool buttons,
// WindowText for the group captions.
void setNavy(QWidget *widget, QPalette::ColorRole role)
{
    app::setTextColor(widget, role, app::navy());
}

// The glyph is a file name without its suffix inside the preview resource, so
// initPreviewResources() has to run before the first call. Without a focus policy a click leaves
// the keyboard where it was, so the page box goes on receiving the navigation keys.
QToolButton *speedButton(QWidget *parent, const QString &name, const QString &glyph,
                         const QString &hint, const QSize &size)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(QStringLiteral(":/preview/previewglyphs/%1.svg").arg(glyph)));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(size);
    return button;
}

// The size is fixed, so the layout inside cannot widen the group; FitPageBox() has to set the
// width of Panel2 itself when the page box grows.
QFrame *group(QWidget *parent, const QString &name, const QSize &size)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setFixedSize(size);
    return frame;
}

QLabel *groupLabel(QWidget *parent, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    // Inside the toolbar the label would take the toolbar's text role
    // (ButtonText); the caption is a window text, in navy.
    label->setForegroundRole(QPalette::WindowText);
    setNavy(label, QPalette::WindowText);
    return label;
}

} // namespace

// The order matters. FitPageBox() uses the page box and Panel2 from CreateToolBar() as well as the
// viewer, so it follows both. ConnectHandlers() comes last because it takes the address of widgets
// and menu actions made above it, and so that nothing set up here runs a handler early.
TF_Preview::TF_Preview(QWidget *owner) : QDialog(owner)
{
    initPreviewResources();
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setFont(app::windowFont());
    resize(979, 692);
    F_Preview = this;

    CreateToolBar();

    ppViewer1 = new ReportViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    ppViewer1->setMargin(30);
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    FitPageBox();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(app::boldWindowFont());
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);
    auto *statusLayout = new QHBoxLayout(Panel1);
    statusLayout->setContentsMargins(2, 0, 2, 0);
    statusLayout->addWidget(L_Status);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(line);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds the action to the window as well as to the menu. A popup menu that is not open does not
    // serve its actions' shortcuts, so without the second step Ctrl+P, Ctrl+G and the others would
    // do nothing.
    const auto item = [this](const QString &name, const QString &caption,
                             const QKeySequence &shortcut) {
        QAction *action = PopupMenu1->addAction(caption);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        addAction(action);
        return action;
    };
    Imprime1 = item(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                    QKeySequence(Qt::CTRL | Qt::Key_P));
    Planilha1 = item(QStringLiteral("Planilha1"), QString(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Qt also disables an action while it is hidden, so Ctrl+S stays without effect until
    // setSaveWorkbook() shows the item.
    Planilha1->setVisible(false);
    N1 = PopupMenu1->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = item(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                        QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 =
        item(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    N3 = PopupMenu1->addSeparator();
    N3->setObjectName(QStringLiteral("N3"));
    // As a shortcut, Esc is taken before the dialog's own key handling sees it, so it closes the
    // window by way of B_Sair.
    Sair1 = item(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));
    setContextMenuPolicy(Qt::CustomContextMenu);
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);

    setTabOrder(NumEdit1, AdrockComboBox1);
    // The window is not visible yet, so the focus arrives only once it is shown and active. By
    // then the handlers are connected, and that first entry starts the rendering.
    NumEdit1->setFocus();
    ConnectHandlers();
}

TF_Preview::~TF_Preview()
{
    // A newer window may have taken over the pointer. With A created before B, destroying A leaves
    // it at B; destroying B sets it to null, not back to A.
    if (F_Preview == this)
        F_Preview = nullptr;
}

// Creates the controls only; their signals are connected later in ConnectHandlers(). The resources
// must be initialised already, since the button glyphs are loaded here.
void TF_Preview::CreateToolBar()
{
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    ToolBar1->setMovable(false);

    const QSize bigButton(65, 50);
    B_Sair = speedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("exit"),
                         QStringLiteral("Fechar a janela"), bigButton);
    B_Sair->setText(QStringLiteral("&Sair"));
    B_Imprime = speedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("print"),
                            QStringLiteral("Imprimir o relatório"), bigButton);
    B_Imprime->setText(QStringLiteral("&Imprime"));
    B_Planilha = speedButton(ToolBar1, QStringLiteral("B_Planilha"), QStringLiteral("workbook"),
                             QString(), bigButton);
    for (QToolButton *button : {B_Sair, B_Imprime, B_Planilha}) {
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setFont(app::boldWindowFont());
        setNavy(button, QPalette::ButtonText);
    }
    // An empty widget that keeps a gap of 8 between the large buttons and the groups.
    ToolButton7 = new QWidget(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFixedWidth(8);

    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedSize(543, 50);

    Panel2 = group(Panel4, QStringLiteral("Panel2"), QSize(PagingGroupWidth, 49));
    Label2 = groupLabel(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    const QSize smallButton(25, 25);
    SpeedButton3 = speedButton(Panel2, QStringLiteral("SpeedButton3"), QStringLiteral("first"),
                               QStringLiteral("Primeira página"), smallButton);
    SpeedButton4 = speedButton(Panel2, QStringLiteral("SpeedButton4"), QStringLiteral("prior"),
                               QStringLiteral("Página anterior"), smallButton);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setFixedSize(PageBoxWidth, 24);
    NumEdit1->SetAlignment(TNumEdit::TAlignment::Center);
    // Page numbers are whole; NumEdit1Exit() still checks the value before using it.
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    // The page box's figures are larger than the window font.
    QFont pageFont = app::boldWindowFont();
    pageFont.setPixelSize(13);
    NumEdit1->setFont(pageFont);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    SpeedButton5 = speedButton(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("next"),
                               QStringLiteral("Próxima página"), smallButton);
    SpeedButton6 = speedButton(Panel2, QStringLiteral("SpeedButton6"), QStringLiteral("last"),
                               QStringLiteral("Última página"), smallButton);
    auto *paging = new QHBoxLayout;
    paging->setSpacing(2);
    for (QWidget *widget : std::initializer_list<QWidget *>{SpeedButton3, SpeedButton4, NumEdit1,
                                                            SpeedButton5, SpeedButton6})
        paging->addWidget(widget);
    auto *pagingGroup = new QVBoxLayout(Panel2);
    pagingGroup->setContentsMargins(3, 1, 3, 1);
    pagingGroup->setSpacing(0);
    pagingGroup->addWidget(Label2);
    pagingGroup->addLayout(paging);

    Panel3 = group(Panel4, QStringLiteral("Panel3"), QSize(138, 49));
    Label3 = groupLabel(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setFixedWidth(124);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // The captions serve as keys: AdrockComboBox1Change() compares the chosen text with them, so a
    // caption changed here must change there too. The first entry has to stay the page width,
    // which matches the constructor's zoom setting and is what FormShow() selects.
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"),
                               QStringLiteral("Página Inteira"), QStringLiteral("Tamanho Normal"),
                               QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
                               QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    auto *zoomGroup = new QVBoxLayout(Panel3);
    zoomGroup->setContentsMargins(6, 1, 6, 3);
    zoomGroup->setSpacing(0);
    zoomGroup->addWidget(Label3);
    zoomGroup->addWidget(AdrockComboBox1);

    auto *groups = new QHBoxLayout(Panel4);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(2);
    groups->addWidget(Panel2);
    groups->addWidget(Panel3);
    // The groups take 155 + 2 + 138 = 295 of the panel's 543. The stretch holds the other 248,
    // which is the room Panel2 has to grow into before the groups no longer fit.
    groups->addStretch();

    ToolBar1->addWidget(B_Sair);
    ToolBar1->addWidget(B_Imprime);
    // The toolbar shows a widget through its action; hiding the button alone
    // would leave its place.
    ToolBar1->addWidget(B_Planilha)->setVisible(false);
    ToolBar1->addWidget(ToolButton7);
    ToolBar1->addWidget(Panel4);
}

// Qt does not support exceptions leaving a slot, and a handler such as NumEdit1Exit() can throw,
// so the named handlers are connected through app::guarded() or app::guard(). A new handler should
// be connected the same way, with the control it belongs to.
void TF_Preview::ConnectHandlers()
{
    using app::guarded;
    connect(B_Sair, &QToolButton::clicked, this, guarded(this, &TF_Preview::B_SairClick, B_Sair));
    connect(B_Imprime, &QToolButton::clicked, this,
            guarded(this, &TF_Preview::B_ImprimeClick, B_Imprime));
    connect(B_Planilha, &QToolButton::clicked, this,
            guarded(this, &TF_Preview::B_PlanilhaClick, B_Planilha));
    connect(Planilha1, &QAction::triggered, this,
            guarded(this, &TF_Preview::B_PlanilhaClick, Planilha1));
    connect(SpeedButton3, &QToolButton::clicked, this,
            guarded(this, &TF_Preview::SpeedButton3Click, SpeedButton3));
    connect(SpeedButton4, &QToolButton::clicked, this,
            guarded(this, &TF_Preview::SpeedButton4Click, SpeedButton4));
    connect(SpeedButton5, &QToolButton::clicked, this,
            guarded(this, &TF_Preview::SpeedButton5Click, SpeedButton5));
    connect(SpeedButton6, &QToolButton::clicked, this,
            guarded(this, &TF_Preview::SpeedButton6Click, SpeedButton6));
    connect(NumEdit1, &TNumEdit::OnEnter, this,
            guarded(this, &TF_Preview::NumEdit1Enter, NumEdit1));
    connect(NumEdit1, &TNumEdit::OnExit, this, guarded(this, &TF_Preview::NumEdit1Exit, NumEdit1));
    // This signal carries the key and the modifiers, which the handler needs, hence a lambda
    // around app::guard() here.
    connect(NumEdit1, &TNumEdit::OnKeyDown, this, [this](int key, Qt::KeyboardModifiers shift) {
        app::guard(NumEdit1, [&] { NumEdit1KeyDown(NumEdit1, key, shift); });
    });
    connect(ppViewer1, &ReportViewer::pageChanged, this,
            guarded(this, &TF_Preview::ppViewer1PageChange, ppViewer1));
    connect(ppViewer1, &ReportViewer::statusChanged, this,
            guarded(this, &TF_Preview::ppViewer1StatusChange, ppViewer1));
    // The status tells of every page calculated.
    connect(ppViewer1, &ReportViewer::statusChanged, this, [this] { FitPageBox(); });
    // The activated signal comes only from a choice made by the user. Setting the index in
    // FormShow() therefore does not run the handler.
    connect(AdrockComboBox1, &QComboBox::activated, this,
            guarded(this, &TF_Preview::AdrockComboBox1Change, AdrockComboBox1));
    connect(Imprime1, &QAction::triggered, this,
            guarded(this, &TF_Preview::Imprime1Click, Imprime1));
    connect(Irparapgina1, &QAction::triggered, this,
            guarded(this, &TF_Preview::Irparapgina1Click, Irparapgina1));
    connect(Zoom1, &QAction::triggered, this, guarded(this, &TF_Preview::Zoom1Click, Zoom1));
    connect(Sair1, &QAction::triggered, this, guarded(this, &TF_Preview::Sair1Click, Sair1));
    // The position arrives in the coordinates of the widget that was clicked, so each of the two
    // connections captures its own widget for the conversion to screen coordinates.
    const auto popup = [this](QWidget *widget) {
        return [this, widget](const QPoint &position) {
            app::guard(widget, [&] { PopupMenu1->popup(widget->mapToGlobal(position)); });
        };
    };
    connect(this, &QWidget::customContextMenuRequested, this, popup(this));
    connect(ppViewer1, &QWidget::customContextMenuRequested, this, popup(ppViewer1));
}

// The width is worked out afresh on each call, so it can also shrink again, though never below 34.
// If the figures needed 48, the box would become 48 and the group 155 + 48 - 34 = 169. A report of
// 1200 pages is measured as 99999, one of 120000 pages by its own count.
void TF_Preview::FitPageBox()
{
    const int pages = ppViewer1->report() ? ppViewer1->report()->pageCount() : 0;
    const int width = qMax(PageBoxWidth, NumEdit1->WidthToHold(qMax(LeastPageNumberHeld, pages)));
    // Status changes come often while pages are calculated; an unchanged width skips a new layout.
    if (width == NumEdit1->width())
        return;
    NumEdit1->setFixedWidth(width);
    Panel2->setFixedWidth(PagingGroupWidth + width - PageBoxWidth);
}

// Blocks in exec() until the window closes. The report has to live that long, since rendering and
// FitPageBox() use it while the window is open.
void TF_Preview::Execute(report::Report *report)
{
    ppViewer1->setReport(report);
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// An empty function hides the button and the menu item again, so the call can be repeated to
// switch saving on and off.
void TF_Preview::setSaveWorkbook(std::function<void()> save, const QString &caption,
                                 const QString &hint)
{
    m_saveWorkbook = std::move(save);
    const bool shown = bool(m_saveWorkbook);
    B_Planilha->setText(caption);
    B_Planilha->setToolTip(hint);
    // The ampersand marks the button's access key; "&Planilha" becomes "Planilha" in the menu.
    Planilha1->setText(QString(caption).remove(QLatin1Char('&')));
    Planilha1->setVisible(shown);
    // The action that addWidget() returned was not kept, so it is found again through the widget
    // it carries.
    for (QAction *action : ToolBar1->actions())
        if (ToolBar1->widgetForAction(action) == B_Planilha)
            action->setVisible(shown);
}

void TF_Preview::B_PlanilhaClick(QObject *)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_saveWorkbook)
        m_saveWorkbook();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when the minimised window is
    // restored. Treating it as a new showing would reset the zoom box and have the report rendered
    // again.
    if (!event->spontaneous())
        app::guard(this, [this] { FormShow(this); });
}

void TF_Preview::FormShow(QObject *)
{
    // Makes the next entry into the page box render, so a window shown a second time does not keep
    // the earlier pages.
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject *)
{
    // The box is entered many times in one showing, for instance after each zoom choice, but the
    // report is rendered once. The flag is set after render() returns, so a rendering that throws
    // is tried again at the next entry.
    if (!Executed) {
        ppViewer1->render();
        Executed = true;
    }
}

// Runs when the box is left and also on Enter, through NumEdit1KeyDown(). Whether the page exists
// is not checked here; the number goes to the viewer as it is.
void TF_Preview::NumEdit1Exit(QObject *)
{
    // Going through text rejects what is not an int: 12 gives "12" and passes, while 1.5 gives
    // "1.5" and 3000000000 exceeds the int range, so both end in the error and the viewer stays on
    // its page.
    const QString text = QString::number(NumEdit1->Value(), 'g', 15);
    bool ok = false;
    const int pageNo = text.toInt(&ok);
    if (!ok)
        throw app::FormError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    ppViewer1->gotoPage(pageNo);
}

void TF_Preview::NumEdit1KeyDown(QObject *sender, int key, Qt::KeyboardModifiers shift)
{
    // Keys of the numeric pad carry KeypadModifier, which is masked out so that Ctrl+Home works
    // there too. Ctrl+Shift+Home does not count and moves within the page.
    const bool ctrlAlone = (shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // The bottom of the page: the scroll box cannot go further down.
    const int bottom = qMax(0, ppViewer1->verticalRange() - ppViewer1->clientHeight());
    const int vertical = ppViewer1->verticalPosition();
    const int vIncrement = ppViewer1->verticalIncrement();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(sender);
        break;
    case Qt::Key_Down:
        ppViewer1->setVerticalPosition(vertical + vIncrement);
        break;
    case Qt::Key_Up:
        ppViewer1->setVerticalPosition(vertical - vIncrement);
        break;
    case Qt::Key_Right:
        ppViewer1->setHorizontalPosition(ppViewer1->horizontalPosition() +
                                         ppViewer1->horizontalIncrement());
        break;
    case Qt::Key_Left:
        ppViewer1->setHorizontalPosition(ppViewer1->horizontalPosition() -
                                         ppViewer1->horizontalIncrement());
        break;
    case Qt::Key_PageDown:
        // With a range of 1400, a client height of 600 and an increment of 20, the bottom is 800:
        // presses move to 200, 400, 600 and 800, and the next one turns to the top of the
        // following page. A page that fits the window has its bottom at 0, so the first press
        // turns it.
        if (vertical >= bottom) {
            ppViewer1->nextPage();
            ppViewer1->setVerticalPosition(0);
        } else {
            ppViewer1->setVerticalPosition(vertical + 10 * vIncrement);
        }
        break;
    case Qt::Key_PageUp:
        if (vertical == 0) {
            ppViewer1->priorPage();
            // Range and height are read again after the page change, because `bottom` was measured
            // on the page just left.
            ppViewer1->setVerticalPosition(ppViewer1->verticalRange() - ppViewer1->clientHeight());
        } else {
            ppViewer1->setVerticalPosition(vertical - 10 * vIncrement);
        }
        break;
    case Qt::Key_Home:
        if (ctrlAlone)
            ppViewer1->firstPage();
        else
            ppViewer1->setVerticalPosition(0);
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            ppViewer1->lastPage();
        else
            ppViewer1->setVerticalPosition(ppViewer1->verticalRange() - ppViewer1->clientHeight());
        break;
    default:
        break;
    }
}

// Keeps the box in step however the page was changed, by button, key or typed number, and replaces
// whatever stood in it.
void TF_Preview::ppViewer1PageChange(QObject *)
{
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    const QString zoom = AdrockComboBox1->currentText();
    if (zoom == u"Largura da Página")
        ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::PageWidth);
    else if (zoom == u"Página Inteira")
        ppViewer1->setZoomSetting(ReportViewer::ZoomSetting::WholePage);
    else if (zoom == u"Tamanho Normal")
        ppViewer1->setZoomPercentage(100);
    else if (zoom.endsWith(u'%'))
        ppViewer1->setZoomPercentage(zoom.chopped(1).toInt());
    // Gives the keyboard back to the page box, whose key handler does the scrolling; otherwise the
    // arrow keys would go on changing the zoom.
    NumEdit1->setFocus();
}

// This and the next three handlers only move the viewer; the number in the page box follows
// through pageChanged.
void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject *)
{
    // Closing ends the exec() in Execute() but does not delete the window, which stays with its
    // caller.
    close();
}

void TF_Preview::Imprime1Click(QObject *)
{
    // Clicking the button keeps one path for menu, shortcut and mouse, and does nothing while the
    // button is disabled.
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject *)
{
    // Only moves the focus; the jump happens when a number is confirmed with Enter or the box is
    // left.
    NumEdit1->setFocus();
}

void TF_Preview::Zoom1Click(QObject *)
{
    AdrockComboBox1->setFocus();
}

void TF_Preview::Sair1Click(QObject *)
{
    B_Sair->click();
}
