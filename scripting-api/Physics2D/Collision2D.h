#pragma once
// Collision2D and ContactPoint2D: what a 2D collision message hands a script. The module builds
// the report from one side's view of the engine's collision record (the other side's body and
// collider, the normal towards the receiver); these faces only read it. The handle counts a
// reference on the report, so one a script keeps stays readable, and a member of a null handle
// raises the null-reference exception. Contacts name their colliders by instance ID, so a
// contact a script keeps holds no collider alive and reads a destroyed one as null.
#include "Platform/ManagedRuntime/EngineCollision2D.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Physics2D/Colliders2D.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"

#include <vector>

namespace OrvaneEngine
{
// One contact as a script reads it: the report's own bytes, with its colliders found again by id.
struct ContactPoint2DValue : ContactPoint2D
{
    ContactPoint2DValue() = default;
    explicit ContactPoint2DValue(const ContactPoint2D& contact) : ContactPoint2D(contact) {}

    Vector2 get_point() const { return Vector2(m_Point.x, m_Point.y); }
    // From the other collider towards this one.
    Vector2 get_normal() const { return Vector2(m_Normal.x, m_Normal.y); }
    // Null when the collider no longer exists.
    Collider2DRef get_collider() const { return ColliderFromInstanceId(m_ColliderInstanceID); }
    Collider2DRef get_otherCollider() const { return ColliderFromInstanceId(m_OtherColliderInstanceID); }

    // Null for 0, for an id naming nothing and for one naming an object that is no 2D collider.
    static Collider2DRef ColliderFromInstanceId(int instanceID);
};

class Collision2DRef
{
public:
    Collision2DRef() = default;
    explicit Collision2DRef(Collision2D* report) : m_Report(report) {}
    explicit operator bool() const { return static_cast<bool>(m_Report); }
    Collision2D* Get() const { return m_Report.Get(); }

    // The other side's body; null when its collider has none.
    Rigidbody2DRef get_rigidbody() const;
    Collider2DRef get_collider() const;
    // A copy of the contacts, in the report's order.
    std::vector<ContactPoint2DValue> get_contacts() const;
    Vector2 get_relativeVelocity() const;
    bool get_enabled() const;
    // The body's transform and game object while the body lives, else the collider's; null
    // when neither does.
    TransformRef get_transform() const;
    GameObjectRef get_gameObject() const;

private:
    Collision2D& ReportOrRaise() const;

    ScriptRef<Collision2D> m_Report;
};
} // namespace OrvaneEngine
