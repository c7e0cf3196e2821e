#include "speedbutton.h"

#include "formstyle.h"
#include "guard.h"

#include <QPalette>

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(12, 12));
    setFixedSize(65, 26);
    setFont(forms::buttonFont());
    QPalette navy = palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(navy);
    connect(this, &QToolButton::clicked, this, &SpeedButton::Click);
}

void SpeedButton::Click()
{
    if (!m_onClick)
        return;
    const NotifyEvent handler = m_onClick; // the handler may rebind the button
    frame::guard(this, [&] { handler(this); });
}
