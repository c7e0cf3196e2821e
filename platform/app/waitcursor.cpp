/*
 * Pushes Qt's override cursor and pops it on destruction, remembering whether a GUI application
 * existed so the calls stay paired.
 */
#include "app/waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace app {

WaitCursor::WaitCursor()
    : m_active(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
{
    if (m_active)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace app
