#pragma once
// Three floats x, y, z: 12 bytes, serialised and uploaded as they lie in memory.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cmath>
#include <limits>

struct Vector3f
{
    // Stored as its components; arrays of it are block-copied.
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Vector3f)

    float x;
    float y;
    float z;

    constexpr Vector3f() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    explicit Vector3f(const float* v) : x(v[0]), y(v[1]), z(v[2]) {}

    static const Vector3f zero;
    static const Vector3f one;
    static const Vector3f infinityVec;
    static const Vector3f xAxis;
    static const Vector3f yAxis;
    static const Vector3f zAxis;
    // One float, unlike infinityVec.
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    // Below this length a vector (or quaternion) counts as degenerate in the Safe operations.
    static constexpr float epsilon = 0.00001f;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }

    Vector3f& operator+=(const Vector3f& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3f& operator-=(const Vector3f& v)
    {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3f& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vector3f& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    bool operator==(const Vector3f& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vector3f& v) const { return !(*this == v); }
};

inline constexpr Vector3f Vector3f::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3f Vector3f::infinityVec{Vector3f::infinity, Vector3f::infinity, Vector3f::infinity};
inline constexpr Vector3f Vector3f::xAxis{1.0f, 0.0f, 0.0f};
inline constexpr Vector3f Vector3f::yAxis{0.0f, 1.0f, 0.0f};
inline constexpr Vector3f Vector3f::zAxis{0.0f, 0.0f, 1.0f};

static_assert(sizeof(Vector3f) == 12, "Vector3f is serialised as three floats");

inline Vector3f operator+(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3f operator-(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3f operator-(const Vector3f& a)
{
    return Vector3f(-a.x, -a.y, -a.z);
}
inline Vector3f operator*(const Vector3f& a, float s)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator*(float s, const Vector3f& a)
{
    return Vector3f(a.x * s, a.y * s, a.z * s);
}
inline Vector3f operator/(const Vector3f& a, float s)
{
    return Vector3f(a.x / s, a.y / s, a.z / s);
}

inline float Dot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vector3f Cross(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float SqrMagnitude(const Vector3f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector3f& v)
{
    return std::sqrt(SqrMagnitude(v));
}
inline Vector3f Scale(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}
inline Vector3f Lerp(const Vector3f& a, const Vector3f& b, float t)
{
    return Vector3f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
inline Vector3f Abs(const Vector3f& v)
{
    return Vector3f(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z));
}
inline Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
}
inline Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
}
// The caller guarantees a non-zero vector (see NormalizeSafe otherwise).
// One division and a multiply per component: the multiply is much cheaper than three
// divisions, at most an ulp away from them, and just as deterministic.
inline Vector3f Normalize(const Vector3f& v)
{
    return v * (1.0f / Magnitude(v));
}
// The zero vector (or one shorter than epsilon) has no direction: the fallback is returned.
inline Vector3f NormalizeSafe(const Vector3f& v, const Vector3f& fallback = Vector3f::zero)
{
    float mag = Magnitude(v);
    if (mag > Vector3f::epsilon)
        return v * (1.0f / mag);
    return fallback;
}
inline bool CompareApproximately(const Vector3f& a, const Vector3f& b, float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
inline bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// ---- Direction steering ------------------------------------------------------------------

// Gram-Schmidt: u becomes unit ((1, 0, 0) when zero), v unit and perpendicular to u.
void OrthoNormalize(Vector3f* u, Vector3f* v);
// As above, then w unit and perpendicular to both (u × v when it collapses).
void OrthoNormalize(Vector3f* u, Vector3f* v, Vector3f* w);
// A unit vector perpendicular to n (n need not be unit, but must not be zero).
Vector3f OrthoNormalVectorFast(const Vector3f& n);
// A step of at most maxDelta towards target; a negative maxDelta moves away.
Vector3f MoveTowards(const Vector3f& current, const Vector3f& target, float maxDelta);
// Turns the direction by at most maxRadiansDelta and changes the length by at most maxMagnitudeDelta.
Vector3f RotateTowards(const Vector3f& current, const Vector3f& target, float maxRadiansDelta, float maxMagnitudeDelta);
// Spherical interpolation of the direction, linear interpolation of the length; t not clamped.
Vector3f Slerp(const Vector3f& a, const Vector3f& b, float t);
// Unit vector of v without overflow or underflow in the length; (0, 1, 0) and invLength 0 when
// every component is within 0.00001 of zero.
Vector3f NormalizeRobust(const Vector3f& v, float& invLength);

template<class TransferFunction>
inline void Vector3f::Transfer(TransferFunction& transfer)
{
    transfer.AddMetaFlag(kTransferAsVectorMask);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
}
