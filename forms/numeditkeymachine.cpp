#include "numeditkeymachine_p.h"

namespace {

bool isAccepted(QChar key)
{
    const char16_t c = key.unicode();
    return c == NumEditKeyMachine::Copy || c == NumEditKeyMachine::Backspace ||
           c == NumEditKeyMachine::Paste || c == NumEditKeyMachine::Cut || c == u',' || c == u'-' ||
           c == u'.' || (c >= u'0' && c <= u'9');
}

bool isEditCommand(QChar key)
{
    const char16_t c = key.unicode();
    return c == NumEditKeyMachine::Copy || c == NumEditKeyMachine::Backspace ||
           c == NumEditKeyMachine::Paste || c == NumEditKeyMachine::Cut;
}

} // namespace

NumEditKeyMachine::NumEditKeyMachine(int decimals, QChar decimalSeparator)
    : m_decimals(decimals), m_separator(decimalSeparator)
{}

NumEditKeyMachine::Result NumEditKeyMachine::keyPress(State &state, QChar key) const
{
    const auto discard = [](QChar k) { return Result{Outcome::Discarded, k, true}; };
    if (key == u',' || key == u'.')
        key = m_separator;
    if (!isAccepted(key) && key != m_separator)
        return discard(key);

    const double value = valueOf(state.text, m_separator);
    const bool allSelected = state.selLength == state.text.size();

    // Nothing goes in front of the minus sign.
    if (value < 0 && state.selStart == 0 && state.selLength == 0 && key != u'-')
        return discard(key);
    if (key == m_separator && m_decimals == 0)
        return discard(key);

    if (key == u'-' && !allSelected) {
        // The minus toggles the sign; the caret stays among the same digits.
        const qsizetype oldLength = state.text.size();
        if (value > 0)
            state.text.prepend(u'-');
        else if (value < 0)
            state.text.remove(0, 1);
        state.selStart = qMax(0, int(state.selStart + state.text.size() - oldLength));
        state.selLength = 0;
        return {Outcome::Consumed, key, false};
    }

    if (key == m_separator) {
        const qsizetype existing = state.text.indexOf(m_separator);
        if (existing >= 0 && !allSelected) {
            state.selStart = int(existing + 1);
            state.selLength = 0;
            return {Outcome::Consumed, key, false};
        }
        if (!allSelected && state.selStart + m_decimals < state.text.size()) {
            state.text.truncate(state.selStart + m_decimals);
            state.selLength = 0;
        }
    }

    // A full decimal part is overwritten rather than lengthened. Only
    // characters that insert text take part: Backspace and the clipboard
    // commands must not drop a decimal the user did not point at.
    const qsizetype p = state.text.indexOf(m_separator) + 1;
    if (!isEditCommand(key) && p > 0 && state.selStart >= p &&
        state.text.size() - p >= m_decimals && state.selLength == 0) {
        if (state.selStart != state.text.size())
            state.text.chop(1);
        else
            return discard(key);
    }
    return {Outcome::Typed, key, false};
}

void NumEditKeyMachine::type(State &state, QChar key)
{
    if (key == Backspace) {
        if (state.selLength > 0) {
            state.text.remove(state.selStart, state.selLength);
        } else if (state.selStart > 0) {
            state.text.remove(state.selStart - 1, 1);
            --state.selStart;
        }
        state.selLength = 0;
        return;
    }
    if (isEditCommand(key))
        return;
    state.text.replace(state.selStart, state.selLength, key);
    ++state.selStart;
    state.selLength = 0;
}

double NumEditKeyMachine::valueOf(const QString &text, QChar decimalSeparator)
{
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits.append(c);
        } else if (c == decimalSeparator && !separatorSeen) {
            digits.append(u'.');
            separatorSeen = true;
        }
    }
    double value = digits.toDouble();
    if (digits != QLatin1String("0") && text.startsWith(u'-'))
        value = -value;
    return value;
}

QString NumEditKeyMachine::fixed(double value, int decimals, QChar decimalSeparator)
{
    if (value == 0)
        value = 0; // no "-0"
    QString text = QString::number(value, 'f', decimals);
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0)
        text[point] = decimalSeparator;
    return text;
}

QString NumEditKeyMachine::number(double value, int decimals, QChar decimalSeparator,
                                  const QString &thousandSeparator)
{
    QString text = fixed(value, decimals, decimalSeparator);
    const bool negative = text.startsWith(u'-');
    const qsizetype begin = negative ? 1 : 0;
    qsizetype end = text.indexOf(decimalSeparator);
    if (end < 0)
        end = text.size();
    for (qsizetype at = end - 3; at > begin; at -= 3)
        text.insert(at, thousandSeparator);
    return text;
}
