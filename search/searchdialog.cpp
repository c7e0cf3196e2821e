/*
 * Provides the frame shared by search dialogs: a toolbar with OK and Cancel, key handling and
 * hooks for derived dialogs. Once watchKeys has been called, a key press in the dialog goes first
 * to the router, then to controlKeyDown, and reaches the control itself if neither uses it.
 * FormShow is the hook for work at display time.
 */
#include "search/searchdialog.h"

#include "app/formlook.h"
#include "app/guard.h"
#include "db/query.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace search {

SearchDialog::SearchDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Pesquisa "));
    setFont(app::windowFont());

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    // 37 high, or as high as its buttons' glyphs and captions need.
    Panel_ToolBar->setMinimumHeight(37);
    Panel_ToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    app::setWhiteBackground(Panel_ToolBar);
    Panel_ToolBar->setFrameShape(QFrame::NoFrame);
    Panel_ToolBar->setStyleSheet(
        QStringLiteral("#Panel_ToolBar { border-bottom: 1px solid gray; background: white; }"));
    m_toolbar = new QHBoxLayout(Panel_ToolBar);
    m_toolbar->setContentsMargins(2, 0, 2, 1);
    m_toolbar->setSpacing(0);
    // This stretch stays the last item of the bar; buttons and dividers are inserted before it and
    // so line up on the left.
    m_toolbar->addStretch();

    B_OK = addToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"),
                         style()->standardIcon(QStyle::SP_DialogOkButton));
    B_Cancela = addToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                              style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(B_OK, &QToolButton::clicked, this, app::guarded(this, &SearchDialog::B_OKClick, B_OK));
    connect(B_Cancela, &QToolButton::clicked, this,
            app::guarded(this, &SearchDialog::B_CancelaClick, B_Cancela));
}

QToolButton *SearchDialog::makeFlatButton(QWidget *parent, const QString &name,
                                          const QString &caption, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(icon);
    app::setToolbarButtonLook(button);
    return button;
}

QToolButton *SearchDialog::addToolButton(const QString &name, const QString &caption,
                                         const QIcon &icon)
{
    QToolButton *button = makeFlatButton(Panel_ToolBar, name, caption, icon);
    button->setMinimumWidth(60);
    // count() - 1 is the position of the stretch. With the stretch alone the count is 1 and the
    // button goes to 0; the next one finds 2 and goes to 1.
    m_toolbar->insertWidget(m_toolbar->count() - 1, button);
    return button;
}

void SearchDialog::addToolDivider()
{
    auto *divider = new QFrame(Panel_ToolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_toolbar->insertWidget(m_toolbar->count() - 1, divider);
}

void SearchDialog::B_OKClick(QObject *)
{
    accept();
}

void SearchDialog::B_CancelaClick(QObject *)
{
    reject();
}

// Forwards to the button's handler, so both routes close the dialog in the same way.
void SearchDialog::OK1Click(QObject *sender)
{
    B_OKClick(sender);
}

void SearchDialog::Cancela1Click(QObject *sender)
{
    B_CancelaClick(sender);
}

// Covers the widgets that exist at the time of the call, at any depth, so it belongs after the
// dialog has built its controls. Calling it again is harmless: Qt does not install the same filter
// twice on an object.
void SearchDialog::watchKeys()
{
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

// Hook for a derived dialog's own keys. Returning true or setting the key to 0 keeps the key from
// the control; this default uses none.
bool SearchDialog::controlKeyDown(QObject *, int &, Qt::KeyboardModifiers)
{
    return false;
}

void SearchDialog::FormShow(QObject *) {}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The widget test also makes the cast to QWidget below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    auto *control = static_cast<QWidget *>(watched);
    if (control->window() != this)
        return false; // an open context menu or drop-down list keeps its keys
    // A key taken by the router does not reach controlKeyDown.
    if (m_router.route(control, keyEvent))
        return true;
    int key = keyEvent->key();
    bool used = false;
    app::guard(control, [&] { used = controlKeyDown(control, key, keyEvent->modifiers()); });
    return used || key == 0;
}

void SearchDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter and Esc mean what the menus say, nothing more.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // QDialog would close on Esc and press the default button on Enter; ignoring the event
        // here keeps both from happening.
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void SearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not run FormShow again. Each show made by the program does run it.
    if (!event->spontaneous())
        app::guard(this, [&] { FormShow(this); });
}

} // namespace search
