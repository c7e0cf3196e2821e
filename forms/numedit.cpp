/*
 * Keeps the plain number as the line edit's text and paints a formatted version of it whenever the
 * focus is elsewhere. A typed character is tried on a copy of the text and selection by
 * NumEditKeyMachine, and the copy is written back once accepted; pasted and composed text takes a
 * similar path through PasteText(). Focus changes drive the enter and exit signals and the range
 * check. Three flags carry what one focus event has to tell a later focus or mouse event, so the
 * order in which they are set and cleared matters.
 */
#include "numedit_p.h"

#include "regional/regionalsettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

QChar decimalSeparator()
{
    const QString separator = report::RegionalSettings::current().decimalSeparator();
    // The key machine works with a single character, so only the first one of the setting counts,
    // and a comma stands in for an empty setting.
    return separator.isEmpty() ? QChar(u',') : separator.at(0);
}

QString thousandSeparator()
{
    return report::RegionalSettings::current().thousandSeparator();
}

Qt::Alignment qtAlignment(TNumEdit::TAlignment alignment)
{
    switch (alignment) {
    case TNumEdit::TAlignment::LeftJustify:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case TNumEdit::TAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case TNumEdit::TAlignment::RightJustify:
        break;
    }
    return Qt::AlignRight | Qt::AlignVCenter;
}

// The character that a key stands for, as the edit sees typed characters:
// Ctrl with a letter gives the control characters 1 to 26.
QChar typedCharacter(const QKeyEvent *event)
{
    // The standard bindings are matched before the Ctrl letters, so every key combination the
    // platform has for copy, paste or cut gives the same character.
    if (event->matches(QKeySequence::Copy))
        return QChar(NumEditKeyMachine::Copy);
    if (event->matches(QKeySequence::Paste))
        return QChar(NumEditKeyMachine::Paste);
    if (event->matches(QKeySequence::Cut))
        return QChar(NumEditKeyMachine::Cut);
    if (event->key() == Qt::Key_Backspace)
        return QChar(NumEditKeyMachine::Backspace);
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+A gives 1 and Ctrl+Z gives 26, so these combinations go to the key machine and not to
    // QLineEdit's own bindings.
    if ((mods & Qt::ControlModifier) && event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
        return QChar(char16_t(event->key() - Qt::Key_A + 1));
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event->text();
    // Keys such as the arrows, Home and Delete end here; the null character makes keyPressEvent()
    // hand them to QLineEdit.
    if (text.isEmpty() || !text.at(0).isPrint())
        return {};
    return text.at(0);
}

// Focus that comes and goes with the window's activation or a popup leaves
// the window's active control as it is.
bool isUserFocusChange(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(qtAlignment(FAlignment));
    // Text only comes in through the key rules and the paste rules: a drop
    // would put any text in.
    setAcceptDrops(false);
    // Setting the decimals writes the value back: a new box shows "0,00".
    SetDecimals(2);
}

TNumEdit::~TNumEdit() = default;

void TNumEdit::SetAlignment(TAlignment alignment)
{
    FAlignment = alignment;
    setAlignment(qtAlignment(alignment));
    if (hasFocus())
        selectAll();
}

// The value is read back from the text and written again, so decimals that are cut off are lost:
// 0,25 taken to 0 decimals and back to 2 ends in ",00".
void TNumEdit::SetDecimals(int decimals)
{
    FDecimals = qBound(0, decimals, 255);
    SetValue(Value());
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show == FShowSeparator)
        return;
    FShowSeparator = show;
    // The separators exist only in the painted text, so a repaint is enough and the edit's text
    // stays as it is.
    update();
}

double TNumEdit::Value() const
{
    return NumEditKeyMachine::valueOf(text(), decimalSeparator());
}

// Neither the range nor the width is checked here. An infinite or NaN value is written as zero.
void TNumEdit::SetValue(double value)
{
    setText(NumEditKeyMachine::fixed(value, FDecimals, decimalSeparator()));
    // setText() drops the selection, so it is made again for the user to type over.
    if (hasFocus())
        selectAll();
    update();
}

// With 2 decimals, a comma and a dot as separators, 1234.5 gives "1.234,50", or "1234,50" when
// ShowSeparator is off.
QString TNumEdit::DisplayText() const
{
    if (FShowSeparator)
        return NumEditKeyMachine::number(Value(), FDecimals, decimalSeparator(),
                                         thousandSeparator());
    return NumEditKeyMachine::fixed(Value(), FDecimals, decimalSeparator());
}

bool TNumEdit::InRange() const
{
    // One bound other than 0 switches on both: 0 and 100 accept 0 to 100, ends included.
    if (FMaxValue == 0 && FMinValue == 0)
        return true;
    const double value = Value();
    return FMinValue <= value && value <= FMaxValue;
}

void TNumEdit::Beep()
{
    QApplication::beep();
    Q_EMIT Beeped();
}

void TNumEdit::ShowFixed()
{
    setText(NumEditKeyMachine::fixed(Value(), FDecimals, decimalSeparator()));
}

int TNumEdit::TextRoom() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // The 4 pixels are the 2 on each side that paintEvent() also takes off; the two must change
    // together.
    return contents.width() - margins.left() - margins.right() - 4;
}

bool TNumEdit::FitsWidth(const QString &candidate) const
{
    // The box does not scroll its text sideways: typing stops when it is
    // full. The caret after the last figure takes a pixel of its own.
    return fontMetrics().horizontalAdvance(candidate) + 1 <= TextRoom();
}

int TNumEdit::WidthToHold(double value) const
{
    const QString typed = NumEditKeyMachine::fixed(value, FDecimals, decimalSeparator());
    const QString painted =
        NumEditKeyMachine::number(value, FDecimals, decimalSeparator(), thousandSeparator());
    const QFontMetrics metrics = fontMetrics();
    const int text = qMax(metrics.horizontalAdvance(typed), metrics.horizontalAdvance(painted)) + 1;
    // Everything that is not text room is added to the wider of the two texts. A box 100 wide with
    // room for 90 and a text of 120 needs 100 - 90 + 121 = 131.
    return width() - TextRoom() + text;
}

bool TNumEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's menu shortcuts come before the box's own key bindings.
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        const QList<QAction *> actions = window()->actions();
        for (const QAction *action : actions) {
            if (action->isEnabled() && action->shortcuts().contains(pressed)) {
                // An accepted ShortcutOverride would make the key an ordinary key press for the
                // box. Returning with it ignored, without asking QLineEdit, lets the window's
                // action fire.
                event->ignore();
                return true;
            }
        }
    }
    return QLineEdit::event(event);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // A slot may delete the box, so no member may be touched after the signal until this pointer
    // has been checked.
    const QPointer<TNumEdit> self(this);
    Q_EMIT OnKeyDown(event->key(), event->modifiers());
    if (!self)
        return;
    // Accepted here, Enter neither reaches QLineEdit, which would emit returnPressed(), nor
    // travels up to the parent.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    const QChar typed = typedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }

    // A copy: the box itself changes only through ApplyState(), so a discarded key leaves text and
    // caret as they were.
    NumEditKeyMachine::State state = CurrentState();
    const NumEditKeyMachine::Result result = Machine().keyPress(state, typed);
    event->accept();

    switch (result.outcome) {
    case NumEditKeyMachine::Outcome::Discarded:
        if (result.beep)
            Beep();
        return;
    // The machine has done the whole edit, such as toggling the sign or jumping behind the
    // separator; no character is left to insert.
    case NumEditKeyMachine::Outcome::Consumed:
        ApplyState(state);
        return;
    case NumEditKeyMachine::Outcome::Typed:
        break;
    }
    // Before a character goes in, the machine may have shortened the text to make room for it, as
    // when a full decimal part is overwritten.
    ApplyState(state);
    const char16_t key = result.key.unicode();
    if (key == NumEditKeyMachine::Paste) {
        PasteText(QGuiApplication::clipboard()->text());
        return;
    }
    if (key == NumEditKeyMachine::Copy || key == NumEditKeyMachine::Cut) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (isReadOnly())
        return;
    // Typed on a second copy first, so that length and width are measured before the box shows the
    // character.
    NumEditKeyMachine::State typedState = state;
    NumEditKeyMachine::type(typedState, result.key);
    // Backspace is exempt because it never lengthens the text, and it must still work when
    // SetValue() has put in a number wider than the box.
    if (key != NumEditKeyMachine::Backspace &&
        ((maxLength() > 0 && typedState.text.size() > maxLength()) ||
         !FitsWidth(typedState.text))) {
        Beep();
        return;
    }
    ApplyState(typedState);
}

void TNumEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // Text composed by an input method goes in as pasted text does.
    event->accept();
    // Only committed text counts. QLineEdit's handler is not called, so text still being composed
    // does not appear in the box.
    if (!event->commitString().isEmpty())
        PasteText(event->commitString());
}

void TNumEdit::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The menu's Paste is the action wired to the edit's own paste: it goes
    // through the paste rules instead.
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // disconnect() returns true only if it broke a connection, which singles out the Paste
        // action without looking at its caption. Both forms are tried because either may have been
        // used to connect it.
        const bool paste = disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
                           disconnect(action, SIGNAL(triggered()), this, SLOT(paste()));
        if (paste)
            connect(action, &QAction::triggered, this,
                    [this] { PasteText(QGuiApplication::clipboard()->text()); });
    }
    menu->popup(event->globalPos());
    event->accept();
}

NumEditKeyMachine TNumEdit::Machine() const
{
    return NumEditKeyMachine(FDecimals, decimalSeparator(), thousandSeparator());
}

NumEditKeyMachine::State TNumEdit::CurrentState() const
{
    NumEditKeyMachine::State state;
    state.text = text();
    // selectionStart() is -1 without a selection; the caret then stands for a selection of length
    // 0.
    state.selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    state.selLength = hasSelectedText() ? int(selectedText().size()) : 0;
    return state;
}

void TNumEdit::ApplyState(const NumEditKeyMachine::State &edited)
{
    // The text goes first because setText() moves the caret to the end and drops the selection.
    // Unchanged text is not set again, which keeps the undo history.
    if (edited.text != text())
        setText(edited.text);
    if (edited.selLength > 0)
        setSelection(edited.selStart, edited.selLength);
    else
        setCursorPosition(edited.selStart);
}

void TNumEdit::PasteText(const QString &pasted)
{
    if (isReadOnly())
        return;
    NumEditKeyMachine::State state = CurrentState();
    // All or nothing: the tests work on the local copy, so a refused paste leaves the box
    // untouched. Blank text is refused too, and beeps.
    if (!Machine().paste(state, pasted) || (maxLength() > 0 && state.text.size() > maxLength()) ||
        !FitsWidth(state.text)) {
        Beep();
        return;
    }
    ApplyState(state);
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    // Entering means becoming the window's active control: on the window's
    // first activation after showing, or by a focus change inside it.
    const bool enters = event->reason() == Qt::ActiveWindowFocusReason
                            ? !m_activeControl
                            : event->reason() != Qt::PopupFocusReason;
    // Focus coming back after a failed range check is no entry: OnEnter is not emitted again, and
    // the flag is used up here.
    if (!enters || m_refocusing) {
        m_refocusing = false;
        QLineEdit::focusInEvent(event);
        return;
    }
    m_activeControl = true;
    // Comes before OnEnter, so its slots already find the full form: "5" has become "5,00" with 2
    // decimals.
    ShowFixed();
    QLineEdit::focusInEvent(event);
    const QPointer<TNumEdit> self(this);
    Q_EMIT OnEnter();
    if (!self)
        return;
    selectAll();
    // The mouse press that brought the focus arrives after this event and would undo the
    // selection; mousePressEvent() reads the flag and selects again.
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The text now has to be painted by paintEvent() in its formatted form.
    update();
    // A box being hidden is neither checked nor given the focus back; hideEvent() resets its
    // state.
    if (!isUserFocusChange(event->reason()) || !isVisible())
        return;
    if (InRange()) {
        m_activeControl = false;
        Q_EMIT OnExit();
        return;
    }
    static const QMetaMethod outOfRange = QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange);
    const QPointer<TNumEdit> self(this);
    // The beep only stands in for a missing listener; a connected slot is left to tell the user
    // itself.
    if (isSignalConnected(outOfRange))
        Q_EMIT OnOutOfRange(this);
    else
        Beep();
    if (!self)
        return;
    selectAll();
    // Set before setFocus(), since focusInEvent() runs inside that call. m_activeControl stays
    // true, as the box was never left.
    m_refocusing = true;
    setFocus(Qt::OtherFocusReason);
    // Without the focus no focusInEvent() has used up the flag, and the next real entry would be
    // mistaken for a return.
    if (!hasFocus())
        m_refocusing = false;
}

void TNumEdit::hideEvent(QHideEvent *event)
{
    // Makes the first window activation after the box is shown again count as entering it.
    m_activeControl = false;
    QLineEdit::hideEvent(event);
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool selectAllNow = m_selectOnClick && event->button() == Qt::LeftButton;
    // Cleared by whichever button is pressed, so a later click places the caret as usual.
    m_selectOnClick = false;
    QLineEdit::mousePressEvent(event);
    if (selectAllNow)
        selectAll();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    area = area.marginsRemoved(textMargins()).adjusted(2, 0, -2, 0);
    // Keeps a number too wide for the box from being painted over the frame.
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(area, int(qtAlignment(FAlignment)), DisplayText());
}
