#include "report/displayformat.h"

#include "regional/datetimetext.h"

#include <QLocale>
#include <QStringList>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace report {

namespace {

bool isNumberPlaceholder(QChar c)
{
    return c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') ||
           c == QLatin1Char('.');
}

struct NumberSection
{
    QString prefix;
    QString suffix;
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

NumberSection parseSection(const QString &section)
{
    NumberSection parsed;
    qsizetype begin = -1;
    qsizetype end = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        if (section.at(i) == QLatin1Char('#') || section.at(i) == QLatin1Char('0')) {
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
        if (c == QLatin1Char('.')) {
            inDecimals = true;
        } else if (c == QLatin1Char(',')) {
            if (!inDecimals)
                parsed.grouping = true;
        } else if (inDecimals) {
            ++parsed.maxDecimals;
            if (c == QLatin1Char('0'))
                parsed.minDecimals = parsed.maxDecimals;
        } else if (c == QLatin1Char('0')) {
            ++parsed.minIntegerDigits;
        }
    }
    return parsed;
}

// Digits of a non-negative value rounded half away from zero to `decimals`
// places, working on the shortest decimal form of the double so that 2.675
// rounds as written.
struct Digits
{
    QString integer;
    QString fraction;
    bool isZero() const
    {
        for (const QChar c : integer + fraction) {
            if (c != QLatin1Char('0'))
                return false;
        }
        return true;
    }
};

Digits roundedDigits(double value, int decimals)
{
    // The shortest decimal form that reads back as the same double, written
    // out in fixed notation: what QString::number(value, 'f',
    // QLocale::FloatingPointShortest) gives, without the allocations.
    char text[400];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    const std::string_view shortest(text, size_t(written.ptr - text));
    const size_t point = shortest.find('.');
    const std::string_view integer =
        point == std::string_view::npos ? shortest : shortest.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : shortest.substr(point + 1);
    bool carry = false;
    if (fraction.size() > size_t(decimals)) {
        carry = fraction[size_t(decimals)] >= '5';
        fraction = fraction.substr(0, size_t(decimals));
    }
    std::string all;
    all.reserve(integer.size() + size_t(decimals) + 1);
    all.append(integer);
    all.append(fraction);
    all.append(size_t(decimals) - fraction.size(), '0');
    for (qsizetype i = qsizetype(all.size()) - 1; carry && i >= 0; --i) {
        if (all[size_t(i)] == '9') {
            all[size_t(i)] = '0';
        } else {
            ++all[size_t(i)];
            carry = false;
        }
    }
    if (carry)
        all.insert(all.begin(), '1');
    const size_t integerSize = all.size() - size_t(decimals);
    return {QString::fromLatin1(all.data(), qsizetype(integerSize)),
            QString::fromLatin1(all.data() + integerSize, decimals)};
}

QString applySection(const NumberSection &section, const Digits &digits,
                     const RegionalSettings &settings)
{
    QString integer = digits.integer;
    while (integer.size() > 1 && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer == QLatin1String("0") && section.minIntegerDigits == 0)
        integer.clear();
    while (integer.size() < section.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (section.grouping) {
        for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
            integer.insert(i, settings.thousandSeparator());
    }
    QString fraction = digits.fraction;
    while (fraction.size() > section.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString number = integer;
    if (!fraction.isEmpty())
        number += settings.decimalSeparator() + fraction;
    return section.prefix + number + section.suffix;
}

// A number format split into its sections and parsed. A report formats
// every value of a column with the same few formats: the last ones parsed
// are kept.
struct ParsedFormat
{
    QString format;
    QStringList sections;
    NumberSection positive;
    NumberSection negative; // the second section's, else the first's
};

const ParsedFormat &parsedFormat(const QString &displayFormat)
{
    // One list for the process: all formatting runs on the user-interface thread,
    // and a thread_local with a destructor would keep the library from unloading.
    static QList<ParsedFormat> parsed;
    for (const ParsedFormat &known : std::as_const(parsed)) {
        if (known.format == displayFormat)
            return known;
    }
    if (parsed.size() >= 16)
        parsed.removeFirst();
    ParsedFormat made;
    made.format = displayFormat;
    made.sections = displayFormat.split(QLatin1Char(';'));
    made.positive = parseSection(made.sections.at(0));
    made.negative = made.sections.size() > 1 ? parseSection(made.sections.at(1)) : made.positive;
    parsed.append(made);
    return parsed.last();
}

} // namespace

QString DisplayFormat::formatNumber(double value, const QString &displayFormat,
                                    const RegionalSettings &settings)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const ParsedFormat &format = parsedFormat(displayFormat);
    const QStringList &sections = format.sections;
    const NumberSection &positive = format.positive;
    const bool negative = value < 0;
    const NumberSection &chosen = negative ? format.negative : positive;
    const Digits digits = roundedDigits(std::fabs(value), chosen.maxDecimals);
    if (digits.isZero()) {
        if (sections.size() > 2)
            return sections.at(2);
        return applySection(positive, roundedDigits(0, positive.maxDecimals), settings);
    }
    QString text = applySection(chosen, digits, settings);
    if (negative && sections.size() < 2)
        text.prepend(QLatin1Char('-'));
    return text;
}

QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &displayFormat,
                                      const RegionalSettings &settings)
{
    return regional::DateTimeText::format(value, displayFormat, settings);
}

QString DisplayFormat::plainText(const QVariant &value, const RegionalSettings &settings)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        QString text = QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        text.replace(QLatin1Char('.'), settings.decimalSeparator());
        return text;
    }
    case QMetaType::QDate:
        return regional::DateTimeText::plain(value.toDate(), QTime(0, 0), settings);
    case QMetaType::QDateTime:
        return regional::DateTimeText::plain(value.toDateTime(), settings);
    default:
        return value.toString();
    }
}

QString DisplayFormat::format(const QVariant &value, const QString &displayFormat,
                              const RegionalSettings &settings)
{
    if (value.isNull())
        return {};
    if (displayFormat.isEmpty())
        return plainText(value, settings);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return regional::DateTimeText::format(value.toDate(), QTime(0, 0), displayFormat, settings);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), displayFormat, settings);
    case QMetaType::QTime:
        return regional::DateTimeText::format(QDate(1899, 12, 30), value.toTime(), displayFormat,
                                              settings);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        return ok ? formatNumber(number, displayFormat, settings) : value.toString();
    }
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? formatNumber(number, displayFormat, settings) : plainText(value, settings);
    }
    }
}

} // namespace report
