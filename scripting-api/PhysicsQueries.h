#pragma once
// PhysicsQueries: the ray casts the UI's raycasters make into the 3D and 2D physics scenes. The
// 3D calls answer through the script face of the 3D world (Physics); the 2D calls
// answer through the script face of the 2D world (Physics2D), with no hits while there is no
// 2D world. Hits name the collider's game object; a 2D hit also carries the sorting of the
// sprite renderer on that object, when it has one, which is what the UI's raycasters order by.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"

#include <vector>

namespace OrvaneEngine
{
// A 3D hit as the raycasters order it: the game object is the hit collider's own.
struct PhysicsQueryHit3D
{
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    GameObjectRef collider;
};

struct PhysicsQueryHit2D
{
    Vector2 point;
    Vector2 normal;
    float fraction = 0.0f;
    // Null when nothing was hit.
    GameObjectRef collider;
    bool hasSpriteRenderer = false;
    int sortingLayerID = 0;
    int sortingOrder = 0;
    // The object of the hit's transform when it is not the collider's: the body's, for a
    // collider on a child of a body. Null: the collider's own.
    GameObjectRef transformObject{};
};

// The lists passed in are replaced, not appended to.
class PhysicsQueries
{
public:
    virtual ~PhysicsQueries() = default;
    // Physics.RaycastAll: every 3D hit along the ray, in the physics scene's order.
    virtual void RaycastAll(const Ray& ray, float maxDistance, int layerMask, std::vector<PhysicsQueryHit3D>& hits);
    // Physics.Raycast: the nearest 3D hit; false when none.
    virtual bool Raycast(const Ray& ray, PhysicsQueryHit3D& hit, float maxDistance, int layerMask);
    // Physics2D.GetRayIntersectionAll: every 2D collider the 3D ray meets.
    virtual void GetRayIntersectionAll(const Ray& ray, float maxDistance, int layerMask,
                                       std::vector<PhysicsQueryHit2D>& hits);
    // Physics2D.Raycast: the first 2D hit from the origin along the direction.
    virtual PhysicsQueryHit2D Raycast2D(const Vector2& origin, const Vector2& direction, float distance, int layerMask);
};

PhysicsQueries& GetPhysicsQueries();
// What a physics module (or a test) installs; null restores the one that hits nothing. The
// caller keeps ownership.
void SetPhysicsQueries(PhysicsQueries* queries);
} // namespace OrvaneEngine
