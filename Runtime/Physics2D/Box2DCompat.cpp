#include "Runtime/Physics2D/Box2DCompat.h"

#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

Box2DTuning g_Box2DTuning;

namespace
{
// b2Contact::Update is protected in 2.4: the sensor pass reaches it through the one rule of
// the language that ignores access, the explicit instantiation of a template with a member
// pointer. Nothing else of Box2D's internals is taken this way.
template<class Tag, typename Tag::Type Member>
struct MemberAccess
{
    friend typename Tag::Type GetMember(Tag) { return Member; }
};

struct ContactUpdateTag
{
    using Type = void (b2Contact::*)(b2ContactListener*);
    friend Type GetMember(ContactUpdateTag);
};
template struct MemberAccess<ContactUpdateTag, &b2Contact::Update>;

bool RefuseBox2DWhileLocked(const b2World* world, const char* what)
{
    if (world == nullptr || !world->IsLocked())
        return false;
    char message[160];
    snprintf(message, sizeof(message), "2D physics: %s refused while the world is stepping.", what);
    ErrorString(message);
    return true;
}

struct NoBox2DPairs
{
    void AddPair(void*, void*) {}
};
} // namespace

namespace Box2DCompat
{
float CompiledMaxTranslation()
{
    return b2_maxTranslation;
}

void* GetUserData(const b2Body& body)
{
    return reinterpret_cast<void*>(const_cast<b2Body&>(body).GetUserData().pointer);
}

void SetUserData(b2BodyDef& def, void* owner)
{
    def.userData.pointer = reinterpret_cast<uintptr_t>(owner);
}

void* GetUserData(const b2Joint& joint)
{
    return reinterpret_cast<void*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

void* GetUserData(const b2Fixture& fixture)
{
    return reinterpret_cast<void*>(const_cast<b2Fixture&>(fixture).GetUserData().pointer);
}

b2Body* CreateBody(b2World& world, const b2BodyDef& def)
{
    if (RefuseBox2DWhileLocked(&world, "creating a body"))
        return nullptr;
    return world.CreateBody(&def);
}

bool DestroyBody(b2World& world, b2Body* body)
{
    if (body == nullptr || RefuseBox2DWhileLocked(&world, "destroying a body"))
        return false;
    world.DestroyBody(body);
    return true;
}

b2Joint* CreateJoint(b2World& world, const b2JointDef& def)
{
    if (RefuseBox2DWhileLocked(&world, "creating a joint"))
        return nullptr;
    return world.CreateJoint(&def);
}

bool DestroyJoint(b2World& world, b2Joint* joint)
{
    if (joint == nullptr || RefuseBox2DWhileLocked(&world, "destroying a joint"))
        return false;
    world.DestroyJoint(joint);
    return true;
}

bool SetType(b2Body& body, int type)
{
    if (RefuseBox2DWhileLocked(body.GetWorld(), "changing a body's type"))
        return false;
    body.SetType(static_cast<b2BodyType>(type));
    return true;
}

bool SetActive(b2Body& body, bool active)
{
    if (RefuseBox2DWhileLocked(body.GetWorld(), "activating a body"))
        return false;
    body.SetEnabled(active);
    return true;
}

bool IsActive(const b2Body& body)
{
    return body.IsEnabled();
}

bool SetTransform(b2Body& body, float x, float y, float angle)
{
    if (RefuseBox2DWhileLocked(body.GetWorld(), "moving a body"))
        return false;
    body.SetTransform(b2Vec2(x, y), angle);
    return true;
}

bool SetFixedRotation(b2Body& body, bool fixedRotation)
{
    if (RefuseBox2DWhileLocked(body.GetWorld(), "fixing a body's rotation"))
        return false;
    body.SetFixedRotation(fixedRotation);
    return true;
}

bool SetMassData(b2Body& body, float mass, float centerX, float centerY, float inertiaAboutCenter)
{
    if (RefuseBox2DWhileLocked(body.GetWorld(), "setting a body's mass"))
        return false;
    b2MassData data;
    data.mass = mass;
    data.center.Set(centerX, centerY);
    // 2.4 takes the inertia about the body origin and moves it to the centre itself.
    data.I = body.IsFixedRotation() ? 0.0f : inertiaAboutCenter + mass * (centerX * centerX + centerY * centerY);
    body.SetMassData(&data);
    return true;
}

bool Refilter(b2Fixture& fixture)
{
    if (RefuseBox2DWhileLocked(fixture.GetBody()->GetWorld(), "refiltering a fixture"))
        return false;
    fixture.Refilter();
    return true;
}

void Step(b2World& world, float dt, int velocityIterations, int positionIterations)
{
    if (RefuseBox2DWhileLocked(&world, "stepping the world"))
        return;
    world.Step(dt, velocityIterations, positionIterations);
    b2ContactListener* listener = world.GetContactManager().m_contactListener;
    const auto update = GetMember(ContactUpdateTag());
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        if (!contact->IsEnabled())
            continue;
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        if (!a->IsSensor() && !b->IsSensor())
            continue;
        const b2Body* bodyA = a->GetBody();
        const b2Body* bodyB = b->GetBody();
        const bool movingA = bodyA->IsAwake() && bodyA->GetType() != b2_staticBody;
        const bool movingB = bodyB->IsAwake() && bodyB->GetType() != b2_staticBody;
        if (movingA || movingB)
            (contact->*update)(listener);
    }
}

void FlushPendingContacts(b2World& world)
{
    if (RefuseBox2DWhileLocked(&world, "flushing contacts"))
        return;
    NoBox2DPairs none;
    const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase.UpdatePairs(&none);
}
} // namespace Box2DCompat
