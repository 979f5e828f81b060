#pragma once
// Per-component access to the value types of keyframed curves (float, Vector3f, Quaternionf),
// shared by the curve and the curve utilities. Arithmetic on whole values uses the types' own
// operators, which work component by component, so results equal the scalar formulas.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <limits>

namespace curve_value
{
template<class T>
inline constexpr int kComponentCount = 1;
template<>
inline constexpr int kComponentCount<Vector3f> = 3;
template<>
inline constexpr int kComponentCount<Quaternionf> = 4;

template<class T>
T Zero();
template<>
inline float Zero<float>()
{
    return 0.0f;
}
template<>
inline Vector3f Zero<Vector3f>()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}
template<>
inline Quaternionf Zero<Quaternionf>()
{
    // Not the identity: the zero of the component arithmetic.
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

inline float& Component(float& v, int)
{
    return v;
}
inline float Component(const float& v, int)
{
    return v;
}
inline float& Component(Vector3f& v, int i)
{
    return v[i];
}
inline float Component(const Vector3f& v, int i)
{
    return v[i];
}
inline float& Component(Quaternionf& v, int i)
{
    return v[i];
}
inline float Component(const Quaternionf& v, int i)
{
    return v[i];
}

// Every component set to the same number.
template<class T>
T Splat(float v)
{
    T result = Zero<T>();
    for (int i = 0; i < kComponentCount<T>; ++i)
        Component(result, i) = v;
    return result;
}

// Only +infinity steps; -infinity is an ordinary (if useless) slope.
inline bool IsStepped(float leftOutSlope, float rightInSlope)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    return leftOutSlope == inf || rightInSlope == inf;
}

template<class T>
bool IsAnyComponentStepped(const T& leftOutSlope, const T& rightInSlope)
{
    for (int i = 0; i < kComponentCount<T>; ++i)
        if (IsStepped(Component(leftOutSlope, i), Component(rightInSlope, i)))
            return true;
    return false;
}
} // namespace curve_value
