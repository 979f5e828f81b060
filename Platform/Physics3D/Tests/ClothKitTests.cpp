// The kit's cloth: what the fabric cooks from a mesh, and the solver's promises over many
// frames (motion and separation constraints hold, a pinned sheet comes to rest, colliders keep
// particles out, the result does not depend on the worker count).
#include "Platform/Physics3D/PxCloth.h"
#include "Platform/Physics3D/Testing/KitTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace ClothKitTests
{
using namespace physx;

// Runs each task on a thread of its own, reporting three workers, and joins them at the end.
struct ThreadDispatcher : PxCpuDispatcher
{
    ~ThreadDispatcher() override
    {
        for (std::thread& thread : threads)
            thread.join();
    }
    void submitTask(PxBaseTask& task) override
    {
        threads.emplace_back(
            [&task]
            {
                task.run();
                task.release();
            });
    }
    PxU32 getWorkerCount() const override { return 3; }
    std::vector<std::thread> threads;
};

// An n × n grid in the x-y plane (row 0 on top at y = 0, rows going down), spacing s, two
// triangles per cell.
struct Grid
{
    std::vector<PxVec3> points;
    std::vector<PxReal> inverse;
    std::vector<PxU16> triangles;
};
Grid MakeGrid(int n, float s)
{
    Grid grid;
    for (int row = 0; row < n; ++row)
        for (int column = 0; column < n; ++column)
        {
            grid.points.push_back(PxVec3(column * s, -row * s, 0.0f));
            grid.inverse.push_back(1.0f);
        }
    for (int row = 0; row + 1 < n; ++row)
        for (int column = 0; column + 1 < n; ++column)
        {
            const PxU16 a = PxU16(row * n + column), b = PxU16(a + 1), c = PxU16(a + n), d = PxU16(c + 1);
            grid.triangles.insert(grid.triangles.end(), {a, c, b, b, c, d});
        }
    return grid;
}

PxClothMeshDesc Describe(const Grid& grid)
{
    PxClothMeshDesc desc;
    desc.points = {PxU32(grid.points.size()), sizeof(PxVec3), grid.points.data()};
    desc.invMasses = {PxU32(grid.inverse.size()), sizeof(PxReal), grid.inverse.data()};
    desc.triangles = {PxU32(grid.triangles.size() / 3), 3 * sizeof(PxU16), grid.triangles.data()};
    desc.flags = PxMeshFlag::e16_BIT_INDICES;
    return desc;
}

class ClothKitTest : public physx::testing::KitTest
{
protected:
    void TearDown() override
    {
        if (fabric != nullptr)
            fabric->release();
        KitTest::TearDown();
    }
    PxCloth& MakeCloth(const Grid& grid, PxCpuDispatcher* workers = nullptr)
    {
        if (scene == nullptr)
        {
            PxSceneDesc desc(physics->getTolerancesScale());
            desc.gravity = PxVec3(0.0f, -9.81f, 0.0f);
            desc.filterShader = &PxDefaultSimulationFilterShader;
            desc.cpuDispatcher = workers != nullptr ? workers : &dispatcher;
            scene = physics->createScene(desc);
        }
        fabric = PxClothFabricCreate(*physics, Describe(grid), PxVec3(0.0f, -9.81f, 0.0f), true);
        EXPECT_NE(nullptr, fabric);
        std::vector<PxClothParticle> particles;
        for (size_t i = 0; i < grid.points.size(); ++i)
            particles.push_back({grid.points[i], grid.inverse[i]});
        PxCloth* cloth = physics->createCloth(PxTransform(), *fabric, particles.data(), 0);
        EXPECT_NE(nullptr, cloth);
        cloth->setSolverFrequency(120.0f);
        scene->addActor(*cloth);
        return *cloth;
    }
    void Frames(int count, float dt = 1.0f / 60.0f)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(scene->simulate(dt));
            ASSERT_TRUE(scene->fetchResults(true));
        }
    }
    static std::vector<PxClothParticle> Particles(PxCloth& cloth)
    {
        PxClothParticleData* data = cloth.lockParticleData();
        std::vector<PxClothParticle> out(data->particles, data->particles + cloth.getNbParticles());
        data->unlock();
        return out;
    }
    static float Distance(const PxVec3& a, const PxVec3& b)
    {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }

    PxClothFabric* fabric = nullptr;
};

TEST_F(ClothKitTest, TheFabricHasEveryEdgeOnceABendingPairPerInnerEdgeAndGeodesicTethers)
{
    Grid grid = MakeGrid(3, 1.0f);
    grid.inverse[2] = 0.0f; // the top right corner is fixed
    fabric = PxClothFabricCreate(*physics, Describe(grid), PxVec3(0.0f, -9.81f, 0.0f), true);
    ASSERT_NE(nullptr, fabric);
    ASSERT_EQ(3u, fabric->getNbPhases());
    // 3 × 3 points: 12 grid edges and 4 diagonals; 6 vertical (along gravity) and 6 horizontal,
    // the diagonals (45°) count as vertical.
    EXPECT_EQ(PxClothFabricPhaseType::eVERTICAL, fabric->getPhaseType(0));
    EXPECT_EQ(10u, fabric->getPhase(0).restLengths.size());
    EXPECT_EQ(6u, fabric->getPhase(1).restLengths.size());
    // Inner edges: 4 diagonals and the 4 grid edges between cells, one bending pair each.
    EXPECT_EQ(PxClothFabricPhaseType::eBENDING, fabric->getPhaseType(2));
    EXPECT_EQ(8u, fabric->getPhase(2).restLengths.size());
    ASSERT_EQ(8u, fabric->getNbTethers());
    // The diagonals run from top right to bottom left: the far corner (2, 0) reaches the fixed
    // one along two of them, 2·√2; the bottom right one along the grid, 2; the top left, 2.
    int checked = 0;
    for (PxU32 t = 0; t < fabric->getNbTethers(); ++t)
    {
        EXPECT_EQ(2u, fabric->getTetherAnchors()[t]);
        const PxU32 particle = fabric->getTetherParticles()[t];
        if (particle == 6)
        {
            EXPECT_NEAR(2.0f * std::sqrt(2.0f), fabric->getTetherLengths()[t], 1e-5f);
        }
        if (particle == 8 || particle == 0)
        {
            EXPECT_NEAR(2.0f, fabric->getTetherLengths()[t], 1e-5f);
        }
        checked += particle == 6 || particle == 8 || particle == 0;
    }
    EXPECT_EQ(3, checked);
}

TEST_F(ClothKitTest, AnInvalidMeshMakesNoFabric)
{
    struct Case
    {
        const char* name;
        void (*spoil)(Grid&, PxClothMeshDesc&);
    };
    const Case cases[] = {
        {"index past the points", [](Grid& g, PxClothMeshDesc&) { g.triangles[4] = 9; }},
        {"NaN point", [](Grid& g, PxClothMeshDesc&) { g.points[3].y = std::nanf(""); }},
        {"negative inverse mass", [](Grid& g, PxClothMeshDesc&) { g.inverse[1] = -1.0f; }},
        {"no points", [](Grid&, PxClothMeshDesc& d) { d.points.count = 0; }},
        {"short triangle stride", [](Grid&, PxClothMeshDesc& d) { d.triangles.stride = 4; }},
    };
    for (const Case& c : cases)
    {
        Grid grid = MakeGrid(3, 1.0f);
        PxClothMeshDesc desc = Describe(grid);
        c.spoil(grid, desc);
        errors.messages.clear();
        EXPECT_EQ(nullptr, PxClothFabricCreate(*physics, desc, PxVec3(), true)) << c.name;
        EXPECT_EQ(1u, errors.messages.size()) << c.name;
    }
}

TEST_F(ClothKitTest, APinnedSheetSagsAndComesToRest)
{
    // Lying flat, pinned at the two corners of one edge, each pulled 5 cm in so that edge is
    // not taut (a taut pinned line under its own weight has no rest).
    Grid grid = MakeGrid(20, 0.05f);
    for (PxVec3& p : grid.points)
        p = PxVec3(p.x, 0.0f, p.y);
    grid.points[0].x += 0.05f;
    grid.points[19].x -= 0.05f;
    grid.inverse[0] = grid.inverse[19] = 0.0f;
    PxCloth& cloth = MakeCloth(grid);
    cloth.setDampingCoefficient(PxVec3(0.1f, 0.1f, 0.1f));
    cloth.setTetherConfig({1.0f, 1.0f});
    // The cloth's own default sleep velocity: below it the cloth sleeps and is at rest.
    cloth.setSleepLinearVelocity(0.1f);
    Frames(600);
    EXPECT_TRUE(cloth.isSleeping());
    const std::vector<PxClothParticle> rest = Particles(cloth);
    EXPECT_EQ(grid.points[0], rest[0].pos) << "the pins stay";
    EXPECT_EQ(grid.points[19], rest[19].pos);
    // The far edge hangs down, no further than the sheet (0.95 m) reaches, a little stretched.
    const float bottom = rest[19 * 20 + 10].pos.y;
    EXPECT_LT(bottom, -0.8f);
    EXPECT_GT(bottom, -0.95f * 1.1f);
    // One more frame: the kinetic energy of unit masses.
    PxClothParticleData* data = cloth.lockParticleData();
    double energy = 0.0;
    const float dt = 1.0f / 60.0f;
    for (PxU32 i = 0; i < cloth.getNbParticles(); ++i)
    {
        const float v = Distance(data->particles[i].pos, data->previousParticles[i].pos) / (dt / 2.0f);
        energy += 0.5 * v * v;
    }
    data->unlock();
    EXPECT_LT(energy, 1e-4);
}

TEST_F(ClothKitTest, MotionAndSeparationConstraintsHoldOverManyFrames)
{
    Grid grid = MakeGrid(10, 0.1f);
    PxCloth& cloth = MakeCloth(grid);
    cloth.setExternalAcceleration(PxVec3(3.0f, 0.0f, 5.0f));
    std::vector<PxClothParticleMotionConstraint> motion, separation;
    for (size_t i = 0; i < grid.points.size(); ++i)
    {
        // Every other row may move 5 cm, the rest 20 cm; a sphere of 10 cm sits 12 cm in front.
        motion.push_back({grid.points[i], (i / 10) % 2 == 0 ? 0.05f : 0.2f});
        separation.push_back({PxVec3(grid.points[i].x, grid.points[i].y, 0.12f), 0.1f});
    }
    cloth.setMotionConstraints(motion.data());
    cloth.setSeparationConstraints(separation.data());
    Frames(200);
    const std::vector<PxClothParticle> after = Particles(cloth);
    float moved = 0.0f;
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_LE(Distance(after[i].pos, motion[i].pos), motion[i].radius + 1e-5f) << i;
        EXPECT_GE(Distance(after[i].pos, separation[i].pos), separation[i].radius - 1e-5f) << i;
        moved = std::max(moved, Distance(after[i].pos, grid.points[i]));
    }
    EXPECT_GT(moved, 0.04f) << "the cloth did move";
}

TEST_F(ClothKitTest, ParticlesNeverEnterACollisionSphereOrCapsule)
{
    Grid grid = MakeGrid(20, 0.05f);
    // The sheet lies flat above a sphere and a capsule: the frame's x-z plane.
    for (PxVec3& p : grid.points)
        p = PxVec3(p.x - 0.475f, 0.0f, p.y + 0.475f);
    PxCloth& cloth = MakeCloth(grid);
    cloth.setFrictionCoefficient(0.5f);
    const std::vector<PxClothCollisionSphere> spheres = {
        {PxVec3(0.1f, -0.3f, 0.0f), 0.2f}, {PxVec3(-0.3f, -0.35f, -0.3f), 0.08f}, {PxVec3(-0.3f, -0.35f, 0.3f), 0.12f}};
    cloth.setCollisionSpheres(spheres.data(), PxU32(spheres.size()));
    cloth.addCollisionCapsule(1, 2);
    float deepest = 0.0f;
    for (int frame = 0; frame < 120; ++frame)
    {
        Frames(1);
        for (const PxClothParticle& p : Particles(cloth))
        {
            for (const PxClothCollisionSphere& s : spheres)
                deepest = std::max(deepest, s.radius - Distance(p.pos, s.pos));
            // The capsule's tapered radius at the closest point of its axis.
            const PxVec3 a = spheres[1].pos, b = spheres[2].pos;
            const float u = std::clamp((p.pos.z - a.z) / (b.z - a.z), 0.0f, 1.0f);
            const PxVec3 axis(a.x, a.y, a.z + (b.z - a.z) * u);
            const float radius = spheres[1].radius + (spheres[2].radius - spheres[1].radius) * u;
            deepest = std::max(deepest, radius - Distance(p.pos, axis) - 0.002f);
        }
    }
    EXPECT_LT(deepest, 0.001f);
    // The sheet came down and rests on the sphere: its lowest points hang below its top.
    float lowest = 0.0f;
    for (const PxClothParticle& p : Particles(cloth))
        lowest = std::min(lowest, p.pos.y);
    EXPECT_LT(lowest, -0.3f);
}

TEST_F(ClothKitTest, TheResultIsTheSameWithThreeWorkers)
{
    Grid grid = MakeGrid(12, 0.05f);
    grid.inverse[0] = grid.inverse[11] = 0.0f;
    auto run = [&](PxCpuDispatcher* workers)
    {
        PxCloth& cloth = MakeCloth(grid, workers);
        const PxClothCollisionSphere sphere{PxVec3(0.3f, -0.4f, 0.1f), 0.15f};
        cloth.setCollisionSpheres(&sphere, 1);
        cloth.setExternalAcceleration(PxVec3(0.0f, 0.0f, 2.0f));
        Frames(90);
        std::vector<PxClothParticle> out = Particles(cloth);
        scene->release();
        scene = nullptr;
        fabric->release();
        fabric = nullptr;
        return out;
    };
    const std::vector<PxClothParticle> inline0 = run(nullptr);
    std::vector<PxClothParticle> threaded;
    {
        ThreadDispatcher workers;
        threaded = run(&workers);
    }
    ASSERT_EQ(inline0.size(), threaded.size());
    EXPECT_EQ(0, std::memcmp(inline0.data(), threaded.data(), inline0.size() * sizeof(PxClothParticle)));
}

TEST_F(ClothKitTest, NonFiniteInputIsRefusedAndTheFrameCarriesTheParticles)
{
    Grid grid = MakeGrid(4, 0.1f);
    PxCloth& cloth = MakeCloth(grid);
    errors.messages.clear();
    cloth.setExternalAcceleration(PxVec3(std::nanf(""), 0.0f, 0.0f));
    cloth.setSolverFrequency(INFINITY);
    std::vector<PxClothParticleMotionConstraint> motion(cloth.getNbParticles());
    motion[2].pos.x = std::nanf("");
    cloth.setMotionConstraints(motion.data());
    EXPECT_EQ(3u, errors.messages.size());
    EXPECT_EQ(PxVec3(), cloth.getExternalAcceleration());
    EXPECT_EQ(120.0f, cloth.getSolverFrequency());
    EXPECT_EQ(0u, cloth.getNbMotionConstraints());

    // Without inertia the particles go with the frame; with full inertia they stay put.
    cloth.setActorFlag(PxActorFlag::eDISABLE_GRAVITY, true);
    cloth.setInertiaScale(0.0f);
    cloth.setTargetPose(PxTransform(PxVec3(1.0f, 0.0f, 0.0f)));
    Frames(1);
    EXPECT_NEAR(grid.points[5].x, Particles(cloth)[5].pos.x, 1e-6f);
    cloth.setInertiaScale(1.0f);
    cloth.setTargetPose(PxTransform(PxVec3(2.0f, 0.0f, 0.0f)));
    Frames(1);
    EXPECT_NEAR(grid.points[5].x - 1.0f, Particles(cloth)[5].pos.x, 1e-5f);
    const PxBounds3 bounds = cloth.getWorldBounds(1.0f);
    EXPECT_NEAR(1.0f, bounds.minimum.x, 1e-5f);
}

// The bounds as one particle after another gives them: the transform's products and sums in its
// order, each extreme replaced only by a strictly smaller (larger) value.
PxBounds3 PlainWorldBounds(const PxTransform& pose, const std::vector<PxClothParticle>& particles)
{
    const auto cross = [](const PxVec3& a, const PxVec3& b)
    { return PxVec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x); };
    const PxVec3 u(pose.q.x, pose.q.y, pose.q.z);
    PxVec3 low(3.4028235e38f, 3.4028235e38f, 3.4028235e38f), high(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
    for (const PxClothParticle& particle : particles)
    {
        const PxVec3 v = particle.pos;
        const PxVec3 c = cross(u, v);
        const PxVec3 t(c.x * 2.0f, c.y * 2.0f, c.z * 2.0f);
        const PxVec3 d = cross(u, t);
        const PxVec3 p(v.x + t.x * pose.q.w + d.x + pose.p.x, v.y + t.y * pose.q.w + d.y + pose.p.y,
                       v.z + t.z * pose.q.w + d.z + pose.p.z);
        low = PxVec3(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
        high = PxVec3(high.x < p.x ? p.x : high.x, high.y < p.y ? p.y : high.y, high.z < p.z ? p.z : high.z);
    }
    const PxVec3 centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    const PxVec3 half((high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f);
    return PxBounds3{PxVec3(centre.x - half.x, centre.y - half.y, centre.z - half.z),
                     PxVec3(centre.x + half.x, centre.y + half.y, centre.z + half.z)};
}

// The world bounds have the plain scan's bits whichever lane or the rest a particle falls in,
// zeros of both signs included (a sheet flat in a plane through the origin has extremes of 0).
TEST_F(ClothKitTest, WorldBoundsHaveThePlainScansBits)
{
    PxCloth& cloth = MakeCloth(MakeGrid(3, 1.0f)); // nine particles: two groups of four and one more
    const float z = -0.0f;
    struct Case
    {
        const char* name;
        PxTransform pose;
        std::vector<PxVec3> points;
    };
    const PxTransform turned(PxVec3(0.5f, -2.0f, 3.25f), PxQuat(0.18257419f, 0.36514837f, 0.54772256f, 0.73029674f));
    const PxTransform atZero(PxVec3(0.0f, 0.0f, 0.0f), PxQuat(0.0f, 0.0f, 0.0f, -1.0f));
    const Case cases[] = {
        {"turned and moved",
         turned,
         {{0.1f, 0.2f, 0.3f}, {-1.5f, 2.0f, 0.7f}, {3.0f, -0.25f, 1.0f}, {0.0f, 0.0f, 0.0f}, {2.5f, 2.5f, -4.0f},
          {-0.3f, 1.0f, 0.2f}, {1.0f, -3.0f, 0.5f}, {0.6f, 0.6f, 0.6f}, {-2.0f, 1.5f, 9.0f}}},
        {"zeros of both signs beside other values",
         atZero,
         {{1.0f, -1.0f, 1.0f}, {2.0f, 2.0f, 0.0f}, {3.0f, -3.0f, z}, {4.0f, -4.0f, 2.0f}, {5.0f, -5.0f, 3.0f},
          {6.0f, -6.0f, 0.0f}, {7.0f, -7.0f, 4.0f}, {8.0f, -8.0f, z}, {9.0f, -9.0f, 5.0f}}},
        {"a sheet at zero, −0 first",
         atZero,
         {{1.0f, -1.0f, z}, {-1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 2.0f, z}, {2.0f, 2.0f, 0.0f},
          {-2.0f, 2.0f, z}, {2.0f, -2.0f, 0.0f}, {-2.0f, -2.0f, 0.0f}, {3.0f, -3.0f, z}}},
        {"a sheet at zero, +0 first",
         atZero,
         {{1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, z}, {1.0f, -1.0f, z}, {-1.0f, -1.0f, 0.0f}, {2.0f, -2.0f, z},
          {-2.0f, 2.0f, 0.0f}, {2.0f, -2.0f, z}, {-2.0f, -2.0f, 0.0f}, {3.0f, -3.0f, z}}},
    };
    for (const Case& c : cases)
    {
        std::vector<PxClothParticle> particles;
        for (const PxVec3& p : c.points)
            particles.push_back({p, 1.0f});
        cloth.setGlobalPose(c.pose);
        cloth.setParticles(particles.data(), nullptr);
        const PxBounds3 expected = PlainWorldBounds(c.pose, Particles(cloth));
        const PxBounds3 bounds = cloth.getWorldBounds(1.0f);
        EXPECT_EQ(0, std::memcmp(&expected, &bounds, sizeof(bounds)))
            << c.name << ": (" << bounds.minimum.x << ", " << bounds.minimum.y << ", " << bounds.minimum.z << ")-("
            << bounds.maximum.x << ", " << bounds.maximum.y << ", " << bounds.maximum.z << ")";
    }
    // One far point in each place in turn, so each lane and the rest hold every extreme once.
    for (size_t far = 0; far < 9; ++far)
        for (const float side : {1.0f, -1.0f})
        {
            std::vector<PxClothParticle> particles;
            for (size_t i = 0; i < 9; ++i)
                particles.push_back({i == far ? PxVec3(40.0f * side, -30.0f * side, 20.0f * side)
                                              : PxVec3(0.1f * float(i), 0.2f, -0.05f * float(i)),
                                     1.0f});
            cloth.setGlobalPose(turned);
            cloth.setParticles(particles.data(), nullptr);
            const PxBounds3 expected = PlainWorldBounds(turned, Particles(cloth));
            const PxBounds3 bounds = cloth.getWorldBounds(1.0f);
            EXPECT_EQ(0, std::memcmp(&expected, &bounds, sizeof(bounds))) << "far point " << far << " " << side;
        }
}
} // namespace ClothKitTests
