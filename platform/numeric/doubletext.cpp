#include "numeric/doubletext.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace numeric {

std::string DoubleText::fixed(double value, int places)
{
    if (!std::isfinite(value))
        return {};
    if (places < 0)
        places = 0;
    const std::size_t decimals = std::size_t(places);

    // The shortest round-trip digits and their exponent. Fixed notation
    // straight from the standard library would write a large value's exact
    // binary expansion (1e23 as 99999999999999991611392), not the decimal
    // the double stands for.
    char shortest[32];
    const std::to_chars_result written = std::to_chars(
        shortest, shortest + sizeof shortest, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(shortest, std::size_t(written.ptr - shortest));
    const std::size_t e = text.find('e');
    std::string significant(text.substr(0, e));
    if (significant.size() > 1)
        significant.erase(1, 1); // the point after the first digit
    int exponent = 0;
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    exponent);

    // The same digits in fixed notation: integer part and fraction.
    std::string integer;
    std::string wholeFraction;
    if (exponent >= 0) {
        const std::size_t integerDigits = std::size_t(exponent) + 1;
        if (significant.size() <= integerDigits) {
            integer = significant;
            integer.append(integerDigits - significant.size(), '0');
        } else {
            integer = significant.substr(0, integerDigits);
            wholeFraction = significant.substr(integerDigits);
        }
    } else {
        integer = "0";
        wholeFraction.assign(std::size_t(-exponent - 1), '0');
        wholeFraction.append(significant);
    }
    std::string_view fraction = wholeFraction;
    bool carry = false;
    if (fraction.size() > decimals) {
        carry = fraction[decimals] >= '5';
        fraction = fraction.substr(0, decimals);
    }

    // One place in front for a carry out of the first digit.
    std::string digits;
    digits.reserve(1 + integer.size() + decimals);
    digits.push_back('0');
    digits.append(integer);
    digits.append(fraction);
    digits.append(decimals - fraction.size(), '0');
    for (std::size_t i = digits.size(); carry && i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            carry = false;
        }
    }

    // Leading zeros go, down to one integer digit.
    const std::size_t integerDigits = digits.size() - decimals;
    std::size_t first = 0;
    while (first + 1 < integerDigits && digits[first] == '0')
        ++first;
    const bool zero = digits.find_first_not_of('0') == std::string::npos;

    std::string result;
    result.reserve(2 + digits.size() - first);
    if (value < 0 && !zero)
        result.push_back('-');
    result.append(digits, first, integerDigits - first);
    if (decimals > 0) {
        result.push_back('.');
        result.append(digits, integerDigits, decimals);
    }
    return result;
}

} // namespace numeric
