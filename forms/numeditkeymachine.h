#pragma once

#include <QChar>
#include <QString>

// The rules by which the numeric edit control takes typed characters, and the
// conversions between its text and its value, apart from the widget so that
// they can be run on plain state.
//
// The text of the box always reads as its value: an optional minus sign
// first, digits, at most one decimal separator with at most `decimals`
// digits after it. A key that would break that shape is refused with a beep.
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

    // `thousandSeparator` is recognised in pasted text ("1.234,56").
    NumEditKeyMachine(int decimals, QChar decimalSeparator, const QString &thousandSeparator = {});

    // Runs the rules on a typed character; `state` receives the edits made
    // before the character itself is typed. A discarded key leaves `state` as
    // it was.
    Result keyPress(State &state, QChar key) const;

    // What the edit does with a character that stands: typed over the
    // selection at the caret, Backspace deleting the selection or the
    // character before the caret. Copy, cut and paste change nothing here.
    static void type(State &state, QChar key);

    // Puts pasted text over the selection, the caret after it. The text is
    // read as the user's notation: spaces around it are dropped, thousands
    // separators in a grouped number ("1.234,56") go, a full stop or comma
    // stands for the decimal separator. False, with `state` unchanged, when
    // the result would not be a number the box holds (a letter, a second
    // separator or minus, too many decimals).
    bool paste(State &state, const QString &pasted) const;

    // Whether `text` has the shape of the box's number: an optional leading
    // minus, digits, at most one separator followed by at most `decimals`
    // digits (none allowed when `decimals` is 0).
    bool isWellFormed(const QString &text) const;

    // The value of a text: its digits and its first decimal separator, other
    // characters skipped, negative when the text begins with a minus.
    static double valueOf(const QString &text, QChar decimalSeparator);
    // Fixed notation with `decimals` decimals and no thousands separators,
    // rounded half away from zero on the value as written in decimal (1.005
    // shows as 1,01); a value that rounds to zero has no sign. Infinities
    // and NaN are no number the box holds: they show as zero.
    static QString fixed(double value, int decimals, QChar decimalSeparator);
    // Fixed notation with thousands separators.
    static QString number(double value, int decimals, QChar decimalSeparator,
                          const QString &thousandSeparator);

private:
    int decimalsIn(const QString &text) const;

    int m_decimals;
    QChar m_separator;
    QString m_thousands;
};
