#pragma once
// Collision2D: the record of one touching collider pair, whatever the number of fixture
// pairs between them: its bodies and colliders (as Box2D's fixtures A and B of the contact
// that created it), the latest contact points, normal and relative velocity, and where the
// pair stands in its enter / stay / exit life.
#include "Runtime/Math/Vector2.h"

#include <box2d/b2_collision.h>

class Collider2D;
class Rigidbody2D;

struct Collision2D
{
    enum ContactMode : int
    {
        kRemoved = 0,       // dropped without a message
        kBegan = 1,         // report enter
        kEnded = 2,         // report exit
        kBeganAndEnded = 3, // enter then exit, both in the next report
        kTouching = 4,      // report stay
        kRebuilt = 5,       // a collider was rebuilt: stay if it touches again before the report, else exit
    };

    Rigidbody2D* m_Rigidbody = nullptr;
    Rigidbody2D* m_OtherRigidbody = nullptr;
    Collider2D* m_Collider = nullptr;
    Collider2D* m_OtherCollider = nullptr;
    int m_ContactCount = 0;
    int m_TouchingContacts = 0;
    b2WorldManifold m_WorldManifold{};
    Vector2f m_RelativeVelocity{0.0f, 0.0f};
    int m_State = kRemoved;
    bool m_Flipped = false;
    bool m_Trigger = false;
    bool m_Reported = false;
    bool m_Enabled = false;
};

// One side's view of a collision record, what a script receives: the other side's body and
// collider, a normal pointing from the other side towards this one, and this side's point
// velocity minus the other's.
struct Collision2DSide
{
    Rigidbody2D* rigidbody = nullptr;
    Collider2D* collider = nullptr;
    Collider2D* contactCollider = nullptr;
    Collider2D* contactOtherCollider = nullptr;
    int contactCount = 0;
    Vector2f points[2];
    Vector2f normal{0.0f, 0.0f};
    Vector2f relativeVelocity{0.0f, 0.0f};
    bool enabled = false;
};

Collision2DSide GetCollision2DSide(const Collision2D& record);

struct MonoObject;
// The script "Collision2D" of the record as the side being delivered to sees it (the view above,
// with one contact per manifold point), handed over with the collector's reference; null for a
// null record.
MonoObject* ConvertCollision2DToScripting(const Collision2D* record);
