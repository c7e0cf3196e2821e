/*
 * Shows the wait cursor for the object's lifetime, or does nothing if no GUI application exists at
 * construction.
 */
#include "waitcursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace frame {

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

} // namespace frame
