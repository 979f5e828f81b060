// The per-frame work of the curve modules on bare particle buffers: velocity, force, limit
// velocity, inherit velocity, rotation, and the render-time colour, size and sheet modules.
#include "Runtime/Geometry/AABB.h"
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModuleLoops.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace ParticleModulesUpdateTests
{
using Key = KeyframeTpl<float>;

// n particles at rest, age given in percent, seeds 1..n, lifetime 4 s.
void Fill(ParticleSystemParticles& ps, size_t n, float agePercent)
{
    // The optional arrays follow the buffer's flags, so a test sets flags such as
    // SetUses3DRotation before it calls Fill.
    ps.array_resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        ps.position[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.velocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        ps.rotation[2][i] = 0.0f;
        // The x and y angles are touched only when the buffer has them; z is there in either case.
        if (ps.uses3DRotation)
            ps.rotation[0][i] = ps.rotation[1][i] = 0.0f;
        if (ps.usesRotationalSpeed)
            for (int a = ps.uses3DRotation ? 0 : 2; a < 3; ++a)
                ps.rotationalSpeed[a][i] = 0.0f;
        ps.size[i] = 1.0f;
        ps.color[i] = ColorRGBA32(255, 255, 255, 255);
        // Different seeds give each particle its own random weights, and seed 1 for the first one
        // can be rebuilt by a test.
        ps.randomSeed[i] = uint32_t(i + 1);
        ps.agePercent[i] = agePercent;
        // One over the lifetime: 1 / 4 s.
        ps.invStartLifetime[i] = 0.25f;
    }
}

// Makes the curve give value at any age. The other helpers follow the same order: edit first,
// build last.
void Constant(MinMaxCurve& curve, float value)
{
    curve.SetMinMaxState(kCurveStateConstant);
    curve.SetScalar(value);
    // The evaluated form is built from the state, scalar and keys, so edits made after this call
    // need another build.
    curve.BuildCurves();
}

// value(t) = scalar x t over [0, 1].
void Line(MinMaxCurve& curve, float scalar, bool twoCurves = false)
{
    curve.SetMinMaxState(twoCurves ? kCurveStateTwoCurves : kCurveStateCurve);
    curve.SetScalar(scalar);
    // Both curves get the same line. With twoCurves the random blend therefore has no effect until
    // a test edits min.
    for (AnimationCurve* c : {&curve.GetEditorCurvesForEdit().max, &curve.GetEditorCurvesForEdit().min})
    {
        c->GetKeys().clear();
        Key a(0.0f, 0.0f), b(1.0f, 1.0f);
        // A slope of 1 at both ends makes the cubic between (0, 0) and (1, 1) a straight line.
        a.inSlope = a.outSlope = b.inSlope = b.outSlope = 1.0f;
        c->GetKeys().push_back(a);
        c->GetKeys().push_back(b);
    }
    curve.BuildCurves();
}

// A curve of four keys does not fit the optimised form.
void FourKeys(MinMaxCurve& curve, float scalar)
{
    curve.SetMinMaxState(kCurveStateCurve);
    curve.SetScalar(scalar);
    AnimationCurve& c = curve.GetEditorCurvesForEdit().max;
    c.GetKeys().clear();
    // Each key has the value 1, so the curve is flat and gives its scalar at any age; only the
    // number of keys matters.
    for (const float t : {0.0f, 0.3f, 0.6f, 1.0f})
        c.GetKeys().push_back(Key(t, 1.0f));
    curve.BuildCurves();
}

// The two states a module update takes, reduced to what decides the space conversions: the
// system's space and a pair of scale matrices that undo each other.
struct Spaces
{
    ParticleSystemReadOnlyState ro;
    ParticleSystemState st;
    explicit Spaces(bool localSystem)
    {
        ro.useLocalSpace = localSystem;
        // A different factor for each axis, so a mixed-up axis or the wrong one of the two
        // matrices shows in the result.
        st.localToWorld.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
        st.worldToLocal.SetScale(Vector3f(0.5f, 1.0f / 3.0f, 0.25f));
    }
};

void ExpectVector(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ParticleVelocityModule, ConstantsAndSpaceConversions)
{
    struct Case
    {
        bool localSystem, curvesInWorld;
        Vector3f expected;
    };
    // The curve vector (1, 2, -1): scaled by the system's matrix only when the spaces differ.
    const Case cases[] = {
        {true, false, Vector3f(1.0f, 2.0f, -1.0f)},
        {false, true, Vector3f(1.0f, 2.0f, -1.0f)},
        {false, false, Vector3f(2.0f, 6.0f, -4.0f)},
        {true, true, Vector3f(0.5f, 2.0f / 3.0f, -0.25f)},
    };
    for (const Case& c : cases)
    {
        Spaces spaces(c.localSystem);
        VelocityModule module;
        Constant(module.GetXCurve(), 1.0f);
        Constant(module.GetYCurve(), 2.0f);
        Constant(module.GetZCurve(), -1.0f);
        module.SetInWorldSpace(c.curvesInWorld);
        ParticleSystemParticles ps;
        Fill(ps, 3, 40.0f);
        // The range starts at 1, so particle 0 has to stay at zero: the end is exclusive and
        // particles outside the range are not touched.
        module.Update(spaces.ro, spaces.st, ps, 1, 3);
        ExpectVector(ps.animatedVelocity[0], Vector3f(0.0f, 0.0f, 0.0f));
        ExpectVector(ps.animatedVelocity[2], c.expected);
        // Added each step, never accumulated by the module itself.
        module.Update(spaces.ro, spaces.st, ps, 1, 3);
        ExpectVector(ps.animatedVelocity[1], c.expected * 2.0f);
    }
    // A fresh module adds (1, 1, 1).
    Spaces spaces(true);
    VelocityModule fresh;
    ParticleSystemParticles ps;
    Fill(ps, 1, 0.0f);
    fresh.Update(spaces.ro, spaces.st, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(1.0f, 1.0f, 1.0f));
}

TEST(ParticleVelocityModule, OneModeForAllThreeAxes)
{
    Spaces spaces(true);
    ParticleSystemParticles ps;
    Fill(ps, 1, 50.0f);
    // x two optimised lines, y and z constants: the optimised mode reads only x's max curve.
    VelocityModule module;
    Line(module.GetXCurve(), 4.0f, true);
    // Pulls min down to 0 at half life while max stays at 0.5. A random blend would fall below the
    // expected 4 x 0.5 = 2.
    module.GetXCurve().GetEditorCurvesForEdit().min.GetKeys()[1].value = 0.0f;
    module.GetXCurve().BuildCurves();
    Constant(module.GetYCurve(), 0.0f);
    Constant(module.GetZCurve(), 0.0f);
    // The fixture is only worth something if the three curves really choose this path, so the mode
    // is checked before the result.
    ASSERT_EQ(GetEvalMode3(module.GetXCurve(), module.GetYCurve(), module.GetZCurve()), kEvalOptimized);
    module.Update(spaces.ro, spaces.st, ps, 0, 1);
    EXPECT_NEAR(ps.animatedVelocity[0].x, 2.0f, 1e-4f);

    // One axis of four keys puts all on the keyframes; a two-constant axis then gives its max.
    VelocityModule slow;
    FourKeys(slow.GetXCurve(), 3.0f);
    // The constants are 5 x 1 and 5 x 0. On the keyframe path the axis gives 5 and not a seeded
    // value in between.
    slow.GetYCurve().SetMinMaxState(kCurveStateTwoConstants);
    slow.GetYCurve().SetScalar(5.0f);
    slow.GetYCurve().GetEditorCurvesForEdit().max.GetKeys()[0].value = 1.0f;
    slow.GetYCurve().GetEditorCurvesForEdit().min.GetKeys()[0].value = 0.0f;
    slow.GetYCurve().BuildCurves();
    Constant(slow.GetZCurve(), 2.0f);
    ASSERT_EQ(GetEvalMode3(slow.GetXCurve(), slow.GetYCurve(), slow.GetZCurve()), kEvalSlow);
    // Update adds to what is there, so the result of the first module has to be cleared.
    ps.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    slow.Update(spaces.ro, spaces.st, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(3.0f, 5.0f, 2.0f), 1e-4f);
}

TEST(ParticleVelocityModule, ProceduralDisplacementAndBounds)
{
    Spaces spaces(true);
    VelocityModule module;
    Constant(module.GetXCurve(), 2.0f);
    Constant(module.GetYCurve(), 0.0f);
    Constant(module.GetZCurve(), 0.0f);
    ParticleSystemParticles ps;
    Fill(ps, 2, 50.0f); // lifetime 4 s, half way
    module.UpdateProcedural(spaces.ro, spaces.st, ps);
    // v x L x t = 2 x 4 x 0.5.
    ExpectVector(ps.position[1], Vector3f(4.0f, 0.0f, 0.0f), 1e-4f);
    // The closed form leaves the current speed as well as the position: 2 units/s at this age.
    ExpectVector(ps.animatedVelocity[1], Vector3f(2.0f, 0.0f, 0.0f));
    MinMaxAABB bounds;
    // Covers a whole life of 3 s: 2 x 3 = 6 along x. The box still contains the emitter's origin,
    // hence the minimum of 0.
    module.CalculateProceduralBounds(bounds, spaces.st.worldToLocal, 3.0f);
    EXPECT_NEAR(bounds.GetMin().x, 0.0f, 1e-5f);
    EXPECT_NEAR(bounds.GetMax().x, 6.0f, 1e-4f);
    // The general form widens the range by 1.01.
    VelocityModule general;
    // Four keys do not fit the optimised form, which sends the bounds down the general path: 6 x
    // 1.01 = 6.06.
    FourKeys(general.GetXCurve(), 2.0f);
    Constant(general.GetYCurve(), 0.0f);
    Constant(general.GetZCurve(), 0.0f);
    general.CalculateProceduralBounds(bounds, spaces.st.worldToLocal, 3.0f);
    EXPECT_NEAR(bounds.GetMax().x, 6.0f * 1.01f, 1e-3f);
    // Curves in world space turn the box by the matrix; local ones never.
    module.SetInWorldSpace(true);
    // The same 6 units in world space, scaled by the matrix's 0.5 along x, become 3.
    module.CalculateProceduralBounds(bounds, spaces.st.worldToLocal, 3.0f);
    EXPECT_NEAR(bounds.GetMax().x, 3.0f, 1e-4f);
}

TEST(ParticleForceModule, IntegratesIntoVelocity)
{
    Spaces spaces(true);
    ForceModule module;
    Constant(module.GetXCurve(), 0.0f);
    Constant(module.GetYCurve(), -9.81f);
    Constant(module.GetZCurve(), 0.0f);
    ParticleSystemParticles ps;
    Fill(ps, 2, 10.0f);
    // A step of no length must leave the velocity alone.
    module.Update(spaces.ro, spaces.st, ps, 0, 2, 0.0f);
    ExpectVector(ps.velocity[0], Vector3f(0.0f, 0.0f, 0.0f));
    // Ten steps of 0.1 s are one second, so the velocity ends at the force itself.
    for (int step = 0; step < 10; ++step)
        module.Update(spaces.ro, spaces.st, ps, 0, 2, 0.1f);
    ExpectVector(ps.velocity[1], Vector3f(0.0f, -9.81f, 0.0f), 1e-4f);
    // A force changes the base velocity, which lasts from frame to frame, and not the animated one
    // that the velocity module adds to.
    EXPECT_EQ(ps.animatedVelocity[1].y, 0.0f);
}

TEST(ParticleForceModule, PerFrameRandomnessAdvancesThreeDrawsPerParticle)
{
    Spaces spaces(true);
    ForceModule module;
    // Constants 1 and 0 with scalar 1 turn each force component into the bare random weight, so
    // the draws can be compared directly.
    for (MinMaxCurve* c : {&module.GetXCurve(), &module.GetYCurve(), &module.GetZCurve()})
    {
        c->SetMinMaxState(kCurveStateTwoConstants);
        c->SetScalar(1.0f);
        c->GetEditorCurvesForEdit().max.GetKeys()[0].value = 1.0f;
        c->GetEditorCurvesForEdit().min.GetKeys()[0].value = 0.0f;
        c->BuildCurves();
    }
    module.SetRandomizePerFrame(true);
    ParticleSystemParticles ps;
    Fill(ps, 2, 10.0f);
    // Follows the module's own generator draw by draw; a fresh module starts from seed 0.
    Rand expected(0);
    // dt 0 still draws.
    module.Update(spaces.ro, spaces.st, ps, 0, 2, 0.0f);
    // Two particles with three axes each took 6 draws, even though no time passed.
    for (int i = 0; i < 6; ++i)
        expected.GetFloat();
    // Comparing the generator's state and not its output leaves both sequences where they are for
    // the next step.
    EXPECT_EQ(module.GetRandom().x, expected.x);
    EXPECT_EQ(module.GetRandom().w, expected.w);
    module.Update(spaces.ro, spaces.st, ps, 0, 1, 1.0f);
    // The draws go in the order x, y, z. Declarators in one statement are evaluated from left to
    // right, so the order here is fixed.
    const float rx = expected.GetFloat(), ry = expected.GetFloat(), rz = expected.GetFloat();
    ExpectVector(ps.velocity[0], Vector3f(rx, ry, rz));
    // Not per frame: the particle's own seeded blend, the same in every update.
    module.SetRandomizePerFrame(false);
    Fill(ps, 1, 10.0f);
    module.Update(spaces.ro, spaces.st, ps, 0, 1, 1.0f);
    // The first particle's seed is 1, and the added constant has to match the one the module uses.
    // Without per-frame randomness the generator starts anew from the seed, so the blend does not
    // change between updates.
    Rand seeded(1u + 0x12460F3Bu);
    const float sx = seeded.GetFloat(), sy = seeded.GetFloat(), sz = seeded.GetFloat();
    ExpectVector(ps.velocity[0], Vector3f(sx, sy, sz));
}

TEST(ParticleForceModule, ProceduralDoubleIntegral)
{
    Spaces spaces(true);
    ForceModule module;
    // With F = 2 and t = 2 s both results happen to be 4: 2 x 2^2 / 2 for the position and 2 x 2
    // for the velocity.
    Constant(module.GetXCurve(), 2.0f);
    Constant(module.GetYCurve(), 0.0f);
    Constant(module.GetZCurve(), 0.0f);
    ParticleSystemParticles ps;
    Fill(ps, 1, 50.0f); // 2 s into a 4-s life
    module.UpdateProcedural(spaces.ro, spaces.st, ps);
    // F t^2 / 2 and F t.
    ExpectVector(ps.position[0], Vector3f(4.0f, 0.0f, 0.0f), 1e-4f);
    ExpectVector(ps.velocity[0], Vector3f(4.0f, 0.0f, 0.0f), 1e-4f);
    MinMaxAABB bounds;
    // Over the whole life of 4 s: 2 x 4^2 / 2 = 16.
    module.CalculateProceduralBounds(bounds, spaces.st.worldToLocal, 4.0f);
    EXPECT_NEAR(bounds.GetMax().x, 16.0f, 1e-3f);
}

TEST(ParticleClampVelocityModule, MagnitudeAndPerAxisLimits)
{
    struct Case
    {
        bool separate;
        float dampen, dt;
        Vector3f velocity, expected;
    };
    // At this step a dampen of 0.5 removes exactly half of the excess over the limit.
    const float third = 1.0f / 30.0f;
    // The limit is 2 throughout. Speed 5 with full dampen keeps its direction (0.6, 0.8) at length
    // 2; with half dampen the excess of 3 shrinks to 1.5, leaving 3.5. Per axis, -4 becomes -3 and
    // 6 becomes 4, and signs are kept. A step of 0 s changes nothing, nor does a speed below the
    // limit.
    const Case cases[] = {
        {false, 1.0f, 0.02f, Vector3f(3.0f, 4.0f, 0.0f), Vector3f(1.2f, 1.6f, 0.0f)},
        {false, 0.5f, third, Vector3f(3.0f, 4.0f, 0.0f), Vector3f(0.6f * 3.5f, 0.8f * 3.5f, 0.0f)},
        {false, 1.0f, 0.0f, Vector3f(3.0f, 4.0f, 0.0f), Vector3f(3.0f, 4.0f, 0.0f)},
        {false, 1.0f, 0.02f, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
        {true, 1.0f, 0.02f, Vector3f(-3.0f, 4.0f, -0.5f), Vector3f(-2.0f, 2.0f, -0.5f)},
        {true, 0.5f, third, Vector3f(-4.0f, 0.0f, 6.0f), Vector3f(-3.0f, 0.0f, 4.0f)},
        // A script's dampen outside [0, 1] acts as the nearest end.
        {true, 7.0f, 0.02f, Vector3f(-3.0f, 4.0f, -0.5f), Vector3f(-2.0f, 2.0f, -0.5f)},
        {true, -1.0f, 0.02f, Vector3f(-3.0f, 4.0f, -0.5f), Vector3f(-3.0f, 4.0f, -0.5f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.velocity.x + 10 * c.dampen);
        Spaces spaces(true);
        ClampVelocityModule module;
        // The magnitude and the axis curves all hold the same limit, so the separate flag alone
        // decides how it is applied.
        Constant(module.GetMagnitude(), 2.0f);
        for (MinMaxCurve* axis : {&module.GetXCurve(), &module.GetYCurve(), &module.GetZCurve()})
            Constant(*axis, 2.0f);
        module.SetSeparateAxis(c.separate);
        module.SetDampen(c.dampen);
        ParticleSystemParticles ps;
        Fill(ps, 1, 10.0f);
        // Half the velocity animated: the limit sees the sum, only the base changes.
        ps.velocity[0] = c.velocity * 0.5f;
        ps.animatedVelocity[0] = c.velocity * 0.5f;
        module.Update(spaces.ro, spaces.st, ps, 0, 1, c.dt);
        // For (3, 4, 0) limited to 2, the base goes from (1.5, 2, 0) to (-0.3, -0.4, 0): it may
        // turn round to make up for the animated part.
        ExpectVector(ps.velocity[0] + ps.animatedVelocity[0], c.expected, 1e-4f);
        ExpectVector(ps.animatedVelocity[0], c.velocity * 0.5f);
    }
}

TEST(ParticleInheritVelocityModule, CurrentAndInitialSources)
{
    Spaces world(false);
    // Half of the emitter's 2 units/s is handed on, so the particle gains 1 along x.
    world.st.emitterVelocity = Vector3f(2.0f, 0.0f, 0.0f);
    InheritVelocityModule module;
    module.SetMode(kInheritVelocityCurrent);
    Constant(module.GetCurve(), 0.5f);
    ParticleSystemParticles ps;
    Fill(ps, 1, 10.0f);
    module.Update(world.ro, world.st, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    // Local-space systems carry their emitter already.
    Spaces local(true);
    // The same emitter velocity, so only the system's space can explain that nothing is added.
    local.st.emitterVelocity = world.st.emitterVelocity;
    module.Update(local.ro, local.st, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    // Initial mode with a curve reads the birth velocity; a constant was handled at birth.
    module.SetMode(kInheritVelocityInitial);
    // Still (1, 0, 0) afterwards: with a constant curve this mode adds nothing during the update.
    module.Update(world.ro, world.st, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    Line(module.GetCurve(), 1.0f);
    ParticleSystemParticles withBirth;
    // Set before Fill, so that the resize also makes room for the birth velocities.
    withBirth.SetUsesInitialVelocity();
    Fill(withBirth, 1, 50.0f);
    // At half life the line gives 0.5, and 0.5 x 4 = 2 along y.
    withBirth.initialVelocity[0] = Vector3f(0.0f, 4.0f, 0.0f);
    module.Update(world.ro, world.st, withBirth, 0, 1);
    ExpectVector(withBirth.animatedVelocity[0], Vector3f(0.0f, 2.0f, 0.0f), 1e-4f);
    // A buffer without birth velocities is left alone rather than read past its end.
    module.Update(world.ro, world.st, ps, 0, 1);
    ExpectVector(ps.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f));
}

TEST(ParticleRotationModule, SignSharedWithStartRotationAndAxes)
{
    Spaces spaces(true);
    struct Case
    {
        float randomizeDirection;
        bool threeD, separate;
    };
    // The first number is the share of particles meant to turn the other way: 1 reverses all of
    // them, 0 none. The last two cases tell a shared speed on three axes from one curve per axis.
    const Case cases[] = {
        {0.5f, false, false}, {1.0f, false, false}, {0.0f, false, false}, {0.5f, true, false}, {0.5f, true, true}};
    for (const Case& c : cases)
    {
        RotationModule module;
        // The z curve keeps its fresh value, which gives 1. Three different numbers show which
        // curve each axis has read.
        Constant(module.GetXCurve(), 3.0f);
        Constant(module.GetYCurve(), 2.0f);
        module.SetSeparateAxes(c.separate);
        ParticleSystemParticles ps;
        ps.SetUsesRotationalSpeed();
        if (c.threeD)
            ps.SetUses3DRotation();
        Fill(ps, 64, 30.0f);
        module.Update(spaces.ro, spaces.st, ps, c.randomizeDirection, 0, 64);
        int negative = 0;
        for (size_t i = 0; i < 64; ++i)
        {
            // Repeats the module's choice: a seeded draw in the range 0 to 1 is compared with
            // randomizeDirection. It depends on the seed alone, so a particle keeps its sign
            // through its whole life, and all of its axes share it.
            const float sign = Random01(ps.randomSeed[i], 0xFF2BB1A4u) > c.randomizeDirection ? 1.0f : -1.0f;
            negative += sign < 0.0f;
            EXPECT_EQ(ps.rotationalSpeed[2][i], sign * 1.0f);
            if (c.threeD)
            {
                // Without separate axes x and y take the z curve's 1; with them they take their
                // own 3 and 2.
                EXPECT_EQ(ps.rotationalSpeed[0][i], sign * (c.separate ? 3.0f : 1.0f));
                EXPECT_EQ(ps.rotationalSpeed[1][i], sign * (c.separate ? 2.0f : 1.0f));
            }
        }
        if (c.randomizeDirection == 1.0f)
        {
            EXPECT_EQ(negative, 64);
        }
        if (c.randomizeDirection == 0.0f)
        {
            EXPECT_EQ(negative, 0);
        }
        if (c.randomizeDirection == 0.5f)
        {
            // The draws are fixed by the seeds 1 to 64, so this wide band around 32 passes or
            // fails the same way on each run.
            EXPECT_TRUE(negative > 10 && negative < 54) << negative;
        }
    }
    // Procedural: sign x c x 0.5 x L, about z only without separate axes.
    RotationModule module;
    Constant(module.GetCurve(), 2.0f);
    ParticleSystemParticles ps;
    ps.SetUses3DRotation();
    Fill(ps, 4, 50.0f);
    // Here the angle itself is written and not a speed: 2 x 0.5 x 4 s = 4, with a positive sign
    // because the share of reversed particles is 0.
    module.UpdateProcedural(spaces.st, ps, 0.0f);
    EXPECT_NEAR(ps.rotation[2][0], 4.0f, 1e-4f);
    EXPECT_EQ(ps.rotation[0][0], 0.0f);
}

TEST(ParticleRotationBySpeedModule, SpeedMapsOntoCurveTime)
{
    Spaces spaces(true);
    RotationBySpeedModule module;
    Line(module.GetCurve(), 1.0f);
    // Speeds 0 to 10 spread over curve time 0 to 1, and speeds outside are held at the ends: 5
    // gives 0.5 and 20 gives 1.
    module.GetRange() = Vector2f(0.0f, 10.0f);
    ParticleSystemParticles ps;
    ps.SetUsesRotationalSpeed();
    Fill(ps, 3, 10.0f);
    ps.velocity[0] = Vector3f(3.0f, 0.0f, 0.0f);
    // Base and animated velocity count together: the length of (3, 4, 0) is 5.
    ps.animatedVelocity[0] = Vector3f(0.0f, 4.0f, 0.0f); // speed 5
    ps.velocity[1] = Vector3f(0.0f, 0.0f, 20.0f);
    // A randomizeDirection of -1 lies below any draw, so no particle is reversed.
    module.Update(spaces.ro, spaces.st, ps, -1.0f, 0, 3);
    EXPECT_NEAR(ps.rotationalSpeed[2][0], 0.5f, 1e-4f);
    EXPECT_NEAR(ps.rotationalSpeed[2][1], 1.0f, 1e-4f);
    EXPECT_NEAR(ps.rotationalSpeed[2][2], 0.0f, 1e-4f);
    // A reversed range from a script maps everything to 0.
    module.GetRange() = Vector2f(5.0f, 2.0f);
    // Filling again also clears the rotational speeds, so the 1 from the first range cannot be
    // mistaken for a new result.
    Fill(ps, 3, 10.0f);
    ps.velocity[1] = Vector3f(0.0f, 0.0f, 20.0f);
    module.Update(spaces.ro, spaces.st, ps, -1.0f, 0, 3);
    EXPECT_NEAR(ps.rotationalSpeed[2][1], 0.0f, 1e-4f);
}

TEST(ParticleSizeModules, NeverNegativeAndBySpeed)
{
    struct Case
    {
        float value, expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The curve multiplies the incoming size of 2 and the product is held at 0 or above: 0.5 gives
    // 1 and 3 gives 6, while -2 and NaN both end at 0.
    for (const Case& c : {Case{-2.0f, 0.0f}, Case{0.5f, 1.0f}, Case{nan, 0.0f}, Case{3.0f, 6.0f}})
    {
        SizeModule module;
        Constant(module.GetCurve(), c.value);
        ParticleSystemParticles ps;
        Fill(ps, 1, 10.0f);
        // The module scales a separate array of sizes and takes only age, speed and seed data from
        // the buffer.
        float sizes[1] = {2.0f};
        module.Update(ps, sizes, 0, 1);
        EXPECT_EQ(sizes[0], c.expected);
    }
    SizeModule overLife;
    Line(overLife.GetCurve(), 1.0f);
    ParticleSystemParticles ps;
    Fill(ps, 1, 25.0f);
    float sizes[3] = {4.0f, 4.0f, 4.0f};
    overLife.Update(ps, sizes, 0, 1);
    // A quarter of the way along the line: 4 x 0.25 = 1.
    EXPECT_NEAR(sizes[0], 1.0f, 1e-4f);

    SizeBySpeedModule bySpeed;
    Line(bySpeed.GetCurve(), 1.0f);
    // Speed 1 lies below the range and maps to 0, speed 3 lies half way and gives 2 x 0.5 = 1,
    // speed 10 is held at the end and keeps the full 2.
    bySpeed.GetRange() = Vector2f(2.0f, 4.0f);
    Fill(ps, 3, 10.0f);
    ps.velocity[0] = Vector3f(1.0f, 0.0f, 0.0f);
    ps.velocity[1] = Vector3f(0.0f, 3.0f, 0.0f);
    ps.velocity[2] = Vector3f(0.0f, 0.0f, 10.0f);
    float speedSizes[3] = {2.0f, 2.0f, 2.0f};
    bySpeed.Update(ps, speedSizes, 0, 3);
    EXPECT_NEAR(speedSizes[0], 0.0f, 1e-4f);
    EXPECT_NEAR(speedSizes[1], 1.0f, 1e-4f);
    EXPECT_NEAR(speedSizes[2], 2.0f, 1e-4f);
}

TEST(ParticleColorModules, TintOverLifeAndBySpeed)
{
    // A new module tints with opaque white, which leaves each colour as it was.
    ColorModule fresh;
    ParticleSystemParticles ps;
    Fill(ps, 3, 50.0f);
    ColorRGBA32 colors[3] = {ColorRGBA32(200, 100, 50, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(0, 0, 0, 0)};
    fresh.Update(ps, colors, 0, 3);
    EXPECT_EQ(colors[0].r, 200);
    EXPECT_EQ(colors[0].b, 50);
    EXPECT_EQ(colors[1].a, 255);

    // Opaque white to transparent black: half of each channel at half life.
    ColorModule fade;
    MinMaxGradient& g = fade.GetGradient();
    g.minMaxState = kGradientStateGradient;
    // Colour and alpha have separate keys and both fall from 1 to 0, so at half life all four
    // channels are multiplied by about 0.5: 200 becomes 100 and 255 about 128.
    const GradientNEW::ColorKey colorKeys[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    const GradientNEW::AlphaKey alphaKeys[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    g.maxGradient.SetKeys(colorKeys, 2, alphaKeys, 2);
    fade.Update(ps, colors, 0, 2);
    // The tolerance of 2 leaves room for rounding to 8 bits.
    EXPECT_NEAR(colors[0].r, 100, 2);
    EXPECT_NEAR(colors[1].g, 128, 2);
    EXPECT_NEAR(colors[1].a, 128, 2);

    // By speed with range (2, 4): first colour at 1, middle at 3, last at 10.
    ColorBySpeedModule bySpeed;
    // Takes the same fade, so only the source of the curve time differs: speed in place of age.
    bySpeed.GetGradient() = g;
    bySpeed.GetRange() = Vector2f(2.0f, 4.0f);
    Fill(ps, 3, 50.0f);
    ps.velocity[0] = Vector3f(1.0f, 0.0f, 0.0f);
    ps.velocity[1] = Vector3f(3.0f, 0.0f, 0.0f);
    ps.velocity[2] = Vector3f(10.0f, 0.0f, 0.0f);
    ColorRGBA32 white[3] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                            ColorRGBA32(255, 255, 255, 255)};
    bySpeed.Update(ps, white, 0, 3);
    EXPECT_EQ(white[0].r, 255);
    EXPECT_NEAR(white[1].r, 128, 2);
    EXPECT_EQ(white[2].r, 0);
}

TEST(ParticleUVModule, SheetPositions)
{
    ParticleSystemParticles ps;
    Fill(ps, 3, 0.0f);
    // -1 is no sheet position, so an entry the module skipped would be noticed.
    float sheet[3] = {-1.0f, -1.0f, -1.0f};
    UVModule fresh;
    fresh.Update(ps, sheet, 0, 3);
    EXPECT_EQ(sheet[0], 0.0f);

    UVModule cycles;
    Line(cycles.GetFrameOverTime(), 1.0f);
    // The position is the fraction of 2 x age: 0.25 gives 0.5, 0.5 reaches 1 and wraps to 0, and
    // 0.75 gives 1.5 and so 0.5 again.
    cycles.SetCycles(2.0f);
    ps.agePercent[0] = 25.0f;
    ps.agePercent[1] = 50.0f;
    ps.agePercent[2] = 75.0f;
    cycles.Update(ps, sheet, 0, 3);
    EXPECT_NEAR(sheet[0], 0.5f, 1e-4f);
    EXPECT_NEAR(sheet[1], 0.0f, 1e-4f);
    EXPECT_NEAR(sheet[2], 0.5f, 1e-4f);

    // One row: row 2 of 4 x 4 stays in [0.5, 0.75).
    UVModule row;
    // The scalar stays just under 1, so the frame does not reach the end of the row.
    Line(row.GetFrameOverTime(), 0.999f);
    row.SetTiles(4, 4);
    row.SetAnimationType(kUVAnimationSingleRow);
    // Row 2 of 4 starts at 2/4 = 0.5 and is 1/4 wide, whatever the age.
    row.SetRowIndex(2);
    row.SetRandomRow(false);
    for (const float age : {0.0f, 30.0f, 60.0f, 99.0f})
    {
        Fill(ps, 3, age);
        row.Update(ps, sheet, 0, 3);
        EXPECT_GE(sheet[1], 0.5f);
        EXPECT_LT(sheet[1], 0.75f);
    }
    // A random row depends only on the seed: the same over the whole life, inside the sheet.
    row.SetRandomRow(true);
    Fill(ps, 3, 0.0f);
    // The positions at age 0 are the reference for the row each seed picks.
    float first[3];
    row.Update(ps, first, 0, 3);
    for (const float age : {20.0f, 70.0f})
    {
        Fill(ps, 3, age);
        row.Update(ps, sheet, 0, 3);
        for (int i = 0; i < 3; ++i)
        {
            // With four rows the whole part of position x 4 is the row, so the frame may move on
            // while this number stays.
            EXPECT_EQ(std::floor(sheet[i] * 4.0f), std::floor(first[i] * 4.0f));
            EXPECT_LT(sheet[i], 1.0f);
        }
    }
}

// A sheet whose tile counts multiply past the int range (a stored file or a script can give
// them) still places each particle in its row: the row's share is one over the whole count.
TEST(ParticleUVModule, RowsOfASheetWithMoreTilesThanAnIntCounts)
{
    struct Case
    {
        int tilesX, tilesY, rowIndex;
    };
    // 65536 x 65536 and 2^30 x 4 are both 2^32, and 46341 is the smallest number whose square no
    // longer fits a 32-bit int. The last two cases also ask for the last row.
    for (const Case& c : {Case{65536, 65536, 0}, Case{46341, 46341, 0}, Case{46341, 46341, 46340}, Case{1 << 30, 4, 3}})
    {
        UVModule row;
        Line(row.GetFrameOverTime(), 1.0f);
        row.SetTiles(c.tilesX, c.tilesY);
        row.SetAnimationType(kUVAnimationSingleRow);
        row.SetRowIndex(c.rowIndex);
        row.SetRandomRow(false);
        ParticleSystemParticles ps;
        Fill(ps, 3, 50.0f);
        float sheet[3] = {-1.0f, -1.0f, -1.0f};
        row.Update(ps, sheet, 0, 3);
        // Half way through its life, half way along its row.
        const float rowStep = (1.0f / (float(c.tilesX) * float(c.tilesY))) * float(c.tilesX);
        // Worked out in float, as large counts are rounded there. For 2^30 x 4 and row 3 the step
        // is 0.25, the row starts at 0.75 and the particle stands at 0.75 + 0.125 = 0.875.
        const float rowStart = rowStep * std::floor(float(c.tilesY) * (rowStep * float(c.rowIndex)));
        // The tolerance is a hundredth of this step, so a step of 0 would make the comparison
        // meaningless.
        ASSERT_GT(rowStep, 0.0f);
        for (float position : sheet)
            EXPECT_NEAR(position, rowStart + 0.5f * rowStep, 0.01f * rowStep)
                << c.tilesX << " x " << c.tilesY << " row " << c.rowIndex;
    }
}

TEST(ParticleRenderTimeModules, FillTheJobsTemporaryArrays)
{
    ColorModule color;
    color.SetEnabled(true);
    MinMaxGradient& g = color.GetGradient();
    g.minMaxState = kGradientStateColor;
    g.maxColor = ColorRGBA32(255, 0, 0, 255);
    SizeModule size;
    size.SetEnabled(true);
    Constant(size.GetCurve(), 0.5f);
    UVModule uv;
    uv.SetEnabled(true);
    Line(uv.GetFrameOverTime(), 1.0f);
    // Holds plain pointers to the modules above, which have to outlive the calls; turning uv off
    // later is seen through the same pointer.
    ParticleSystemNonIncrementalModules modules;
    modules.color = &color;
    modules.size = &size;
    modules.uv = &uv;
    ParticleSystemParticles ps;
    Fill(ps, 2, 60.0f);
    // The results go to these arrays, so drawing does not alter the simulated particles.
    ParticleSystemParticlesTempData temp(2, true);
    UpdateModulesNonIncremental(modules, ps, temp, 0, 2);
    // White tinted with red, size 1 x 0.5, and the line read at an age of 60 percent.
    EXPECT_EQ(temp.color[1].r, 255);
    EXPECT_EQ(temp.color[1].g, 0);
    EXPECT_EQ(temp.size[1], 0.5f);
    EXPECT_NEAR(temp.sheetIndex[1], 0.6f, 1e-4f);
    // The particles themselves keep their look; a disabled sheet module writes zeros.
    EXPECT_EQ(ps.color[1].g, 255);
    EXPECT_EQ(ps.size[1], 1.0f);
    uv.SetEnabled(false);
    // Runs on the same arrays, so the earlier 0.6 has to be overwritten and not just left out.
    UpdateModulesNonIncremental(modules, ps, temp, 0, 2);
    EXPECT_EQ(temp.sheetIndex[1], 0.0f);
}

// A script's record of a particle is drawn as the particle it describes: the one-record forms
// give what the buffer forms give for the same age (remaining over start lifetime), speed and
// seed, random weights included; a record without a start lifetime reads the curve at age 0.
TEST(ParticleRenderTimeModules, OneRecordFormsMatchTheBufferForms)
{
    // Between a line 0 to 2 (max) and a flat 0.5 (min): the seed's weight shows.
    MinMaxCurve twoCurves;
    Line(twoCurves, 2.0f, true);
    // Flattens min to 0.25 x 2 = 0.5; the slopes have to go to 0 too, or the curve would bend
    // between its keys.
    for (Key& key : twoCurves.GetEditorCurvesForEdit().min.GetKeys())
    {
        key.value = 0.25f;
        key.inSlope = key.outSlope = 0.0f;
    }
    twoCurves.BuildCurves();
    SizeModule size;
    size.GetCurve() = twoCurves;
    SizeBySpeedModule sizeBySpeed;
    sizeBySpeed.GetCurve() = twoCurves;
    sizeBySpeed.GetRange() = Vector2f(2.0f, 4.0f);
    // Two fades of different colours, mixed by each particle's colour weight.
    MinMaxGradient gradients;
    gradients.minMaxState = kGradientStateTwoGradients;
    const GradientNEW::ColorKey toBlack[2] = {{ColorRGBAf(1, 1, 1, 1), 0.0f}, {ColorRGBAf(0, 0, 0, 1), 1.0f}};
    const GradientNEW::ColorKey toRed[2] = {{ColorRGBAf(0, 0, 1, 1), 0.0f}, {ColorRGBAf(1, 0, 0, 1), 1.0f}};
    const GradientNEW::AlphaKey alpha[2] = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    gradients.maxGradient.SetKeys(toBlack, 2, alpha, 2);
    gradients.minGradient.SetKeys(toRed, 2, alpha, 2);
    ColorModule color;
    color.GetGradient() = gradients;
    ColorBySpeedModule colorBySpeed;
    colorBySpeed.GetGradient() = gradients;
    colorBySpeed.GetRange() = Vector2f(2.0f, 4.0f);

    struct Case
    {
        float lifetime, startLifetime, agePercent, speed;
    };
    // Age follows from what remains: 3 of 4 s left is 25 percent, 1 of 4 is 75. The last record
    // has a start lifetime of 0, so there is no ratio to take, and it is paired with a buffer age
    // of 0.
    const Case cases[] = {
        {3.0f, 4.0f, 25.0f, 3.0f}, {2.0f, 4.0f, 50.0f, 1.0f}, {1.0f, 4.0f, 75.0f, 3.5f}, {0.5f, 0.0f, 0.0f, 10.0f}};
    const size_t n = std::size(cases);
    ParticleSystemParticles ps;
    Fill(ps, n, 0.0f);
    std::vector<ParticleSystemParticle> records(n);
    for (size_t i = 0; i < n; ++i)
    {
        const Case& c = cases[i];
        ps.agePercent[i] = c.agePercent;
        // Split as 0.6 and 0.8 over two axes, the sum has exactly the length speed, because 0.36 +
        // 0.64 = 1. Reading only one of the two velocities would give a different result.
        ps.velocity[i] = Vector3f(0.0f, c.speed * 0.6f, 0.0f);
        ps.animatedVelocity[i] = Vector3f(0.0f, 0.0f, c.speed * 0.8f);
        // Spreads the seeds over the 32-bit range, wrapping round, so the random weights differ
        // clearly between records.
        ps.randomSeed[i] = 0x9e3779b9u * uint32_t(i + 1);
        ps.color[i] = ColorRGBA32(200, 150, 100, 250);
        ps.size[i] = 3.0f;
        ParticleSystemParticle& r = records[i];
        r = ParticleSystemParticle();
        r.velocity = ps.velocity[i];
        r.animatedVelocity = ps.animatedVelocity[i];
        r.randomSeed = ps.randomSeed[i];
        r.color = ps.color[i];
        r.size = ps.size[i];
        r.lifetime = c.lifetime;
        r.startLifetime = c.startLifetime;
    }
    // Start from the size of 3 given to the particles, as the modules multiply what they find.
    std::vector<float> sizes(n, 3.0f), sizesBySpeed(n, 3.0f);
    size.Update(ps, sizes.data(), 0, n);
    sizeBySpeed.Update(ps, sizesBySpeed.data(), 0, n);
    // The second array is copied before any tint is applied, so the two colour modules work on the
    // same input.
    std::vector<ColorRGBA32> colors(ps.color.begin(), ps.color.begin() + n), colorsBySpeed = colors;
    color.Update(ps, colors.data(), 0, n);
    colorBySpeed.Update(ps, colorsBySpeed.data(), 0, n);
    for (size_t i = 0; i < n; ++i)
    {
        float one = records[i].size;
        // Changes the value in place, like the buffer form, so the record itself stays as it was
        // for the next module.
        size.UpdateSingle(records[i], one);
        EXPECT_NEAR(one, sizes[i], 1e-5f) << "size over lifetime, record " << i;
        float oneBySpeed = records[i].size;
        sizeBySpeed.UpdateSingle(records[i], oneBySpeed);
        EXPECT_NEAR(oneBySpeed, sizesBySpeed[i], 1e-5f) << "size by speed, record " << i;
        // The buffer form reads the gradients' 16-bit precomputed form, the record the keys.
        const auto expectColor = [&](ColorRGBA32 actual, ColorRGBA32 expected, const char* what)
        {
            // One step of 8 bits is allowed per channel, since the two forms read the gradient at
            // different precision.
            EXPECT_NEAR(actual.r, expected.r, 1) << what << ", record " << i;
            EXPECT_NEAR(actual.g, expected.g, 1) << what << ", record " << i;
            EXPECT_NEAR(actual.b, expected.b, 1) << what << ", record " << i;
            EXPECT_NEAR(actual.a, expected.a, 1) << what << ", record " << i;
        };
        ColorRGBA32 tinted = records[i].color;
        color.UpdateSingle(records[i], tinted);
        expectColor(tinted, colors[i], "colour over lifetime");
        ColorRGBA32 tintedBySpeed = records[i].color;
        colorBySpeed.UpdateSingle(records[i], tintedBySpeed);
        expectColor(tintedBySpeed, colorsBySpeed[i], "colour by speed");
    }
}
} // namespace ParticleModulesUpdateTests
