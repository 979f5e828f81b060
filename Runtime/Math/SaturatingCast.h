#pragma once
// A float from outside (a file, a script) turned into an int: truncated toward zero, saturated
// at the int range, NaN giving 0. A plain conversion of a value out of range is undefined.
#include <limits>

inline int SaturatingInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
