/*
 * Formats numbers by a pattern that is parsed once, in the constructor, into positive, negative
 * and zero sections. Formatting picks a section by sign, rounds the absolute value to that
 * section's decimals, and switches to the zero or positive section if nothing but zeros remain.
 * The digits then go to apply() without their point, together with the count of integer digits.
 * With "#,##0.00;(#,##0.00)", -1234.5 becomes the digits 123450 with four before the point and
 * prints as (1,234.50) where the separators are a comma and a point.
 */
#include "report/numberformat.h"

#include "numeric/doubletext.h"

#include <QStringList>

#include <cmath>
#include <string>

namespace report {

namespace {

bool isNumberPlaceholder(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

bool isQuote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// The format's sections, split at the semicolons outside quoted text.
QStringList splitSections(const QString &format)
{
    // Starts with one empty section, so an empty format still has a first section to parse.
    QStringList sections(1);
    QChar quote;
    for (const QChar c : format) {
        if (quote.isNull() && c == u';') {
            sections.append(QString());
            continue;
        }
        // A quote is closed by its own kind, so an apostrophe within double quotes is ordinary
        // text.
        if (quote.isNull() && isQuote(c))
            quote = c;
        else if (c == quote)
            quote = QChar();
        // The quotes stay in, because parseSection needs them to tell literal text from
        // placeholders.
        sections.last().append(c);
    }
    return sections;
}

} // namespace

NumberFormat::NumberFormat(const QString &displayFormat) : m_displayFormat(displayFormat)
{
    // An empty negative or zero section stands for the positive one.
    const QStringList sections = splitSections(displayFormat);
    m_positive = parseSection(sections.at(0));
    m_hasNegative = sections.size() > 1 && !sections.at(1).isEmpty();
    m_negative = m_hasNegative ? parseSection(sections.at(1)) : m_positive;
    // The test sees the quotes too: a zero section of "" counts as present and prints zero as
    // empty text.
    m_hasZero = sections.size() > 2 && !sections.at(2).isEmpty();
    if (m_hasZero)
        m_zero = parseSection(sections.at(2));
}

NumberFormat::Section NumberFormat::parseSection(const QString &section)
{
    // Quoted text is copied without its quotes; its characters are never
    // placeholders.
    QString plain;
    // Runs parallel to plain, one flag for each character, so an index is valid in both.
    QList<bool> literal;
    QChar quote;
    for (const QChar c : section) {
        if (quote.isNull() && isQuote(c)) {
            quote = c;
        } else if (c == quote) {
            quote = QChar();
        } else {
            plain.append(c);
            literal.append(!quote.isNull());
        }
    }
    const auto placeholder = [&](qsizetype i) {
        return !literal.at(i) && isNumberPlaceholder(plain.at(i));
    };

    Section parsed;
    qsizetype begin = -1;
    qsizetype end = -1;
    // Finds the span from the first digit placeholder to just past the last; a comma or point
    // alone does not start one.
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (!literal.at(i) && (plain.at(i) == u'#' || plain.at(i) == u'0')) {
            if (begin < 0)
                begin = i;
            end = i + 1;
        }
    }
    if (begin < 0) {
        parsed.prefix = plain;
        parsed.digits = false;
        return parsed;
    }
    // Takes in points and commas that touch the span. In ".00" the first digit is at 1; without
    // this step the point would become prefix and the zeros integer digits.
    while (begin > 0 && placeholder(begin - 1))
        --begin;
    while (end < plain.size() && placeholder(end))
        ++end;
    parsed.prefix = plain.left(begin);
    parsed.suffix = plain.mid(end);
    bool inDecimals = false;
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = plain.at(i);
        if (!placeholder(i))
            continue; // text between the digits is not printed
        if (c == u'.') {
            inDecimals = true;
        } else if (c == u',') {
            if (!inDecimals)
                parsed.grouping = true;
        } else if (inDecimals) {
            // A '0' makes the decimals before it mandatory as well: "0.0#" gives a minimum of 1
            // and a maximum of 2, "0.#0" gives 2 and 2.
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
    // With "#.00", 0.5 arrives as 050 with one integer digit; that zero is dropped and .50 is
    // printed.
    if (shown == 1 && digits[start] == '0' && section.minIntegerDigits == 0)
        shown = 0;
    // With "000", 7 shows one digit and gets two zeros of padding: 007.
    const int padding = std::max(0, section.minIntegerDigits - shown);
    const int integerLength = padding + shown;

    // The decimals without their trailing zeros beyond the format's minimum.
    const char *fraction = digits + integerDigits;
    int decimals = section.maxDecimals;
    while (decimals > section.minDecimals && fraction[decimals - 1] == '0')
        --decimals;

    const QString thousands = section.grouping ? settings.thousandSeparator() : QString();
    // The point goes when no decimals are left: 3 under "0.##" prints as 3.
    const QString point = decimals > 0 ? settings.decimalSeparator() : QString();
    const qsizetype separators = section.grouping ? (integerLength - 1) / 3 : 0;
    QString text;
    text.reserve(1 + section.prefix.size() + integerLength + separators * thousands.size() +
                 point.size() + decimals + section.suffix.size());
    if (minus)
        text.append(u'-');
    text.append(section.prefix);
    for (int k = 0; k < integerLength; ++k) {
        // Groups are counted from the right, padding included: 12 under "0,000" has length 4,
        // takes a separator before its second digit and prints as 0,012.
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
    // Infinities and NaN have no digits to lay out and skip the sections.
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = value < 0;
    const Section &chosen = negative ? m_negative : m_positive;
    const int decimals = chosen.maxDecimals;

    // The decimal the double stands for, rounded half away from zero to the
    // section's decimals: 2.675 rounds as written, 1e23 is a one and zeros.
    std::string digits = numeric::DoubleText::fixed(std::fabs(value), decimals);
    const size_t point = digits.find('.');
    const int integerDigits = int(point == std::string::npos ? digits.size() : point);
    if (point != std::string::npos)
        digits.erase(point, 1);
    const char *first = digits.c_str();

    // Tested after rounding, so -0.004 under "0.00" counts as zero and loses its sign.
    bool zero = true;
    for (const char *c = first; c != digits.c_str() + digits.size(); ++c) {
        if (*c != '0') {
            zero = false;
            break;
        }
    }
    if (zero) {
        const Section &shown = m_hasZero ? m_zero : m_positive;
        if (!shown.digits)
            return shown.prefix;
        // Builds fresh zeros, since the digits above were rounded for the chosen section and this
        // one may have a different number of decimals.
        const QByteArray zeros(1 + shown.maxDecimals, '0');
        return apply(shown, zeros.constData(), 1, false, settings);
    }
    // A negative section carries its own sign: -5 prints as (5) under "0;(0)" and as -5 under "0".
    return apply(chosen, first, integerDigits, negative && !m_hasNegative, settings);
}

} // namespace report
