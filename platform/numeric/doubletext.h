#pragma once

#include <string>

namespace numeric {

// A double written in fixed notation as the decimal it stands for: its
// shortest round-trip form (2.675, not 2.67499999999999982...), rounded half
// away from zero to a number of decimals. This is how a stored value is shown
// wherever a figure is printed with a fixed number of decimals.
class DoubleText
{
public:
    // "-1234.57" for (-1234.567, 2): a minus sign when the rounded value is not
    // zero, a '.' before the decimals, no grouping; exactly `places` decimals
    // (none when `places` is 0 or less). Empty for infinities and NaN.
    static std::string fixed(double value, int places);
};

} // namespace numeric
