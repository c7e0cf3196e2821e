#pragma once

#include <QHash>
#include <QKeyCombination>
#include <QPointer>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace search {

// Resolves a key to a context-menu entry the way the search dialogs expect:
// from the control that has the key outwards, the control's own menu first,
// then its parents' menus, the form's last. The first enabled entry whose
// shortcut is the key wins; a disabled entry is passed over. Qt's own shortcut
// map treats equal shortcuts in overlapping contexts as ambiguous (and would
// fire an entry's Enter inside its own open menu), so the entries' keys are
// only shown in the menus and matched here. Return and the keypad's Enter are
// one key for the menus, as they are for the user.
class ShortcutRouter
{
public:
    // Adds an entry showing `key` as its shortcut; `key` may be empty.
    static QAction *addEntry(QMenu *menu, const QString &text, QKeyCombination key);
    static QKeyCombination entryKey(const QAction *action);

    // Makes `menu` the context menu of `owner`: it pops up on request and its
    // entries' shortcuts take part in the resolution.
    void setContextMenu(QWidget *owner, QMenu *menu);
    QMenu *contextMenu(QWidget *owner) const;

    QAction *find(QWidget *focus, QKeyCombination key) const;
    // Triggers the entry for the key event received by `focus`; true when
    // one was triggered.
    bool route(QWidget *focus, const QKeyEvent *event) const;

    static QKeyCombination keyOf(const QKeyEvent *event);

private:
    QHash<QWidget *, QPointer<QMenu>> m_menus;
};

} // namespace search
