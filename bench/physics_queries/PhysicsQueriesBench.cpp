// 1,000 static boxes: 10,000 first-hit and all-hits raycasts through the kit's scene queries,
// beside raw Bullet's rayTest over a collision world of the same boxes (closest hit, and every
// hit); 1,000 short segments batched through the engine's raycast service beside as many raw
// rays; contact reports of 1,000 resting boxes (4 points each) recorded and delivered beside a
// raw step and manifold walk; a 10,000-point hull beside Bullet's hull computer (qhull's reported
// too); a 64k-triangle mesh cooked and made live beside a raw bounds-tree build.
#include "Platform/Physics3D/PxExtensions.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/nxmemorystream.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/common/InlineCpuDispatcher.h"
#include "bench/common/PhysicsBenchMain.h"

#include <LinearMath/btConvexHullComputer.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
// Last: its header defines short macro names.
#include <libqhull_r/libqhull_r.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace physx;

// Each workload is built twice from the same generated input, once through the kit or engine and
// once in plain Bullet, so the paired rows can be compared directly. Worlds, rays, points and
// meshes are made before the timed loop; the loop holds the query, step or cook plus the
// conversion or clean-up written inside it. Input comes from index arithmetic or generators with
// fixed seeds, so it repeats from run to run. Counters such as hits, points and vertices show
// whether paired rows did comparable work, and changing a shape, position or seed on one side only
// would break that.
constexpr int kShapes = 1000;
constexpr int kRays = 10000;

// Shared by the kit scenes made here, which keep a pointer to it; static storage lets it outlive
// them.
InlineCpuDispatcher s_Dispatcher;

// Lays the index out as decimal digits: units give x, tens give y, hundreds give z, at 4 units
// apart. Box 237 sits at (28, 12, 8). With boxes 2 units wide this leaves gaps of 2 units, so a
// ray can pass between them.
PxVec3 BoxPosition(int i)
{
    return PxVec3(static_cast<float>(i % 10) * 4.0f, static_cast<float>(i / 10 % 10) * 4.0f,
                  static_cast<float>(i / 100) * 4.0f);
}

struct Rays
{
    // Parallel arrays: origins[i] belongs with directions[i].
    std::vector<PxVec3> origins, directions;
    Rays()
    {
        // The fixed seed gives the closest-hit and all-hits rows of both libraries the same rays.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(0.0f, 40.0f), turn(-1.0f, 1.0f);
        for (int i = 0; i < kRays; ++i)
        {
            // Starting at z = -5 keeps every origin outside the boxes, whose nearest faces are at
            // z = -1. The braces matter: they fix the order of the random draws from left to
            // right, which parentheses would leave to the compiler.
            origins.push_back(PxVec3{place(random), place(random), -5.0f});
            // Leans by at most 0.3 in x and y for each unit of z, so each ray heads into the grid.
            // At the steepest lean, crossing the 42 units to the last faces at z = 37 takes about
            // 46 units of ray, well within the 100 the queries allow.
            btVector3 d{turn(random) * 0.3f, turn(random) * 0.3f, 1.0f};
            // The kit's raycast takes a unit direction and a separate distance; without this the
            // 100 would not mean the same length as in the Bullet rows.
            d.normalize();
            directions.emplace_back(d.x(), d.y(), d.z());
        }
    }
};
const Rays& TheRays()
{
    // Built on first use and then shared. Callers fetch it before their timed loop, so generating
    // the rays is not measured.
    static const Rays rays;
    return rays;
}

// A scene of its own on the engine's kit (the process holds one foundation and one physics).
struct KitScene
{
    PxPhysics* physics = GetDynamicsSDK();
    PxScene* scene = nullptr;
    KitScene()
    {
        PxSceneDesc desc(physics->getTolerancesScale());
        // The scene is only queried and never stepped, but a PhysX scene descriptor counts as
        // valid only with a filter shader and a dispatcher set.
        desc.filterShader = &PxDefaultSimulationFilterShader;
        desc.cpuDispatcher = &s_Dispatcher;
        scene = physics->createScene(desc);
        PxMaterial* material = GetDefaultPxMaterial();
        for (int i = 0; i < kShapes; ++i)
        {
            PxRigidStatic* box = physics->createRigidStatic(PxTransform(BoxPosition(i)));
            // The geometry takes half extents, so this is a cube with edges of 2, the same as
            // Bullet's box below.
            box->createShape(PxBoxGeometry(1.0f, 1.0f, 1.0f), *material);
            scene->addActor(*box);
        }
    }
    ~KitScene() { scene->release(); }
};

// The same boxes in a bare collision world, with no dynamics. Member order is part of the design:
// the world is built from the addresses of the dispatcher, broad phase and configuration, so they
// must be declared before it and destroyed after it.
struct BulletWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // One shape serves all the objects, which hold only a pointer to it.
    btBoxShape box{btVector3(1, 1, 1)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    BulletWorld()
    {
        for (int i = 0; i < kShapes; ++i)
        {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&box);
            const PxVec3 p = BoxPosition(i);
            // Set before the object is added, because adding it computes its broad-phase bounds
            // from this transform.
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
    ~BulletWorld()
    {
        // The world holds raw pointers, so the objects are taken out before the vector that owns
        // them is destroyed.
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
};

void KitRaycast(benchmark::State& state)
{
    KitScene kit;
    const Rays& rays = TheRays();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            // Without a touch buffer the query reports only the closest blocking hit, which
            // matches Bullet's closest-hit callback.
            PxRaycastBuffer hit;
            kit.scene->raycast(rays.origins[i], rays.directions[i], 100.0f, hit);
            benchmark::DoNotOptimize(hit.hasBlock);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(KitRaycast)->Unit(benchmark::kMillisecond);

void BulletRayTestClosest(benchmark::State& state)
{
    BulletWorld bullet;
    const Rays& rays = TheRays();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from(rays.origins[i].x, rays.origins[i].y, rays.origins[i].z);
            // Bullet takes end points instead of a direction and a distance, so the end is placed
            // 100 units along the ray to give the same reach. This conversion is inside the timed
            // loop.
            const btVector3 to =
                from + btVector3(rays.directions[i].x, rays.directions[i].y, rays.directions[i].z) * 100.0f;
            btCollisionWorld::ClosestRayResultCallback hit(from, to);
            bullet.world.rayTest(from, to, hit);
            benchmark::DoNotOptimize(hit.m_collisionObject);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BulletRayTestClosest)->Unit(benchmark::kMillisecond);

// Collects the touches of one ray in batches and keeps only their number. A new one is needed for
// each ray, since seen is never reset.
struct AllTouches : PxRaycastCallback
{
    PxRaycastHit buffer[128];
    size_t seen = 0;
    // The base is constructed before buffer, which is fine because it only takes the array's
    // address and capacity here.
    AllTouches() : PxRaycastCallback(buffer, 128) {}
    bool processTouches(const PxRaycastHit*, PxU32 count) override
    {
        seen += count;
        // True asks the query to carry on after a batch; false would end it early and cut the
        // count short.
        return true;
    }
};

void KitRaycastAll(benchmark::State& state)
{
    KitScene kit;
    const Rays& rays = TheRays();
    // eNO_BLOCK turns every hit into a touch; otherwise the nearest box would block and end the
    // ray. Passing flags replaces the default set, so static and dynamic have to be named again.
    PxQueryFilterData noBlock(PxQueryFlag::eSTATIC | PxQueryFlag::eDYNAMIC | PxQueryFlag::eNO_BLOCK);
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            AllTouches hits;
            kit.scene->raycast(rays.origins[i], rays.directions[i], 100.0f, hits,
                               PxHitFlag::ePOSITION | PxHitFlag::eIMPACT | PxHitFlag::eDISTANCE, noBlock);
            benchmark::DoNotOptimize(hits.seen);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(KitRaycastAll)->Unit(benchmark::kMillisecond);

void BulletRayTestAll(benchmark::State& state)
{
    BulletWorld bullet;
    const Rays& rays = TheRays();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            const btVector3 from(rays.origins[i].x, rays.origins[i].y, rays.origins[i].z);
            const btVector3 to =
                from + btVector3(rays.directions[i].x, rays.directions[i].y, rays.directions[i].z) * 100.0f;
            // The callback appends each hit to its own arrays, so it is made afresh for each ray
            // and the growth of those arrays is part of the measured time.
            btCollisionWorld::AllHitsRayResultCallback hits(from, to);
            bullet.world.rayTest(from, to, hits);
            benchmark::DoNotOptimize(hits.m_collisionObjects.size());
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}
BENCHMARK(BulletRayTestAll)->Unit(benchmark::kMillisecond);

// ---- Batched segments ----

constexpr int kSegments = 1000;

// Short segments (length 3) inside a 12-unit corner of the grid, as a particle batch is.
std::vector<BatchedRaycast> BatchSegments()
{
    // Both segment rows call this function, and the fixed seed gives them identical segments.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0.0f, 12.0f), turn(-1.0f, 1.0f);
    std::vector<BatchedRaycast> segments;
    for (int i = 0; i < kSegments; ++i)
    {
        const Vector3f from{place(random), place(random), place(random)};
        Vector3f d{turn(random), turn(random), turn(random)};
        // The floor avoids dividing by zero when the three draws are almost nil. Such a draw
        // yields a shorter segment: a length of 0.0005 divided by 0.001 leaves 0.5, hence a
        // segment of 1.5 instead of 3.
        d = d / std::max(Magnitude(d), 1e-3f);
        segments.emplace_back(from, from + d * 3.0f);
    }
    return segments;
}

// The engine's colliders on the same 1,000 boxes, made once for the process.
void EngineBoxes()
{
    // The benchmark library may call a row's function several times while it settles on an
    // iteration count. The static initialiser makes the boxes on the first call only, so they are
    // not duplicated at the same places.
    static const bool made = []()
    {
        for (int i = 0; i < kShapes; ++i)
        {
            // The component names form a variable argument list that the nullptr ends.
            Orvane::GameObject& go = CreateGameObject("box", "Transform", "BoxCollider", nullptr);
            const PxVec3 p = BoxPosition(i);
            go.GetComponentTransform().SetPosition(Vector3f(p.x, p.y, p.z));
            // The collider is sized by full edge length, so 2 here equals the half extents of 1
            // used for the kit and Bullet boxes. The cast relies on the lookup by BoxCollider's
            // own class ID and on the component named at creation.
            static_cast<BoxCollider*>(go.QueryComponentExactTypeImplementation(BoxCollider::kClassID))
                ->SetSize(Vector3f(2.0f, 2.0f, 2.0f));
        }
        return true;
    }();
    (void)made;
}

void EngineBatchIntersect(benchmark::State& state)
{
    EngineBoxes();
    PhysXRaycast raycast;
    const std::vector<BatchedRaycast> segments = BatchSegments();
    // The raycast service takes the engine's own array type, so the segments are copied over
    // before timing starts.
    dynamic_array<BatchedRaycast> rays;
    for (const BatchedRaycast& segment : segments)
        rays.push_back(segment);
    // One result slot for each segment; the batch writes through a bare pointer, so this must not
    // be smaller than the number of rays.
    std::vector<BatchedRaycastResult> results(kSegments);
    int hits = 0;
    for (auto _ : state)
    {
        hits = raycast.BatchIntersect(rays, results.data(), 0xFFFFFFFFu, true, 256, 1, false);
        benchmark::DoNotOptimize(results.data());
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(EngineBatchIntersect)->Unit(benchmark::kMicrosecond);

void BulletRayTestSegments(benchmark::State& state)
{
    BulletWorld bullet;
    const std::vector<BatchedRaycast> segments = BatchSegments();
    int hits = 0;
    for (auto _ : state)
    {
        // Reset on each pass, so the counter reports the hits of one pass and can be set beside
        // the engine row's, whatever the number of iterations.
        hits = 0;
        for (const BatchedRaycast& segment : segments)
        {
            const btVector3 from(segment.start.x, segment.start.y, segment.start.z);
            const btVector3 to(segment.end.x, segment.end.y, segment.end.z);
            btCollisionWorld::ClosestRayResultCallback hit(from, to);
            bullet.world.rayTest(from, to, hit);
            hits += hit.hasHit() ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BulletRayTestSegments)->Unit(benchmark::kMicrosecond);

// ---- Contact reports ----

PxVec3 RestingPosition(int i)
{
    // Rows of 40 at 3 units apart: box 85 stands at (15, 0.5, 6). The boxes are 1 unit wide, so
    // neighbours never touch and the contacts are those with the ground. A height of 0.5 is half a
    // box, which puts its underside exactly on the ground's top at y = 0.
    return PxVec3(static_cast<float>(i % 40) * 3.0f, 0.5f, static_cast<float>(i / 40) * 3.0f);
}

PxFilterFlags ReportingShader(PxFilterObjectAttributes, PxFilterData, PxFilterObjectAttributes, PxFilterData,
                              PxPairFlags& flags, const void*, PxU32)
{
    // Every pair gets the same flags. The persists flag makes a resting pair report on each step
    // and not just on first touch, and the contact-points flag is what gives extractContacts
    // something to read.
    flags = PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_DISCRETE_CONTACT | PxPairFlag::eNOTIFY_TOUCH_FOUND |
            PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST | PxPairFlag::eNOTIFY_CONTACT_POINTS;
    return PxFilterFlag::eDEFAULT;
}

// Counts every delivered contact point, as the engine's recorder reads them.
struct CountingReports : PxSimulationEventCallback
{
    size_t points = 0;
    // Scratch space overwritten for each pair. Up to 16 points are taken from a pair, while a box
    // lying flat has 4.
    PxContactPairPoint buffer[16];
    void onConstraintBreak(PxConstraintInfo*, PxU32) override {}
    void onWake(PxActor**, PxU32) override {}
    void onSleep(PxActor**, PxU32) override {}
    void onTrigger(PxTriggerPair*, PxU32) override {}
    void onContact(const PxContactPairHeader&, const PxContactPair* pairs, PxU32 count) override
    {
        for (PxU32 i = 0; i < count; ++i)
            points += pairs[i].extractContacts(buffer, 16);
    }
};

void KitContactReports(benchmark::State& state)
{
    PxPhysics* physics = GetDynamicsSDK();
    // Declared ahead of the scene, which keeps a pointer to it until it is released at the end of
    // the row.
    CountingReports reports;
    PxSceneDesc desc(physics->getTolerancesScale());
    desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
    desc.filterShader = &ReportingShader;
    desc.cpuDispatcher = &s_Dispatcher;
    desc.simulationEventCallback = &reports;
    PxScene* scene = physics->createScene(desc);
    PxMaterial* material = GetDefaultPxMaterial();
    // Centred at y = -0.5 with a half height of 0.5, so the top face lies at y = 0. It spans x
    // from -20 to 140 and z from -20 to 100, which holds the whole layout of boxes.
    PxRigidStatic* ground = physics->createRigidStatic(PxTransform(PxVec3(60.0f, -0.5f, 40.0f)));
    ground->createShape(PxBoxGeometry(80.0f, 0.5f, 60.0f), *material);
    scene->addActor(*ground);
    for (int i = 0; i < kShapes; ++i)
    {
        PxRigidDynamic* box = physics->createRigidDynamic(PxTransform(RestingPosition(i)));
        box->createShape(PxBoxGeometry(0.5f, 0.5f, 0.5f), *material);
        // The argument is a density: a unit cube at density 1 has mass 1, the mass given to
        // Bullet's bodies.
        PxRigidBodyExtUpdateMassAndInertia(*box, 1.0f);
        box->setSleepThreshold(0.0f); // resting boxes stay awake and keep reporting
        scene->addActor(*box);
    }
    // Twenty untimed steps, 0.4 s of simulation, let the contacts form so that the loop measures a
    // steady state.
    for (int i = 0; i < 20; ++i)
    {
        scene->simulate(0.02f);
        scene->fetchResults(true);
    }
    for (auto _ : state)
    {
        // Cleared before each step, so the counter ends up holding the last step's points and not
        // a running sum.
        reports.points = 0;
        scene->simulate(0.02f);
        // Waits for the step to finish; PhysX delivers the contact callbacks during this call, so
        // points is complete only after it.
        scene->fetchResults(true);
        benchmark::DoNotOptimize(reports.points);
    }
    state.counters["points"] = static_cast<double>(reports.points);
    scene->release();
}
BENCHMARK(KitContactReports)->Unit(benchmark::kMillisecond);

void BulletStepAndManifoldWalk(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));
    btBoxShape groundShape(btVector3(80.0f, 0.5f, 60.0f));
    // Zero mass makes the body static in Bullet.
    btRigidBody ground(0.0f, nullptr, &groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(60.0f, -0.5f, 40.0f)));
    world.addRigidBody(&ground);
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    // For mass 1 and edges of 1 this gives 1/6 about each axis.
    boxShape.calculateLocalInertia(1.0f, inertia);
    std::vector<std::unique_ptr<btRigidBody>> boxes;
    for (int i = 0; i < kShapes; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
        const PxVec3 p = RestingPosition(i);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
        boxes.push_back(std::make_unique<btRigidBody>(info));
        // Keeps resting boxes awake, the counterpart of the zero sleep threshold in the kit row.
        // Sleeping boxes would make later steps cheaper and the rows incomparable.
        boxes.back()->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(boxes.back().get());
    }
    for (int i = 0; i < 20; ++i)
        world.stepSimulation(0.02f, 0);
    size_t points = 0;
    for (auto _ : state)
    {
        // With zero substeps allowed, Bullet advances by exactly the time passed in. Otherwise it
        // would split time into its default steps of 1/60 s and interpolate between them.
        world.stepSimulation(0.02f, 0);
        points = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m)
        {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            // A manifold also keeps points whose surfaces are still slightly apart, so only those
            // touching or overlapping are counted.
            for (int c = 0; c < manifold->getNumContacts(); ++c)
                if (manifold->getContactPoint(c).getDistance() <= 0.0f)
                    ++points;
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
    // The bodies and shapes are declared after the world and so are destroyed before it; removing
    // them first leaves the world with no dangling pointers.
    for (auto& box : boxes)
        world.removeRigidBody(box.get());
    world.removeRigidBody(&ground);
}
BENCHMARK(BulletStepAndManifoldWalk)->Unit(benchmark::kMillisecond);

// ---- Cooking ----

std::vector<PxVec3> HullPoints()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(-1.0f, 1.0f);
    std::vector<PxVec3> points;
    // Draws from the cube of side 2 and keeps what falls inside the unit ball, which spreads the
    // points evenly through the ball. The ball fills about 52% of the cube, so roughly 19,000
    // draws yield the 10,000 points.
    while (points.size() < 10000)
    {
        const PxVec3 p{place(random), place(random), place(random)};
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f)
            points.push_back(p);
    }
    return points;
}

// Borrows the engine's process-wide physics and cooking objects, so it releases neither.
struct CookingKit
{
    PxPhysics* physics = GetDynamicsSDK();
    PxCooking* cooking = GetCooking();
};

void KitCookHull(benchmark::State& state)
{
    CookingKit kit;
    const std::vector<PxVec3> points = HullPoints();
    PxConvexMeshDesc desc;
    // Count, stride in bytes and data. The descriptor only points at the vector, which must stay
    // unchanged while it is in use.
    desc.points = {static_cast<PxU32>(points.size()), sizeof(PxVec3), points.data()};
    // Only points are supplied, with no polygons, so cooking has to compute the hull itself.
    desc.flags = PxConvexFlag::eCOMPUTE_CONVEX;
    PxU32 vertices = 0;
    for (auto _ : state)
    {
        // A new stream for each pass, because the cook writes into it and the mesh creation then
        // reads the same bytes back from the start.
        MemoryStream stream;
        kit.cooking->cookConvexMesh(desc, stream);
        PxConvexMesh* hull = kit.physics->createConvexMesh(stream);
        vertices = hull->getNbVertices();
        hull->release();
    }
    state.counters["vertices"] = vertices;
    // The cooked bytes' FNV-1a hash, outside the timed loop: a faster cook must cook the same hull.
    MemoryStream stream;
    kit.cooking->cookConvexMesh(desc, stream);
    // Unsigned 32-bit arithmetic wraps on overflow, which the hash depends on.
    uint32_t hash = 2166136261u;
    for (PxU32 i = 0; i < stream.GetWritePosition(); ++i)
        hash = (hash ^ stream.GetBuffer()[i]) * 16777619u;
    // Every 32-bit value fits a double exactly, so the counter loses no bits of the hash.
    state.counters["cooked_hash"] = static_cast<double>(hash);
}
BENCHMARK(KitCookHull)->Unit(benchmark::kMillisecond);

void BulletConvexHullComputer(benchmark::State& state)
{
    const std::vector<PxVec3> points = HullPoints();
    int vertices = 0;
    for (auto _ : state)
    {
        btConvexHullComputer computer;
        // Reads three floats at each stride of one PxVec3. The two zeros turn off shrinking, so
        // the result is the hull of the points as given.
        computer.compute(&points[0].x, static_cast<int>(sizeof(PxVec3)), static_cast<int>(points.size()), 0.0f, 0.0f);
        vertices = computer.vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(BulletConvexHullComputer)->Unit(benchmark::kMillisecond);

// Reported beside the hull rows: the same points' hull by qhull (triangulated output, as a
// cook needs the faces), for a second library's figure.
void QhullConvexHull(benchmark::State& state)
{
    const std::vector<PxVec3> points = HullPoints();
    std::vector<coordT> coordinates;
    // Qhull works on its own coordinate type, so the floats are converted into one flat x, y, z
    // array before timing.
    coordinates.reserve(points.size() * 3);
    for (const PxVec3& p : points)
        coordinates.insert(coordinates.end(), {coordT(p.x), coordT(p.y), coordT(p.z)});
    int vertices = 0;
    for (auto _ : state)
    {
        qhT context;
        qhT* qh = &context;
        // Checks that the structure sizes compiled here agree with the linked library, before the
        // context is zeroed and used.
        QHULL_LIB_CHECK
        qh_zero(qh, nullptr);
        // A writable array, since the call takes a non-const char pointer. Qhull requires the
        // command to begin with its own name; Qt asks for triangulated facets.
        char options[] = "qhull Qt";
        // False tells qhull that it does not own the coordinates, so they survive its clean-up and
        // serve every pass.
        const int failed = qh_new_qhull(qh, 3, static_cast<int>(points.size()), coordinates.data(), False, options,
                                        nullptr, nullptr);
        // A failed run shows up as -1 in the counter, so it cannot pass for a real vertex count.
        vertices = failed == 0 ? static_cast<int>(qh->num_vertices) : -1;
        benchmark::DoNotOptimize(vertices);
        // Clean-up takes two calls in this order: this one frees the long allocations, then
        // qh_memfreeshort frees the pools of short ones. Both run on every pass, after failures
        // too, because the context is new each time.
        qh_freeqhull(qh, !qh_ALL);
        int curlong = 0, totlong = 0;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
    state.counters["vertices"] = vertices;
}
BENCHMARK(QhullConvexHull)->Unit(benchmark::kMillisecond);

// A 181 × 181 grid of heights: 64,800 triangles.
struct GridMesh
{
    static constexpr int kSide = 181;
    std::vector<PxVec3> points;
    std::vector<PxU32> triangles;
    GridMesh()
    {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                points.emplace_back(static_cast<float>(x), std::sin(x * 0.1f) * std::cos(z * 0.1f),
                                    static_cast<float>(z));
        // Stops one short of the side in both directions, as a cell needs a next row and a next
        // column: 180 × 180 cells of two triangles each.
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x)
            {
                // The cell's corners, with c and d one row further in z. For x = 2 and z = 1 they
                // are a = 183, b = 184, c = 364 and d = 365, giving triangles (183, 364, 184) and
                // (184, 364, 365). Both wind the same way, with their normals towards +y.
                const PxU32 a = static_cast<PxU32>(z * kSide + x), b = a + 1, c = a + kSide, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
};

void KitCookTriangleMesh(benchmark::State& state)
{
    CookingKit kit;
    const GridMesh grid;
    PxTriangleMeshDesc desc;
    desc.points = {static_cast<PxU32>(grid.points.size()), sizeof(PxVec3), grid.points.data()};
    // Three indices make a triangle, so 194,400 indices give 64,800. The stride covers a whole
    // triangle of 32-bit indices.
    desc.triangles = {static_cast<PxU32>(grid.triangles.size() / 3), 3 * sizeof(PxU32), grid.triangles.data()};
    for (auto _ : state)
    {
        MemoryStream stream;
        kit.cooking->cookTriangleMesh(desc, stream);
        PxTriangleMesh* mesh = kit.physics->createTriangleMesh(stream);
        // Must come before the release, after which the mesh may no longer be read.
        benchmark::DoNotOptimize(mesh->getNbTriangles());
        mesh->release();
    }
}
BENCHMARK(KitCookTriangleMesh)->Unit(benchmark::kMillisecond);

void BulletBvhTriangleMeshBuild(benchmark::State& state)
{
    const GridMesh grid;
    for (auto _ : state)
    {
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(grid.triangles.size() / 3);
        // Bullet keeps these pointers and copies nothing, so the grid has to outlive the shape
        // built on it.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(grid.triangles.data());
        part.m_triangleIndexStride = 3 * sizeof(PxU32);
        part.m_numVertices = static_cast<int>(grid.points.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(&grid.points[0].x);
        part.m_vertexStride = sizeof(PxVec3);
        // Bullet's 32-bit integer type, matching the width of PxU32.
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        btTriangleIndexVertexArray arrays;
        arrays.addIndexedMesh(part, PHY_INTEGER);
        // The constructor builds the tree at once, which is the work this row measures; true
        // selects quantized bounds. The arrays are declared first because the shape refers to them
        // until it is destroyed.
        btBvhTriangleMeshShape bvh(&arrays, true);
        benchmark::DoNotOptimize(bvh.getOptimizedBvh());
    }
}
BENCHMARK(BulletBvhTriangleMeshBuild)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv);
}
