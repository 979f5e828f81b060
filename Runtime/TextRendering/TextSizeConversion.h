#pragma once
// Sizes and counts of text come from outside (bundles, other players' markup): every float to
// int conversion of one saturates, and NaN is 0.
#include "Runtime/Math/SaturatingCast.h"

#include <limits>

namespace TextRenderingPrivate
{
inline int SaturatingTextInt(double value)
{
    return SaturatingInt(value);
}

// A layout length (a line height, the spacing added to every line) from outside values can
// overflow the float it is computed in: it saturates to the range of the ints a layout reports,
// so that the pen, summing one per line, stays finite however many lines follow. Lengths in range
// are returned as they are.
inline float SaturatingTextLength(float value)
{
    constexpr float kLimit = static_cast<float>(std::numeric_limits<int>::max());
    if (!(value == value))
        return 0.0f;
    return value > kLimit ? kLimit : value < -kLimit ? -kLimit : value;
}
} // namespace TextRenderingPrivate
