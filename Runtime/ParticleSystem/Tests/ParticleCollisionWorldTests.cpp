// World collision: the traced slice and its thick rays, the plane cache for the particles
// outside it, results turned into surfaces (the bad ones skipped), collision events, local
// space, and the same against colliders of the real physics scene.
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace ParticleCollisionWorldTests
{
// Fills the gap with the last live particle, so indices are not stable across a kill. The count
// must drop before it is used as the source index.
void RemoveParticle(ParticleSystem&, ParticleSystemParticles& ps, size_t index, size_t& count)
{
    --count;
    ps.element_assign(index, count);
}

// count particles of size 1 falling at 2 units a second; particle i sits at x = 10 i (each
// in a cell of its own) and has just moved from y = 0.03 to y = -0.01.
void Fall(ParticleSystemParticles& ps, size_t count, const Vector3f& offset = Vector3f(0, 0, 0))
{
    ps.array_resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        // The previous height follows from velocity and step: -0.01 + 2 * 0.02 = 0.03. It holds
        // only for the 0.02 step that the tests pass to Update. Local-space callers pass the
        // negated system position as offset.
        ps.position[i] = offset + Vector3f(10.0f * float(i), -0.01f, 0.0f);
        ps.velocity[i] = Vector3f(0.0f, -2.0f, 0.0f);
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.size[i] = 1.0f;
        ps.agePercent[i] = 10.0f;
        ps.invStartLifetime[i] = 1.0f;
        ps.randomSeed[i] = 1;
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        ps.rotation[2][i] = 0.0f;
    }
}

// A stopped system at the place whose collision module meets the world; its frame set up. A
// component of the extra class (if any) shares its object.
ParticleSystem& StoppedWorldCollider(const Vector3f& at, bool localSpace, uint32_t seed, const char* extra = nullptr)
{
    // The class list ends at the first null, so a null extra merely ends it earlier. For that
    // reason extra has to stay last.
    Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", extra, nullptr);
    // Place, simulation space and collision type are all settled before Update0 prepares the
    // frame.
    go.GetComponentTransform().SetPosition(at);
    ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
    ps.SetRandomSeed(seed);
    ps.AwakeFromLoad(kDefaultAwakeFromLoad);
    ps.Stop();
    ps.SetSimulationSpace(localSpace ? kParticleSystemSimulationSpaceLocal : kParticleSystemSimulationSpaceWorld);
    CollisionModule& collision = ps.GetCollisionModule();
    collision.SetEnabled(true);
    collision.SetType(kCollisionWorld);
    ParticleSystem::Update0(ps, 0.02f, true);
    return ps;
}

// The ground y = 0 facing up, for rays that reach it; every batch is kept. Results can be
// replaced by hand-made ones to show how the module treats bad answers.
class GroundRaycast : public IRaycast
{
public:
    // Stands in for the 3D physics query. It answers by geometry alone, ignoring the layer mask,
    // which it only records. Hits are packed from the front of results, and the return value says
    // how many entries are valid.
    int BatchIntersect(const dynamic_array<BatchedRaycast>& rays, BatchedRaycastResult* results, uint32_t layerMask,
                       bool, int, int, bool) override
    {
        // Recorded before the forced answers are looked at, so the batches are kept in both modes.
        masks.push_back(layerMask);
        batches.emplace_back(rays.begin(), rays.end());
        if (!forced.empty())
        {
            // Never more than the room the caller gave: one per ray.
            const size_t n = std::min(forced.size(), rays.size());
            for (size_t i = 0; i < n; ++i)
                results[i] = forced[i];
            return static_cast<int>(n);
        }
        int written = 0;
        for (size_t k = 0; k < rays.size(); ++k)
        {
            const BatchedRaycast& ray = rays[k];
            const float radius = ray.GetRadius();
            // A ray counts when it starts on or above the ground and its sphere's underside gets
            // down to it: an end at -0.01 with radius 0.5 reaches -0.51. Level rays are left out
            // because the division below would be by zero.
            if (!(ray.start.y >= 0.0f && ray.end.y - radius <= 0.0f) || ray.start.y == ray.end.y)
                continue;
            // Fraction of the way at which the centre crosses y = 0: 0.03 / 0.04 = 0.75 for a
            // particle from Fall. When only the sphere reaches the ground the value exceeds 1, for
            // example 0.5 / 0.3 for a ray from 0.5 to 0.2, so it is capped at the ray's end below.
            const float s = ray.start.y / (ray.start.y - ray.end.y);
            BatchedRaycastResult& r = results[written++];
            // Rays that miss leave no gap in results, so the position of an entry does not tell
            // its ray; the index does.
            r.index = static_cast<int>(k);
            r.point = ray.start + (ray.end - ray.start) * std::min(s, 1.0f);
            // Puts the point exactly on the ground, both after rounding and when the capped point
            // still lies above it.
            r.point.y = 0.0f;
            r.normal = Vector3f(0.0f, 1.0f, 0.0f);
            r.colliderInstanceID = kCollider;
            r.bodyOrColliderInstanceID = kReceiver;
        }
        return written;
    }
    // The two ids differ so that an event with collider and receiver swapped would be noticed.
    static constexpr int kCollider = 77;
    static constexpr int kReceiver = 78;
    std::vector<std::vector<BatchedRaycast>> batches;
    std::vector<uint32_t> masks;
    // While this is empty the geometric answer is used; otherwise each batch gets these entries
    // whatever its rays are.
    std::vector<BatchedRaycastResult> forced;
};

class ParticleCollisionWorldTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    void SetUp() override
    {
        TimedParticleTest::SetUp();
        // The interface is a global pointer to a member of this fixture, so TearDown has to clear
        // it before the fixture is destroyed.
        SetRaycastInterface(&ground);
    }
    void TearDown() override
    {
        SetRaycastInterface(nullptr);
        TimedParticleTest::TearDown();
    }

    ParticleSystem& System(int quality, bool localSpace = false, const Vector3f& at = Vector3f(0, 0, 0))
    {
        ParticleSystem& ps = StoppedWorldCollider(at, localSpace, 9);
        ps.GetCollisionModule().SetQuality(quality);
        // An arbitrary mask with two separate bits, which the tests expect to find unchanged in
        // the query.
        ps.GetCollisionModule().SetCollidesWith(0x5u);
        return ps;
    }

    // The particles of the batch's rays, read back from where the rays start.
    static std::vector<int> TracedParticles(const std::vector<BatchedRaycast>& batch)
    {
        // Relies on the spacing from Fall and on a vertical path: a start at x = 30 gives particle
        // 3. Smaller shifts are lost in the rounding, so particles sharing a cell cannot be told
        // apart this way.
        std::vector<int> traced;
        for (const BatchedRaycast& ray : batch)
            traced.push_back(static_cast<int>(std::lround(ray.start.x / 10.0f)));
        return traced;
    }

    // Runs the collision module alone. The budget is written before each update because Update
    // uses it up; no other part of the system's frame takes place.
    static void Step(ParticleSystem& system, int budget)
    {
        system.GetState().rayBudget = budget;
        system.GetCollisionModule().Update(system, system.GetParticles(), 0, 0.02f, &RemoveParticle);
    }

    GroundRaycast ground;
};

TEST_F(ParticleCollisionWorldTest, QualityZeroTracesEveryParticleEveryStepWhateverTheBudget)
{
    ParticleSystem& system = System(0);
    ParticleSystemParticles& ps = system.GetParticles();
    Fall(ps, 25);
    // A budget of 3, and then of 0, is far below the 25 particles, yet both batches must hold 25
    // rays.
    Step(system, 3);
    // The first step left the particles above the ground and rising, so they are set falling again
    // before the second.
    Fall(ps, 25);
    Step(system, 0);
    ASSERT_EQ(ground.batches.size(), 2u);
    for (const std::vector<BatchedRaycast>& batch : ground.batches)
    {
        ASSERT_EQ(batch.size(), 25u);
        // From the previous position to the current one, as thick as the particle.
        EXPECT_NEAR(batch[3].start.y, 0.03f, 1e-6f);
        EXPECT_NEAR(batch[3].end.y, -0.01f, 1e-6f);
        EXPECT_EQ(batch[3].GetIndex(), 3u);
        EXPECT_EQ(batch[3].GetRadius(), 0.5f);
    }
    EXPECT_EQ(ground.masks[0], 0x5u);
    // Every particle bounced off the ground: just above it, moving up.
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        // The end position -0.01 is mirrored at the hit height 0 and gives 0.01. The radius does
        // not lift the particle here, whereas against a plane its centre would end at 0.5 or
        // higher.
        EXPECT_NEAR(ps.position[i].y, 0.01f, 1e-4f);
        EXPECT_EQ(ps.velocity[i].y, 2.0f);
    }
}

TEST_F(ParticleCollisionWorldTest, QualityOneTracesBudgetedSlicesAndTheCacheFillsTheRest)
{
    ParticleSystem& system = System(1);
    ParticleSystemParticles& ps = system.GetParticles();
    // With 25 particles and 10 rays a step, the third slice stops at the end with five rays
    // instead of wrapping round; the fourth starts again from particle 0.
    const std::vector<std::vector<int>> expected = {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                    {10, 11, 12, 13, 14, 15, 16, 17, 18, 19},
                                                    {20, 21, 22, 23, 24},
                                                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
    for (size_t step = 0; step < expected.size(); ++step)
    {
        SCOPED_TRACE(step);
        // Identical positions each step put every particle back into its earlier cell, which is
        // what lets a surface traced in one step serve it in later ones.
        Fall(ps, 25);
        Step(system, 10);
        ASSERT_EQ(ground.batches.size(), step + 1);
        EXPECT_EQ(TracedParticles(ground.batches[step]), expected[step]);
        // Cached rays look ahead four voxels from the previous position.
        EXPECT_NEAR(ground.batches[step][0].end.y, 0.03f - 2.0f, 1e-5f);
        // Traced particles bounce, and so do the others whose cell a trace has filled; the rest
        // keep falling.
        const size_t reached = std::min<size_t>(25, 10 * (step + 1));
        for (size_t i = 0; i < ps.array_size(); ++i)
            EXPECT_EQ(ps.velocity[i].y, i < reached ? 2.0f : -2.0f) << i;
    }
    // Step sets the budget anew each time, so this is what the fourth step left: ten rays paid
    // from a budget of ten.
    EXPECT_EQ(system.GetState().rayBudget, 0);
}

TEST_F(ParticleCollisionWorldTest, ParticlesInATracedParticlesCellUseItsRememberedSurface)
{
    ParticleSystem& system = System(1);
    ParticleSystemParticles& ps = system.GetParticles();
    Fall(ps, 2);
    ps.position[1] = ps.position[0] + Vector3f(0.05f, 0.0f, 0.0f); // same cell, same direction
    // One ray for two particles: only particle 0 is traced, and particle 1 depends on what that
    // trace leaves in the cache.
    Step(system, 1);
    ASSERT_EQ(ground.batches.size(), 1u);
    EXPECT_EQ(ground.batches[0].size(), 1u);
    EXPECT_EQ(ps.velocity[1].y, 2.0f) << "found through the cache in the same step";
    // The next step traces particle 1; particle 0 reads the cache.
    Fall(ps, 2);
    ps.position[1] = ps.position[0] + Vector3f(0.05f, 0.0f, 0.0f);
    Step(system, 1);
    // The start at x = 0.05 identifies particle 1, showing that the slice moved on by one.
    EXPECT_NEAR(ground.batches[1][0].start.x, 0.05f, 1e-6f);
    EXPECT_EQ(ps.velocity[0].y, 2.0f);
}

TEST_F(ParticleCollisionWorldTest, LocalSpaceSystemsTraceAndHitInWorldSpace)
{
    const Vector3f at(5.0f, 3.0f, -2.0f);
    ParticleSystem& world = System(0);
    Fall(world.GetParticles(), 3, at - at);
    world.GetCollisionModule().SetCollisionMessages(true);
    Step(world, 3);
    ParticleSystem& local = System(0, true, at);
    // The same world places, in the system's own space.
    Fall(local.GetParticles(), 3, -at);
    local.GetCollisionModule().SetCollisionMessages(true);
    Step(local, 3);
    ASSERT_EQ(ground.batches.size(), 2u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_NEAR(ground.batches[1][i].start.x, ground.batches[0][i].start.x, 1e-5f);
        EXPECT_NEAR(ground.batches[1][i].start.y, ground.batches[0][i].start.y, 1e-5f);
        const Vector3f w = world.GetParticles().position[i];
        // Adding the place brings the local result back to world space for the comparison.
        const Vector3f l = local.GetParticles().position[i] + at;
        EXPECT_NEAR(l.x, w.x, 1e-5f);
        EXPECT_NEAR(l.y, w.y, 1e-5f);
        EXPECT_NEAR(l.z, w.z, 1e-5f);
    }
    // Events are in world space for both, naming the ground's collider and receiver.
    const dynamic_array<ParticleCollisionEvent>& a = world.GetParticles().collisionEvents.WriteArray();
    const dynamic_array<ParticleCollisionEvent>& b = local.GetParticles().collisionEvents.WriteArray();
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(b[i].intersection.y, a[i].intersection.y, 1e-5f);
        EXPECT_NEAR(b[i].intersection.x, a[i].intersection.x, 1e-4f);
        // The reported point lies 0.00001 off the surface, on the side the normal points to, and
        // not exactly at y = 0.
        EXPECT_NEAR(a[i].intersection.y, 0.00001f, 1e-6f);
        EXPECT_EQ(a[i].velocity.y, -2.0f) << "the velocity before the bounce";
        EXPECT_EQ(b[i].colliderInstanceID, GroundRaycast::kCollider);
        EXPECT_EQ(b[i].receiverInstanceID, GroundRaycast::kReceiver);
    }
}

TEST_F(ParticleCollisionWorldTest, ResultsNamingNoRayOrNotFiniteAreSkipped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Fills in valid ids throughout, so that only the index, point or normal passed in can make a
    // result unusable.
    auto result = [](int index, const Vector3f& point, const Vector3f& normal)
    {
        BatchedRaycastResult r;
        r.index = index;
        r.point = point;
        r.normal = normal;
        r.colliderInstanceID = 5;
        r.bodyOrColliderInstanceID = 6;
        return r;
    };
    const Vector3f up(0, 1, 0);
    // Five rays allow indices 0 to 4, so 5 and -1 name none. The other three name real rays, which
    // leaves a NaN point, an infinite normal and a zero normal as the only grounds for skipping
    // them.
    ground.forced = {result(5, Vector3f(0, 0, 0), up), result(-1, Vector3f(0, 0, 0), up),
                     result(0, Vector3f(nan, 0, 0), up), result(1, Vector3f(10, 0, 0), Vector3f(0, inf, 0)),
                     result(2, Vector3f(20, 0, 0), Vector3f(0, 0, 0))};
    ParticleSystem& system = System(0);
    ParticleSystemParticles& ps = system.GetParticles();
    // The fake query returns no more results than there are rays, so five particles are needed for
    // all five entries to be delivered.
    Fall(ps, 5);
    system.GetCollisionModule().SetCollisionMessages(true);
    Step(system, 5);
    ASSERT_EQ(ps.array_size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(ps.velocity[i].y, -2.0f) << i;
        // A NaN point that was used would end up in the position, so the velocity check alone
        // would not be enough.
        EXPECT_TRUE(std::isfinite(ps.position[i].x) && std::isfinite(ps.position[i].y));
    }
    EXPECT_EQ(ps.collisionEvents.WriteArray().size(), 0u);
}

TEST_F(ParticleCollisionWorldTest, NoQueryForTheChosenModeCollidesWithNothing)
{
    ParticleSystem& system = System(0);
    system.GetCollisionModule().SetCollisionMode(kCollisionMode2D); // no 2D physics here
    ParticleSystemParticles& ps = system.GetParticles();
    Fall(ps, 2);
    Step(system, 2);
    // The 3D query is registered and would have reported the ground, so an empty list shows that
    // the module does not fall back to it.
    EXPECT_TRUE(ground.batches.empty());
    EXPECT_EQ(ps.velocity[0].y, -2.0f);
}

// The 2D world's ground y = 0 for the casts that reach it; every batch is kept, with the
// most results it was allowed.
class Ground2D : public IPhysics2D
{
public:
    void FixedUpdate() override {}
    void DynamicUpdate() override {}
    bool Raycast(const Ray&, float, int, RaycastHit2D&) override { return false; }
    Orvane::GameObject* GetGameObjectForRaycastHit(const RaycastHit2D&) override { return nullptr; }
    MonoObject* ConvertCollision2DToScripting(Collision2D*) override { return nullptr; }
    size_t BatchIntersect(const Physics2DBatchRaycast* raycasts, size_t count, Physics2DBatchHit* results,
                          int layerMask, size_t maxResults) override
    {
        // A copy, because the test reads the casts after the update has ended. assign replaces the
        // former contents, so the casts are those of the latest call.
        casts.assign(raycasts, raycasts + count);
        allowed = maxResults;
        mask = layerMask;
        size_t written = 0;
        // Stops at the caller's limit, since results has no room beyond maxResults.
        for (size_t k = 0; k < count && written < maxResults; ++k)
        {
            const Physics2DBatchRaycast& cast = raycasts[k];
            if (!(cast.start.y >= 0.0f && cast.end.y - cast.radius <= 0.0f))
                continue;
            Physics2DBatchHit& hit = results[written++];
            // Passes on the index carried by the cast, where GroundRaycast reports the ray's place
            // in the batch.
            hit.index = cast.index;
            hit.point = Vector3f(cast.start.x, 0.0f, cast.end.z);
            hit.normal = Vector3f(0.0f, 1.0f, 0.0f);
            hit.colliderInstanceID = 31;
            hit.bodyInstanceID = 32;
        }
        return written;
    }
    std::vector<Physics2DBatchRaycast> casts;
    size_t allowed = 0;
    int mask = 0;
};

TEST_F(ParticleCollisionWorldTest, TwoDimensionalQueryGetsThickCastsAndRoomForOneHitEach)
{
    Ground2D ground2D;
    SetIPhysics2D(&ground2D);
    ParticleSystem& system = System(0);
    CollisionModule& collision = system.GetCollisionModule();
    collision.SetCollisionMode(kCollisionMode2D);
    // The limit that reaches the query must be the smaller of this setting and the number of
    // casts, here 4.
    collision.SetMaxCollisionShapes(1000); // more than the four rays have room for
    collision.SetCollisionMessages(true);
    ParticleSystemParticles& ps = system.GetParticles();
    Fall(ps, 4);
    Step(system, 4);
    // Unregistered before the first assertion: a failing ASSERT returns at once, and the global
    // pointer would then outlive the local ground2D.
    SetIPhysics2D(nullptr);
    ASSERT_EQ(ground2D.casts.size(), 4u);
    EXPECT_EQ(ground2D.casts[2].index, 2);
    EXPECT_EQ(ground2D.casts[2].radius, 0.5f);
    EXPECT_EQ(ground2D.allowed, 4u);
    EXPECT_EQ(ground2D.mask, 0x5);
    EXPECT_TRUE(ground.batches.empty()) << "the 3D query is not asked";
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ps.velocity[i].y, 2.0f) << i;
    ASSERT_EQ(ps.collisionEvents.WriteArray().size(), 4u);
    EXPECT_EQ(ps.collisionEvents.WriteArray()[0].receiverInstanceID, 32);
}

// ---- against the real physics scene -------------------------------------------------

void RegisterPhysicsAndParticleClasses()
{
    // Runs inside PhysicsTest::SetUp by way of the s_ExtraPhysicsTestClasses hook, adding the
    // particle classes these tests create objects of.
    RegisterClass_ParticleSystem();
    RegisterClass_ParticleSystemRenderer();
}

class ParticleCollisionPhysicsTest : public PhysicsTesting::PhysicsTest
{
protected:
    void SetUp() override
    {
        // The hook has to be set before the base set-up and is cleared straight after, so that
        // later fixtures do not register these classes too.
        PhysicsTesting::s_ExtraPhysicsTestClasses = &RegisterPhysicsAndParticleClasses;
        PhysicsTest::SetUp();
        PhysicsTesting::s_ExtraPhysicsTestClasses = nullptr;
        SetRaycastInterface(&raycast);
    }
    void TearDown() override
    {
        // The query is withdrawn while the physics scene still exists; only then does the base
        // class tear it down.
        SetRaycastInterface(nullptr);
        PhysicsTest::TearDown();
    }
    // A box collider of the size whose top face is at y = top.
    BoxCollider& Floor(const char* name, const Vector3f& centre, const Vector3f& size)
    {
        // The caller chooses the centre half a height below the wanted top: centre y = -0.5 with
        // height 1 puts the top at 0.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "BoxCollider", nullptr);
        go.GetComponentTransform().SetPosition(centre);
        BoxCollider& box = ObjectModelTesting::Get<BoxCollider>(go);
        box.SetSize(size);
        return box;
    }
    ParticleSystem& System(bool localSpace, const Vector3f& at, const char* extra = nullptr)
    {
        ParticleSystem& ps = StoppedWorldCollider(at, localSpace, 3, extra);
        ps.GetCollisionModule().SetCollisionMessages(true);
        return ps;
    }
    PhysXRaycast raycast;
};

TEST_F(ParticleCollisionPhysicsTest, ParticlesBounceOffRealCollidersAndNameThemInEvents)
{
    BoxCollider& floor = Floor("floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    for (bool local : {false, true})
    {
        SCOPED_TRACE(local ? "local" : "world");
        const Vector3f at(1.0f, 2.0f, 0.5f);
        ParticleSystem& system = System(local, at);
        ParticleSystemParticles& ps = system.GetParticles();
        Fall(ps, 2, local ? -at : Vector3f(0, 0, 0));
        // This particle moves from 1.03 to 0.99, so the underside of its sphere stays at 0.49.
        ps.position[1].y += 1.0f; // well above the floor: no hit
        // Two rays cover both particles, so the result does not depend on which slice is due.
        system.GetState().rayBudget = 2;
        system.GetCollisionModule().Update(system, ps, 0, 0.02f, &RemoveParticle);
        const Vector3f offset = local ? at : Vector3f(0, 0, 0);
        EXPECT_NEAR(ps.position[0].y + offset.y, 0.01f, 1e-3f);
        EXPECT_NEAR(ps.velocity[0].y, 2.0f, 1e-4f);
        EXPECT_EQ(ps.velocity[1].y, -2.0f);
        const dynamic_array<ParticleCollisionEvent>& events = ps.collisionEvents.WriteArray();
        // The particle that misses must not leave an event, so there is one for the two particles.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].colliderInstanceID, floor.GetInstanceID());
        EXPECT_EQ(events[0].receiverInstanceID, floor.GetInstanceID()) << "no body: the collider receives";
        EXPECT_NEAR(events[0].intersection.y, 0.0f, 1e-3f);
        EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-4f);
    }
}

TEST_F(ParticleCollisionPhysicsTest, ThickSegmentsSweepTheParticlesRadius)
{
    Floor("post", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    dynamic_array<BatchedRaycast> rays;
    // Passing 0.2 beside the post's side face, sideways towards +z.
    const Vector3f from(0.7f, 0.0f, -3.0f), to(0.7f, 0.0f, 3.0f);
    rays.push_back(BatchedRaycast::Thick(0, from, to, 0.0f));
    rays.push_back(BatchedRaycast::Thick(1, from, to, 0.5f));
    // One slot per ray is enough, as the query reports at most one hit for each.
    BatchedRaycastResult results[2];
    ASSERT_EQ(raycast.BatchIntersect(rays, results, 0xFFFFFFFFu, true, 16, 0, true), 1);
    EXPECT_EQ(results[0].index, 1) << "only the sphere reaches the post";
    // It first touches the post's vertical edge at x = 0.5, z = -0.5, when its centre is 0.5
    // from it: the normal points from the edge to that centre, (0.2, 0, -0.458) / 0.5 (within
    // the convex cast's tolerance).
    EXPECT_NEAR(results[0].point.x, 0.5f, 0.03f);
    EXPECT_NEAR(results[0].point.z, -0.5f, 0.03f);
    EXPECT_NEAR(results[0].normal.x, 0.4f, 0.03f);
    // With the centre 0.2 beside the edge and 0.5 away from it, the distance along z is sqrt(0.25
    // - 0.04) = 0.458, and 0.458 / 0.5 = 0.9165.
    EXPECT_NEAR(results[0].normal.z, -0.9165f, 0.03f);
}
TEST_F(ParticleCollisionPhysicsTest, OnParticleCollisionReachesTheCollidersObjectAndTheSystemsOncePerFrame)
{
    Orvane::GameObject& floor = CreateGameObject("floor", "Transform", "BoxCollider", "CatchAllComponent", nullptr);
    floor.GetComponentTransform().SetPosition(Vector3f(0, -0.5f, 0));
    // The floor spans x from -20 to 20, just enough for the particles that Fall puts at 0, 10 and
    // 20. More of them would need a wider floor.
    ObjectModelTesting::Get<BoxCollider>(floor).SetSize(Vector3f(40, 1, 40));
    ParticleSystem& system = System(false, Vector3f(0, 0, 0), "CatchAllComponent");
    system.SetEmissionRate(0.0f);
    system.Play(false);
    // A first complete frame at time 100 lets the next one, at 100.02, advance by exactly one 0.02
    // step.
    Frame(100.0);
    gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll();
    gPlayerLoopCallbacks.ParticleSystemEndUpdateAll();
    // Three particles about to cross the floor's top in the next step.
    ParticleSystemParticles& ps = system.GetParticles();
    Fall(ps, 3);
    // Here the system's own update moves the particles first: 0.02 - 2 * 0.02 = -0.02, which
    // crosses the floor's top within the step.
    for (size_t i = 0; i < 3; ++i)
        ps.position[i].y = 0.02f;
    // Drops what set-up and the first frame recorded, leaving only messages from the frame under
    // test.
    ObjectModelTesting::Journal().clear();
    Frame(100.02);
    gPlayerLoopCallbacks.ParticleSystemBeginUpdateAll();
    gPlayerLoopCallbacks.ParticleSystemEndUpdateAll();
    std::vector<std::string> delivered;
    for (const std::string& entry : ObjectModelTesting::Journal())
        if (entry.find("OnParticleCollision") != std::string::npos)
            delivered.push_back(entry);
    // Three events for one receiver: one message to each side.
    EXPECT_EQ(delivered,
              (std::vector<std::string>{"catchall ps OnParticleCollision", "catchall floor OnParticleCollision"}));
    for (size_t i = 0; i < ps.array_size(); ++i)
        EXPECT_GT(ps.velocity[i].y, 0.0f) << i;
    // Scripts read the frame's events by the receiving object, within their own array.
    EXPECT_EQ(system.GetSafeCollisionEventSize(), 3);
    // Zeroed, so that an untouched third entry can be recognised after only two events are asked
    // for.
    MonoParticleCollisionEvent out[3] = {};
    EXPECT_EQ(system.GetCollisionEventsExternal(floor.GetInstanceID(), out, 2), 2);
    EXPECT_EQ(out[2].colliderInstanceID, 0) << "nothing written past the count asked for";
    EXPECT_EQ(out[0].colliderInstanceID, floor.QueryComponent<BoxCollider>()->GetInstanceID());
    EXPECT_NEAR(out[0].normal.y, 1.0f, 1e-4f);
    // Events are filed under the object that was hit. The system's own object gets the message but
    // has no events under its id.
    EXPECT_EQ(system.GetCollisionEventsExternal(system.GetGameObject().GetInstanceID(), out, 3), 0);
    // A null array gives 0 even though three events are waiting for this receiver.
    EXPECT_EQ(system.GetCollisionEventsExternal(floor.GetInstanceID(), nullptr, 3), 0);
}

// Collision queries from worker threads while the main thread steps the physics scene (the
// thread sanitizer's pass runs the *Threaded* suites).
class ParticleCollisionPhysicsThreadedTest : public ParticleCollisionPhysicsTest
{
};

TEST_F(ParticleCollisionPhysicsThreadedTest, CollisionQueriesWhileTheMainThreadStepsPhysics)
{
    Floor("floor", Vector3f(0, -0.5f, 0), Vector3f(40, 1, 40));
    AddBox("falling", Vector3f(0, 5, 0));
    constexpr int kSystems = 3;
    std::vector<ParticleSystem*> systems;
    // All systems are created on the main thread before any worker starts. The middle one
    // simulates in local space, so both paths run side by side.
    for (int s = 0; s < kSystems; ++s)
        systems.push_back(&System(s == 1, Vector3f(float(s), 0, 0)));
    std::atomic<int> bounced{0};
    std::vector<std::thread> workers;
    // Each worker touches only its own system and particle buffer. What they share is the physics
    // scene, the raycast interface and the atomic counter.
    for (ParticleSystem* system : systems)
        workers.emplace_back(
            [system, &bounced]
            {
                ParticleSystemParticles& ps = system->GetParticles();
                // Fall needs local positions for the local-space system, so the system's place is
                // subtracted; a world-space system starts its particles at x = 0.
                const Vector3f at = system->GetReadOnlyState().useLocalSpace
                                        ? -system->GetState().localToWorld.GetPosition()
                                        : Vector3f(0, 0, 0);
                for (int step = 0; step < 30; ++step)
                {
                    Fall(ps, 50, at);
                    system->GetState().rayBudget = 50;
                    system->GetCollisionModule().Update(*system, ps, 0, 0.02f, &RemoveParticle);
                    // Only particle 0 is sure to be over the floor: the 50 particles reach x =
                    // 490, while the floor ends at 20.
                    bounced += ps.velocity[0].y > 0.0f ? 1 : 0;
                }
            });
    // Only Frame is called, not the particle callbacks used in the test above, so the workers
    // alone update the systems.
    for (int frame = 1; frame <= 30; ++frame)
        Frame(100.0 + 0.02 * frame);
    // Joining comes before the count is read and before the fixture is torn down, as the workers
    // use both the systems and the scene. Destroying a thread that is still joinable would end the
    // program.
    for (std::thread& worker : workers)
        worker.join();
    // Each of the 3 workers adds one per step for 30 steps, so a single missed hit brings the
    // total below 90.
    EXPECT_EQ(bounced.load(), kSystems * 30);
}
} // namespace ParticleCollisionWorldTests
