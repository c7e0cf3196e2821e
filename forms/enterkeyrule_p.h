#pragma once

#include <QChar>

class QWidget;

// The Enter-key rule of the library's forms. The forms see every key before
// the focused control (key preview) and hand Enter to applyEnterKeyRule():
//   - in a data grid, the selected column steps one to the right, wrapping
//     from the last column to the first, and the grid still gets the key;
//   - in a multi-line text box nothing happens: the box gets its new line;
//   - anywhere else the key is swallowed and the focus moves to the next
//     control in tab order, as Tab would (from the last one to the first).
namespace forms {

enum class EnterAction
{
    MoveToNextControl,
    NextGridColumn,
    LeaveToMultiLine,
};

// What Enter does in `activeControl` (nullptr: no control has the focus).
EnterAction enterActionFor(const QWidget *activeControl);

// The column selected after Enter in a grid of `fieldCount` columns.
int nextGridColumn(int selectedIndex, int fieldCount);

// The control Tab would move to from `from` within its window; `from` itself
// when there is no other.
QWidget *nextControlInTabOrder(QWidget *from);

// Applies the rule for the key character `key` on `form`; sets `key` to 0 when
// the focused control is not to receive it. Other keys are left alone.
void applyEnterKeyRule(QWidget *form, QChar &key);

} // namespace forms
