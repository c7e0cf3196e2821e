#include "report/numberformat.h"

#include <QStringList>
#include <QVarLengthArray>
#include <charconv>
#include <cmath>
#include <string_view>

namespace report {

namespace {

bool isNumberPlaceholder(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

} // namespace

NumberFormat::NumberFormat(const QString &displayFormat) : m_displayFormat(displayFormat)
{
    const QStringList sections = displayFormat.split(u';');
    m_positive = parseSection(sections.at(0));
    m_hasNegative = sections.size() > 1;
    m_negative = m_hasNegative ? parseSection(sections.at(1)) : m_positive;
    m_hasZero = sections.size() > 2;
    if (m_hasZero)
        m_zero = sections.at(2);
}

NumberFormat::Section NumberFormat::parseSection(const QString &section)
{
    Section parsed;
    qsizetype begin = -1;
    qsizetype end = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (section.at(i) == u'#' || section.at(i) == u'0') {
            if (begin < 0)
                begin = i;
            end = i + 1;
        }
    }
    if (begin < 0) {
        parsed.prefix = section;
        return parsed;
    }
    while (begin > 0 && isNumberPlaceholder(section.at(begin - 1)))
        --begin;
    while (end < section.size() && isNumberPlaceholder(section.at(end)))
        ++end;
    parsed.prefix = section.left(begin);
    parsed.suffix = section.mid(end);
    bool inDecimals = false;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = section.at(i);
        if (c == u'.') {
            inDecimals = true;
        } else if (c == u',') {
            if (!inDecimals)
                parsed.grouping = true;
        } else if (inDecimals) {
            ++parsed.maxDecimals;
            if (c == u'0')
                parsed.minDecimals = parsed.maxDecimals;
        } else if (c == u'0') {
            ++parsed.minIntegerDigits;
        }
    }
    return parsed;
}

// `digits` holds the integer digits and then exactly the section's maximum of
// decimals, as ASCII digits.
QString NumberFormat::apply(const Section &section, const char *digits, int integerDigits,
                            bool minus, const RegionalSettings &settings)
{
    // The integer part without its leading zeros; a lone zero only where the
    // format asks for an integer digit.
    int start = 0;
    while (start < integerDigits - 1 && digits[start] == '0')
        ++start;
    int shown = integerDigits - start;
    if (shown == 1 && digits[start] == '0' && section.minIntegerDigits == 0)
        shown = 0;
    const int padding = std::max(0, section.minIntegerDigits - shown);
    const int integerLength = padding + shown;

    // The decimals without their trailing zeros beyond the format's minimum.
    const char *fraction = digits + integerDigits;
    int decimals = section.maxDecimals;
    while (decimals > section.minDecimals && fraction[decimals - 1] == '0')
        --decimals;

    const QString thousands = section.grouping ? settings.thousandSeparator() : QString();
    const QString point = decimals > 0 ? settings.decimalSeparator() : QString();
    const qsizetype separators = section.grouping ? (integerLength - 1) / 3 : 0;
    QString text;
    text.reserve(1 + section.prefix.size() + integerLength + separators * thousands.size() +
                 point.size() + decimals + section.suffix.size());
    if (minus)
        text.append(u'-');
    text.append(section.prefix);
    for (int k = 0; k < integerLength; ++k) {
        if (section.grouping && k > 0 && (integerLength - k) % 3 == 0)
            text.append(thousands);
        text.append(k < padding ? u'0' : QChar(char16_t(digits[start + k - padding])));
    }
    if (decimals > 0) {
        text.append(point);
        for (int k = 0; k < decimals; ++k)
            text.append(QChar(char16_t(fraction[k])));
    }
    text.append(section.suffix);
    return text;
}

QString NumberFormat::format(double value, const RegionalSettings &settings) const
{
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = value < 0;
    const Section &chosen = negative ? m_negative : m_positive;
    const int decimals = chosen.maxDecimals;

    // The shortest decimal form that reads back as the same double, in fixed
    // notation, rounded half away from zero to the section's decimals: 2.675
    // rounds as written.
    char shortest[400];
    const std::to_chars_result written = std::to_chars(shortest, shortest + sizeof shortest,
                                                       std::fabs(value), std::chars_format::fixed);
    const std::string_view text(shortest, size_t(written.ptr - shortest));
    const size_t point = text.find('.');
    const std::string_view integer = point == std::string_view::npos ? text : text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    bool carry = false;
    if (fraction.size() > size_t(decimals)) {
        carry = fraction[size_t(decimals)] >= '5';
        fraction = fraction.substr(0, size_t(decimals));
    }
    // One place in front for a carry out of the first digit.
    QVarLengthArray<char, 512> digits;
    digits.append('0');
    digits.append(integer.data(), qsizetype(integer.size()));
    digits.append(fraction.data(), qsizetype(fraction.size()));
    for (size_t i = fraction.size(); i < size_t(decimals); ++i)
        digits.append('0');
    for (qsizetype i = digits.size() - 1; carry && i >= 0; --i) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }
    int integerDigits = int(integer.size()) + 1;
    const char *first = digits.constData();
    if (digits[0] == '0') {
        ++first;
        --integerDigits;
    }

    bool zero = true;
    for (const char *c = first; c != digits.constData() + digits.size(); ++c) {
        if (*c != '0') {
            zero = false;
            break;
        }
    }
    if (zero) {
        if (m_hasZero)
            return m_zero;
        const QByteArray zeros(1 + m_positive.maxDecimals, '0');
        return apply(m_positive, zeros.constData(), 1, false, settings);
    }
    return apply(chosen, first, integerDigits, negative && !m_hasNegative, settings);
}

} // namespace report
