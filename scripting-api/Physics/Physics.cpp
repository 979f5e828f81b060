#include "scripting-api/Physics/Physics.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
// The vector epsilon: a shorter direction names no direction.
constexpr float kMinRayDirectionLength = 1e-5f;

// The unit direction, or false for a direction too short (or not finite) to name one.
bool RayUnitDirection(const Vector3& direction, ::Vector3f& unit)
{
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    if (!(length > kMinRayDirectionLength) || !std::isfinite(length))
        return false;
    unit = ::Vector3f(direction.x / length, direction.y / length, direction.z / length);
    return true;
}

// A NaN distance is no distance; +infinity is unlimited and the world clips it itself.
bool RayDistanceIsNumber(const char* call, float distance)
{
    if (!std::isnan(distance))
        return true;
    WarningString((std::string("Physics.") + call + ": the distance is not a number; the query was refused.").c_str());
    return false;
}

bool RayOriginIsFinite(const char* call, const Vector3& origin)
{
    if (std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z))
        return true;
    WarningString((std::string("Physics.") + call + ": the origin is not a finite point; the query was refused.").c_str());
    return false;
}

// The world's query object, or null without a world; the ray and distance checked first.
Orvane::PhysicsQuery* RayQuery(const char* call, const Vector3& origin, const Vector3& direction, float distance,
                               ::Ray& ray)
{
    ::Vector3f unit;
    if (!RayUnitDirection(direction, unit) || !RayOriginIsFinite(call, origin) || !RayDistanceIsNumber(call, distance))
        return nullptr;
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ray = ::Ray(ToNative(origin), unit);
    return &manager->GetPhysicsQuery();
}
} // namespace

// ---- Settings ----
void Physics::INTERNAL_get_gravity(Vector3& value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        value = ToScript(manager->GetGravity());
}

void Physics::INTERNAL_set_gravity(const Vector3& value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetGravity(ToNative(value));
}

Vector3 Physics::get_gravity()
{
    Vector3 value{};
    INTERNAL_get_gravity(value);
    return value;
}

void Physics::set_gravity(const Vector3& value)
{
    INTERNAL_set_gravity(value);
}

// ---- Rays ----
bool Physics::INTERNAL_CALL_Internal_RaycastTest(const Vector3& origin, const Vector3& direction, float maxDistance,
                                                 int layerMask, int q)
{
    ::Ray ray;
    Orvane::PhysicsQuery* query = RayQuery("Raycast", origin, direction, maxDistance, ray);
    return query != nullptr && query->RaycastTest(ray, maxDistance, layerMask, q);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                                             float maxDistance, int layerMask, int q)
{
    hitInfo.m_Collider = ColliderRef();
    ::Ray ray;
    Orvane::PhysicsQuery* query = RayQuery("Raycast", origin, direction, maxDistance, ray);
    if (query == nullptr)
        return false;
    ::RaycastHit native;
    if (!query->Raycast(ray, maxDistance, native, layerMask, q))
        return false;
    hitInfo = RaycastHit::FromNative(native);
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q)
{
    return INTERNAL_CALL_Internal_RaycastTest(origin, direction, maxDistance, layerMask, static_cast<int>(q));
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction q)
{
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, static_cast<int>(q));
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return Raycast(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, q);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return Raycast(ray.get_origin(), ray.get_direction(), hitInfo, maxDistance, layerMask, q);
}

Physics::Hits Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                  QueryTriggerInteraction q)
{
    Hits hits;
    ::Ray ray;
    Orvane::PhysicsQuery* query = RayQuery("RaycastAll", origin, direction, maxDistance, ray);
    if (query == nullptr)
        return hits;
    const std::vector<::RaycastHit>& found = query->RaycastAll(ray, maxDistance, layerMask, static_cast<int>(q));
    hits.reserve(found.size());
    for (const ::RaycastHit& hit : found)
        hits.push_back(RaycastHit::FromNative(hit));
    return hits;
}

Physics::Hits Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return RaycastAll(ray.get_origin(), ray.get_direction(), maxDistance, layerMask, q);
}

int Physics::RaycastNonAlloc(const Vector3& origin, const Vector3& direction, Hits* results, float maxDistance,
                             int layerMask, QueryTriggerInteraction q)
{
    ::Ray ray;
    Orvane::PhysicsQuery* query = RayQuery("RaycastNonAlloc", origin, direction, maxDistance, ray);
    const int capacity = results != nullptr ? static_cast<int>(std::min<size_t>(results->size(), 1 << 20)) : 0;
    if (query == nullptr || capacity == 0)
        return 0;
    std::vector<::RaycastHit> found(static_cast<size_t>(capacity));
    const int count = std::clamp(
        query->RaycastNonAlloc(ray, found.data(), capacity, maxDistance, layerMask, static_cast<int>(q)), 0, capacity);
    for (int i = 0; i < count; ++i)
        (*results)[static_cast<size_t>(i)] = RaycastHit::FromNative(found[static_cast<size_t>(i)]);
    return count;
}

int Physics::RaycastNonAlloc(const Ray& ray, Hits* results, float maxDistance, int layerMask,
                             QueryTriggerInteraction q)
{
    return RaycastNonAlloc(ray.get_origin(), ray.get_direction(), results, maxDistance, layerMask, q);
}

void Physics::Register()
{
    EngineClassBuilder("OrvaneEngine", "Physics").Parent(EngineClass("Object")).Sealed();
    InternalCallBinder<void>("OrvaneEngine.Physics")
        .Static<&Physics::INTERNAL_get_gravity>("INTERNAL_get_gravity")
        .Static<&Physics::INTERNAL_set_gravity>("INTERNAL_set_gravity")
        .Static<&Physics::INTERNAL_CALL_Internal_RaycastTest>("INTERNAL_CALL_Internal_RaycastTest")
        .Static<&Physics::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast");
    ColliderRef::Register();
    RigidbodyRef::Register();
}
} // namespace OrvaneEngine
