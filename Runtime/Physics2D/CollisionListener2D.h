#pragma once
// CollisionListener2D: the world's contact listener. It records the contacts Box2D reports
// during a step and sends the collision and trigger messages after it; until the contact
// records exist it records nothing and reports nothing.
#include <box2d/b2_world_callbacks.h>

class Collider2D;
class Rigidbody2D;

class CollisionListener2D : public b2ContactListener
{
public:
    void ReportCollisions() {}
    void SetColliderCollisions(Collider2D*, int) {}
    void DestroyColliderCollisions(Collider2D*) {}
    void DestroyRigidbodyCollisions(Rigidbody2D*) {}
    bool IsTouching(Collider2D*, Collider2D*) const { return false; }
    bool IsTouchingLayers(Collider2D*, int) const { return false; }
};
