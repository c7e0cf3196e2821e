#include "keypreview_p.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

KeyPreview::KeyPreview(QWidget *form, Handler handler)
    : QObject(form), m_form(form), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    if (target->window() != m_form)
        return false;
    // An unhandled key travels up the parent chain and passes this filter
    // again for every parent: look at it once, on its way to its first
    // receiver (the focused control, or the form when nothing has the focus).
    QWidget *first = m_form->focusWidget() ? m_form->focusWidget() : m_form;
    if (target != first)
        return false;
    return m_handler(static_cast<QKeyEvent *>(event));
}
