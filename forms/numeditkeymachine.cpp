#include "forms/numeditkeymachine.h"

#include "numeric/doubletext.h"

#include <cmath>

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

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An optional leading minus, digits, and at most one separator followed by
// at most `maxDecimals` digits; no separator at all when `maxDecimals` is 0.
bool hasNumberShape(const QString &text, QChar separator, int maxDecimals)
{
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    bool separatorSeen = false;
    int decimals = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isDigit(c)) {
            if (separatorSeen)
                ++decimals;
        } else if (c == separator && !separatorSeen && maxDecimals > 0) {
            separatorSeen = true;
        } else {
            return false;
        }
    }
    return decimals <= maxDecimals;
}

// A number written with thousands grouping: an optional minus, one to three
// digits, groups of a separator and three digits, then optionally the decimal
// separator and digits ("-1.234.567,89").
bool isGrouped(const QString &text, const QString &thousands, QChar decimal)
{
    if (thousands.isEmpty() || thousands == QString(decimal))
        return false;
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    const qsizetype lead = i;
    while (i < text.size() && isDigit(text.at(i)))
        ++i;
    if (i == lead || i - lead > 3)
        return false;
    int groups = 0;
    while (QStringView(text).mid(i).startsWith(thousands)) {
        i += thousands.size();
        for (int k = 0; k < 3; ++k, ++i) {
            if (i >= text.size() || !isDigit(text.at(i)))
                return false;
        }
        ++groups;
    }
    if (groups == 0)
        return false;
    if (i < text.size() && text.at(i) == decimal) {
        for (++i; i < text.size(); ++i) {
            if (!isDigit(text.at(i)))
                return false;
        }
    }
    return i == text.size();
}

} // namespace

NumEditKeyMachine::NumEditKeyMachine(int decimals, QChar decimalSeparator,
                                     const QString &thousandSeparator)
    : m_decimals(decimals), m_separator(decimalSeparator), m_thousands(thousandSeparator)
{}

int NumEditKeyMachine::decimalsIn(const QString &text) const
{
    const qsizetype point = text.indexOf(m_separator);
    return point < 0 ? 0 : int(text.size() - point - 1);
}

bool NumEditKeyMachine::isWellFormed(const QString &text) const
{
    return hasNumberShape(text, m_separator, m_decimals);
}

NumEditKeyMachine::Result NumEditKeyMachine::keyPress(State &state, QChar key) const
{
    const State before = state;
    const auto discard = [&](QChar k) {
        state = before;
        return Result{Outcome::Discarded, k, true};
    };
    if (key == u',' || key == u'.')
        key = m_separator;
    if (!isAccepted(key) && key != m_separator)
        return discard(key);

    const double value = valueOf(state.text, m_separator);
    const bool signedText = state.text.startsWith(u'-');
    const bool allSelected = state.selLength == state.text.size();

    // Nothing goes in front of the minus sign, also while it stands alone
    // ("-" typed into an empty box) or on a zero.
    if (signedText && state.selStart == 0 && state.selLength == 0 && key != u'-')
        return discard(key);
    if (key == m_separator && m_decimals == 0)
        return discard(key);

    if (key == u'-' && !allSelected) {
        // The minus toggles the sign; the caret stays among the same digits.
        // A sign without a number behind it ("-", "-0") goes as well.
        const qsizetype oldLength = state.text.size();
        if (signedText)
            state.text.remove(0, 1);
        else if (value != 0)
            state.text.prepend(u'-');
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

    // Whatever the rules above did, a text that reads as a number stays one:
    // a key that would put a character in front of the minus (a selection
    // holding the sign, then cut short by the separator) is refused.
    const int limit = qMax(m_decimals, decimalsIn(before.text));
    if (hasNumberShape(before.text, m_separator, limit)) {
        State after = state;
        type(after, key);
        if (!hasNumberShape(after.text, m_separator, limit))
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

bool NumEditKeyMachine::paste(State &state, const QString &pasted) const
{
    QString text = pasted.trimmed();
    if (text.isEmpty())
        return false;
    if (isGrouped(text, m_thousands, m_separator)) {
        text.remove(m_thousands);
    } else {
        for (QChar &c : text) {
            if (c == u',' || c == u'.')
                c = m_separator;
        }
    }
    QString candidate = state.text;
    candidate.replace(state.selStart, state.selLength, text);
    if (!hasNumberShape(candidate, m_separator, qMax(m_decimals, decimalsIn(state.text))))
        return false;
    state.text = candidate;
    state.selStart += int(text.size());
    state.selLength = 0;
    return true;
}

double NumEditKeyMachine::valueOf(const QString &text, QChar decimalSeparator)
{
    QString digits = QStringLiteral("0");
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (isDigit(c)) {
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
    QString text = QString::fromStdString(
        numeric::DoubleText::fixed(std::isfinite(value) ? value : 0.0, decimals));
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
