#pragma once
// Vector2: two floats x, y, the layout of the engine's Vector2f. Arithmetic is plain float
// arithmetic; lengths up to 1e-5 have no direction, and == allows a squared difference
// below 9.99999944e-11 (NaN on either side makes both == and != false).
#include "scripting-api/Mathf.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Vector3;

struct Vector2
{
    static constexpr float kEpsilon = 0.00001f;
    static constexpr float kEpsilonNormalSqrt = 9.99999944e-11f;

    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}
    // The implicit conversions: z dropped, z set to 0.
    Vector2(const Vector3& v);
    operator Vector3() const;

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }
    float get_Item(int index) const;
    void set_Item(int index, float value);

    static constexpr Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static constexpr Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static constexpr Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static constexpr Vector2 get_down() { return Vector2(0.0f, -1.0f); }
    static constexpr Vector2 get_left() { return Vector2(-1.0f, 0.0f); }
    static constexpr Vector2 get_right() { return Vector2(1.0f, 0.0f); }

    float get_sqrMagnitude() const { return x * x + y * y; }
    float SqrMagnitude() const { return get_sqrMagnitude(); }
    static float SqrMagnitude(const Vector2& v) { return v.get_sqrMagnitude(); }
    float get_magnitude() const { return Mathf::Sqrt(get_sqrMagnitude()); }
    Vector2 get_normalized() const;
    void Normalize() { *this = get_normalized(); }

    static float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    static Vector2 Scale(const Vector2& a, const Vector2& b) { return Vector2(a.x * b.x, a.y * b.y); }
    void Scale(const Vector2& s)
    {
        x *= s.x;
        y *= s.y;
    }
    static Vector2 Lerp(const Vector2& a, const Vector2& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t)
    {
        return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    }
    static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                              float smoothTime);
    static Vector2 SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed);
    static Vector2 SmoothDamp(const Vector2& current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector2 Reflect(const Vector2& direction, const Vector2& normal);
    static float Angle(const Vector2& from, const Vector2& to);
    static float Distance(const Vector2& a, const Vector2& b);
    static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
    static Vector2 Min(const Vector2& a, const Vector2& b)
    {
        return Vector2(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y));
    }
    static Vector2 Max(const Vector2& a, const Vector2& b)
    {
        return Vector2(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y));
    }

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    // Exact, NaN equal to NaN.
    bool Equals(const Vector2& other) const;
};

inline Vector2 operator+(const Vector2& a, const Vector2& b)
{
    return Vector2(a.x + b.x, a.y + b.y);
}
inline Vector2 operator-(const Vector2& a, const Vector2& b)
{
    return Vector2(a.x - b.x, a.y - b.y);
}
inline Vector2 operator-(const Vector2& a)
{
    return Vector2(-a.x, -a.y);
}
inline Vector2 operator*(const Vector2& a, float d)
{
    return Vector2(a.x * d, a.y * d);
}
inline Vector2 operator*(float d, const Vector2& a)
{
    return Vector2(a.x * d, a.y * d);
}
inline Vector2 operator/(const Vector2& a, float d)
{
    return Vector2(a.x / d, a.y / d);
}
inline bool operator==(const Vector2& a, const Vector2& b)
{
    return (a - b).get_sqrMagnitude() < Vector2::kEpsilonNormalSqrt;
}
inline bool operator!=(const Vector2& a, const Vector2& b)
{
    return (a - b).get_sqrMagnitude() >= Vector2::kEpsilonNormalSqrt;
}
} // namespace OrvaneEngine
