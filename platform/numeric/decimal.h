#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace numeric {

// A decimal number as the server's NUMBER type holds it: a signed coefficient
// of at most 38 digits times a power of ten. A double stands for the decimal of
// its shortest round-trip form (18.292, not 18.29199999999999981...), so sums
// and products of stored values come out as the server computes them.
//
// Every operation is exact or says it cannot be: an empty result means the
// exact value needs more than 38 digits. Division is the one operation that
// rounds, to `kQuotientDigits` significant digits, half away from zero.
class Decimal
{
public:
    static constexpr int kMaxDigits = 38;
    static constexpr int kQuotientDigits = 36;

    Decimal() = default;

    static Decimal fromInteger(std::int64_t value);
    // The shortest decimal that reads back as `value`; empty for infinities and NaN.
    static std::optional<Decimal> fromDouble(double value);
    // Plain or scientific notation ("-12.5", "1e3", " .5 "); surrounding spaces
    // are allowed. Empty when the text is no number or needs more than 38 digits.
    static std::optional<Decimal> parse(std::string_view text);

    bool isZero() const { return m_coefficient == 0; }
    bool isNegative() const { return m_coefficient < 0; }
    // Whether the value has no fraction and fits a 64-bit integer.
    bool isInt64() const;
    std::int64_t toInt64() const; // only when isInt64()
    // The double nearest to the exact value.
    double toDouble() const;
    // Plain notation without exponent ("-0.001", "1200"); no trailing zeros.
    std::string toString() const;

    std::optional<Decimal> operator+(const Decimal &other) const;
    std::optional<Decimal> operator-(const Decimal &other) const;
    std::optional<Decimal> operator*(const Decimal &other) const;
    // Empty also when dividing by zero; ask isZero() first to tell them apart.
    std::optional<Decimal> operator/(const Decimal &other) const;
    Decimal operator-() const;

    // Rounded half away from zero to `places` decimals (negative: to tens,
    // hundreds...); truncated toward zero.
    std::optional<Decimal> rounded(int places) const;
    std::optional<Decimal> truncated(int places) const;
    // The remainder with the sign of the dividend: this - divisor * trunc(this / divisor);
    // this itself when the divisor is zero.
    std::optional<Decimal> remainder(const Decimal &divisor) const;

    int compare(const Decimal &other) const;
    bool operator==(const Decimal &other) const { return compare(other) == 0; }

private:
    __extension__ typedef __int128 Int; // 38 digits need more than 64 bits
    Decimal(Int coefficient, int exponent);
    static std::optional<Decimal> make(Int coefficient, int exponent);
    std::optional<Decimal> atPlaces(int places, bool roundHalfUp) const;

    // value = m_coefficient * 10^m_exponent, trailing zeros moved into the exponent.
    Int m_coefficient = 0;
    int m_exponent = 0;
};

} // namespace numeric
