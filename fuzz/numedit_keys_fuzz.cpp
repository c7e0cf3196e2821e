// Key sequences on the numeric edit's key machine. The keys the edit handles
// itself (caret moves, selection, Delete, copy and cut) are played on the
// machine's state as the edit does them. After every step the text must read
// as the value: a minus only first, digits, at most one decimal separator
// with the box's decimals at most, and the value read from the text equal to
// the text's exact decimal.
//
// Input: the first byte sets the decimals (0 to 5) and the separators; every
// further byte is one key (see `step`), some taking the bytes after them.

#include "forms/numeditkeymachine.h"
#include "fuzzcheck.h"
#include "numeric/decimal.h"

#include <QString>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

using State = NumEditKeyMachine::State;

// Longer texts would not fit the box: the edit refuses to type further.
constexpr int kMaxLength = 48;

struct Box
{
    State state;
    QString clipboard;
    int decimals = 2;
    QChar separator = u',';
    QString thousands = QStringLiteral(".");

    NumEditKeyMachine machine() const { return NumEditKeyMachine(decimals, separator, thousands); }
};

[[noreturn]] void fail(const char *what, const Box &box)
{
    fuzzFail(what, QStringLiteral("text \"%1\" caret %2 selection %3 decimals %4")
                       .arg(box.state.text)
                       .arg(box.state.selStart)
                       .arg(box.state.selLength)
                       .arg(box.decimals));
}

// The exact decimal of a text of the box's shape, as plain notation.
std::string plainDecimal(const Box &box)
{
    std::string plain = "0";
    for (const QChar c : box.state.text) {
        if (c == box.separator)
            plain.push_back('.');
        else if (c >= u'0' && c <= u'9')
            plain.push_back(char(c.unicode()));
    }
    if (plain.back() == '.')
        plain.push_back('0');
    return plain;
}

void check(const Box &box)
{
    const State &s = box.state;
    if (s.selStart < 0 || s.selLength < 0 || s.selStart + s.selLength > s.text.size())
        fail("selection outside the text", box);
    qsizetype separators = 0;
    qsizetype point = -1;
    for (qsizetype i = 0; i < s.text.size(); ++i) {
        const QChar c = s.text.at(i);
        if (c == u'-') {
            if (i != 0)
                fail("minus sign after the first place", box);
        } else if (c == box.separator) {
            ++separators;
            point = i;
        } else if (c < u'0' || c > u'9') {
            fail("a character that is no part of a number", box);
        }
    }
    if (separators > 1)
        fail("more than one decimal separator", box);
    if (point >= 0 && s.text.size() - point - 1 > box.decimals)
        fail("more decimals than the box has", box);
    if (!box.machine().isWellFormed(s.text))
        fail("the machine calls its own text malformed", box);

    // The value the edit reports against an independent reading of the text.
    const double value = NumEditKeyMachine::valueOf(s.text, box.separator);
    const std::string plain = plainDecimal(box);
    double expected = 0;
    if (const std::optional<numeric::Decimal> decimal = numeric::Decimal::parse(plain)) {
        expected = decimal->toDouble();
    } else {
        std::from_chars(plain.data(), plain.data() + plain.size(), expected);
    }
    if (s.text.startsWith(u'-'))
        expected = -expected;
    if (value != expected)
        fail("the value differs from the text's decimal", box);
}

// What the edit shows when a value is written or the box is entered: the
// value in fixed notation, rounded half away from zero as written.
void writeValue(Box &box, double value)
{
    const QString text = NumEditKeyMachine::fixed(value, box.decimals, box.separator);
    box.state = State{text, 0, int(text.size())};
    check(box);
    const double shown = NumEditKeyMachine::valueOf(text, box.separator);
    if (!std::isfinite(value)) {
        if (shown != 0)
            fail("a value that is no number shows as something else than zero", box);
        return;
    }
    const std::optional<numeric::Decimal> decimal = numeric::Decimal::fromDouble(value);
    const std::optional<numeric::Decimal> rounded =
        decimal ? decimal->rounded(box.decimals) : std::nullopt;
    if (rounded && rounded->toDouble() != shown)
        fail("the value written is not its decimal rounded half away from zero", box);
    const qsizetype point = text.indexOf(box.separator);
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (decimals != box.decimals)
        fail("fixed notation without the box's decimals", box);
    if (rounded && rounded->isZero() && text.startsWith(u'-'))
        fail("a value rounding to zero shows a sign", box);
}

// A key that reaches the machine as a typed character, and what the edit
// then does with it.
void typeKey(Box &box, QChar key)
{
    State state = box.state;
    const NumEditKeyMachine::Result result = box.machine().keyPress(state, key);
    if (result.outcome == NumEditKeyMachine::Outcome::Discarded) {
        if (state.text != box.state.text || state.selStart != box.state.selStart ||
            state.selLength != box.state.selLength)
            fail("a discarded key changed the text", box);
        return;
    }
    box.state = state;
    check(box);
    if (result.outcome == NumEditKeyMachine::Outcome::Consumed)
        return;
    const char16_t c = result.key.unicode();
    if (c == NumEditKeyMachine::Paste) {
        State pasted = box.state;
        if (box.machine().paste(pasted, box.clipboard) && pasted.text.size() <= kMaxLength)
            box.state = pasted;
        return;
    }
    const QString selected = box.state.text.mid(box.state.selStart, box.state.selLength);
    if (c == NumEditKeyMachine::Copy) {
        if (!selected.isEmpty())
            box.clipboard = selected;
        return;
    }
    if (c == NumEditKeyMachine::Cut) {
        if (!selected.isEmpty()) {
            box.clipboard = selected;
            box.state.text.remove(box.state.selStart, box.state.selLength);
            box.state.selLength = 0;
        }
        return;
    }
    State typed = box.state;
    NumEditKeyMachine::type(typed, result.key);
    if (c == NumEditKeyMachine::Backspace || typed.text.size() <= kMaxLength)
        box.state = typed;
}

int caret(const State &s)
{
    return s.selStart;
}

void moveCaret(State &s, int to)
{
    s.selStart = qBound(0, to, int(s.text.size()));
    s.selLength = 0;
}

// Extends the selection to `to` from the end that stays put.
void selectTo(State &s, int anchor, int to)
{
    to = qBound(0, to, int(s.text.size()));
    s.selStart = qMin(anchor, to);
    s.selLength = qAbs(anchor - to);
}

// Text for the clipboard: mostly characters a number is made of.
QString clipText(const uint8_t *&data, const uint8_t *end)
{
    static const char alphabet[] = "0123456789,.-- 19.,a05";
    QString text;
    if (data == end)
        return text;
    const int length = *data++ % 10;
    for (int i = 0; i < length && data != end; ++i)
        text.append(QChar(char16_t(alphabet[*data++ % (sizeof alphabet - 1)])));
    return text;
}

double valueFrom(const uint8_t *&data, const uint8_t *end)
{
    if (end - data < 1)
        return 0;
    const uint8_t kind = *data++;
    if (kind & 1) {
        // A decimal with a few digits and some decimals, halves among them.
        std::uint32_t raw = 0;
        for (int i = 0; i < 4 && data != end; ++i)
            raw = raw << 8 | *data++;
        const int scale = (kind >> 1) % 6;
        const double sign = (kind & 0x80) ? -1.0 : 1.0;
        const std::string text = std::to_string(raw) + "e-" + std::to_string(scale);
        return sign * numeric::Decimal::parse(text)->toDouble();
    }
    double value = 0;
    if (end - data >= 8) {
        std::memcpy(&value, data, sizeof value);
        data += 8;
    }
    return value;
}

void step(Box &box, uint8_t op, const uint8_t *&data, const uint8_t *end)
{
    State &s = box.state;
    const int textEnd = int(s.text.size());
    switch (op % 40) {
    case 10:
        typeKey(box, u',');
        break;
    case 11:
        typeKey(box, u'.');
        break;
    case 12:
    case 13:
        typeKey(box, u'-');
        break;
    case 14:
        typeKey(box, u'+');
        break;
    case 15:
        typeKey(box, u'a');
        break;
    case 16:
        typeKey(box, u' ');
        break;
    case 17:
    case 18:
        typeKey(box, QChar(NumEditKeyMachine::Backspace));
        break;
    case 19:
        typeKey(box, QChar(NumEditKeyMachine::Copy));
        break;
    case 20:
        typeKey(box, QChar(NumEditKeyMachine::Cut));
        break;
    case 21:
        typeKey(box, QChar(NumEditKeyMachine::Paste));
        break;
    case 22:
        moveCaret(s, 0);
        break; // Home
    case 23:
        moveCaret(s, textEnd);
        break; // End
    case 24:   // Left
        moveCaret(s, s.selLength > 0 ? s.selStart : caret(s) - 1);
        break;
    case 25: // Right
        moveCaret(s, s.selLength > 0 ? s.selStart + s.selLength : caret(s) + 1);
        break;
    case 26:
        selectTo(s, s.selStart + s.selLength, 0);
        break; // Shift+Home
    case 27:
        selectTo(s, s.selStart, textEnd);
        break; // Shift+End
    case 28:
        selectTo(s, s.selStart + s.selLength, s.selStart - 1);
        break; // Shift+Left
    case 29:
        selectTo(s, s.selStart, s.selStart + s.selLength + 1);
        break; // Shift+Right
    case 30:
        s.selStart = 0;
        s.selLength = textEnd;
        break; // select all
    case 31:   // Delete
        if (s.selLength > 0)
            s.text.remove(s.selStart, s.selLength);
        else
            s.text.remove(s.selStart, 1);
        s.selLength = 0;
        break;
    case 32: // paste a short text
        box.clipboard = clipText(data, end);
        typeKey(box, QChar(NumEditKeyMachine::Paste));
        break;
    case 33:
        writeValue(box, valueFrom(data, end));
        break; // Value := x
    case 34:   // leave and enter
        writeValue(box, NumEditKeyMachine::valueOf(s.text, box.separator));
        break;
    case 35: // Decimals := n
        if (data != end) {
            const double value = NumEditKeyMachine::valueOf(s.text, box.separator);
            box.decimals = *data++ % 6;
            writeValue(box, value);
        }
        break;
    case 36: { // paste as the user's text
        box.clipboard = clipText(data, end);
        State pasted = s;
        if (box.machine().paste(pasted, box.clipboard) && pasted.text.size() <= kMaxLength)
            s = pasted;
        break;
    }
    default:
        typeKey(box, QChar(char16_t(u'0' + op % 40 % 10)));
        break;
    }
    check(box);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t *end = data + size;
    Box box;
    const uint8_t setup = *data++;
    box.decimals = setup % 6;
    if (setup & 0x40) {
        box.separator = u'.';
        box.thousands = QStringLiteral(",");
    }
    // A new box shows zero with its decimals, all selected as on entering.
    writeValue(box, 0);
    int steps = 0;
    while (data != end && steps++ < 512) {
        const uint8_t op = *data++;
        step(box, op, data, end);
    }
    return 0;
}
