/*
 * Applies the shared fonts and colours to widgets by changing copies of their font and palette and
 * setting them back, so the roles not touched keep their values.
 */
#include "app/formlook.h"

#include <QLabel>
#include <QToolButton>

namespace app {

QFont boldWindowFont()
{
    QFont font = windowFont();
    font.setBold(true);
    return font;
}

QColor navy()
{
    return QColor(0, 0, 128);
}

void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    // The Disabled group is left alone, which is what lets a disabled widget keep its grey text.
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
    widget->setPalette(palette);
}

void setToolbarButtonLook(QToolButton *button)
{
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    button->setFont(boldWindowFont());
    setTextColor(button, QPalette::ButtonText, navy());
    setTextColor(button, QPalette::WindowText, navy());
}

void setValueLabelLook(QLabel *label)
{
    label->setFont(boldWindowFont());
    setTextColor(label, QPalette::WindowText, navy());
}

void setWhiteBackground(QWidget *widget)
{
    QPalette white = widget->palette();
    // Without a colour group this sets all of them, so the background stays white when the widget
    // is disabled.
    white.setColor(QPalette::Window, Qt::white);
    widget->setPalette(white);
    // A child widget does not paint its Window colour by default, so the palette alone would not
    // show.
    widget->setAutoFillBackground(true);
}

} // namespace app
