#pragma once

#include "app/libraryapplication.h"

#include <QPointer>
#include <utility>

namespace app {

// A window made for one call: created owned by the library's application
// object and freed when this goes out of scope, on every way out.
template <class Window> class OwnedWindow
{
public:
    template <class... Args>
    explicit OwnedWindow(Args &&...args) : m_window(new Window(std::forward<Args>(args)...))
    {
        LibraryApplication::instance().own(m_window);
    }
    ~OwnedWindow()
    {
        if (m_window)
            LibraryApplication::instance().release(m_window);
    }
    OwnedWindow(const OwnedWindow &) = delete;
    OwnedWindow &operator=(const OwnedWindow &) = delete;

    Window *get() const { return m_window; }
    Window *operator->() const { return m_window; }

private:
    QPointer<Window> m_window;
};

} // namespace app
