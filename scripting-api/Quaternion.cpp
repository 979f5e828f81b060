/*
 * Builds, combines and reads out rotations for scripts. A typical by-value method makes a local
 * result, hands it by reference to the matching INTERNAL_CALL_ function and returns what that
 * function wrote. The internal calls either do the arithmetic themselves or convert to the native
 * types and call the engine's routines. Degree-based Euler members scale by 57.29578 or
 * 0.017453292 around radian helpers, while AngleAxis passes degrees down and its internal call
 * converts them. Register ties the internal calls to the names that managed code uses.
 */
#include "scripting-api/Quaternion.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/ScriptFloat.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
// Unit length, or the identity below 0.00001: what the axis and Euler read-outs start from.
Quaternionf NormalizedForReadOut(const Quaternionf& q)
{
    const float n = std::sqrt(((q.x * q.x + q.y * q.y) + q.z * q.z) + q.w * q.w);
    // A zero quaternion would otherwise be divided by zero. A NaN length fails this test, so NaN
    // components travel on to the caller.
    if (n < Vector3f::epsilon)
        return Quaternionf::identity;
    return Quaternionf(q.x / n, q.y / n, q.z / n, q.w / n);
}

// The rotation by halfAngle·2 radians about the axis, normalised here; identity for an axis
// not longer than 1e-6 (a NaN axis too).
void QuaternionFromHalfAngle(float halfAngle, const Vector3& axis, Quaternion& value)
{
    const float m = std::sqrt((axis.x * axis.x + axis.y * axis.y) + axis.z * axis.z);
    // The negated comparison is what catches a NaN length; m <= 0.000001f would let it through.
    if (!(m > 0.000001f))
    {
        value = Quaternion::get_identity();
        return;
    }
    // Dividing the sine by the axis length normalises the axis in the same step. For halfAngle
    // 0.7854 and axis (0, 2, 0), m is 2 and s is 0.3536, which gives (0, 0.7071, 0, 0.7071).
    const float s = std::sin(halfAngle) / m;
    value = Quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(halfAngle));
}

// t below 0 becomes 0, above 1 becomes 1, NaN stays.
inline float ClampQuaternionBlend(float t)
{
    return t < 0.0f ? 0.0f : Mathf::Min(1.0f, t);
}
} // namespace

float Quaternion::get_Item(int index) const
{
    // A negative index becomes a huge unsigned value (-1 turns into 4294967295), so one comparison
    // rejects both ends.
    if (static_cast<unsigned>(index) > 3u)
        ThrowScriptIndexOutOfRange("Invalid Quaternion index!");
    // Counts on x, y, z and w lying next to each other in that order: index 2 yields z.
    return (&x)[index];
}

void Quaternion::set_Item(int index, float value)
{
    if (static_cast<unsigned>(index) > 3u)
        ThrowScriptIndexOutOfRange("Invalid Quaternion index!");
    (&x)[index] = value;
}

// Degrees from 0 to 180. The absolute value makes q and -q, which are the same rotation, 0 apart,
// and the cap at 1 keeps rounding from pushing Acos out of its domain. Identity against a quarter
// turn has a dot of 0.7071, so 45 · 2 = 90. The lengths are not divided out, so the inputs should
// be of unit length.
float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    return Mathf::Acos(Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f)) * 2.0f * 57.29578f;
}

Quaternion Quaternion::Inverse(const Quaternion& rotation)
{
    Quaternion value;
    INTERNAL_CALL_Inverse(rotation, value);
    return value;
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis)
{
    Quaternion value;
    INTERNAL_CALL_AngleAxis(angle, axis, value);
    return value;
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const
{
    // The helper takes axis before angle, the reverse of this method, and writes radians that are
    // then scaled in place.
    Internal_ToAxisAngleRad(*this, axis, angle);
    angle *= 57.29578f;
}

Quaternion Quaternion::FromToRotation(const Vector3& fromDirection, const Vector3& toDirection)
{
    Quaternion value;
    INTERNAL_CALL_FromToRotation(fromDirection, toDirection, value);
    return value;
}

void Quaternion::SetFromToRotation(const Vector3& fromDirection, const Vector3& toDirection)
{
    *this = FromToRotation(fromDirection, toDirection);
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards)
{
    Quaternion value;
    INTERNAL_CALL_LookRotation(forward, upwards, value);
    return value;
}

Quaternion Quaternion::LookRotation(const Vector3& forward)
{
    return LookRotation(forward, Vector3::get_up());
}

void Quaternion::SetLookRotation(const Vector3& view)
{
    *this = LookRotation(view, Vector3::get_up());
}

void Quaternion::SetLookRotation(const Vector3& view, const Vector3& up)
{
    *this = LookRotation(view, up);
}

Vector3 Quaternion::get_eulerAngles() const
{
    return Internal_ToEulerRad(*this) * 57.29578f;
}

void Quaternion::set_eulerAngles(const Vector3& value)
{
    *this = Internal_FromEulerRad(value * 0.017453292f);
}

Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z) * 0.017453292f);
}

Quaternion Quaternion::Euler(const Vector3& euler)
{
    return Internal_FromEulerRad(euler * 0.017453292f);
}

// The internal call limits t to 0..1; SlerpUnclamped hands it on as given.
Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion value;
    INTERNAL_CALL_Slerp(a, b, t, value);
    return value;
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion value;
    INTERNAL_CALL_SlerpUnclamped(a, b, t, value);
    return value;
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion value;
    INTERNAL_CALL_Lerp(a, b, t, value);
    return value;
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion value;
    INTERNAL_CALL_LerpUnclamped(a, b, t, value);
    return value;
}

// Turns from towards to by at most maxDegreesDelta degrees, as a fraction of the angle between
// them: 30 of 90 degrees is t = 0.3333. A negative delta gives a negative t, which is not clamped.
Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta)
{
    const float angle = Angle(from, to);
    // Avoids dividing by zero when both are the same rotation.
    if (angle == 0.0f)
        return to;
    // The cap at 1 stops the step at the target instead of overshooting it.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

// Takes radians, so there is no scaling as in Euler; the same holds for the members from here to
// ToAxisAngle.
Quaternion Quaternion::EulerRotation(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z));
}
Quaternion Quaternion::EulerRotation(const Vector3& euler)
{
    return Internal_FromEulerRad(euler);
}
void Quaternion::SetEulerRotation(float x, float y, float z)
{
    *this = Internal_FromEulerRad(Vector3(x, y, z));
}
void Quaternion::SetEulerRotation(const Vector3& euler)
{
    *this = Internal_FromEulerRad(euler);
}
Quaternion Quaternion::EulerAngles(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z));
}
Quaternion Quaternion::EulerAngles(const Vector3& euler)
{
    return Internal_FromEulerRad(euler);
}
void Quaternion::SetEulerAngles(float x, float y, float z)
{
    SetEulerRotation(Vector3(x, y, z));
}
void Quaternion::SetEulerAngles(const Vector3& euler)
{
    *this = EulerRotation(euler);
}
Vector3 Quaternion::ToEuler() const
{
    return Internal_ToEulerRad(*this);
}
Vector3 Quaternion::ToEulerAngles() const
{
    return Internal_ToEulerRad(*this);
}
Vector3 Quaternion::ToEulerAngles(const Quaternion& rotation)
{
    return Internal_ToEulerRad(rotation);
}
Quaternion Quaternion::AxisAngle(const Vector3& axis, float angle)
{
    Quaternion value;
    INTERNAL_CALL_AxisAngle(axis, angle, value);
    return value;
}
void Quaternion::SetAxisAngle(const Vector3& axis, float angle)
{
    *this = AxisAngle(axis, angle);
}
void Quaternion::ToAxisAngle(Vector3& axis, float& angle) const
{
    Internal_ToAxisAngleRad(*this, axis, angle);
}

std::string Quaternion::ToString() const
{
    return FormatFloatTuple(&x, 4, {}, false);
}

std::string Quaternion::ToString(std::string_view format) const
{
    return FormatFloatTuple(&x, 4, format, true);
}

// The differing shifts make the hash depend on which component holds a value. It belongs with
// Equals: two quaternions that operator== accepts within its tolerance can still hash differently.
int Quaternion::GetHashCode() const
{
    return FloatHashBits(x) ^ HashShiftLeft(FloatHashBits(y), 2) ^ (FloatHashBits(z) >> 2) ^ (FloatHashBits(w) >> 1);
}

bool Quaternion::Equals(const Quaternion& other) const
{
    return ScriptFloatEquals(x, other.x) && ScriptFloatEquals(y, other.y) && ScriptFloatEquals(z, other.z) &&
           ScriptFloatEquals(w, other.w);
}

Vector3 Quaternion::Internal_ToEulerRad(const Quaternion& rotation)
{
    Vector3 value;
    INTERNAL_CALL_Internal_ToEulerRad(rotation, value);
    return value;
}

Quaternion Quaternion::Internal_FromEulerRad(const Vector3& euler)
{
    Quaternion value;
    INTERNAL_CALL_Internal_FromEulerRad(euler, value);
    return value;
}

void Quaternion::Internal_ToAxisAngleRad(const Quaternion& q, Vector3& axis, float& angle)
{
    INTERNAL_CALL_Internal_ToAxisAngleRad(q, axis, angle);
}

// ---- Internal calls ----------------------------------------------------------------------

void Quaternion::INTERNAL_CALL_AngleAxis(float angle, const Vector3& axis, Quaternion& value)
{
    // Degrees to half the angle in radians: 90 / 360 · 2 · PI · 0.5 = 0.7854. AxisAngle already
    // has radians and only halves.
    QuaternionFromHalfAngle(angle / 360.0f * 2.0f * Mathf::PI * 0.5f, axis, value);
}

void Quaternion::INTERNAL_CALL_AxisAngle(const Vector3& axis, float angle, Quaternion& value)
{
    QuaternionFromHalfAngle(angle * 0.5f, axis, value);
}

void Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad(const Quaternion& q, Vector3& axis, float& angle)
{
    // acos needs w within -1..1, so the input is brought to unit length first.
    const Quaternionf n = NormalizedForReadOut(ToNative(q));
    // w is the cosine of half the angle, and 1 - w² is the squared sine that the axis is divided
    // by. With w = 0.7071 the angle is 1.5708 and the divisor 0.7071. Near angle 0 that divisor
    // vanishes, so a fixed x axis is reported instead.
    angle = 2.0f * std::acos(n.w);
    if (std::fabs(angle) > 0.000001f)
        axis = Vector3(n.x, n.y, n.z) * (1.0f / std::sqrt(1.0f - n.w * n.w));
    else
        axis = Vector3(1.0f, 0.0f, 0.0f);
}

void Quaternion::INTERNAL_CALL_FromToRotation(const Vector3& fromDirection, const Vector3& toDirection,
                                              Quaternion& value)
{
    value = ToScript(FromToQuaternionSafe(ToNative(fromDirection), ToNative(toDirection)));
}

void Quaternion::INTERNAL_CALL_LookRotation(const Vector3& forward, const Vector3& upwards, Quaternion& value)
{
    // The identity is stored first, so it is the result that remains if both attempts below fail.
    value = get_identity();
    Quaternionf rotation = ToNative(value);
    // First choice, and the only one that takes upwards into account.
    if (LookRotationToQuaternion(ToNative(forward), ToNative(upwards), &rotation))
    {
        value = ToScript(rotation);
        return;
    }
    const float length = forward.get_magnitude();
    // The fallback turns the z axis onto forward and ignores upwards, so the roll is whatever the
    // shortest-turn routine yields. The length test keeps the division from meeting a zero vector.
    if (length > Vector3f::epsilon)
    {
        value = ToScript(FromToQuaternionSafe(Vector3f::zAxis, ToNative(forward) / length));
        return;
    }
    LogString("Look rotation viewing vector is zero");
}

void Quaternion::INTERNAL_CALL_Internal_FromEulerRad(const Vector3& euler, Quaternion& value)
{
    value = ToScript(EulerToQuaternion(ToNative(euler), math::kOrderZXY));
}

void Quaternion::INTERNAL_CALL_Internal_ToEulerRad(const Quaternion& rotation, Vector3& value)
{
    // Normalising first keeps the length of the input from affecting the angles; a near-zero
    // quaternion reads as the identity.
    value = ToScript(QuaternionToEuler(NormalizedForReadOut(ToNative(rotation)), math::kOrderZXY));
}

void Quaternion::INTERNAL_CALL_Slerp(const Quaternion& a, const Quaternion& b, float t, Quaternion& value)
{
    // The leading :: is needed, since a plain Slerp here would find the member function instead of
    // the engine's.
    value = ToScript(::Slerp(ToNative(a), ToNative(b), ClampQuaternionBlend(t)));
}

void Quaternion::INTERNAL_CALL_SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t, Quaternion& value)
{
    value = ToScript(::Slerp(ToNative(a), ToNative(b), t));
}

void Quaternion::INTERNAL_CALL_LerpUnclamped(const Quaternion& a, const Quaternion& b, float t, Quaternion& value)
{
    // b and -b are the same rotation, so a negative dot flips b to blend along the shorter way.
    // From the identity to (0, 0.7071, 0, -0.7071) the target becomes (0, -0.7071, 0, 0.7071), and
    // t = 0.5 gives (0, -0.3827, 0, 0.9239), a turn of 45 degrees.
    Quaternion target = b;
    if (Dot(a, b) < 0.0f)
        target = Quaternion(-b.x, -b.y, -b.z, -b.w);
    const Quaternion r(a.x + (target.x - a.x) * t, a.y + (target.y - a.y) * t, a.z + (target.z - a.z) * t,
                       a.w + (target.w - a.w) * t);
    // No guard: a blend that cancels out gives non-finite components.
    const float length = std::sqrt(((r.y * r.y + r.x * r.x) + r.z * r.z) + r.w * r.w);
    // value is written only after a and b have been read, so it may be the same object as either.
    value = Quaternion(r.x / length, r.y / length, r.z / length, r.w / length);
}

void Quaternion::INTERNAL_CALL_Lerp(const Quaternion& a, const Quaternion& b, float t, Quaternion& value)
{
    INTERNAL_CALL_LerpUnclamped(a, b, ClampQuaternionBlend(t), value);
}

void Quaternion::INTERNAL_CALL_Inverse(const Quaternion& rotation, Quaternion& value)
{
    // Negating the vector part gives the inverse only at unit length. For (0, 0, 0, 2) the result
    // is unchanged, and the product of the two has w = 4 rather than 1.
    value = Quaternion(-rotation.x, -rotation.y, -rotation.z, rotation.w);
}

void Quaternion::Register()
{
    // The by-value wrappers are not bound, only the functions that write through a reference. The
    // names are separate string literals, so renaming a C++ function leaves the bound name as it
    // was.
    InternalCallBinder<void>("OrvaneEngine.Quaternion")
        .Static<&INTERNAL_CALL_AngleAxis>("INTERNAL_CALL_AngleAxis")
        .Static<&INTERNAL_CALL_AxisAngle>("INTERNAL_CALL_AxisAngle")
        .Static<&INTERNAL_CALL_Internal_ToAxisAngleRad>("INTERNAL_CALL_Internal_ToAxisAngleRad")
        .Static<&INTERNAL_CALL_FromToRotation>("INTERNAL_CALL_FromToRotation")
        .Static<&INTERNAL_CALL_LookRotation>("INTERNAL_CALL_LookRotation")
        .Static<&INTERNAL_CALL_Internal_FromEulerRad>("INTERNAL_CALL_Internal_FromEulerRad")
        .Static<&INTERNAL_CALL_Internal_ToEulerRad>("INTERNAL_CALL_Internal_ToEulerRad")
        .Static<&INTERNAL_CALL_Slerp>("INTERNAL_CALL_Slerp")
        .Static<&INTERNAL_CALL_SlerpUnclamped>("INTERNAL_CALL_SlerpUnclamped")
        .Static<&INTERNAL_CALL_Lerp>("INTERNAL_CALL_Lerp")
        .Static<&INTERNAL_CALL_LerpUnclamped>("INTERNAL_CALL_LerpUnclamped")
        .Static<&INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse");
}
} // namespace OrvaneEngine
