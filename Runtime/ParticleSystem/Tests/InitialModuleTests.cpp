/*
 * Checks how the initial module gives new particles their start values, applies gravity, replays
 * emissions and stores its settings. Most start tests seed the module, size the particle arrays
 * and call Start, which fills the particles from a given index to the end. Several run a second
 * generator from the same seed beside the module and compare the two, so the number and order of
 * draws per particle are part of what is pinned. Adding, dropping or moving a draw changes every
 * later particle and breaks these tests. Gravity is read from the globally installed physics
 * interface, which a guard object sets and clears.
 */
#include "Runtime/Interfaces/Testing/RecordingModules.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace InitialModuleTests
{
namespace
{
// Any seed but 0 gives a repeatable sequence; with 0 the module takes its seed from a global
// counter.
ParticleSystemReadOnlyState SeededState(uint32_t seed)
{
    ParticleSystemReadOnlyState ro;
    ro.randomSeed = seed;
    return ro;
}

// A module seeded with `seed` fills `count` fresh particles at cycle time t.
void StartParticles(InitialModule& module, ParticleSystemParticles& ps, uint32_t seed, size_t count, float t = 0.0f,
                    const Matrix4x4f& matrix = Matrix4x4f())
{
    const ParticleSystemReadOnlyState ro = SeededState(seed);
    const ParticleSystemState state;
    // Reseeding on every call makes the result depend only on the arguments and the module's
    // settings, not on earlier calls.
    module.ResetSeed(ro);
    // Start adds no particles of its own, so the arrays get their size first.
    ps.array_resize(count);
    module.Start(ro, state, ps, matrix, 0, t);
}

// The old layout of the module: version 1, with the inherit-velocity float at the end.
struct Version1Writer
{
    static const char* GetTypeString() { return "InitialModule"; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    bool enabled = true;
    MinMaxCurve curves[7];
    MinMaxGradient color;
    float randomize = 0.0f, gravity = 0.0f;
    int maxParticles = 1000;
    bool rotation3D = false;
    // Differs from the 0 a module reports after reading the current form, so the test can tell
    // that the value was really read.
    float inheritVelocity = 0.75f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(curves[0], "startLifetime");
        transfer.Transfer(curves[1], "startSpeed");
        transfer.Transfer(color, "startColor");
        transfer.Transfer(curves[2], "startSize");
        transfer.Transfer(curves[3], "startRotationX");
        transfer.Transfer(curves[4], "startRotationY");
        transfer.Transfer(curves[5], "startRotation");
        transfer.Transfer(randomize, "randomizeRotationDirection");
        transfer.Transfer(gravity, "gravityModifier");
        transfer.Transfer(maxParticles, "maxNumParticles");
        transfer.Transfer(rotation3D, "rotation3D");
        // Pads after the one-byte flag so that the float that follows starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(inheritVelocity, "inheritVelocity");
    }
};

// Installs a recording physics for the life of the object and leaves none installed afterwards.
// The interface is cleared in the destructor's body, before the member it points to is destroyed.
struct PhysicsInstalled
{
    RecordingPhysics physics;
    PhysicsInstalled() { SetIPhysics(&physics); }
    ~PhysicsInstalled() { SetIPhysics(nullptr); }
};
} // namespace

TEST(InitialModule, DefaultsAndStartDrawOrder)
{
    InitialModule module;
    EXPECT_TRUE(module.GetEnabled());
    EXPECT_EQ(module.GetMaxNumParticles(), 1000);
    EXPECT_EQ(module.GetLifeTimeCurve().GetScalar(), 1.0f);
    // Size between two constants: the second draw picks it; the fifth is the particle seed.
    module.GetSizeCurve().GetEditorCurvesForEdit().min.GetKey(0).value = 0.0f;
    // With the lower constant's key at 0 and a scalar of 4, the size is simply 4 times the drawn
    // number.
    module.GetSizeCurve().SetScalar(4.0f);
    module.GetSizeCurve().SetMinMaxState(kCurveStateTwoConstants);
    ParticleSystemParticles ps;
    StartParticles(module, ps, 1234, 3);
    Rand expected(1234);
    for (size_t i = 0; i < 3; ++i)
    {
        // A particle takes its first, third and fourth draws even though the settings here are
        // constant, so they must be skipped to stay in step.
        expected.Get();
        // Turns the low 23 bits into a number from 0 to 1, both ends included: 0x7FFFFF is 8388607
        // and gives exactly 1.
        const float rSize = float(expected.Get() & 0x7FFFFF) / 8388607.0f;
        expected.Get();
        expected.Get();
        EXPECT_NEAR(ps.size[i], 4.0f * rSize, 1e-5f);
        // This Get is the particle's fifth draw. It both supplies the expected seed and moves the
        // generator on to the next particle.
        EXPECT_EQ(ps.randomSeed[i], expected.Get());
        EXPECT_EQ(ps.velocity[i], Vector3f::zAxis);
        EXPECT_EQ(ps.agePercent[i], 0.0f);
        EXPECT_EQ(ps.invStartLifetime[i], 1.0f);
        EXPECT_EQ(ps.color[i], ColorRGBA32(255, 255, 255, 255));
    }
    // Equal state after three particles means the module took exactly 15 draws and none beyond
    // them.
    EXPECT_EQ(module.GetRandom().x, expected.x);
    EXPECT_EQ(module.GetRandom().w, expected.w);
}

TEST(InitialModule, SameSeedGivesIdenticalStartValues)
{
    InitialModule a, b;
    for (InitialModule* m : {&a, &b})
    {
        // A lifetime between two constants and a half chance of mirroring make the start values
        // depend on the draws; with constants alone, equality would prove little.
        m->GetLifeTimeCurve().SetMinMaxState(kCurveStateTwoConstants);
        m->GetLifeTimeCurve().SetScalar(3.0f);
        m->SetRandomizeRotationDirection(0.5f);
    }
    ParticleSystemParticles pa, pb;
    StartParticles(a, pa, 77, 200, 1.0f);
    StartParticles(b, pb, 77, 200, 1.0f);
    for (size_t i = 0; i < 200; ++i)
    {
        // Compared exactly, without a tolerance: the same seed has to give the same bits.
        ASSERT_EQ(pa.randomSeed[i], pb.randomSeed[i]);
        ASSERT_EQ(pa.invStartLifetime[i], pb.invStartLifetime[i]);
        ASSERT_EQ(pa.rotation[2][i], pb.rotation[2][i]);
        ASSERT_EQ(pa.size[i], pb.size[i]);
    }
    // A different seed gives different particles.
    StartParticles(b, pb, 78, 200, 1.0f);
    EXPECT_NE(pa.randomSeed[0], pb.randomSeed[0]);
}

TEST(InitialModule, ZeroSeedTakesTheGlobalCounter)
{
    // The counter is shared by the whole process, so its value would otherwise depend on the tests
    // that ran before.
    ResetGlobalRandomSeedForTests();
    InitialModule module;
    module.ResetSeed(SeededState(0));
    EXPECT_EQ(module.GetRandom().x, 4920u);
    module.ResetSeed(SeededState(0));
    // A second zero seed gets the next counter value, so two systems without a seed of their own
    // do not start alike.
    EXPECT_EQ(module.GetRandom().x, 4921u);
    module.ResetSeed(SeededState(5));
    EXPECT_EQ(module.GetRandom().x, 5u);
    // The remaining state is derived from the seed, starting with y = x * 1812433253 + 1 in
    // unsigned arithmetic that wraps at 32 bits.
    EXPECT_EQ(module.GetRandom().y, 5u * 1812433253u + 1u);
}

TEST(InitialModule, TinyLifetimeDiesAtOnceAndIsClampedOnLoad)
{
    InitialModule module;
    module.GetLifeTimeCurve().SetScalar(0.00001f);
    ParticleSystemParticles ps;
    StartParticles(module, ps, 3, 2);
    // Start accepts the tiny lifetime and stores its inverse, 1 / 0.00001 = 100000.
    EXPECT_EQ(ps.invStartLifetime[0], 100000.0f);
    module.GetLifeTimeCurve().SetScalar(0.25f);
    StartParticles(module, ps, 3, 2);
    EXPECT_EQ(ps.invStartLifetime[1], 4.0f);
    module.GetLifeTimeCurve().SetScalar(0.00001f);
    // The minimum of 0.05 is applied here and not in Start, which is why the first half of the
    // test could use a shorter lifetime.
    module.CheckConsistency();
    EXPECT_EQ(module.GetLifeTimeCurve().GetScalar(), 0.05f);
}

TEST(InitialModule, ConsistencyTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float lifetime, size, randomize;
        int maxParticles;
        float wantLifetime, wantSize, wantRandomize;
        int wantMax;
    };
    // In turn: values below their limits, values above them, NaN, which falls back to a default,
    // and values on or inside the limits, which stay. The particle count has a lower limit of 0,
    // so -3 becomes 0.
    const Row rows[] = {
        {0.01f, -1, -0.5f, -3, 0.05f, 0, 0, 0},
        {1e6f, 2, 1.5f, 50, 100000, 2, 1, 50},
        {nan, nan, nan, 10, 1, 1, 0, 10},
        {0.05f, 0, 0.25f, 0, 0.05f, 0, 0.25f, 0},
    };
    for (const Row& row : rows)
    {
        InitialModule module;
        module.GetLifeTimeCurve().SetScalar(row.lifetime);
        module.GetSizeCurve().SetScalar(row.size);
        module.SetRandomizeRotationDirection(row.randomize);
        module.SetMaxNumParticles(row.maxParticles);
        // NaN in every row: gravity falls back to 0 and speed to 1, whatever the other settings
        // are.
        module.SetGravityModifier(nan);
        module.GetSpeedCurve().SetScalar(nan);
        module.CheckConsistency();
        // Names the failing row by its lifetime, which differs in each.
        SCOPED_TRACE(row.lifetime);
        EXPECT_EQ(module.GetLifeTimeCurve().GetScalar(), row.wantLifetime);
        EXPECT_EQ(Evaluate(module.GetLifeTimeCurve(), 0.5f, 0.5f), row.wantLifetime); // rebuilt
        EXPECT_EQ(module.GetSizeCurve().GetScalar(), row.wantSize);
        EXPECT_EQ(module.GetRandomizeRotationDirection(), row.wantRandomize);
        EXPECT_EQ(module.GetMaxNumParticles(), row.wantMax);
        EXPECT_EQ(module.GetGravityModifier(), 0.0f);
        EXPECT_EQ(module.GetSpeedCurve().GetScalar(), 1.0f);
    }
}

TEST(InitialModule, RotationSignAndThreeDimensionalRotation)
{
    struct Row
    {
        float randomize;
        bool rotation3D;
        // The expected y is not listed: its curve is 3 where x has 2, so it is 1.5 times wantX,
        // and 0 when x is 0.
        float wantZ, wantX;
    };
    // Probability 1 mirrors every particle, 0 none (the drawn number is never exactly 0 here).
    const Row rows[] = {
        {1.0f, false, -1.0f, 0.0f}, {0.0f, false, 1.0f, 0.0f}, {1.0f, true, -1.0f, -2.0f}, {0.0f, true, 1.0f, 2.0f}};
    for (const Row& row : rows)
    {
        InitialModule module;
        module.SetRandomizeRotationDirection(row.randomize);
        module.SetRotation3D(row.rotation3D);
        // Only x and y are set. The z curve keeps its default, which is where the expected 1 and
        // -1 come from.
        module.GetRotationCurve(0).SetScalar(2.0f);
        module.GetRotationCurve(1).SetScalar(3.0f);
        ParticleSystemParticles ps;
        // Both streams are switched on before StartParticles sizes the arrays, so there are values
        // to index below even in the rows without 3D rotation.
        ps.SetUses3DRotation();
        ps.SetUsesRotationalSpeed();
        StartParticles(module, ps, 11, 100);
        for (size_t i = 0; i < 100; ++i)
        {
            ASSERT_EQ(ps.rotation[2][i], row.wantZ) << row.randomize << " " << row.rotation3D;
            ASSERT_EQ(ps.rotation[0][i], row.wantX);
            ASSERT_EQ(ps.rotation[1][i], row.wantX * 1.5f);
            // Rotational speed starts at 0 even when the rotation is mirrored.
            ASSERT_EQ(ps.rotationalSpeed[0][i], 0.0f);
        }
    }
    // Half the particles mirrored, and the sign is the one the particle's seed gives.
    InitialModule module;
    module.SetRandomizeRotationDirection(0.5f);
    ParticleSystemParticles ps;
    StartParticles(module, ps, 12, 2000);
    int mirrored = 0;
    for (size_t i = 0; i < 2000; ++i)
    {
        // Repeats the module's own choice from the stored seed: a number above the 0.5 set as the
        // probability keeps the sign, otherwise the rotation is mirrored. The subtraction is
        // unsigned and wraps for small seeds.
        const float sign = Random01(ps.randomSeed[i] - 13913692u) > 0.5f ? 1.0f : -1.0f;
        ASSERT_EQ(ps.rotation[2][i], sign);
        mirrored += sign < 0;
    }
    // The standard deviation for 2000 even chances is about 22, so 120 is generous, and the fixed
    // seed keeps the count the same on every run.
    EXPECT_NEAR(mirrored, 1000, 120);
}

// Constant start values take a loop of their own; the particles are byte for byte the ones the
// general loop gives, which it takes when the streams hold a 3D rotation (off in the module, so
// x and y are 0 and every other value is the same).
TEST(InitialModule, ConstantStartValuesGiveTheGeneralLoopsBytes)
{
    struct Row
    {
        const char* name;
        float lifetime, size, rotation, randomize;
        bool optionalStreams;
    } rows[] = {
        {"plain", 2.5f, 1.5f, 0.7f, 0.5f, false},
        {"optional streams", 0.3f, 0.25f, -1.25f, 0.25f, true},
        // A rotation of 0 keeps the sign of its mirror; a negative size is 0; a tiny lifetime
        // takes the largest inverse.
        {"edges", 1e-7f, -2.0f, 0.0f, 0.5f, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParticleSystemParticles fast, general;
        // The one difference between the two sets of streams, and what sends the second module
        // through the general loop.
        general.SetUses3DRotation();
        for (ParticleSystemParticles* ps : {&fast, &general})
            if (row.optionalStreams)
            {
                ps->SetUsesRotationalSpeed();
                ps->SetUsesInitialVelocity();
                ps->SetUsesAxisOfRotation();
                ps->SetUsesEmitAccumulator(2);
            }
        const ParticleSystemReadOnlyState ro = SeededState(91);
        ParticleSystemState state;
        // A velocity with three different components and a matrix that moves, turns and scales
        // make a swapped axis or a skipped step visible in the compared bytes.
        state.emitterVelocity = Vector3f(1, -2, 3);
        Matrix4x4f matrix;
        matrix.SetTRS(Vector3f(4, 5, 6), EulerToQuaternion(Vector3f(0.3f, 0.2f, 0.1f)), Vector3f(2, 2, 2));
        InitialModule modules[2];
        uint32_t after[2][4];
        for (int m = 0; m < 2; ++m)
        {
            InitialModule& module = modules[m];
            module.GetLifeTimeCurve().SetScalar(row.lifetime);
            module.GetSizeCurve().SetScalar(row.size);
            module.GetRotationCurve(2).SetScalar(row.rotation);
            module.GetColor().maxColor = ColorRGBA32(10, 20, 30, 40);
            module.SetRandomizeRotationDirection(row.randomize);
            module.ResetSeed(ro);
            ParticleSystemParticles& ps = m == 0 ? fast : general;
            // Three particles from before stay as they are; 300 are born behind them.
            ps.array_resize(3);
            for (size_t i = 0; i < 3; ++i)
            {
                // Marker values that are checked after Start to show it did not write below its
                // first index.
                ps.size[i] = 99.0f;
                ps.randomSeed[i] = 7u;
            }
            ps.array_resize(303);
            module.Start(ro, state, ps, matrix, 3, 0.4f);
            const Rand& random = module.GetRandom();
            const uint32_t words[4] = {random.x, random.y, random.z, random.w};
            // Copies the four words of generator state, so the comparison after the loop also
            // catches a loop that draws more or fewer numbers yet fills equal particles.
            std::memcpy(after[m], words, sizeof(words));
        }
        EXPECT_EQ(std::memcmp(after[0], after[1], sizeof(after[0])), 0) << "the generator's state";
        // The born particles: the three before them hold whatever their streams held.
        auto same = [&](const auto& a, const auto& b, const char* stream)
        {
            // A failed ASSERT returns from the lambda only, so the size check guards the memcmp
            // below while the remaining streams are still compared.
            ASSERT_EQ(a.size(), 303u) << stream;
            ASSERT_EQ(b.size(), 303u) << stream;
            // Comparing bytes is stricter than ==, which would treat 0 and -0 as equal. The offset
            // of 3 skips the particles that Start leaves alone.
            EXPECT_EQ(std::memcmp(a.data() + 3, b.data() + 3, 300 * sizeof(a[0])), 0) << stream;
        };
        same(fast.position, general.position, "position");
        same(fast.velocity, general.velocity, "velocity");
        same(fast.animatedVelocity, general.animatedVelocity, "animatedVelocity");
        same(fast.agePercent, general.agePercent, "agePercent");
        same(fast.invStartLifetime, general.invStartLifetime, "invStartLifetime");
        same(fast.size, general.size, "size");
        // Only z is compared, as x and y are in use in the general set alone.
        same(fast.rotation[2], general.rotation[2], "rotation");
        same(fast.color, general.color, "color");
        same(fast.randomSeed, general.randomSeed, "randomSeed");
        EXPECT_EQ(fast.size[0], 99.0f);
        EXPECT_EQ(fast.randomSeed[2], 7u);
        if (row.optionalStreams)
        {
            same(fast.rotationalSpeed[2], general.rotationalSpeed[2], "rotationalSpeed");
            same(fast.initialVelocity, general.initialVelocity, "initialVelocity");
            same(fast.axisOfRotation, general.axisOfRotation, "axisOfRotation");
            same(fast.emitAccumulator[0], general.emitAccumulator[0], "emitAccumulator 0");
            same(fast.emitAccumulator[1], general.emitAccumulator[1], "emitAccumulator 1");
        }
        // Both signs occur, so the mirror is drawn per particle.
        int negative = 0;
        // signbit also sees the sign of -0, which a comparison with 0 would miss; the row with
        // rotation 0 depends on that.
        for (size_t i = 3; i < 303; ++i)
            negative += std::signbit(fast.rotation[2][i]) ? 1 : 0;
        EXPECT_GT(negative, 0);
        EXPECT_LT(negative, 300);
    }
}

TEST(InitialModule, StartUsesTheMatrixDirectionAndOptionalStreams)
{
    InitialModule module;
    Matrix4x4f matrix;
    // Without a rotation the direction stays z, so any length other than 1 in the velocity could
    // come only from the scale of 4.
    matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(4, 4, 4));
    ParticleSystemParticles ps;
    ps.SetUsesAxisOfRotation();
    ps.SetUsesInitialVelocity();
    ps.SetUsesEmitAccumulator(2);
    const ParticleSystemReadOnlyState ro = SeededState(1);
    ParticleSystemState state;
    state.emitterVelocity = Vector3f(5, 6, 7);
    module.ResetSeed(ro);
    ps.array_resize(4);
    ps.position[0] = Vector3f(9, 9, 9); // below the first index: untouched
    module.Start(ro, state, ps, matrix, 1, 0.0f);
    EXPECT_EQ(ps.position[0], Vector3f(9, 9, 9));
    for (size_t i = 1; i < 4; ++i)
    {
        EXPECT_EQ(ps.position[i], Vector3f(1, 2, 3));
        EXPECT_EQ(ps.velocity[i], Vector3f::zAxis); // normalised despite the scale
        // The emitter's velocity goes to a stream of its own and is not added to the particle's
        // velocity.
        EXPECT_EQ(ps.initialVelocity[i], Vector3f(5, 6, 7));
        EXPECT_EQ(ps.axisOfRotation[i], Vector3f::zAxis);
        EXPECT_EQ(ps.emitAccumulator[1][i], 0.0f);
    }
    // A degenerate matrix gives no direction rather than a NaN.
    matrix.SetTRS(Vector3f::zero, Quaternionf::identity, Vector3f::zero);
    // Starts at index 0 this time, so the particle left untouched before is now written too.
    // Normalising the zero-length direction must not divide by 0.
    module.Start(ro, state, ps, matrix, 0, 0.0f);
    EXPECT_EQ(ps.velocity[0], Vector3f::zero);
}

TEST(InitialModule, GravityFromPhysicsTimesTheModifier)
{
    InitialModule module;
    ParticleSystemReadOnlyState ro;
    ro.useLocalSpace = false;
    ParticleSystemState state;
    {
        // The scope ends the installation before the second half of the test, which needs physics
        // to be absent.
        PhysicsInstalled installed;
        // The modifier is 0 by default, so a new module is not pulled down at all.
        EXPECT_EQ(module.GetGravity(ro, state), Vector3f::zero);
        module.SetGravityModifier(2.0f);
        EXPECT_EQ(module.GetGravity(ro, state), Vector3f(0, -9.81f * 2.0f, 0));
        installed.physics.gravity = Vector3f(1, 0, 0);
        EXPECT_EQ(module.GetGravity(ro, state), Vector3f(2, 0, 0));
        // Local simulation turns it into the system's space.
        ro.useLocalSpace = true;
        // A quarter turn about z takes (2, 0, 0) to (0, 2, 0). The offset of 5 must not show up,
        // because gravity is a direction and not a point.
        state.worldToLocal.SetTRS(Vector3f(5, 5, 5), AxisAngleToQuaternion(Vector3f::zAxis, float(M_PI / 2)),
                                  Vector3f::one);
        const Vector3f local = module.GetGravity(ro, state);
        // The cosine of a float quarter turn is not exactly 0, hence the tolerance.
        EXPECT_NEAR(local.x, 0.0f, 1e-5f);
        EXPECT_NEAR(local.y, 2.0f, 1e-5f);
    }
    // Without physics: the default gravity, and the warning once per process.
    ResetParticleGravityWarningForTests();
    ro.useLocalSpace = false;
    // Has to exist before the calls, since it counts the messages logged from here on.
    CapturedLog log;
    EXPECT_EQ(module.GetGravity(ro, state), Vector3f(0, -9.81f * 2.0f, 0));
    // The second call gives the same gravity but adds no message, so the count below stays at 1.
    EXPECT_EQ(module.GetGravity(ro, state), Vector3f(0, -9.81f * 2.0f, 0));
    EXPECT_EQ(log.Count("the Physics Module is stripped, so using a default value for gravity"), 1u);
}

TEST(InitialModule, UpdateAddsGravityAndClearsPerStepStreams)
{
    PhysicsInstalled installed;
    InitialModule module;
    module.SetGravityModifier(1.0f);
    ParticleSystemReadOnlyState ro;
    ro.useLocalSpace = false;
    const ParticleSystemState state;
    ParticleSystemParticles ps;
    ps.SetUsesRotationalSpeed();
    ps.array_resize(4);
    for (size_t i = 0; i < 4; ++i)
    {
        ps.velocity[i] = Vector3f(1, 1, 1);
        ps.animatedVelocity[i] = Vector3f(3, 3, 3);
        ps.rotationalSpeed[2][i] = 5.0f;
    }
    // Updates particles 1 and 2 only, as the end index 3 is exclusive. The last argument asks for
    // the rotational speed to be cleared as well.
    module.Update(ro, state, ps, 1, 3, 0.5f, true);
    EXPECT_EQ(ps.velocity[0], Vector3f(1, 1, 1));
    EXPECT_EQ(ps.velocity[1], Vector3f(1, 1.0f + -9.81f * 0.5f, 1));
    EXPECT_EQ(ps.velocity[3], Vector3f(1, 1, 1));
    // The animated velocity is cleared for each step rather than added up, but only inside the
    // range.
    EXPECT_EQ(ps.animatedVelocity[2], Vector3f::zero);
    EXPECT_EQ(ps.animatedVelocity[3], Vector3f(3, 3, 3));
    EXPECT_EQ(ps.rotationalSpeed[2][0], 5.0f);
    EXPECT_EQ(ps.rotationalSpeed[2][2], 0.0f);
    // With the flag off, rotational speed survives the update. Gravity still applies, so particle
    // 0 now has the velocity that the last check expects.
    module.Update(ro, state, ps, 0, 4, 0.5f, false);
    EXPECT_EQ(ps.rotationalSpeed[2][0], 5.0f);
    // A negligible step adds nothing.
    installed.physics.gravity = Vector3f(0, -1e-5f, 0);
    module.Update(ro, state, ps, 0, 1, 1.0f, false);
    // A float near -3.9 can hold a change of 0.00001, so exact equality shows that the small step
    // was skipped and not just rounded away.
    EXPECT_EQ(ps.velocity[0], Vector3f(1, 1.0f + -9.81f * 0.5f, 1));
}

TEST(InitialModule, ProceduralReplayAppendsLiveParticlesOnly)
{
    InitialModule module;
    module.GetLifeTimeCurve().SetScalar(2.0f);
    ParticleSystemReadOnlyState ro = SeededState(21);
    const ParticleSystemState state;
    ParticleSystemParticles ps;
    // Seeded once only: the second replay carries on from where the first left the generator, and
    // so does the expected one.
    module.ResetSeed(ro);
    // Three continuous particles 0.5 s apart, the first 0.25 s after the emission: ages
    // 1.0 + 0.25, + 0.75, + 1.25 → the last is dead (its four draws still taken).
    ParticleSystemEmitReplay emit = {0.0f, 1.0f, 0.5f, 0.5f, 3, 3, 0};
    module.GenerateProcedural(ro, state, ps, emit);
    ASSERT_EQ(ps.array_size(), 2u);
    // An age of 1.25 out of a lifetime of 2 leaves 0.75, which is 62.5 percent; the second
    // particle, at 1.75, is at 87.5 percent.
    EXPECT_FLOAT_EQ(ps.agePercent[0], 100.0f * (1.0f - 0.75f / 2.0f));
    EXPECT_FLOAT_EQ(ps.agePercent[1], 100.0f * (1.0f - 0.25f / 2.0f));
    EXPECT_EQ(ps.invStartLifetime[0], 0.5f);
    // Room is reserved well beyond the two particles, so a series of small replays does not
    // reallocate each time.
    EXPECT_GE(ps.position.capacity(), 64u);
    Rand expected(21);
    // The two live particles take five draws each and the dead one four, as it needs no seed: 14
    // in all.
    for (int draws = 0; draws < 5 + 5 + 4; ++draws)
        expected.Get();
    EXPECT_EQ(module.GetRandom().w, expected.w);
    // A record whose particles are all dead appends nothing and takes four draws each.
    emit.aliveTime = 5.0f;
    module.GenerateProcedural(ro, state, ps, emit);
    // Still the two particles of the first replay: the call appends and does not clear what is
    // there.
    EXPECT_EQ(ps.array_size(), 2u);
    for (int draws = 0; draws < 12; ++draws)
        expected.Get();
    EXPECT_EQ(module.GetRandom().w, expected.w);
}

TEST(InitialModule, StoredFormRoundTripsAndReadsTheOldInheritVelocity)
{
    InitialModule written;
    written.SetEnabled(false); // forced back on by the transfer
    written.GetLifeTimeCurve().SetScalar(3.5f);
    // Each setting gets a value of its own, so fields read in the wrong order or into the wrong
    // member would show.
    written.GetSpeedCurve().SetScalar(-2.0f);
    written.GetColor().maxColor = ColorRGBA32(1, 2, 3, 4);
    written.GetSizeCurve().SetScalar(0.25f);
    written.GetRotationCurve(0).SetScalar(0.1f);
    written.GetRotationCurve(1).SetScalar(0.2f);
    written.GetRotationCurve(2).SetScalar(0.3f);
    written.SetRandomizeRotationDirection(0.4f);
    written.SetGravityModifier(-1.5f);
    written.SetMaxNumParticles(77);
    written.SetRotation3D(true);
    TypeTree tree;
    serialize_test::GenerateTree(written, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(written);
    InitialModule streamed, safe;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    // The checked read stops before the trailing alignment.
    EXPECT_LE(bytes.size() - serialize_test::SafeReadFromBytes(tree, bytes, safe), 3u);
    InitialModule* reads[] = {&streamed, &safe};
    for (InitialModule* read : reads)
    {
        EXPECT_TRUE(read->GetEnabled());
        EXPECT_EQ(read->GetLifeTimeCurve().GetScalar(), 3.5f);
        EXPECT_EQ(read->GetSpeedCurve().GetScalar(), -2.0f);
        EXPECT_EQ(read->GetColor().maxColor, ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(read->GetSizeCurve().GetScalar(), 0.25f);
        EXPECT_EQ(read->GetRotationCurve(1).GetScalar(), 0.2f);
        EXPECT_EQ(read->GetRandomizeRotationDirection(), 0.4f);
        EXPECT_EQ(read->GetGravityModifier(), -1.5f);
        EXPECT_EQ(read->GetMaxNumParticles(), 77);
        EXPECT_TRUE(read->GetRotation3D());
        // The current form stores no inherit velocity, so both reads leave it at 0.
        EXPECT_EQ(read->GetInheritVelocity(), 0.0f);
    }
    Version1Writer old;
    TypeTree oldTree;
    serialize_test::GenerateTree(old, oldTree);
    const dynamic_array<uint8_t> oldBytes = serialize_test::WriteToBytes(old);
    InitialModule fromOld;
    // The checked read stops before the trailing alignment.
    EXPECT_LE(oldBytes.size() - serialize_test::SafeReadFromBytes(oldTree, oldBytes, fromOld), 3u);
    // Version 1 data keeps its value, which stays available through this getter after loading.
    EXPECT_EQ(fromOld.GetInheritVelocity(), 0.75f);
    EXPECT_EQ(fromOld.GetMaxNumParticles(), 1000);
}

TEST(InitialModule, ExternalEmissionFillsOnlyWhatTheCallerLeftOpen)
{
    InitialModule module;
    module.GetRotationCurve(0).SetScalar(2.0f);
    module.GetRotationCurve(1).SetScalar(3.0f);
    module.GetRotationCurve(2).SetScalar(4.0f);
    module.GetSizeCurve().SetScalar(-1.0f);     // clamped at 0
    module.GetLifeTimeCurve().SetScalar(1e-9f); // raised to 0.00001
    module.GetColor().maxColor = ColorRGBA32(10, 20, 30, 40);
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(1, 2, 3), Quaternionf::identity, Vector3f(4, 4, 4));
    // Run without and with 3D rotation streams: here it is the streams, not the module's
    // rotation3D setting, that decide whether x and y are filled.
    for (bool threeD : {false, true})
    {
        ParticleSystemParticles ps;
        ps.SetUsesAxisOfRotation();
        if (threeD)
            ps.SetUses3DRotation();
        // Zeroed parameters have no field marked as set, so the module fills every one of them.
        ParticleSystemEmitParams params = {};
        ParticleSystemParticle records[3] = {};
        // Both passes start from the same seed, so they differ only in the number of rotation
        // draws.
        module.ResetSeed(SeededState(8));
        module.StartExternal(ps, matrix, params, records, 3);
        for (const ParticleSystemParticle& r : records)
        {
            EXPECT_EQ(r.position, Vector3f(1, 2, 3));
            // The z axis is taken through the matrix with its scale of 4, unlike in Start, where
            // the direction has length 1.
            EXPECT_EQ(r.velocity, Vector3f(0, 0, 4)); // not normalised
            EXPECT_EQ(r.axisOfRotation, Vector3f::zAxis);
            EXPECT_EQ(r.rotation, threeD ? Vector3f(2, 3, 4) : Vector3f(0, 0, 4)); // no sign, whatever rotation3D
            EXPECT_EQ(r.size, 0.0f);
            EXPECT_EQ(r.color, ColorRGBA32(10, 20, 30, 40));
            EXPECT_EQ(r.lifetime, 0.00001f);
            EXPECT_EQ(r.startLifetime, 0.00001f);
        }
        // Groups run one after the other: rotation draws (1 or 3 per record), size 3, colour 3,
        // then the seeds.
        Rand expected(8);
        // Skips 3 + 3 + 3 = 9 draws, or 9 + 3 + 3 = 15 with 3D rotation; the seeds of the records
        // follow one after another.
        for (int i = 0; i < (threeD ? 9 : 3) + 3 + 3; ++i)
            expected.Get();
        EXPECT_EQ(records[0].randomSeed, expected.Get());
        EXPECT_EQ(records[1].randomSeed, expected.Get());
    }
    // What the caller set stays; a set start lifetime becomes the remaining lifetime too.
    ParticleSystemParticles ps;
    ParticleSystemEmitParams params = {};
    // Size and colour are left open here; the fields marked as set must come back as the caller
    // gave them.
    params.positionSet = params.velocitySet = params.rotationSet = params.randomSeedSet = true;
    params.startLifetimeSet = true;
    ParticleSystemParticle record = {};
    record.position = Vector3f(7, 7, 7);
    record.randomSeed = 99;
    record.startLifetime = 3.0f;
    // Deliberately unlike the start lifetime, to show that it is overwritten with 3.
    record.lifetime = 1.0f;
    module.StartExternal(ps, matrix, params, &record, 1);
    EXPECT_EQ(record.position, Vector3f(7, 7, 7));
    // The flag decides, not the value: a velocity marked as set stays zero instead of being filled
    // in.
    EXPECT_EQ(record.velocity, Vector3f::zero);
    EXPECT_EQ(record.randomSeed, 99u);
    EXPECT_EQ(record.lifetime, 3.0f);
    EXPECT_EQ(record.startLifetime, 3.0f);
}
} // namespace InitialModuleTests
