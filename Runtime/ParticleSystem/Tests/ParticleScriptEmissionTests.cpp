// Emission and particle access from scripts: Emit, one described particle, and replacing or
// reading the particles as records, each bounded by the caller's array and the particle limit.
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace ParticleScriptEmissionTests
{
class ParticleScriptEmissionTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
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
    spinning.angularVelocity = Vector3f(0, 0, 2);
    ps.EmitParticleExternal(spinning);
    ASSERT_EQ(ps.GetParticles().array_size(), 1u);
    EXPECT_TRUE(ps.GetParticles().usesRotationalSpeed);
    EXPECT_FALSE(ps.GetParticles().uses3DRotation);
    // Lifetime clamped to the start lifetime: age 0.
    EXPECT_NEAR(ps.GetParticles().agePercent[0], 0.0f, 1e-4f);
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
    ASSERT_TRUE(ps.SetParticlesExternal(records.data(), 3));
    ASSERT_EQ(ps.GetParticles().array_size(), 2u) << "the record whose lifetime ran out left";
    EXPECT_EQ(ps.GetParticles().position[0].x, 1.0f);
    EXPECT_EQ(ps.GetParticles().position[1].x, 3.0f);
    EXPECT_FALSE(ps.SetParticlesExternal(records.data(), -1));
    EXPECT_EQ(ps.GetParticles().array_size(), 2u);

    std::vector<ParticleSystemParticle> many(9, Record(1.0f));
    ASSERT_TRUE(ps.SetParticlesExternal(many.data(), 9));
    EXPECT_EQ(ps.GetParticles().array_size(), 4u);

    // Reading writes no record past the caller's capacity.
    std::vector<ParticleSystemParticle> out(3, Record(9.0f));
    out.push_back(Record(42.0f));
    EXPECT_EQ(ps.GetParticlesExternal(out.data(), 3), 3);
    EXPECT_EQ(out[3].lifetime, 42.0f);
    EXPECT_NEAR(out[0].lifetime, 1.0f, 1e-4f);
    EXPECT_EQ(ps.GetParticlesExternal(out.data(), 0), 0);
    std::vector<ParticleSystemParticle> wide(10);
    EXPECT_EQ(ps.GetParticlesExternal(wide.data(), 10), 4);
}
} // namespace ParticleScriptEmissionTests
