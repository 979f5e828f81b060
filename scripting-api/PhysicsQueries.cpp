#include "scripting-api/PhysicsQueries.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Physics/Physics.h"
#include "scripting-api/Physics2D/Physics2D.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"

namespace OrvaneEngine
{
namespace
{
PhysicsQueries* s_Installed = nullptr;
}

// The 3D calls go through the script face, so the raycasters see what scripts see.
namespace
{
PhysicsQueryHit3D QueryHitOf(const RaycastHit& hit)
{
    PhysicsQueryHit3D out;
    out.point = hit.get_point();
    out.normal = hit.get_normal();
    out.distance = hit.get_distance();
    // The collider's own object: a collider on a child of a body is the child a pointer event
    // is meant for, not the body's object.
    if (hit.get_collider())
        out.collider = hit.get_collider().get_gameObject();
    return out;
}
} // namespace

void PhysicsQueries::RaycastAll(const Ray& ray, float maxDistance, int layerMask, std::vector<PhysicsQueryHit3D>& hits)
{
    hits.clear();
    for (const RaycastHit& hit : Physics::RaycastAll(ray, maxDistance, layerMask))
        hits.push_back(QueryHitOf(hit));
}

bool PhysicsQueries::Raycast(const Ray& ray, PhysicsQueryHit3D& hit, float maxDistance, int layerMask)
{
    hit = PhysicsQueryHit3D();
    RaycastHit found;
    if (!Physics::Raycast(ray, found, maxDistance, layerMask))
        return false;
    hit = QueryHitOf(found);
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
    // The hit's transform is its body's while it has one, which may sit above the collider.
    if (const Rigidbody2DRef body = hit.get_rigidbody())
    {
        Orvane::GameObject* bodyObject = body.NativeOrNull()->GetGameObjectPtr();
        if (bodyObject != nullptr && bodyObject != go)
            out.transformObject = GameObjectRef(static_cast<Object*>(Scripting::ScriptingWrapperFor(bodyObject)));
    }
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
