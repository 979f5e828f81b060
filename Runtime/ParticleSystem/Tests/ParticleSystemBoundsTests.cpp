// Simulation-space bounds (from the particles, or from where procedural particles can reach),
// culling, and the transform-change message: a new parent reapplies the root's play-on-awake,
// and a culled system's bounds follow its transform while its simulation stays.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace ParticleSystemBoundsTests
{
namespace
{
class ParticleSystemBoundsTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    ParticleSystemBoundsTest() : TimedParticleTest(&ParticleSystemTimeFixture::RegisterParticleClasses) {}

    static ParticleSystem& NewSystem(const char* name = "ps", bool withRenderer = false)
    {
        // The system brings its renderer; one without is made by taking it away.
        Orvane::GameObject& go = CreateGameObject(name, "Transform", "ParticleSystem", nullptr);
        if (!withRenderer)
            DestroyObjectHighLevel(go.QueryComponent<ParticleSystemRenderer>());
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.Pause();
        ps.Stop();
        return ps;
    }

    static void ExpectBounds(const ParticleSystem& ps, const Vector3f& min, const Vector3f& max)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(ps.GetState().minBounds[axis], min[axis], 1e-4f) << axis;
            EXPECT_NEAR(ps.GetState().maxBounds[axis], max[axis], 1e-4f) << axis;
        }
    }
};
} // namespace
} // namespace ParticleSystemBoundsTests

using namespace ParticleSystemBoundsTests;

TEST_F(ParticleSystemBoundsTest, ParticleBoundsGrowByTheLargestParticle)
{
    ParticleSystem& ps = NewSystem();
    ps.GetState().invalidateProcedural = true; // stepped bounds
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-0.71f, -0.71f, -0.71f), Vector3f(0.71f, 0.71f, 0.71f));

    ParticleSystemParticles& particles = ps.GetParticles();
    particles.array_resize(2);
    particles.position[0] = Vector3f(1, 2, 3);
    particles.position[1] = Vector3f(-1, 0, 5);
    ps.SetStartSize(2.0f);
    ps.GetState().invalidateProcedural = true;
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-2.42f, -1.42f, 1.58f), Vector3f(2.42f, 3.42f, 6.42f));
    // The size module's largest value scales the margin; a larger scripted size wins.
    ps.GetSizeModule().SetEnabled(true);
    ps.GetSizeModule().GetCurve().SetScalar(0.5f);
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-1.71f, -0.71f, 2.29f), Vector3f(1.71f, 2.71f, 5.71f));
    ps.GetState().maxSize = 3.0f;
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-4, -3, 0), Vector3f(4, 5, 8));
    particles.array_resize(0);
}

TEST_F(ParticleSystemBoundsTest, ProceduralBoundsReachTheFastestParticleAndTheGravityDrop)
{
    // Shape off, speed 2, lifetime 3, gravity 1 (the default gravity without physics).
    ParticleSystem& ps = NewSystem();
    ps.GetShapeModule().SetEnabled(false);
    ps.SetStartSpeed(2.0f);
    ps.SetStartLifeTime(3.0f);
    ps.SetGravityModifier(1.0f);
    ps.SetStartSize(1.0f);
    ps.GetState().invalidateProcedural = false;
    ASSERT_TRUE(ps.CheckSupportsProcedural());
    ps.UpdateBounds();
    const float drop = 0.5f * 9.81f * 9.0f;
    ExpectBounds(ps, Vector3f(-0.71f, -drop - 0.71f, -0.71f), Vector3f(0.71f, 0.71f, 6.71f));
    // A box shape of 2 x 2 x 2: the shape's reach replaces the straight line.
    ps.GetShapeModule().SetEnabled(true);
    ps.GetShapeModule().m_Type = kShapeCuboid;
    ps.GetShapeModule().m_BoxX = ps.GetShapeModule().m_BoxY = ps.GetShapeModule().m_BoxZ = 2.0f;
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-1.71f, -1.0f - drop - 0.71f, -1.71f), Vector3f(1.71f, 1.71f, 7.71f));
}

// Culled, the system takes its bounds from the new transform (here the emission shape's new
// scale) but keeps simulating with the old matrix and scales.
TEST_F(ParticleSystemBoundsTest, CulledSystemTakesBoundsFromTheTransformButNotItsSimulation)
{
    ParticleSystem& ps = NewSystem();
    ps.SetScalingMode(kParticleSystemScalingShape);
    ps.SetStartSpeed(0.0f);
    ps.SetGravityModifier(0.0f);
    ps.SetStartSize(1.0f);
    ShapeModule& shape = ps.GetShapeModule();
    shape.m_Type = kShapeCuboid;
    shape.m_BoxX = shape.m_BoxY = shape.m_BoxZ = 2.0f;
    ps.Play();
    ASSERT_TRUE(ps.IsInManager());
    ASSERT_TRUE(ps.CheckSupportsProcedural());
    ps.GetState().culled = true;
    ps.Play(); // a culled system that may be culled is culled again
    EXPECT_FALSE(ps.IsInManager());

    const Matrix4x4f before = ps.GetState().localToWorld;
    ps.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(3, 3, 3));
    ExpectBounds(ps, Vector3f(-3.71f, -3.71f, -3.71f), Vector3f(3.71f, 3.71f, 3.71f));
    EXPECT_EQ(std::memcmp(&before, &ps.GetState().localToWorld, sizeof(before)), 0) << "simulation matrix kept";
    EXPECT_EQ(ps.GetState().emitterScale, Vector3f::one) << "emission scale kept";

    // Not culled: the message leaves the bounds alone.
    ps.GetState().culled = false;
    ps.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(5, 5, 5));
    ExpectBounds(ps, Vector3f(-3.71f, -3.71f, -3.71f), Vector3f(3.71f, 3.71f, 3.71f));
}

// root (system) > child (system); a new parent for the child reapplies the root's flag to the
// tree, an inherited change does not.
TEST_F(ParticleSystemBoundsTest, NewParentReappliesTheRootsPlayOnAwake)
{
    ParticleSystem& root = NewSystem("root");
    ParticleSystem& child = NewSystem("child");
    root.GetReadOnlyState().playOnAwake = false;
    child.GetReadOnlyState().playOnAwake = true;
    child.GetGameObject().GetComponentTransform().SetParent(&root.GetGameObject().GetComponentTransform());
    EXPECT_FALSE(child.GetPlayOnAwake());

    child.GetReadOnlyState().playOnAwake = true;
    child.TransformChanged(kParentingChanged | kAncestorChanged);
    EXPECT_TRUE(child.GetPlayOnAwake());
    child.TransformChanged(kPositionChanged);
    EXPECT_TRUE(child.GetPlayOnAwake());
    child.TransformChanged(kParentingChanged);
    EXPECT_FALSE(child.GetPlayOnAwake());
}

// The renderer's settings reach the bounds: its pivot widens them, mesh particles scale the
// margin by their largest mesh, and stretched particles reach back to their tails (and can
// never be procedural).
TEST_F(ParticleSystemBoundsTest, RendererSettingsWidenTheBounds)
{
    ParticleSystem& ps = NewSystem("ps", true);
    ParticleSystemRenderer& renderer = *ps.GetRenderer();
    ps.GetState().invalidateProcedural = true;
    renderer.SetPivot(Vector3f(0.5f, -2.0f, 1.0f));
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-2.71f, -2.71f, -2.71f), Vector3f(2.71f, 2.71f, 2.71f));

    renderer.SetPivot(Vector3f(0, 0, 0));
    renderer.SetRenderMode(kParticleSystemRenderModeMesh);
    renderer.SetCachedMeshMaxExtent(2.0f);
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-1.42f, -1.42f, -1.42f), Vector3f(1.42f, 1.42f, 1.42f));

    // One particle at the origin flying along +x at 4 with size 1: velocity scale 0.5 and length
    // scale 2 put its tail 0.5 x 4 + 2 x 1 = 4 behind it (the length part times the reciprocal
    // estimate's 1.00196).
    ps.GetState().invalidateProcedural = false;
    ASSERT_TRUE(ps.CheckSupportsProcedural());
    renderer.SetRenderMode(kParticleSystemRenderModeStretch);
    EXPECT_FALSE(ps.CheckSupportsProcedural());
    renderer.SetVelocityScale(0.5f);
    renderer.SetLengthScale(2.0f);
    ParticleSystemParticles& particles = ps.GetParticles();
    particles.array_resize(1);
    particles.position[0] = Vector3f(0, 0, 0);
    particles.velocity[0] = Vector3f(4, 0, 0);
    particles.animatedVelocity[0] = Vector3f(0, 0, 0);
    particles.size[0] = 1.0f;
    ps.UpdateBounds();
    EXPECT_NEAR(ps.GetState().minBounds.x, -(0.5f * 4.0f + 2.0f * 1.00196f) - 0.71f, 1e-4f);
    EXPECT_NEAR(ps.GetState().maxBounds.x, 0.71f, 1e-4f);
    particles.array_resize(0);
}

// After a step the renderer holds the system's bounds in world space; a culled system's
// renderer follows a transform change.
TEST_F(ParticleSystemBoundsTest, RendererReceivesWorldBounds)
{
    ParticleSystem& ps = NewSystem("ps", true);
    ps.GetGameObject().GetComponentTransform().SetPosition(Vector3f(10, 0, 0));
    ps.SetEmissionRate(0.0f);
    ps.GetState().invalidateProcedural = true;
    ps.GetState().playing = true;
    ParticleSystem::Update(ps, 0.1f, false, false, 0);
    const AABB& bounds = ps.GetRenderer()->GetWorldBounds();
    EXPECT_NEAR(bounds.GetCenter().x, 10.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetExtent().x, 0.71f, 1e-5f);

    ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
    const AABB world = ps.CalculateWorldBounds();
    EXPECT_NEAR(world.GetCenter().x, 0.0f, 1e-5f) << "world-space bounds are not moved again";

    ps.SetSimulationSpace(kParticleSystemSimulationSpaceLocal);
    ps.GetState().culled = true;
    ps.GetGameObject().GetComponentTransform().SetPosition(Vector3f(-3, 0, 0));
    EXPECT_NEAR(ps.GetRenderer()->GetWorldBounds().GetCenter().x, -3.0f, 1e-5f);
}

// Only a renderer in the scene culls its system, and only when the system may be culled.
TEST_F(ParticleSystemBoundsTest, InvisibleRendererCullsOnlyWhatMayBeCulled)
{
    ParticleSystem& ps = NewSystem("ps", true);
    ps.Play();
    ASSERT_TRUE(ps.IsInManager());
    ps.GetRenderer()->RendererBecameInvisible();
    EXPECT_FALSE(ps.GetState().culled) << "not in the scene";

    Renderer::UpdateAllRenderersInternal(true);
    ASSERT_TRUE(ps.GetRenderer()->IsInScene());
    ps.GetRenderer()->SetRenderMode(kParticleSystemRenderModeStretch);
    ps.GetRenderer()->RendererBecameInvisible();
    EXPECT_FALSE(ps.GetState().culled) << "stretched";

    ps.GetRenderer()->SetRenderMode(kParticleSystemRenderModeBillboard);
    ps.GetRenderer()->RendererBecameInvisible();
    EXPECT_TRUE(ps.GetState().culled);
    EXPECT_FALSE(ps.IsInManager());
}

// Visible again, a culled playing system simulates the time it missed and is listed again; a
// finite one whose particles would all have ended is stopped and cleared instead.
TEST_F(ParticleSystemBoundsTest, VisibleAgainCatchesUpOrStops)
{
    m_Time->ResetTime(true);
    m_Time->SetCaptureFramerate(50);
    ParticleSystem& ps = NewSystem("ps", true);
    ps.SetLoop(true);
    ps.SetEmissionRate(10.0f);
    ps.Play();
    Renderer::UpdateAllRenderersInternal(true);
    ps.GetRenderer()->RendererBecameInvisible();
    ASSERT_TRUE(ps.GetState().culled);
    const float before = ps.GetState().t;
    for (int frame = 0; frame < 50; ++frame)
        m_Time->Update();
    const double elapsed = m_Time->GetCurTime() - ps.GetState().cullTime;
    ASSERT_GT(elapsed, 0.5);
    ps.GetRenderer()->RendererBecameVisible();
    EXPECT_FALSE(ps.GetState().culled);
    EXPECT_TRUE(ps.IsPlaying());
    EXPECT_TRUE(ps.IsInManager());
    EXPECT_NEAR(ps.GetState().t, before + float(elapsed), 0.021f);
    EXPECT_GT(ps.GetParticleCount(), 0);

    // Finite: cycle 1 and lifetime 1, culled for more than 2 s (set in place: a script setter
    // would forbid culling until the next restart).
    ps.GetReadOnlyState().looping = false;
    ps.GetReadOnlyState().lengthInSec = 1.0f;
    ps.GetInitialModule().GetLifeTimeCurve().SetScalar(1.0f);
    ps.GetRenderer()->RendererBecameInvisible();
    ASSERT_TRUE(ps.GetState().culled);
    for (int frame = 0; frame < 150; ++frame)
        m_Time->Update();
    ps.GetRenderer()->RendererBecameVisible();
    EXPECT_FALSE(ps.GetState().culled);
    EXPECT_TRUE(ps.IsStopped());
    EXPECT_EQ(ps.GetParticleCount(), 0);
    EXPECT_FALSE(ps.IsInManager());
}

// The box is every position's, whichever place in the buffer holds the outermost particle:
// counts 1 to 13, with the extreme particle at each index in turn. A NaN coordinate is passed by.
TEST_F(ParticleSystemBoundsTest, ParticleBoundsReachTheOutermostParticleAtEveryIndex)
{
    ParticleSystem& ps = NewSystem();
    ParticleSystemParticles& particles = ps.GetParticles();
    for (size_t count = 1; count <= 13; ++count)
        for (size_t extreme = 0; extreme < count; ++extreme)
        {
            particles.array_resize(count);
            for (size_t i = 0; i < count; ++i)
                particles.position[i] = Vector3f(0.1f * float(i), -0.05f * float(i), 0.02f * float(i % 3));
            particles.position[extreme] = Vector3f(7.0f, -8.0f, extreme % 2 == 0 ? 9.0f : -9.0f);
            Vector3f lo = particles.position[0], hi = particles.position[0];
            for (size_t i = 1; i < count; ++i)
            {
                lo = Min(lo, particles.position[i]);
                hi = Max(hi, particles.position[i]);
            }
            ps.GetState().invalidateProcedural = true;
            ps.UpdateBounds();
            SCOPED_TRACE(testing::Message() << count << " particles, outermost at " << extreme);
            ExpectBounds(ps, lo - Vector3f(0.71f, 0.71f, 0.71f), hi + Vector3f(0.71f, 0.71f, 0.71f));
        }

    particles.array_resize(6);
    for (size_t i = 0; i < 6; ++i)
        particles.position[i] = Vector3f(float(i), 1.0f, -1.0f);
    particles.position[2].y = std::numeric_limits<float>::quiet_NaN();
    particles.position[5].z = std::numeric_limits<float>::quiet_NaN();
    ps.GetState().invalidateProcedural = true;
    ps.UpdateBounds();
    ExpectBounds(ps, Vector3f(-0.71f, 0.29f, -1.71f), Vector3f(5.71f, 1.71f, -0.29f));
    particles.array_resize(0);
}
