#include "scripting-api/PhysicsQueries.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Physics2D/Physics2D.h"

namespace OrvaneEngine
{
namespace
{
PhysicsQueries* s_Installed = nullptr;
}

// The 3D calls reach the physics module through its raycast interface, when it is there.
namespace
{
::Ray PhysicsRayToEngine(const Ray& ray)
{
    const Vector3& o = ray.get_origin();
    const Vector3& d = ray.get_direction();
    return ::Ray(Vector3f(o.x, o.y, o.z), Vector3f(d.x, d.y, d.z));
}

RaycastHit PhysicsHitToScript(IRaycast& raycast, const ::RaycastHit& hit)
{
    RaycastHit out;
    out.point = Vector3(hit.point.x, hit.point.y, hit.point.z);
    out.normal = Vector3(hit.normal.x, hit.normal.y, hit.normal.z);
    out.distance = hit.distance;
    if (Orvane::GameObject* go = raycast.GetGameObjectForRaycastHit(hit))
        out.collider = GameObjectRef(static_cast<Object*>(Scripting::ScriptingWrapperFor(go)));
    return out;
}
} // namespace

void PhysicsQueries::RaycastAll(const Ray& ray, float maxDistance, int layerMask, std::vector<RaycastHit>& hits)
{
    hits.clear();
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr || ray.get_direction().get_magnitude() <= 1e-5f)
        return;
    dynamic_array<::RaycastHit> found;
    raycast->RaycastAll(PhysicsRayToEngine(ray), maxDistance, static_cast<uint32_t>(layerMask), 0, found);
    hits.reserve(found.size());
    for (const ::RaycastHit& hit : found)
        hits.push_back(PhysicsHitToScript(*raycast, hit));
}

bool PhysicsQueries::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask)
{
    hit = RaycastHit();
    IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr || ray.get_direction().get_magnitude() <= 1e-5f)
        return false;
    ::RaycastHit found;
    if (!raycast->Raycast(PhysicsRayToEngine(ray), maxDistance, static_cast<uint32_t>(layerMask), 0, found))
        return false;
    hit = PhysicsHitToScript(*raycast, found);
    return true;
}

namespace
{
// The script record with the collider's game object and its sprite's sorting beside it.
PhysicsQueryHit2D QueryHitOf(const RaycastHit2D& hit)
{
    PhysicsQueryHit2D out;
    out.point = hit.m_Point;
    out.normal = hit.m_Normal;
    out.fraction = hit.m_Fraction;
    ::Collider2D* collider = hit.m_Collider.NativeOrNull();
    Orvane::GameObject* go = collider != nullptr ? collider->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return out;
    out.collider = GameObjectRef(static_cast<Object*>(Scripting::ScriptingWrapperFor(go)));
    if (const SpriteRenderer* sprite = go->QueryComponent<SpriteRenderer>())
    {
        out.hasSpriteRenderer = true;
        out.sortingLayerID = sprite->GetSortingLayerID();
        out.sortingOrder = sprite->GetSortingOrder();
    }
    return out;
}
} // namespace

void PhysicsQueries::GetRayIntersectionAll(const Ray& ray, float maxDistance, int layerMask,
                                           std::vector<PhysicsQueryHit2D>& hits)
{
    hits.clear();
    for (const RaycastHit2D& hit : Physics2D::GetRayIntersectionAll(ray, maxDistance, layerMask))
        hits.push_back(QueryHitOf(hit));
}

PhysicsQueryHit2D PhysicsQueries::Raycast2D(const Vector2& origin, const Vector2& direction, float distance,
                                            int layerMask)
{
    const RaycastHit2D hit = Physics2D::Raycast(origin, direction, distance, layerMask);
    return hit ? QueryHitOf(hit) : PhysicsQueryHit2D();
}

PhysicsQueries& GetPhysicsQueries()
{
    static PhysicsQueries s_NoPhysics;
    return s_Installed != nullptr ? *s_Installed : s_NoPhysics;
}

void SetPhysicsQueries(PhysicsQueries* queries)
{
    s_Installed = queries;
}
} // namespace OrvaneEngine
