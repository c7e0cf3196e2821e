#pragma once

#include <QChar>
#include <QString>

// The rules by which the numeric edit control takes typed characters, and the
// conversions between its text and its value, apart from the widget so that
// they can be run on plain state.
class NumEditKeyMachine
{
public:
    // The edit's text and selection; the caret is the selection's start.
    struct State
    {
        QString text;
        int selStart = 0;
        int selLength = 0;
    };

    enum class Outcome
    {
        Discarded, // the character is dropped (with a beep when `beep` is set)
        Consumed,  // the machine did the edit itself
        Typed      // the character goes on to the edit, possibly changed
    };

    struct Result
    {
        Outcome outcome = Outcome::Typed;
        QChar key;
        bool beep = false;
    };

    // The control characters that the edit lets through.
    static constexpr char16_t Copy = 3;
    static constexpr char16_t Backspace = 8;
    static constexpr char16_t Paste = 22;
    static constexpr char16_t Cut = 24;

    NumEditKeyMachine(int decimals, QChar decimalSeparator);

    // Runs the rules on a typed character; `state` receives the edits made
    // before the character itself is typed.
    Result keyPress(State &state, QChar key) const;

    // What the edit does with a character that stands: typed over the
    // selection at the caret, Backspace deleting the selection or the
    // character before the caret. Copy, cut and paste change nothing here.
    static void type(State &state, QChar key);

    // The value of a text: its digits and its first decimal separator, other
    // characters skipped, negative when the text begins with a minus.
    static double valueOf(const QString &text, QChar decimalSeparator);
    // Fixed notation with `decimals` decimals and no thousands separators.
    static QString fixed(double value, int decimals, QChar decimalSeparator);
    // Fixed notation with thousands separators.
    static QString number(double value, int decimals, QChar decimalSeparator,
                          const QString &thousandSeparator);

private:
    int m_decimals;
    QChar m_separator;
};
