#pragma once

#include <QToolButton>
#include <functional>

// A toolbar button of the library's forms: flat, glyph above a bold navy
// caption, never taking the focus (clicking it leaves the focused control
// where it is). Its click runs the handler bound to it at that moment, through
// the library's event guard, with the button as sender; rebinding the handler
// changes what a click, Click() and the caption's accelerator do.
class SpeedButton : public QToolButton
{
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject *sender)>;

    explicit SpeedButton(QWidget *parent = nullptr);

    NotifyEvent onClick() const { return m_onClick; }
    void setOnClick(NotifyEvent handler) { m_onClick = std::move(handler); }
    template <class Receiver>
    void setOnClick(Receiver *receiver, void (Receiver::*handler)(QObject *sender))
    {
        m_onClick = [receiver, handler](QObject *sender) { (receiver->*handler)(sender); };
    }

    // Runs the bound handler as a click would.
    void Click();

private:
    NotifyEvent m_onClick;
};
