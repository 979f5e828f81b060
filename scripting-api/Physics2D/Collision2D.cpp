#include "scripting-api/Physics2D/Collision2D.h"

#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <algorithm>

namespace OrvaneEngine
{
Collision2D Collision2D::From(const ::Collision2DSide& side)
{
    Collision2D out;
    out.m_Rigidbody = Rigidbody2DRef::From(side.rigidbody);
    out.m_Collider = Collider2DRef::From(side.collider);
    out.m_RelativeVelocity = Vector2(side.relativeVelocity.x, side.relativeVelocity.y);
    out.m_Enabled = side.enabled;
    // A manifold holds at most two points; a count beyond that is never read past them.
    const int count = std::clamp(side.contactCount, 0, 2);
    out.m_Contacts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        ContactPoint2D& contact = out.m_Contacts[static_cast<size_t>(i)];
        contact.m_Point = Vector2(side.points[i].x, side.points[i].y);
        contact.m_Normal = Vector2(side.normal.x, side.normal.y);
        contact.m_Collider = Collider2DRef::From(side.contactCollider);
        contact.m_OtherCollider = Collider2DRef::From(side.contactOtherCollider);
    }
    return out;
}

TransformRef Collision2D::get_transform() const
{
    if (m_Rigidbody)
        return TransformRef(m_Rigidbody.get_transform());
    if (m_Collider)
        return TransformRef(m_Collider.get_transform());
    return TransformRef();
}

GameObjectRef Collision2D::get_gameObject() const
{
    if (m_Rigidbody)
        return m_Rigidbody.get_gameObject();
    if (m_Collider)
        return m_Collider.get_gameObject();
    return GameObjectRef();
}
} // namespace OrvaneEngine
