#include "scripting-api/Physics/RaycastHit.h"

#include "Runtime/Interfaces/IRaycast.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/Rigidbody.h"

namespace OrvaneEngine
{
RaycastHit RaycastHit::FromNative(const ::RaycastHit& hit)
{
    RaycastHit out;
    out.m_Point = ToScript(hit.point);
    out.m_Normal = ToScript(hit.normal);
    out.m_FaceID = static_cast<int>(hit.faceID);
    out.m_Distance = hit.distance;
    out.m_UV = Vector2(hit.u, hit.v);
    out.m_Collider = ColliderRef::From(hit.collider);
    return out;
}

Vector3 RaycastHit::get_barycentricCoordinate() const
{
    return Vector3(1.0f - (m_UV.x + m_UV.y), m_UV.x, m_UV.y);
}

void RaycastHit::set_barycentricCoordinate(const Vector3& value)
{
    m_UV = Vector2(value.x, value.y);
}

RigidbodyRef RaycastHit::get_rigidbody() const
{
    return m_Collider ? m_Collider.get_attachedRigidbody() : RigidbodyRef();
}

ObjectRef<> RaycastHit::get_transform() const
{
    if (const RigidbodyRef body = get_rigidbody())
        return body.get_transform();
    return m_Collider ? m_Collider.get_transform() : ObjectRef<>();
}
} // namespace OrvaneEngine
