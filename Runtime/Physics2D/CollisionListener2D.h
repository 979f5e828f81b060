#pragma once
// CollisionListener2D: the world's contact listener. During a step it keeps one record per
// touching collider pair; after the step ReportCollisions turns the records' changes into the
// enter, stay and exit messages of collisions and triggers. It also answers whether colliders
// touch, and forgets records when colliders or bodies are rebuilt or destroyed.
#include "Runtime/Physics2D/ColliderPairMap.h"
#include "Runtime/Physics2D/Collision2D.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <box2d/b2_world_callbacks.h>

class b2Fixture;

class CollisionListener2D : public b2ContactListener
{
public:
    CollisionListener2D();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    // The record functions of begin and end, shared with the contacts Box2D 2.4 never makes.
    void RecordBegin(b2Fixture* fixtureA, b2Fixture* fixtureB, bool enabled);
    void RecordEnd(b2Fixture* fixtureA, b2Fixture* fixtureB);

    void ReportCollisions();
    void SetColliderCollisions(Collider2D* collider, int mode);
    void DestroyColliderCollisions(Collider2D* collider);
    void DestroyRigidbodyCollisions(Rigidbody2D* body);
    bool IsTouching(Collider2D* a, Collider2D* b) const;
    bool IsTouchingLayers(Collider2D* collider, int mask) const;

    // Tests: the record of a pair, or null.
    const Collision2D* FindRecord(Collider2D* a, Collider2D* b) const;

private:
    void Deliver(Collision2D& record);

    ColliderPairMap<Collision2D> m_Contacts;
    dynamic_array<Collision2D> m_ReportList;
};
