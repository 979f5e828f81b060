// Emission and particle access from scripts: Emit, one described particle, and replacing or
// reading the particles as records, each bounded by the caller's array and the particle limit.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace ParticleScriptEmissionTests
{
// Exercises a particle system that is halted before each test adds particles, so whatever the
// arrays hold came from the calls under test. Tests get a system from Stopped and describe
// particles with Record, then compare the system's arrays and play state with numbers worked out
// from those two helpers. The particle limit given to Stopped is kept small where a test means to
// run into it. Apart from one test that runs frames until the particles die, the checks read the
// arrays straight after a call, with no simulation in between.
class ParticleScriptEmissionTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    // The start lifetime of 1 s set here differs from the 2 s in Record, which lets a test tell
    // whether a value came from the system or from a record. With the shape module off, particles
    // start at the emitter's own place and along its forward axis, so positions and velocities are
    // exact.
    static ParticleSystem& Stopped(int maxParticles = 1000)
    {
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.AwakeFromLoad(kDefaultAwakeFromLoad);
        ps.Pause();
        ps.Stop();
        ps.SetStartLifeTime(1.0f);
        ps.SetMaxNumParticles(maxParticles);
        ps.GetShapeModule().SetEnabled(false);
        return ps;
    }

    // The lifetime argument is the time left out of a fixed start lifetime of 2 s: 1.0 is a
    // particle halfway through its life, and anything above 2 exceeds its own start lifetime.
    static ParticleSystemParticle Record(float lifetime, float size = 1.0f)
    {
        ParticleSystemParticle r = {};
        r.axisOfRotation = Vector3f(0, 1, 0);
        r.size = size;
        r.color = ColorRGBA32(255, 255, 255, 255);
        r.lifetime = lifetime;
        r.startLifetime = 2.0f;
        return r;
    }
};

TEST_F(ParticleScriptEmissionTest, EmitStartsAStoppedSystemWithoutItsOwnEmission)
{
    ParticleSystem& ps = Stopped();
    // A count of zero must leave the system stopped, not merely add nothing.
    ps.Emit(0);
    EXPECT_FALSE(ps.GetState().playing);
    ps.Emit(-3);
    EXPECT_EQ(ps.GetParticles().array_size(), 0u);
    ps.Emit(5);
    EXPECT_EQ(ps.GetParticles().array_size(), 5u);
    EXPECT_TRUE(ps.GetState().playing);
    EXPECT_TRUE(ps.GetState().stopEmitting);
    // They simulate until they die (lifetime 1 s), and no new ones come.
    for (int frame = 0; frame < 60; ++frame)
        ParticleSystem::Update(ps, 0.02f, true, false, 0);
    // 60 steps of 0.02 s cover 1.2 s, past the 1 s lifetime.
    EXPECT_EQ(ps.GetParticles().array_size(), 0u);
    // The limit caps what Emit creates.
    ParticleSystem& small = Stopped(3);
    small.Emit(10);
    EXPECT_EQ(small.GetParticles().array_size(), 3u);
}

TEST_F(ParticleScriptEmissionTest, OneDescribedParticle)
{
    ParticleSystem& ps = Stopped(2);
    ps.EmitParticleExternal(Record(0.0f, 7.0f));
    EXPECT_EQ(ps.GetParticles().array_size(), 0u);
    EXPECT_EQ(ps.GetState().maxSize, 7.0f) << "a particle of lifetime 0 still raises the largest size";
    ParticleSystemParticle spinning = Record(5.0f);
    // Spin about z alone turns on the rotational speed stream but not 3D rotation.
    spinning.angularVelocity = Vector3f(0, 0, 2);
    ps.EmitParticleExternal(spinning);
    ASSERT_EQ(ps.GetParticles().array_size(), 1u);
    EXPECT_TRUE(ps.GetParticles().usesRotationalSpeed);
    EXPECT_FALSE(ps.GetParticles().uses3DRotation);
    // Lifetime clamped to the start lifetime: age 0.
    EXPECT_NEAR(ps.GetParticles().agePercent[0], 0.0f, 1e-4f);
    // One particle is alive under a limit of 2, so this call fills the system and the next one
    // adds nothing.
    ps.EmitParticleExternal(Record(1.0f));
    ps.EmitParticleExternal(Record(1.0f));
    EXPECT_EQ(ps.GetParticles().array_size(), 2u) << "the limit holds";
}

TEST_F(ParticleScriptEmissionTest, SetAndGetStayInsideTheArraysAndTheLimit)
{
    ParticleSystem& ps = Stopped(4);
    std::vector<ParticleSystemParticle> records = {Record(1.0f), Record(-1.0f), Record(1.5f)};
    records[0].position = Vector3f(1, 0, 0);
    records[2].position = Vector3f(3, 0, 0);
    // The middle record has a lifetime of -1 and is dropped; the third closes the gap, so its x of
    // 3 is found at index 1.
    ASSERT_TRUE(ps.SetParticlesExternal(records.data(), 3));
    ASSERT_EQ(ps.GetParticles().array_size(), 2u) << "the record whose lifetime ran out left";
    EXPECT_EQ(ps.GetParticles().position[0].x, 1.0f);
    EXPECT_EQ(ps.GetParticles().position[1].x, 3.0f);
    // A negative count is refused with false and the two particles already there stay.
    EXPECT_FALSE(ps.SetParticlesExternal(records.data(), -1));
    EXPECT_EQ(ps.GetParticles().array_size(), 2u);

    std::vector<ParticleSystemParticle> many(9, Record(1.0f));
    ASSERT_TRUE(ps.SetParticlesExternal(many.data(), 9));
    EXPECT_EQ(ps.GetParticles().array_size(), 4u);

    // Reading writes no record past the caller's capacity.
    std::vector<ParticleSystemParticle> out(3, Record(9.0f));
    // A fourth element lies beyond the capacity of 3 passed below; its lifetime of 42 would change
    // if a read overran.
    out.push_back(Record(42.0f));
    EXPECT_EQ(ps.GetParticlesExternal(out.data(), 3), 3);
    EXPECT_EQ(out[3].lifetime, 42.0f);
    EXPECT_NEAR(out[0].lifetime, 1.0f, 1e-4f);
    EXPECT_EQ(ps.GetParticlesExternal(out.data(), 0), 0);
    std::vector<ParticleSystemParticle> wide(10);
    // With more room than particles, the result is the number of particles, 4, not the capacity.
    EXPECT_EQ(ps.GetParticlesExternal(wide.data(), 10), 4);
}
TEST_F(ParticleScriptEmissionTest, DescribedEmissionTakesWhatIsSetAndTheSettingsForTheRest)
{
    ParticleSystem& ps = Stopped(6);
    ps.SetStartSpeed(3.0f);
    ps.SetStartSize(0.25f);
    ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
    ps.GetGameObject().GetComponentTransform().SetPosition(Vector3f(4, 5, 6));
    ParticleSystem::Update0(ps, 0.02f, true); // the simulation matrix follows the transform
    // Zeroed flags mean nothing is taken from the record until its flag is raised, whatever values
    // the record holds.
    ParticleSystemEmitParams params = {};
    params.particle = Record(1.0f, 2.0f);
    params.particle.position = Vector3f(1, 2, 3);
    params.positionSet = true;
    params.startSizeSet = true;
    ps.EmitParticlesExternal(params, 4);
    const ParticleSystemParticles& p = ps.GetParticles();
    ASSERT_EQ(p.array_size(), 4u);
    EXPECT_TRUE(ps.GetState().playing);
    EXPECT_TRUE(ps.GetState().stopEmitting);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.position[i].x, 1.0f);
        EXPECT_EQ(p.size[i], 2.0f);
        // No velocity set: the emitter's forward axis at the start speed; the lifetime is the
        // system's (1 s), fresh.
        EXPECT_NEAR(p.velocity[i].z, 3.0f, 1e-5f);
        // The record's lifetime is not flagged, so its 2 s start lifetime is ignored; using it
        // would give 0.5 here.
        EXPECT_NEAR(p.invStartLifetime[i], 1.0f, 1e-5f);
        EXPECT_NEAR(p.agePercent[i], 0.0f, 1e-4f);
    }

    // Unset position: the emitter's place in a world-space system; the limit cuts the rest.
    params.positionSet = false;
    // The record still holds position (1, 2, 3) and size 2, but with the flags down the emitter's
    // (4, 5, 6) and the start size 0.25 apply.
    params.startSizeSet = false;
    {
        CapturedLog log;
        // Four of the six places are taken, so two of the five particles fit, at indices 4 and 5,
        // and the shortfall is logged.
        ps.EmitParticlesExternal(params, 5);
        EXPECT_TRUE(log.Contains("room for fewer particles"));
    }
    ASSERT_EQ(p.array_size(), 6u);
    EXPECT_EQ(p.position[5].x, 4.0f);
    EXPECT_EQ(p.position[5].z, 6.0f);
    EXPECT_EQ(p.size[5], 0.25f);
    {
        CapturedLog log;
        // A negative count logs a message and leaves the six particles as they are.
        ps.EmitParticlesExternal(params, -2);
        EXPECT_TRUE(log.Contains("negative count"));
    }
    EXPECT_EQ(p.array_size(), 6u);
    // A local-space system places them at its own origin.
    ps.Clear(false, true);
    // The transform still stands at x = 4, so a position of 0 below shows that local space leaves
    // it out of the stored position.
    ps.SetSimulationSpace(kParticleSystemSimulationSpaceLocal);
    ps.EmitParticlesExternal(params, 1);
    ASSERT_EQ(p.array_size(), 1u);
    EXPECT_EQ(p.position[0].x, 0.0f);
}
} // namespace ParticleScriptEmissionTests
