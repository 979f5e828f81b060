/*
 * Lets scripts read a collision report through a counted handle. Accessors first pass through
 * ReportOrRaise, then copy vectors out or wrap the stored object references. Contacts keep only
 * instance IDs for their colliders, so these are looked up when asked for, through the one
 * function that Register also binds for managed code.
 */
#include "scripting-api/Physics/Collision.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <utility>

namespace
{
MonoObject* ContactPoint_ColliderFromInstanceId(int instanceID)
{
    // An ID that leads to no object, or to one that is no collider, ends as null, since
    // dynamic_cast gives null in both cases.
    auto* collider = dynamic_cast<::Collider*>(::Object::IDToPointer(instanceID));
    return collider != nullptr ? Scripting::ScriptingWrapperFor(collider) : nullptr;
}

OrvaneEngine::Vector3 ReportVector(const OrvaneEngine::Layout::Vector3& value)
{
    return OrvaneEngine::Vector3(value.x, value.y, value.z);
}
} // namespace

namespace OrvaneEngine
{
ColliderRef ContactPointValue::ColliderFromInstanceId(int instanceID)
{
    return ColliderRef(static_cast<Object*>(ContactPoint_ColliderFromInstanceId(instanceID)));
}

Collision& CollisionRef::ReportOrRaise() const
{
    // Guards the dereference below, so accessors can use the returned reference without a test.
    if (!m_Report)
        ObjectRefBase::RaiseNullReference();
    return *m_Report;
}

Vector3 CollisionRef::get_impulse() const
{
    return ReportVector(ReportOrRaise().m_Impulse);
}
Vector3 CollisionRef::get_relativeVelocity() const
{
    return ReportVector(ReportOrRaise().m_RelativeVelocity);
}
RigidbodyRef CollisionRef::get_rigidbody() const
{
    return RigidbodyRef(static_cast<Object*>(ReportOrRaise().m_Rigidbody.Get()));
}
ColliderRef CollisionRef::get_collider() const
{
    return ColliderRef(static_cast<Object*>(ReportOrRaise().m_Collider.Get()));
}
std::vector<ContactPointValue> CollisionRef::get_contacts() const
{
    const std::vector<ContactPoint>& contacts = ReportOrRaise().m_Contacts;
    // Builds a separate value from each record, so the result stays usable after the handle is
    // gone.
    return std::vector<ContactPointValue>(contacts.begin(), contacts.end());
}
// The report is still resolved, so a null handle raises here as in the other accessors.
Vector3 CollisionRef::get_frictionForceSum() const
{
    (void)ReportOrRaise();
    return Vector3(0, 0, 0);
}
ComponentRef CollisionRef::get_other() const
{
    // The transform and game object getters both build on this choice.
    if (RigidbodyRef body = get_rigidbody())
        return body;
    return get_collider();
}
TransformRef CollisionRef::get_transform() const
{
    return TransformRef(get_other().get_transform());
}
GameObjectRef CollisionRef::get_gameObject() const
{
    return get_other().get_gameObject();
}

const ContactPointValue& CollisionRef::Enumerator::get_Current() const
{
    // With two contacts, indexes 0 and 1 are readable; -1 (before the first MoveNext) and 2 (after
    // the last) raise.
    if (m_Index < 0 || m_Index >= static_cast<std::ptrdiff_t>(m_Contacts.size()))
        Scripting::RaiseInvalidOperationException("Enumeration has either not started or has already finished.");
    return m_Contacts[static_cast<size_t>(m_Index)];
}

void CollisionRef::Register()
{
    InternalCallBinder<void>("OrvaneEngine.ContactPoint")
        .Static<&ContactPoint_ColliderFromInstanceId>("ColliderFromInstanceId");
}
} // namespace OrvaneEngine
