#pragma once
// Inside the kit: the Bullet world that mirrors what a scene simulates. Each actor in a scene
// is one collision object over a compound of its simulation shapes (a rigid body for a dynamic
// actor); each compound child points back to its kit shape, so the pair filter, and later the
// reports and queries, map to shapes. Only kit sources include this header.
#include "Platform/Physics3D/KitBroadphase.h"
#include "Platform/Physics3D/KitHooks.h"
#include "Platform/Physics3D/KitPairTable.h"
#include "Platform/Physics3D/PxPhysics.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <atomic>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace physx
{
inline btVector3 ToBullet(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline PxVec3 FromBullet(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}
inline btTransform ToBullet(const PxTransform& t)
{
    // Most poses (every static collider of an unturned object) carry exactly the identity
    // rotation, whose matrix Bullet's quaternion conversion gives as the identity with +0 off the
    // diagonal. Only those exact bits take the shortcut: -0 components give -0 entries.
    if (std::bit_cast<PxU32>(t.q.x) == 0u && std::bit_cast<PxU32>(t.q.y) == 0u && std::bit_cast<PxU32>(t.q.z) == 0u &&
        std::bit_cast<PxU32>(t.q.w) == std::bit_cast<PxU32>(1.0f))
        return btTransform(btMatrix3x3::getIdentity(), ToBullet(t.p));
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBullet(t.p));
}
inline PxTransform FromBullet(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(FromBullet(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}
// A body's damping is a rate per second: velocity falls as dv/dt = -damping * v, so any value
// slows a body without stopping it at once. Bullet's damping is instead the fraction of velocity
// lost per second (v *= (1 - d)^dt, clamped to [0, 1]), so a rate of 1 or more given to it as it
// stands would zero the velocity every step. The rate c keeps e^-c per second: d = 1 - e^-c.
inline btScalar ToBulletDamping(PxReal rate)
{
    return rate > 0.0f ? static_cast<btScalar>(-std::expm1(-static_cast<double>(rate))) : btScalar(0);
}

// The rounding of box corners (smaller for boxes thinner than five times it).
constexpr float kBoxMargin = 0.01f;

// The Bullet body of a dynamic actor. Bullet's activate(true) is two calls into its library; a
// script's force call on every body each step wakes each one, so the same wake-up is written here
// where it inlines, and the force is summed without reading fields whose values the kit fixes.
class KitBody final : public btRigidBody
{
public:
    using btRigidBody::btRigidBody;
    // Bullet's wake-up for a body the kit built dynamic: the state becomes active unless
    // deactivation or simulation is disabled, and the sleep timer restarts. The kit gives only a
    // kinematic actor's body a state that keeps it awake, but Bullet itself takes a body whose
    // bounds overflow out of the simulation, so the state is read before it is written.
    void ActivateDynamic()
    {
        if (m_activationState1 != DISABLE_DEACTIVATION && m_activationState1 != DISABLE_SIMULATION)
            m_activationState1 = ACTIVE_TAG;
        m_deactivationTime = 0;
    }
    // applyCentralForce with the linear factor the kit leaves at one (it never sets another):
    // force × 1 is the force bit for bit, so the sum skips the factor's load.
    void AddCentralForce(const btVector3& force)
    {
        assert(getLinearFactor() == btVector3(1, 1, 1));
        const_cast<btVector3&>(getTotalForce()) += force;
    }
    // Every dynamic actor's mirror body is made as one, in the actor's own storage.
    static KitBody& Of(btRigidBody& body) { return static_cast<KitBody&>(body); }
};

// A dynamic actor's body lives in the actor's own storage: only its destructor runs.
struct MirrorObjectDeleter
{
    bool inActor = false;
    void operator()(btCollisionObject* object) const
    {
        if (inActor)
            object->~btCollisionObject();
        else
            delete object;
    }
};

struct ActorMirror
{
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty; // stands in while the actor has no simulation shape
    std::vector<std::unique_ptr<btCollisionShape>> children;
    std::unique_ptr<btCollisionObject, MirrorObjectDeleter> object;
    btRigidBody* Body() const { return btRigidBody::upcast(object.get()); }
    // The mass properties last worked out from the actor's shapes, and the arguments they were
    // worked out by. Every change to a shape of an actor in a scene (geometry, pose, flags, one
    // attached or detached) builds a new mirror, so within one mirror the same arguments give
    // the same result: the engine asks for it again and again as a collider is added and reset.
    struct MassResult
    {
        bool valid = false;
        uint32_t densityBits = 0, massBits = 0, centreBits[3] = {};
        bool hasCentre = false, includeNonSim = false;
        PxReal mass = 0.0f;
        PxTransform pose;
        PxVec3 principal;
        bool clamped = false;
    } massResult;
};

struct ShapePairKey
{
    const PxShape* a;
    const PxShape* b;
    bool operator==(const ShapePairKey&) const = default;
};

// The one task a simulate call submits: steps the world, then releases its continuation.
class SceneStepTask final : public PxLightCpuTask
{
public:
    explicit SceneStepTask(SceneMirror& mirror) : m_Mirror(mirror) {}
    void run() override;
    const char* getName() const override { return "Scene Step"; }
    void release() override;

private:
    SceneMirror& m_Mirror;
};

// A shape pair touching after the last step: its order as reported (shape 0, shape 1), whether it
// is a trigger pair and the report flags it was found with.
struct TouchState
{
    PxShape* first = nullptr;
    PxShape* second = nullptr;
    bool trigger = false;
    PxPairFlags pairFlags = 0;
};

// A touching shape pair of one step, as the step's reports gather it.
struct TouchingPair
{
    static constexpr size_t kNone = ~size_t(0);
    ShapePairKey key{};
    TouchState state;
    std::vector<PxContactPairPoint> points; // only when the pair's flags ask for contact points
    size_t previous = kNone;                // the pair's place among the step before's pairs
    size_t current = kNone;                 // in the step before's pairs: the pair's place among this step's
    bool resting = false;                   // kept from the step before untested: no report
};

// The touching pairs of a step in the order first met, so that reports come in a stable order.
// Filled again every step: clearing keeps the entries and their point storage, so a scene whose
// contacts hardly change allocates nothing.
class TouchingPairs
{
public:
    size_t Size() const { return m_Count; }
    TouchingPair& operator[](size_t index) { return m_Pairs[index]; }
    const TouchingPair& operator[](size_t index) const { return m_Pairs[index]; }

    size_t Find(const ShapePairKey& key) const
    {
        const uint32_t* found = m_Index.Find(key.a, key.b);
        return found != nullptr ? *found : TouchingPair::kNone;
    }

    // The pair's place, and whether it was added (empty, after the pairs already there).
    std::pair<size_t, bool> Add(const ShapePairKey& key)
    {
        const size_t found = Find(key);
        if (found != TouchingPair::kNone)
            return {found, false};
        if (m_Count == m_Pairs.size())
            m_Pairs.emplace_back();
        TouchingPair& pair = m_Pairs[m_Count];
        pair.key = key;
        pair.state = TouchState();
        pair.points.clear();
        pair.previous = TouchingPair::kNone;
        pair.current = TouchingPair::kNone;
        pair.resting = false;
        m_Index.Insert(key.a, key.b, static_cast<uint32_t>(m_Count));
        return {m_Count++, true};
    }

    void Clear()
    {
        m_Count = 0;
        m_Index.Clear();
    }

    // Drops the pairs the predicate names; the others keep their order.
    template<typename Predicate>
    void EraseIf(Predicate&& erase)
    {
        size_t kept = 0;
        for (size_t i = 0; i < m_Count; ++i)
        {
            if (erase(m_Pairs[i]))
                continue;
            if (kept != i)
                std::swap(m_Pairs[kept], m_Pairs[i]);
            ++kept;
        }
        if (kept == m_Count)
            return;
        m_Count = kept;
        m_Index.Clear();
        for (size_t i = 0; i < m_Count; ++i)
            m_Index.Insert(m_Pairs[i].key.a, m_Pairs[i].key.b, static_cast<uint32_t>(i));
    }

    friend void swap(TouchingPairs& x, TouchingPairs& y) noexcept
    {
        std::swap(x.m_Pairs, y.m_Pairs);
        std::swap(x.m_Count, y.m_Count);
        std::swap(x.m_Index, y.m_Index);
    }

private:
    std::vector<TouchingPair> m_Pairs; // the first m_Count are in use
    size_t m_Count = 0;
    ShapePairTable<uint32_t> m_Index;
};

// Lost pairs of removed shapes, delivered in the next fetchResults before the step's own.
struct RemovedPairs
{
    std::vector<PxTriggerPair> triggers;
    struct Contact
    {
        PxContactPairHeader header;
        PxContactPair pair;
    };
    std::vector<Contact> contacts;
};

// The Bullet shape of a box, sphere, capsule or triangle-mesh geometry; null for the other kinds.
std::unique_ptr<btCollisionShape> MakeCollisionShape(const PxGeometry& geometry);

// Triangle meshes: the mesh's unscaled tree; the scaled shape over it (null without a mesh or
// with a zero or non-finite scale component); a ray in the geometry's own frame against it,
// the distance (-1 for a miss) with the normal facing the ray and the cooked triangle's index.
bool ScaleUsable(const PxVec3& scale);
btBvhTriangleMeshShape* BvhOf(const PxTriangleMesh& mesh);
std::unique_ptr<btCollisionShape> MakeMeshShape(const PxGeometry& geometry);
// The nearest triangle along a segment, in the space the segment is given in.
struct NearestTriangle : btTriangleRaycastCallback
{
    NearestTriangle(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int, int triangle) override
    {
        if (fraction < m_hitFraction)
        {
            hitNormal = normal;
            hitTriangle = triangle;
            m_hitFraction = fraction;
        }
        return m_hitFraction;
    }
    btVector3 hitNormal{0, 0, 0};
    int hitTriangle = -1;
};

// Rays against meshes stop here: a longer (or infinite) ray would lose its precision.
constexpr float kMaxRayLength = 1e7f;
float RayTriangleMesh(const PxGeometry& geometry, const btVector3& origin, const btVector3& direction,
                      float maxDistance, btVector3& normal, PxU32& faceIndex, float& u, float& v);
// Convex hulls and height fields the same way: their Bullet shape (null when unusable) and a
// ray in the geometry's frame (the hull's face or the field's triangle index). A height field's
// scale must be positive on every axis.
std::unique_ptr<btCollisionShape> MakeConvexShape(const PxGeometry& geometry);
float RayConvexMesh(const PxGeometry& geometry, const btVector3& origin, const btVector3& direction, float maxDistance,
                    btVector3& normal, PxU32& faceIndex);
bool HeightFieldScaleUsable(const PxVec3& scale);
std::unique_ptr<btCollisionShape> MakeHeightFieldShape(const PxGeometry& geometry);
float RayHeightField(const PxGeometry& geometry, const btVector3& origin, const btVector3& direction, float maxDistance,
                     btVector3& normal, PxU32& faceIndex);
// The triangles of a triangle-mesh or height-field geometry whose bounds meet a box, both in the
// geometry's own frame (scaled), with their face index: the cooked triangle, or the field's
// 2 × (row × (columns − 1) + column) + the cell's half.
using TriangleVisitor = std::function<void(const btVector3* triangle, PxU32 faceIndex)>;
void ForEachMeshTriangle(const PxGeometry& geometry, const btVector3& boxMin, const btVector3& boxMax,
                         const TriangleVisitor& visit);
void ForEachFieldTriangle(const PxGeometry& geometry, const btVector3& boxMin, const btVector3& boxMax,
                          const TriangleVisitor& visit);
// The field's scaled bounds in its own frame (sample (0, 0) at the origin).
PxBounds3 HeightFieldLocalBounds(const PxGeometry& geometry);

// Holds the scene's query lock for reading unless this thread already does (a query inside a
// locked section, or the caller's own lockRead).
class SceneReadLock
{
public:
    explicit SceneReadLock(const PxScene& scene);
    ~SceneReadLock();
    SceneReadLock(const SceneReadLock&) = delete;
    SceneReadLock& operator=(const SceneReadLock&) = delete;

private:
    std::mutex* m_Locked = nullptr;
};

// Whether two convex shapes at their poses overlap or touch (GJK, margins included).
bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB);

// A query shape as the scene queries see it, with its world pose and bounds.
struct QueryEntry
{
    PxShape* shape;
    PxRigidActor* actor;
    PxTransform pose;
    PxBounds3 bounds;
};

struct QueuedError
{
    PxErrorCode::Enum code;
    std::string message;
    std::string file;
    int line;
};

struct SceneMirror;
namespace kit
{
// The joints' side of a scene: before each step the constraints of its joints are built or
// brought up to date; an actor leaving the world takes its joints' constraints with it; a
// released actor leaves its joints; after a step the joints past their break limits are broken
// and reported.
void SyncJoints(SceneMirror& scene);
void DetachJoints(SceneMirror& scene, const PxRigidActor& actor);
void ActorReleased(const PxRigidActor& actor);
void ReportJointBreaks(SceneMirror& scene, PxSimulationEventCallback* callback);
} // namespace kit

// The solver of a kit scene. Bullet solves every batch of islands with one iteration count; the
// kit's bodies each ask for at least their own (position iterations), so a batch takes the most
// that any of its bodies asks for. A long chain given more iterations then holds its length.
class KitSolver final : public btSequentialImpulseConstraintSolver
{
public:
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override;
};

// The world of a kit scene. A body's spin is cut to its largest angular velocity once the step's
// forces and torques are in it, before the solver: a free body never turns faster than its cap,
// while the joints and contacts the solver then meets may still turn it faster (cutting the
// solved velocity instead would pull jointed bodies apart).
class KitWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    // Bullet's own removal, which looks for the body from the front of its list; a body built
    // again or withdrawn as its component goes is the last one added, so the end is looked at
    // first (a body is in the list once, so the same entry goes).
    void removeRigidBody(btRigidBody* body) override;

protected:
    void predictUnconstraintMotion(btScalar timeStep) override;
};

struct SceneMirror
{
    explicit SceneMirror(PxScene& owner);
    ~SceneMirror();

    void Add(PxRigidActor& actor);
    void Remove(PxRigidActor& actor);
    // Shapes or their geometry changed: the actor's object is built again.
    void Rebuild(PxRigidActor& actor);
    void ForgetPairs(const PxRigidActor& actor);
    // Only the pair filter's cached answers of the actor's shapes.
    void ForgetFilteredPairs(const PxRigidActor& actor);
    // A shape's filter words changed: when the filter has answered for any of its pairs, its
    // actor is filtered again as `resetFiltering` does it. A shape no pair has met yet (one just
    // made) costs a look-up.
    void FilterDataChanged(const PxShape& shape)
    {
        if (pairs.Knows(&shape) && shape.getActor() != nullptr)
            ForgetPairs(*shape.getActor());
    }
    // Through the cache; the shader is called once per new pair. Bullet asks for every
    // overlapping compound-child pair in every step, so the cached answer is found inline and
    // only a new pair leaves for the shader.
    kit::PairFilter FilterPair(const PxShape& a, const PxShape& b)
    {
        const PxShape* first = &a < &b ? &a : &b;
        const PxShape* second = &a < &b ? &b : &a;
        if (const kit::PairFilter* found = pairs.Find(first, second))
            return *found;
        return FilterNewPair(a, b);
    }
    // The shader's answer for a pair not in the cache, asked in the order given, then cached.
    kit::PairFilter FilterNewPair(const PxShape& a, const PxShape& b);
    // The same answer for the shapes a step met in Bullet's object pair `met` (null: met
    // elsewhere). When each of the two actors has one shape, the object pair is that one shape
    // pair, and its answer is also kept in the pair's spare word: a step answers it from the
    // record the dispatch already reads instead of hashing both shapes into a table far larger
    // than the cache. Bullet zeroes the word of every pair it makes. Changing an actor's shapes
    // builds its object again, and removing it takes its pairs away, so a kept word always
    // belongs to two one-shape actors; re-filtering an actor zeroes the words of its pairs
    // (ForgetPairs) as it drops their cached answers.
    kit::PairFilter FilterPairMet(btBroadphasePair* met, const PxShape& a, const PxShape& b)
    {
        const uint64_t word = met != nullptr ? reinterpret_cast<uintptr_t>(met->m_internalInfo1) : 0;
        if ((word & kPairWordKept) != 0)
            return std::bit_cast<kit::PairFilter>(word & (kPairWordKept - 1));
        return FilterPairToKeep(a, b, met);
    }
    // The answer of a pair whose word holds none, kept there when the pair qualifies. The
    // arguments come in the order the benchmark's hook receives them, so that a miss leaves it
    // without moving them between registers first.
    kit::PairFilter FilterPairToKeep(const PxShape& a, const PxShape& b, btBroadphasePair* met);
    // The word holds the answer's bytes as it lays them out, and this bit beyond them.
    static constexpr uintptr_t kPairWordKept = uintptr_t{1} << 40;
    // Kit state of every dynamic actor from the world, after a step.
    void ReadBack();
    // In the step task: the step itself and the checks whose errors are queued.
    void Step();
    // After a step, on the fetching thread: the touching pairs diffed against the last step's
    // into found, persisting and lost pairs, reported to the callback (when there is one).
    void GatherEvents(PxSimulationEventCallback* callback);
    // Whether this fetch's pairs would be the last fetch's, in their order, each resting: every
    // actor asleep or static, no trigger candidate, no removed pair, and the manifolds' touching
    // pairs the leading entries of the last fetch's, one each in order (see GatherEvents).
    bool TouchingUnchanged() const;
    // The touching pairs of a removed actor, or of one removed shape, become lost pairs with the
    // removed flags for the next fetch.
    void ShapesRemoved(const PxRigidActor& actor, const PxShape* onlyShape);
    // The shape's Bullet child and its world pose; null when the shape has none.
    const btCollisionShape* ChildOf(const PxShape& shape, btTransform& worldPose) const;

    static SceneMirror& Of(PxScene& owner) { return *owner.m_Mirror; }
    // The actor's mirror while it is in a scene, else null.
    static ActorMirror* MirrorOf(PxRigidActor& actor) { return actor.m_Mirror; }

    PxScene& scene;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    KitBroadphase broadphase;
    KitSolver solver;
    KitWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilterCache pairs;
    std::vector<PxRigidDynamic*> dynamics; // the dynamic actors in the world, in the order added
    size_t awakeDynamics = 0;              // of them, awake after the last step (ReadBack)

    SceneStepTask stepTask{*this};
    PxReal stepLength = 0.0f;
    bool pending = false;             // main thread: simulate called, results not fetched
    std::atomic<bool> stepDone{true}; // set by the step task when the world has stepped
    std::vector<QueuedError> errors;  // written by the step task, read after stepDone
    std::vector<std::function<void(PxSimulationEventCallback&)>> events; // main thread only
    TouchingPairs touching;                                              // after the last fetch; main thread only
    TouchingPairs gathered;                      // the fetch's own, kept between fetches for its storage
    std::vector<size_t> lostPairs;               // the fetch's own, as gathered
    std::vector<ShapePairKey> triggerCandidates; // trigger child pairs whose bounds met, by the step task
    RemovedPairs removed;                        // main thread only
    // The query shapes in scene order and a bounds tree over them, rebuilt by the next query
    // after anything moved or changed (under the query lock).
    void RefreshQueryCache();
    void QueryShapesChanged() { queryDirty.store(true, std::memory_order_release); }
    std::vector<QueryEntry> queryEntries;
    btDbvt queryTree;
    std::atomic<bool> queryDirty{true};
    // Queries from any thread hold it; so do the step, the write-back and actor changes. One
    // plain lock: readers that keep coming cannot starve the step.
    mutable std::mutex queryLock;
};
} // namespace physx
