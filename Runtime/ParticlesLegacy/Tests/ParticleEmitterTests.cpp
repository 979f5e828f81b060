// The legacy emitter core: the frame driver, rate and one-shot emission, the particle cap,
// script emission and particle access, the stored form and the replay after a scene load.
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleFixture.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace ParticleEmitterTests
{
namespace
{
// Drives emitters through timed updates, the frame driver and script calls, then checks particle
// counts, carried values and logged messages. Most tests use a point emitter without random
// velocity, so positions and velocities can be compared exactly. Those that go through the frame
// driver first set the time manager's step by its capture frame rate; the others pass the step to
// the emitter directly. The stored-form tests use the settings alone and need no object model.
class LegacyEmitterTest : public LegacyParticleFixture::LegacyParticleTest
{
};

// Velocity and rotation stay zero. Start energy equals energy, so the record describes a particle
// that has not aged yet.
SimpleParticle Record(const Vector3f& position, float energy)
{
    SimpleParticle s{};
    s.position = position;
    s.size = 1.0f;
    s.energy = energy;
    s.startEnergy = energy;
    s.color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    return s;
}

// Version 1 of the settings: the same fields, the velocity share stored 40 times larger.
struct Version1Settings
{
    // The name and the flags below are what the serializer asks of a type; with them this struct
    // can be written like the real settings.
    static const char* GetTypeString() { return "ParticleEmitter"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    ParticleEmitterSettings settings;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is set before the fields, so the stored data is marked as version 1 while
        // the field list stays shared with the current settings.
        transfer.SetVersion(1);
        settings.TransferFields(transfer);
    }
};
} // namespace

TEST(LegacyParticleRecords, HaveTheirExchangedSizes)
{
    // 48 is a multiple of the array's alignment of 16, so each particle in the array starts on an
    // aligned address. A field added to either record would change these sizes.
    EXPECT_EQ(sizeof(Particle), 48u);
    EXPECT_EQ(sizeof(SimpleParticle), 60u);
    EXPECT_EQ(ParticleArray::alignment, 16u);
}

TEST_F(LegacyEmitterTest, ContinuousEmissionCarriesTheFractionBetweenFrames)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    // A life of 100 s keeps particles from dying during the four frames, so the count equals the
    // number emitted.
    e.SetMaxEnergy(100.0f);
    e.SetMinEnergy(100.0f);
    // The default rate of 50 per second gives 0.8 particles in 0.016 s. The sums are 0.8, then
    // 1.6, 1.4 and 1.2; each time the whole part is emitted and the fraction is carried on.
    const int expectedTotal[4] = {0, 1, 2, 3};
    const float expectedRemainder[4] = {0.8f, 0.6f, 0.4f, 0.2f};
    for (int frame = 0; frame < 4; ++frame)
    {
        e.UpdateParticleSystem(0.016f);
        EXPECT_EQ(e.GetParticleCount(), expectedTotal[frame]) << "frame " << frame;
        EXPECT_NEAR(e.GetEmissionRemainder(), expectedRemainder[frame], 1e-4f) << "frame " << frame;
    }
}

TEST_F(LegacyEmitterTest, OneShotEmitsItsRoundedBurstOnceUntilEmpty)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    e.SetOneShot(true);
    // The value is a particle count here and not a rate: 10.4 rounds to 10, whatever the length of
    // the step.
    e.SetMinEmission(10.4f);
    e.SetMaxEmission(10.4f);
    e.UpdateParticleSystem(0.02f);
    EXPECT_EQ(e.GetParticleCount(), 10);
    e.UpdateParticleSystem(0.02f);
    EXPECT_EQ(e.GetParticleCount(), 10) << "no second burst while particles live";
    // An empty array makes the emitter ready to fire again, whether its particles died or were
    // cleared.
    e.ClearParticles();
    e.UpdateParticleSystem(0.02f);
    EXPECT_EQ(e.GetParticleCount(), 10);
}

TEST_F(LegacyEmitterTest, FrameDriverSkipsTinyStepsAndUpdatesListedEmitters)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    // A one-shot emitter fires in its first update however short the step is, so a count of 0
    // proves that the driver did not update it.
    e.SetOneShot(true);
    e.SetMinEmission(3.0f);
    e.SetMaxEmission(3.0f);
    ASSERT_TRUE(e.IsInActiveList());
    m_Time->ResetTime(true);
    m_Time->SetCaptureFramerate(20000);
    m_Time->Update();
    m_Time->Update();
    // 20000 frames per second give a step of 0.00005 s, below the driver's limit of 0.0001 s. The
    // later 50 frames per second give 0.02 s.
    ASSERT_LT(m_Time->GetDeltaTime(), 0.0001f);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(e.GetParticleCount(), 0);
    m_Time->ResetTime(true);
    m_Time->SetCaptureFramerate(50);
    m_Time->Update();
    m_Time->Update();
    ASSERT_GE(m_Time->GetDeltaTime(), 0.0001f);
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(e.GetParticleCount(), 3);
}

TEST_F(LegacyEmitterTest, AnEmitterMayLeaveTheListDuringTheWalk)
{
    // Three one-shot emitters; the first one's update destroys the second (as a script
    // receiving a message may), and the walk goes on to the third.
    EllipsoidParticleEmitter& a = NewPointEmitter("a");
    EllipsoidParticleEmitter& b = NewPointEmitter("b");
    EllipsoidParticleEmitter& c = NewPointEmitter("c");
    for (ParticleEmitter* e :
         {static_cast<ParticleEmitter*>(&a), static_cast<ParticleEmitter*>(&b), static_cast<ParticleEmitter*>(&c)})
    {
        e->SetOneShot(true);
        e->SetMinEmission(1.0f);
        e->SetMaxEmission(1.0f);
    }
    // Deactivating takes b out of the list at once, before its game object is destroyed. The
    // update below then walks a list holding a and c, and each emits its one particle.
    b.Deactivate(Orvane::kNormalDeactivate);
    EXPECT_FALSE(b.IsInActiveList());
    DestroyObjectHighLevel(&b.GetGameObject());
    m_Time->ResetTime(true);
    m_Time->SetCaptureFramerate(50);
    m_Time->Update();
    m_Time->Update();
    ParticleEmitter::UpdateAllParticleSystems();
    EXPECT_EQ(a.GetParticleCount(), 1);
    EXPECT_EQ(c.GetParticleCount(), 1);
}

TEST_F(LegacyEmitterTest, TheArrayNeverPassesTheCap)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    // One place is left, so the request for five particles below adds only one.
    std::vector<SimpleParticle> records(kMaxParticleCount - 1, Record(Vector3f::zero, 5.0f));
    e.WriteParticles(records.data(), static_cast<int>(records.size()));
    ASSERT_EQ(e.GetParticleCount(), kMaxParticleCount - 1);
    e.EmitFromScript(5);
    EXPECT_EQ(e.GetParticleCount(), kMaxParticleCount);
    e.EmitFromScript(5);
    // Emitting a single particle with explicit values obeys the same cap as the counted call.
    e.Emit(Vector3f::zero, Vector3f::zero, 1.0f, 1.0f, ColorRGBA32(1, 2, 3, 4), 0.0f, 0.0f);
    EXPECT_EQ(e.GetParticleCount(), kMaxParticleCount);
}

TEST_F(LegacyEmitterTest, ScriptEmissionInheritsNoEmitterVelocity)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    e.SetEmitterVelocityScale(1.0f);
    e.SetEmit(false);
    Transform& t = *e.GetGameObject().QueryComponentTransform();
    // Gives the emitter a known previous position at the origin. Emission is off, so no particle
    // is added.
    e.UpdateParticleSystem(0.02f);
    // A jump of 10 units with a velocity scale of 1 would be plain to see in the particles if
    // script emission inherited any motion.
    t.SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    e.EmitFromScript(3);
    ASSERT_EQ(e.GetParticleCount(), 3);
    for (const Particle& p : e.GetParticles())
    {
        EXPECT_EQ(p.velocity, Vector3f::zero);
        EXPECT_EQ(p.position, Vector3f(10.0f, 0.0f, 0.0f));
    }
}

TEST_F(LegacyEmitterTest, TimedEmissionInheritsTheEmittersMotion)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    e.SetEmitterVelocityScale(0.5f);
    e.SetMinEmission(50.0f);
    e.SetMaxEmission(50.0f);
    Transform& t = *e.GetGameObject().QueryComponentTransform();
    e.UpdateParticleSystem(0.02f); // one particle, emitter at rest
    t.SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    e.UpdateParticleSystem(0.02f);
    // 50 per second over 0.02 s is one particle in each update, so index 1 is the one emitted
    // after the move.
    ASSERT_EQ(e.GetParticleCount(), 2);
    // 1 unit in 0.02 s is 50 units per second, half of it inherited.
    EXPECT_NEAR(e.GetParticles()[1].velocity.x, 25.0f, 1e-3f);
}

TEST_F(LegacyEmitterTest, WriteParticlesKeepsLivingOnesAndBoundsThemAll)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    SimpleParticle in[3] = {Record(Vector3f(1, 0, 0), 1.0f), Record(Vector3f(-7, 0, 0), 0.0f),
                            Record(Vector3f(3, 0, 0), 2.0f)};
    // Records hold degrees and the emitter holds radians: 90 becomes half of pi when written and
    // 90 again when read back.
    in[0].rotation = 90.0f;
    // Lower than the energy of 2, so the write has to raise it to 2.
    in[2].startEnergy = 0.5f;
    e.WriteParticles(in, 3);
    ASSERT_EQ(e.GetParticleCount(), 2);
    EXPECT_EQ(e.GetParticles()[0].position.x, 1.0f);
    // The third record moves up into the place of the dropped one, so indices after a write need
    // not match those of the input.
    EXPECT_EQ(e.GetParticles()[1].position.x, 3.0f);
    EXPECT_EQ(e.GetParticles()[1].startEnergy, 2.0f) << "start energy is at least the energy";
    EXPECT_NEAR(e.GetParticles()[0].rotation, 0.5f * 3.14159265f, 1e-5f);
    EXPECT_EQ(e.GetInfo().bounds.GetMin().x, -7.0f) << "a dropped particle still grows the bounds";
    SimpleParticle out[2];
    e.ReadParticles(out, 0, 2);
    EXPECT_NEAR(out[0].rotation, 90.0f, 1e-3f);
    EXPECT_EQ(out[1].color.a, 1.0f);
}

TEST_F(LegacyEmitterTest, OutOfRangeAccessIsRefusedWithTheTexts)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    SimpleParticle in[2] = {Record(Vector3f::zero, 1.0f), Record(Vector3f::zero, 1.0f)};
    e.WriteParticles(in, 2);
    struct Case
    {
        int start, count;
    };
    // With two particles alive these are a negative start, an end of 3, a negative count, and a
    // start so large that adding the count overflows an int. A plain test of start + count could
    // let the last one through.
    for (const Case c : {Case{-1, 1}, Case{1, 2}, Case{0, -1}, Case{std::numeric_limits<int>::max(), 2}})
    {
        CapturedLog log;
        // Filled with 9 so that any copied value would show.
        SimpleParticle out[2] = {Record(Vector3f(9, 9, 9), 9.0f), Record(Vector3f(9, 9, 9), 9.0f)};
        e.ReadParticles(out, c.start, c.count);
        EXPECT_TRUE(log.Contains("Reading out of bounds particles")) << c.start << " " << c.count;
        EXPECT_EQ(out[0].energy, 9.0f) << "nothing copied";
    }
    std::vector<SimpleParticle> many(kMaxParticleCount + 3, Record(Vector3f::zero, 1.0f));
    CapturedLog log;
    e.WriteParticles(many.data(), static_cast<int>(many.size()));
    EXPECT_TRUE(log.Contains("You are assigning more than 16250 particles"));
    // An oversized write is logged and cut to the cap, not refused as a whole.
    EXPECT_EQ(e.GetParticleCount(), kMaxParticleCount);
}

TEST_F(LegacyEmitterTest, NonFiniteScriptValuesAreRefusedOrZeroed)
{
    EllipsoidParticleEmitter& e = NewPointEmitter();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        CapturedLog log;
        e.SetMaxEmission(nan);
        e.SetWorldVelocity(Vector3f(0.0f, std::numeric_limits<float>::infinity(), 0.0f));
        // A refused value leaves the setting at its default of 50.
        EXPECT_EQ(e.GetMaxEmission(), 50.0f);
        EXPECT_EQ(e.GetWorldVelocity(), Vector3f::zero);
        EXPECT_EQ(log.Count("not finite"), 2u);
    }
    // A new log, so the warnings of the setters above are not counted again.
    CapturedLog log;
    SimpleParticle in = Record(Vector3f(nan, 1.0f, 2.0f), 1.0f);
    e.WriteParticles(&in, 1);
    e.Emit(Vector3f(1, 1, 1), Vector3f(nan, nan, nan), nan, 2.0f, ColorRGBA32(), 0.0f, 0.0f);
    ASSERT_EQ(e.GetParticleCount(), 2);
    // Only the bad component becomes zero; the other two keep their values.
    EXPECT_EQ(e.GetParticles()[0].position, Vector3f(0.0f, 1.0f, 2.0f));
    EXPECT_EQ(e.GetParticles()[1].velocity, Vector3f::zero);
    // The second call had a NaN velocity and a NaN size and still logged once. Its energy of 2 was
    // valid, so the particle lives.
    EXPECT_EQ(log.Count("not finite"), 2u) << "one warning per call";
}

TEST(LegacyEmitterStoredForm, Version1VelocityShareIsDividedBy40)
{
    Version1Settings old;
    old.settings.emitterVelocityScale = 2.0f;
    old.settings.maxEmission = 7.0f;
    old.settings.useWorldSpace = false;
    TypeTree tree;
    serialize_test::GenerateTree(old, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(old);
    ParticleEmitterSettings loaded;
    // The type tree tells the reader which version the bytes have, and that triggers the
    // conversion: 2.0 / 40 = 0.05. The other fields come through unchanged.
    serialize_test::SafeReadFromBytes(tree, bytes, loaded);
    EXPECT_FLOAT_EQ(loaded.emitterVelocityScale, 0.05f);
    EXPECT_EQ(loaded.maxEmission, 7.0f);
    EXPECT_FALSE(loaded.useWorldSpace);

    // The current version keeps the value; non-finite values take the defaults.
    ParticleEmitterSettings current;
    current.emitterVelocityScale = 2.0f;
    current.minEnergy = std::numeric_limits<float>::quiet_NaN();
    current.rndVelocity = Vector3f(1.0f, std::numeric_limits<float>::infinity(), 1.0f);
    TypeTree currentTree;
    serialize_test::GenerateTree(current, currentTree);
    const dynamic_array<uint8_t> currentBytes = serialize_test::WriteToBytes(current);
    ParticleEmitterSettings safe, streamed;
    serialize_test::SafeReadFromBytes(currentTree, currentBytes, safe);
    // The streamed read gets no type tree, so this covers a second reading path, which must
    // replace bad values in the same way.
    serialize_test::ReadFromBytes<false>(currentBytes, streamed);
    for (const ParticleEmitterSettings* s : {&safe, &streamed})
    {
        EXPECT_EQ(s->emitterVelocityScale, 2.0f);
        EXPECT_EQ(s->minEnergy, 3.0f);
        // In a vector only the infinite component falls back, here to 0; the finite ones stay.
        EXPECT_EQ(s->rndVelocity, Vector3f(1.0f, 0.0f, 1.0f));
    }
}

TEST_F(LegacyEmitterTest, EverySceneLoadReplaysTheSameParticles)
{
    auto run = []
    {
        // Puts the generators back to their seeds. Without it the second run would continue the
        // first run's random sequence.
        LegacyParticleFixture::SimulateSceneLoaded();
        EllipsoidParticleEmitter& e = NewPointEmitter("emitter", "ParticleAnimator");
        e.m_Ellipsoid = Vector3f(1.0f, 2.0f, 3.0f);
        e.SetMinEmission(20.0f);
        e.SetMaxEmission(80.0f);
        e.SetMinSize(0.1f);
        e.SetMaxSize(0.9f);
        e.SetRndVelocity(Vector3f(1.0f, 1.0f, 1.0f));
        e.SetRndRotation(true);
        for (int frame = 0; frame < 10; ++frame)
            e.UpdateParticleSystem(0.05f);
        // Copied before the game object is destroyed, because the array goes with the emitter.
        std::vector<Particle> copy(e.GetParticles().begin(), e.GetParticles().end());
        DestroyObjectHighLevel(&e.GetGameObject());
        return copy;
    };
    const std::vector<Particle> first = run();
    const std::vector<Particle> second = run();
    // Guards against a comparison of two empty or nearly empty runs. Ten steps of 0.05 s at 20 to
    // 80 particles per second give enough.
    ASSERT_GT(first.size(), 10u);
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes, so the runs must agree in the last bit and in the order of the particles,
    // not just within a tolerance.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(Particle)));
}
} // namespace ParticleEmitterTests
