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
#include <atomic>

namespace physx
{
namespace
{
// A pair reports at most this many contacts.
constexpr size_t kMaxPairContacts = 64;

std::atomic<bool> s_KeepUnchangedTouching{true};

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

// A sleeping dynamic body that loses a touch because the other side leaves the scene.
void WakeAfterLostTouch(PxRigidActor& actor)
{
    if (actor.getType() != PxActorType::eRIGID_DYNAMIC || actor.getScene() == nullptr)
        return;
    auto& dynamic = static_cast<PxRigidDynamic&>(actor);
    if (dynamic.isSleeping() && (dynamic.getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) == 0)
        dynamic.wakeUp();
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

// How many child shapes the object's compound holds (0 when it is not a compound).
int ChildCount(const btCollisionObject& object)
{
    const btCollisionShape* shape = object.getCollisionShape();
    if (shape == nullptr || !shape->isCompound())
        return 0;
    return static_cast<const btCompoundShape*>(shape)->getNumChildShapes();
}

// The shapes of a manifold between two one-shape objects whose actors are both asleep or static;
// false for any other manifold (and for a shape against itself).
bool RestingShapes(const btPersistentManifold& manifold, PxShape*& shape0, PxShape*& shape1)
{
    const btCollisionObject& body0 = *manifold.getBody0();
    const btCollisionObject& body1 = *manifold.getBody1();
    if (ChildCount(body0) != 1 || ChildCount(body1) != 1)
        return false;
    const auto* actor0 = static_cast<const PxRigidActor*>(body0.getUserPointer());
    const auto* actor1 = static_cast<const PxRigidActor*>(body1.getUserPointer());
    if (actor0 == nullptr || actor1 == nullptr || IsAwakeActor(*actor0) || IsAwakeActor(*actor1))
        return false;
    shape0 = ChildShapeAt(body0, 0);
    shape1 = ChildShapeAt(body1, 0);
    return shape0 != nullptr && shape1 != nullptr && shape0 != shape1;
}

// Whether one of the manifold's points between its first children lies within the shapes'
// contact offsets.
bool FirstChildrenTouch(const btPersistentManifold& manifold, const PxShape& shape0, const PxShape& shape1)
{
    const float contactOffset = shape0.getContactOffset() + shape1.getContactOffset();
    for (int p = 0; p < manifold.getNumContacts(); ++p)
    {
        const btManifoldPoint& point = manifold.getContactPoint(p);
        if (point.m_index0 == 0 && point.m_index1 == 0 && point.getDistance() <= contactOffset)
            return true;
    }
    return false;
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
    touching.EraseIf(
        [&](const TouchingPair& touched)
        {
            const TouchState& state = touched.state;
            const bool first = state.first->getActor() == &actor && (onlyShape == nullptr || state.first == onlyShape);
            const bool second =
                state.second->getActor() == &actor && (onlyShape == nullptr || state.second == onlyShape);
            if (!first && !second)
                return false;
            // What rested on the shapes going away is woken, or it would hang asleep where they were
            // (a trigger holds nothing up).
            if (!state.trigger)
                WakeAfterLostTouch(*(first ? state.second : state.first)->getActor());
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
                        contact.header.flags =
                            static_cast<PxU16>((first ? PxContactPairHeaderFlag::eREMOVED_ACTOR_0 : 0) |
                                               (second ? PxContactPairHeaderFlag::eREMOVED_ACTOR_1 : 0));
                    contact.pair.shapes[0] = state.first;
                    contact.pair.shapes[1] = state.second;
                    contact.pair.events = PxPairFlag::eNOTIFY_TOUCH_LOST;
                    contact.pair.flags = static_cast<PxU16>((first ? PxContactPairFlag::eREMOVED_SHAPE_0 : 0) |
                                                            (second ? PxContactPairFlag::eREMOVED_SHAPE_1 : 0));
                    removed.contacts.push_back(contact);
                }
            }
            return true;
        });
}

void kit::SetKeepUnchangedTouching(bool keep)
{
    s_KeepUnchangedTouching.store(keep, std::memory_order_relaxed);
}

// A pile that has gone to sleep is met again every step: each of its manifolds opens the pair
// it held as resting, and the resting pairs carry the rest, in the last fetch's order and with
// its states, which reports nothing. This is the walk over the manifolds the gathering makes,
// reading the same points, without building the pairs again: when the n manifolds that touch are
// the leading n pairs of the last fetch, in order (each opened where the gathering would open
// it), and every other pair rests, the gathering would give the last fetch's pairs back.
bool SceneMirror::TouchingUnchanged() const
{
    if (!s_KeepUnchangedTouching.load(std::memory_order_relaxed) || awakeDynamics != 0 || !triggerCandidates.empty() ||
        !removed.triggers.empty() || !removed.contacts.empty())
        return false;
    size_t next = 0; // the last fetch's pair the next touching manifold must hold
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(m);
        if (manifold.getNumContacts() == 0)
            continue;
        // Bodies of several shapes, objects of no actor and awake actors take the full walk.
        PxShape* shape0 = nullptr;
        PxShape* shape1 = nullptr;
        if (!RestingShapes(manifold, shape0, shape1))
            return false;
        // No point within the offsets opens nothing here: a pair that touched stays among the
        // resting pairs, any other is not touching.
        if (!FirstChildrenTouch(manifold, *shape0, *shape1))
            continue;
        const ShapePairKey key = shape0 < shape1 ? ShapePairKey{shape0, shape1} : ShapePairKey{shape1, shape0};
        // A trigger pair with points would be opened as a solid pair.
        if (next >= touching.Size() || !(touching[next].key == key) || touching[next].state.trigger)
            return false;
        ++next;
    }
    for (size_t i = next; i < touching.Size(); ++i)
    {
        const TouchState& state = touching[i].state;
        if (IsAwakeActor(*state.first->getActor()) || IsAwakeActor(*state.second->getActor()))
            return false;
    }
    return true;
}

void SceneMirror::GatherEvents(PxSimulationEventCallback* callback)
{
    if (TouchingUnchanged())
        return;
    // This step's pairs, first met first; each is linked to its place among the last step's.
    TouchingPairs& now = gathered;
    now.Clear();
    const auto open = [&](const ShapePairKey& key) -> std::pair<size_t, bool>
    {
        const auto [index, added] = now.Add(key);
        if (added)
        {
            TouchingPair& pair = now[index];
            pair.previous = touching.Find(key);
            if (pair.previous != TouchingPair::kNone)
                touching[pair.previous].current = index;
        }
        return {index, added};
    };

    // A pair of actors both asleep or static that touched after the last step stays touching
    // without reports (see the resting pairs below). When its manifold holds its one child pair,
    // the pair is found from the last step's pairs, and only the points up to the first within
    // the contact offsets are read: the pair is opened where the full walk would open it.
    const auto openResting = [&](const btPersistentManifold& manifold) -> bool
    {
        PxShape* shape0 = nullptr;
        PxShape* shape1 = nullptr;
        if (!RestingShapes(manifold, shape0, shape1))
            return false;
        const ShapePairKey key = shape0 < shape1 ? ShapePairKey{shape0, shape1} : ShapePairKey{shape1, shape0};
        const size_t previous = touching.Find(key);
        if (previous == TouchingPair::kNone || touching[previous].state.trigger)
            return false;
        if (FirstChildrenTouch(manifold, *shape0, *shape1))
        {
            TouchingPair& pair = now[open(key).first];
            pair.state = touching[previous].state;
            pair.resting = true;
        }
        // No point touches: the pair is left to the resting pairs, as the full walk leaves it.
        return true;
    };

    // Solid pairs: every manifold point within the two shapes' contact offsets.
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m)
    {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int points = manifold->getNumContacts();
        if (points == 0 || openResting(*manifold))
            continue;
        // A manifold's points nearly always name the same two children: the shapes, their offsets
        // and their pair are looked up again only when the children change.
        int index0 = -1, index1 = -1;
        PxShape* shape0 = nullptr;
        PxShape* shape1 = nullptr;
        float contactOffset = 0.0f;
        size_t pairIndex = TouchingPair::kNone;
        // With one child on each side every point names the same pair (or none): once that pair is
        // open and asks for no points, the manifold's other points can change nothing.
        const bool onePair =
            points > 1 && ChildCount(*manifold->getBody0()) <= 1 && ChildCount(*manifold->getBody1()) <= 1;
        for (int p = 0; p < points; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.m_index0 != index0 || point.m_index1 != index1)
            {
                index0 = point.m_index0;
                index1 = point.m_index1;
                shape0 = ChildShapeAt(*manifold->getBody0(), index0);
                shape1 = ChildShapeAt(*manifold->getBody1(), index1);
                if (shape0 != nullptr && shape1 != nullptr)
                    contactOffset = shape0->getContactOffset() + shape1->getContactOffset();
                pairIndex = TouchingPair::kNone;
            }
            if (shape0 == nullptr || shape1 == nullptr || shape0 == shape1)
                continue;
            if (point.getDistance() > contactOffset)
                continue;
            if (pairIndex == TouchingPair::kNone)
            {
                const ShapePairKey key = shape0 < shape1 ? ShapePairKey{shape0, shape1} : ShapePairKey{shape1, shape0};
                const auto [opened, added] = open(key);
                pairIndex = opened;
                if (added)
                {
                    // A pair touching before keeps its order.
                    TouchingPair& pair = now[pairIndex];
                    const bool before = pair.previous != TouchingPair::kNone;
                    pair.state.first = before ? touching[pair.previous].state.first : shape0;
                    pair.state.second = before ? touching[pair.previous].state.second : shape1;
                    pair.state.pairFlags = FilterPair(*shape0, *shape1).pairFlags;
                }
            }
            TouchingPair& pair = now[pairIndex];
            // Points go only into the reports of pairs that ask for them.
            if ((pair.state.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS) == 0)
            {
                if (onePair)
                    break;
                continue;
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
    std::sort(triggerCandidates.begin(), triggerCandidates.end(),
              [](const ShapePairKey& x, const ShapePairKey& y) {
                  return std::less<const PxShape*>()(x.a, y.a) || (x.a == y.a && std::less<const PxShape*>()(x.b, y.b));
              });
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
        TouchingPair& pair = now[open(key).first];
        pair.state.trigger = true;
        pair.state.first = IsTriggerShape(*shapeA) ? shapeA : shapeB;
        pair.state.second = IsTriggerShape(*shapeA) ? shapeB : shapeA;
        pair.state.pairFlags = FilterPair(*shapeA, *shapeB).pairFlags;
    }

    // Pairs of actors that are both asleep or static are not tested by Bullet (their manifolds
    // are kept as they were): they stay touching, without reports, until one side wakes.
    for (size_t i = 0; i < touching.Size(); ++i)
    {
        if (touching[i].current != TouchingPair::kNone && now[touching[i].current].resting)
            continue; // opened from its manifold above
        const TouchState& state = touching[i].state;
        if (IsAwakeActor(*state.first->getActor()) || IsAwakeActor(*state.second->getActor()))
            continue;
        TouchingPair& pair = now[open(touching[i].key).first];
        pair.state = state;
        pair.resting = true;
    }

    // Without a callback nobody reads the reports: only the touching pairs are brought up to date.
    const bool reporting = callback != nullptr;
    std::vector<PxTriggerPair> triggers = std::move(removed.triggers);
    std::vector<RemovedPairs::Contact> contacts = std::move(removed.contacts);
    removed = RemovedPairs();
    // Each report's points, one array for the step: contact i's are [pointsFrom[i], pointsFrom[i + 1]).
    std::vector<PxContactPairPoint> reportedPoints;
    std::vector<size_t> pointsFrom(reporting ? contacts.size() : 0, 0);

    const auto reportContact = [&](const TouchState& state, PxU16 events, const std::vector<PxContactPairPoint>* points)
    {
        if (!reporting)
            return;
        RemovedPairs::Contact contact;
        contact.header.actors[0] = state.first->getActor();
        contact.header.actors[1] = state.second->getActor();
        contact.pair.shapes[0] = state.first;
        contact.pair.shapes[1] = state.second;
        contact.pair.events = events;
        pointsFrom.push_back(reportedPoints.size());
        if ((state.pairFlags & PxPairFlag::eNOTIFY_CONTACT_POINTS) != 0 && points != nullptr && !points->empty())
        {
            contact.pair.flags |= PxContactPairFlag::eINTERNAL_HAS_IMPULSES;
            reportedPoints.insert(reportedPoints.end(), points->begin(), points->end());
        }
        contacts.push_back(contact);
    };
    const auto reportTrigger = [&](const TouchState& state, PxU16 status)
    {
        if (!reporting)
            return;
        PxTriggerPair pair;
        pair.triggerShape = state.first;
        pair.triggerActor = state.first->getActor();
        pair.otherShape = state.second;
        pair.otherActor = state.second->getActor();
        pair.status = status;
        triggers.push_back(pair);
    };

    // Lost pairs first, in the order the last step found them; then the pairs touching now. Not in
    // the order of the shapes' addresses: those follow the heap, so two runs of one scene, or two
    // scenes fed the same calls, would report the same losses in different orders.
    lostPairs.clear();
    for (size_t i = 0; i < touching.Size(); ++i)
    {
        const size_t current = touching[i].current;
        if (current == TouchingPair::kNone || now[current].state.trigger != touching[i].state.trigger)
            lostPairs.push_back(i);
    }
    for (const size_t i : lostPairs)
    {
        const TouchState& state = touching[i].state;
        const PxU16 events = PairEventsFor(state.pairFlags, true, false);
        if (events == 0)
            continue;
        if (state.trigger)
            reportTrigger(state, events);
        else
            reportContact(state, events, nullptr);
    }
    for (size_t i = 0; i < now.Size(); ++i)
    {
        const TouchingPair& pair = now[i];
        if (pair.resting)
            continue;
        const bool wasTouching =
            pair.previous != TouchingPair::kNone && touching[pair.previous].state.trigger == pair.state.trigger;
        if (pair.state.trigger)
        {
            // Triggers report only their touch being found or lost.
            if (!wasTouching && (pair.state.pairFlags & PxPairFlag::eNOTIFY_TOUCH_FOUND) != 0)
                reportTrigger(pair.state, PxPairFlag::eNOTIFY_TOUCH_FOUND);
            continue;
        }
        const PxU16 events = PairEventsFor(pair.state.pairFlags, wasTouching, true);
        if (events != 0)
            reportContact(pair.state, events, &pair.points);
    }
    // The last step's pairs become the next fetch's storage.
    swap(touching, gathered);

    if (!reporting)
        return;
    pointsFrom.push_back(reportedPoints.size());
    if (!triggers.empty())
        callback->onTrigger(triggers.data(), static_cast<PxU32>(triggers.size()));
    for (size_t i = 0; i < contacts.size(); ++i)
    {
        const size_t count = pointsFrom[i + 1] - pointsFrom[i];
        contacts[i].pair.contactPoints = count != 0 ? reportedPoints.data() + pointsFrom[i] : nullptr;
        contacts[i].pair.contactCount = static_cast<PxU32>(count);
        callback->onContact(contacts[i].header, &contacts[i].pair, 1);
    }
}
} // namespace physx
