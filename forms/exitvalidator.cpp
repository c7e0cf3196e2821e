/*
 * Runs a field's exit handler when the focus leaves it, and brings the focus back when the handler
 * refuses. The object filters the events of each field that has a handler; a focus-out leads to
 * runExit(), which calls the handler through the guard. leaveActiveControl() takes the same path
 * without waiting for a focus change. All of them share m_busy, which keeps focus changes made
 * during this work from starting another exit.
 */
#include "forms/exitvalidator.h"

#include "app/guard.h"

#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QWidget>

ExitValidator::ExitValidator(QWidget *form) : QObject(form), m_form(form)
{
    setObjectName(QStringLiteral("ExitValidator"));
}

void ExitValidator::setExitHandler(QWidget *control, Handler handler)
{
    if (!handler) {
        m_handlers.remove(control);
        control->removeEventFilter(this);
        return;
    }
    // A field that already has a handler keeps its filter and its destroyed connection; only the
    // handler is exchanged.
    if (!m_handlers.contains(control)) {
        control->installEventFilter(this);
        connect(control, &QObject::destroyed, this,
                [this](QObject *gone) { m_handlers.remove(gone); });
    }
    m_handlers.insert(control, std::move(handler));
}

bool ExitValidator::runExit(QWidget *control)
{
    const auto it = m_handlers.constFind(control);
    if (it == m_handlers.constEnd())
        return true;
    // A copy, since the handler may bind or unbind handlers while it runs, which would invalidate
    // the iterator.
    const Handler handler = it.value();
    bool accepted;
    {
        const QScopedValueRollback<bool> busy(m_busy, true);
        accepted = app::guard(control, [&] { handler(control); });
    }
    if (!accepted)
        refocus(control);
    return accepted;
}

bool ExitValidator::leaveActiveControl()
{
    QWidget *active = m_form->focusWidget();
    if (!active)
        return true;
    if (!runExit(active))
        return false;
    // The handler has already run; without the flag the focus-out sent by clearFocus() would run
    // it a second time.
    const QScopedValueRollback<bool> busy(m_busy, true);
    // The handler may have moved the focus itself, and that choice stands.
    if (m_form->focusWidget() == active)
        active->clearFocus();
    return true;
}

void ExitValidator::refocus(QWidget *control)
{
    const QScopedValueRollback<bool> busy(m_busy, true);
    if (control->isVisible() && control->isEnabled())
        control->setFocus(Qt::OtherFocusReason);
}

bool ExitValidator::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::FocusOut || m_busy)
        return false;
    const auto reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    auto *control = static_cast<QWidget *>(watched);
    // A refusal puts the focus back at once: the field then keeps its focus
    // state and never sees this focus-out.
    return !runExit(control);
}
