#pragma once
// ControllerColliderHitRef: the members a script reads on the report a character controller's
// move hands to "OnControllerColliderHit" (the script class "ControllerColliderHit"). The report
// is filled by the controller; its members read the fields, and the body, game object and
// transform are the touched collider's. The handle counts a reference on the report, so a
// report a script keeps stays readable; a member of a null handle raises the null-reference
// exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
class CharacterControllerRef;
class ColliderRef;
class RigidbodyRef;

class ControllerColliderHitRef
{
public:
    ControllerColliderHitRef() = default;
    explicit ControllerColliderHitRef(ControllerColliderHit* hit) : m_Hit(hit) {}
    explicit operator bool() const { return static_cast<bool>(m_Hit); }
    ControllerColliderHit* Get() const { return m_Hit.Get(); }

    CharacterControllerRef get_controller() const;
    ColliderRef get_collider() const;
    // The touched collider's body; null when it is static.
    RigidbodyRef get_rigidbody() const;
    GameObjectRef get_gameObject() const;
    TransformRef get_transform() const;
    Vector3 get_point() const;
    Vector3 get_normal() const;
    Vector3 get_moveDirection() const;
    float get_moveLength() const;
    // Any stored value but 0 reads true; setting stores 1 or 0.
    bool get_push() const;
    void set_push(bool value) const;

private:
    ControllerColliderHit& HitOrRaise() const;

    ScriptRef<ControllerColliderHit> m_Hit;
};
} // namespace OrvaneEngine
