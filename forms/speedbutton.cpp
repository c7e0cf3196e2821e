#include "forms/speedbutton.h"

#include "app/formlook.h"
#include "app/guard.h"

#include <QPalette>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <algorithm>

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    app::setToolbarButtonLook(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QToolButton::clicked, this, &SpeedButton::Click);
}

bool SpeedButton::glyphAboveCaption() const
{
    return toolButtonStyle() == Qt::ToolButtonTextUnderIcon && !icon().isNull() &&
           !text().isEmpty();
}

QSize SpeedButton::contentSize() const
{
    const QSize caption = fontMetrics().size(Qt::TextShowMnemonic, text());
    return QSize(std::max(iconSize().width(), caption.width()),
                 iconSize().height() + GlyphGap + fontMetrics().height());
}

QSize SpeedButton::sizeHint() const
{
    // 65 x 26 where the glyph and the caption fit in it; larger where they do
    // not, so neither is ever cut or squeezed.
    const QSize needed = glyphAboveCaption() ? contentSize() + QSize(2 * SideMargin, 2 * EdgeMargin)
                                             : QToolButton::sizeHint();
    return needed.expandedTo(QSize(DesignWidth, DesignHeight));
}

QSize SpeedButton::minimumSizeHint() const
{
    return sizeHint();
}

void SpeedButton::paintEvent(QPaintEvent *event)
{
    if (!glyphAboveCaption()) {
        QToolButton::paintEvent(event);
        return;
    }
    // The style's panel (raised under the mouse, sunk when pressed), then the
    // glyph at its own size with the caption right below it, the two centred
    // together: the style's own layout leaves so much room above and below
    // that a 26-high button cuts the caption and squeezes the glyph.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QSize content = contentSize();
    const int shift = isDown() ? 1 : 0;
    const int top = (height() - content.height()) / 2 + shift;
    const QIcon::Mode mode = !isEnabled()   ? QIcon::Disabled
                             : underMouse() ? QIcon::Active
                                            : QIcon::Normal;
    const QRect glyphRect(QPoint((width() - iconSize().width()) / 2 + shift, top), iconSize());
    painter.drawPixmap(glyphRect, icon().pixmap(iconSize(), devicePixelRatio(), mode));

    const QRect captionRect(SideMargin + shift, glyphRect.bottom() + 1 + GlyphGap,
                            width() - 2 * SideMargin, fontMetrics().height());
    int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    painter.drawItemText(captionRect, flags, palette(), isEnabled(), text(), QPalette::ButtonText);
}

void SpeedButton::Click()
{
    if (!m_onClick)
        return;
    const NotifyEvent handler = m_onClick; // the handler may rebind the button
    app::guard(this, [&] { handler(this); });
}
