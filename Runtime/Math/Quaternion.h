#pragma once
// Unit quaternions: four floats x, y, z, w (16 bytes, identity (0, 0, 0, 1)). In a·b the
// rotation b applies first; a unit q rotates v as q·v·q⁻¹.
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cmath>

class Matrix3x3f;
class Matrix4x4f;

struct Quaternionf
{
    // Stored as its four components, "x", "y", "z", "w".
    DECLARE_SERIALIZE_OPTIMIZE_TRANSFER(Quaternionf)

    float x;
    float y;
    float z;
    float w;

    // Default is the identity rotation, never garbage.
    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static const Quaternionf identity;

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }
    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }

    Quaternionf& operator+=(const Quaternionf& q)
    {
        x += q.x;
        y += q.y;
        z += q.z;
        w += q.w;
        return *this;
    }
    Quaternionf& operator-=(const Quaternionf& q)
    {
        x -= q.x;
        y -= q.y;
        z -= q.z;
        w -= q.w;
        return *this;
    }
    Quaternionf& operator*=(float s)
    {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
        return *this;
    }
    Quaternionf& operator/=(float s)
    {
        x /= s;
        y /= s;
        z /= s;
        w /= s;
        return *this;
    }
    Quaternionf& operator*=(const Quaternionf& q);

    bool operator==(const Quaternionf& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternionf& q) const { return !(*this == q); }
};

inline constexpr Quaternionf Quaternionf::identity{0.0f, 0.0f, 0.0f, 1.0f};

static_assert(sizeof(Quaternionf) == 16, "Quaternionf is serialised as four floats");

inline Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline Quaternionf operator-(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, -q.w);
}
inline Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator*(float s, const Quaternionf& q)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}
// Hamilton product: b applies first.
inline Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}
inline Quaternionf& Quaternionf::operator*=(const Quaternionf& q)
{
    *this = *this * q;
    return *this;
}

inline float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline float SqrMagnitude(const Quaternionf& q)
{
    return Dot(q, q);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(SqrMagnitude(q));
}
inline Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
// The inverse of a unit quaternion is its conjugate.
inline Quaternionf Inverse(const Quaternionf& q)
{
    return Conjugate(q);
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}
inline bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A rotation a caller can be given: finite and not of zero length, so it normalises.
inline bool IsFiniteNonZero(const Quaternionf& q)
{
    return IsFinite(q) && Dot(q, q) > 0.0f;
}

// A quaternion shorter than Vector3f::epsilon has no rotation to keep: the identity.
inline Quaternionf NormalizeSafe(const Quaternionf& q)
{
    float mag = Magnitude(q);
    if (mag < Vector3f::epsilon)
        return Quaternionf::identity;
    return q / mag;
}
inline bool CompareApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = Vector3f::epsilon)
{
    return SqrMagnitude(a - b) <= epsilon * epsilon;
}
// Same rotation: q and −q count as equal.
inline bool CompareRotationsApproximately(const Quaternionf& a, const Quaternionf& b, float epsilon = Vector3f::epsilon)
{
    return CompareApproximately(a, b, epsilon) || CompareApproximately(a, -b, epsilon);
}

// q·v·q⁻¹ for a unit q, expanded.
// v + 2w(u×v) + 2u×(u×v) with u the vector part: q·v·q⁻¹ without building a matrix. Inline: the
// transform walks and the crowd's write-back call it for every point they place.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}
// Rotation of angle radians about a unit axis: (axis·sin(angle/2), cos(angle/2)).
Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle);

Quaternionf EulerToQuaternion(const Vector3f& euler, math::RotationOrder order = math::kOrderDefault);
Quaternionf CreateQuaternionFromAxisQuaternions(const Quaternionf& q1, const Quaternionf& q2, const Quaternionf& q3,
                                                Quaternionf& out);
Vector3f QuaternionToEuler(const Quaternionf& q, math::RotationOrder order = math::kOrderDefault);

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m);
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q);
void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& q);

// t is not clamped.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);
float AngularDistance(const Quaternionf& a, const Quaternionf& b);

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf* out);
Quaternionf FromToQuaternionSafe(const Vector3f& from, const Vector3f& to);

template<class TransferFunction>
inline void Quaternionf::Transfer(TransferFunction& transfer)
{
    transfer.AddMetaFlag(kTransferAsVectorMask);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(w, "w");
}
