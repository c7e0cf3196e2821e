/*
 * Finds the menu entry for a key and triggers it. addEntry stores the key in the action's data,
 * route() turns the event into a key combination, and find() compares it with the stored keys of
 * the menus from the focused widget outwards.
 */
#include "search/shortcutrouter.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QWidget>

namespace search {

namespace {

// The keypad's Enter is the same key as Return for the menus.
QKeyCombination normalised(QKeyCombination key)
{
    // The keypad's Enter arrives as Key_Enter with KeypadModifier; both differences must go before
    // it equals a plain Return.
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const Qt::Key k = key.key() == Qt::Key_Enter ? Qt::Key_Return : key.key();
    return QKeyCombination(modifiers, k);
}

} // namespace

QAction *ShortcutRouter::addEntry(QMenu *menu, const QString &text, QKeyCombination key)
{
    const QKeySequence sequence(key);
    // QMenu draws the text after the tab in its shortcut column. setShortcut is not called, so
    // Qt's shortcut map never sees the key.
    QAction *action =
        menu->addAction(text + QLatin1Char('\t') + sequence.toString(QKeySequence::NativeText));
    action->setData(QVariant::fromValue(sequence));
    return action;
}

QKeyCombination ShortcutRouter::entryKey(const QAction *action)
{
    const QKeySequence sequence = action->data().value<QKeySequence>();
    return sequence.isEmpty() ? QKeyCombination() : sequence[0];
}

void ShortcutRouter::setContextMenu(QWidget *owner, QMenu *menu)
{
    // The map's QPointer turns null when the menu is deleted, and find() then skips this owner.
    m_menus.insert(owner, menu);
    owner->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(owner, &QWidget::customContextMenuRequested, menu,
                     [owner, menu](const QPoint &pos) { menu->popup(owner->mapToGlobal(pos)); });
}

QMenu *ShortcutRouter::contextMenu(QWidget *owner) const
{
    return m_menus.value(owner);
}

QAction *ShortcutRouter::find(QWidget *focus, QKeyCombination key) const
{
    const QKeyCombination wanted = normalised(key);
    // The walk ends after the first window, so a dialog's keys never reach the menus of its parent
    // window. A null focus finds nothing.
    for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const QMenu *menu = m_menus.value(w);
        if (!menu)
            continue;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isEnabled())
                continue;
            const QKeyCombination key = entryKey(action);
            // An entry without a key reads as Key_unknown, which Qt also reports for keys it
            // cannot name; without the first test such a key press would trigger that entry.
            if (key != QKeyCombination() && normalised(key) == wanted)
                return action;
        }
    }
    return nullptr;
}

bool ShortcutRouter::route(QWidget *focus, const QKeyEvent *event) const
{
    QAction *action = find(focus, keyOf(event));
    if (!action)
        return false;
    action->trigger();
    return true;
}

QKeyCombination ShortcutRouter::keyOf(const QKeyEvent *event)
{
    return QKeyCombination(event->modifiers(), Qt::Key(event->key()));
}

} // namespace search
