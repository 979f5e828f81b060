#pragma once
// IPhysics2D: what the engine calls of the 2D physics module, installed by the module when it
// initialises (GetIPhysics2D).
#include "Runtime/Math/Vector3.h"

#include <cstddef>

class Ray;
struct Collision2D;
struct MonoObject;
struct RaycastHit2D;
namespace Orvane
{
class GameObject;
}

// One thick ray of a batch (particle collisions) and what it hit.
struct Physics2DBatchRaycast
{
    int index = 0;
    Vector3f start;
    Vector3f end;
    float radius = 0.0f;
};

struct Physics2DBatchHit
{
    int index = 0;
    Vector3f point;
    Vector3f normal;
    int colliderInstanceID = 0;
    // The collider's attached rigid body, or the collider itself without one.
    int bodyInstanceID = 0;
};

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One fixed step of the world.
    virtual void FixedUpdate() = 0;
    // Once per frame after the fixed steps: interpolated and extrapolated poses.
    virtual void DynamicUpdate() = 0;
    // The first collider a 3D ray meets through the 2D world (the camera's 2D pick).
    virtual bool Raycast(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit) = 0;
    virtual Orvane::GameObject* GetGameObjectForRaycastHit(const RaycastHit2D& hit) = 0;
    // At most maxResults hits written; returns their count.
    virtual size_t BatchIntersect(const Physics2DBatchRaycast* raycasts, size_t count, Physics2DBatchHit* results,
                                  int layerMask, size_t maxResults) = 0;
    // The script object a collision message (parameter type 100007) hands a script, seen from
    // the side the record is being delivered to; null for a null record.
    virtual MonoObject* ConvertCollision2DToScripting(Collision2D* record) = 0;
};
