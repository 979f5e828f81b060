/*
 * Wraps Box2D 2.4 for the rest of the 2D physics: mutators test the world lock before they touch
 * anything, and small converters translate springs, limits, mass data and contact flags. Step runs
 * the solver and then refreshes sensor contacts and searches for sensor overlaps of kinematic
 * bodies. Those overlaps sit in one file-wide sorted list, which a step replaces and compares with
 * its predecessor to report begins and ends. ForgetFixture and ForgetAllFixtures take entries out
 * of that list between steps.
 */
#include "Runtime/Physics2D/Box2DCompat.h"

#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Utilities/LogAssert.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>
#include <vector>

Box2DTuning g_Box2DTuning;

namespace
{
// b2Contact::Update is protected in 2.4: the sensor pass reaches it through the one rule of
// the language that ignores access, the explicit instantiation of a template with a member
// pointer. The contact's flag word (for the effector-disable mark) is taken the same way;
// nothing else of Box2D's internals is.
template<class Tag, typename Tag::Type Member>
struct MemberAccess
{
    // A friend defined inside the template becomes a plain function once the template is
    // instantiated, with the member pointer baked in as its return value.
    friend typename Tag::Type GetMember(Tag) { return Member; }
};

struct ContactUpdateTag
{
    using Type = void (b2Contact::*)(b2ContactListener*);
    // Declared in the tag so that argument-dependent lookup finds it:
    // GetMember(ContactUpdateTag()) resolves to the definition that the instantiation below
    // creates.
    friend Type GetMember(ContactUpdateTag);
};
template struct MemberAccess<ContactUpdateTag, &b2Contact::Update>;

// The contact's flag word, for the effector-disable mark 2.4 does not have.
struct ContactFlagsTag
{
    using Type = uint32 b2Contact::*;
    friend Type GetMember(ContactFlagsTag);
};
template struct MemberAccess<ContactFlagsTag, &b2Contact::m_flags>;

// Has to stay clear of the bits Box2D itself uses in the same word, or setting the mark would
// change the contact's own state.
constexpr uint32 kEffectorDisableFlag = 0x40;

// Answers true when the caller must give up, after logging what was refused. A null world counts
// as unlocked and logs nothing.
bool RefuseBox2DWhileLocked(const b2World* world, const char* what)
{
    if (world == nullptr || !world->IsLocked())
        return false;
    char message[160];
    snprintf(message, sizeof(message), "2D physics: %s refused while the world is stepping.", what);
    ErrorString(message);
    return true;
}

// Receiver for the broad phase's pair callback that drops each pair, so no contact comes of it.
struct NoBox2DPairs
{
    void AddPair(void*, void*) {}
};

// ---- Kinematic sensor overlaps (pairs 2.4 never gives a contact) ----

struct SensorPair
{
    // The fixture with the lower address is stored first. The pointers are not owned and may
    // outlive their fixtures, so compare them freely but check that a fixture still exists before
    // reading through them.
    b2Fixture* a;
    int childA;
    b2Fixture* b;
    int childB;
    bool operator<(const SensorPair& o) const
    {
        return std::tie(a, childA, b, childB) < std::tie(o.a, o.childA, o.b, o.childB);
    }
    bool operator==(const SensorPair& o) const
    {
        return a == o.a && childA == o.childA && b == o.b && childB == o.childB;
    }
};

// Sorted; the pairs that overlapped at the end of the last step.
std::vector<SensorPair> s_SensorPairs;

// Only these bodies start a search in the sensor pass. Sleeping or disabled ones are left out, and
// their known pairs are carried over instead.
bool IsAwakeKinematic(const b2Body& body)
{
    return body.GetType() == b2_kinematicBody && body.IsAwake() && body.IsEnabled();
}

// The fixture children of non-dynamic bodies overlapping one kinematic fixture child, where one
// of the two is a sensor and the world's filter lets them meet.
class SensorOverlapQuery : public b2QueryCallback
{
public:
    SensorOverlapQuery(b2World& world, b2Fixture& fixture, int child, std::vector<SensorPair>& out)
        : m_Filter(world.GetContactManager().m_contactFilter), m_Fixture(fixture), m_Child(child), m_Out(out)
    {
    }

    // Returning true keeps the query going; false would end it and lose the remaining fixtures, so
    // even the rejected cases answer true.
    bool ReportFixture(b2Fixture* other) override
    {
        const b2Body* body = m_Fixture.GetBody();
        const b2Body* otherBody = other->GetBody();
        // Dynamic bodies are skipped because Box2D makes real contacts for them, which Step
        // refreshes separately.
        if (otherBody == body || otherBody->GetType() == b2_dynamicBody || !otherBody->IsEnabled())
            return true;
        if (!m_Fixture.IsSensor() && !other->IsSensor())
            return true;
        if (m_Filter != nullptr && !m_Filter->ShouldCollide(&m_Fixture, other))
            return true;
        // The query reports a fixture once per child whose box is hit, and each report tests all
        // children here. A chain can thus add the same pair several times; the caller removes the
        // repeats.
        for (int child = 0; child < other->GetShape()->GetChildCount(); ++child)
        {
            // The query compares only bounding boxes, so the exact shapes are tested before a pair
            // counts.
            if (!b2TestOverlap(m_Fixture.GetShape(), m_Child, other->GetShape(), child, body->GetTransform(),
                               otherBody->GetTransform()))
                continue;
            // One order per pair, so that two kinematic bodies finding each other count once.
            SensorPair pair{&m_Fixture, m_Child, other, child};
            if (other < &m_Fixture)
                pair = SensorPair{other, child, &m_Fixture, m_Child};
            m_Out.push_back(pair);
        }
        return true;
    }

private:
    b2ContactFilter* m_Filter;
    b2Fixture& m_Fixture;
    int m_Child;
    std::vector<SensorPair>& m_Out;
};

// Rebuilds the overlap list from the current positions, then reports the differences from the list
// of the step before. A pair in both lists is silent.
void RunKinematicSensorPass(b2World& world, CollisionListener2D& listener)
{
    std::vector<SensorPair> current;
    std::unordered_set<const b2Fixture*> live;
    for (b2Body* body = world.GetBodyList(); body != nullptr; body = body->GetNext())
    {
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        {
            // Collected before the awake test, so fixtures of every body count as existing. The
            // set is consulted only for old pairs, so without any it stays empty.
            if (!s_SensorPairs.empty())
                live.insert(fixture);
            if (!IsAwakeKinematic(*body))
                continue;
            for (int child = 0; child < fixture->GetShape()->GetChildCount(); ++child)
            {
                b2AABB box;
                fixture->GetShape()->ComputeAABB(&box, body->GetTransform(), child);
                SensorOverlapQuery query(world, *fixture, child, current);
                world.QueryAABB(&query, box);
            }
        }
    }
    // Pairs of fixtures Box2D destroyed with their body are dropped unseen; pairs of which no
    // body is an awake kinematic one were not looked at again and stay as they were.
    for (const SensorPair& pair : s_SensorPairs)
    {
        // This test must precede the next one, which reads through the fixture pointers and would
        // touch freed memory for a destroyed fixture.
        if (live.count(pair.a) == 0 || live.count(pair.b) == 0)
            continue;
        if (!IsAwakeKinematic(*pair.a->GetBody()) && !IsAwakeKinematic(*pair.b->GetBody()))
            current.push_back(pair);
    }
    // Sorting puts equal pairs side by side for unique, and the binary searches below need the
    // order as well.
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());
    std::vector<SensorPair> previous;
    previous.swap(s_SensorPairs);
    // The shared list is replaced before any report, and the loops walk local copies. A
    // ForgetFixture call reached from a report would edit the new list without disturbing them.
    s_SensorPairs = current;
    // With P and Q before and Q and R now, this loop reports the begin of R, the next one the end
    // of P, and Q goes unmentioned.
    for (const SensorPair& pair : current)
    {
        if (!std::binary_search(previous.begin(), previous.end(), pair))
            listener.RecordBegin(pair.a, pair.b, true);
    }
    for (const SensorPair& pair : previous)
    {
        if (live.count(pair.a) != 0 && live.count(pair.b) != 0 &&
            !std::binary_search(current.begin(), current.end(), pair))
            listener.RecordEnd(pair.a, pair.b);
    }
}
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
    // Box2D 2.4 keeps user data as an integer; the GetUserData functions cast it back to the same
    // pointer.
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
    // The null test comes first, so a null body answers false without logging an error.
    if (body == nullptr || RefuseBox2DWhileLocked(&world, "destroying a body"))
        return false;
    // Box2D destroys the body's fixtures and attached joints with it, so pointers to those are
    // dead afterwards.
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
    // Box2D recomputes the mass from the fixtures when the type changes, so values given through
    // SetMassData have to be applied again afterwards.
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
    // As with a type change, Box2D resets the mass data here when the flag changes; call
    // SetMassData after this, not before.
    body.SetFixedRotation(fixedRotation);
    return true;
}

bool SetMassData(b2Body& body, float mass, float centerX, float centerY, float inertiaAboutCenter)
{
    if (RefuseBox2DWhileLocked(body.GetWorld(), "setting a body's mass"))
        return false;
    if (!std::isfinite(mass) || !std::isfinite(centerX) || !std::isfinite(centerY))
    {
        ErrorString("2D physics: a body's mass data is not finite and is ignored.");
        return false;
    }
    b2MassData data;
    data.mass = mass;
    data.center.Set(centerX, centerY);
    // 2.4 takes the inertia about the body origin and moves it to the centre itself, asserting
    // that what is left is positive. Far from the origin that subtraction cancels: the origin
    // inertia is raised by the least amount that leaves Box2D a positive rest, and a body whose
    // inertia cannot be expressed does not turn.
    const float appliedMass = mass > 0.0f ? mass : 1.0f;
    // Box2D replaces a mass of zero or less by 1, so the shift has to use that mass too. For mass
    // 2, centre (3, 0) and inertia 1.5 the shift is 18 and the origin inertia 19.5; Box2D takes
    // off 18 and keeps 1.5.
    const float shift = appliedMass * b2Dot(data.center, data.center);
    // The negated comparison also sends a NaN inertia to 0.
    data.I = body.IsFixedRotation() || !(inertiaAboutCenter > 0.0f) ? 0.0f : inertiaAboutCenter + shift;
    // With mass 1, centre (10000, 0) and inertia 1, the sum rounds back to the shift of 100000000
    // and nothing would be left; one step up gives 100000008 and a rest of 8. After four steps
    // without success, or with a sum that is not finite, the inertia becomes 0, which ends the
    // loop.
    for (int attempt = 0; data.I > 0.0f && !(data.I - shift > 0.0f); ++attempt)
        data.I = attempt < 4 && std::isfinite(data.I) ? std::nextafter(data.I, INFINITY) : 0.0f;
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

// The shortcut after the solver also requires an empty overlap list, so that recorded pairs are
// still looked at once no sensor fixture is left.
void Step(b2World& world, float dt, int velocityIterations, int positionIterations)
{
    if (RefuseBox2DWhileLocked(&world, "stepping the world"))
        return;
    world.Step(dt, velocityIterations, positionIterations);
    // Both passes below look only at pairs with a sensor: in the engine's world without one
    // there is nothing to find, and each pass would walk every contact or every fixture.
    if (g_Physics2DState != nullptr && &world == g_Physics2DState->m_World &&
        g_Physics2DState->m_SensorFixtures == 0 && s_SensorPairs.empty())
        return;
    b2ContactListener* listener = world.GetContactManager().m_contactListener;
    const auto update = GetMember(ContactUpdateTag());
    for (b2Contact* contact = world.GetContactList(); contact != nullptr; contact = contact->GetNext())
    {
        // An update enables the contact again, so a disabled one must not go through it.
        if (!contact->IsEnabled())
            continue;
        b2Fixture* a = contact->GetFixtureA();
        b2Fixture* b = contact->GetFixtureB();
        // Box2D calls pre-solve from the update only for contacts without a sensor, so this limit
        // keeps the listener from getting a second pre-solve in one step.
        if (!a->IsSensor() && !b->IsSensor())
            continue;
        const b2Body* bodyA = a->GetBody();
        const b2Body* bodyB = b->GetBody();
        const bool movingA = bodyA->IsAwake() && bodyA->GetType() != b2_staticBody;
        const bool movingB = bodyB->IsAwake() && bodyB->GetType() != b2_staticBody;
        // The listener is called while this loop walks the contact list, so its callbacks must not
        // destroy the contact: the loop still needs its next pointer.
        if (movingA || movingB)
            (contact->*update)(listener);
    }
    // There is one overlap list for one world. Another world's step would mix its pairs in and end
    // the stored ones, so the pass is tied to the engine's own listener.
    if (g_Physics2DState != nullptr && listener == &g_Physics2DState->m_Listener)
        RunKinematicSensorPass(world, g_Physics2DState->m_Listener);
}

void ForgetFixture(b2Fixture* fixture, bool report)
{
    std::vector<SensorPair> ended;
    auto kept = std::remove_if(s_SensorPairs.begin(), s_SensorPairs.end(),
                               [&](const SensorPair& pair)
                               {
                                   const bool gone = pair.a == fixture || pair.b == fixture;
                                   // Copied inside the predicate because remove_if leaves
                                   // unspecified values behind the kept range.
                                   if (gone)
                                       ended.push_back(pair);
                                   return gone;
                               });
    s_SensorPairs.erase(kept, s_SensorPairs.end());
    if (g_Physics2DState == nullptr || !report)
        return;
    for (const SensorPair& pair : ended)
        g_Physics2DState->m_Listener.RecordEnd(pair.a, pair.b);
}

void ForgetAllFixtures()
{
    s_SensorPairs.clear();
}

bool HasEffectorDisable(const b2Contact& contact)
{
    return (contact.*GetMember(ContactFlagsTag()) & kEffectorDisableFlag) != 0;
}

void DisableContactForEffector(b2Contact& contact)
{
    contact.SetEnabled(false);
    contact.*GetMember(ContactFlagsTag()) |= kEffectorDisableFlag;
}

void ClearEffectorDisable(b2Contact& contact)
{
    // Does not enable the contact; that happens when Box2D next updates it.
    contact.*GetMember(ContactFlagsTag()) &= ~kEffectorDisableFlag;
}

bool DestroyContact(b2World& world, b2Contact* contact)
{
    if (contact == nullptr || RefuseBox2DWhileLocked(&world, "destroying a contact"))
        return false;
    const_cast<b2ContactManager&>(world.GetContactManager()).Destroy(contact);
    return true;
}

void FlushPendingContacts(b2World& world)
{
    if (RefuseBox2DWhileLocked(&world, "flushing contacts"))
        return;
    NoBox2DPairs none;
    // The broad phase empties its move buffer here, so a dropped pair is not offered again until
    // one of its proxies moves or is touched.
    const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase.UpdatePairs(&none);
}
int LimitState(bool enabled, float value, float lower, float upper, float slop)
{
    if (!enabled)
        return 0;
    // Tested first, because a value at nearly equal limits would otherwise answer 1 or 2. With a
    // slop of 0.005, limits 0 and 0.008 give 3; limits 0 and 1 give 2 for a value of 1 and 0 for
    // 0.5.
    if (std::fabs(upper - lower) < 2.0f * slop)
        return 3;
    if (value <= lower)
        return 1;
    if (value >= upper)
        return 2;
    return 0;
}

void LinearSpring(float frequency, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB, float& stiffness,
                  float& damping)
{
    stiffness = 0.0f;
    damping = 0.0f;
    // Leaves both results at 0 for a missing body or a frequency that is zero, negative or NaN;
    // ConfigureDistanceJoint takes a stiffness of 0 as a rigid link.
    if (bodyA == nullptr || bodyB == nullptr || !(frequency > 0.0f))
        return;
    // Two bodies of mass 2 have a reduced mass of 1, so 1 Hz and a ratio of 0.5 give a stiffness
    // of about 39.5 and a damping of about 6.28. Later mass changes need a new call.
    b2LinearStiffness(stiffness, damping, frequency, dampingRatio, bodyA, bodyB);
}

void AngularSpring(float frequency, float dampingRatio, const b2Body* bodyA, const b2Body* bodyB, float& stiffness,
                   float& damping)
{
    stiffness = 0.0f;
    damping = 0.0f;
    if (bodyA == nullptr || bodyB == nullptr || !(frequency > 0.0f))
        return;
    // Works like the linear version, but from the bodies' rotational inertias instead of their
    // masses.
    b2AngularStiffness(stiffness, damping, frequency, dampingRatio, bodyA, bodyB);
}

void ConfigureDistanceJoint(b2Joint& joint, float length, bool rope, float frequency, float dampingRatio)
{
    // The cast is unchecked: the joint must really be a distance joint.
    auto& distance = static_cast<b2DistanceJoint&>(joint);
    float stiffness = 0.0f;
    float damping = 0.0f;
    if (!rope)
        LinearSpring(frequency, dampingRatio, joint.GetBodyA(), joint.GetBodyB(), stiffness, damping);
    distance.SetStiffness(stiffness);
    distance.SetDamping(damping);
    distance.SetLength(length);
    // The minimum never passes the maximum: lower it first, then place both.
    distance.SetMinLength(0.0f);
    if (rope || stiffness > 0.0f)
    {
        distance.SetMaxLength(rope ? length : b2_maxFloat);
        return;
    }
    // Maximum before minimum, since Box2D caps the minimum at the current maximum. Going from
    // length 1 to 5 the other way round would leave the minimum at 1.
    distance.SetMaxLength(length);
    distance.SetMinLength(length);
}
} // namespace Box2DCompat
