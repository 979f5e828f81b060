#pragma once
// Physics: the static script entry to the 3D world: its gravity and the ray queries in their
// three forms. The single form answers whether something was hit (and the nearest hit); the All
// form a new list of every hit; the NonAlloc form writes at most the list's length entries from
// index 0, leaves the rest as they are and answers the count (a null list counts as length 0).
// A direction of length 1e-5 or less is no direction: nothing is asked and nothing is hit. NaN
// distances are refused with a log line; +infinity is the unlimited query. Without a 3D world
// every query answers no hit.
#include "scripting-api/Physics/RaycastHit.h"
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

    // ---- Settings ----
    // Zero without a world; a vector that is not finite is refused by the world, with its error.
    static Vector3 get_gravity();
    static void set_gravity(const Vector3& value);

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

    // ---- The internal calls the forms above end in ----
    static void INTERNAL_get_gravity(Vector3& value);
    static void INTERNAL_set_gravity(const Vector3& value);
    static bool INTERNAL_CALL_Internal_RaycastTest(const Vector3& origin, const Vector3& direction,
                                                   float maxDistance, int layerMask, int q);
    static bool INTERNAL_CALL_Internal_Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hitInfo,
                                               float maxDistance, int layerMask, int q);

    static void Register();
};
} // namespace OrvaneEngine
