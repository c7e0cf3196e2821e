#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QApplication;

namespace app {

// The library's own application object. Qt allows one QApplication per
// process and the host owns it; this object stands beside it: it makes the
// QApplication only when the host has none, owns the library's long-lived
// windows, carries the application-wide exception handler, and frees windows
// made for one call.
class LibraryApplication
{
public:
    using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;

    static LibraryApplication &instance();

    // Makes sure a QApplication exists, creating one (owned here) when the
    // host has none. Returns true when it had to create it.
    bool ensureGuiApplication();
    bool ownsGuiApplication() const { return m_ownApplication != nullptr; }

    // The invisible application window, created on first request.
    QWidget *applicationWindow();

    // Takes ownership of a window; it is deleted with this object unless
    // released or deleted before.
    void own(QWidget *window);
    QList<QWidget *> ownedWindows() const;
    // Hides and deletes `window` now. Never deferred: a host may call LibExit
    // and unload the library before its event loop turns again, and a window
    // left for a later turn would then be destroyed by code that is gone.
    // Not for a window whose own handler is still running.
    void release(QWidget *window);

    // The application-wide handler for exceptions that escape event handlers;
    // without one, a plain error box shows the message (see showDefault()).
    void setExceptionHandler(ExceptionHandler handler);
    bool hasExceptionHandler() const { return bool(m_handler); }
    void clearExceptionHandler() { m_handler = nullptr; }
    void handleException(QObject *sender, const std::exception &error);
    // The platform's own handling: a plain error box with the message; for
    // the library's own errors (base::Error) the detail follows on a line of
    // its own, in brackets.
    void showDefault(const std::exception &error);

    // Frees every window still owned (as at unload).
    void destroyWindows();

private:
    LibraryApplication() = default;
    ~LibraryApplication();

    std::unique_ptr<QApplication> m_ownApplication;
    QPointer<QWidget> m_applicationWindow;
    QList<QPointer<QWidget>> m_windows;
    ExceptionHandler m_handler;
};

} // namespace app
