/*
 * Declares the script-side Vector3 as a plain value type and defines its short operations inline,
 * while the longer ones live in Vector3.cpp. Most operations return a new vector; Set, set_Item,
 * and the member forms of Scale and Normalize change the object itself, and SmoothDamp and
 * OrthoNormalize write through reference parameters. Lengths build on get_sqrMagnitude, and
 * normalizing and the equality operators each apply their own small tolerance.
 */
#pragma once
// Vector3: three floats x, y, z, the layout of the engine's Vector3f, which the internal calls
// receive by reference. The tolerances are those of Vector2.
#include "scripting-api/Mathf.h"

#include <string>
#include <string_view>

namespace OrvaneEngine
{
struct Vector3
{
    // Length at or below which Normalize gives up and returns zero.
    static constexpr float kEpsilon = 0.00001f;
    // Limit for the squared distance in operator== and operator!=, so it corresponds to a distance
    // of about 1e-5.
    static constexpr float kEpsilonNormalSqrt = 9.99999944e-11f;

    // Order and adjacency matter: ToString passes the address of x and a count of 3. The zero
    // defaults also make Vector3() the zero vector that Normalize and Project return.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    void Set(float inX, float inY, float inZ)
    {
        x = inX;
        y = inY;
        z = inZ;
    }
    float get_Item(int index) const;
    void set_Item(int index, float value);

    static constexpr Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static constexpr Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static constexpr Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static constexpr Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }
    // The axis convention: x points right, y up and z forward.
    static constexpr Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static constexpr Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }
    static constexpr Vector3 get_fwd() { return get_forward(); }

    // Saves the square root when lengths are only compared. The squares overflow to infinity once
    // a component passes about 1.8e19.
    float get_sqrMagnitude() const { return x * x + y * y + z * z; }
    static float SqrMagnitude(const Vector3& v) { return v.get_sqrMagnitude(); }
    float get_magnitude() const { return Mathf::Sqrt(get_sqrMagnitude()); }
    static float Magnitude(const Vector3& v) { return v.get_magnitude(); }
    // Divided by the length when that exceeds 1e-5, else the zero vector (NaN lengths too).
    static Vector3 Normalize(const Vector3& v)
    {
        const float m = v.get_magnitude();
        // Written as a negated > because any comparison with NaN is false; m <= kEpsilon would let
        // a NaN length through to the division.
        if (!(m > kEpsilon))
            return Vector3();
        // The three divisions as one four-lane division: each lane is the scalar quotient.
        typedef float Lanes __attribute__((vector_size(16)));
        // The scalar m is spread over all four lanes. The fourth lane computes 0 / m and is
        // ignored. For (3, 0, 4), m is 5 and the lanes hold 0.6, 0, 0.8, 0.
        const Lanes q = Lanes{v.x, v.y, v.z, 0.0f} / m;
        return Vector3(q[0], q[1], q[2]);
    }
    Vector3 get_normalized() const { return Normalize(*this); }
    // The static overload builds its result before the assignment, so reading and writing the same
    // object does not clash.
    void Normalize() { *this = Normalize(*this); }

    static float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping the arguments flips the sign. Right (1, 0, 0) crossed with up (0, 1, 0) gives (0,
    // 0, 1), which is forward.
    static Vector3 Cross(const Vector3& a, const Vector3& b)
    {
        return Vector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    }
    static Vector3 Scale(const Vector3& a, const Vector3& b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    void Scale(const Vector3& s)
    {
        x *= s.x;
        y *= s.y;
        z *= s.z;
    }
    // Limits t to 0 to 1 first. Between 2 and 6, t = 0.25 gives 3; t = 1.5 gives 6 here but 8 from
    // LerpUnclamped.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t)
    {
        return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    }
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
    // currentVelocity is the state of the motion: the caller keeps it between calls, and this
    // function updates it.
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                              float smoothTime);
    static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed);
    static Vector3 SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    static Vector3 Reflect(const Vector3& inDirection, const Vector3& inNormal);
    static float Angle(const Vector3& from, const Vector3& to);
    static float AngleBetween(const Vector3& from, const Vector3& to);
    static float Distance(const Vector3& a, const Vector3& b);
    static Vector3 ClampMagnitude(const Vector3& v, float maxLength);
    // Works per component, so the result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1,
    // 4, 2).
    static Vector3 Min(const Vector3& a, const Vector3& b)
    {
        return Vector3(Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z));
    }
    static Vector3 Max(const Vector3& a, const Vector3& b)
    {
        return Vector3(Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z));
    }
    // Onto a normal whose squared length is below Mathf's epsilon: the zero vector.
    static Vector3 Project(const Vector3& v, const Vector3& onNormal);
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
    // The same operation as ProjectOnPlane with the arguments in the opposite order: the vector to
    // be reduced comes second.
    static Vector3 Exclude(const Vector3& excludeThis, const Vector3& fromThat);

    static Vector3 Slerp(const Vector3& from, const Vector3& to, float t);
    static Vector3 SlerpUnclamped(const Vector3& from, const Vector3& to, float t);
    static Vector3 RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta);
    // The arguments are both input and output; the caller's vectors are replaced.
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);
    static void OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal);

    std::string ToString() const;
    std::string ToString(std::string_view format) const;
    int GetHashCode() const;
    // Compares component by component through ScriptFloatEquals, unlike operator==, which tests
    // the distance between the two vectors.
    bool Equals(const Vector3& other) const;

    // The internal calls, by reference as the engine takes them.
    static void INTERNAL_CALL_Slerp(const Vector3& from, const Vector3& to, float t, Vector3& value);
    static void INTERNAL_CALL_SlerpUnclamped(const Vector3& from, const Vector3& to, float t, Vector3& value);
    static void INTERNAL_CALL_RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                            float maxMagnitudeDelta, Vector3& value);
    static void INTERNAL_CALL_Internal_OrthoNormalize2(Vector3& normal, Vector3& tangent);
    static void INTERNAL_CALL_Internal_OrthoNormalize3(Vector3& normal, Vector3& tangent, Vector3& binormal);
    static void Register();
};

inline Vector3 operator+(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline Vector3 operator-(const Vector3& a, const Vector3& b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline Vector3 operator-(const Vector3& a)
{
    return Vector3(-a.x, -a.y, -a.z);
}
inline Vector3 operator*(const Vector3& a, float d)
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
inline Vector3 operator*(float d, const Vector3& a)
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
// There is no check for d = 0: nonzero components become infinite and zero ones NaN.
inline Vector3 operator/(const Vector3& a, float d)
{
    return Vector3(a.x / d, a.y / d, a.z / d);
}
// Approximate, therefore not transitive. With x at 0, 0.000008 and 0.000016, neighbours are equal
// (squared distance 6.4e-11) but the outer two are not (2.56e-10).
inline bool operator==(const Vector3& a, const Vector3& b)
{
    return (a - b).get_sqrMagnitude() < Vector3::kEpsilonNormalSqrt;
}
inline bool operator!=(const Vector3& a, const Vector3& b)
{
    // Not the negation of operator==: when the difference contains NaN, both operators return
    // false. Two equal infinite components cause that too, since their difference is NaN.
    return (a - b).get_sqrMagnitude() >= Vector3::kEpsilonNormalSqrt;
}
} // namespace OrvaneEngine
