/*
 * Two overlap queries, one for each physics world, turn the colliders touching a shape into the
 * game objects that carry them. Both fetch their world's manager, run its native query over the
 * same layer mask and collect the owner of each collider found. Results are not merged by object,
 * so one with two colliders in range is listed twice.
 */
#include "scripting-api/networking/components/ProximityQueries.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <limits>

namespace OrvaneEngine::Networking
{
namespace
{
// Every layer but the one that ignores raycasts, as the scripts' queries default to.
constexpr int kDefaultRaycastLayers = ~(1 << 2);
// The world's own setting decides whether triggers count.
constexpr int kUseGlobalTriggers = 0;
} // namespace

std::vector<Orvane::GameObject*> OverlapSphereObjects(float x, float y, float z, float radius)
{
    std::vector<Orvane::GameObject*> objects;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return objects;
    // Colliders without a game object are dropped, so the list holds no null pointers.
    for (Collider* collider :
         manager->GetPhysicsQuery().OverlapSphere(Vector3f(x, y, z), radius, kDefaultRaycastLayers, kUseGlobalTriggers))
        if (collider != nullptr && collider->GetGameObjectPtr() != nullptr)
            objects.push_back(collider->GetGameObjectPtr());
    return objects;
}

std::vector<Orvane::GameObject*> OverlapCircleObjects(float x, float y, float radius)
{
    std::vector<Orvane::GameObject*> objects;
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (manager == nullptr)
        return objects;
    dynamic_array<Collider2D*> found;
    // The infinite bounds leave depth out of the test, so only x, y and the radius decide.
    manager->OverlapCircleAll(Vector2f(x, y), radius, kDefaultRaycastLayers, -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::infinity(), found);
    for (Collider2D* collider : found)
        if (collider != nullptr && collider->GetGameObjectPtr() != nullptr)
            objects.push_back(collider->GetGameObjectPtr());
    return objects;
}
} // namespace OrvaneEngine::Networking
