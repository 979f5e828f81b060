#pragma once
// Keys and curves shared by the curve tests.
#include "Runtime/Math/AnimationCurve.h"

#include <initializer_list>
#include <limits>

namespace CurveTestKeys
{
inline constexpr float kInf = std::numeric_limits<float>::infinity();
inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Script WrapMode values.
inline constexpr int kWrapDefault = 0;
inline constexpr int kWrapClamp = 1;
inline constexpr int kWrapLoop = 2;
inline constexpr int kWrapPingPong = 4;
inline constexpr int kWrapClampForever = 8;

inline KeyframeTpl<float> Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    KeyframeTpl<float> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// Clamp-forever on both sides is what a new curve has.
inline AnimationCurve MakeCurve(std::initializer_list<KeyframeTpl<float>> keys, int pre = kWrapClampForever,
                                int post = kWrapClampForever)
{
    AnimationCurve curve;
    for (const auto& key : keys)
        curve.AddKey(key);
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}
} // namespace CurveTestKeys
