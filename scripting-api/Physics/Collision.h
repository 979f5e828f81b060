#pragma once
// The collision report a script's collision messages receive (the script class "Collision") and
// its contacts ("ContactPoint"). The module fills the report after the fixed step, one per
// receiver of a touching pair, seen from that receiver: the body and collider are the other
// party's. These faces only read the fields and derive a few values; the report handle counts a
// reference on the report, so one a script keeps stays readable, and a member of a null handle
// raises the null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <vector>

namespace OrvaneEngine
{
// One contact as a script reads it: the record's own bytes (a value, as the script struct is),
// with its two colliders found again by instance ID.
struct ContactPointValue : ContactPoint
{
    ContactPointValue() = default;
    explicit ContactPointValue(const ContactPoint& contact) : ContactPoint(contact) {}

    Vector3 get_point() const { return Vector3(m_Point.x, m_Point.y, m_Point.z); }
    // From the other collider towards this one.
    Vector3 get_normal() const { return Vector3(m_Normal.x, m_Normal.y, m_Normal.z); }
    // Null when the collider no longer exists.
    ColliderRef get_thisCollider() const { return ColliderFromInstanceId(m_ThisColliderInstanceID); }
    ColliderRef get_otherCollider() const { return ColliderFromInstanceId(m_OtherColliderInstanceID); }

    // Through "OrvaneEngine.ContactPoint::ColliderFromInstanceId".
    static ColliderRef ColliderFromInstanceId(int instanceID);
};

class CollisionRef
{
public:
    CollisionRef() = default;
    explicit CollisionRef(Collision* report) : m_Report(report) {}
    explicit operator bool() const { return static_cast<bool>(m_Report); }
    Collision* Get() const { return m_Report.Get(); }

    Vector3 get_impulse() const;
    Vector3 get_relativeVelocity() const;
    // The other party's body; null when its collider has none.
    RigidbodyRef get_rigidbody() const;
    ColliderRef get_collider() const;
    // A copy of the contacts, in the report's order.
    std::vector<ContactPointValue> get_contacts() const;
    // Kept for older scripts: the relative velocity, and always zero.
    Vector3 get_impactForceSum() const { return get_relativeVelocity(); }
    Vector3 get_frictionForceSum() const;
    // The body while it lives, else the collider; the transform and game object of the same.
    ComponentRef get_other() const;
    TransformRef get_transform() const;
    GameObjectRef get_gameObject() const;

    // Walks the contacts in order, as the report's array enumerator does.
    class Enumerator
    {
    public:
        explicit Enumerator(std::vector<ContactPointValue> contacts) : m_Contacts(std::move(contacts)) {}
        bool MoveNext() { return ++m_Index < static_cast<std::ptrdiff_t>(m_Contacts.size()); }
        // Raises "InvalidOperationException" before the first MoveNext and after the last.
        const ContactPointValue& get_Current() const;
        void Reset() { m_Index = -1; }

    private:
        std::vector<ContactPointValue> m_Contacts;
        std::ptrdiff_t m_Index = -1;
    };
    Enumerator GetEnumerator() const { return Enumerator(get_contacts()); }

    // The contacts' resolution call.
    static void Register();

private:
    Collision& ReportOrRaise() const;

    ScriptRef<Collision> m_Report;
};
} // namespace OrvaneEngine
