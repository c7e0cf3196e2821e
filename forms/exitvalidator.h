#pragma once

#include <QHash>
#include <QObject>
#include <QWidget>
#include <functional>

// Exit validation of a form's fields: a handler that runs when the focus
// leaves a field and may refuse to let it go.
//
// A form registers a handler per field:
//
//     exitValidator()->setExitHandler(edtInventario, this, &Form::edtInventarioExit);
//
// The handler `void edtInventarioExit(QObject *sender)` (sender: the field)
// runs through the library's event guard whenever the focus moves from the
// field to another control of the form (Tab, Enter, a click on another field)
// and whenever the form clears its active control (leaveActiveControl()).
// Switching to another window or opening a menu or message box is no exit.
//
// To refuse the exit the handler tells the user why, empties the field if it
// should, and ends with the silent abort (app::abort()); an error it throws
// goes to the application-wide handler and refuses the exit as well. Either
// way the focus returns to the field.
//
// Speed buttons never take the focus, so clicking one leaves the field
// focused and runs no exit by itself. A button whose action needs the field
// left and valid first calls leaveActiveControl() and stops when it returns
// false; the print form's report buttons and the consultation forms' search
// button do so.
class ExitValidator : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(QObject *sender)>;

    explicit ExitValidator(QWidget *form);

    // Binds `handler` to the exit of `control`; an empty handler unbinds it.
    void setExitHandler(QWidget *control, Handler handler);
    template <class Receiver>
    void setExitHandler(QWidget *control, Receiver *receiver,
                        void (Receiver::*handler)(QObject *sender))
    {
        setExitHandler(control,
                       [receiver, handler](QObject *sender) { (receiver->*handler)(sender); });
    }
    bool hasExitHandler(QWidget *control) const { return m_handlers.contains(control); }

    // Runs the exit handler of `control` now (nothing to run counts as
    // success). When it refuses, the focus goes back to `control`.
    bool runExit(QWidget *control);

    // Clears the form's active control: the focused control's exit handler
    // runs and, when it accepts, no control keeps the focus. Returns false,
    // leaving the focus in the control, when the handler refused.
    bool leaveActiveControl();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refocus(QWidget *control);

    QWidget *m_form;
    QHash<QObject *, Handler> m_handlers;
    bool m_busy = false;
};
