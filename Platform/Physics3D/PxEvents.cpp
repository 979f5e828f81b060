// The step's reports: which shape pairs touch after a step, from Bullet's contact manifolds for
// solid pairs and from an exact overlap test for the trigger pairs whose bounds met, diffed
// against the pairs that touched after the step before.
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitMirror.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>

namespace physx
{
namespace
{
// A pair reports at most this many contacts.
constexpr size_t kMaxPairContacts = 64;

struct GatheredPair
{
    TouchState state;
    std::vector<PxContactPairPoint> points;
    bool resting = false; // kept from the last step untested: no report
};

bool IsTriggerShape(const PxShape& shape)
{
    return (shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
}

// Whether Bullet still simulates the actor's object: a sleeping or static object keeps its
// pairs as they were.
bool IsAwakeActor(const PxRigidActor& actor)
{
    if (actor.getType() != PxActorType::eRIGID_DYNAMIC)
        return false;
    const auto& dynamic = static_cast<const PxRigidDynamic&>(actor);
    return !dynamic.isSleeping();
}

PxShape* ChildShapeAt(const btCollisionObject& object, int index)
{
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape == nullptr || !shape->isCompound())
        return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (index < 0 || index >= compound->getNumChildShapes())
        return nullptr;
    return static_cast<PxShape*>(compound->getChildShape(index)->getUserPointer());
}

PxU16 PairEventsFor(PxPairFlags flags, bool wasTouching, bool touching)
{
    PxU16 events = 0;
    if (touching && !wasTouching)
        events |= flags & PxPairFlag::eNOTIFY_TOUCH_FOUND;
    if (touching && wasTouching)
        events |= flags & PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
    if (!touching && wasTouching)
        events |= flags & PxPairFlag::eNOTIFY_TOUCH_LOST;
    return events;
}
} // namespace

bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB)
{
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(&a, &b, &simplex, &penetration);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = poseA;
    input.m_transformB = poseB;
    btPointCollector output;
    detector.getClosestPoints(input, output, nullptr);
    return output.m_hasResult && output.m_distance <= 0.0f;
}

const btCollisionShape* SceneMirror::ChildOf(const PxShape& shape, btTransform& worldPose) const
{
    const PxRigidActor* actor = shape.getActor();
    if (actor == nullptr || actor->m_Mirror == nullptr)
        return nullptr;
    const ActorMirror& mirror = *actor->m_Mirror;
    for (size_t i = 0; i < mirror.children.size(); ++i)
    {
        if (mirror.children[i]->getUserPointer() != &shape)
            continue;
        worldPose = mirror.object->getWorldTransform() * mirror.compound->getChildTransform(static_cast<int>(i));
        return mirror.children[i].get();
    }
    return nullptr;
}

void SceneMirror::ShapesRemoved(const PxRigidActor& actor, const PxShape* onlyShape)
{
    for (auto it = touching.begin(); it != touching.end();)
    {
        const TouchState& state = it->second;
        const bool first = state.first->getActor() == &actor && (onlyShape == nullptr || state.first == onlyShape);
        const bool second = state.second->getActor() == &actor && (onlyShape == nullptr || state.second == onlyShape);
        if (!first && !second)
        {
            ++it;
            continue;
        }
        if ((state.pairFlags & PxPairFlag::eNOTIFY_TOUCH_LOST) != 0)
        {
            // The removed side's actor is gone by the time the report is read.
            PxRigidActor* firstActor = first && onlyShape == nullptr ? nullptr : state.first->getActor();
            PxRigidActor* secondActor = second && onlyShape == nullptr ? nullptr : state.second->getActor();
            if (state.trigger)
            {
                const bool firstIsTrigger = IsTriggerShape(*state.first);
                PxTriggerPair pair;
                pair.triggerShape = firstIsTrigger ? state.first : state.second;
                pair.triggerActor = firstIsTrigger ? firstActor : secondActor;
                pair.otherShape = firstIsTrigger ? state.second : state.first;
                pair.otherActor = firstIsTrigger ? secondActor : firstActor;
                pair.status = PxPairFlag::eNOTIFY_TOUCH_LOST;
                const bool triggerRemoved = firstIsTrigger ? first : second;
                const bool otherRemoved = firstIsTrigger ? second : first;
                pair.flags = static_cast<PxU8>((triggerRemoved ? PxTriggerPairFlag::eREMOVED_SHAPE_TRIGGER : 0) |
                                               (otherRemoved ? PxTriggerPairFlag::eREMOVED_SHAPE_OTHER : 0));
                removed.triggers.push_back(pair);
            }
            else
            {
                RemovedPairs::Contact contact;
                contact.header.actors[0] = firstActor;
                contact.header.actors[1] = secondActor;
                if (onlyShape == nullptr)
                    contact.header.flags = static_cast<PxU16>(
                        (first ? PxContactPairHeaderFlag::eREMOVED_ACTOR_0 : 0) |
                        (second ? PxContactPairHeaderFlag::eREMOVED_ACTOR_1 : 0));
                contact.pair.shapes[0] = state.first;
                contact.pair.shapes[1] = state.second;
                contact.pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
                contact.pair.flags = static_cast<PxU16>((first ? PxContactPairFlag::eREMOVED_SHAPE_0 : 0) |
                                                        (second ? PxContactPairFlag::eREMOVED_SHAPE_1 : 0));
                removed.contacts.push_back(contact);
            }
        }
        it = touching.erase(it);
    }
}

void SceneMirror::GatherEvents(PxSimulationEventCallback* callback)
{
    // Solid pairs: every manifold point within the two shapes' contact offsets.
    std::unordered_map<ShapePairKey, GatheredPair, ShapePairHash> now;
    std::vector<ShapePairKey> order; // first met first, so reports come in a stable order
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        for (int p = 0; p < points; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            PxShape* shape0 = ChildShapeAt(*manifold->getBody0(), point.m_index0);
            PxShape* shape1 = ChildShapeAt(*manifold->getBody1(), point.m_index1);
            if (shape0 == nullptr || shape1 == nullptr || shape0 == shape1)
                continue;
            if (point.getDistance() > shape0->getContactOffset() + shape1->getContactOffset())
                continue;
            const ShapePairKey key = shape0 < shape1 ? ShapePairKey{shape0, shape1} : ShapePairKey{shape1, shape0};
            auto [entry, added] = now.try_emplace(key);
            GatheredPair& pair = entry->second;
            if (added)
            {
                order.push_back(key);
                // A pair touching before keeps its order.
                auto before = touching.find(key);
                pair.state.first = before != touching.end() ? before->second.first : shape0;
                pair.state.second = before != touching.end() ? before->second.second : shape1;
                pair.state.pairFlags = FilterPair(*shape0, *shape1).pairFlags;
            }
            if (pair.points.size() >= kMaxPairContacts)
                continue;
            // Bullet's normal points from body 1 to body 0, as the report's from shape 1 to shape 0.
            const bool swapped = pair.state.first != shape0;
            const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            PxContactPairPoint contact;
            contact.position = FromBullet(swapped ? point.m_positionWorldOnA : point.m_positionWorldOnB);
            contact.separation = point.getDistance();
            contact.normal = FromBullet(normal);
            contact.impulse = FromBullet(normal * point.m_appliedImpulse);
            pair.points.push_back(contact);
        }
    }

    // Trigger pairs: the candidates of the step, each tested exactly once.
    std::sort(triggerCandidates.begin(), triggerCandidates.end(), [](const ShapePairKey& x, const ShapePairKey& y)
              { return std::less<const PxShape*>()(x.a, y.a) || (x.a == y.a && std::less<const PxShape*>()(x.b, y.b)); });
    triggerCandidates.erase(std::unique(triggerCandidates.begin(), triggerCandidates.end()), triggerCandidates.end());
    for (const ShapePairKey& key : triggerCandidates)
    {
        btTransform poseA, poseB;
        const btCollisionShape* a = ChildOf(*key.a, poseA);
        const btCollisionShape* b = ChildOf(*key.b, poseB);
        if (a == nullptr || b == nullptr || !a->isConvex() || !b->isConvex())
            continue;
        if (!ConvexOverlap(*static_cast<const btConvexShape*>(a), poseA, *static_cast<const btConvexShape*>(b), poseB))
            continue;
        auto* shapeA = const_cast<PxShape*>(key.a);
        auto* shapeB = const_cast<PxShape*>(key.b);
        GatheredPair& pair = now[key];
        order.push_back(key);
        pair.state.trigger = true;
        pair.state.first = IsTriggerShape(*shapeA) ? shapeA : shapeB;
        pair.state.second = IsTriggerShape(*shapeA) ? shapeB : shapeA;
        pair.state.pairFlags = FilterPair(*shapeA, *shapeB).pairFlags;
    }

    // Pairs of actors that are both asleep or static are not tested by Bullet (their manifolds
    // are kept as they were): they stay touching, without reports, until one side wakes.
    for (const auto& [key, state] : touching)
    {
        if (IsAwakeActor(*state.first->getActor()) || IsAwakeActor(*state.second->getActor()))
            continue;
        auto [entry, added] = now.try_emplace(key);
        if (added)
            order.push_back(key);
        entry->second.state = state;
        entry->second.resting = true;
    }

    RemovedPairs gone = std::move(removed);
    removed = RemovedPairs();
    std::vector<PxTriggerPair> triggers = std::move(gone.triggers);
    std::vector<RemovedPairs::Contact> contacts = std::move(gone.contacts);
    std::vector<std::vector<PxContactPairPoint>> contactPoints(contacts.size());

    const auto reportContact = [&](const TouchState& state, PxU16 events, std::vector<PxContactPairPoint> points)
    {
        RemovedPairs::Contact contact;
        contact.header.actors[0] = state.first->getActor();
        contact.header.actors[1] = state.second->getActor();
        contact.pair.shapes[0] = state.first;
        contact.pair.shapes[1] = state.second;
        contact.pair.events = events;
        if ((state.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS) != 0 && !points.empty())
            contact.pair.flags |= PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
        else
            points.clear();
        contacts.push_back(contact);
        contactPoints.push_back(std::move(points));
    };
    const auto reportTrigger = [&](const TouchState& state, PxU16 status)
    {
        PxTriggerPair pair;
        pair.triggerShape = state.first;
        pair.triggerActor = state.first->getActor();
        pair.otherShape = state.second;
        pair.otherActor = state.second->getActor();
        pair.status = status;
        triggers.push_back(pair);
    };

    // Lost pairs first, in the order they were found; then the pairs touching now.
    std::vector<std::pair<ShapePairKey, TouchState>> lost;
    for (const auto& [key, state] : touching)
    {
        auto found = now.find(key);
        if (found == now.end() || found->second.state.trigger != state.trigger)
            lost.emplace_back(key, state);
    }
    std::sort(lost.begin(), lost.end(), [](const auto& x, const auto& y)
              { return std::less<const PxShape*>()(x.first.a, y.first.a) ||
                       (x.first.a == y.first.a && std::less<const PxShape*>()(x.first.b, y.first.b)); });
    for (const auto& [key, state] : lost)
    {
        const PxU16 events = PairEventsFor(state.pairFlags, true, false);
        if (events == 0)
            continue;
        if (state.trigger)
            reportTrigger(state, events);
        else
            reportContact(state, events, {});
    }
    std::unordered_map<ShapePairKey, TouchState, ShapePairHash> next;
    for (const ShapePairKey& key : order)
    {
        auto entry = now.find(key);
        if (entry == now.end() || next.count(key) != 0)
            continue;
        GatheredPair& pair = entry->second;
        next.emplace(key, pair.state);
        if (pair.resting)
            continue;
        auto before = touching.find(key);
        const bool wasTouching = before != touching.end() && before->second.trigger == pair.state.trigger;
        if (pair.state.trigger)
        {
            // Triggers report only their touch being found or lost.
            if (!wasTouching && (pair.state.pairFlags & PxPairFlag::eNOTIFY_TOUCH_FOUND) != 0)
                reportTrigger(pair.state, PxPairFlag::eNOTIFY_TOUCH_FOUND);
            continue;
        }
        const PxU16 events = PairEventsFor(pair.state.pairFlags, wasTouching, true);
        if (events != 0)
            reportContact(pair.state, events, std::move(pair.points));
    }
    touching = std::move(next);

    if (callback == nullptr)
        return;
    if (!triggers.empty())
        callback->onTrigger(triggers.data(), static_cast<PxU32>(triggers.size()));
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        contacts[i].pair.contactPoints = contactPoints[i].data();
        contacts[i].pair.contactCount = static_cast<PxU32>(contactPoints[i].size());
        callback->onContact(contacts[i].header, &contacts[i].pair, 1);
    }
}
} // namespace physx
