/*
 * Lets scripts read a controller hit report, and change its push flag. Accessors reach the report
 * through HitOrRaise, directly or by way of get_collider, so a handle without a report raises
 * before any field is read.
 */
#include "scripting-api/Physics/ControllerColliderHit.h"

#include "scripting-api/Physics/CharacterController.h"
#include "scripting-api/Physics/Rigidbody.h"

namespace OrvaneEngine
{
ControllerColliderHit& ControllerColliderHitRef::HitOrRaise() const
{
    if (!m_Hit)
        ObjectRefBase::RaiseNullReference();
    // The dereference relies on RaiseNullReference leaving by exception, since nothing else guards
    // it.
    return *m_Hit;
}

CharacterControllerRef ControllerColliderHitRef::get_controller() const
{
    return CharacterControllerRef(static_cast<Object*>(HitOrRaise().m_Controller.Get()));
}
ColliderRef ControllerColliderHitRef::get_collider() const
{
    return ColliderRef(static_cast<Object*>(HitOrRaise().m_Collider.Get()));
}
RigidbodyRef ControllerColliderHitRef::get_rigidbody() const
{
    // The report has no body field that is read here; the collider is asked at each call, so the
    // answer follows its present attachment.
    return get_collider().get_attachedRigidbody();
}
GameObjectRef ControllerColliderHitRef::get_gameObject() const
{
    return get_collider().get_gameObject();
}
TransformRef ControllerColliderHitRef::get_transform() const
{
    return TransformRef(get_collider().get_transform());
}
Vector3 ControllerColliderHitRef::get_point() const
{
    // The reference points into the report, so the components are copied out before returning.
    const Layout::Vector3& value = HitOrRaise().m_Point;
    return Vector3(value.x, value.y, value.z);
}
Vector3 ControllerColliderHitRef::get_normal() const
{
    const Layout::Vector3& value = HitOrRaise().m_Normal;
    return Vector3(value.x, value.y, value.z);
}
Vector3 ControllerColliderHitRef::get_moveDirection() const
{
    const Layout::Vector3& value = HitOrRaise().m_MoveDirection;
    return Vector3(value.x, value.y, value.z);
}
float ControllerColliderHitRef::get_moveLength() const
{
    return HitOrRaise().m_MoveLength;
}
bool ControllerColliderHitRef::get_push() const
{
    return HitOrRaise().get_push();
}
void ControllerColliderHitRef::set_push(bool value) const
{
    HitOrRaise().set_push(value);
}
} // namespace OrvaneEngine
