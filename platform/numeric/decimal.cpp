/*
 * Implements decimal numbers as a 128-bit integer coefficient times a power of ten. make() strips
 * trailing zeros and enforces the limit of 38 digits, so equal values have one representation.
 * Addition and remainder first bring both operands to the smaller exponent with scaleUp(), and
 * subtraction and comparison build on addition. Results that do not fit come back as an empty
 * optional, so callers must test before use.
 */
#include "numeric/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace numeric {

namespace {

__extension__ typedef __int128 Int;
__extension__ typedef unsigned __int128 UInt;

constexpr std::array<UInt, 39> makePowers()
{
    std::array<UInt, 39> powers{};
    UInt p = 1;
    for (UInt &power : powers) {
        power = p;
        // The last pass computes 10^39, which wraps around; that is defined for unsigned values
        // and the result is not stored.
        p *= 10;
    }
    return powers;
}

constexpr std::array<UInt, 39> kPowers = makePowers();

// 10^38: the first value a coefficient may not reach.
constexpr UInt kLimit = kPowers[38];

// The largest magnitudes that stay below 10^38 when scaled by 10^k.
constexpr std::array<UInt, 39> makeScaleLimits()
{
    std::array<UInt, 39> limits{};
    for (std::size_t k = 0; k < limits.size(); ++k)
        limits[k] = (kLimit - 1) / kPowers[k];
    return limits;
}

constexpr std::array<UInt, 39> kScaleLimits = makeScaleLimits();

// Negates in the unsigned type, because the lowest Int has no positive counterpart and negating it
// directly would overflow.
UInt magnitude(Int value)
{
    return value < 0 ? UInt(0) - UInt(value) : UInt(value);
}

int digitCount(UInt value)
{
    int digits = 1;
    // The bound keeps the index inside kPowers; a value of 10^38 or more gives 39. Zero counts as
    // one digit.
    while (digits < 39 && value >= kPowers[std::size_t(digits)])
        ++digits;
    return digits;
}

std::string digitsOf(UInt value)
{
    std::string text;
    // Runs at least once, so that zero gives "0" and not an empty text.
    do {
        text.insert(text.begin(), char('0' + int(value % 10)));
        value /= 10;
    } while (value != 0);
    return text;
}

// `value` times 10^shift, or nothing when it would need more than 38 digits.
std::optional<Int> scaleUp(Int value, int shift)
{
    if (shift == 0)
        return value;
    if (shift < 0 || shift > 38)
        return value == 0 ? std::optional<Int>(0) : std::nullopt;
    const UInt m = magnitude(value);
    // Compared before multiplying, so the product cannot overflow: for a shift of 36 the limit is
    // 99, since 100 would reach 10^38.
    if (m > kScaleLimits[std::size_t(shift)])
        return std::nullopt;
    const UInt scaled = m * kPowers[std::size_t(shift)];
    return value < 0 ? -Int(scaled) : Int(scaled);
}

// Powers of ten that doubles hold exactly.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

// Stores the pair as it is; callers must pass a coefficient already stripped and within the limit,
// or go through make().
Decimal::Decimal(Int coefficient, int exponent) : m_coefficient(coefficient), m_exponent(exponent)
{}

std::optional<Decimal> Decimal::make(Int coefficient, int exponent)
{
    // Zero drops its exponent. It must leave here, as the loops below would never end on a value
    // that stays divisible by ten.
    if (coefficient == 0)
        return Decimal();
    if (coefficient > INT64_MIN && coefficient <= INT64_MAX) {
        // The common case, without 128-bit divisions.
        std::int64_t small = std::int64_t(coefficient);
        while (small % 10 == 0) {
            small /= 10;
            ++exponent;
        }
        return Decimal(small, exponent);
    }
    while (coefficient % 10 == 0) {
        coefficient /= 10;
        ++exponent;
    }
    // Tested after the zeros are gone, so 10^38 itself is accepted, as 1 with exponent 38.
    if (magnitude(coefficient) >= kLimit)
        return std::nullopt;
    return Decimal(coefficient, exponent);
}

Decimal Decimal::fromInteger(std::int64_t value)
{
    // Dereferencing is fine here: a 64-bit value has at most 19 digits, so make() cannot come back
    // empty.
    return *make(Int(value), 0);
}

std::optional<Decimal> Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Whole numbers below 2^53 (counts, day numbers) are their own decimal.
    if (std::fabs(value) < 9007199254740992.0 && value == std::trunc(value))
        return make(Int(std::int64_t(value)), 0);
    // Few decimals (weights, prices): the first k for which some r / 10^k reads
    // back as the value gives the shortest form. Below 2^52 doubles lie closer
    // together than 10^-k there, so that r is the only candidate.
    for (int k = 1; k <= 9; ++k) {
        // For 0.75, k = 1 gives 8 and 8 / 10 does not read back; k = 2 gives 75 and 75 / 100 does,
        // so the result is 75 with exponent -2.
        const double r = std::nearbyint(value * kExactPowers[std::size_t(k)]);
        if (std::fabs(r) >= 4503599627370496.0)
            break;
        if (r / kExactPowers[std::size_t(k)] == value)
            return make(Int(std::int64_t(r)), -k);
    }
    // Scientific notation: the plain form is the shorter text for some large
    // whole numbers and then writes the exact binary expansion
    // (12345678901234567168 for 1.2345678901234567e19), not the shortest digits.
    char text[64];
    // Without a precision to_chars writes the shortest digits that read back as the same double,
    // and parse() takes them over exactly.
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    return parse(std::string_view(text, std::size_t(written.ptr - text)));
}

// Accepts an optional sign, digits with at most one point and an optional exponent, with blanks
// around them. "-120.50e1" collects 1205, has exponent -2 after the decimals, -1 with the pending
// last zero and 0 after e1, giving -1205.
std::optional<Decimal> Decimal::parse(std::string_view text)
{
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // Digits go straight into the coefficient; zeros wait until a later digit
    // shows they are inside the number, else they become the exponent.
    Int coefficient = 0;
    int digits = 0;
    int zerosPending = 0;
    int exponent = 0;
    bool anyDigit = false;
    bool afterPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !afterPoint) {
            afterPoint = true;
            continue;
        }
        if (c < '0' || c > '9')
            break;
        anyDigit = true;
        // Counted before zeros are set apart, so those after the point count too: 0.005 becomes 5
        // with exponent -3.
        if (afterPoint)
            --exponent;
        if (c == '0') {
            // Leading zeros are dropped, so they do not use up the digit limit.
            if (digits > 0)
                ++zerosPending;
            continue;
        }
        digits += zerosPending + 1;
        // Too many significant digits refuse the text instead of rounding it.
        if (digits > kMaxDigits)
            return std::nullopt;
        for (; zerosPending > 0; --zerosPending)
            coefficient *= 10;
        coefficient = coefficient * 10 + (c - '0');
    }
    exponent += zerosPending;
    if (!anyDigit)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i >= text.size())
            return std::nullopt;
        int written = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            written = written * 10 + (text[i] - '0');
            // Stops long before the int could overflow, however many digits follow.
            if (written > 100000)
                return std::nullopt;
        }
        exponent += negativeExponent ? -written : written;
    }
    // Anything left over refuses the whole text, such as the second point in "1.2.3".
    if (i != text.size())
        return std::nullopt;
    return make(negative ? -coefficient : coefficient, exponent);
}

bool Decimal::isInt64() const
{
    // The coefficient has no trailing zeros, so a negative exponent means there really are
    // decimals.
    if (m_exponent < 0)
        return false;
    const std::optional<Int> value = scaleUp(m_coefficient, m_exponent);
    return value && *value >= std::numeric_limits<std::int64_t>::min() &&
           *value <= std::numeric_limits<std::int64_t>::max();
}

// Call it only when isInt64() holds. A value with decimals gives 0 and is not cut: 2.5 is 25 with
// exponent -1, which scaleUp() refuses.
std::int64_t Decimal::toInt64() const
{
    return std::int64_t(scaleUp(m_coefficient, m_exponent).value_or(0));
}

double Decimal::toDouble() const
{
    if (m_coefficient == 0)
        return 0.0;
    // Both factors exact as doubles: one division or multiplication rounds
    // correctly. Powers of ten up to 10^22 are exact doubles.
    if (magnitude(m_coefficient) <= (UInt(1) << 53) && m_exponent >= -22 && m_exponent <= 22) {
        const double c = double(std::int64_t(m_coefficient));
        return m_exponent < 0 ? c / kExactPowers[std::size_t(-m_exponent)]
                              : c * kExactPowers[std::size_t(m_exponent)];
    }
    // The standard reading of a decimal text is correctly rounded.
    const std::string text = (m_coefficient < 0 ? "-" : "") + digitsOf(magnitude(m_coefficient)) +
                             'e' + std::to_string(m_exponent);
    double value = 0.0;
    const std::from_chars_result read =
        std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves the value untouched here, both for too large and too small numbers. With
    // at most 38 digits in the coefficient, the sign of the exponent tells the two apart.
    if (read.ec == std::errc::result_out_of_range)
        return m_exponent > 0 ? (m_coefficient < 0 ? -HUGE_VAL : HUGE_VAL) : 0.0;
    return value;
}

// Writes plain notation whatever the exponent, so a large one gives that many zeros. For 5 with
// exponent -3 three zeros go in front, giving "0005", and the point goes before the last three
// digits: "0.005".
std::string Decimal::toString() const
{
    std::string digits = digitsOf(magnitude(m_coefficient));
    if (m_coefficient == 0)
        return digits;
    if (m_exponent >= 0) {
        digits.append(std::size_t(m_exponent), '0');
    } else {
        const std::size_t decimals = std::size_t(-m_exponent);
        if (digits.size() <= decimals)
            digits.insert(0, decimals - digits.size() + 1, '0');
        digits.insert(digits.size() - decimals, 1, '.');
    }
    return m_coefficient < 0 ? '-' + digits : digits;
}

std::optional<Decimal> Decimal::operator+(const Decimal &other) const
{
    if (m_coefficient == 0)
        return other;
    if (other.m_coefficient == 0)
        return *this;
    // 1.5 + 2 becomes 15 and 20 with exponent -1, and 35 gives 3.5. Operands too far apart in size
    // to align within 38 digits give no result.
    const int exponent = std::min(m_exponent, other.m_exponent);
    const std::optional<Int> a = scaleUp(m_coefficient, m_exponent - exponent);
    const std::optional<Int> b = scaleUp(other.m_coefficient, other.m_exponent - exponent);
    if (!a || !b)
        return std::nullopt;
    Int sum = 0;
    // Two coefficients below 10^38 can add up to more than a signed 128-bit integer holds; a sum
    // that fits but is too long is left to make().
    if (__builtin_add_overflow(*a, *b, &sum))
        return std::nullopt;
    return make(sum, exponent);
}

std::optional<Decimal> Decimal::operator-(const Decimal &other) const
{
    return *this + (-other);
}

Decimal Decimal::operator-() const
{
    // Needs no make(): the sign changes neither the digits nor the range, which is the same on
    // both sides of zero.
    return Decimal(-m_coefficient, m_exponent);
}

std::optional<Decimal> Decimal::operator*(const Decimal &other) const
{
    Int product = 0;
    // The raw product must fit 128 bits before make() can strip its zeros, as in 4 * 25, which
    // becomes 1 with exponent 2.
    if (__builtin_mul_overflow(m_coefficient, other.m_coefficient, &product))
        return std::nullopt;
    return make(product, m_exponent + other.m_exponent);
}

std::optional<Decimal> Decimal::operator/(const Decimal &other) const
{
    if (other.m_coefficient == 0)
        return std::nullopt;
    if (m_coefficient == 0)
        return Decimal();
    const UInt divisor = magnitude(other.m_coefficient);
    UInt quotient = magnitude(m_coefficient) / divisor;
    UInt rest = magnitude(m_coefficient) % divisor;
    int exponent = m_exponent - other.m_exponent;
    // The largest remainder that can still be multiplied by ten without wrapping around.
    const UInt restLimit = std::numeric_limits<UInt>::max() / 10;
    // Long division, one digit per pass: 1 / 8 goes through 1, 12 and 125 while the exponent falls
    // to -3. A quotient of zero goes on regardless, so leading zeros use up no digits.
    while (rest != 0 && (quotient == 0 || digitCount(quotient) < kQuotientDigits)) {
        if (rest > restLimit)
            return std::nullopt;
        rest *= 10;
        quotient = quotient * 10 + rest / divisor;
        rest %= divisor;
        --exponent;
    }
    if (rest != 0) {
        if (rest > restLimit)
            return std::nullopt;
        // The next digit decides the rounding, so 2 / 3 ends in 7. The sign is set afterwards,
        // which rounds halves away from zero.
        if (rest * 10 / divisor >= 5)
            ++quotient;
    }
    const bool negative = (m_coefficient < 0) != (other.m_coefficient < 0);
    return make(negative ? -Int(quotient) : Int(quotient), exponent);
}

// Negative places work to the left of the point: 1250 at -2 is 125 with exponent 1, one digit is
// dropped and 12 remains, or 13 when rounding, giving 1200 or 1300. Rounding looks at the
// magnitude, so -2.5 at 0 places gives -3.
std::optional<Decimal> Decimal::atPlaces(int places, bool roundHalfUp) const
{
    const int target = -places;
    if (m_exponent >= target)
        return *this;
    const int dropped = target - m_exponent;
    // The coefficient is below 10^38, so with 39 or more digits dropped it is less than half a
    // unit and zero is right for both modes. This also keeps the index inside kPowers.
    if (dropped > 38)
        return Decimal();
    const UInt m = magnitude(m_coefficient);
    const UInt unit = kPowers[std::size_t(dropped)];
    UInt kept = m / unit;
    if (roundHalfUp && m % unit >= unit / 2)
        ++kept;
    return make(m_coefficient < 0 ? -Int(kept) : Int(kept), target);
}

std::optional<Decimal> Decimal::rounded(int places) const
{
    return atPlaces(places, true);
}

std::optional<Decimal> Decimal::truncated(int places) const
{
    return atPlaces(places, false);
}

// A zero divisor returns the dividend instead of failing. Otherwise the result takes the sign of
// the dividend, as % does: 7.5 and 2 align to 75 and 20, leaving 15, or 1.5.
std::optional<Decimal> Decimal::remainder(const Decimal &divisor) const
{
    if (divisor.m_coefficient == 0)
        return *this;
    const int exponent = std::min(m_exponent, divisor.m_exponent);
    const std::optional<Int> a = scaleUp(m_coefficient, m_exponent - exponent);
    const std::optional<Int> b = scaleUp(divisor.m_coefficient, divisor.m_exponent - exponent);
    if (!a || !b)
        return std::nullopt;
    return make(*a % *b, exponent);
}

int Decimal::compare(const Decimal &other) const
{
    // The sign of the exact difference decides; doubles step in only when the difference cannot be
    // formed, as for 1e30 and 1e-30, whose exponents lie 60 apart.
    if (const std::optional<Decimal> difference = *this - other)
        return difference->m_coefficient < 0 ? -1 : difference->m_coefficient > 0 ? 1 : 0;
    const double a = toDouble();
    const double b = other.toDouble();
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace numeric
