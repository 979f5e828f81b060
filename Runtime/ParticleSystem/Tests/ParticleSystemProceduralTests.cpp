// Procedural mode: emission steps kept as replay records and every live particle regenerated
// from them in closed form, against the same system stepped particle by particle.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ParticleSystemProceduralTests
{
namespace
{
class ParticleSystemProceduralTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    // A freshly restarted system emitting from the default cone at speed 1.
    static ParticleSystem& Restarted(float rate, float lifetime, float gravity, bool curveModules = false)
    {
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.SetRandomSeed(11);
        ps.AwakeFromLoad(kDefaultAwakeFromLoad);
        ps.SetEmissionRate(rate);
        ps.SetStartLifeTime(lifetime);
        ps.SetStartSpeed(1.0f);
        ps.SetGravityModifier(gravity);
        if (curveModules)
        {
            VelocityModule& velocity = ps.GetVelocityModule();
            velocity.SetEnabled(true);
            SetConstant(velocity.GetXCurve(), 0.5f);
            SetConstant(velocity.GetYCurve(), -0.25f);
            SetConstant(velocity.GetZCurve(), 0.0f);
            ForceModule& force = ps.GetForceModule();
            force.SetEnabled(true);
            SetConstant(force.GetXCurve(), 0.0f);
            SetConstant(force.GetYCurve(), kForce);
            SetConstant(force.GetZCurve(), 0.0f);
            RotationModule& rotation = ps.GetRotationModule();
            rotation.SetEnabled(true);
            SetConstant(rotation.GetCurve(), 1.5f);
        }
        ps.Stop();
        ps.Play(false);
        return ps;
    }

    static float Tolerance(float value) { return 1e-4f * std::max(1.0f, std::fabs(value)); }

    static void SetConstant(MinMaxCurve& curve, float value)
    {
        curve.SetMinMaxState(kCurveStateConstant);
        curve.SetScalar(value);
        curve.BuildCurves();
    }

    static constexpr float kForce = 0.002f;
};
} // namespace
} // namespace ParticleSystemProceduralTests

using namespace ParticleSystemProceduralTests;

// Nothing dies within the time, so both ways draw the same start values in the same order.
TEST_F(ParticleSystemProceduralTest, RegenerationMatchesSteppingParticleByParticle)
{
    for (const float t : {0.5f, 2.0f, 7.0f})
    {
        SCOPED_TRACE(t);
        ParticleSystem& procedural = Restarted(10.0f, 10.0f, 0.0f);
        ParticleSystem& stepped = Restarted(10.0f, 10.0f, 0.0f);
        ASSERT_TRUE(procedural.CheckSupportsProcedural());
        ParticleSystem::Update(procedural, t, true, true, 0);
        ParticleSystem::Update(stepped, t, true, false, 0);
        EXPECT_TRUE(stepped.GetState().emitReplay.empty());
        EXPECT_FALSE(procedural.GetState().emitReplay.empty());

        const ParticleSystemParticles& a = procedural.GetParticles();
        const ParticleSystemParticles& b = stepped.GetParticles();
        ASSERT_EQ(a.array_size(), b.array_size());
        ASSERT_NEAR(float(a.array_size()), 10.0f * t, 1.0f);
        for (size_t i = 0; i < a.array_size(); ++i)
        {
            SCOPED_TRACE(i);
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_NEAR(a.position[i][axis], b.position[i][axis], Tolerance(b.position[i][axis]));
                EXPECT_NEAR(a.velocity[i][axis], b.velocity[i][axis], Tolerance(b.velocity[i][axis]));
            }
            EXPECT_EQ(a.randomSeed[i], b.randomSeed[i]);
            EXPECT_EQ(a.size[i], b.size[i]);
            // Percent of a 10-s life: 1e-4 s is 1e-3 percent.
            EXPECT_NEAR(a.agePercent[i], b.agePercent[i], 1e-3f);
        }
        EXPECT_EQ(procedural.GetState().t, stepped.GetState().t);
    }
}

// Under gravity a regenerated particle is exactly where its age puts it: v a + g a^2 / 2.
TEST_F(ParticleSystemProceduralTest, GravityIsAppliedInClosedForm)
{
    ParticleSystem& ps = Restarted(10.0f, 10.0f, 1.0f);
    ps.GetShapeModule().SetEnabled(false); // straight up the z axis at speed 1
    ParticleSystem::Update(ps, 2.0f, true, true, 0);
    const ParticleSystemParticles& p = ps.GetParticles();
    ASSERT_GT(p.array_size(), 10u);
    for (size_t i = 0; i < p.array_size(); ++i)
    {
        SCOPED_TRACE(i);
        const float age = p.agePercent[i] / 100.0f * 10.0f;
        EXPECT_NEAR(p.position[i].z, age, 1e-3f);
        EXPECT_NEAR(p.position[i].y, -0.5f * 9.81f * age * age, 1e-3f);
        EXPECT_NEAR(p.velocity[i].y, -9.81f * age, 1e-3f);
        EXPECT_NEAR(p.velocity[i].z, 1.0f, 1e-6f);
    }
}

// Records whose particles have all died go during regeneration; the last one takes the gap.
TEST_F(ParticleSystemProceduralTest, RecordsOfDeadParticlesAreRemoved)
{
    ParticleSystem& ps = Restarted(10.0f, 0.5f, 0.0f);
    ParticleSystem::Update(ps, 3.0f, true, true, 0);
    const auto& replays = ps.GetState().emitReplay;
    ASSERT_FALSE(replays.empty());
    // 10 a second for half a second: about five left of the thirty emitted.
    EXPECT_LE(replays.size(), 7u);
    EXPECT_NEAR(float(ps.GetParticleCount()), 5.0f, 1.0f);
    for (const ParticleSystemEmitReplay& replay : replays)
        EXPECT_LT(replay.aliveTime, 0.5f + 0.02f);
}

// The records never hold more particles than the system may have.
TEST_F(ParticleSystemProceduralTest, RecordsStopAtTheParticleLimit)
{
    ParticleSystem& ps = Restarted(100.0f, 10.0f, 0.0f);
    ps.SetMaxNumParticles(3);
    ParticleSystem::Update(ps, 0.5f, true, true, 0);
    uint32_t recorded = 0;
    for (const ParticleSystemEmitReplay& replay : ps.GetState().emitReplay)
    {
        recorded += replay.particleCount;
        EXPECT_LE(replay.numContinuous, replay.particleCount);
    }
    EXPECT_EQ(recorded, 3u);
    EXPECT_EQ(ps.GetParticleCount(), 3);
}

// A restarting Simulate regenerates when it may, and steps when a script invalidated it.
TEST_F(ParticleSystemProceduralTest, RestartingSimulateUsesTheRecordsOnlyWhenAllowed)
{
    ParticleSystem& ps = Restarted(10.0f, 1.0f, 0.0f);
    ps.Simulate(3.0f, true);
    EXPECT_FALSE(ps.GetState().emitReplay.empty());
    EXPECT_NEAR(float(ps.GetParticleCount()), 10.0f, 1.0f);

    ParticleSystem& world = Restarted(10.0f, 1.0f, 0.0f);
    world.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
    world.Simulate(3.0f, true);
    EXPECT_TRUE(world.GetState().emitReplay.empty());
    EXPECT_NEAR(float(world.GetParticleCount()), 10.0f, 1.0f);
}

// Velocity, force and rotation over lifetime in closed form against the steps. Velocity and
// rotation are linear in time and match to rounding; the steps integrate the force
// explicitly, which moves a particle further by up to force x age x one step (at most 0.03 s).
TEST_F(ParticleSystemProceduralTest, CurveModulesRegenerateAsStepped)
{
    for (const float t : {0.5f, 2.0f, 7.0f})
    {
        SCOPED_TRACE(t);
        ParticleSystem& procedural = Restarted(10.0f, 10.0f, 0.0f, true);
        ParticleSystem& stepped = Restarted(10.0f, 10.0f, 0.0f, true);
        ASSERT_TRUE(procedural.CheckSupportsProcedural());
        ParticleSystem::Update(procedural, t, true, true, 0);
        ParticleSystem::Update(stepped, t, true, false, 0);
        const ParticleSystemParticles& a = procedural.GetParticles();
        const ParticleSystemParticles& b = stepped.GetParticles();
        ASSERT_EQ(a.array_size(), b.array_size());
        ASSERT_GT(a.array_size(), 0u);
        for (size_t i = 0; i < a.array_size(); ++i)
        {
            SCOPED_TRACE(i);
            const float age = b.agePercent[i] * 0.01f * 10.0f;
            const float eulerDrift = kForce * age * 0.03f;
            EXPECT_NEAR(a.position[i].x, b.position[i].x, Tolerance(b.position[i].x));
            EXPECT_NEAR(a.position[i].y, b.position[i].y, Tolerance(b.position[i].y) + eulerDrift);
            EXPECT_NEAR(a.position[i].z, b.position[i].z, Tolerance(b.position[i].z));
            for (int axis = 0; axis < 3; ++axis)
            {
                const float va = a.velocity[i][axis] + a.animatedVelocity[i][axis];
                const float vb = b.velocity[i][axis] + b.animatedVelocity[i][axis];
                EXPECT_NEAR(va, vb, Tolerance(vb));
            }
            EXPECT_NEAR(a.rotation[2][i], b.rotation[2][i], Tolerance(b.rotation[2][i]));
        }
        // The modules really act: the oldest particle spins and drifts along x.
        EXPECT_GT(std::fabs(b.rotation[2][0]), 0.5f * t);
        EXPECT_NEAR(a.animatedVelocity[0].x, 0.5f, 1e-5f);
    }
}
