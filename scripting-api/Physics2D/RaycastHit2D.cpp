/*
 * Copies an engine hit into a script record and derives the body, the transform and the sort order
 * from it. The collider is the one handle kept, so body and transform are looked up anew on each
 * call.
 */
#include "scripting-api/Physics2D/RaycastHit2D.h"

#include "Runtime/Physics2D/RaycastHit2D.h"

namespace OrvaneEngine
{
RaycastHit2D RaycastHit2D::From(const ::RaycastHit2D& hit)
{
    RaycastHit2D out;
    out.m_Centroid = Vector2(hit.centroid.x, hit.centroid.y);
    out.m_Point = Vector2(hit.point.x, hit.point.y);
    out.m_Normal = Vector2(hit.normal.x, hit.normal.y);
    out.m_Distance = hit.distance;
    out.m_Fraction = hit.fraction;
    out.m_Collider = Collider2DRef::From(hit.collider);
    return out;
}

Rigidbody2DRef RaycastHit2D::get_rigidbody() const
{
    return m_Collider ? m_Collider.get_attachedRigidbody() : Rigidbody2DRef();
}

TransformRef RaycastHit2D::get_transform() const
{
    // The body comes first, so a hit on a child collider yields the transform of the body that
    // carries it.
    if (const Rigidbody2DRef body = get_rigidbody())
        return TransformRef(body.get_transform());
    if (m_Collider)
        return TransformRef(m_Collider.get_transform());
    return TransformRef();
}

int RaycastHit2D::CompareTo(const RaycastHit2D& other) const
{
    if (!m_Collider)
        return 1;
    if (!other.m_Collider)
        return -1;
    if (m_Fraction < other.m_Fraction)
        return -1;
    return m_Fraction > other.m_Fraction ? 1 : 0;
}
} // namespace OrvaneEngine
