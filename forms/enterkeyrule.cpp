/*
 * Sorts the focused widget into one of three cases and acts on the result: it steps a grid's
 * column, moves the focus along the window's focus chain, or leaves the key alone. The deciding
 * functions change nothing; applyEnterKeyRule() alone touches the widgets and the key.
 */
#include "enterkeyrule_p.h"

#include "dbgrid_p.h"

#include <QPlainTextEdit>
#include <QTextEdit>

namespace forms {

namespace {

// The grid that `control` belongs to (the grid itself or a cell editor of it).
TDBGrid *gridOf(const QWidget *control)
{
    // The window test comes after the cast, so a grid that is itself a window is still found. A
    // null `control` skips the loop and gives nullptr.
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<TDBGrid *>(const_cast<QWidget *>(w)))
            return grid;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

bool isMultiLine(const QWidget *control)
{
    return qobject_cast<const QPlainTextEdit *>(control) ||
           qobject_cast<const QTextEdit *>(control);
}

bool takesTabFocus(const QWidget *w, const QWidget *window)
{
    // A widget with a focus proxy is passed over because it would hand the focus on to another
    // widget.
    return w != window && w->window() == window && (w->focusPolicy() & Qt::TabFocus) &&
           w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy();
}

} // namespace

EnterAction enterActionFor(const QWidget *activeControl)
{
    // The grid is tested first: a multi-line editor inside a grid cell counts as the grid.
    if (gridOf(activeControl))
        return EnterAction::NextGridColumn;
    if (isMultiLine(activeControl))
        return EnterAction::LeaveToMultiLine;
    return EnterAction::MoveToNextControl;
}

int nextGridColumn(int selectedIndex, int fieldCount)
{
    // With 5 columns, 3 gives 4 and 4 gives 0. With no columns the limit is -1, so the answer is 0
    // for whatever index comes in.
    if (selectedIndex >= fieldCount - 1 || selectedIndex < 0)
        return 0;
    return selectedIndex + 1;
}

QWidget *nextControlInTabOrder(QWidget *from)
{
    QWidget *window = from->window();
    // The focus chain is a ring, so coming back to `from` ends the search.
    for (QWidget *w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (takesTabFocus(w, window))
            return w;
    }
    return from;
}

void applyEnterKeyRule(QWidget *form, QChar &key)
{
    if (key != QChar(13))
        return;
    QWidget *active = form->focusWidget();
    switch (enterActionFor(active)) {
    case EnterAction::MoveToNextControl:
        // Cleared even when no control has the focus.
        key = QChar(0);
        if (active) {
            QWidget *next = nextControlInTabOrder(active);
            if (next != active) {
                // A move by the keyboard: the style shows the focus frame,
                // as it does after Tab.
                next->window()->setAttribute(Qt::WA_KeyboardFocusChange);
                next->setFocus(Qt::TabFocusReason);
            }
        }
        break;
    case EnterAction::NextGridColumn: {
        // Not null: NextGridColumn is chosen only when gridOf() found a grid for this same widget.
        TDBGrid *grid = gridOf(active);
        grid->setSelectedIndex(nextGridColumn(grid->selectedIndex(), grid->fieldCount()));
        break;
    }
    case EnterAction::LeaveToMultiLine:
        break;
    }
}

} // namespace forms
