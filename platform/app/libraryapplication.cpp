/*
 * Keeps the library's process-wide state in one object: the windows it owns, an optional
 * QApplication and an optional exception handler. Windows enter through own() and leave through
 * release() or destroyWindows(); one deleted elsewhere leaves a null entry in the list, which
 * ownedWindows() skips. An error goes to the installed handler, or to showDefault() when there is
 * none.
 */
#include "app/libraryapplication.h"

#include "app/dialogs.h"
#include "base/error.h"

#include <QApplication>
#include <cstdio>

namespace app {

LibraryApplication &LibraryApplication::instance()
{
    static LibraryApplication app;
    return app;
}

LibraryApplication::~LibraryApplication()
{
    // At process exit the QApplication may be gone already; windows left by a
    // host that never freed the library are then the system's to reclaim.
    if (QCoreApplication::instance())
        destroyWindows();
}

bool LibraryApplication::ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return false;
    // QApplication keeps references to argc and argv, so these are static and outlive it.
    static int argc = 1;
    static char name[] = "sumario-inventario";
    static char *argv[] = {name, nullptr};
    m_ownApplication = std::make_unique<QApplication>(argc, argv);
    return true;
}

QWidget *LibraryApplication::applicationWindow()
{
    if (!m_applicationWindow) {
        m_applicationWindow = new QWidget;
        m_applicationWindow->setObjectName(QStringLiteral("ApplicationWindow"));
        m_applicationWindow->setAttribute(Qt::WA_DontShowOnScreen);
        own(m_applicationWindow);
    }
    return m_applicationWindow;
}

void LibraryApplication::own(QWidget *window)
{
    // A window given twice is listed once.
    if (window && !m_windows.contains(window))
        m_windows.append(window);
}

QList<QWidget *> LibraryApplication::ownedWindows() const
{
    QList<QWidget *> windows;
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            windows.append(w);
    }
    return windows;
}

void LibraryApplication::release(QWidget *window)
{
    if (!window)
        return;
    m_windows.removeAll(window);
    window->hide();
    delete window;
}

void LibraryApplication::setExceptionHandler(ExceptionHandler handler)
{
    m_handler = std::move(handler);
}

void LibraryApplication::handleException(QObject *sender, const std::exception &error)
{
    // What the handler throws goes on to the caller; report() in guard.cpp catches it.
    if (m_handler) {
        m_handler(sender, error);
        return;
    }
    showDefault(error);
}

void LibraryApplication::showDefault(const std::exception &error)
{
    const QString message = base::Error::textOf(error);
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        dialogs().messageBox(nullptr, QCoreApplication::applicationName(), message,
                             Dialogs::Icon::Critical, Dialogs::Ok, Dialogs::Ok);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void LibraryApplication::destroyWindows()
{
    // The list is copied and emptied first, so a destructor that calls own() or release() does not
    // change the list being walked. A window deleted along with an earlier one, such as its
    // parent, reads as null here, and deleting null does nothing.
    const QList<QPointer<QWidget>> windows = m_windows;
    m_windows.clear();
    for (const QPointer<QWidget> &w : windows)
        delete w.data();
    m_applicationWindow.clear();
}

} // namespace app
