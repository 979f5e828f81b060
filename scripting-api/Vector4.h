/*
 * Declares the script-side four-component vector with its arithmetic inline and its conversions to
 * and from the smaller vectors. All four components count equally: w takes part in dot products,
 * lengths, interpolation and comparison just as x does. Lengths rest on Dot, and both forms of
 * Normalize share the static one in Vector4.cpp.
 */
#pragma once
// Vector4: four floats x, y, z, w, the layout of the engine's Vector4f, with the conventions
// of Vector3; its projection has no guard against a zero vector.
#include "scripting-api/Mathf.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
// Forward declarations are enough because the conversions are only declared here; their bodies,
// which need the complete types, are in the source file.
struct Vector2;
struct Vector3;

struct Vector4
{
    static constexpr float kEpsilon = 0.00001f;
    // Compared with a squared distance, never with a plain length.
    static constexpr float kEpsilonNormalSqrt = 9.99999944e-11f;

    // The four floats must stay adjacent and in this order: get_Item and set_Item index from the
    // address of x.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}
    constexpr Vector4(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ), w(0.0f) {}
    constexpr Vector4(float inX, float inY) : x(inX), y(inY), z(0.0f), w(0.0f) {}
    // The implicit conversions: missing components 0, extra ones dropped.
    Vector4(const Vector3& v);
    Vector4(const Vector2& v);
    operator Vector3() const;
    operator Vector2() const;

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    float get_Item(int index) const;
    void set_Item(int index, float value);

    static constexpr Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static constexpr Vector4 get_one() { return Vector4(1.0f, 1.0f, 1.0f, 1.0f); }

    static float Dot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Includes w, so a point stored as (3, 4, 0, 1) has squared length 26, not 25.
    float get_sqrMagnitude() const { return Dot(*this, *this); }
    float SqrMagnitude() const { return get_sqrMagnitude(); }
    static float SqrMagnitude(const Vector4& v) { return v.get_sqrMagnitude(); }
    float get_magnitude() const { return Mathf::Sqrt(get_sqrMagnitude()); }
    static float Magnitude(const Vector4& v) { return v.get_magnitude(); }
    static Vector4 Normalize(const Vector4& v);
    Vector4 get_normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }

    static Vector4 Scale(const Vector4& a, const Vector4& b)
    {
        return Vector4(a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w);
    }
    // The static overload returns a finished vector before the assignment, so scaling a vector by
    // itself squares each component correctly.
    void Scale(const Vector4& s) { *this = Scale(*this, s); }
    // t is limited to 0 to 1, so the result stays between a and b; LerpUnclamped extrapolates
    // beyond them.
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t)
    {
        return Vector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta);
    static Vector4 Project(const Vector4& a, const Vector4& b);
    static float Distance(const Vector4& a, const Vector4& b);
    static Vector4 Min(const Vector4& a, const Vector4& b);
    static Vector4 Max(const Vector4& a, const Vector4& b);

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    bool Equals(const Vector4& other) const;
};

inline Vector4 operator+(const Vector4& a, const Vector4& b)
{
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Vector4 operator-(const Vector4& a, const Vector4& b)
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Vector4 operator-(const Vector4& a)
{
    return Vector4(-a.x, -a.y, -a.z, -a.w);
}
inline Vector4 operator*(const Vector4& a, float d)
{
    return Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
}
inline Vector4 operator*(float d, const Vector4& a)
{
    return Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
}
inline Vector4 operator/(const Vector4& a, float d)
{
    return Vector4(a.x / d, a.y / d, a.z / d, a.w / d);
}
// The four differences add up: 0.000006 on one component gives 3.6e-11 and counts as equal, the
// same on all four gives 1.44e-10 and does not.
inline bool operator==(const Vector4& a, const Vector4& b)
{
    return (a - b).get_sqrMagnitude() < Vector4::kEpsilonNormalSqrt;
}
inline bool operator!=(const Vector4& a, const Vector4& b)
{
    // Spelled out with >= rather than as a negation, so a NaN difference makes this false as well
    // as operator==.
    return (a - b).get_sqrMagnitude() >= Vector4::kEpsilonNormalSqrt;
}
} // namespace OrvaneEngine
