#pragma once
// Physics: the static script entry to the 3D world: its gravity and the ray queries in their
// three forms. The single form answers whether something was hit (and the nearest hit); the All
// form a new list of every hit; the NonAlloc form writes at most the list's length entries from
// index 0, leaves the rest as they are and answers the count (a null list counts as length 0).
// A direction of length 1e-5 or less is no direction: nothing is asked and nothing is hit. NaN
// distances are refused with a log line; +infinity is the unlimited query. Without a 3D world
// every query answers no hit. Shapes are checked before the world is asked: an origin, point,
// centre or orientation that is not finite, a zero orientation, a radius or half extent that is
// negative or not finite, and a shape or position beyond the world's reach (1e7 units) refuse
// the query with a log line.
#include "scripting-api/Physics/Colliders.h"
#include "scripting-api/Physics/RaycastHit.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Vector3.h"

#include <limits>
#include <vector>

namespace OrvaneEngine
{
// 0: the world's queriesHitTriggers; 1: triggers are never hit; 2: triggers are hit.
enum class QueryTriggerInteraction : int
{
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

class Physics
{
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but the one that ignores raycasts (layer 2).
    static constexpr int kDefaultRaycastLayers = -5;
    static constexpr int kAllLayers = -1;
    static constexpr QueryTriggerInteraction kUseGlobal = QueryTriggerInteraction::UseGlobal;

    using Hits = std::vector<RaycastHit>;
    using Colliders = std::vector<ColliderRef>;
    static constexpr Quaternion kIdentity = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);

    // ---- Settings ----
    // Zero without a world; a vector that is not finite is refused by the world, with its error.
    static Vector3 get_gravity();
    static void set_gravity(const Vector3& value);
    static float get_bounceThreshold();
    static void set_bounceThreshold(float value);
    // The older spelling of the same setting.
    static float get_bounceTreshold() { return get_bounceThreshold(); }
    static void set_bounceTreshold(float value) { set_bounceThreshold(value); }
    static float get_defaultContactOffset();
    static void set_defaultContactOffset(float value);
    static float get_sleepVelocity();
    static void set_sleepVelocity(float value);
    static float get_sleepAngularVelocity();
    static void set_sleepAngularVelocity(float value);
    static float get_sleepThreshold();
    static void set_sleepThreshold(float value);
    static int get_solverIterationCount();
    static void set_solverIterationCount(int value);
    static bool get_queriesHitTriggers();
    static void set_queriesHitTriggers(bool value);
    // Kept for older scripts: read 0, and setting them does nothing.
    static float get_maxAngularVelocity() { return 0.0f; }
    static void set_maxAngularVelocity(float) {}
    static float get_minPenetrationForPenalty() { return 0.0f; }
    static void set_minPenetrationForPenalty(float) {}
    static float get_penetrationPenaltyForce() { return 0.0f; }
    static void set_penetrationPenaltyForce(float) {}

    // ---- Collision filtering ----
    // A null or destroyed collider raises the null-reference exception.
    static void IgnoreCollision(const ColliderRef& collider1, const ColliderRef& collider2, bool ignore = true);
    // Layers outside 0..31 log "layer numbers must be between 0 and 31" and change nothing
    // (the getter answers false).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // ---- Rays ----
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    // The hit's collider is cleared first; without a hit it keeps what the world wrote.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                        float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = kUseGlobal);
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction q = kUseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static Hits RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                           int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static Hits RaycastAll(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction q = kUseGlobal);
    static int RaycastNonAlloc(const Vector3& origin, const Vector3& direction, Hits* results,
                               float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                               QueryTriggerInteraction q = kUseGlobal);
    static int RaycastNonAlloc(const Ray& ray, Hits* results, float maxDistance = kInfinity,
                               int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);

    // ---- Line tests: a ray from start to end, its length the distance ----
    static bool Linecast(const Vector3& start, const Vector3& end, int layerMask = kDefaultRaycastLayers,
                         QueryTriggerInteraction q = kUseGlobal);
    static bool Linecast(const Vector3& start, const Vector3& end, RaycastHit& hitInfo,
                         int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);

    // ---- Sweeps: a sphere is a capsule with both ends at its centre ----
    static bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hitInfo,
                           float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                           QueryTriggerInteraction q = kUseGlobal);
    static bool SphereCast(const Ray& ray, float radius, float maxDistance = kInfinity,
                           int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hitInfo, float maxDistance = kInfinity,
                           int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                            QueryTriggerInteraction q = kUseGlobal);
    static bool CapsuleCast(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                            RaycastHit& hitInfo, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                            QueryTriggerInteraction q = kUseGlobal);
    static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                        const Quaternion& orientation = kIdentity, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static bool BoxCast(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                        RaycastHit& hitInfo, const Quaternion& orientation = kIdentity, float maxDistance = kInfinity,
                        int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static Hits SphereCastAll(const Vector3& origin, float radius, const Vector3& direction,
                              float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                              QueryTriggerInteraction q = kUseGlobal);
    static Hits SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfinity,
                              int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static Hits CapsuleCastAll(const Vector3& point1, const Vector3& point2, float radius, const Vector3& direction,
                               float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                               QueryTriggerInteraction q = kUseGlobal);
    static Hits BoxCastAll(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                           const Quaternion& orientation = kIdentity, float maxDistance = kInfinity,
                           int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static int SphereCastNonAlloc(const Vector3& origin, float radius, const Vector3& direction, Hits* results,
                                  float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                  QueryTriggerInteraction q = kUseGlobal);
    static int SphereCastNonAlloc(const Ray& ray, float radius, Hits* results, float maxDistance = kInfinity,
                                  int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static int CapsuleCastNonAlloc(const Vector3& point1, const Vector3& point2, float radius,
                                   const Vector3& direction, Hits* results, float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static int BoxCastNonAlloc(const Vector3& center, const Vector3& halfExtents, const Vector3& direction,
                               Hits* results, const Quaternion& orientation = kIdentity, float maxDistance = kInfinity,
                               int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);

    // ---- Overlaps (every layer by default) and checks (all but layer 2 by default) ----
    static Colliders OverlapSphere(const Vector3& position, float radius, int layerMask = kAllLayers,
                                   QueryTriggerInteraction q = kUseGlobal);
    static int OverlapSphereNonAlloc(const Vector3& position, float radius, Colliders* results,
                                     int layerMask = kAllLayers, QueryTriggerInteraction q = kUseGlobal);
    static Colliders OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                const Quaternion& orientation = kIdentity, int layerMask = kAllLayers,
                                QueryTriggerInteraction q = kUseGlobal);
    static int OverlapBoxNonAlloc(const Vector3& center, const Vector3& halfExtents, Colliders* results,
                                  const Quaternion& orientation = kIdentity, int layerMask = kAllLayers,
                                  QueryTriggerInteraction q = kUseGlobal);
    static bool CheckSphere(const Vector3& position, float radius, int layerMask = kDefaultRaycastLayers,
                            QueryTriggerInteraction q = kUseGlobal);
    static bool CheckCapsule(const Vector3& start, const Vector3& end, float radius,
                             int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);
    static bool CheckBox(const Vector3& center, const Vector3& halfExtents, const Quaternion& orientation = kIdentity,
                         int layerMask = kDefaultRaycastLayers, QueryTriggerInteraction q = kUseGlobal);

    // ---- The internal calls the forms above end in ----
    static void INTERNAL_get_gravity(Vector3& value);
    static void INTERNAL_set_gravity(const Vector3& value);
    static bool INTERNAL_CALL_Internal_RaycastTest(const Vector3& origin, const Vector3& direction,
                                                   float maxDistance, int layerMask, int q);
    static bool INTERNAL_CALL_Internal_Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                                               float maxDistance, int layerMask, int q);
    static bool INTERNAL_CALL_Internal_CapsuleCast(const Vector3& point1, const Vector3& point2, float radius,
                                                   const Vector3& direction, RaycastHit& hitInfo, float maxDistance,
                                                   int layerMask, int q);
    static bool INTERNAL_CALL_Internal_BoxCast(const Vector3& center, const Vector3& halfExtents,
                                               const Quaternion& orientation, const Vector3& direction,
                                               RaycastHit& hitInfo, float maxDistance, int layerMask, int q);

    static void Register();
};
} // namespace OrvaneEngine
