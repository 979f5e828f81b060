/*
 * Answers a script's questions about a 2D collision from its stored report, which members reach
 * through ReportOrRaise. Body and collider are wrapped anew on each call and contacts are copied
 * out. Transform and game object are not stored but derived, from the body first and the collider
 * second.
 */
#include "scripting-api/Physics2D/Collision2D.h"

#include "Runtime/Physics2D/Collider2D.h"
#include "scripting-api/RendererFaceSupport.h"

namespace OrvaneEngine
{
Collider2DRef ContactPoint2DValue::ColliderFromInstanceId(int instanceID)
{
    // The dynamic_cast yields null both for an unknown id and for an object of another type, so
    // one path covers both.
    return FaceOf<Collider2DRef>(dynamic_cast<::Collider2D*>(::Object::IDToPointer(instanceID)));
}

Collision2D& Collision2DRef::ReportOrRaise() const
{
    if (!m_Report)
        ObjectRefBase::RaiseNullReference();
    return *m_Report;
}

Rigidbody2DRef Collision2DRef::get_rigidbody() const
{
    return Rigidbody2DRef(static_cast<Object*>(ReportOrRaise().m_Rigidbody.Get()));
}

Collider2DRef Collision2DRef::get_collider() const
{
    return Collider2DRef(static_cast<Object*>(ReportOrRaise().m_Collider.Get()));
}

std::vector<ContactPoint2DValue> Collision2DRef::get_contacts() const
{
    const std::vector<ContactPoint2D>& contacts = ReportOrRaise().m_Contacts;
    return std::vector<ContactPoint2DValue>(contacts.begin(), contacts.end());
}

Vector2 Collision2DRef::get_relativeVelocity() const
{
    const Layout::Vector2& velocity = ReportOrRaise().m_RelativeVelocity;
    return Vector2(velocity.x, velocity.y);
}

bool Collision2DRef::get_enabled() const
{
    return ReportOrRaise().m_Enabled != 0;
}

TransformRef Collision2DRef::get_transform() const
{
    // For a collider on a child of its body, this gives the body's transform, not the child's.
    if (const Rigidbody2DRef body = get_rigidbody())
        return TransformRef(body.get_transform());
    if (const Collider2DRef collider = get_collider())
        return TransformRef(collider.get_transform());
    return TransformRef();
}

GameObjectRef Collision2DRef::get_gameObject() const
{
    if (const Rigidbody2DRef body = get_rigidbody())
        return body.get_gameObject();
    if (const Collider2DRef collider = get_collider())
        return collider.get_gameObject();
    return GameObjectRef();
}
} // namespace OrvaneEngine
