/*
 * Runs a physics scene on Bullet: rigid actors in a scene are mirrored by Bullet collision
 * objects, and the mirror is rebuilt from the actor's own stored state. A step is asked for by
 * simulate, runs as a task on the dispatcher, and reaches the actors only when fetchResults reads
 * the bodies back and then reports errors and events. During the step Bullet calls back for shape
 * pairs and contact points, and those callbacks find the kit's shapes through user pointers set
 * when the mirror was made. One lock, queryLock, is held by the step, by the read-back and by
 * adding or removing actors, while the pending and stepDone flags order simulate before
 * fetchResults.
 */
#include "Platform/Physics3D/KitCore.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitMirror.h"
#include "Platform/Physics3D/PxCloth.h"
#include "Platform/Physics3D/PxExtensions.h"

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <span>
#include <thread>
#include <utility>

namespace physx
{
namespace
{
// The user pointer is set on each compound child in SceneMirror::Add. A shape without one gives
// null, which the callers take as "not ours".
PxShape* ShapeOf(const btCollisionShape* shape)
{
    return shape != nullptr ? static_cast<PxShape*>(shape->getUserPointer()) : nullptr;
}

// The object pair the step's dispatch is colliding on this thread, until its first pair of
// compound children asks the filter: with one shape on each side those children are the object
// pair's only shape pair, while a later question in the same collision comes from compounds
// nested inside a child.
thread_local btBroadphasePair* t_PairBeingMet = nullptr;

void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    // Set only around the default callback, so a question asked outside this collision cannot pick
    // up a stale pair.
    t_PairBeingMet = &pair;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    t_PairBeingMet = nullptr;
}

// Bullet asks once per overlapping pair of compound children whether to collide them; the
// answer is the pair's cached filter result.
bool ChildPairCallback(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    // Taking the pair also clears it, so only the first question of the collision can have its
    // answer kept in the broadphase pair.
    btBroadphasePair* const met = std::exchange(t_PairBeingMet, nullptr);
    PxShape* a = ShapeOf(shape0);
    PxShape* b = ShapeOf(shape1);
    // Without a kit shape, an actor or a scene there is nobody to ask, and true lets Bullet
    // collide the children as it would by default.
    if (a == nullptr || b == nullptr || a->getActor() == nullptr || a->getActor()->getScene() == nullptr)
        return true;
    PxScene& scene = *a->getActor()->getScene();
    if (scene.getDesc().filterShader == nullptr)
        return true;
    const kit::PairFilter filter = SceneMirror::Of(scene).FilterPairMet(met, *a, *b);
    // A trigger pair is never solved: its bounds meeting makes it a candidate for the exact
    // overlap test after the step. Two triggers never report each other.
    const bool triggerA = (a->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
    const bool triggerB = (b->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
    // Exactly one side must be a trigger, and the shader must want found or lost touches. The key
    // puts the lower address first, so the pair (a, b) and the pair (b, a) give the same key.
    if (triggerA != triggerB && (filter.filterFlags & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS)) == 0 &&
        (filter.pairFlags & (PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST)) != 0)
        SceneMirror::Of(scene).triggerCandidates.push_back(a < b ? ShapePairKey{a, b} : ShapePairKey{b, a});
    // False keeps Bullet from making contacts for these two children; for a trigger pair solve is
    // false whatever the shader asked.
    return filter.solve;
}

PxReal Combine(PxCombineMode::Enum mode, PxReal a, PxReal b)
{
    switch (mode)
    {
    case PxCombineMode::eMIN:
        return std::min(a, b);
    case PxCombineMode::eMULTIPLY:
        return a * b;
    case PxCombineMode::eMAX:
        return std::max(a, b);
    case PxCombineMode::eAVERAGE:
        break;
    }
    return (a + b) * 0.5f;
}

// Bullet calls this for every contact point it adds between two kit objects; the wrappers hold
// the compound children, so each point takes the pair's own materials. Of two different
// combine modes the later in the kit's order wins (average < minimum < multiply < maximum).
bool ContactAddedCallback(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int, int,
                          const btCollisionObjectWrapper* wrapper1, int, int)
{
    // The wrapper's shape is the child that touches, not the whole compound. If either side has no
    // kit shape, the point keeps the values Bullet combined from the two objects.
    const PxShape* a = ShapeOf(wrapper0->getCollisionShape());
    const PxShape* b = ShapeOf(wrapper1->getCollisionShape());
    if (a == nullptr || b == nullptr)
        return true;
    const PxMaterial& ma = *a->getMaterial();
    const PxMaterial& mb = *b->getMaterial();
    // The larger enum value wins, so this relies on the enum's numeric order. If one material says
    // average and the other multiply, frictions of 0.5 and 0.4 give 0.2, not 0.45.
    const auto friction = std::max(ma.getFrictionCombineMode(), mb.getFrictionCombineMode());
    const auto restitution = std::max(ma.getRestitutionCombineMode(), mb.getRestitutionCombineMode());
    // One material with the flag is enough to remove friction from the pair; restitution is still
    // combined as usual.
    const bool noFriction = ((ma.getFlags() | mb.getFlags()) & PxMaterialFlag::eDISABLE_FRICTION) != 0;
    point.m_combinedFriction = noFriction ? 0.0f : Combine(friction, ma.getDynamicFriction(), mb.getDynamicFriction());
    point.m_combinedRestitution = Combine(restitution, ma.getRestitution(), mb.getRestitution());
    return true;
}

bool IsFinite(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Whether the body's rotation reads back as a finite quaternion. A basis whose entries all lie
// within ±2 always does (every root taken is of at least 1, every sum stays small), so only
// another basis, such as a NaN or a blown-up one, is converted to find out.
bool RotationReadsFinite(const btMatrix3x3& basis)
{
    // The test is written so that a NaN entry fails it: a comparison with NaN is false, which
    // sends the basis to the full conversion below.
    bool small = true;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            small = small && std::fabs(basis[row][column]) <= 2.0f;
    if (small)
        return true;
    btQuaternion q;
    basis.getRotation(q);
    return std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

bool IsFinite(const btRigidBody& body)
{
    return IsFinite(body.getWorldTransform().getOrigin()) && IsFinite(body.getLinearVelocity()) &&
           IsFinite(body.getAngularVelocity()) && RotationReadsFinite(body.getWorldTransform().getBasis());
}

// Types and selection flags are separate enums, hence the explicit mapping. An actor of a type not
// listed is not selected.
bool Selected(const PxActor& actor, PxActorTypeSelectionFlags types)
{
    switch (actor.getType())
    {
    case PxActorType::eRIGID_STATIC:
        return (types & PxActorTypeSelectionFlag::eRIGID_STATIC) != 0;
    case PxActorType::eRIGID_DYNAMIC:
        return (types & PxActorTypeSelectionFlag::eRIGID_DYNAMIC) != 0;
    case PxActorType::eCLOTH:
        return (types & PxActorTypeSelectionFlag::eCLOTH) != 0;
    }
    return false;
}

PxFilterObjectAttributes AttributesOf(const PxShape& shape)
{
    // Static is the starting value, so a shape whose actor is null or not a dynamic is described
    // to the filter shader as static. Kinematic and trigger are bits added on top of the type.
    PxFilterObjectAttributes attributes = PxFilterObjectType::eRIGID_STATIC;
    if (auto* body = dynamic_cast<const PxRigidDynamic*>(shape.getActor()))
    {
        attributes = PxFilterObjectType::eRIGID_DYNAMIC;
        if ((body->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC) != 0)
            attributes |= PxFilterObjectFlag::eKINEMATIC;
    }
    if ((shape.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0)
        attributes |= PxFilterObjectFlag::eTRIGGER;
    return attributes;
}
// The kit's dynamic actor behind a Bullet object, or null (a static's object, or none of ours).
const PxRigidDynamic* DynamicOf(const btCollisionObject& object)
{
    // The pointer was stored as a PxRigidActor, and a void pointer must be cast back to that same
    // type before it is narrowed to the dynamic.
    const auto* actor = static_cast<const PxRigidActor*>(object.getUserPointer());
    return actor != nullptr && actor->getType() == PxActorType::eRIGID_DYNAMIC
               ? static_cast<const PxRigidDynamic*>(actor)
               : nullptr;
}
} // namespace

// ---- The step ----

btScalar KitSolver::solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                               int numManifolds, btTypedConstraint** constraints, int numConstraints,
                               const btContactSolverInfo& info, btIDebugDraw* debugDrawer, btDispatcher* dispatcher)
{
    // Bullet solves a group with one iteration count, so the most demanding actor decides for all.
    // With actors asking for 4+1 and 8+2 iterations, the whole group gets 10.
    PxU32 most = 0;
    for (int i = 0; i < numBodies; ++i)
        if (const PxRigidDynamic* dynamic = DynamicOf(*bodies[i]))
        {
            PxU32 position = 0, velocity = 0;
            dynamic->getSolverIterationCounts(position, velocity);
            most = std::max(most, position + velocity);
        }
    // With no kit dynamic in the group, or with the count already right, the world's settings are
    // used as they are and no copy is made.
    if (most == 0 || static_cast<int>(most) == info.m_numIterations)
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, info, debugDrawer, dispatcher);
    // The incoming settings are const and belong to the caller, so the count is changed in a local
    // copy and stays out of other groups.
    btContactSolverInfo own = info;
    own.m_numIterations = static_cast<int>(most);
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, own, debugDrawer, dispatcher);
}

void KitWorld::predictUnconstraintMotion(btScalar timeStep)
{
    // Bullet's own prediction, and the cap: the solver starts from the damped velocity plus the
    // step's torque, so that sum is what the cap cuts; the torque itself stays for the solver.
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
    {
        btRigidBody& body = *m_nonStaticRigidBodies[i];
        if (body.isStaticOrKinematicObject())
            continue;
        // Damping comes first because the cap below has to judge the damped velocity, the one the
        // solver starts from.
        body.applyDamping(timeStep);
        const PxRigidDynamic* dynamic = body.isActive() ? DynamicOf(body) : nullptr;
        if (dynamic != nullptr)
        {
            // The change in spin the torque will cause during this step. With a cap of 7, a spin
            // of 10 and a turn of 2 about the same axis, the sum 12 is cut to 7 and 5 is stored;
            // the solver adds the 2 again and ends at 7.
            const btVector3 turn = body.getInvInertiaTensorWorld() * body.getTotalTorque() * timeStep;
            const btVector3 spin = body.getAngularVelocity() + turn;
            // A negative limit counts as zero, so the scale below cannot reverse the spin.
            const btScalar cap = std::max(dynamic->getMaxAngularVelocity(), 0.0f);
            // A NaN spin is left for the step's finiteness check.
            if (spin.length() > cap)
                body.setAngularVelocity(spin * (cap / spin.length()) - turn);
        }
        body.predictIntegratedTransform(timeStep, body.getInterpolationWorldTransform());
    }
}

void KitWorld::removeRigidBody(btRigidBody* body)
{
    // The body added last stands at the end, so looking there first spares the linear search when
    // a newly built body is removed again.
    const int count = m_nonStaticRigidBodies.size();
    m_nonStaticRigidBodies.removeAtIndex(count > 0 && m_nonStaticRigidBodies[count - 1] == body
                                             ? count - 1
                                             : m_nonStaticRigidBodies.findLinearSearch(body));
    // The base class is named on purpose: the dynamics world's own removeCollisionObject hands
    // rigid bodies back to removeRigidBody, which would recurse.
    btCollisionWorld::removeCollisionObject(body);
}

void SceneStepTask::run()
{
    m_Mirror.Step();
}

void SceneStepTask::release()
{
    // Nothing of this task is touched once the step is marked done: the engine may start the
    // next step at once.
    PxBaseTask* continuation = m_Cont;
    // This release store pairs with the acquire load in checkResults: a thread that sees true also
    // sees everything the step wrote.
    m_Mirror.stepDone.store(true, std::memory_order_release);
    // Works on the pointer read before the store. A null continuation, or one that is not a light
    // task, simply fails the cast.
    if (auto* light = dynamic_cast<PxLightCpuTask*>(continuation))
        light->removeReference();
}

void SceneMirror::Step()
{
    // Add puts off the proxies of new objects, so the broadphase is settled before the world steps
    // with it.
    broadphase.Settle();
    kit::SetSteppingScene(&scene);
    triggerCandidates.clear();
    // Held to the end of the step, so addActor, removeActor and the read-back in fetchResults wait
    // while bodies, joints and cloths are changing.
    std::lock_guard writing(queryLock);
    kit::SyncJoints(*this);
    // With zero substeps Bullet takes exactly one step of the given length, instead of saving up
    // time and cutting it into fixed steps.
    world.stepSimulation(stepLength, 0, stepLength);
    StepCloths(scene.m_Actors, stepLength);
    // A body whose pose or velocity is not finite is put back where it started the step and
    // stopped, so one bad value cannot spread through its contacts. (Bullet itself takes such a
    // body out of the simulation when its bounds overflow; it is put back in.)
    for (PxRigidDynamic* dynamic : dynamics)
    {
        btRigidBody* body = dynamic->m_Mirror->Body();
        if (IsFinite(*body))
            continue;
        kit::ReportError(PxErrorCode::eINTERNAL_ERROR, "A dynamic actor's pose or velocity is not finite", __FILE__,
                         __LINE__);
        // m_GlobalPose still holds the pose from before the step, since only ReadBack overwrites
        // it. Multiplying by the mass pose turns the actor's frame into the body's.
        body->setWorldTransform(ToBullet(dynamic->m_GlobalPose) * ToBullet(dynamic->m_CMassLocalPose));
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Forced, because plain setActivationState does not lead out of the state Bullet uses to
        // take a body out of the simulation.
        body->forceActivationState(ACTIVE_TAG);
    }
    kit::SetSteppingScene(nullptr);
}

// The error waits in the mirror until fetchResults reports it on the thread that calls it, after
// the step's results have been read back.
void kit::QueueError(PxScene& scene, PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    SceneMirror::Of(scene).errors.push_back({code, message, file, line});
}

// The event runs in the next successful fetchResults. If the scene has no callback at that time,
// it is dropped.
void kit::QueueEvent(PxScene& scene, std::function<void(PxSimulationEventCallback&)> event)
{
    SceneMirror::Of(scene).events.push_back(std::move(event));
}

kit::PairFilter kit::FilterShapePair(PxScene& scene, const PxShape& a, const PxShape& b)
{
    return SceneMirror::Of(scene).FilterPair(a, b);
}

kit::PairFilter kit::FilterShapePair(PxScene& scene, const PxShape& a, const PxShape& b, btBroadphasePair& met)
{
    return SceneMirror::Of(scene).FilterPairMet(&met, a, b);
}

// The span points straight into Bullet's pair array, so it holds only until pairs are added or
// removed. An empty array is handled apart because it has no first element to point at.
std::span<btBroadphasePair> kit::BroadPhasePairs(PxScene& scene)
{
    btBroadphasePairArray& pairs = SceneMirror::Of(scene).broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    if (pairs.size() == 0)
        return {};
    return {&pairs[0], static_cast<size_t>(pairs.size())};
}

PxU32 kit::BroadPhasePairCount(const PxScene& scene)
{
    return static_cast<PxU32>(
        SceneMirror::Of(const_cast<PxScene&>(scene)).broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}

kit::BroadPhaseState kit::ReadBroadPhase(const PxScene& scene)
{
    KitBroadphase& broadphase = SceneMirror::Of(const_cast<PxScene&>(scene)).broadphase;
    // Settling first lets the counters, pairs and trees below describe the same state. It changes
    // the broadphase although the scene is passed as const, hence the cast.
    broadphase.Settle();
    BroadPhaseState state{.proxiesNumbered = broadphase.m_gid,
                          .newPairs = broadphase.m_newpairs,
                          .needsCleanup = broadphase.m_needcleanup,
                          .movesAsked = broadphase.m_updates_call,
                          .movesMade = broadphase.m_updates_done,
                          .pairs = {},
                          .nodes = {}};
    const auto actorOf = [](const btBroadphaseProxy* proxy)
    { return static_cast<const PxActor*>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer()); };
    const btBroadphasePairArray& pairs = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        state.pairs.emplace_back(actorOf(pairs[i].m_pProxy0), actorOf(pairs[i].m_pProxy1));
    // Bullet's tree broadphase keeps two trees, the first for proxies that moved recently and the
    // second for those at rest.
    for (int tree = 0; tree < 2; ++tree)
    {
        // An explicit stack replaces recursion, so a deep, unbalanced tree cannot exhaust the call
        // stack.
        std::vector<const btDbvtNode*> stack;
        if (broadphase.m_sets[tree].m_root != nullptr)
            stack.push_back(broadphase.m_sets[tree].m_root);
        while (!stack.empty())
        {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            // The reference is used up before the next node is appended; growing the vector would
            // invalidate it.
            BroadPhaseState::Node& entry = state.nodes.emplace_back();
            entry.tree = tree;
            for (int axis = 0; axis < 3; ++axis)
            {
                // The first three entries are the minima and the last three the maxima: for y they
                // are entries 1 and 4.
                entry.bounds[axis] = node->volume.Mins()[axis];
                entry.bounds[3 + axis] = node->volume.Maxs()[axis];
            }
            if (node->isleaf())
                entry.actor = actorOf(static_cast<const btBroadphaseProxy*>(node->data));
            else
            {
                // Child 1 is pushed first so that child 0 comes off the stack first. Nodes are
                // therefore listed parent, child 0 with its subtree, then child 1.
                stack.push_back(node->childs[1]);
                stack.push_back(node->childs[0]);
            }
        }
    }
    return state;
}

// ---- Mirror ----

SceneMirror::SceneMirror(PxScene& owner) : scene(owner)
{
    // This hook and the contact hook are global to Bullet, so every scene installs the same
    // functions and they must find their scene through the shapes. The near callback belongs to
    // this scene's dispatcher alone.
    gCompoundCompoundChildShapePairCallback = &ChildPairCallback;
    dispatcher.setNearCallback(&NearCallback);
    gContactAddedCallback = &ContactAddedCallback;
    // Reads the owner's descriptor, so PxScene must have initialised m_Desc before it builds the
    // mirror.
    world.setGravity(ToBullet(owner.m_Desc.gravity));
}

SceneMirror::~SceneMirror()
{
    // Bullet's world does not own the objects in it, so each rigid actor's mirror is taken out and
    // freed while the world still exists. Other actors have no mirror here.
    for (PxActor* actor : scene.m_Actors)
        if (auto* rigid = dynamic_cast<PxRigidActor*>(actor))
            Remove(*rigid);
}

namespace
{
// The largest size the simulation takes. Bullet sums sizes, positions and margins into bounds and
// contact distances in floats: sizes near the float limit become infinite there and the body's
// pose NaN after one step. The shape keeps the size it was given (queries and mass properties
// use it); only the simulated copy is cut, with an error.
constexpr float kMaxSimulatedSize = 1e16f;

float Simulated(float size)
{
    // Negated so that NaN is caught as well: it compares false and is simulated at the limit. A
    // size of 5e16 becomes 1e16, while exactly 1e16 passes without an error.
    if (!(size <= kMaxSimulatedSize))
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER,
                         "A shape is larger than the simulation takes; it is simulated at 1e16.", __FILE__, __LINE__);
        return kMaxSimulatedSize;
    }
    return size;
}
} // namespace

// The caller owns the result and must keep it alive for as long as a compound refers to it. Null
// means the geometry has no simulated form, and Add skips such a shape.
std::unique_ptr<btCollisionShape> MakeCollisionShape(const PxGeometry& geometry)
{
    switch (geometry.type)
    {
    case PxGeometryType::eSPHERE:
        return std::make_unique<btSphereShape>(Simulated(geometry.radius));
    case PxGeometryType::eCAPSULE:
        // The capsule lies along x, and Bullet wants the full distance between the cap centres.
        // Radius 0.5 with half height 1 gives a height of 2 and a total length of 3.
        return std::make_unique<btCapsuleShapeX>(Simulated(geometry.radius), 2.0f * Simulated(geometry.halfHeight));
    case PxGeometryType::eBOX:
    {
        // Bullet keeps the box's size and rounds its corners by the margin: a small margin
        // keeps thin boxes valid and stacked boxes flat.
        const PxVec3 h(Simulated(geometry.halfExtents.x), Simulated(geometry.halfExtents.y),
                       Simulated(geometry.halfExtents.z));
        auto box = std::make_unique<btBoxShape>(ToBullet(h));
        // At most a fifth of the thinnest half extent: a plate with a half thickness of 0.05 gets
        // a margin of no more than 0.01. It uses the cut sizes, so it fits the box really
        // simulated.
        box->setMargin(std::min(kBoxMargin, 0.2f * std::min({h.x, h.y, h.z})));
        return box;
    }
    case PxGeometryType::eTRIANGLEMESH:
        return MakeMeshShape(geometry);
    case PxGeometryType::eCONVEXMESH:
        return MakeConvexShape(geometry);
    case PxGeometryType::eHEIGHTFIELD:
        return MakeHeightFieldShape(geometry);
    default:
        return nullptr;
    }
}

void SceneMirror::Add(PxRigidActor& actor)
{
    // Held by a unique_ptr while it is being filled; ownership passes to the actor only at the
    // end, and Remove deletes it.
    auto mirror = std::make_unique<ActorMirror>();
    mirror->compound = std::make_unique<btCompoundShape>(true);
    auto* dynamic = dynamic_cast<PxRigidDynamic*>(&actor);
    // A body's object sits at its centre of mass, along its principal axes.
    const btTransform massFrame = dynamic != nullptr ? ToBullet(dynamic->m_CMassLocalPose) : btTransform::getIdentity();
    // Children are placed relative to the centre of mass, not the actor's origin. With the centre
    // at (0, 1, 0) and no rotation, a shape at the origin becomes a child at (0, -1, 0).
    const btTransform toMassFrame = massFrame.inverse();
    for (PxShape* shape : actor.m_Shapes)
    {
        // A shape that is neither simulated nor a trigger gets no child, so Bullet does not meet
        // it at all.
        if ((shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE) == 0 &&
            (shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) == 0)
            continue;
        std::unique_ptr<btCollisionShape> child = MakeCollisionShape(shape->getGeometry());
        if (child == nullptr)
            continue;
        child->setUserPointer(shape);
        mirror->compound->addChildShape(toMassFrame * ToBullet(shape->getLocalPose()), child.get());
        // The compound keeps only a raw pointer to the child, so the mirror must hold the child
        // itself.
        mirror->children.push_back(std::move(child));
    }
    btCollisionShape* collision = mirror->compound.get();
    // An actor may have no usable shape and still need a body to move, so it gets a shape that
    // collides with nothing.
    if (mirror->children.empty())
    {
        mirror->empty = std::make_unique<btEmptyShape>();
        collision = mirror->empty.get();
    }
    // The first shape's material stands for the whole object. Between two kit shapes
    // ContactAddedCallback replaces these values point by point.
    const PxMaterial* material = actor.m_Shapes.empty() ? nullptr : actor.m_Shapes.front()->getMaterial();
    if (dynamic != nullptr)
    {
        const bool kinematic = (dynamic->m_Flags & PxRigidBodyFlag::eKINEMATIC) != 0;
        // Bullet takes a mass of zero as a body that forces cannot move, which is what a kinematic
        // needs.
        btRigidBody::btRigidBodyConstructionInfo info(kinematic ? 0.0f : dynamic->m_Mass, nullptr, collision,
                                                      kinematic ? btVector3(0, 0, 0) : ToBullet(dynamic->m_Inertia));
        info.m_startWorldTransform = ToBullet(dynamic->m_GlobalPose) * massFrame;
        static_assert(sizeof(KitBody) <= PxRigidDynamic::kMirrorBodySize && alignof(KitBody) <= 8);
        // The body is built inside the actor's own storage, so the deleter is told with true that
        // this memory is not its own to free. The assertion above guards size and alignment if
        // KitBody grows.
        KitBody* body = ::new (dynamic->m_MirrorBodyStorage) KitBody(info);
        mirror->object = std::unique_ptr<btCollisionObject, MirrorObjectDeleter>(body, MirrorObjectDeleter{true});
        body->setLinearVelocity(ToBullet(dynamic->m_LinearVelocity));
        body->setAngularVelocity(ToBullet(dynamic->m_AngularVelocity));
        body->setDamping(ToBulletDamping(dynamic->m_LinearDamping),
                         ToBulletDamping(dynamic->m_AngularDamping));
        // The threshold is kinetic energy per unit of mass, v²/2, while Bullet compares speeds. A
        // threshold of 0.005 gives sqrt(0.01) = 0.1; a negative one counts as zero.
        const float sleepSpeed = std::sqrt(2.0f * std::max(dynamic->m_SleepThreshold, 0.0f));
        body->setSleepingThresholds(sleepSpeed, sleepSpeed);
        if (kinematic)
        {
            body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body must stay active, or Bullet would stop following its moves once it
            // had rested for a while.
            body->setActivationState(DISABLE_DEACTIVATION);
        }
        if ((dynamic->m_Flags & PxRigidBodyFlag::eENABLE_CCD) != 0 && !mirror->children.empty())
        {
            // Continuous detection as a swept sphere inside the body's bounds.
            btVector3 low, high;
            collision->getAabb(btTransform::getIdentity(), low, high);
            const btVector3 size = high - low;
            // Half the smallest side, so the sphere fits between the nearest faces. Bounds of 2 by
            // 1 by 0.4 give 0.2, and the sweep is used only when a step moves the body further
            // than that.
            const float radius = 0.5f * std::min({size.x(), size.y(), size.z()});
            body->setCcdMotionThreshold(radius);
            body->setCcdSweptSphereRadius(radius);
        }
        if (material != nullptr)
        {
            body->setFriction(material->getDynamicFriction());
            body->setRestitution(material->getRestitution());
        }
        // Applies to the next object added, so it must stand directly before the add, here and in
        // the static branch.
        broadphase.DeferNextProxy();
        world.addRigidBody(body);
        // Must follow addRigidBody, which gives the body the world's gravity. The flag then keeps
        // later changes of the world's gravity away from it.
        if ((dynamic->m_ActorFlags & PxActorFlag::eDISABLE_GRAVITY) != 0)
        {
            body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(btVector3(0, 0, 0));
        }
        dynamics.push_back(dynamic);
        // A stored sleeping state survives a rebuild this way. Kinematic bodies are left out, as
        // they must stay active.
        if (dynamic->m_Sleeping && !kinematic)
            body->setActivationState(ISLAND_SLEEPING);
    }
    else
    {
        auto* object = new btCollisionObject();
        mirror->object = std::unique_ptr<btCollisionObject, MirrorObjectDeleter>(object);
        object->setCollisionShape(collision);
        object->setWorldTransform(ToBullet(actor.m_GlobalPose));
        object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        if (material != nullptr)
        {
            object->setFriction(material->getDynamicFriction());
            object->setRestitution(material->getRestitution());
        }
        broadphase.DeferNextProxy();
        // Statics look for everything except other statics, so two of them do not form a pair.
        world.addCollisionObject(object, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    // Bullet calls the contact callback only for objects with this flag. It is added to the flags
    // already there, which would otherwise lose the static or kinematic mark.
    mirror->object->setCollisionFlags(mirror->object->getCollisionFlags() |
                                      btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    mirror->object->setUserPointer(&actor);
    actor.m_Mirror = mirror.release();
    actor.m_MirrorBody = actor.m_Mirror->Body();
}

void SceneMirror::Remove(PxRigidActor& actor)
{
    // Bullet's own pairs of the object go with it, as the world removes it.
    ForgetFilteredPairs(actor);
    // An actor without a mirror has nothing in the world, so dropping its cached filter answers
    // was all there was to do.
    if (actor.m_Mirror == nullptr)
        return;
    // Bullet's constraints refer to their bodies, so joints are dealt with before the body is
    // removed and freed.
    kit::DetachJoints(*this, actor);
    // An object whose proxy still waits leaves without it.
    broadphase.Withdraw(*actor.m_Mirror->object);
    if (btRigidBody* body = actor.m_Mirror->Body())
    {
        world.removeRigidBody(body);
        // A body built again is the last one added: looked for from the end.
        const auto found = std::find(dynamics.rbegin(), dynamics.rend(), static_cast<PxRigidDynamic*>(&actor));
        // A reverse iterator's base lies one place after its element. For B in {A, B, C}
        // found.base() is C, and one step further gives B itself, the one to erase.
        if (found != dynamics.rend())
            dynamics.erase(std::next(found).base());
    }
    else
        world.removeCollisionObject(actor.m_Mirror->object.get());
    // Frees the object and its shapes, so it may come only after the world has let go of them.
    // With the pointers null, a second Remove stops at the check above.
    delete actor.m_Mirror;
    actor.m_Mirror = nullptr;
    actor.m_MirrorBody = nullptr;
}

// The new object starts from the pose, velocities and sleeping state stored in the actor. What
// only the old Bullet object held, such as its contacts, is lost.
void SceneMirror::Rebuild(PxRigidActor& actor)
{
    QueryShapesChanged();
    Remove(actor);
    Add(actor);
}

void SceneMirror::ForgetFilteredPairs(const PxRigidActor& actor)
{
    for (const PxShape* shape : actor.m_Shapes)
        pairs.Forget(shape);
}

void SceneMirror::ForgetPairs(const PxRigidActor& actor)
{
    ForgetFilteredPairs(actor);
    // Bullet's own pairs of the actor go too, with their contacts and the answers kept in them:
    // the next step meets the pairs anew and asks the filter again.
    if (actor.m_Mirror != nullptr && actor.m_Mirror->object->getBroadphaseHandle() != nullptr)
    {
        const btBroadphaseProxy* proxy = actor.m_Mirror->object->getBroadphaseHandle();
        btBroadphasePairArray& all = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        // Bullet's cleaning frees a pair's collision algorithm but knows nothing of the answer
        // packed into this field. Left in place, the old answer would outlive the reset.
        for (int i = 0; i < all.size(); ++i)
            if (all[i].m_pProxy0 == proxy || all[i].m_pProxy1 == proxy)
                all[i].m_internalInfo1 = nullptr;
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(actor.m_Mirror->object->getBroadphaseHandle(),
                                                                  &dispatcher);
    }
}

kit::PairFilter SceneMirror::FilterNewPair(const PxShape& a, const PxShape& b)
{
    const PxFilterObjectAttributes attributesA = AttributesOf(a);
    const PxFilterObjectAttributes attributesB = AttributesOf(b);
    kit::PairFilter result;
    // The shader gets the shapes in the order they were met and writes the pair flags through its
    // reference argument.
    result.filterFlags =
        scene.m_Desc.filterShader(attributesA, a.getSimulationFilterData(), attributesB, b.getSimulationFilterData(),
                                  result.pairFlags, scene.m_Desc.filterShaderData, scene.m_Desc.filterShaderDataSize);
    // A trigger shape never takes part in the solver, whatever flags the shader asked for.
    const bool trigger = ((attributesA | attributesB) & PxFilterObjectFlag::eTRIGGER) != 0;
    result.solve = (result.filterFlags & (PxFilterFlag::eKILL | PxFilterFlag::eSUPPRESS)) == 0 &&
                   (result.pairFlags & PxPairFlag::eSOLVE_CONTACT) != 0 && !trigger;
    // Stored with the lower address first, so the pair is found again whichever shape is named
    // first.
    pairs.Insert(std::min(&a, &b), std::max(&a, &b), result);
    return result;
}

// The answer is also written into Bullet's pair, but only if both actors have exactly one shape.
// With more shapes one object pair stands for several shape pairs, and a single word could not
// hold their answers.
kit::PairFilter SceneMirror::FilterPairToKeep(const PxShape& a, const PxShape& b, btBroadphasePair* met)
{
    const kit::PairFilter filter = FilterPair(a, b);
    if (met != nullptr && a.m_Actor != nullptr && b.m_Actor != nullptr && a.m_Actor->m_Shapes.size() == 1 &&
        b.m_Actor->m_Shapes.size() == 1)
    {
        // The shifts below follow this layout: byte offsets 2 and 4 are bits 16 and 32. Changing
        // PairFilter means changing the packing too.
        static_assert(offsetof(kit::PairFilter, filterFlags) == 0 && offsetof(kit::PairFilter, pairFlags) == 2 &&
                      offsetof(kit::PairFilter, solve) == 4 && sizeof(kit::PairFilter) == 8);
        // Filter flags 1, pair flags 3 and solve true pack to 0x100030001 before the mark is
        // added. The mark tells a kept answer of all zeros from an empty field. Bit 32 needs
        // pointers of 64 bits.
        met->m_internalInfo1 = reinterpret_cast<void*>(uintptr_t{filter.filterFlags} |
                                                       uintptr_t{filter.pairFlags} << 16 |
                                                       uintptr_t{filter.solve} << 32 | kPairWordKept);
    }
    return filter;
}

void SceneMirror::ReadBack()
{
    // Only dynamics move in a step, so a scene without them keeps its query data.
    if (!dynamics.empty())
        QueryShapesChanged();
    awakeDynamics = 0;
    for (PxRigidDynamic* dynamic : dynamics)
    {
        const btRigidBody* body = dynamic->m_Mirror->Body();
        // Most bodies have their centre of mass at the actor's origin: the pose is the body's.
        const PxTransform& centre = dynamic->m_CMassLocalPose;
        // Exact comparison is enough: a centre that is merely close to the origin takes the
        // general path, which is right for every centre and only costs more.
        const bool atOrigin = centre.p.x == 0.0f && centre.p.y == 0.0f && centre.p.z == 0.0f && centre.q.x == 0.0f &&
                              centre.q.y == 0.0f && centre.q.z == 0.0f && centre.q.w == 1.0f;
        // Undoes the product made in Add: the body is actor times centre, so the actor is body
        // times inverse centre. A body at (0, 5, 0) with its centre at (0, 1, 0), unrotated, gives
        // an actor at (0, 4, 0).
        dynamic->m_GlobalPose = atOrigin ? FromBullet(body->getWorldTransform())
                                         : FromBullet(body->getWorldTransform() * ToBullet(centre).inverse());
        dynamic->m_HasKinematicTarget = false;
        dynamic->m_LinearVelocity = FromBullet(body->getLinearVelocity());
        dynamic->m_AngularVelocity = FromBullet(body->getAngularVelocity());
        // Only a sleeping island counts as asleep. A kinematic, whose deactivation is disabled, is
        // counted among the awake.
        dynamic->m_Sleeping = body->getActivationState() == ISLAND_SLEEPING;
        awakeDynamics += dynamic->m_Sleeping ? 0 : 1;
    }
}

// ---- Scene ----

PxScene::PxScene(const PxSceneDesc& desc)
    : m_Desc(desc), m_TaskManager(desc.cpuDispatcher), m_Mirror(std::make_unique<SceneMirror>(*this))
{
}

PxScene::~PxScene()
{
    // Done in the body of the destructor because the mirror's own destructor walks m_Actors, which
    // must still be alive.
    m_Mirror.reset();
}

void PxScene::setGravity(const PxVec3& gravity)
{
    kit::LogCall("PxScene::setGravity %g %g %g", gravity.x, gravity.y, gravity.z);
    // A NaN or infinite component would spread to every falling body, so the call is refused and
    // the old gravity stays.
    if (!std::isfinite(gravity.x) || !std::isfinite(gravity.y) || !std::isfinite(gravity.z))
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, "PxScene::setGravity: invalid gravity", __FILE__, __LINE__);
        return;
    }
    m_Desc.gravity = gravity;
    m_Mirror->world.setGravity(ToBullet(gravity));
}

void PxScene::setSimulationEventCallback(PxSimulationEventCallback* callback)
{
    kit::LogCall("PxScene::setSimulationEventCallback %s", callback != nullptr ? "set" : "none");
    // Read when fetchResults runs, so a callback changed after simulate already receives that
    // step's events.
    m_Desc.simulationEventCallback = callback;
}

void PxScene::addActor(PxActor& actor)
{
    // An actor has one mirror and one scene pointer, so it must leave its scene before it can join
    // another.
    if (actor.m_Scene != nullptr)
    {
        kit::ReportError(PxErrorCode::eINVALID_OPERATION, "PxScene::addActor: actor already belongs to a scene",
                         __FILE__, __LINE__);
        return;
    }
    std::lock_guard writing(m_Mirror->queryLock);
    m_Mirror->QueryShapesChanged();
    actor.m_Scene = this;
    m_Actors.push_back(&actor);
    // Only rigid actors get a Bullet object; a cloth is stepped straight from m_Actors.
    if (auto* rigid = dynamic_cast<PxRigidActor*>(&actor))
        m_Mirror->Add(*rigid);
}

void PxScene::removeActor(PxActor& actor)
{
    // An actor of another scene, or of none, is ignored without an error.
    if (actor.m_Scene != this)
        return;
    std::lock_guard writing(m_Mirror->queryLock);
    m_Mirror->QueryShapesChanged();
    if (auto* rigid = dynamic_cast<PxRigidActor*>(&actor))
    {
        m_Mirror->ShapesRemoved(*rigid, nullptr);
        m_Mirror->Remove(*rigid);
    }
    // The other actors keep their order, which is what getActors counts its start index by.
    std::erase(m_Actors, &actor);
    actor.m_Scene = nullptr;
}

PxU32 PxScene::getNbActors(PxActorTypeSelectionFlags types) const
{
    return static_cast<PxU32>(
        std::count_if(m_Actors.begin(), m_Actors.end(), [&](const PxActor* actor) { return Selected(*actor, types); }));
}

PxU32 PxScene::getActors(PxActorTypeSelectionFlags types, PxActor** buffer, PxU32 bufferSize, PxU32 startIndex) const
{
    PxU32 seen = 0;
    PxU32 written = 0;
    for (PxActor* actor : m_Actors)
    {
        if (!Selected(*actor, types))
            continue;
        // Both counters run over selected actors only. With five matches, start index 2 and room
        // for 2, the third and fourth are written and 2 is returned.
        if (seen++ < startIndex)
            continue;
        // Checked before writing, so a buffer size of zero leaves the buffer untouched.
        if (written == bufferSize)
            break;
        buffer[written++] = actor;
    }
    return written;
}

void PxScene::resetFiltering(PxActor& actor)
{
    kit::LogCall("PxScene::resetFiltering");
    if (auto* rigid = dynamic_cast<PxRigidActor*>(&actor); rigid != nullptr && actor.m_Scene == this)
        m_Mirror->ForgetPairs(*rigid);
}

bool PxScene::simulate(PxReal elapsedTime, PxBaseTask* completionTask, void*, PxU32, bool)
{
    kit::LogCall("PxScene::simulate %g", elapsedTime);
    // One step at a time: pending stays set until fetchResults has taken the results, even if the
    // step itself has long finished.
    if (m_Mirror->pending)
    {
        kit::ReportError(PxErrorCode::eINVALID_OPERATION,
                         "PxScene::simulate: Simulation is still processing last simulate call, you should call "
                         "fetchResults()!",
                         __FILE__, __LINE__);
        return false;
    }
    // The negated comparison refuses zero, negative values and NaN; infinity needs the second
    // test.
    if (!(elapsedTime > 0.0f) || !std::isfinite(elapsedTime))
    {
        kit::ReportError(PxErrorCode::eINVALID_PARAMETER, "PxScene::simulate: The elapsed time must be positive!",
                         __FILE__, __LINE__);
        return false;
    }
    m_Mirror->pending = true;
    m_Mirror->stepLength = elapsedTime;
    m_Mirror->stepDone.store(false, std::memory_order_release);
    m_Mirror->stepTask.setContinuation(m_TaskManager, completionTask);
    // Giving up this reference can start the step on another thread at once, so the length and
    // both flags must be set before it.
    m_Mirror->stepTask.removeReference();
    return true;
}

bool PxScene::checkResults(bool block)
{
    // With no step under way there is nothing to wait for, so fetchResults succeeds and still
    // delivers queued events.
    if (!m_Mirror->pending)
        return true;
    if (block)
        while (!m_Mirror->stepDone.load(std::memory_order_acquire))
            std::this_thread::yield();
    return m_Mirror->stepDone.load(std::memory_order_acquire);
}

bool PxScene::fetchResults(bool block)
{
    kit::LogCall("PxScene::fetchResults");
    if (!checkResults(block))
        return false;
    SceneMirror& mirror = *m_Mirror;
    if (mirror.pending)
    {
        // Cleared before any callback runs, so a simulate called from one is not refused.
        mirror.pending = false;
        {
            // The lock covers only the read-back. Callbacks run after it is released, since one
            // that adds or removes an actor takes the same lock.
            std::lock_guard writing(mirror.queryLock);
            mirror.ReadBack();
        }
        // Moved out first, so an error queued while these are reported goes into the emptied list
        // and waits for the next fetch.
        std::vector<QueuedError> errors = std::move(mirror.errors);
        mirror.errors.clear();
        for (const QueuedError& error : errors)
            kit::ReportError(error.code, error.message.c_str(), error.file.c_str(), error.line);
        mirror.GatherEvents(m_Desc.simulationEventCallback);
        kit::ReportJointBreaks(mirror, m_Desc.simulationEventCallback);
    }
    // Outside the pending branch, so events queued without a step go out too. An event queued by a
    // callback lands in the emptied list and does not disturb this loop.
    std::vector<std::function<void(PxSimulationEventCallback&)>> events = std::move(mirror.events);
    mirror.events.clear();
    if (m_Desc.simulationEventCallback != nullptr)
        for (auto& event : events)
            event(*m_Desc.simulationEventCallback);
    return true;
}

PxBatchQuery* PxScene::createBatchQuery(const PxBatchQueryDesc& desc)
{
    kit::LogCall("PxScene::createBatchQuery %u", desc.maxRaycastResults);
    // Built in memory from the kit's allocator, so it must be given back through the kit and not
    // with a plain delete.
    return new (kit::Allocate(sizeof(PxBatchQuery), "PxBatchQuery")) PxBatchQuery(*this, desc);
}

void PxScene::release()
{
    kit::LogCall("PxScene::release");
    // The step still uses the actors and the mirror, so it is waited for before anything is freed.
    // Its events are delivered as in a normal fetch.
    if (m_Mirror->pending)
        fetchResults(true);
    // The scene's actors are freed with it.
    std::vector<PxActor*> actors = m_Actors;
    // Walks a copy, because an actor's release may take it out of m_Actors and upset a loop over
    // the original.
    for (PxActor* actor : actors)
        actor->release();
    kit::Delete(this);
}
} // namespace physx
