/*
 * Lets scripts and C++ callers move, turn and re-parent engine transforms through one set of
 * functions. Each internal call resolves the script wrapper to its native Transform, raising if it
 * is dead, converts values between script and native layout, and hands results back through an out
 * parameter or a wrapper. The TransformRef methods call those same functions, so both kinds of
 * caller meet the same checks. Moves and turns relative to a space or point are built from the
 * basic properties. Register binds the internal calls by name.
 */
#include "scripting-api/TransformRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TransformPath.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/NativeLayout.h"

#include <climits>

namespace
{
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Quaternion;
using OrvaneEngine::Vector3;
using Wrapper = OrvaneEngine::Object;

// The cast is not checked against the object's real type: the wrapper has to belong to a Transform
// or a class derived from it.
Transform& TransformOrRaise(Wrapper* self)
{
    return static_cast<Transform&>(ObjectRefBase::NativeObjectOrRaise(self));
}

// An argument transform: null for a null or dead handle, no exception.
Transform* TransformOrNull(Wrapper* handle)
{
    if (handle == nullptr || !ObjectRefBase::IsNativeObjectAlive(handle))
        return nullptr;
    // The liveness test has to come first, as the pointer of a dead handle must not be used. Null
    // and dead look the same to callers, which then choose between accepting null and raising.
    return static_cast<Transform*>(handle->m_CachedPtr.load(std::memory_order_acquire));
}

// Keeps "no transform" as a script null, so a missing parent or a failed search needs no test in
// the callers.
MonoObject* WrapperOf(Transform* transform)
{
    return transform != nullptr ? Scripting::ScriptingWrapperFor(transform) : nullptr;
}

// ---- Internal calls ----
void Transform_INTERNAL_get_position(Wrapper* self, Vector3& value)
{
    // If the handle is dead the exception leaves before the assignment, so value keeps what it
    // held.
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetPosition());
}
void Transform_INTERNAL_set_position(Wrapper* self, const Vector3& value)
{
    TransformOrRaise(self).SetPosition(OrvaneEngine::ToNative(value));
}
void Transform_INTERNAL_get_localPosition(Wrapper* self, Vector3& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetLocalPosition());
}
void Transform_INTERNAL_set_localPosition(Wrapper* self, const Vector3& value)
{
    TransformOrRaise(self).SetLocalPosition(OrvaneEngine::ToNative(value));
}
void Transform_INTERNAL_get_rotation(Wrapper* self, Quaternion& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetRotation());
}
void Transform_INTERNAL_set_rotation(Wrapper* self, const Quaternion& value)
{
    // A script can build a quaternion that is not of unit length, so rotations go through the Safe
    // setter here, in the local setter and in LookAt. Positions and scales use the plain setters.
    TransformOrRaise(self).SetRotationSafe(OrvaneEngine::ToNative(value));
}
void Transform_INTERNAL_get_localRotation(Wrapper* self, Quaternion& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetLocalRotation());
}
void Transform_INTERNAL_set_localRotation(Wrapper* self, const Quaternion& value)
{
    TransformOrRaise(self).SetLocalRotationSafe(OrvaneEngine::ToNative(value));
}
void Transform_INTERNAL_get_localScale(Wrapper* self, Vector3& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetLocalScale());
}
void Transform_INTERNAL_set_localScale(Wrapper* self, const Vector3& value)
{
    TransformOrRaise(self).SetLocalScale(OrvaneEngine::ToNative(value));
}
// Read only: no setter is bound for the world scale, and a script changes it through localScale.
void Transform_INTERNAL_get_lossyScale(Wrapper* self, Vector3& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetWorldScaleLossy());
}
void Transform_INTERNAL_CALL_GetLocalEulerAngles(Wrapper* self, int order, Vector3& value)
{
    // The order is cast without a range check. TransformRef casts its own RotationOrder to int on
    // the way here, so the numbers of both enums have to agree.
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetLocalEulerAngles(static_cast<math::RotationOrder>(order)));
}
void Transform_INTERNAL_CALL_SetLocalEulerAngles(Wrapper* self, const Vector3& euler, int order)
{
    TransformOrRaise(self).SetLocalEulerAngles(OrvaneEngine::ToNative(euler), static_cast<math::RotationOrder>(order));
}
void Transform_INTERNAL_get_worldToLocalMatrix(Wrapper* self, OrvaneEngine::Matrix4x4& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetWorldToLocalMatrix());
}
void Transform_INTERNAL_get_localToWorldMatrix(Wrapper* self, OrvaneEngine::Matrix4x4& value)
{
    value = OrvaneEngine::ToScript(TransformOrRaise(self).GetLocalToWorldMatrix());
}
bool Transform_get_hasChanged(Wrapper* self)
{
    return TransformOrRaise(self).GetHasChanged();
}
void Transform_set_hasChanged(Wrapper* self, bool value)
{
    TransformOrRaise(self).SetHasChanged(value);
}

// The six conversions share one shape.
template<Vector3f (Transform::*Convert)(const Vector3f&) const>
void Transform_Convert(Wrapper* self, const Vector3& input, Vector3& value)
{
    // The member function is a template argument, so each conversion becomes a function of its own
    // that the binder can take. Only const members from Vector3f to Vector3f fit.
    value = OrvaneEngine::ToScript((TransformOrRaise(self).*Convert)(OrvaneEngine::ToNative(input)));
}

MonoObject* Transform_get_parentInternal(Wrapper* self)
{
    return WrapperOf(TransformOrRaise(self).GetParent());
}
void Transform_set_parentInternal(Wrapper* self, Wrapper* parent)
{
    // A null parent makes the transform a root, and so does a parent that has been destroyed,
    // without an exception. The world position is kept, as in SetParent with true.
    TransformOrRaise(self).SetParent(TransformOrNull(parent), Transform::kWorldPositionStays);
}
// With worldPositionStays false the local values are kept instead, so the object generally moves
// in the world when its parent changes.
void Transform_SetParent(Wrapper* self, Wrapper* parent, bool worldPositionStays)
{
    TransformOrRaise(self).SetParent(TransformOrNull(parent), worldPositionStays ? Transform::kWorldPositionStays
                                                                                 : Transform::kLocalPositionStays);
}
MonoObject* Transform_get_root(Wrapper* self)
{
    // GetRoot returns a reference, so there is no null case as with the parent.
    return WrapperOf(&TransformOrRaise(self).GetRoot());
}
// Bound under two script names, get_childCount and GetChildCount.
int Transform_GetChildCount(Wrapper* self)
{
    return TransformOrRaise(self).GetChildrenCount();
}
MonoObject* Transform_GetChild(Wrapper* self, int index)
{
    Transform& transform = TransformOrRaise(self);
    // With three children 0 to 2 are valid, while -1 and 3 raise. The raise must not return, since
    // GetChild below would otherwise get the bad index.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return WrapperOf(&transform.GetChild(index));
}
void Transform_DetachChildren(Wrapper* self)
{
    Transform& transform = TransformOrRaise(self);
    // The count is read again on each pass because a successful SetParent takes the child out of
    // the list, and the next one moves up to index 0. An index that counted upwards would skip
    // every second child.
    while (transform.GetChildrenCount() > 0)
    {
        // A refused move leaves the rest attached; looping on would never end.
        if (!transform.GetChild(0).SetParent(nullptr, Transform::kWorldPositionStays))
            return;
    }
}
bool Transform_IsChildOf(Wrapper* self, Wrapper* parent)
{
    Transform& transform = TransformOrRaise(self);
    Transform* ancestor = TransformOrNull(parent);
    // Unlike the parent setters, this call does not accept a null or dead argument. It depends on
    // the raise not returning, as the pointer is dereferenced next.
    if (ancestor == nullptr)
        Scripting::RaiseNullException("%s", "");
    return IsChildOrSameTransform(transform, *ancestor);
}
MonoObject* Transform_Find(Wrapper* self, MonoString* name)
{
    Transform& transform = TransformOrRaise(self);
    // A null name is searched as the empty path. The handle was resolved first, so a dead
    // transform raises whatever the name is.
    const std::string path = name != nullptr ? name->text : std::string();
    // The path is passed as a C string, so it ends at the first zero character. No match gives
    // null and not an exception.
    return WrapperOf(FindRelativeTransformWithPath(transform, path.c_str(), false));
}
void Transform_SetSiblingIndex(Wrapper* self, int index)
{
    TransformOrRaise(self).SetSiblingIndexInternal(index, true);
}
void Transform_SetAsFirstSibling(Wrapper* self)
{
    TransformOrRaise(self).SetSiblingIndexInternal(0, true);
}
void Transform_SetAsLastSibling(Wrapper* self)
{
    // No index is greater than INT_MAX, so the request means the end without counting the siblings
    // first.
    TransformOrRaise(self).SetSiblingIndexInternal(INT_MAX, true);
}
int Transform_GetSiblingIndex(Wrapper* self)
{
    return TransformOrRaise(self).GetOrder();
}
// The angle is in radians; callers that work in degrees convert it before they get here.
void Transform_INTERNAL_CALL_RotateAroundInternal(Wrapper* self, const Vector3& axis, float angle)
{
    TransformOrRaise(self).RotateAroundSafe(OrvaneEngine::ToNative(axis), angle);
}
void Transform_INTERNAL_CALL_RotateAroundLocal(Wrapper* self, const Vector3& axis, float angle)
{
    Transform& transform = TransformOrRaise(self);
    const Vector3f native = OrvaneEngine::ToNative(axis);
    // An axis close to zero has no direction and could not be normalised, so the call does
    // nothing. The limit is compared with the squared length here, but with the plain length in
    // LookAt.
    if (SqrMagnitude(native) > Vector3f::epsilon)
        transform.RotateAroundLocal(Normalize(native), angle);
}
void Transform_INTERNAL_CALL_LookAt(Wrapper* self, const Vector3& worldPosition, const Vector3& worldUp)
{
    Transform& transform = TransformOrRaise(self);
    // Runs from the transform to the target in world space: from (1, 0, 0) to (1, 0, 5) it is (0,
    // 0, 5).
    const Vector3f direction = OrvaneEngine::ToNative(worldPosition) - transform.GetPosition();
    Quaternionf rotation = Quaternionf::identity;
    // The usual case, in which direction and up vector together give a rotation. Only when this
    // reports failure does the code below choose one without the up vector.
    if (LookRotationToQuaternion(direction, OrvaneEngine::ToNative(worldUp), &rotation))
    {
        transform.SetRotationSafe(rotation);
        return;
    }
    // The transform stands on the target, so there is nothing to look along and the rotation
    // stays. The test also keeps the division below from dividing by zero.
    const float length = Magnitude(direction);
    if (length <= Vector3f::epsilon)
        return;
    Matrix3x3f fromTo;
    // Turns the forward axis z straight onto the direction, scaled to length 1: (0, 5, 0) is
    // passed as (0, 1, 0). The roll around that direction is whatever this turn yields.
    fromTo.SetFromToRotation(Vector3f::zAxis, direction / length);
    MatrixToQuaternion(fromTo, rotation);
    transform.SetRotationSafe(rotation);
}
} // namespace

namespace OrvaneEngine
{
// ---- Position, rotation and scale ----
Vector3 TransformRef::get_position() const
{
    // The getters here share this pattern: a local is filled by the function that scripts call
    // too, so a dead handle raises in the same way.
    Vector3 value;
    Transform_INTERNAL_get_position(GetWrapper(), value);
    return value;
}
// The method is const because only the handle stays unchanged; the native transform behind it is
// modified. This holds for all setters of this class.
void TransformRef::set_position(const Vector3& value) const
{
    Transform_INTERNAL_set_position(GetWrapper(), value);
}
Vector3 TransformRef::get_localPosition() const
{
    Vector3 value;
    Transform_INTERNAL_get_localPosition(GetWrapper(), value);
    return value;
}
void TransformRef::set_localPosition(const Vector3& value) const
{
    Transform_INTERNAL_set_localPosition(GetWrapper(), value);
}
Quaternion TransformRef::get_rotation() const
{
    Quaternion value;
    Transform_INTERNAL_get_rotation(GetWrapper(), value);
    return value;
}
void TransformRef::set_rotation(const Quaternion& value) const
{
    Transform_INTERNAL_set_rotation(GetWrapper(), value);
}
Quaternion TransformRef::get_localRotation() const
{
    Quaternion value;
    Transform_INTERNAL_get_localRotation(GetWrapper(), value);
    return value;
}
void TransformRef::set_localRotation(const Quaternion& value) const
{
    Transform_INTERNAL_set_localRotation(GetWrapper(), value);
}
Vector3 TransformRef::get_localScale() const
{
    Vector3 value;
    Transform_INTERNAL_get_localScale(GetWrapper(), value);
    return value;
}
void TransformRef::set_localScale(const Vector3& value) const
{
    Transform_INTERNAL_set_localScale(GetWrapper(), value);
}
Vector3 TransformRef::get_lossyScale() const
{
    Vector3 value;
    Transform_INTERNAL_get_lossyScale(GetWrapper(), value);
    return value;
}
Vector3 TransformRef::GetLocalEulerAngles(RotationOrder order) const
{
    Vector3 value;
    Transform_INTERNAL_CALL_GetLocalEulerAngles(GetWrapper(), static_cast<int>(order), value);
    return value;
}
void TransformRef::SetLocalEulerAngles(const Vector3& euler, RotationOrder order) const
{
    // Passes the order as an int, the form the script binding uses; its numbers must match
    // math::RotationOrder.
    Transform_INTERNAL_CALL_SetLocalEulerAngles(GetWrapper(), euler, static_cast<int>(order));
}
Matrix4x4 TransformRef::get_worldToLocalMatrix() const
{
    Matrix4x4 value;
    Transform_INTERNAL_get_worldToLocalMatrix(GetWrapper(), value);
    return value;
}
Matrix4x4 TransformRef::get_localToWorldMatrix() const
{
    Matrix4x4 value;
    Transform_INTERNAL_get_localToWorldMatrix(GetWrapper(), value);
    return value;
}
bool TransformRef::get_hasChanged() const
{
    return Transform_get_hasChanged(GetWrapper());
}
void TransformRef::set_hasChanged(bool value) const
{
    Transform_set_hasChanged(GetWrapper(), value);
}

// ---- Space conversions ----
#define ORVANE_TRANSFORM_CONVERSION(NAME)                                                                              \
    Vector3 TransformRef::NAME(const Vector3& input) const                                                             \
    {                                                                                                                  \
        Vector3 value;                                                                                                 \
        Transform_Convert<&Transform::NAME>(GetWrapper(), input, value);                                               \
        return value;                                                                                                  \
    }
// The macro argument names both the method defined and the Transform member it calls, so the two
// must be spelled alike. The same six members are bound one by one in Register.
ORVANE_TRANSFORM_CONVERSION(TransformPoint)
ORVANE_TRANSFORM_CONVERSION(InverseTransformPoint)
ORVANE_TRANSFORM_CONVERSION(TransformDirection)
ORVANE_TRANSFORM_CONVERSION(InverseTransformDirection)
ORVANE_TRANSFORM_CONVERSION(TransformVector)
ORVANE_TRANSFORM_CONVERSION(InverseTransformVector)
#undef ORVANE_TRANSFORM_CONVERSION

// ---- Hierarchy ----
TransformRef TransformRef::get_parent() const
{
    // The cast down from MonoObject is sound because WrapperOf yields either an object's wrapper
    // or null. A root transform therefore gives an empty reference.
    return TransformRef(static_cast<Object*>(Transform_get_parentInternal(GetWrapper())));
}
void TransformRef::set_parent(const TransformRef& parent) const
{
    // The warning needs the native object: a dead handle raises before it is logged.
    const ::Object& native = NativeObjectOrRaise(GetWrapper());
    // Only a warning: the move below goes ahead all the same. The SetParent method does not warn,
    // even when it keeps the world position.
    if (native.IsDerivedFrom(kClassRectTransform))
        Debug::LogWarning("Setting the parent of a RectTransform through 'parent' keeps its world position, rotation "
                          "and scale; SetParent with worldPositionStays false keeps its layout instead.",
                          *this);
    Transform_set_parentInternal(GetWrapper(), parent.GetWrapper());
}
void TransformRef::SetParent(const TransformRef& parent, bool worldPositionStays) const
{
    Transform_SetParent(GetWrapper(), parent.GetWrapper(), worldPositionStays);
}
TransformRef TransformRef::get_root() const
{
    return TransformRef(static_cast<Object*>(Transform_get_root(GetWrapper())));
}
int TransformRef::get_childCount() const
{
    return Transform_GetChildCount(GetWrapper());
}
TransformRef TransformRef::GetChild(int index) const
{
    // An index out of range raises in the internal call, so no empty reference comes back for it.
    return TransformRef(static_cast<Object*>(Transform_GetChild(GetWrapper(), index)));
}
void TransformRef::DetachChildren() const
{
    Transform_DetachChildren(GetWrapper());
}
bool TransformRef::IsChildOf(const TransformRef& parent) const
{
    return Transform_IsChildOf(GetWrapper(), parent.GetWrapper());
}
TransformRef TransformRef::Find(const std::string& name) const
{
    // The script string is needed only for this call, and the ScriptRef holds it until the search
    // is over. It is made with an explicit length, so name needs no terminator.
    ScriptRef<MonoString> text(mono_string_new_len(mono_domain_get(), name.data(), name.size()));
    return TransformRef(static_cast<Object*>(Transform_Find(GetWrapper(), text.Get())));
}
void TransformRef::SetAsFirstSibling() const
{
    Transform_SetAsFirstSibling(GetWrapper());
}
void TransformRef::SetAsLastSibling() const
{
    Transform_SetAsLastSibling(GetWrapper());
}
// The index goes on unchecked, unlike in GetChild; the limits are left to the native transform.
void TransformRef::SetSiblingIndex(int index) const
{
    Transform_SetSiblingIndex(GetWrapper(), index);
}
int TransformRef::GetSiblingIndex() const
{
    return Transform_GetSiblingIndex(GetWrapper());
}

// ---- Relative moves and turns ----
void TransformRef::Translate(const Vector3& translation, Space relativeTo) const
{
    if (relativeTo == Space::World)
        set_position(get_position() + translation);
    else
        set_position(get_position() + TransformDirection(translation));
}
void TransformRef::Translate(const Vector3& translation, const TransformRef& relativeTo) const
{
    // An empty reference means world axes, so Translate(v, empty) adds v unchanged and raises
    // nothing for the missing transform.
    if (relativeTo)
        set_position(get_position() + relativeTo.TransformDirection(translation));
    else
        set_position(get_position() + translation);
}
void TransformRef::Rotate(const Vector3& eulerAngles, Space relativeTo) const
{
    const Quaternion q = Quaternion::Euler(eulerAngles);
    // Multiplying on the right turns about the local axes. With order swapped it would turn about
    // the parent's axes instead.
    if (relativeTo == Space::Self)
        set_localRotation(get_localRotation() * q);
    else
        set_rotation(get_rotation() * (Quaternion::Inverse(get_rotation()) * q * get_rotation()));
}
void TransformRef::Rotate(const Vector3& axis, float angle, Space relativeTo) const
{
    // RotateAroundInternal expects a world axis, so an axis in own space is converted first. A
    // world axis passes as it is.
    const Vector3 worldAxis = relativeTo == Space::Self ? TransformRef(get_transform()).TransformDirection(axis) : axis;
    // This overload takes degrees and the internal call radians: 90 becomes about 1.5708.
    RotateAroundInternal(worldAxis, angle * Mathf::Deg2Rad);
}
void TransformRef::RotateAround(const Vector3& point, const Vector3& axis, float angle) const
{
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    // Swings the offset from the point and adds the point back. With point (2, 0, 0), position (3,
    // 0, 0) and 180 degrees about y, the offset (1, 0, 0) becomes (-1, 0, 0) and the position (1,
    // 0, 0).
    set_position(point + q * (get_position() - point));
    // Turns the transform by the same angle, so it keeps the same side towards the point while it
    // moves around it.
    RotateAroundInternal(axis, angle * Mathf::Deg2Rad);
}
// The angle goes on unconverted, so it is in radians here, while the overload with a point takes
// degrees.
void TransformRef::RotateAround(const Vector3& axis, float angle) const
{
    Transform_INTERNAL_CALL_RotateAroundInternal(GetWrapper(), axis, angle);
}
// Also in radians. An axis of almost zero length leaves the rotation as it is, and other lengths
// are normalised in the internal call.
void TransformRef::RotateAroundLocal(const Vector3& axis, float angle) const
{
    Transform_INTERNAL_CALL_RotateAroundLocal(GetWrapper(), axis, angle);
}
void TransformRef::RotateAroundInternal(const Vector3& axis, float angle) const
{
    Transform_INTERNAL_CALL_RotateAroundInternal(GetWrapper(), axis, angle);
}
void TransformRef::LookAt(const Vector3& worldPosition, const Vector3& worldUp) const
{
    Transform_INTERNAL_CALL_LookAt(GetWrapper(), worldPosition, worldUp);
}
void TransformRef::LookAt(const TransformRef& target, const Vector3& worldUp) const
{
    // An empty target is ignored and the rotation stays. A valid one is read once, so later moves
    // of the target are not followed.
    if (target)
        LookAt(target.get_position(), worldUp);
}

void TransformRef::Register()
{
    // Each name must match the script side's declaration, or that call finds no function.
    // GetChildCount, Find and RotateAroundInternal are each bound under two names, so a change to
    // one of them affects both script calls. The binder's type is the wrapper pointer that every
    // function takes first.
    InternalCallBinder<Wrapper*>("OrvaneEngine.Transform")
        .Instance<&Transform_INTERNAL_get_position>("INTERNAL_get_position")
        .Instance<&Transform_INTERNAL_set_position>("INTERNAL_set_position")
        .Instance<&Transform_INTERNAL_get_localPosition>("INTERNAL_get_localPosition")
        .Instance<&Transform_INTERNAL_set_localPosition>("INTERNAL_set_localPosition")
        .Instance<&Transform_INTERNAL_get_rotation>("INTERNAL_get_rotation")
        .Instance<&Transform_INTERNAL_set_rotation>("INTERNAL_set_rotation")
        .Instance<&Transform_INTERNAL_get_localRotation>("INTERNAL_get_localRotation")
        .Instance<&Transform_INTERNAL_set_localRotation>("INTERNAL_set_localRotation")
        .Instance<&Transform_INTERNAL_get_localScale>("INTERNAL_get_localScale")
        .Instance<&Transform_INTERNAL_set_localScale>("INTERNAL_set_localScale")
        .Instance<&Transform_INTERNAL_get_lossyScale>("INTERNAL_get_lossyScale")
        .Instance<&Transform_INTERNAL_CALL_GetLocalEulerAngles>("INTERNAL_CALL_GetLocalEulerAngles")
        .Instance<&Transform_INTERNAL_CALL_SetLocalEulerAngles>("INTERNAL_CALL_SetLocalEulerAngles")
        .Instance<&Transform_INTERNAL_get_worldToLocalMatrix>("INTERNAL_get_worldToLocalMatrix")
        .Instance<&Transform_INTERNAL_get_localToWorldMatrix>("INTERNAL_get_localToWorldMatrix")
        .Instance<&Transform_get_hasChanged>("get_hasChanged")
        .Instance<&Transform_set_hasChanged>("set_hasChanged")
        .Instance<&Transform_Convert<&Transform::TransformPoint>>("INTERNAL_CALL_TransformPoint")
        .Instance<&Transform_Convert<&Transform::InverseTransformPoint>>("INTERNAL_CALL_InverseTransformPoint")
        .Instance<&Transform_Convert<&Transform::TransformDirection>>("INTERNAL_CALL_TransformDirection")
        .Instance<&Transform_Convert<&Transform::InverseTransformDirection>>("INTERNAL_CALL_InverseTransformDirection")
        .Instance<&Transform_Convert<&Transform::TransformVector>>("INTERNAL_CALL_TransformVector")
        .Instance<&Transform_Convert<&Transform::InverseTransformVector>>("INTERNAL_CALL_InverseTransformVector")
        .Instance<&Transform_get_parentInternal>("get_parentInternal")
        .Instance<&Transform_set_parentInternal>("set_parentInternal")
        .Instance<&Transform_SetParent>("SetParent")
        .Instance<&Transform_get_root>("get_root")
        .Instance<&Transform_GetChildCount>("get_childCount")
        .Instance<&Transform_GetChildCount>("GetChildCount")
        .Instance<&Transform_GetChild>("GetChild")
        .Instance<&Transform_DetachChildren>("DetachChildren")
        .Instance<&Transform_IsChildOf>("IsChildOf")
        .Instance<&Transform_Find>("Find")
        .Instance<&Transform_Find>("FindChild")
        .Instance<&Transform_SetAsFirstSibling>("SetAsFirstSibling")
        .Instance<&Transform_SetAsLastSibling>("SetAsLastSibling")
        .Instance<&Transform_SetSiblingIndex>("SetSiblingIndex")
        .Instance<&Transform_GetSiblingIndex>("GetSiblingIndex")
        .Instance<&Transform_INTERNAL_CALL_RotateAroundInternal>("INTERNAL_CALL_RotateAroundInternal")
        .Instance<&Transform_INTERNAL_CALL_RotateAroundInternal>("INTERNAL_CALL_RotateAround")
        .Instance<&Transform_INTERNAL_CALL_RotateAroundLocal>("INTERNAL_CALL_RotateAroundLocal")
        .Instance<&Transform_INTERNAL_CALL_LookAt>("INTERNAL_CALL_LookAt");
}
} // namespace OrvaneEngine
