#pragma once
// Scalar helpers and constants shared by the math types. Everything is single precision;
// the few routines that need double say so where they are defined.
#include <cmath>

inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kTwoPI = 6.28318530717958647692f;
inline constexpr float kDeg2Rad = kPI / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPI;

inline float Deg2Rad(float degrees)
{
    return degrees * kDeg2Rad;
}

inline float Rad2Deg(float radians)
{
    return radians * kRad2Deg;
}

inline float Abs(float v)
{
    return std::fabs(v);
}

inline float Clamp01(float v)
{
    // Written so that NaN yields 0 rather than passing through.
    if (v > 0.0f)
        return v < 1.0f ? v : 1.0f;
    return 0.0f;
}

inline float Clamp(float v, float lo, float hi)
{
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v;
}

inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f)
{
    return std::fabs(a - b) <= epsilon;
}
