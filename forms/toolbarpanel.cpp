/*
 * Lays out a strip of buttons along the top of a form and keeps it as wide as that form and as
 * tall as its tallest button needs. Two event filters drive it: a resize of the form sets a new
 * width, and a layout request from ToolBar1 has the height worked out again. Either change reaches
 * resizeEvent, which places the three child widgets by hand.
 */
#include "forms/toolbarpanel.h"

#include "app/formlook.h"
#include "forms/speedbutton.h"
#include "formstyle_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPalette>
#include <QResizeEvent>
#include <algorithm>

namespace {

// At the normal height the strip covers rows 0 to 4, the button row 5 to 34 and the bevel 34 to
// 36. The bevel thus shares row 34 with the buttons and must be raised above them.
constexpr int PanelHeight = 37;
constexpr int StripHeight = 5;
constexpr int ToolBarHeight = 30;
constexpr int BevelHeight = 3;
constexpr int ButtonMargin = 2; // above and below the buttons in ToolBar1

} // namespace

ToolBarPanel::ToolBarPanel(QWidget *form)
    : QFrame(form), Bevel_Panel(new QFrame(this)), Panel_TopToolBar(new QFrame(this)),
      ToolBar1(new QWidget(this)), m_buttons(new QHBoxLayout(ToolBar1))
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setFrameShape(QFrame::NoFrame);
    app::setWhiteBackground(this);

    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFrameShape(QFrame::NoFrame);
    app::setWhiteBackground(Panel_TopToolBar);

    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    app::setWhiteBackground(ToolBar1);
    m_buttons->setContentsMargins(0, 2, 0, 2);
    m_buttons->setSpacing(0);
    // This stretch stays the last item and pushes the buttons to the left; addToToolBar relies on
    // it being there.
    m_buttons->addStretch(1);

    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setLineWidth(1);
    Bevel_Panel->raise();

    setGeometry(0, 0, form->width(), PanelHeight);
    form->installEventFilter(this);
    ToolBar1->installEventFilter(this);
}

int ToolBarPanel::toolBarHeight() const
{
    int buttons = 0;
    for (int i = 0; i < m_buttons->count(); ++i) {
        // The stretch item has no widget and is skipped. A button hinting 34 gives 34 + 2 * 2 = 38
        // here, and panelHeight() then returns 37 - 30 + 38 = 45.
        if (QWidget *control = m_buttons->itemAt(i)->widget())
            buttons = std::max(buttons, control->sizeHint().height());
    }
    return std::max(ToolBarHeight, buttons + 2 * ButtonMargin);
}

int ToolBarPanel::panelHeight() const
{
    return PanelHeight - ToolBarHeight + toolBarHeight();
}

void ToolBarPanel::fitButtons()
{
    const int height = panelHeight();
    // Resizing only on a real difference keeps the layout requests that follow a resize from going
    // round in circles.
    if (height != this->height())
        resize(width(), height);
}

void ToolBarPanel::addToToolBar(QWidget *control)
{
    control->setParent(ToolBar1);
    // Index count() - 1 is the place just before the stretch, so controls line up in the order
    // they are added.
    m_buttons->insertWidget(m_buttons->count() - 1, control);
    Bevel_Panel->raise();
    fitButtons();
}

QWidget *ToolBarPanel::addDivider(const QString &name)
{
    auto *divider = new QFrame;
    divider->setObjectName(name);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    divider->setFixedSize(8, 26);
    addToToolBar(divider);
    return divider;
}

bool ToolBarPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The width comes from the event, the height from the buttons. The events are only observed
    // and still reach their targets through the base call below.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(0, 0, static_cast<QResizeEvent *>(event)->size().width(), panelHeight());
    else if (watched == ToolBar1 && event->type() == QEvent::LayoutRequest)
        fitButtons();
    return QFrame::eventFilter(watched, event);
}

void ToolBarPanel::resizeEvent(QResizeEvent *event)
{
    const int width = event->size().width();
    const int height = event->size().height();
    Panel_TopToolBar->setGeometry(0, 0, width, StripHeight);
    // The button row gets all but the fixed 7 pixels, so extra panel height goes to the buttons.
    ToolBar1->setGeometry(0, StripHeight, width, height - (PanelHeight - ToolBarHeight));
    Bevel_Panel->setGeometry(0, height - BevelHeight, width, BevelHeight);
    QFrame::resizeEvent(event);
}

SpeedButton *ToolBarPanel::addButton(const char *name, const QString &caption, const QString &hint,
                                     const char *glyph)
{
    auto *button = new SpeedButton;
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setIcon(forms::glyph(QLatin1String(glyph)));
    addToToolBar(button);
    return button;
}
