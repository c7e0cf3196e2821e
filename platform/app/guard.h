#pragma once

#include <QObject>
#include <functional>

namespace app {

// Runs an event handler so that no exception reaches Qt: the silent abort is
// swallowed, anything else goes to the library's application-wide handler
// (and if that handler itself throws, its error is reported the same way,
// never lost). Returns false when the handler did not complete.
bool guard(QObject *sender, const std::function<void()> &handler);

// Adapts a member handler taking the sender, for explicit connections:
//   connect(B_Sair, &QToolButton::clicked, this, guarded(this, &Form::B_SairClick, B_Sair));
template <class Receiver>
auto guarded(Receiver *receiver, void (Receiver::*handler)(QObject *sender), QObject *sender)
{
    return
        [receiver, handler, sender]() { guard(receiver, [&] { (receiver->*handler)(sender); }); };
}

} // namespace app
