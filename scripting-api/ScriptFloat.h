#pragma once
// Small pieces the script-facing math value types share: the bit hash of a float, the script
// runtime's exact float equality (NaN equals NaN), the saturating conversion to int, and the
// script runtime's wrapping int sum, the combined index and index exception of their indexers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace OrvaneEngine
{
// The float's bit pattern as a signed 32-bit integer.
inline int32_t FloatHashBits(float f)
{
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
// A left shift of a hash part, done unsigned so that a set sign bit wraps instead of overflowing.
inline int32_t HashShiftLeft(int32_t h, int by)
{
    return static_cast<int32_t>(static_cast<uint32_t>(h) << by);
}
// a + b as the script runtime's 32-bit int arithmetic computes it: wrapping, never an overflow.
inline int32_t ScriptIntSum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// major * scale + minor the same way, so any pair of indexes gives one combined index for the
// range check.
inline int32_t CombinedScriptIndex(int32_t major, int32_t scale, int32_t minor)
{
    return ScriptIntSum(static_cast<int32_t>(static_cast<uint32_t>(major) * static_cast<uint32_t>(scale)), minor);
}
inline bool ScriptFloatEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
// Outside the int range the nearest limit, NaN 0: never undefined behaviour.
inline int32_t SaturatingToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

[[noreturn]] void ThrowScriptIndexOutOfRange(const char* message);

// "(a, b, ...)" of the components: without a format each as "{i:F1}" through the composite
// formatter, with one each component by its own ToString(format) first.
std::string FormatFloatTuple(const float* values, int count, std::string_view format, bool hasFormat);
} // namespace OrvaneEngine
