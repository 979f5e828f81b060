#pragma once
// Physics2D: the static script entry to the 2D world: its settings (clamped and pushed to the
// engine by the settings object), the ignored layers and collider pairs, the contact tests and
// the eight query families in their three forms: the single form answers the first hit (a
// record whose collider is null, or a null collider, when nothing is hit); the All form a new
// list, empty when nothing is hit; the NonAlloc form writes at most the list's length entries
// from index 0, leaves the rest as they are and answers the count (a null list counts as length
// 0). Every argument is checked before the engine is asked: an origin, direction, size, radius
// or angle that is not finite, a distance that is NaN or -infinity, a NaN depth, and a shape
// cast whose origin, size, radius or finite distance passes 100000 units refuse the query with
// a log line. Without a 2D world every query answers no hit.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Physics2D/Colliders2D.h"
#include "scripting-api/Physics2D/RaycastHit2D.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Vector2.h"

#include <limits>
#include <vector>

namespace OrvaneEngine
{
class Physics2D
{
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but the one that ignores raycasts (layer 2).
    static constexpr int kDefaultRaycastLayers = -5;
    static constexpr int kAllLayers = -1;

    using Hits = std::vector<RaycastHit2D>;
    using Colliders = std::vector<Collider2DRef>;

    // ---- Settings ----
    static int get_velocityIterations();
    static void set_velocityIterations(int value);
    static int get_positionIterations();
    static void set_positionIterations(int value);
    static float get_velocityThreshold();
    static void set_velocityThreshold(float value);
    static float get_maxLinearCorrection();
    static void set_maxLinearCorrection(float value);
    static float get_maxAngularCorrection();
    static void set_maxAngularCorrection(float value);
    static float get_maxTranslationSpeed();
    static void set_maxTranslationSpeed(float value);
    static float get_maxRotationSpeed();
    static void set_maxRotationSpeed(float value);
    static float get_baumgarteScale();
    static void set_baumgarteScale(float value);
    static float get_baumgarteTOIScale();
    static void set_baumgarteTOIScale(float value);
    static float get_timeToSleep();
    static void set_timeToSleep(float value);
    static float get_linearSleepTolerance();
    static void set_linearSleepTolerance(float value);
    static float get_angularSleepTolerance();
    static void set_angularSleepTolerance(float value);
    static float get_minPenetrationForPenalty();
    static void set_minPenetrationForPenalty(float value);
    static bool get_queriesHitTriggers();
    static void set_queriesHitTriggers(bool value);
    static bool get_queriesStartInColliders();
    static void set_queriesStartInColliders(bool value);
    static bool get_changeStopsCallbacks();
    static void set_changeStopsCallbacks(bool value);
    static Vector2 get_gravity();
    static void set_gravity(const Vector2& value);

    // ---- Ignore tables and contact tests ----
    // The same collider twice, or a null one, does nothing.
    static void IgnoreCollision(const Collider2DRef& collider1, const Collider2DRef& collider2, bool ignore = true);
    static bool GetIgnoreCollision(const Collider2DRef& collider1, const Collider2DRef& collider2);
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    static bool IsTouching(const Collider2DRef& collider1, const Collider2DRef& collider2);
    static bool IsTouchingLayers(const Collider2DRef& collider, int layerMask = kAllLayers);
    // Frees the bodies it made kinematic last time; while dragging, makes every non-kinematic
    // body in the objects and their active children kinematic and remembers it. objs may be null.
    static void SetEditorDragMovement(bool dragging, const std::vector<GameObjectRef>* objs);

    // ---- Line casts ----
    static RaycastHit2D Linecast(const Vector2& start, const Vector2& end, int layerMask = kDefaultRaycastLayers,
                                 float minDepth = -kInfinity, float maxDepth = kInfinity);
    static Hits LinecastAll(const Vector2& start, const Vector2& end, int layerMask = kDefaultRaycastLayers,
                            float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int LinecastNonAlloc(const Vector2& start, const Vector2& end, Hits* results,
                                int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                float maxDepth = kInfinity);

    // ---- Ray casts ----
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction, float distance = kInfinity,
                                int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                float maxDepth = kInfinity);
    static Hits RaycastAll(const Vector2& origin, const Vector2& direction, float distance = kInfinity,
                           int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                           float maxDepth = kInfinity);
    static int RaycastNonAlloc(const Vector2& origin, const Vector2& direction, Hits* results,
                               float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                               float minDepth = -kInfinity, float maxDepth = kInfinity);

    // ---- Circle casts ----
    static RaycastHit2D CircleCast(const Vector2& origin, float radius, const Vector2& direction,
                                   float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                   float minDepth = -kInfinity, float maxDepth = kInfinity);
    static Hits CircleCastAll(const Vector2& origin, float radius, const Vector2& direction,
                              float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                              float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int CircleCastNonAlloc(const Vector2& origin, float radius, const Vector2& direction, Hits* results,
                                  float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                  float minDepth = -kInfinity, float maxDepth = kInfinity);

    // ---- Box casts (angle in degrees) ----
    static RaycastHit2D BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                float minDepth = -kInfinity, float maxDepth = kInfinity);
    static Hits BoxCastAll(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                           float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                           float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int BoxCastNonAlloc(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                               Hits* results, float distance = kInfinity, int layerMask = kDefaultRaycastLayers,
                               float minDepth = -kInfinity, float maxDepth = kInfinity);

    // ---- The 2D world seen along a 3D ray ----
    static RaycastHit2D GetRayIntersection(const Ray& ray, float distance = kInfinity,
                                           int layerMask = kDefaultRaycastLayers);
    static Hits GetRayIntersectionAll(const Ray& ray, float distance = kInfinity,
                                      int layerMask = kDefaultRaycastLayers);
    static int GetRayIntersectionNonAlloc(const Ray& ray, Hits* results, float distance = kInfinity,
                                          int layerMask = kDefaultRaycastLayers);

    // ---- Overlaps ----
    static Collider2DRef OverlapPoint(const Vector2& point, int layerMask = kDefaultRaycastLayers,
                                      float minDepth = -kInfinity, float maxDepth = kInfinity);
    static Colliders OverlapPointAll(const Vector2& point, int layerMask = kDefaultRaycastLayers,
                                     float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int OverlapPointNonAlloc(const Vector2& point, Colliders* results, int layerMask = kDefaultRaycastLayers,
                                    float minDepth = -kInfinity, float maxDepth = kInfinity);
    static Collider2DRef OverlapCircle(const Vector2& point, float radius, int layerMask = kDefaultRaycastLayers,
                                       float minDepth = -kInfinity, float maxDepth = kInfinity);
    static Colliders OverlapCircleAll(const Vector2& point, float radius, int layerMask = kDefaultRaycastLayers,
                                      float minDepth = -kInfinity, float maxDepth = kInfinity);
    static int OverlapCircleNonAlloc(const Vector2& point, float radius, Colliders* results,
                                     int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                     float maxDepth = kInfinity);
    static Collider2DRef OverlapArea(const Vector2& pointA, const Vector2& pointB,
                                     int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                     float maxDepth = kInfinity);
    static Colliders OverlapAreaAll(const Vector2& pointA, const Vector2& pointB,
                                    int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                    float maxDepth = kInfinity);
    static int OverlapAreaNonAlloc(const Vector2& pointA, const Vector2& pointB, Colliders* results,
                                   int layerMask = kDefaultRaycastLayers, float minDepth = -kInfinity,
                                   float maxDepth = kInfinity);

    // The script classes of the family and the settings' internal calls.
    static void Register();
    static void ResetForTests();
};
} // namespace OrvaneEngine
