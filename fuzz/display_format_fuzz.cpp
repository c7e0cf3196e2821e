// Display formats of the report and the forms: a format text and a number.
// Never a crash or a hang on any format; and where the format is a plain
// numeric mask (digit placeholders, grouping, decimals) the figure printed
// is the value's decimal rounded half away from zero at the mask's decimals,
// grouped and padded as the mask says, on every path that prints one: the
// display format with its cache of read formats, a format read once, a
// number held as text, and the numeric edit's fixed and grouped notation.
//
// Input: the first byte chooses the settings and how the number is given;
// then either 8 bytes of a double or a decimal text ended by a newline;
// the rest is the format, as UTF-8.

#include "forms/numeditkeymachine.h"
#include "fuzzcheck.h"
#include "numeric/decimal.h"
#include "regional/datetimetext.h"
#include "report/displayformat.h"
#include "report/numberformat.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace {

using numeric::Decimal;
using report::RegionalSettings;

[[noreturn]] void fail(const char *what, const QString &format, double value,
                       const QString &printed, const std::string &expected)
{
    fuzzFail(what, QStringLiteral("format \"%1\"\nvalue %2\nprinted \"%3\"\nexpected %4")
                       .arg(format)
                       .arg(value, 0, 'g', 17)
                       .arg(printed, QString::fromStdString(expected)));
}

// A plain numeric mask: one section of '#', '0', ',' and at most one '.',
// with at least one digit placeholder.
struct Mask
{
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

std::optional<Mask> plainMask(const QString &format)
{
    Mask mask;
    bool inDecimals = false;
    bool anyDigit = false;
    for (const QChar c : format) {
        if (c == u'.') {
            if (inDecimals)
                return std::nullopt;
            inDecimals = true;
        } else if (c == u',') {
            if (!inDecimals)
                mask.grouping = true;
        } else if (c == u'#' || c == u'0') {
            anyDigit = true;
            if (inDecimals) {
                ++mask.maxDecimals;
                if (c == u'0')
                    mask.minDecimals = mask.maxDecimals;
            } else if (c == u'0') {
                ++mask.minIntegerDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    return mask;
}

// Checks a figure printed under a plain mask against the exact rounding.
void checkPlain(const Mask &mask, const QString &format, double value, const QString &printed,
                const RegionalSettings &settings)
{
    const std::optional<Decimal> decimal = Decimal::fromDouble(value);
    if (!decimal)
        return;
    const std::optional<Decimal> rounded = decimal->rounded(mask.maxDecimals);
    if (!rounded)
        return;
    const std::string expected = rounded->toString();

    const QString thousands = settings.thousandSeparator();
    const QString point = settings.decimalSeparator();
    QString body = printed;
    const bool minus = body.startsWith(u'-');
    if (minus)
        body.remove(0, 1);
    if (minus != rounded->isNegative())
        fail("the sign differs from the rounded value's", format, value, printed, expected);

    // Integer part, decimal part.
    const qsizetype at = point.isEmpty() ? -1 : body.indexOf(point);
    QString integer = at < 0 ? body : body.left(at);
    const QString fraction = at < 0 ? QString() : body.mid(at + point.size());
    if (at >= 0 && fraction.isEmpty())
        fail("a decimal separator without decimals", format, value, printed, expected);
    if (fraction.size() < mask.minDecimals || fraction.size() > mask.maxDecimals)
        fail("decimals outside the mask's", format, value, printed, expected);
    for (const QChar c : fraction) {
        if (c < u'0' || c > u'9')
            fail("a decimal that is no digit", format, value, printed, expected);
    }
    if (mask.grouping && !thousands.isEmpty()) {
        // Groups of three from the right, the first of one to three.
        const QStringList groups = integer.split(thousands);
        for (qsizetype g = 0; g < groups.size(); ++g) {
            const qsizetype length = groups.at(g).size();
            if ((g == 0 && (length < 1 || length > 3) && groups.size() > 1) ||
                (g > 0 && length != 3))
                fail("thousands grouping out of place", format, value, printed, expected);
        }
        integer = groups.join(QString());
    }
    for (const QChar c : integer) {
        if (c < u'0' || c > u'9')
            fail("an integer digit that is no digit", format, value, printed, expected);
    }
    if (integer.size() < mask.minIntegerDigits)
        fail("fewer integer digits than the mask's zeros", format, value, printed, expected);
    if (integer.size() > 1 && integer.size() > mask.minIntegerDigits && integer.startsWith(u'0'))
        fail("a leading zero the mask does not ask for", format, value, printed, expected);

    std::string read =
        (minus ? "-" : "") + (integer.isEmpty() ? std::string("0") : integer.toStdString());
    if (!fraction.isEmpty())
        read += '.' + fraction.toStdString();
    const std::optional<Decimal> shown = Decimal::parse(read);
    if (!shown || !(*shown == *rounded))
        fail("the figure is not the value rounded half away from zero", format, value, printed,
             expected);
}

struct Settings
{
    RegionalSettings brazil;
    RegionalSettings us;
};

const Settings &settings()
{
    static const Settings s{
        RegionalSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil)),
        RegionalSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates))};
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    settings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t setup = data[0];
    ++data;
    --size;
    const RegionalSettings &chosen = (setup & 1) ? settings().us : settings().brazil;

    double value = 0;
    QString numberText;
    if (setup & 2) {
        if (size < 8)
            return 0;
        std::memcpy(&value, data, sizeof value);
        data += 8;
        size -= 8;
    } else {
        const void *newline = std::memchr(data, '\n', size);
        const size_t length = newline ? size_t(static_cast<const uint8_t *>(newline) - data) : size;
        const std::string text(reinterpret_cast<const char *>(data), length);
        numberText = QString::fromStdString(text);
        const std::optional<Decimal> parsed = Decimal::parse(text);
        value = parsed ? parsed->toDouble() : numberText.toDouble();
        data += length;
        size -= length;
        if (newline) {
            ++data;
            --size;
        }
    }
    if (size > 2048)
        return 0;
    const QString format = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    // The cached formats and a format read once print the same.
    const QString printed = report::DisplayFormat::formatNumber(value, format, chosen);
    const QString once = report::NumberFormat(format).format(value, chosen);
    if (printed != once)
        fail("a cached format prints otherwise than one read afresh", format, value, printed,
             once.toStdString());
    if (!numberText.isEmpty())
        report::DisplayFormat::format(QVariant(numberText), format, chosen);
    if (setup & 4) {
        const QDateTime moment(QDate(2018, 11, 4), QTime(0, 30, 15, 250));
        report::DisplayFormat::format(QVariant(moment), format, chosen);
        report::DisplayFormat::format(QVariant(moment.date()), format, chosen);
    }

    if (!std::isfinite(value))
        return 0;
    if (const std::optional<Mask> mask = plainMask(format)) {
        checkPlain(*mask, format, value, printed, chosen);
        // The numeric edit prints the same figure at the mask's decimals.
        const QChar point = chosen.decimalSeparator().at(0);
        const QString fixed = NumEditKeyMachine::fixed(value, mask->maxDecimals, point);
        const Mask exact{false, 1, mask->maxDecimals, mask->maxDecimals};
        checkPlain(exact, format, value, fixed, chosen);
        const QString grouped =
            NumEditKeyMachine::number(value, mask->maxDecimals, point, chosen.thousandSeparator());
        const Mask groupedExact{true, 1, mask->maxDecimals, mask->maxDecimals};
        checkPlain(groupedExact, format, value, grouped, chosen);
    }
    return 0;
}
