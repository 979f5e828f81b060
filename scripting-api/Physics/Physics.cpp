/*
 * Serves the script class for 3D physics: world settings, collision filters, and ray, sweep and
 * overlap queries. A query passes its inputs through a checking helper, which returns the world's
 * query object or null; on success the native query runs and its results are converted to script
 * types. The single-hit, all-hits and caller-array forms share these checks, and sphere casts run
 * as capsules whose ends coincide. Without a physics manager, settings read as zero or false,
 * writes are dropped and queries find nothing. Register binds the internal calls and also
 * registers the other 3D physics classes.
 */
#include "scripting-api/Physics/Physics.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/Physics/CharacterController.h"
#include "scripting-api/Physics/Cloth.h"
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Physics/Collision.h"
#include "scripting-api/Physics/ConstantForce.h"
#include "scripting-api/Physics/Joints.h"
#include "scripting-api/Physics/PhysicMaterial.h"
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
    // Components near 1e20 overflow when squared in float, so their length becomes infinite and
    // the test below refuses them.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated comparison so that a NaN length, which compares false, is refused too.
    // No warning is logged here, unlike the other checks, so a zero direction is a quiet miss.
    if (!(length > kMinRayDirectionLength) || !std::isfinite(length))
        return false;
    // For example (0, 0, 5) has length 5 and gives (0, 0, 1), while (0, 0, 1e-6) was refused
    // above. The output is written on success alone.
    unit = ::Vector3f(direction.x / length, direction.y / length, direction.z / length);
    return true;
}

// A NaN distance is no distance; +infinity is unlimited and the world clips it itself.
bool RayDistanceIsNumber(const char* call, float distance)
{
    // NaN is the one value refused; a negative distance goes on to the query as it is.
    if (!std::isnan(distance))
        return true;
    // The call name goes into the message, so callers pass the name a script author knows and not
    // the internal one.
    WarningString((std::string("Physics.") + call + ": the distance is not a number; the query was refused.").c_str());
    return false;
}

bool RayOriginIsFinite(const char* call, const Vector3& origin)
{
    // A ray's origin need only be finite. An x of 5e7 passes here, while the sweeps and overlaps
    // refuse it because it lies beyond kWorldReach.
    if (std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z))
        return true;
    WarningString(
        (std::string("Physics.") + call + ": the origin is not a finite point; the query was refused.").c_str());
    return false;
}

// Beyond this a sweep's or overlap's numbers lose the precision the kit's shape arithmetic needs.
constexpr float kWorldReach = 1e7f;

// Logs and returns false, so a check can report and fail in one return statement. The text in what
// follows "the " in the message, so it starts with a bare noun.
bool ShapeRefused(const char* call, const char* what)
{
    WarningString((std::string("Physics.") + call + ": the " + what + "; the query was refused.").c_str());
    return false;
}

bool PointInReach(const char* call, const Vector3& p)
{
    // The bound is inclusive and holds per coordinate, not for the distance from the world's
    // origin: (1e7, 1e7, 1e7) is accepted.
    const bool ok = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::fabs(p.x) <= kWorldReach &&
                    std::fabs(p.y) <= kWorldReach && std::fabs(p.z) <= kWorldReach;
    return ok || ShapeRefused(call, "position is not a finite point within the world's reach");
}

bool SizeInReach(const char* call, float size)
{
    // Zero is a valid size here, so a zero radius or a flat box reaches the query.
    if (std::isfinite(size) && size >= 0.0f && size <= kWorldReach)
        return true;
    // Negative infinity is reported as negative; NaN compares false with 0 and gets the second
    // text, as do positive infinity and sizes above the limit.
    return ShapeRefused(call, size < 0.0f ? "radius or half extent is negative"
                                          : "radius or half extent is not a finite size within the world's reach");
}

bool ExtentsInReach(const char* call, const Vector3& e)
{
    // Stops at the first bad component, so a box with several bad extents logs one warning.
    return SizeInReach(call, e.x) && SizeInReach(call, e.y) && SizeInReach(call, e.z);
}

// The unit orientation; false for one that is not finite or is zero.
bool UnitOrientation(const char* call, const Quaternion& q, ::Quaternionf& unit)
{
    // Reuses the direction's minimum length as the smallest quaternion length that can still be
    // normalised.
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!std::isfinite(length) || length <= kMinRayDirectionLength)
        return ShapeRefused(call, "orientation is not a finite rotation");
    // Scripts may pass a rotation that is not normalised: (0, 0, 0, 2) has length 2 and becomes
    // (0, 0, 0, 1).
    unit = ::Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    return true;
}

PhysicsManager* QueryWorld()
{
    // Asked for on every query and not cached here; callers must treat null as a world that holds
    // nothing.
    return GetPhysicsManagerPtr();
}

// The capacity of a caller's list: its length, none for a null list.
int CapacityOf(size_t length)
{
    // Capped at 1 << 20, or 1,048,576, which bounds the temporary buffer and fits an int. A list
    // of 2,000,000 entries therefore has at most its first 1,048,576 filled.
    return static_cast<int>(std::min<size_t>(length, 1u << 20));
}

// Takes a container of native hits that has size() and can be iterated, and keeps its order.
template<class Found>
Physics::Hits ScriptHits(const Found& found)
{
    Physics::Hits hits;
    hits.reserve(found.size());
    for (const ::RaycastHit& hit : found)
        hits.push_back(RaycastHit::FromNative(hit));
    return hits;
}

// Runs a caller-array query into a native buffer of the list's length and copies the first
// count entries over; entries past the count are left as they were.
template<class Query>
int IntoCallersList(Physics::Hits* results, Query&& query)
{
    // A null or empty list returns 0 before the query runs, so nothing is searched.
    const int capacity = results != nullptr ? CapacityOf(results->size()) : 0;
    if (capacity == 0)
        return 0;
    // The query writes native hits, which are a different type from the script's, so it cannot
    // fill the caller's list directly.
    std::vector<::RaycastHit> found(static_cast<size_t>(capacity));
    // The clamp keeps the copy loop inside both buffers whatever count comes back: with capacity
    // 4, a result of 6 becomes 4 and a result of -1 becomes 0.
    const int count = std::clamp(query(found.data(), capacity), 0, capacity);
    for (int i = 0; i < count; ++i)
        (*results)[static_cast<size_t>(i)] = RaycastHit::FromNative(found[static_cast<size_t>(i)]);
    // The list is not resized, so the caller needs this count to tell fresh entries from old ones.
    return count;
}

// The world's query object, or null without a world; the ray and distance checked first.
Orvane::PhysicsQuery* RayQuery(const char* call, const Vector3& origin, const Vector3& direction, float distance,
                               ::Ray& ray)
{
    ::Vector3f unit;
    // The order decides what is logged. A direction that is too short fails first and quietly,
    // even when the origin is bad as well; otherwise the first failing check logs one warning and
    // the rest are skipped.
    if (!RayUnitDirection(direction, unit) || !RayOriginIsFinite(call, origin) || !RayDistanceIsNumber(call, distance))
        return nullptr;
    // Fetched after the checks, so bad input is still reported when there is no world.
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // The ray is built from the unit direction, so distances along it are in world units however
    // long the script's direction was. It is left unset when null is returned.
    ray = ::Ray(ToNative(origin), unit);
    // Points at an object reached through the manager; callers use it within the same call and do
    // not store it.
    return &manager->GetPhysicsQuery();
}
} // namespace

// ---- Settings ----
void Physics::INTERNAL_get_gravity(Vector3& value)
{
    // Without a manager the argument is left as it was, so the caller has to initialise it.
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
    // Zero-filled beforehand, so gravity reads as the zero vector when there is no world.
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
    // The yes-or-no form asks for no hit details, so nothing has to be converted.
    return query != nullptr && query->RaycastTest(ray, maxDistance, layerMask, q);
}

bool Physics::INTERNAL_CALL_Internal_Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                                             float maxDistance, int layerMask, int q)
{
    // Cleared before anything can fail, so a miss or a refused query leaves a null collider. The
    // other fields of hitInfo keep what the caller had in them, so they are meaningful only after
    // a true result.
    hitInfo.m_Collider = ColliderRef();
    ::Ray ray;
    Orvane::PhysicsQuery* query = RayQuery("Raycast", origin, direction, maxDistance, ray);
    if (query == nullptr)
        return false;
    ::RaycastHit native;
    if (!query->Raycast(ray, maxDistance, native, layerMask, q))
        return false;
    // Overwrites the whole struct, including the collider cleared above.
    hitInfo = RaycastHit::FromNative(native);
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction q)
{
    // The C++ overload goes through the function bound for scripts, so both callers get the same
    // checks and warnings.
    return INTERNAL_CALL_Internal_RaycastTest(origin, direction, maxDistance, layerMask, static_cast<int>(q));
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                      int layerMask, QueryTriggerInteraction q)
{
    return INTERNAL_CALL_Internal_Raycast(origin, direction, hitInfo, maxDistance, layerMask, static_cast<int>(q));
}

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // The ray is taken apart and checked again as an origin and a direction, with no reliance on
    // its direction being a unit vector.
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
    // A refused query and one that hits nothing both give an empty list; the logged warning, where
    // there is one, tells them apart.
    if (query == nullptr)
        return hits;
    return ScriptHits(query->RaycastAll(ray, maxDistance, layerMask, static_cast<int>(q)));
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
    // Returns before the caller's list is touched, so its old entries remain after a refused
    // query.
    if (query == nullptr)
        return 0;
    // The lambda captures by reference, which is sound because IntoCallersList runs it before
    // returning and does not keep it.
    return IntoCallersList(
        results, [&](::RaycastHit* buffer, int capacity)
        { return query->RaycastNonAlloc(ray, buffer, capacity, maxDistance, layerMask, static_cast<int>(q)); });
}

int Physics::RaycastNonAlloc(const Ray& ray, Hits* results, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return RaycastNonAlloc(ray.get_origin(), ray.get_direction(), results, maxDistance, layerMask, q);
}

// ---- Settings ----
namespace
{
// Getters shared by the settings below. The fallback T() is 0 for numbers and false for bool, so a
// reading without a world looks the same as a real zero.
template<class T, T (PhysicsManager::*Get)() const>
T ManagerValue()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? (manager->*Get)() : T();
}
// A value set while there is no manager is dropped and not remembered for later.
template<class T, void (PhysicsManager::*Set)(T)>
void SetManagerValue(T value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        (manager->*Set)(value);
}
} // namespace

float Physics::get_bounceThreshold()
{
    // No range check happens in these setting accessors; the number goes to and from the manager
    // as it is.
    return ManagerValue<float, &PhysicsManager::GetBounceThreshold>();
}
void Physics::set_bounceThreshold(float value)
{
    SetManagerValue<float, &PhysicsManager::SetBounceThreshold>(value);
}
float Physics::get_defaultContactOffset()
{
    return ManagerValue<float, &PhysicsManager::GetDefaultContactOffset>();
}
void Physics::set_defaultContactOffset(float value)
{
    SetManagerValue<float, &PhysicsManager::SetDefaultContactOffset>(value);
}
float Physics::get_sleepVelocity()
{
    return ManagerValue<float, &PhysicsManager::GetSleepVelocity>();
}
void Physics::set_sleepVelocity(float value)
{
    SetManagerValue<float, &PhysicsManager::SetSleepVelocity>(value);
}
float Physics::get_sleepAngularVelocity()
{
    return ManagerValue<float, &PhysicsManager::GetSleepAngularVelocity>();
}
void Physics::set_sleepAngularVelocity(float value)
{
    SetManagerValue<float, &PhysicsManager::SetSleepAngularVelocity>(value);
}
float Physics::get_sleepThreshold()
{
    return ManagerValue<float, &PhysicsManager::GetSleepThreshold>();
}
void Physics::set_sleepThreshold(float value)
{
    SetManagerValue<float, &PhysicsManager::SetSleepThreshold>(value);
}
int Physics::get_solverIterationCount()
{
    return ManagerValue<int, &PhysicsManager::GetSolverIterationCount>();
}
void Physics::set_solverIterationCount(int value)
{
    SetManagerValue<int, &PhysicsManager::SetSolverIterationCount>(value);
}
bool Physics::get_queriesHitTriggers()
{
    // Without a world this reads false, which says nothing about the setting a later world will
    // have.
    return ManagerValue<bool, &PhysicsManager::GetQueriesHitTriggers>();
}
void Physics::set_queriesHitTriggers(bool value)
{
    SetManagerValue<bool, &PhysicsManager::SetQueriesHitTriggers>(value);
}

// ---- Collision filtering ----
void Physics::IgnoreCollision(const ColliderRef& collider1, const ColliderRef& collider2, bool ignore)
{
    // Both are resolved, raising for a null or destroyed one, before either is changed.
    ::Object& first = ObjectRefBase::NativeObjectOrRaise(collider1.GetWrapper());
    ::Object& second = ObjectRefBase::NativeObjectOrRaise(collider2.GetWrapper());
    auto* a = dynamic_cast<::Collider*>(&first);
    auto* b = dynamic_cast<::Collider*>(&second);
    // The objects are live at this point, so null means one of them is not a collider. That raises
    // the same null-reference exception as a null handle, not a cast exception as materials do.
    if (a == nullptr || b == nullptr)
        ObjectRefBase::RaiseNullReference();
    // Acts on the first collider with the second as its argument, and does not go through the
    // physics manager.
    a->IgnoreCollision(b, ignore);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // The layer numbers and the flag are handed on unchanged, and the call does nothing without a
    // manager.
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->IgnoreCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2)
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager no pair of layers counts as ignored.
    return manager != nullptr && manager->GetIgnoreCollision(layer1, layer2);
}

// ---- Line tests ----
bool Physics::Linecast(const Vector3& start, const Vector3& end, int layerMask, QueryTriggerInteraction q)
{
    // The difference serves as both direction and length, and is normalised later in RayQuery.
    // From (1, 0, 0) to (1, 0, 4) it is (0, 0, 4): distance 4 along (0, 0, 1).
    const Vector3 direction = end - start;
    // When the two points coincide, or lie within 1e-5 of each other, the direction is too short
    // and the result is false with no warning.
    return Raycast(start, direction, direction.get_magnitude(), layerMask, q);
}

bool Physics::Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo, int layerMask,
                       QueryTriggerInteraction q)
{
    const Vector3 direction = end - start;
    // Follows the hit-reporting path, so hitInfo has a null collider whenever the line is clear or
    // refused.
    return Raycast(start, direction, hitInfo, direction.get_magnitude(), layerMask, q);
}

// ---- Sweeps ----
namespace
{
// The checks every capsule sweep makes, in the order the rays make theirs: the direction first.
Orvane::PhysicsQuery* CapsuleQuery(const char* call, const Vector3& point1, const Vector3& point2, float radius,
                                   const Vector3& direction, float distance, ::Vector3f& unit)
{
    // Both end points are checked against the world's reach, and the first failure ends the chain,
    // so one call logs at most one warning. As with rays, a bad direction fails silently.
    if (!RayUnitDirection(direction, unit) || !PointInReach(call, point1) || !PointInReach(call, point2) ||
        !SizeInReach(call, radius) || !RayDistanceIsNumber(call, distance))
        return nullptr;
    PhysicsManager* manager = QueryWorld();
    // Null covers both refused input and a missing world; callers treat the two alike. The unit
    // direction is to be used only when the result is not null.
    return manager != nullptr ? &manager->GetPhysicsQuery() : nullptr;
}

Orvane::PhysicsQuery* BoxQuery(const char* call, const Vector3& center, const Vector3& halfExtents,
                               const Vector3& direction, const Quaternion& orientation, float distance,
                               ::Vector3f& unit, ::Quaternionf& rotation)
{
    // Rotation is filled before the distance is checked, so it can hold a value even though null
    // is returned. Callers must go by the returned pointer and not by the outputs.
    if (!RayUnitDirection(direction, unit) || !PointInReach(call, center) || !ExtentsInReach(call, halfExtents) ||
        !UnitOrientation(call, orientation, rotation) || !RayDistanceIsNumber(call, distance))
        return nullptr;
    PhysicsManager* manager = QueryWorld();
    return manager != nullptr ? &manager->GetPhysicsQuery() : nullptr;
}
} // namespace

bool Physics::INTERNAL_CALL_Internal_CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                                                 const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                                                 int layerMask, int q)
{
    // As with rays, the collider is cleared first so that no old hit survives a miss.
    hitInfo.m_Collider = ColliderRef();
    ::Vector3f unit;
    Orvane::PhysicsQuery* query = CapsuleQuery("CapsuleCast", point1, point2, radius, direction, maxDistance, unit);
    ::RaycastHit native;
    // The null test must come first: it guards the call, and on refused input unit has no usable
    // value.
    if (query == nullptr ||
        !query->CapsuleCast(ToNative(point1), ToNative(point2), radius, unit, maxDistance, native, layerMask, q))
        return false;
    hitInfo = RaycastHit::FromNative(native);
    return true;
}

// The orientation comes before the direction here, while the public BoxCast overloads take the
// direction first. The two have different types, so a mix-up fails to compile.
bool Physics::INTERNAL_CALL_Internal_BoxCast(const Vector3& center, const Vector3& halfExtents,
                                             const Quaternion& orientation, const Vector3& direction,
                                             RaycastHit& hitInfo, float maxDistance, int layerMask, int q)
{
    hitInfo.m_Collider = ColliderRef();
    ::Vector3f unit;
    ::Quaternionf rotation;
    Orvane::PhysicsQuery* query =
        BoxQuery("BoxCast", center, halfExtents, direction, orientation, maxDistance, unit, rotation);
    ::RaycastHit native;
    if (query == nullptr ||
        !query->BoxCast(ToNative(center), ToNative(halfExtents), unit, rotation, maxDistance, native, layerMask, q))
        return false;
    // Reached after a real hit only, since refusals and misses have already returned false.
    hitInfo = RaycastHit::FromNative(native);
    return true;
}

bool Physics::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                         float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // A sphere is a capsule whose two end points coincide. Warnings therefore carry the capsule's
    // name: a radius of -1 logs "Physics.CapsuleCast: the radius or half extent is negative; the
    // query was refused."
    return INTERNAL_CALL_Internal_CapsuleCast(origin, origin, radius, direction, hitInfo, maxDistance, layerMask,
                                              static_cast<int>(q));
}
bool Physics::SphereCast(const Ray& ray, float radius, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // This form reports no hit, so the struct the sweep needs is a local that is thrown away.
    RaycastHit hit{};
    return SphereCast(ray.get_origin(), radius, ray.get_direction(), hit, maxDistance, layerMask, q);
}
bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction q)
{
    return SphereCast(ray.get_origin(), radius, ray.get_direction(), hitInfo, maxDistance, layerMask, q);
}
bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // The local also selects the overload: with a hit as the fifth argument the call goes to the
    // reporting form and not back to this one.
    RaycastHit hit{};
    return CapsuleCast(point1, point2, radius, direction, hit, maxDistance, layerMask, q);
}
bool Physics::CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                          RaycastHit& hitInfo, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    return INTERNAL_CALL_Internal_CapsuleCast(point1, point2, radius, direction, hitInfo, maxDistance, layerMask,
                                              static_cast<int>(q));
}
bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                      const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // As with the capsule, the discarded hit leads to the reporting overload, whose orientation
    // follows the hit.
    RaycastHit hit{};
    return BoxCast(center, halfExtents, direction, hit, orientation, maxDistance, layerMask, q);
}
bool Physics::BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, RaycastHit& hitInfo,
                      const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // Reorders the arguments for the internal call, which wants the orientation straight after the
    // half extents.
    return INTERNAL_CALL_Internal_BoxCast(center, halfExtents, orientation, direction, hitInfo, maxDistance, layerMask,
                                          static_cast<int>(q));
}

Physics::Hits Physics::SphereCastAll(const Vector3& origin, float radius, const Vector3& direction, float maxDistance,
                                     int layerMask, QueryTriggerInteraction q)
{
    // Passes the centre as both ends, so the checks and warnings are those of CapsuleCastAll.
    return CapsuleCastAll(origin, origin, radius, direction, maxDistance, layerMask, q);
}
Physics::Hits Physics::SphereCastAll(const Ray& ray, float radius, float maxDistance, int layerMask,
                                     QueryTriggerInteraction q)
{
    return SphereCastAll(ray.get_origin(), radius, ray.get_direction(), maxDistance, layerMask, q);
}
Physics::Hits Physics::CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                      const Vector3& direction, float maxDistance, int layerMask,
                                      QueryTriggerInteraction q)
{
    ::Vector3f unit;
    Orvane::PhysicsQuery* query = CapsuleQuery("CapsuleCastAll", point1, point2, radius, direction, maxDistance, unit);
    // An empty list stands for refused input, a missing world and no hits alike.
    if (query == nullptr)
        return Hits();
    // The original points are converted after the checks, but the direction passed is the
    // normalised one.
    return ScriptHits(query->CapsuleCastAll(ToNative(point1), ToNative(point2), radius, unit, maxDistance, layerMask,
                                            static_cast<int>(q)));
}
Physics::Hits Physics::BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                                  const Quaternion& orientation, float maxDistance, int layerMask,
                                  QueryTriggerInteraction q)
{
    ::Vector3f unit;
    ::Quaternionf rotation;
    // Fills unit and rotation, and the query below must use these and not the script's raw
    // direction and orientation.
    Orvane::PhysicsQuery* query =
        BoxQuery("BoxCastAll", center, halfExtents, direction, orientation, maxDistance, unit, rotation);
    if (query == nullptr)
        return Hits();
    return ScriptHits(query->BoxCastAll(ToNative(center), ToNative(halfExtents), unit, rotation, maxDistance, layerMask,
                                        static_cast<int>(q)));
}

int Physics::SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, Hits* results,
                                float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    // The same coinciding-ends form, filling the caller's list; its warnings name
    // CapsuleCastNonAlloc.
    return CapsuleCastNonAlloc(origin, origin, radius, direction, results, maxDistance, layerMask, q);
}
int Physics::SphereCastNonAlloc(const Ray& ray, float radius, Hits* results, float maxDistance, int layerMask,
                                QueryTriggerInteraction q)
{
    return SphereCastNonAlloc(ray.get_origin(), radius, ray.get_direction(), results, maxDistance, layerMask, q);
}
int Physics::CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                 Hits* results, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    ::Vector3f unit;
    Orvane::PhysicsQuery* query =
        CapsuleQuery("CapsuleCastNonAlloc", point1, point2, radius, direction, maxDistance, unit);
    // Leaves the caller's list unchanged, as the ray form does.
    if (query == nullptr)
        return 0;
    return IntoCallersList(results,
                           [&](::RaycastHit* buffer, int capacity)
                           {
                               // The buffer has room for exactly capacity hits, so the two must be
                               // handed on together.
                               return query->CapsuleCastNonAlloc(ToNative(point1), ToNative(point2), radius, unit,
                                                                 buffer, capacity, maxDistance, layerMask,
                                                                 static_cast<int>(q));
                           });
}
int Physics::BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction, Hits* results,
                             const Quaternion& orientation, float maxDistance, int layerMask, QueryTriggerInteraction q)
{
    ::Vector3f unit;
    ::Quaternionf rotation;
    // All checks are finished here, before IntoCallersList allocates its native buffer.
    Orvane::PhysicsQuery* query =
        BoxQuery("BoxCastNonAlloc", center, halfExtents, direction, orientation, maxDistance, unit, rotation);
    if (query == nullptr)
        return 0;
    return IntoCallersList(results,
                           [&](::RaycastHit* buffer, int capacity)
                           {
                               // The native call takes the rotation after the buffer and its
                               // capacity, unlike the all-hits form, where it directly follows the
                               // direction.
                               return query->BoxCastNonAlloc(ToNative(center), ToNative(halfExtents), unit, buffer,
                                                             capacity, rotation, maxDistance, layerMask,
                                                             static_cast<int>(q));
                           });
}

// ---- Overlaps and checks ----
namespace
{
// Wraps the native colliders as script handles, one for one and in the order found.
Physics::Colliders ScriptColliders(const std::vector<::Collider*>& found)
{
    Physics::Colliders colliders;
    colliders.reserve(found.size());
    for (::Collider* collider : found)
        colliders.push_back(ColliderRef::From(collider));
    return colliders;
}

// The counterpart of IntoCallersList for colliders, with the same contract: a null or empty list
// returns 0 without a query, and entries past the count keep their old values.
template<class Query>
int IntoCallersColliders(Physics::Colliders* results, Query&& query)
{
    const int capacity = results != nullptr ? CapacityOf(results->size()) : 0;
    if (capacity == 0)
        return 0;
    // Starts out all null, so no slot holds a stray pointer if the query fills fewer than it was
    // offered.
    std::vector<::Collider*> found(static_cast<size_t>(capacity), nullptr);
    // Bounds the count as for hits: for a list of 8, a returned 10 is treated as 8.
    const int count = std::clamp(query(found.data(), capacity), 0, capacity);
    for (int i = 0; i < count; ++i)
        (*results)[static_cast<size_t>(i)] = ColliderRef::From(found[static_cast<size_t>(i)]);
    return count;
}

Orvane::PhysicsQuery* SphereWorld(const char* call, const Vector3& position, float radius)
{
    // Overlaps have no direction or distance, so every refusal made here logs a warning, unlike
    // the silent zero direction of a sweep.
    if (!PointInReach(call, position) || !SizeInReach(call, radius))
        return nullptr;
    PhysicsManager* manager = QueryWorld();
    return manager != nullptr ? &manager->GetPhysicsQuery() : nullptr;
}

Orvane::PhysicsQuery* BoxWorld(const char* call, const Vector3& center, const Vector3& halfExtents,
                               const Quaternion& orientation, ::Quaternionf& rotation)
{
    // The orientation is checked last and its unit form goes to rotation, which is valid only when
    // the result is not null.
    if (!PointInReach(call, center) || !ExtentsInReach(call, halfExtents) ||
        !UnitOrientation(call, orientation, rotation))
        return nullptr;
    PhysicsManager* manager = QueryWorld();
    return manager != nullptr ? &manager->GetPhysicsQuery() : nullptr;
}
} // namespace

Physics::Colliders Physics::OverlapSphere(const Vector3& position, float radius, int layerMask,
                                          QueryTriggerInteraction q)
{
    Orvane::PhysicsQuery* query = SphereWorld("OverlapSphere", position, radius);
    // A refused sphere gives an empty list, which a script cannot tell from a place with no
    // colliders except by the warning.
    return query != nullptr
               ? ScriptColliders(query->OverlapSphere(ToNative(position), radius, layerMask, static_cast<int>(q)))
               : Colliders();
}
int Physics::OverlapSphereNonAlloc(const Vector3& position, float radius, Colliders* results, int layerMask,
                                   QueryTriggerInteraction q)
{
    Orvane::PhysicsQuery* query = SphereWorld("OverlapSphereNonAlloc", position, radius);
    // Tested here because the lambda below uses the pointer without a check of its own.
    if (query == nullptr)
        return 0;
    return IntoCallersColliders(results,
                                [&](::Collider** buffer, int capacity) {
                                    // Captures the script's position by reference and converts it
                                    // when the query runs, still within this call.
                                    return query->OverlapSphereNonAlloc(ToNative(position), radius, buffer, capacity,
                                                                        layerMask, static_cast<int>(q));
                                });
}
Physics::Colliders Physics::OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                       int layerMask, QueryTriggerInteraction q)
{
    ::Quaternionf rotation;
    Orvane::PhysicsQuery* query = BoxWorld("OverlapBox", center, halfExtents, orientation, rotation);
    // Uses the normalised rotation from BoxWorld, so a script quaternion that is not of unit
    // length still describes a valid box.
    return query != nullptr ? ScriptColliders(query->OverlapBox(ToNative(center), ToNative(halfExtents), rotation,
                                                                layerMask, static_cast<int>(q)))
                            : Colliders();
}
int Physics::OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Colliders* results,
                                const Quaternion& orientation, int layerMask, QueryTriggerInteraction q)
{
    ::Quaternionf rotation;
    Orvane::PhysicsQuery* query = BoxWorld("OverlapBoxNonAlloc", center, halfExtents, orientation, rotation);
    // Zero here means refused input or no world, and the list is left alone.
    if (query == nullptr)
        return 0;
    return IntoCallersColliders(results,
                                [&](::Collider** buffer, int capacity)
                                {
                                    return query->OverlapBoxNonAlloc(ToNative(center), ToNative(halfExtents), rotation,
                                                                     buffer, capacity, layerMask, static_cast<int>(q));
                                });
}
bool Physics::CheckSphere(const Vector3& position, float radius, int layerMask, QueryTriggerInteraction q)
{
    Orvane::PhysicsQuery* query = SphereWorld("CheckSphere", position, radius);
    // The null test goes first, so refused input reads as nothing touched and the native test is
    // not reached.
    return query != nullptr && query->SphereTest(ToNative(position), radius, layerMask, static_cast<int>(q));
}
bool Physics::CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask,
                           QueryTriggerInteraction q)
{
    // This check takes two points, which SphereWorld does not cover, so it makes its own tests.
    // The ends may coincide, which leaves a sphere.
    if (!PointInReach("CheckCapsule", start) || !PointInReach("CheckCapsule", end) ||
        !SizeInReach("CheckCapsule", radius))
        return false;
    PhysicsManager* manager = QueryWorld();
    // Asks the manager for its query object only once the manager is known to exist.
    return manager != nullptr && manager->GetPhysicsQuery().CapsuleTest(ToNative(start), ToNative(end), radius,
                                                                        layerMask, static_cast<int>(q));
}
bool Physics::CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                       QueryTriggerInteraction q)
{
    ::Quaternionf rotation;
    Orvane::PhysicsQuery* query = BoxWorld("CheckBox", center, halfExtents, orientation, rotation);
    // False can mean a free space, refused input or no world, so a script should not read it as
    // proof that the space is free.
    return query != nullptr &&
           query->BoxTest(ToNative(center), ToNative(halfExtents), rotation, layerMask, static_cast<int>(q));
}

namespace
{
// The query families' internal calls: the script passes the trigger mode as its int, and
// colliders as their script objects.
QueryTriggerInteraction TriggerMode(int q)
{
    // The cast does not check the range. The public functions cast back to int for the native
    // query, so the script's number arrives there unchanged.
    return static_cast<QueryTriggerInteraction>(q);
}
// A separate function is needed because RaycastAll is overloaded, so its address alone does not
// name one function for the binder, and because the script side passes an int for the mode.
Physics::Hits Physics_RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                                 int q)
{
    return Physics::RaycastAll(origin, direction, maxDistance, layerMask, TriggerMode(q));
}
// The list stays a pointer so that a script's null array can arrive here; it is answered with 0.
int Physics_RaycastNonAlloc(const Vector3& origin, const Vector3& direction, Physics::Hits* results, float maxDistance,
                            int layerMask, int q)
{
    return Physics::RaycastNonAlloc(origin, direction, results, maxDistance, layerMask, TriggerMode(q));
}
Physics::Hits Physics_CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                     const Vector3& direction, float maxDistance, int layerMask, int q)
{
    return Physics::CapsuleCastAll(point1, point2, radius, direction, maxDistance, layerMask, TriggerMode(q));
}
// The arguments keep the public function's order, with an int in place of the trigger mode.
int Physics_CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                                Physics::Hits* results, float maxDistance, int layerMask, int q)
{
    return Physics::CapsuleCastNonAlloc(point1, point2, radius, direction, results, maxDistance, layerMask,
                                        TriggerMode(q));
}
Physics::Hits Physics_BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                                 const Quaternion& orientation, float maxDistance, int layerMask, int q)
{
    return Physics::BoxCastAll(center, halfExtents, direction, orientation, maxDistance, layerMask, TriggerMode(q));
}
// Here the orientation follows the results, as in the public form, while Physics_BoxCastAll has it
// right after the direction.
int Physics_BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                            Physics::Hits* results, const Quaternion& orientation, float maxDistance, int layerMask,
                            int q)
{
    return Physics::BoxCastNonAlloc(center, halfExtents, direction, results, orientation, maxDistance, layerMask,
                                    TriggerMode(q));
}
Physics::Colliders Physics_OverlapSphere(const Vector3& position, float radius, int layerMask, int q)
{
    return Physics::OverlapSphere(position, radius, layerMask, TriggerMode(q));
}
// The count goes back to the script, which must use it to see how much of its array was written.
int Physics_OverlapSphereNonAlloc(const Vector3& position, float radius, Physics::Colliders* results, int layerMask,
                                  int q)
{
    return Physics::OverlapSphereNonAlloc(position, radius, results, layerMask, TriggerMode(q));
}
Physics::Colliders Physics_OverlapBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation,
                                      int layerMask, int q)
{
    return Physics::OverlapBox(center, halfExtents, orientation, layerMask, TriggerMode(q));
}
int Physics_OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Physics::Colliders* results,
                               const Quaternion& orientation, int layerMask, int q)
{
    return Physics::OverlapBoxNonAlloc(center, halfExtents, results, orientation, layerMask, TriggerMode(q));
}
bool Physics_CheckSphere(const Vector3& position, float radius, int layerMask, int q)
{
    return Physics::CheckSphere(position, radius, layerMask, TriggerMode(q));
}
bool Physics_CheckCapsule(const Vector3& start, const Vector3& end, float radius, int layerMask, int q)
{
    return Physics::CheckCapsule(start, end, radius, layerMask, TriggerMode(q));
}
// The remaining checks follow this pattern: only the mode is converted, and validation stays in
// the public function.
bool Physics_CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation, int layerMask,
                      int q)
{
    return Physics::CheckBox(center, halfExtents, orientation, layerMask, TriggerMode(q));
}
void Physics_IgnoreCollision(Object* collider1, Object* collider2, bool ignore)
{
    // The script objects are wrapped without a test; IgnoreCollision resolves both handles and
    // raises for a null or destroyed one.
    Physics::IgnoreCollision(ColliderRef(collider1), ColliderRef(collider2), ignore);
}
} // namespace

void Physics::Register()
{
    // Registered as a sealed class under the engine's Object, with no C++ wrapper type, since its
    // calls are all static.
    EngineClassBuilder("OrvaneEngine", "Physics").Parent(EngineClass("Object")).Sealed();
    // Bound with void as the object type because no call here takes an instance. A string must
    // match the script class's method name exactly, or Mono cannot resolve the call. Functions
    // that are not overloaded and already take plain types are bound directly; the rest go through
    // the Physics_ functions above.
    InternalCallBinder<void>("OrvaneEngine.Physics")
        .Static<&Physics::INTERNAL_get_gravity>("INTERNAL_get_gravity")
        .Static<&Physics::INTERNAL_set_gravity>("INTERNAL_set_gravity")
        .Static<&Physics::INTERNAL_CALL_Internal_RaycastTest>("INTERNAL_CALL_Internal_RaycastTest")
        .Static<&Physics::INTERNAL_CALL_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast")
        .Static<&Physics::INTERNAL_CALL_Internal_CapsuleCast>("INTERNAL_CALL_Internal_CapsuleCast")
        .Static<&Physics::INTERNAL_CALL_Internal_BoxCast>("INTERNAL_CALL_Internal_BoxCast")
        .Static<&Physics::get_bounceThreshold>("get_bounceThreshold")
        .Static<&Physics::set_bounceThreshold>("set_bounceThreshold")
        .Static<&Physics::get_defaultContactOffset>("get_defaultContactOffset")
        .Static<&Physics::set_defaultContactOffset>("set_defaultContactOffset")
        .Static<&Physics::get_sleepVelocity>("get_sleepVelocity")
        .Static<&Physics::set_sleepVelocity>("set_sleepVelocity")
        .Static<&Physics::get_sleepAngularVelocity>("get_sleepAngularVelocity")
        .Static<&Physics::set_sleepAngularVelocity>("set_sleepAngularVelocity")
        .Static<&Physics::get_sleepThreshold>("get_sleepThreshold")
        .Static<&Physics::set_sleepThreshold>("set_sleepThreshold")
        .Static<&Physics::get_solverIterationCount>("get_solverIterationCount")
        .Static<&Physics::set_solverIterationCount>("set_solverIterationCount")
        .Static<&Physics::get_queriesHitTriggers>("get_queriesHitTriggers")
        .Static<&Physics::set_queriesHitTriggers>("set_queriesHitTriggers")
        .Static<&Physics::IgnoreLayerCollision>("IgnoreLayerCollision")
        .Static<&Physics::GetIgnoreLayerCollision>("GetIgnoreLayerCollision")
        .Static<&Physics_IgnoreCollision>("IgnoreCollision")
        .Static<&Physics_RaycastAll>("INTERNAL_CALL_RaycastAll")
        .Static<&Physics_RaycastNonAlloc>("INTERNAL_CALL_RaycastNonAlloc")
        .Static<&Physics_CapsuleCastAll>("INTERNAL_CALL_CapsuleCastAll")
        .Static<&Physics_CapsuleCastNonAlloc>("INTERNAL_CALL_CapsuleCastNonAlloc")
        .Static<&Physics_BoxCastAll>("INTERNAL_CALL_BoxCastAll")
        .Static<&Physics_BoxCastNonAlloc>("INTERNAL_CALL_BoxCastNonAlloc")
        .Static<&Physics_OverlapSphere>("INTERNAL_CALL_OverlapSphere")
        .Static<&Physics_OverlapSphereNonAlloc>("INTERNAL_CALL_OverlapSphereNonAlloc")
        .Static<&Physics_OverlapBox>("INTERNAL_CALL_OverlapBox")
        .Static<&Physics_OverlapBoxNonAlloc>("INTERNAL_CALL_OverlapBoxNonAlloc")
        .Static<&Physics_CheckSphere>("INTERNAL_CALL_CheckSphere")
        .Static<&Physics_CheckCapsule>("INTERNAL_CALL_CheckCapsule")
        .Static<&Physics_CheckBox>("INTERNAL_CALL_CheckBox");
    // Registering this class also brings in the colliders, bodies, materials, joints, hits and
    // cloth, so one call to Register covers them.
    ColliderRef::Register();
    RigidbodyRef::Register();
    CharacterControllerRef::Register();
    ConstantForceRef::Register();
    CollisionRef::Register();
    PhysicMaterial::Register();
    // Covers every joint class at once, so the hinge, spring and other kinds need no line of their
    // own here.
    JointRef::Register();
    RaycastHit::Register();
    ClothRef::Register();
}
} // namespace OrvaneEngine
