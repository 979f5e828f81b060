#pragma once
// Sizes and counts of text come from outside (bundles, other players' markup): every float to
// int conversion of one saturates, and NaN is 0.
#include <limits>

namespace TextRenderingPrivate
{
inline int SaturatingTextInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}
} // namespace TextRenderingPrivate
