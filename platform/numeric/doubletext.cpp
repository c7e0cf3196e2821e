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

    // The shortest form in fixed notation needs at most 309 integer digits
    // (DBL_MAX) or 327 characters below one (the smallest subnormal).
    char shortest[400];
    const std::to_chars_result written = std::to_chars(shortest, shortest + sizeof shortest,
                                                       std::fabs(value), std::chars_format::fixed);
    const std::string_view text(shortest, std::size_t(written.ptr - shortest));
    const std::size_t point = text.find('.');
    const std::string_view integer = point == std::string_view::npos ? text : text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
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
