/*
 * Holds the rotation value that scripts work with, together with its inline arithmetic;
 * conversions and blends are defined out of line. By-value members forward to the INTERNAL_CALL_
 * functions, which write their result through a reference. The private radian helpers serve both
 * the degree members and the radian ones, so a change to them reaches both families. Comparison
 * comes in two kinds: the operators allow a tolerance, while Equals goes component by component.
 */
#pragma once
// Quaternion: four floats x, y, z, w, the layout of the engine's Quaternionf. Components are
// stored as given (unit length is never enforced); angles are degrees except in the
// deprecated radian members. Euler angles rotate about z, then x, then y.
#include "scripting-api/Vector3.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Quaternion
{
    static constexpr float kEpsilon = 0.000001f;

    // Indexing and ToString walk these fields from the address of x, so their order must stay and
    // nothing may be put between them.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    // Leaves all four components at zero, which is not the identity. Such a value compares unequal
    // even to itself with ==, since its dot product is 0.
    constexpr Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    void Set(float inX, float inY, float inZ, float inW)
    {
        x = inX;
        y = inY;
        z = inZ;
        w = inW;
    }
    float get_Item(int index) const;
    void set_Item(int index, float value);
    static constexpr Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }

    // For unit quaternions this is the cosine of half the angle between them, up to sign: negating
    // one input negates the result.
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Inverse(const Quaternion& rotation);
    // Degrees, with the angle first. AxisAngle below takes the axis first and the angle in
    // radians, so the two calls are not interchangeable.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    void ToAngleAxis(float& angle, Vector3& axis) const;
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    void SetFromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards);
    static Quaternion LookRotation(const Vector3& forward);
    void SetLookRotation(const Vector3& view);
    void SetLookRotation(const Vector3& view, const Vector3& up);
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(const Vector3& value);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // maxDegreesDelta is a limit for this one call, not a speed; a caller that wants a speed must
    // multiply by elapsed time.
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);

    // Deprecated, in radians.
    static Quaternion EulerRotation(float x, float y, float z);
    static Quaternion EulerRotation(const Vector3& euler);
    void SetEulerRotation(float x, float y, float z);
    void SetEulerRotation(const Vector3& euler);
    static Quaternion EulerAngles(float x, float y, float z);
    static Quaternion EulerAngles(const Vector3& euler);
    void SetEulerAngles(float x, float y, float z);
    void SetEulerAngles(const Vector3& euler);
    // Radians, whereas get_eulerAngles returns the same angles in degrees.
    Vector3 ToEuler() const;
    Vector3 ToEulerAngles() const;
    static Vector3 ToEulerAngles(const Quaternion& rotation);
    static Quaternion AxisAngle(const Vector3& axis, float angle);
    void SetAxisAngle(const Vector3& axis, float angle);
    void ToAxisAngle(Vector3& axis, float& angle) const;

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    bool Equals(const Quaternion& other) const;

    // The internal calls: arguments by reference, the result through the last one.
    static void INTERNAL_CALL_AngleAxis(float angle, const Vector3& axis, Quaternion& value);
    static void INTERNAL_CALL_AxisAngle(const Vector3& axis, float angle, Quaternion& value);
    // The one internal call here with two results, axis and angle, both overwritten.
    static void INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternion& q, Vector3& axis, float& angle);
    static void INTERNAL_CALL_FromToRotation(const Vector3& fromDirection, const Vector3& toDirection,
                                             Quaternion& value);
    static void INTERNAL_CALL_LookRotation(const Vector3& forward, const Vector3& upwards, Quaternion& value);
    static void INTERNAL_CALL_Internal_FromEulerRad(const Vector3& euler, Quaternion& value);
    static void INTERNAL_CALL_Internal_ToEulerRad(const Quaternion& rotation, Vector3& value);
    static void INTERNAL_CALL_Slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion& value);
    static void INTERNAL_CALL_SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t, Quaternion& value);
    static void INTERNAL_CALL_Lerp(const Quaternion& a, const Quaternion& b, float t, Quaternion& value);
    static void INTERNAL_CALL_LerpUnclamped(const Quaternion& a, const Quaternion& b, float t, Quaternion& value);
    static void INTERNAL_CALL_Inverse(const Quaternion& rotation, Quaternion& value);
    static void Register();

private:
    // Radians on both sides; callers that deal in degrees do the scaling.
    static Vector3 Internal_ToEulerRad(const Quaternion& rotation);
    static Quaternion Internal_FromEulerRad(const Vector3& euler);
    static void Internal_ToAxisAngleRad(const Quaternion& q, Vector3& axis, float& angle);
};

// rhs first, then lhs.
inline Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs)
{
    // The order of the factors matters: (1, 0, 0, 0) times (0, 1, 0, 0) is (0, 0, 1, 0), and
    // swapping them gives (0, 0, -1, 0). The result is not renormalised, and lengths multiply, so
    // long chains of products drift away from unit length.
    return Quaternion(lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
                      lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
                      lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
                      lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z);
}

// Through the rotation matrix of the (not normalised) quaternion.
inline Vector3 operator*(const Quaternion& rotation, const Vector3& point)
{
    // Doubling first puts the factor 2 of the matrix terms into each product below. A quarter turn
    // about z has z = w = 0.7071, so zz and wz are both 1, and the point (1, 0, 0) goes to (0, 1,
    // 0). The 1 - (...) diagonal is a pure rotation only at unit length; an all-zero quaternion
    // returns the point unchanged.
    const float x2 = rotation.x * 2.0f;
    const float y2 = rotation.y * 2.0f;
    const float z2 = rotation.z * 2.0f;
    const float xx = rotation.x * x2;
    const float yy = rotation.y * y2;
    const float zz = rotation.z * z2;
    const float xy = rotation.x * y2;
    const float xz = rotation.x * z2;
    const float yz = rotation.y * z2;
    const float wx = rotation.w * x2;
    const float wy = rotation.w * y2;
    const float wz = rotation.w * z2;
    return Vector3((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
                   (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
                   (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z);
}

inline bool operator==(const Quaternion& lhs, const Quaternion& rhs)
{
    return Quaternion::Dot(lhs, rhs) > 0.999999f;
}
// With a NaN component both this and == return false, so one is not the exact negation of the
// other.
inline bool operator!=(const Quaternion& lhs, const Quaternion& rhs)
{
    return Quaternion::Dot(lhs, rhs) <= 0.999999f;
}
} // namespace OrvaneEngine
