/*
 * Turns engine hit records into their script form and answers the values worked out from a stored
 * hit. FromNative is the way in: it copies the fields once, and the accessors then work from that
 * copy and the collider it refers to. The texture getters share one route,
 * CalculateRaycastTexCoord and the registered internal call, which asks the physics interface.
 * Body, transform and lightmap placement are looked up anew at each call, so they can change after
 * the query was made.
 */
#include "scripting-api/Physics/RaycastHit.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/RendererRef.h"

namespace
{
void RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord(OrvaneEngine::Vector2& output, MonoObject* collider,
                                                       const OrvaneEngine::Vector2& uv,
                                                       const OrvaneEngine::Vector3& point, int face, int textcoord)
{
    // Written before the first exit, so that without a physics interface the caller reads (0, 0)
    // and not an old value.
    output = OrvaneEngine::Vector2(0, 0);
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    ::Collider* native = OrvaneEngine::ColliderRef::NativeOrNull(
        OrvaneEngine::ColliderRef(static_cast<OrvaneEngine::Object*>(collider)));
    output = OrvaneEngine::ToScript(physics->CalculateRaycastTexcoord(
        native, OrvaneEngine::ToNative(uv), OrvaneEngine::ToNative(point), static_cast<unsigned>(face), textcoord));
}
} // namespace

namespace OrvaneEngine
{
RaycastHit RaycastHit::FromNative(const ::RaycastHit& hit)
{
    RaycastHit out;
    out.m_Point = ToScript(hit.point);
    out.m_Normal = ToScript(hit.normal);
    // Kept signed for scripts; the internal call casts it back to unsigned before the engine sees
    // it.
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
    // When the body sits on another object than the collider, the answer is the body's transform,
    // not that of the object hit.
    if (const RigidbodyRef body = get_rigidbody())
        return body.get_transform();
    return m_Collider ? m_Collider.get_transform() : ObjectRef<>();
}

Vector2 RaycastHit::CalculateRaycastTexCoord(const ColliderRef& collider, const Vector2& uv, const Vector3& point,
                                             int face, int textcoord)
{
    Vector2 output{};
    RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord(output, collider.GetWrapper(), uv, point, face, textcoord);
    return output;
}

Vector2 RaycastHit::get_textureCoord() const
{
    return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 0);
}

Vector2 RaycastHit::get_textureCoord2() const
{
    return CalculateRaycastTexCoord(m_Collider, m_UV, m_Point, m_FaceID, 1);
}

Vector2 RaycastHit::get_lightmapCoord() const
{
    const Vector2 coord = get_textureCoord2();
    ::Collider* native = ColliderRef::NativeOrNull(m_Collider);
    Orvane::GameObject* go = native != nullptr ? native->GetGameObjectPtr() : nullptr;
    ::Renderer* renderer = go != nullptr ? go->QueryComponent<::Renderer>() : nullptr;
    if (renderer == nullptr)
        return coord;
    const Vector4 scaleOffset = RendererRef::From(renderer).get_lightmapScaleOffset();
    // x and y scale, z and w shift: (0.5, 0.5) with (0.25, 0.25, 0.5, 0) gives (0.625, 0.125).
    return Vector2(coord.x * scaleOffset.x + scaleOffset.z, coord.y * scaleOffset.y + scaleOffset.w);
}

void RaycastHit::Register()
{
    InternalCallBinder<void>("OrvaneEngine.RaycastHit")
        .Static<&RaycastHit_INTERNAL_CALL_CalculateRaycastTexCoord>("INTERNAL_CALL_CalculateRaycastTexCoord");
}
} // namespace OrvaneEngine
