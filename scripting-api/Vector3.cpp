/*
 * Implements the heavier part of the script-side Vector3: geometry helpers, text, hashing and the
 * bridge to the engine's own vector math. Simple geometry is worked out here or handed to the
 * shared templates of VectorAlgorithms.h. Slerp, RotateTowards and OrthoNormalize pass through the
 * INTERNAL_CALL functions, which convert with ToNative, run the global engine function and convert
 * back with ToScript. Register publishes those five functions to the managed runtime.
 */
#include "scripting-api/Vector3.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ScriptFloat.h"
#include "scripting-api/Time.h"
#include "scripting-api/VectorAlgorithms.h"

namespace OrvaneEngine
{
float Vector3::get_Item(int index) const
{
    switch (index)
    {
    case 0:
        return x;
    case 1:
        return y;
    case 2:
        return z;
    default:
        // Nothing follows this call, so it must not return: for an index such as 3 or -1 there is
        // no float to give back.
        ThrowScriptIndexOutOfRange("Invalid Vector3 index!");
    }
}

void Vector3::set_Item(int index, float value)
{
    switch (index)
    {
    case 0:
        x = value;
        break;
    case 1:
        y = value;
        break;
    case 2:
        z = value;
        break;
    default:
        ThrowScriptIndexOutOfRange("Invalid Vector3 index!");
    }
}

// Lands exactly on target once the remaining distance fits in the step. From (0, 0, 0) towards (3,
// 4, 0) the distance is 5: a step of 2.5 gives (1.5, 2, 0), a step of 6 gives the target itself.
Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta)
{
    return VectorMoveTowards(current, target, maxDistanceDelta);
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, Time::get_deltaTime());
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed)
{
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, Time::get_deltaTime());
}

// The two shorter overloads end here with the frame's delta time filled in. currentVelocity is
// both read and rewritten, so the caller must keep one variable per damped value and pass it again
// on the next call.
Vector3 Vector3::SmoothDamp(const Vector3& current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime)
{
    return VectorSmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// Mirrors the direction at the plane with this normal, which must have length 1 or the result is
// scaled wrongly. Direction (1, -1, 0) and normal (0, 1, 0): the dot product is -1, so 2 * (0, 1,
// 0) is added, giving (1, 1, 0).
Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal)
{
    return -2.0f * Dot(inNormal, inDirection) * inNormal + inDirection;
}

// Radians to degrees: perpendicular vectors give 90.
float Vector3::Angle(const Vector3& from, const Vector3& to)
{
    return AngleBetween(from, to) * 57.29578f;
}

float Vector3::AngleBetween(const Vector3& from, const Vector3& to)
{
    // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine is
    // NaN, hence the clamp. A zero vector normalizes to zero, so its dot product is 0 and the
    // angle comes out as a right angle.
    return Mathf::Acos(Mathf::Clamp(Dot(from.get_normalized(), to.get_normalized()), -1.0f, 1.0f));
}

float Vector3::Distance(const Vector3& a, const Vector3& b)
{
    return (a - b).get_magnitude();
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength)
{
    return VectorClampMagnitude(v, maxLength);
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal)
{
    // Dividing by the squared length means onNormal need not be a unit vector. For v (2, 3, 0) on
    // (0, 2, 0), s is 4 and the dot product 6, giving (0, 12, 0) / 4 = (0, 3, 0).
    const float s = Dot(onNormal, onNormal);
    if (s < Mathf::Epsilon)
        return Vector3();
    return onNormal * Dot(v, onNormal) / s;
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal)
{
    // Project returns zero for a near-zero normal, so v then comes back unchanged.
    return v - Project(v, planeNormal);
}

Vector3 Vector3::Exclude(const Vector3& excludeThis, const Vector3& fromThat)
{
    return fromThat - Project(fromThat, excludeThis);
}

Vector3 Vector3::Slerp(const Vector3& from, const Vector3& to, float t)
{
    // NaN passes the clamp unchanged.
    if (t < 0.0f)
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    Vector3 value;
    INTERNAL_CALL_Slerp(from, to, t, value);
    return value;
}

// Takes t as given, so values outside 0 to 1 reach the engine function.
Vector3 Vector3::SlerpUnclamped(const Vector3& from, const Vector3& to, float t)
{
    Vector3 value;
    INTERNAL_CALL_SlerpUnclamped(from, to, t, value);
    return value;
}

Vector3 Vector3::RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                               float maxMagnitudeDelta)
{
    Vector3 value;
    INTERNAL_CALL_RotateTowards(current, target, maxRadiansDelta, maxMagnitudeDelta, value);
    return value;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent)
{
    INTERNAL_CALL_Internal_OrthoNormalize2(normal, tangent);
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent, Vector3& binormal)
{
    INTERNAL_CALL_Internal_OrthoNormalize3(normal, tangent, binormal);
}

std::string Vector3::ToString() const
{
    return FormatFloatTuple(&x, 3, {}, false);
}

std::string Vector3::ToString(std::string_view format) const
{
    return FormatFloatTuple(&x, 3, format, true);
}

// The unequal shifts make the hash depend on which axis holds a value; a plain XOR would give (1,
// 2, 0) and (2, 1, 0) the same hash.
int Vector3::GetHashCode() const
{
    return FloatHashBits(x) ^ HashShiftLeft(FloatHashBits(y), 2) ^ (FloatHashBits(z) >> 2);
}

bool Vector3::Equals(const Vector3& other) const
{
    return ScriptFloatEquals(x, other.x) && ScriptFloatEquals(y, other.y) && ScriptFloatEquals(z, other.z);
}

void Vector3::INTERNAL_CALL_Slerp(const Vector3& from, const Vector3& to, float t, Vector3& value)
{
    // The leading :: is needed: inside the class, a bare Slerp would find the member function
    // first. No clamp happens at this level; the public Slerp has already limited t.
    value = ToScript(::Slerp(ToNative(from), ToNative(to), t));
}

void Vector3::INTERNAL_CALL_SlerpUnclamped(const Vector3& from, const Vector3& to, float t, Vector3& value)
{
    value = ToScript(::Slerp(ToNative(from), ToNative(to), t));
}

void Vector3::INTERNAL_CALL_RotateTowards(const Vector3& current, const Vector3& target, float maxRadiansDelta,
                                          float maxMagnitudeDelta, Vector3& value)
{
    value = ToScript(::RotateTowards(ToNative(current), ToNative(target), maxRadiansDelta, maxMagnitudeDelta));
}

void Vector3::INTERNAL_CALL_Internal_OrthoNormalize2(Vector3& normal, Vector3& tangent)
{
    // The engine function works in place on Vector3f, so it gets local copies, and the script
    // vectors are overwritten only after it returns.
    Vector3f n = ToNative(normal);
    Vector3f t = ToNative(tangent);
    ::OrthoNormalize(&n, &t);
    normal = ToScript(n);
    tangent = ToScript(t);
}

void Vector3::INTERNAL_CALL_Internal_OrthoNormalize3(Vector3& normal, Vector3& tangent, Vector3& binormal)
{
    Vector3f n = ToNative(normal);
    Vector3f t = ToNative(tangent);
    Vector3f b = ToNative(binormal);
    ::OrthoNormalize(&n, &t, &b);
    normal = ToScript(n);
    tangent = ToScript(t);
    binormal = ToScript(b);
}

void Vector3::Register()
{
    // Each string is the name the function is bound under, so it has to change together with the
    // managed declaration.
    InternalCallBinder<void>("OrvaneEngine.Vector3")
        .Static<&INTERNAL_CALL_Slerp>("INTERNAL_CALL_Slerp")
        .Static<&INTERNAL_CALL_SlerpUnclamped>("INTERNAL_CALL_SlerpUnclamped")
        .Static<&INTERNAL_CALL_RotateTowards>("INTERNAL_CALL_RotateTowards")
        .Static<&INTERNAL_CALL_Internal_OrthoNormalize2>("INTERNAL_CALL_Internal_OrthoNormalize2")
        .Static<&INTERNAL_CALL_Internal_OrthoNormalize3>("INTERNAL_CALL_Internal_OrthoNormalize3");
}
} // namespace OrvaneEngine
