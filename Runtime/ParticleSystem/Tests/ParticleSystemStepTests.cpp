// The particle system's per-frame step run inline: sub-steps, catch-up steps, the cycle
// clock, start delay, the end of a finite cycle, the particle limit, particles dying in their
// birth step, playback speed 0 and continuously emitted particles trailing a moving emitter.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/Modules/EmissionModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/ParticleSystem/ParticleSystemIntegrate.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTimeFixture.h"
#include "Runtime/Utilities/Rand.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ParticleSystemStepTests
{
namespace
{
class ParticleSystemStepTest : public ParticleSystemTimeFixture::TimedParticleTest
{
protected:
    // A playing system on its own game object, emitting `rate` particles a second that stand
    // still where they are born and live `lifetime` seconds.
    ParticleSystem& Playing(float rate, float lifetime = 5.0f)
    {
        Orvane::GameObject& go = CreateGameObject("ps", "Transform", "ParticleSystem", nullptr);
        ParticleSystem& ps = *go.QueryComponent<ParticleSystem>();
        ps.SetRandomSeed(5);
        ps.AwakeFromLoad(kDefaultAwakeFromLoad);
        ps.SetEmissionRate(rate);
        ps.SetStartLifeTime(lifetime);
        ps.SetStartSpeed(0.0f);
        ps.SetGravityModifier(0.0f);
        ps.GetShapeModule().SetEnabled(false);
        ps.GetState().playing = true;
        return ps;
    }

    static void Frame(ParticleSystem& ps, float dt) { ParticleSystem::Update(ps, dt, false, false, 0); }

    // The same particles in every stream a birth writes, byte for byte.
    static void ExpectSameStreams(const ParticleSystemParticles& a, const ParticleSystemParticles& b)
    {
        ASSERT_EQ(a.array_size(), b.array_size());
        ASSERT_GT(a.array_size(), 0u);
        const size_t n = a.array_size();
        EXPECT_EQ(std::memcmp(a.position.data(), b.position.data(), n * sizeof(Vector3f)), 0);
        EXPECT_EQ(std::memcmp(a.velocity.data(), b.velocity.data(), n * sizeof(Vector3f)), 0);
        EXPECT_EQ(std::memcmp(a.animatedVelocity.data(), b.animatedVelocity.data(), n * sizeof(Vector3f)), 0);
        EXPECT_EQ(std::memcmp(a.agePercent.data(), b.agePercent.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(a.invStartLifetime.data(), b.invStartLifetime.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(a.size.data(), b.size.data(), n * sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(a.color.data(), b.color.data(), n * sizeof(ColorRGBA32)), 0);
        EXPECT_EQ(std::memcmp(a.randomSeed.data(), b.randomSeed.data(), n * sizeof(uint32_t)), 0);
        EXPECT_EQ(std::memcmp(a.rotation[2].data(), b.rotation[2].data(), n * sizeof(float)), 0);
    }
};

// n particles with mixed values, signed zeros among them (-0 + -0 stays -0, -0 + +0 does not),
// all young but the one at `dying` (none when past the end), which is past its lifetime after a
// step of 0.02 s.
void FillForStep(ParticleSystemParticles& p, size_t n, size_t dying, uint32_t seed)
{
    p.array_resize(n);
    Rand rand(seed);
    for (size_t i = 0; i < n; ++i)
    {
        const auto value = [&] { return (rand.GetFloat() - 0.5f) * 8.0f; };
        p.position[i] = i % 5 == 2 ? Vector3f(-0.0f, -0.0f, 0.0f) : Vector3f{value(), value(), value()};
        p.velocity[i] = i % 5 == 2 ? Vector3f(-0.0f, 0.0f, -0.0f) : Vector3f{value(), value(), value()};
        p.animatedVelocity[i] = Vector3f{value(), value(), value()};
        p.agePercent[i] = i == dying ? 99.9f : rand.GetFloat() * 50.0f;
        p.invStartLifetime[i] = i == dying ? 1.0f : 0.1f + rand.GetFloat();
        p.randomSeed[i] = uint32_t(i);
        p.size[i] = 1.0f;
        p.color[i] = ColorRGBA32(255, 255, 255, 255);
        p.rotation[2][i] = 0.0f;
    }
}
} // namespace
} // namespace ParticleSystemStepTests

using namespace ParticleSystemStepTests;

TEST_F(ParticleSystemStepTest, TimeStepsAreEqualAndAtMostThreeHundredths)
{
    struct Case
    {
        float dt;
        bool fixed;
        float step;
    };
    const Case cases[] = {{0.1f, false, 0.025f},   {0.03f, false, 0.03f},       {0.031f, false, 0.0155f},
                          {0.016f, false, 0.016f}, {1.0f, false, 1.0f / 34.0f}, {0.1f, true, 0.02f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dt);
        EXPECT_FLOAT_EQ(ParticleSystem::GetTimeStep(c.dt, c.fixed), c.step);
    }
}

TEST_F(ParticleSystemStepTest, LongCatchUpsTakeLargerSteps)
{
    struct Case
    {
        float pending, timeStep, length, step;
    };
    const Case cases[] = {
        {12.0f, 0.03f, 5.0f, 1.0f}, {10.5f, 0.03f, 0.5f, 0.5f},   {12.0f, 2.0f, 5.0f, 2.0f},
        {10.0f, 0.03f, 5.0f, 0.2f}, {6.0f, 0.03f, 0.1f, 0.1f},    {6.0f, 0.5f, 5.0f, 0.5f},
        {5.0f, 0.03f, 5.0f, 0.03f}, {0.1f, 0.025f, 5.0f, 0.025f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pending);
        EXPECT_FLOAT_EQ(ParticleSystem::GetCatchUpStep(c.pending, c.timeStep, c.length), c.step);
    }
    // Twelve seconds at once: the whole time is stepped but for less than one small step.
    ParticleSystem& ps = Playing(0.0f);
    ps.GetReadOnlyState().lengthInSec = 100.0f;
    Frame(ps, 12.0f);
    EXPECT_LT(ps.GetState().accumulatedDt, ParticleSystem::GetTimeStep(12.0f, false));
    EXPECT_NEAR(ps.GetState().t + ps.GetState().accumulatedDt, 12.0f, 1e-3f);
}

TEST_F(ParticleSystemStepTest, CycleClockWrapsOnceOrStopsAtTheEnd)
{
    ParticleSystemReadOnlyState ro;
    ro.lengthInSec = 1.0f;
    ParticleSystemState st;
    st.t = 0.95f;
    st.Tick(ro, 0.1f);
    EXPECT_NEAR(st.t, 0.05f, 1e-6f);
    EXPECT_EQ(st.numLoops, 1);
    ro.looping = false;
    st.t = 0.95f;
    st.Tick(ro, 0.1f);
    EXPECT_EQ(st.t, 1.0f);
    EXPECT_EQ(st.numLoops, 1);

    struct Delay
    {
        float delay, dt, wantDelay, wantDt;
    };
    for (const Delay d : {Delay{0.5f, 0.1f, 0.4f, 0.0f}, Delay{0.05f, 0.1f, 0.0f, 0.05f}, Delay{0.0f, 0.1f, 0.0f, 0.1f},
                          Delay{0.1f, 0.1f, 0.0f, 0.0f}})
    {
        float delay = d.delay, dt = d.dt;
        ParticleSystem::ApplyStartDelay(delay, dt);
        EXPECT_NEAR(delay, d.wantDelay, 1e-6f);
        EXPECT_NEAR(dt, d.wantDt, 1e-6f);
    }
}

TEST_F(ParticleSystemStepTest, StartDelayHoldsTheSystemForItsTime)
{
    ParticleSystem& ps = Playing(100.0f);
    ps.SetStartDelay(0.5f);
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(ps, 0.1f);
        EXPECT_EQ(ps.GetParticleCount(), 0) << frame;
        EXPECT_EQ(ps.GetSecPosition(), 0.0f) << frame;
    }
    // The delay's float remainder may hold the last small step back to the next frame.
    Frame(ps, 0.1f);
    EXPECT_GT(ps.GetSecPosition(), 0.07f);
    EXPECT_NEAR(ps.GetSecPosition() + ps.GetState().accumulatedDt, 0.1f, 1e-5f);
    EXPECT_GT(ps.GetParticleCount(), 5);
}

TEST_F(ParticleSystemStepTest, FiniteCycleStopsEmittingAndPlaysItsParticlesOut)
{
    // Frames of 1/64 s add up to the cycle's end exactly.
    ParticleSystem& ps = Playing(50.0f);
    ps.SetLoop(false);
    ps.GetReadOnlyState().lengthInSec = 1.0f;
    const float dt = 1.0f / 64.0f;
    for (int frame = 0; frame < 63; ++frame)
        Frame(ps, dt);
    EXPECT_FALSE(ps.GetState().stopEmitting);
    Frame(ps, dt); // reaches t = 1
    EXPECT_TRUE(ps.GetState().stopEmitting);
    EXPECT_TRUE(ps.GetState().needRestart);
    const int count = ps.GetParticleCount();
    EXPECT_NEAR(count, 50, 1);
    const float age = ps.GetParticles().agePercent[0];
    Frame(ps, dt);
    EXPECT_EQ(ps.GetParticleCount(), count) << "no new particle";
    EXPECT_GT(ps.GetParticles().agePercent[0], age) << "the old ones still age";
    EXPECT_EQ(ps.GetSecPosition(), 1.0f);
}

TEST_F(ParticleSystemStepTest, ParticleLimitAndParticlesDyingInTheirBirthStep)
{
    ParticleSystem& limited = Playing(1000.0f);
    limited.SetMaxNumParticles(10);
    Frame(limited, 0.02f);
    EXPECT_EQ(limited.GetParticleCount(), 10);
    Frame(limited, 0.02f);
    EXPECT_EQ(limited.GetParticleCount(), 10);

    // Thirty born over a step of 0.03 s, living 0.001 s: only those born in the step's last
    // 0.001 s are still alive at its end, none of them past its lifetime.
    ParticleSystem& brief = Playing(1000.0f, 0.001f);
    Frame(brief, 0.03f);
    EXPECT_LE(brief.GetParticleCount(), 2);
    EXPECT_GE(brief.GetParticleCount(), 1);
    for (size_t i = 0; i < brief.GetParticles().array_size(); ++i)
        EXPECT_LE(brief.GetParticles().agePercent[i], 100.0f) << i;
    Frame(brief, 0.03f);
    EXPECT_LE(brief.GetParticleCount(), 2) << "last step's survivors die in this one";
}

TEST_F(ParticleSystemStepTest, PlaybackSpeedZeroLeavesEverythingAlone)
{
    ParticleSystem& ps = Playing(100.0f);
    Frame(ps, 0.1f);
    const int count = ps.GetParticleCount();
    ps.SetPlaybackSpeed(0.0f);
    ps.GetState().minBounds = Vector3f(-7, -7, -7);
    ps.GetState().maxBounds = Vector3f(7, 7, 7);
    const float t = ps.GetSecPosition();
    Frame(ps, 0.1f);
    EXPECT_EQ(ps.GetParticleCount(), count);
    EXPECT_EQ(ps.GetSecPosition(), t);
    EXPECT_EQ(ps.GetState().minBounds, Vector3f(-7, -7, -7));
    EXPECT_EQ(ps.GetState().maxBounds, Vector3f(7, 7, 7));
}

// A world-space emitter moving at 10 units a second emitting 75 a second, in frames of 0.02 s
// (1.5 particles a frame): particles born evenly in time lie evenly along the path, 10 / 75
// apart, across frame boundaries too.
TEST_F(ParticleSystemStepTest, ContinuousParticlesTrailAMovingEmitterEvenly)
{
    ParticleSystem& ps = Playing(75.0f);
    ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
    Transform& transform = ps.GetGameObject().GetComponentTransform();
    ps.GetState().playing = false;
    Frame(ps, 0.02f); // the start delay is evaluated and the previous position taken
    ps.GetState().playing = true;
    const float speed = 10.0f, dt = 0.02f;
    for (int frame = 1; frame <= 20; ++frame)
    {
        transform.SetPosition(Vector3f(speed * dt * float(frame), 0.0f, 0.0f));
        Frame(ps, dt);
        EXPECT_NEAR(ps.GetState().emitterVelocity.x, speed, 1e-3f);
    }
    std::vector<float> xs;
    for (size_t i = 0; i < ps.GetParticles().array_size(); ++i)
    {
        xs.push_back(ps.GetParticles().position[i].x);
        EXPECT_EQ(ps.GetParticles().position[i].y, 0.0f);
    }
    ASSERT_NEAR(xs.size(), 30u, 1u);
    std::sort(xs.begin(), xs.end());
    EXPECT_GE(xs.front(), 0.0f);
    EXPECT_LE(xs.back(), speed * dt * 20.0f + 1e-4f);
    for (size_t i = 1; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i] - xs[i - 1], speed / 75.0f, 1e-3f) << i;
}

// Continuously emitted particles fall for their own part of the step they are born in: one
// born a fraction f into the past of a step of dt has fallen for f * dt, at its velocity after
// the gravity of that time (the pre-simulation adds it before the move).
TEST_F(ParticleSystemStepTest, ContinuousParticlesFallForTheirOwnPartOfTheBirthStep)
{
    CapturedLog log; // no physics here: the default gravity and its warning
    ParticleSystem& ps = Playing(500.0f);
    ps.SetGravityModifier(1.0f);
    ps.GetState().playing = false;
    Frame(ps, 0.02f);
    ps.GetState().playing = true;
    const float dt = 0.02f, g = -9.81f;
    Frame(ps, dt);
    const ParticleSystemParticles& p = ps.GetParticles();
    ASSERT_NEAR(float(p.array_size()), 10.0f, 1.0f);
    std::vector<float> falls;
    for (size_t i = 0; i < p.array_size(); ++i)
    {
        const float v = p.velocity[i].y;
        EXPECT_GE(v, g * dt - 1e-5f) << i;
        EXPECT_LE(v, 0.0f) << i;
        // v = g * d and y = d * v for the particle's own d.
        const float d = v / g;
        EXPECT_NEAR(p.position[i].y, d * v, 1e-6f) << i;
        falls.push_back(d);
    }
    std::sort(falls.begin(), falls.end());
    for (size_t i = 1; i < falls.size(); ++i)
        EXPECT_NEAR(falls[i] - falls[i - 1], 1.0f / 500.0f, 2e-4f) << i; // one particle every 1/rate s
}

// Six particles, the second and third past their lifetime by the end of the step: each dead one
// takes the last one's place, which is examined next. Every survivor is aged and moved exactly
// once, the ones that changed places included.
TEST_F(ParticleSystemStepTest, DeadParticlesTakeTheLastOnesPlaceAndEverySurvivorAgesOnce)
{
    ParticleSystem& ps = Playing(0.0f);
    ps.GetEmissionModule().SetEnabled(false);
    ParticleSystemParticles& p = ps.GetParticles();
    p.array_resize(6);
    const float lifetimes[6] = {10.0f, 0.01f, 0.01f, 10.0f, 10.0f, 10.0f};
    for (size_t i = 0; i < 6; ++i)
    {
        p.position[i] = Vector3f(float(i), 0.0f, 0.0f);
        p.velocity[i] = Vector3f(0.0f, 1.0f, 0.0f);
        p.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        p.agePercent[i] = 0.0f;
        p.invStartLifetime[i] = 1.0f / lifetimes[i];
        p.randomSeed[i] = uint32_t(100 + i);
    }
    Frame(ps, 0.02f);
    ASSERT_EQ(p.array_size(), 4u);
    const uint32_t order[4] = {100, 105, 104, 103};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.randomSeed[i], order[i]) << i;
        EXPECT_FLOAT_EQ(p.agePercent[i], 0.02f * 100.0f / 10.0f) << i;
        EXPECT_FLOAT_EQ(p.position[i].x, float(order[i] - 100)) << i;
        EXPECT_FLOAT_EQ(p.position[i].y, 0.02f) << i;
    }

    // With none dying, all of them age and move.
    Frame(ps, 0.02f);
    ASSERT_EQ(p.array_size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(p.agePercent[i], 2.0f * 0.02f * 100.0f / 10.0f) << i;
        EXPECT_FLOAT_EQ(p.position[i].y, 0.04f) << i;
    }
    p.array_resize(0);
}

// With no module before the simulation but the initial one, the birth step runs a loop of its
// own; an idle sub-emitter module (enabled, with no sub-emitters) sends the same system through
// the general loop instead. Both give the same bytes in every stream: with gravity, a
// world-space emitter moving faster each frame, frames of several sub-steps (each sub-step's
// particles trail by their own offset) and particles dying in their birth step.
TEST_F(ParticleSystemStepTest, BirthStepLoopGivesTheGeneralLoopsBytes)
{
    CapturedLog log; // no physics here: the default gravity and its warning
    struct Row
    {
        float rate, lifetime, gravity, dt;
        int bursts; // of 30 particles at 0.05 s, after the step's continuous ones
    };
    const Row rows[] = {{500.0f, 5.0f, 1.0f, 0.1f, 0},
                        {2000.0f, 0.004f, 2.0f, 0.1f, 0},
                        {300.0f, 1.0f, 0.0f, 0.02f, 0},
                        {500.0f, 5.0f, 1.0f, 0.1f, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE("rate " + std::to_string(row.rate) + " lifetime " + std::to_string(row.lifetime) + " bursts " +
                     std::to_string(row.bursts));
        ParticleSystem* systems[2] = {nullptr, nullptr};
        for (int idle = 0; idle < 2; ++idle)
        {
            ParticleSystem& ps = Playing(row.rate, row.lifetime);
            ps.SetStartSpeed(3.0f);
            ps.SetGravityModifier(row.gravity);
            ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
            ps.GetShapeModule().SetEnabled(true);
            ps.GetSubModule().SetEnabled(idle == 1);
            ps.GetEmissionModule().GetEmissionData().burstCount = uint8_t(row.bursts);
            ps.GetEmissionModule().GetEmissionData().burstTime[0] = 0.05f;
            systems[idle] = &ps;
        }
        for (int frame = 1; frame <= 8; ++frame)
            for (ParticleSystem* ps : systems)
            {
                const float f = float(frame);
                ps->GetGameObject().GetComponentTransform().SetPosition(Vector3f(0.3f * f, 0.1f * f * f, -0.2f * f));
                Frame(*ps, row.dt);
            }
        ExpectSameStreams(systems[0]->GetParticles(), systems[1]->GetParticles());
    }
}

// With constant start values and a cone's base, the initial and the shape module take their
// draws in one loop, a run of particles at a time; two equal colours make the initial module's
// start values vary in form only, which sends the same system through each module's own start
// over the whole emission. Both give the same bytes in every stream and leave both generators
// in the same state: emissions of one particle, of less than a run, of several runs and a part.
TEST_F(ParticleSystemStepTest, InitialAndConeDrawsTakenTogetherGiveEachModulesOwnBytes)
{
    for (float rate : {20.0f, 3000.0f, 27000.0f})
    {
        SCOPED_TRACE("rate " + std::to_string(rate));
        ParticleSystem* systems[2] = {nullptr, nullptr};
        for (int separate = 0; separate < 2; ++separate)
        {
            ParticleSystem& ps = Playing(rate, 5.0f);
            ps.SetMaxNumParticles(20000);
            ps.SetStartSpeed(2.0f);
            ps.SetSimulationSpace(kParticleSystemSimulationSpaceWorld);
            ps.GetShapeModule().SetEnabled(true);
            ps.GetShapeModule().m_Radius = 1.5f;
            ps.GetShapeModule().m_Angle = 30.0f;
            if (separate == 1)
                ps.GetInitialModule().GetColor().minMaxState = kGradientStateTwoColors;
            ps.GetGameObject().GetComponentTransform().SetLocalScale(Vector3f(2.0f, 1.0f, 0.5f));
            systems[separate] = &ps;
        }
        for (int frame = 1; frame <= 3; ++frame)
            for (ParticleSystem* ps : systems)
            {
                const float f = float(frame);
                Transform& transform = ps->GetGameObject().GetComponentTransform();
                transform.SetPosition(Vector3f(0.3f * f, 0.1f * f * f, -0.2f * f));
                transform.SetRotation(AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.3f * f));
                Frame(*ps, 0.05f);
            }
        ExpectSameStreams(systems[0]->GetParticles(), systems[1]->GetParticles());
        const auto expectSameState = [](const Rand& a, const Rand& b) {
            EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
        };
        expectSameState(systems[0]->GetShapeModule().GetRandom(), systems[1]->GetShapeModule().GetRandom());
        expectSameState(systems[0]->GetInitialModule().GetRandom(), systems[1]->GetInitialModule().GetRandom());
    }
}

// The run-at-a-time step against the step written particle by particle, byte for byte: every
// count from 0 to 37 and a few spanning several runs, starting at 0 and past it, with and
// without gravity, with no particle dying or one dying at several places. Where one dies, the
// runs before its own are stepped and its run and every later particle are left as they were.
TEST(ParticleRunStep, GivesThePerParticleStepsBytesAndStopsAtTheRunWhereOneDies)
{
    const float dt = 0.02f;
    const Vector3f g(0.3f, -9.81f * dt, -0.0f);
    std::vector<size_t> counts;
    for (size_t n = 0; n <= 37; ++n)
        counts.push_back(n);
    for (size_t n : {64u, 65u, 67u, 128u, 150u})
        counts.push_back(n);
    ParticleSystemParticles fast, plain;
    for (size_t n : counts)
        for (size_t from : {size_t(0), size_t(3)})
            for (bool addGravity : {true, false})
                for (size_t dying : {n, from, n / 2, n - 1, from + 64, n - 2})
                {
                    if (from > n || (dying < from && dying != n))
                        continue;
                    SCOPED_TRACE("count " + std::to_string(n) + " from " + std::to_string(from) + " gravity " +
                                 std::to_string(addGravity) + " dying " + std::to_string(dying));
                    FillForStep(fast, n, dying, uint32_t(n * 7 + from));
                    FillForStep(plain, n, dying, uint32_t(n * 7 + from));
                    const size_t rest = IntegrateRunsUnderGravity(fast, from, g, addGravity, dt);
                    const size_t expected = dying >= n ? n : from + (dying - from) / kParticleIntegrateRun * kParticleIntegrateRun;
                    ASSERT_EQ(rest, expected);
                    for (size_t i = from; i < rest; ++i)
                    {
                        if (addGravity)
                            plain.velocity[i] += g;
                        plain.animatedVelocity[i] = Vector3f::zero;
                        plain.agePercent[i] += dt * 100.0f * plain.invStartLifetime[i];
                        plain.position[i] += dt * (plain.velocity[i] + plain.animatedVelocity[i]);
                    }
                    ASSERT_EQ(fast.array_size(), n);
                    if (n == 0)
                        continue;
                    EXPECT_EQ(std::memcmp(fast.position.data(), plain.position.data(), n * sizeof(Vector3f)), 0);
                    EXPECT_EQ(std::memcmp(fast.velocity.data(), plain.velocity.data(), n * sizeof(Vector3f)), 0);
                    EXPECT_EQ(
                        std::memcmp(fast.animatedVelocity.data(), plain.animatedVelocity.data(), n * sizeof(Vector3f)),
                        0);
                    EXPECT_EQ(std::memcmp(fast.agePercent.data(), plain.agePercent.data(), n * sizeof(float)), 0);
                }
}

// A system with only the initial module before its particles move takes the run-at-a-time step;
// an enabled inherit-velocity module, idle in local space, sends the same system through the
// per-particle step. Over frames where particles die in the first, a middle and the last run,
// both keep the same particles in the same places, byte for byte.
TEST_F(ParticleSystemStepTest, RunStepGivesThePerParticleStepsParticles)
{
    CapturedLog log; // no physics here: the default gravity and its warning
    ParticleSystem* systems[2] = {nullptr, nullptr};
    for (int idle = 0; idle < 2; ++idle)
    {
        ParticleSystem& ps = Playing(0.0f);
        ps.GetEmissionModule().SetEnabled(false);
        ps.SetGravityModifier(1.0f);
        ps.GetInheritVelocityModule().SetEnabled(idle == 1);
        FillForStep(ps.GetParticles(), 150, 150, 11);
        // Lifetimes that end over the frames below, spread over the runs.
        for (size_t i : {5u, 6u, 70u, 100u, 149u})
            ps.GetParticles().invStartLifetime[i] = 1.0f / (0.01f * float(i % 7 + 1));
        systems[idle] = &ps;
    }
    for (int frame = 0; frame < 6; ++frame)
        for (ParticleSystem* ps : systems)
            Frame(*ps, 0.02f);
    EXPECT_EQ(systems[0]->GetParticles().array_size(), 145u);
    ExpectSameStreams(systems[0]->GetParticles(), systems[1]->GetParticles());
}
