/*
 * Turns Box2D contact callbacks into enter, stay and exit messages for scripts. During a step,
 * begin and end calls update one record per collider pair in m_Contacts, and the pre-solve call
 * refreshes its points, normal and velocity. After the step, ReportCollisions copies each record
 * with something to tell into m_ReportList, advances or erases the original, and only then runs
 * script callbacks on the copies. Colliders and bodies that are rebuilt or destroyed go through
 * both containers, since either may still hold pointers to them.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include "Platform/ManagedRuntime/EngineCollision2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DState.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <box2d/box2d.h>

namespace
{
// Null when the fixture carries no collider; callers test for that before using the result as part
// of a key.
Collider2D* ColliderOf(const b2Fixture* fixture)
{
    return static_cast<Collider2D*>(Box2DCompat::GetUserData(*fixture));
}

bool IsLive(const Collider2D& collider)
{
    // The game object pointer is tested first because the checks after it dereference the object.
    return collider.GetGameObjectPtr() != nullptr && collider.GetGameObject().IsActive() && collider.GetEnabled();
}

// A collider without a rigid body, or whose rigid body has no Box2D body, is measured against the
// static ground body, so velocity code needs no null case. The world's ground body must exist by
// then.
b2Body& BodyOf(Rigidbody2D* rigidbody)
{
    if (rigidbody != nullptr && rigidbody->GetBody() != nullptr)
        return *rigidbody->GetBody();
    return *GetPhysicsGroundBody2D();
}

// kRebuilt does not count as touching: until the rebuilt fixtures begin contact again, the pair
// reads as apart.
bool IsTouchingState(int state)
{
    return state == Collision2D::kBegan || state == Collision2D::kTouching;
}

// A missing body counts as not awake, so a sleeping body resting on a collider without one sends
// no stay messages.
bool IsAwake(const Rigidbody2D* rigidbody)
{
    return rigidbody != nullptr && rigidbody->GetBody() != nullptr && rigidbody->GetBody()->IsAwake();
}

} // namespace

// The record stores the normal from A to B and B's velocity minus A's. Delivering to A sets
// m_Flipped, which picks B's body and collider and negates both vectors. If A moves at (3, 0) into
// a still B, the record holds (-3, 0): A sees (3, 0), its own velocity minus B's, and B sees (-3,
// 0).
Collision2DSide GetCollision2DSide(const Collision2D& record)
{
    Collision2DSide side;
    const float sign = record.m_Flipped ? -1.0f : 1.0f;
    side.rigidbody = record.m_Flipped ? record.m_OtherRigidbody : record.m_Rigidbody;
    side.collider = record.m_Flipped ? record.m_OtherCollider : record.m_Collider;
    side.contactCollider = side.collider;
    side.contactOtherCollider = record.m_Flipped ? record.m_Collider : record.m_OtherCollider;
    side.contactCount = record.m_ContactCount;
    for (int i = 0; i < record.m_ContactCount && i < 2; ++i)
        side.points[i] = ToVector2f(record.m_WorldManifold.points[i]);
    side.normal = ToVector2f(record.m_WorldManifold.normal) * sign;
    side.relativeVelocity = record.m_RelativeVelocity * sign;
    side.enabled = record.m_Enabled;
    return side;
}

MonoObject* ConvertCollision2DToScripting(const Collision2D* record)
{
    if (record == nullptr)
        return nullptr;
    const Collision2DSide side = GetCollision2DSide(*record);
    const auto script = [](const Vector2f& v) { return OrvaneEngine::Layout::Vector2{v.x, v.y}; };
    const auto idOf = [](const Collider2D* collider) { return collider != nullptr ? collider->GetInstanceID() : 0; };
    ScriptRef<OrvaneEngine::Collision2D> result = Scripting::New<OrvaneEngine::Collision2D>();
    result->m_Rigidbody = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(side.rigidbody));
    result->m_Collider = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(side.collider));
    // A manifold holds at most two points; a larger count is never read past them.
    const int count = side.contactCount < 0 ? 0 : (side.contactCount > 2 ? 2 : side.contactCount);
    result->m_Contacts.resize(static_cast<size_t>(count));
    // The contacts share one normal and one pair of instance IDs; only the point differs.
    for (int i = 0; i < count; ++i)
    {
        OrvaneEngine::ContactPoint2D& point = result->m_Contacts[static_cast<size_t>(i)];
        point.m_Point = script(side.points[i]);
        point.m_Normal = script(side.normal);
        point.m_ColliderInstanceID = idOf(side.contactCollider);
        point.m_OtherColliderInstanceID = idOf(side.contactOtherCollider);
    }
    result->m_RelativeVelocity = script(side.relativeVelocity);
    result->m_Enabled = side.enabled ? 1 : 0;
    return mono_orvane_object_register_new(result.Get());
}

CollisionListener2D::CollisionListener2D() : m_ReportList(kMemPhysics2D)
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase, so both are set here, ahead of any callback.
    InitializeColliderPairMap(m_Contacts);
}

// ---- Box2D's callbacks, inside the step ----

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    // Each collider's effector sees the contact first.
    Effector2D::BeginContact(contact);
    // IsEnabled is read after the effectors have run, so a contact they disable is recorded as
    // disabled from the start.
    RecordBegin(contact->GetFixtureA(), contact->GetFixtureB(), contact->IsEnabled());
}

void CollisionListener2D::RecordBegin(b2Fixture* fixtureA, b2Fixture* fixtureB, bool enabled)
{
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    // Two fixtures of one collider make no pair, and MakeColliderPair requires distinct non-null
    // colliders.
    if (a == nullptr || b == nullptr || a == b)
        return;
    const ColliderPair key = MakeColliderPair(a, b);
    auto found = m_Contacts.find(key);
    bool continues = false;
    if (found != m_Contacts.end())
    {
        found->second.m_Enabled = enabled;
        if (IsTouchingState(found->second.m_State))
        {
            // Another fixture pair of colliders already touching only raises the count. RecordEnd
            // lowers it again, so a box pair touching through two fixture pairs goes 1, 2, 1, 0
            // and ends once.
            ++found->second.m_TouchingContacts;
            return;
        }
        continues = found->second.m_State == Collision2D::kRebuilt;
    }
    else
    {
        found = m_Contacts.insert(std::make_pair(key, Collision2D())).first;
    }
    Collision2D& record = found->second;
    // Read before the record is reset below. A rebuilt pair keeps whether its enter was already
    // reported, which RecordEnd needs to choose between a plain exit and enter plus exit.
    const bool reported = continues && record.m_Reported;
    // Starting from a blank record keeps points, normal and velocity of an earlier touch from
    // leaking into this one.
    record = Collision2D();
    record.m_Rigidbody = a->GetAttachedRigidbody(false);
    record.m_OtherRigidbody = b->GetAttachedRigidbody(false);
    record.m_Collider = a;
    record.m_OtherCollider = b;
    record.m_Reported = reported;
    record.m_Enabled = enabled;
    record.m_TouchingContacts = 1;
    // A pair that touches again after a rebuild resumes as stay; every other pair reaching this
    // point starts with an enter.
    record.m_State = continues ? Collision2D::kTouching : Collision2D::kBegan;
    record.m_Trigger = fixtureA->IsSensor() || fixtureB->IsSensor();
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    // A contact an effector disabled stays so while it touches; its effectors are not asked.
    const bool effectorDisabled = Box2DCompat::HasEffectorDisable(*contact);
    // Box2D enables a contact again each time it updates it, so the effector's disable has to be
    // repeated in every step.
    if (effectorDisabled)
        contact->SetEnabled(false);
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b)
        return;
    auto found = m_Contacts.find(MakeColliderPair(a, b));
    if (found == m_Contacts.end())
        return;
    if (!effectorDisabled)
        Effector2D::PreSolveContact(contact);
    Collision2D& record = found->second;
    // Written for every fixture pair that is solved, so with several pairs the last one decides
    // the value for the whole record.
    record.m_Enabled = contact->IsEnabled();
    if (record.m_State != Collision2D::kBegan && record.m_State != Collision2D::kTouching &&
        record.m_State != Collision2D::kRebuilt)
        return;
    const b2Fixture* fixtureA = contact->GetFixtureA();
    const b2Fixture* fixtureB = contact->GetFixtureB();
    record.m_ContactCount = contact->GetManifold()->pointCount;
    record.m_WorldManifold.Initialize(contact->GetManifold(), fixtureA->GetBody()->GetTransform(),
                                      fixtureA->GetShape()->m_radius, fixtureB->GetBody()->GetTransform(),
                                      fixtureB->GetShape()->m_radius);
    // The relative velocity is taken at the first manifold point only, and includes the spin of
    // both bodies at that point.
    const b2Vec2 point = record.m_WorldManifold.points[0];
    const b2Vec2 velocity = BodyOf(b->GetAttachedRigidbody(false)).GetLinearVelocityFromWorldPoint(point) -
                            BodyOf(a->GetAttachedRigidbody(false)).GetLinearVelocityFromWorldPoint(point);
    record.m_RelativeVelocity = ToVector2f(velocity);
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Effector2D::EndContact(contact);
    // The effector's disable lasts for one touch: clearing it here lets the next touch of the same
    // contact be judged afresh.
    Box2DCompat::ClearEffectorDisable(*contact);
    contact->SetEnabled(true);
    RecordEnd(contact->GetFixtureA(), contact->GetFixtureB());
}

void CollisionListener2D::RecordEnd(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    Collider2D* a = ColliderOf(fixtureA);
    Collider2D* b = ColliderOf(fixtureB);
    if (a == nullptr || b == nullptr || a == b)
        return;
    auto found = m_Contacts.find(MakeColliderPair(a, b));
    // Records a rigid body's clean-up erased before its body went.
    if (found == m_Contacts.end())
        return;
    Collision2D& record = found->second;
    // Other fixture pairs of the same two colliders still touch, so the collider pair has not
    // ended.
    if (--record.m_TouchingContacts > 0)
        return;
    // A pair that parts because one side was deactivated, disabled or lost its game object is
    // dropped without an exit message.
    if (!IsLive(*a) || !IsLive(*b))
    {
        record.m_State = Collision2D::kRemoved;
        return;
    }
    // A rebuild destroys the old fixtures, which ends their contacts. Leaving kRebuilt in place
    // lets RecordBegin continue the pair when the new fixtures touch.
    if (record.m_State == Collision2D::kRemoved || record.m_State == Collision2D::kRebuilt)
        return;
    // A touch that began and ended before any report still owes its enter, so both messages are
    // kept for the next one.
    record.m_State = record.m_Reported ? Collision2D::kEnded : Collision2D::kBeganAndEnded;
}

// ---- After the step ----

namespace
{
// Any state but kBegan and kEnded selects the stay message, so ReportCollisions puts a record into
// one of those two before queueing an enter or exit.
const MessageIdentifier& MessageOf(const Collision2D& record)
{
    if (record.m_State == Collision2D::kBegan)
        return record.m_Trigger ? kTriggerEnter2D : kCollisionEnter2D;
    if (record.m_State == Collision2D::kEnded)
        return record.m_Trigger ? kTriggerExit2D : kCollisionExit2D;
    return record.m_Trigger ? kTriggerStay2D : kCollisionStay2D;
}

// The components a record's message goes to, in delivery order: each body, and each collider
// not on its body's own object (that object hears it through the body); null where none.
void TargetsOf(const Collision2D& record, Orvane::Component* (&targets)[4])
{
    // With no body the collider is always a target of its own. A collider on a child of its body's
    // object gives two targets, the body's object and the child.
    const auto onOwnObject = [](const Rigidbody2D* body, const Collider2D* collider)
    { return body != nullptr && body->GetGameObjectPtr() == collider->GetGameObjectPtr(); };
    targets[0] = record.m_Rigidbody;
    targets[1] = onOwnObject(record.m_Rigidbody, record.m_Collider) ? nullptr : record.m_Collider;
    targets[2] = record.m_OtherRigidbody;
    targets[3] = onOwnObject(record.m_OtherRigidbody, record.m_OtherCollider) ? nullptr : record.m_OtherCollider;
}

// Whether delivering the record as it stands would call anything.
bool HasReceiver(const Collision2D& record)
{
    Orvane::Component* targets[4];
    TargetsOf(record, targets);
    const MessageIdentifier& message = MessageOf(record);
    for (Orvane::Component* component : targets)
    {
        if (component != nullptr && component->GetGameObjectPtr() != nullptr &&
            component->GetGameObject().HasMessageReceiver(message))
            return true;
    }
    return false;
}
} // namespace

void CollisionListener2D::ReportCollisions()
{
    // A message nobody receives is not copied into the report: in a world without listeners the
    // copies were most of the report's memory traffic. That is only sound until the first
    // message somebody does receive is queued: from its delivery on, callbacks may add
    // receivers, so every later message is queued as it stands.
    bool receiverQueued = false;
    const auto queue = [this, &receiverQueued](const Collision2D& record)
    {
        if (!receiverQueued && !HasReceiver(record))
            return;
        receiverQueued = true;
        m_ReportList.push_back(record);
    };
    // The iterator moves on before the switch because the current entry may be erased.
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        auto current = it++;
        Collision2D& record = current->second;
        switch (record.m_State)
        {
        case Collision2D::kBeganAndEnded:
            // The queued copy keeps the state it had when pushed, so this record goes out twice:
            // once as kBegan, then as kEnded after falling through.
            record.m_State = Collision2D::kBegan;
            queue(record);
            [[fallthrough]];
        case Collision2D::kRebuilt:
            // Still kRebuilt at report time means no new fixture touched again, so the rebuild
            // becomes a real exit.
            record.m_State = Collision2D::kEnded;
            [[fallthrough]];
        case Collision2D::kEnded:
            queue(record);
            [[fallthrough]];
        case Collision2D::kRemoved:
            m_Contacts.erase(current);
            break;
        case Collision2D::kBegan:
            record.m_Reported = true;
            queue(record);
            // Changed only after the copy is queued, since the copy's state selects enter. From
            // the next report on, the pair sends stay.
            record.m_State = Collision2D::kTouching;
            break;
        case Collision2D::kTouching:
            record.m_Reported = true;
            // Stay messages pause while neither body is awake; the record itself remains, so the
            // touch queries still answer true.
            if (IsAwake(record.m_Rigidbody) || IsAwake(record.m_OtherRigidbody))
                queue(record);
            break;
        default:
            break;
        }
    }
    // By index: callbacks may change the records' states, never the list's length.
    for (size_t i = 0; i < m_ReportList.size(); ++i)
        Deliver(m_ReportList[i]);
    m_ReportList.clear();
}

void CollisionListener2D::Deliver(Collision2D& record)
{
    // Chosen once, before any callback, because a callback can change this record's state and the
    // remaining targets must still get the same message.
    const MessageIdentifier* message = &MessageOf(record);
    Orvane::Component* targets[4];
    TargetsOf(record, targets);
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    for (int target = 0; target < 4; ++target)
    {
        Orvane::Component* component = targets[target];
        if (component == nullptr || component->GetGameObjectPtr() == nullptr)
            continue;
        // Targets 0 and 1 belong to the record's first collider, 2 and 3 to the other. Triggers
        // receive just the opposite collider, while collisions receive the record.
        const bool firstSide = target < 2;
        MessageData data;
        if (record.m_Trigger)
        {
            data.SetObject(firstSide ? record.m_OtherCollider : record.m_Collider, Collider2D::kClassID);
        }
        else
        {
            // Set for each target right before sending, because the message carries a pointer to
            // this shared record and the receiver's view is derived from the flag.
            record.m_Flipped = firstSide;
            data.type = MessageIdentifier::kCollision2D;
            data.data = reinterpret_cast<intptr_t>(&record);
        }
        component->GetGameObject().SendMessageAny(*message, data);
        // With the setting on, a callback that rebuilds or removes one of the colliders ends
        // delivery of this record to its later targets.
        if (changeStops && (record.m_State == Collision2D::kRemoved || record.m_State == Collision2D::kRebuilt))
            break;
    }
}

// ---- Calls from colliders and bodies ----

void CollisionListener2D::SetColliderCollisions(Collider2D* collider, int mode)
{
    for (auto& entry : m_Contacts)
    {
        // A record already marked kRemoved stays so; a later rebuild must not bring it back as
        // kRebuilt and produce an exit.
        if ((entry.first.first == collider || entry.first.second == collider) &&
            entry.second.m_State != Collision2D::kRemoved)
            entry.second.m_State = mode;
    }
    // Queued copies are marked whatever the mode, and never erased: this can run inside a callback
    // while ReportCollisions is walking the list by index.
    for (Collision2D& record : m_ReportList)
    {
        if (record.m_Collider == collider || record.m_OtherCollider == collider)
            record.m_State = Collision2D::kRemoved;
    }
}

void CollisionListener2D::DestroyColliderCollisions(Collider2D* collider)
{
    // Here the entries are erased at once rather than marked, because both key and record point at
    // the collider. RecordEnd then finds nothing for its contacts and returns.
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        auto current = it++;
        if (current->first.first == collider || current->first.second == collider)
            m_Contacts.erase(current);
    }
    for (Collision2D& record : m_ReportList)
    {
        if (record.m_Collider == collider || record.m_OtherCollider == collider)
            record.m_State = Collision2D::kRemoved;
    }
}

// The pair key holds colliders only, so the match uses the bodies stored when the touch began. The
// body must not be null, or each record with a side lacking a rigid body would match.
void CollisionListener2D::DestroyRigidbodyCollisions(Rigidbody2D* body)
{
    for (auto it = m_Contacts.begin(); it != m_Contacts.end();)
    {
        auto current = it++;
        if (current->second.m_Rigidbody == body || current->second.m_OtherRigidbody == body)
            m_Contacts.erase(current);
    }
    for (Collision2D& record : m_ReportList)
    {
        if (record.m_Rigidbody == body || record.m_OtherRigidbody == body)
            record.m_State = Collision2D::kRemoved;
    }
}

bool CollisionListener2D::IsTouching(Collider2D* a, Collider2D* b) const
{
    if (a == b || a == nullptr || b == nullptr)
        return false;
    const auto found = m_Contacts.find(MakeColliderPair(a, b));
    // A pair whose contact an effector disabled does not count as touching, nor does one that has
    // ended but is not yet reported.
    return found != m_Contacts.end() && found->second.m_Enabled && IsTouchingState(found->second.m_State);
}

bool CollisionListener2D::IsTouchingLayers(Collider2D* collider, int mask) const
{
    // Walks every record in the world, so the cost grows with the number of touching pairs, not
    // with those of this collider.
    for (const auto& entry : m_Contacts)
    {
        const Collision2D& record = entry.second;
        if (!record.m_Enabled || !IsTouchingState(record.m_State))
            continue;
        const Collider2D* other = nullptr;
        if (entry.first.first == collider)
            other = entry.first.second;
        else if (entry.first.second == collider)
            other = entry.first.first;
        if (other == nullptr || other->GetGameObjectPtr() == nullptr)
            continue;
        // Bit n of the mask stands for layer n: a collider on layer 8 is accepted when the mask
        // contains 256.
        if ((mask & (1 << other->GetGameObject().GetLayer())) != 0)
            return true;
    }
    return false;
}

const Collision2D* CollisionListener2D::FindRecord(Collider2D* a, Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    const auto found = m_Contacts.find(MakeColliderPair(a, b));
    // The record is returned in whatever state it is, even kRemoved. The pointer lasts only until
    // the map next changes, as an insert may move its entries.
    return found != m_Contacts.end() ? &found->second : nullptr;
}
