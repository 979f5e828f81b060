// The physics manager's reports: the scene's trigger, contact and joint-break callbacks only
// record, inside fetchResults; after the poses are written back the records become engine
// messages in a fixed order. Overlapping trigger pairs are remembered between steps for the
// stay messages; pairs without stay receivers wait in the enter cache until some appear.
#include "Platform/Physics3D/PxJoint.h"
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <functional>

using namespace physx;

namespace PhysicsReportsDetail
{
namespace
{
// A script with OnTriggerStay sets this supported-message bit on its game object.
constexpr int kSupportsTriggerStay = 0x200;
// A pair reaches its record with at most this many contacts.
constexpr PxU32 kMaxRecordedContacts = 16;
// The low two bits mark a deleted side in trigger pairs, contact pairs and contact headers alike:
// 1 for the first shape or actor, 2 for the second. Testing against 3 therefore catches either one
// or both.
constexpr PxU16 kRemovedFlags = 3;

Vector3f ReportVector(const PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Collider* ReportColliderOf(const PxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

Rigidbody* ReportBodyOf(const PxRigidActor* actor)
{
    // The type test comes before the cast because userData is read as a Rigidbody only on dynamic
    // actors. Any other actor gives null, and ProcessContacts then addresses the collider's own
    // object instead.
    return actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC ? static_cast<Rigidbody*>(actor->userData)
                                                                              : nullptr;
}

PxVec3 ReportVelocityOf(const PxRigidActor* actor)
{
    return actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC
               ? static_cast<const PxRigidDynamic*>(actor)->getLinearVelocity()
               : PxVec3();
}

Orvane::GameObject& BodyOrColliderObject(Collider& collider)
{
    // Asks the collider for its body at the time of the call, so a collider without one is
    // represented by its own game object.
    Rigidbody* body = collider.GetRigidbody();
    return body != nullptr ? body->GetGameObject() : collider.GetGameObject();
}

bool HasStayReceivers(Orvane::GameObject& go)
{
    return (go.GetSupportedMessages() & kSupportsTriggerStay) != 0;
}

// Flags a live entry and queues its key; entries are never erased while maps are walked.
bool FlagForErase(PhysicsManager::TriggerStayStates& map, std::vector<PhysicsManager::ShapePair>& queue,
                  const PhysicsManager::ShapePair& key, PhysicsManager::TriggerStayState* taken = nullptr)
{
    // Succeeds once per live entry: a second call for the same key finds erasePending set and
    // returns false, so the key is not queued twice. onTrigger relies on this result to drop
    // repeated reports of a removed pair.
    auto found = map.find(key);
    if (found == map.end() || found->second.erasePending != 0)
        return false;
    // Copied before the flag is set, and left untouched when the call fails, so the caller must
    // check the result before reading it.
    if (taken != nullptr)
        *taken = found->second;
    found->second.erasePending = 1;
    queue.push_back(key);
    return true;
}

void FlagMatching(PhysicsManager::TriggerStayStates& map, std::vector<PhysicsManager::ShapePair>& queue,
                  const std::function<bool(const PhysicsManager::TriggerStayState&)>& matches)
{
    // Only the flag and the queue change here, never the map's structure, so this may run from a
    // message handler while ProcessTriggerStays is walking the same map.
    for (auto& [key, state] : map)
    {
        if (state.erasePending != 0 || !matches(state))
            continue;
        state.erasePending = 1;
        queue.push_back(key);
    }
}

void EraseQueued(PhysicsManager::TriggerStayStates& map, std::vector<PhysicsManager::ShapePair>& queue)
{
    for (const PhysicsManager::ShapePair& key : queue)
    {
        auto found = map.find(key);
        // The flag is tested again because a queued pair may have come back. If (A, B) is lost and
        // then found before the erase, ProcessTriggerEnterExits stores a fresh state with
        // erasePending 0, and the old key in the queue must not remove it. A key queued twice is
        // harmless too, since the second lookup finds nothing.
        if (found != map.end() && found->second.erasePending != 0)
            map.erase(found);
    }
    queue.clear();
}

void SendCollider(Orvane::GameObject& go, const MessageIdentifier& message, Collider* parameter)
{
    MessageData data;
    data.SetObject(parameter, Collider::kClassID);
    go.SendMessageAny(message, data);
}

// Immediate destruction is off while reports are delivered; it is restored on every way out.
struct DeferredDestruction
{
    // The member initializer runs before the constructor body, so this holds the setting from
    // before the switch. Restoring that value rather than plain false keeps nested use correct.
    bool previous = GetDisableImmediateDestruction();
    DeferredDestruction() { SetDisableImmediateDestruction(true); }
    ~DeferredDestruction() { SetDisableImmediateDestruction(previous); }
    // Not copyable, since a copy's destructor would restore the setting early, while reports are
    // still being delivered.
    DeferredDestruction(const DeferredDestruction&) = delete;
    DeferredDestruction& operator=(const DeferredDestruction&) = delete;
};
} // namespace
} // namespace PhysicsReportsDetail
using namespace PhysicsReportsDetail;

bool PhysicsManager::ShapePair::operator<(const ShapePair& other) const
{
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // comparison does not promise. The pair is ordered: (A, B) and (B, A) are different keys, with
    // the trigger's shape first.
    const std::less<const PxShape*> less;
    if (first != other.first)
        return less(first, other.first);
    return less(second, other.second);
}

// ---- Recording, inside fetchResults ----

void PhysicsManager::onTrigger(PxTriggerPair* pairs, PxU32 count)
{
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxTriggerPair& pair = pairs[i];
        RecordedTrigger record{pair.status, nullptr, nullptr};
        if ((pair.flags & kRemovedFlags) == 0)
        {
            // The colliders are looked up now, while both shapes exist; delivery later works from
            // the colliders alone.
            record.trigger = ReportColliderOf(pair.triggerShape);
            record.other = ReportColliderOf(pair.otherShape);
        }
        else
        {
            // A removed shape is a key only: the colliders come from the maps' live entries.
            const ShapePair key{pair.triggerShape, pair.otherShape};
            TriggerStayState taken;
            bool found = false;
            // Both maps are tried even after the first succeeds, because
            // AddToTriggerStayStatesIfRequired copies entries and a pair can be in both. Stopping
            // early would leave a live entry keyed by a deleted shape.
            if (FlagForErase(m_TriggerStayStates, m_TriggerStayErase, key, &taken))
                found = true;
            if (FlagForErase(m_TriggerEnterCache, m_TriggerEnterErase, key, &taken))
                found = true;
            // No live entry means there are no colliders to name, or that the pair's loss was
            // already handled, so nothing is recorded.
            if (!found)
                continue;
            record.trigger = taken.trigger;
            record.other = taken.other;
        }
        m_RecordedTriggers.push_back(record);
    }
}

void PhysicsManager::onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count)
{
    // With either actor deleted the whole batch is dropped, since its actors and shapes are
    // dereferenced below. A single deleted shape drops just its own pair.
    if ((header.flags & kRemovedFlags) != 0 || count == 0)
        return;
    PxContactPairPoint points[kMaxRecordedContacts];
    for (PxU32 i = 0; i < count; ++i)
    {
        const PxContactPair& pair = pairs[i];
        if ((pair.flags & kRemovedFlags) != 0)
            continue;
        // The reference stays valid for this iteration only: the next emplace_back may move the
        // records.
        Collision& record = m_RecordedContacts.emplace_back();
        record.status = pair.events;
        for (int side = 0; side < 2; ++side)
        {
            record.rigidbodies[side] = ReportBodyOf(header.actors[side]);
            record.colliders[side] = ReportColliderOf(pair.shapes[side]);
        }
        // Returns the number of points written, so a pair with 20 contacts yields 16 here, and the
        // summed impulse covers those 16 alone.
        const PxU32 extracted = pair.extractContacts(points, kMaxRecordedContacts);
        const bool impulses = (pair.flags & PxContactPairFlag::eINTERNAL_HAS_IMPULSES) != 0;
        record.contacts.reserve(extracted);
        for (PxU32 c = 0; c < extracted; ++c)
        {
            ContactPoint point;
            point.collider[0] = record.colliders[0];
            point.collider[1] = record.colliders[1];
            point.point = ReportVector(points[c].position);
            point.normal = ReportVector(points[c].normal);
            record.contacts.push_back(point);
            if (impulses)
                record.impulse += ReportVector(points[c].impulse);
        }
        // Velocity of side 0 minus that of side 1, read at the time of the callback.
        record.relativeVelocity = ReportVector(ReportVelocityOf(header.actors[0])) - ReportVector(ReportVelocityOf(header.actors[1]));
    }
}

void PhysicsManager::onConstraintBreak(PxConstraintInfo* constraints, PxU32 count)
{
    for (PxU32 i = 0; i < count; ++i)
    {
        if (constraints[i].type != PxConstraintExtIDs::eJOINT || constraints[i].externalReference == nullptr)
            continue;
        const auto* joint = static_cast<const PxJoint*>(constraints[i].externalReference);
        auto* component = static_cast<Object*>(joint->userData);
        if (component == nullptr || InstanceIDToObject(component->GetInstanceID()) != component)
            continue;
        PxVec3 linear, angular;
        joint->getConstraintForce(linear, angular);
        // The instance ID is stored instead of the pointer, because earlier messages may destroy
        // the component before its break is delivered. The force is the length of the linear part
        // alone: (3, 4, 0) gives 5 whatever the torque.
        m_RecordedJointBreaks.push_back({component->GetInstanceID(), Magnitude(ReportVector(linear))});
    }
}

// ---- Delivery, after the write-back ----

void PhysicsManager::ProcessRecordedReports()
{
    // The order of the passes matters. Enters and exits update the maps first, so a pair found in
    // this step can get its stay message in the same step and a lost one gets none. Joint breaks
    // come last because they briefly allow immediate destruction, and by then the raw pointers in
    // the trigger and contact records have been used.
    DeferredDestruction deferred;
    ProcessTriggerEnterExits();
    ProcessTriggerStays();
    ProcessContacts();
    ProcessJointBreaks();
}

void SendTriggerEvent(Collider* a, Collider* b, const MessageIdentifier& message)
{
    Orvane::GameObject& aObject = a->GetGameObject();
    Rigidbody* aBody = a->GetRigidbody();
    // The two sides are routed differently. The trigger's own object is told first, then the other
    // collider's body object, or its own object if it has no body. For a plain trigger T touched
    // by collider C on a child of body B, T receives C and B receives T's collider, while C's
    // object hears nothing unless C is itself a trigger. The inequality tests keep an object that
    // also holds the body from being told twice for the same collider.
    Orvane::GameObject& bTarget = BodyOrColliderObject(*b);
    Orvane::GameObject& bObject = b->GetGameObject();
    SendCollider(aObject, message, b);
    SendCollider(bTarget, message, a);
    if (&bTarget != &bObject && b->GetIsTrigger())
        SendCollider(bObject, message, a);
    if (aBody != nullptr && &aBody->GetGameObject() != &aObject)
        SendCollider(aBody->GetGameObject(), message, b);
}

void PhysicsManager::ProcessTriggerEnterExits()
{
    // Messages may record nothing new (reports only arrive inside fetchResults), so the list is
    // walked by index and emptied at the end.
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        const RecordedTrigger record = m_RecordedTriggers[i];
        // A collider may have lost its shape since the callback, and the key below needs both
        // current shapes.
        if (record.trigger == nullptr || record.other == nullptr || record.trigger->GetShape() == nullptr ||
            record.other->GetShape() == nullptr)
            continue;
        const ShapePair key{record.trigger->GetShape(), record.other->GetShape()};
        if (record.status == PxPairFlag::eNOTIFY_TOUCH_LOST)
        {
            // Flagged before the exit message goes out, so the stay pass skips the pair. Both maps
            // are flagged because the pair may be in both.
            FlagForErase(m_TriggerStayStates, m_TriggerStayErase, key);
            FlagForErase(m_TriggerEnterCache, m_TriggerEnterErase, key);
            SendTriggerEvent(record.trigger, record.other, kExitTrigger);
        }
        else if (record.status == PxPairFlag::eNOTIFY_TOUCH_FOUND)
        {
            // All objects that SendTriggerEvent could address are asked, so one receiver on either
            // side is enough to make it a stay pair.
            const bool stay = HasStayReceivers(record.trigger->GetGameObject()) ||
                              HasStayReceivers(record.other->GetGameObject()) ||
                              HasStayReceivers(BodyOrColliderObject(*record.other)) ||
                              HasStayReceivers(BodyOrColliderObject(*record.trigger));
            TriggerStayStates& map = stay ? m_TriggerStayStates : m_TriggerEnterCache;
            // Stored before the message is sent, so that a handler which removes a collider finds
            // the entry and flags it. Assigning a whole new state also clears a pending erase left
            // by an earlier loss of the same pair.
            map[key] = TriggerStayState{0, record.trigger, record.other};
            SendTriggerEvent(record.trigger, record.other, kEnterTrigger);
        }
    }
    m_RecordedTriggers.clear();
}

void PhysicsManager::ProcessTriggerStays()
{
    for (auto& [key, state] : m_TriggerStayStates)
    {
        if (state.erasePending != 0)
            continue;
        const PxShape* triggerShape = state.trigger->GetShape();
        const PxShape* otherShape = state.other->GetShape();
        // A collider that has rebuilt its shape no longer matches the key, so the entry is stale
        // and is queued instead of reported.
        if (triggerShape != nullptr && otherShape != nullptr && triggerShape == key.first && otherShape == key.second)
            SendTriggerEvent(state.trigger, state.other, kStayTrigger);
        else
        {
            state.erasePending = 1;
            m_TriggerStayErase.push_back(key);
        }
    }
}

void PhysicsManager::ProcessContacts()
{
    struct Event
    {
        uint32_t bit;
        const MessageIdentifier* message;
    };
    // A record's status can hold several bits, and this table fixes the order: enter, then exit,
    // then stay. A touch both found and lost in one step sends enter to both sides before exit to
    // either.
    const Event events[] = {{PxPairFlag::eNOTIFY_TOUCH_FOUND, &kEnterContact},
                            {PxPairFlag::eNOTIFY_TOUCH_LOST, &kExitContact},
                            {PxPairFlag::eNOTIFY_TOUCH_PERSISTS, &kStayContact}};
    // Taken into a local list, so nothing a handler does to the member can move the records while
    // messages hold pointers to them.
    std::vector<Collision> records = std::move(m_RecordedContacts);
    m_RecordedContacts.clear();
    for (Collision& record : records)
    {
        for (const Event& event : events)
        {
            if ((record.status & event.bit) == 0)
                continue;
            for (int side = 0; side < 2; ++side)
            {
                // Both sides are handed the same record, so this must be set again before each
                // send: false for side 0, true for side 1.
                record.flipped = side == 1;
                Orvane::GameObject* target = nullptr;
                if (record.rigidbodies[side] != nullptr)
                    target = &record.rigidbodies[side]->GetGameObject();
                else if (record.colliders[side] != nullptr)
                    target = &record.colliders[side]->GetGameObject();
                if (target == nullptr)
                    continue;
                MessageData data;
                data.type = MessageIdentifier::kCollision;
                // The message carries the address of a local record, which is gone once this
                // method returns; a receiver must not keep it.
                data.data = reinterpret_cast<intptr_t>(&record);
                target->SendMessageAny(*event.message, data);
            }
        }
    }
}

void PhysicsManager::ProcessJointBreaks()
{
    std::vector<RecordedJointBreak> breaks = std::move(m_RecordedJointBreaks);
    m_RecordedJointBreaks.clear();
    for (const RecordedJointBreak& broken : breaks)
    {
        auto* joint = dynamic_cast<Orvane::Component*>(InstanceIDToObject(broken.jointInstanceID));
        // An inactive object gets no message, but its broken joint is still destroyed below.
        if (joint != nullptr && joint->GetGameObjectPtr() != nullptr && joint->GetGameObject().IsActive())
        {
            MessageData data;
            data.SetFloat(broken.breakForce);
            joint->GetGameObject().SendMessageAny(kJointBreak, data);
        }
        // The message may have destroyed it already.
        joint = dynamic_cast<Orvane::Component*>(InstanceIDToObject(broken.jointInstanceID));
        if (joint == nullptr || joint->GetGameObjectPtr() == nullptr)
            continue;
        // Destruction is allowed for this one call and then switched off again for the remaining
        // breaks; the guard in ProcessRecordedReports restores the caller's setting at the end.
        SetDisableImmediateDestruction(false);
        DestroyObjectHighLevel(joint);
        SetDisableImmediateDestruction(true);
    }
}

void PhysicsManager::ExecuteDeferredTriggerErase()
{
    // This is where flagged entries really leave the maps, so it must not run while either map is
    // being walked. Until then they stay in place and are skipped by their flag.
    EraseQueued(m_TriggerStayStates, m_TriggerStayErase);
    EraseQueued(m_TriggerEnterCache, m_TriggerEnterErase);
}

// ---- Maintenance ----

void PhysicsManager::AddToTriggerStayStatesIfRequired(Collider& collider)
{
    // Promotes waiting pairs of this collider to the stay map, without asking whether a receiver
    // exists; that is left to the caller. The cache entry is kept, so the pair is then in both
    // maps.
    for (const auto& [key, state] : m_TriggerEnterCache)
    {
        if (state.erasePending != 0 || state.trigger == nullptr || state.other == nullptr)
            continue;
        if (state.trigger != &collider && state.other != &collider)
            continue;
        // The key is rebuilt from the current shapes, because ProcessTriggerStays compares it with
        // them and drops the entry on a mismatch.
        m_TriggerStayStates[ShapePair{state.trigger->GetShape(), state.other->GetShape()}] =
            TriggerStayState{0, state.trigger, state.other};
    }
}

void PhysicsManager::AddToTriggerStayStatesIfRequired(Rigidbody& body)
{
    for (const auto& [key, state] : m_TriggerEnterCache)
    {
        if (state.erasePending != 0 || state.trigger == nullptr || state.other == nullptr)
            continue;
        if (state.trigger->GetRigidbody() != &body && state.other->GetRigidbody() != &body)
            continue;
        m_TriggerStayStates[ShapePair{state.trigger->GetShape(), state.other->GetShape()}] =
            TriggerStayState{0, state.trigger, state.other};
    }
}

void PhysicsManager::RemoveFromTriggerEnterCacheIfRequired(Collider& collider)
{
    const auto matches = [&](const TriggerStayState& state)
    { return state.trigger == &collider || state.other == &collider; };
    // Entries in both maps are flagged, not erased, so the collider pointers are no longer used by
    // later passes although the entries remain until the deferred erase.
    FlagMatching(m_TriggerEnterCache, m_TriggerEnterErase, matches);
    FlagMatching(m_TriggerStayStates, m_TriggerStayErase, matches);
}

void PhysicsManager::RemoveFromTriggerEnterCacheIfRequired(Rigidbody& body)
{
    const auto matches = [&](const TriggerStayState& state)
    {
        // Matches through each collider's current body, so this has to be called while the
        // colliders still report that body; once they are detached nothing matches.
        return (state.trigger != nullptr && state.trigger->GetRigidbody() == &body) ||
               (state.other != nullptr && state.other->GetRigidbody() == &body);
    };
    FlagMatching(m_TriggerEnterCache, m_TriggerEnterErase, matches);
    FlagMatching(m_TriggerStayStates, m_TriggerStayErase, matches);
}

void PhysicsManager::ClearTriggerStates()
{
    // Unlike the flagging methods this empties the maps at once and sends no exit messages, so it
    // must not be called from a handler while the stay pass is walking its map. The queues go too,
    // as their keys have nothing left to erase.
    m_TriggerStayStates.clear();
    m_TriggerEnterCache.clear();
    m_TriggerStayErase.clear();
    m_TriggerEnterErase.clear();
}
