#pragma once
// Two floats x, y: 8 bytes, serialised and uploaded as they lie in memory.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cmath>

struct Vector2f
{
    // Stored as its components; arrays of it are block-copied.
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Vector2f)

    float x;
    float y;

    constexpr Vector2f() : x(0.0f), y(0.0f) {}
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    static const Vector2f zero;
    static const Vector2f one;
    static constexpr float epsilon = 0.00001f;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return !(*this == v); }
};

inline constexpr Vector2f Vector2f::zero{0.0f, 0.0f};
inline constexpr Vector2f Vector2f::one{1.0f, 1.0f};

static_assert(sizeof(Vector2f) == 8, "Vector2f is serialised as two floats");

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator-(const Vector2f& a)
{
    return Vector2f(-a.x, -a.y);
}
inline Vector2f operator*(const Vector2f& a, float s)
{
    return Vector2f(a.x * s, a.y * s);
}
inline Vector2f operator*(float s, const Vector2f& a)
{
    return Vector2f(a.x * s, a.y * s);
}
inline Vector2f operator/(const Vector2f& a, float s)
{
    return Vector2f(a.x / s, a.y / s);
}

inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}
inline Vector2f Lerp(const Vector2f& a, const Vector2f& b, float t)
{
    return Vector2f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}
// One division and a multiply per component: the multiply is much cheaper than three
// divisions, at most an ulp away from them, and just as deterministic.
inline Vector2f Normalize(const Vector2f& v)
{
    return v * (1.0f / Magnitude(v));
}
// The zero vector (or one shorter than epsilon) has no direction: the fallback is returned.
inline Vector2f NormalizeSafe(const Vector2f& v, const Vector2f& fallback = Vector2f::zero)
{
    float mag = Magnitude(v);
    if (mag > Vector2f::epsilon)
        return v * (1.0f / mag);
    return fallback;
}
inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float epsilon = Vector2f::epsilon)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}

template<class TransferFunction>
inline void Vector2f::Transfer(TransferFunction& transfer)
{
    transfer.AddMetaFlag(kTransferAsVectorMask);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
}
