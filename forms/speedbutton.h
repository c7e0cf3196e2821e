#pragma once

#include <QToolButton>
#include <functional>

// A toolbar button of the library's forms: flat, glyph above a bold navy
// caption (grey while disabled), never taking the focus (clicking it leaves
// the focused control where it is). Its click runs the handler bound to it at
// that moment, through the library's event guard, with the button as sender;
// rebinding the handler changes what a click, Click() and the caption's
// accelerator do.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject *sender)>;

    explicit SpeedButton(QWidget *parent = nullptr);

    // The designed size; a button grows beyond it only as far as its glyph
    // and caption need.
    static constexpr int DesignWidth = 65;
    static constexpr int DesignHeight = 26;
    // Space between the button's edges and its glyph and caption, and
    // between the glyph and the caption below it.
    static constexpr int EdgeMargin = 2;
    static constexpr int SideMargin = 3;
    static constexpr int GlyphGap = 1;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    NotifyEvent onClick() const { return m_onClick; }
    void setOnClick(NotifyEvent handler) { m_onClick = std::move(handler); }
    template <class Receiver>
    void setOnClick(Receiver *receiver, void (Receiver::*handler)(QObject *sender))
    {
        m_onClick = [receiver, handler](QObject *sender) { (receiver->*handler)(sender); };
    }

    // Runs the bound handler as a click would.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool glyphAboveCaption() const;
    // The glyph above the caption, without margins.
    QSize contentSize() const;

    NotifyEvent m_onClick;
};
