/*
 * Tests how the particle system modules are stored and which values they settle on after their
 * consistency rules run. Most tests follow one path: check the defaults of a fresh module, set
 * other values, then pass it to RoundTrip, which compares the stored field names and reads the
 * bytes back in two ways. SetCurves and ExpectCurves are a matched pair for modules with three
 * curves, so their values must change together. Modules with value rules also run tables of stored
 * inputs and expected results through CheckConsistency. The last test puts many modules into one
 * settings object and can also write its bytes out as seed files.
 */
#include "Runtime/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/Modules/ColorModule.h"
#include "Runtime/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/SizeModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemStoredForms.h"
#include "Runtime/Serialize/Tests/SerializeTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace ModuleStoredFormsTests
{
namespace
{
// Joins the names in stored order with a space after each one, so an expected string must end in a
// space too: "enabled curve " matches, "enabled curve" does not.
std::string ChildNames(const TypeTree& tree)
{
    std::string names;
    // Walks the direct children alone, so a change inside a curve or gradient does not alter the
    // resulting string.
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names += std::string(child.Name()) + " ";
    return names;
}

// Writes the module, reads it back streamed and checked, and hands both reads to check.
template<class Module, class Check>
void RoundTrip(Module& module, const char* expectedNames, Check check)
{
    TypeTree tree;
    serialize_test::GenerateTree(module, tree);
    // Pins both the names and their order. Adding, renaming or moving a stored field fails here
    // even when the values would still survive the trip.
    EXPECT_EQ(ChildNames(tree), expectedNames);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(module);
    EXPECT_EQ(bytes.size() % 4, 0u) << "the form ends aligned";
    // Both targets start with default values. A field that a read skips keeps its default, so a
    // caller catches this only for fields it set to something else.
    Module streamed, safe;
    // The streamed read has no tree to guide it, so it must consume exactly the bytes that were
    // written; any difference means reading and writing disagree on the layout.
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    // The checked read may stop before the final padding. Padding to a multiple of 4 adds at most
    // 3 bytes, so a larger remainder means that stored data was left unread.
    EXPECT_LE(bytes.size() - serialize_test::SafeReadFromBytes(tree, bytes, safe), 3u);
    check(streamed);
    check(safe);
}

// Gives each axis a different value, so curves that are swapped on the way through storage are
// noticed. The numbers are exact in binary, which lets ExpectCurves compare with plain equality.
void SetCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    x.SetScalar(2.0f);
    // Only y leaves the constant state, so the trip covers a curve state other than the default as
    // well as the scalars.
    y.SetMinMaxState(kCurveStateTwoConstants);
    y.SetScalar(-3.0f);
    z.SetScalar(4.5f);
}

// Expects exactly what SetCurves stored. The state is compared for y alone, since that is the one
// SetCurves changes.
void ExpectCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    EXPECT_EQ(x.GetScalar(), 2.0f);
    EXPECT_EQ(y.GetMinMaxState(), kCurveStateTwoConstants);
    EXPECT_EQ(y.GetScalar(), -3.0f);
    EXPECT_EQ(z.GetScalar(), 4.5f);
}
} // namespace
} // namespace ModuleStoredFormsTests

TEST(ModuleStoredForms, VelocityDefaultsAndRoundTrip)
{
    using namespace ModuleStoredFormsTests;
    VelocityModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_FALSE(module.GetInWorldSpace());
    // Takes pointers so that the loop looks at the module's own curves and not at copies.
    for (MinMaxCurve* c : {&module.GetXCurve(), &module.GetYCurve(), &module.GetZCurve()})
    {
        EXPECT_EQ(c->GetMinMaxState(), kCurveStateConstant);
        EXPECT_EQ(c->GetScalar(), 1.0f);
    }
    // Each value set from here on differs from the default checked above, so a read that loses it
    // cannot pass by accident.
    module.SetEnabled(true);
    module.SetInWorldSpace(true);
    SetCurves(module.GetXCurve(), module.GetYCurve(), module.GetZCurve());
    RoundTrip(module, "enabled x y z inWorldSpace ",
              [](VelocityModule& read)
              {
                  EXPECT_TRUE(read.GetEnabled());
                  EXPECT_TRUE(read.GetInWorldSpace());
                  ExpectCurves(read.GetXCurve(), read.GetYCurve(), read.GetZCurve());
              });
}

TEST(ModuleStoredForms, ForceDefaultsAndRoundTrip)
{
    using namespace ModuleStoredFormsTests;
    ForceModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_FALSE(module.GetInWorldSpace());
    EXPECT_FALSE(module.GetRandomizePerFrame());
    // The per-frame generator starts from seed 0 and is not part of the stored form.
    Rand expected(0);
    // Draws from a local copy, so the comparison does not advance the module's own generator.
    Rand random = module.GetRandom();
    EXPECT_EQ(random.Get(), expected.Get());
    for (MinMaxCurve* c : {&module.GetXCurve(), &module.GetYCurve(), &module.GetZCurve()})
        EXPECT_EQ(c->GetScalar(), 1.0f);
    module.SetEnabled(true);
    // World space stays off while this flag is on. With different values in two neighbouring
    // flags, a read that swaps them fails below.
    module.SetRandomizePerFrame(true);
    SetCurves(module.GetXCurve(), module.GetYCurve(), module.GetZCurve());
    RoundTrip(module, "enabled x y z inWorldSpace randomizePerFrame ",
              [](ForceModule& read)
              {
                  EXPECT_TRUE(read.GetEnabled());
                  EXPECT_FALSE(read.GetInWorldSpace());
                  EXPECT_TRUE(read.GetRandomizePerFrame());
                  ExpectCurves(read.GetXCurve(), read.GetYCurve(), read.GetZCurve());
              });
}

TEST(ModuleStoredForms, SizeDefaultsAndRoundTrip)
{
    using namespace ModuleStoredFormsTests;
    SizeModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.GetCurve().GetScalar(), 1.0f);
    module.SetEnabled(true);
    // The state is set along with the scalar so that both parts of the curve are shown to survive.
    module.GetCurve().SetMinMaxState(kCurveStateTwoConstants);
    module.GetCurve().SetScalar(0.25f);
    RoundTrip(module, "enabled curve ",
              [](SizeModule& read)
              {
                  EXPECT_TRUE(read.GetEnabled());
                  EXPECT_EQ(read.GetCurve().GetMinMaxState(), kCurveStateTwoConstants);
                  EXPECT_EQ(read.GetCurve().GetScalar(), 0.25f);
              });
}

TEST(ModuleStoredForms, ColorDefaultsAndRoundTrip)
{
    using namespace ModuleStoredFormsTests;
    ColorModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.GetGradient().minMaxState, 0);
    // A new gradient has an opaque maximum colour; the trip below stores an alpha of 40 so that
    // this default cannot hide a lost value.
    EXPECT_EQ(module.GetGradient().maxColor.a, 255);
    module.SetEnabled(true);
    module.GetGradient().minMaxState = 2;
    // Four different channel values make a reversed or shifted channel order visible through red
    // and alpha alone.
    module.GetGradient().maxColor = ColorRGBA32(10, 20, 30, 40);
    RoundTrip(module, "enabled gradient ",
              [](ColorModule& read)
              {
                  EXPECT_TRUE(read.GetEnabled());
                  EXPECT_EQ(read.GetGradient().minMaxState, 2);
                  EXPECT_EQ(read.GetGradient().maxColor.r, 10);
                  EXPECT_EQ(read.GetGradient().maxColor.a, 40);
              });
}

TEST(ModuleStoredForms, RotationDefaultsAndRoundTrip)
{
    using namespace ModuleStoredFormsTests;
    RotationModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_FALSE(module.GetSeparateAxes());
    // This module has no separate z accessor: the third curve is GetCurve, stored under the name
    // "curve" after x and y, and it takes the z place in SetCurves and ExpectCurves.
    for (MinMaxCurve* c : {&module.GetXCurve(), &module.GetYCurve(), &module.GetCurve()})
        EXPECT_EQ(c->GetScalar(), 1.0f);
    module.SetEnabled(true);
    module.SetSeparateAxes(true);
    SetCurves(module.GetXCurve(), module.GetYCurve(), module.GetCurve());
    RoundTrip(module, "enabled x y curve separateAxes ",
              [](RotationModule& read)
              {
                  EXPECT_TRUE(read.GetEnabled());
                  EXPECT_TRUE(read.GetSeparateAxes());
                  ExpectCurves(read.GetXCurve(), read.GetYCurve(), read.GetCurve());
              });
}

TEST(ModuleStoredForms, SpeedRangeModulesRoundTripAndConsistency)
{
    using namespace ModuleStoredFormsTests;
    SizeBySpeedModule size;
    ColorBySpeedModule color;
    RotationBySpeedModule rotation;
    EXPECT_EQ(size.GetRange(), Vector2f(0.0f, 1.0f));
    EXPECT_EQ(color.GetRange(), Vector2f(0.0f, 1.0f));
    EXPECT_EQ(rotation.GetRange(), Vector2f(0.0f, 1.0f));
    EXPECT_FALSE(size.GetEnabled() || color.GetEnabled() || rotation.GetEnabled());

    // GetRange gives access to the stored range itself, so assigning through it changes the
    // module.
    size.GetRange() = Vector2f(2.0f, 8.0f);
    RoundTrip(size, "enabled curve range ",
              [](SizeBySpeedModule& read) { EXPECT_EQ(read.GetRange(), Vector2f(2.0f, 8.0f)); });
    color.GetRange() = Vector2f(-1.0f, 3.0f);
    color.GetGradient().minMaxState = 3;
    RoundTrip(color, "enabled gradient range ",
              [](ColorBySpeedModule& read)
              {
                  EXPECT_EQ(read.GetRange(), Vector2f(-1.0f, 3.0f));
                  EXPECT_EQ(read.GetGradient().minMaxState, 3);
              });
    rotation.SetSeparateAxes(true);
    rotation.GetRange() = Vector2f(0.5f, 10.0f);
    rotation.GetCurve().SetScalar(6.0f);
    // The range follows the complete field list of RotationModule, so the shared fields keep the
    // same order in both forms.
    RoundTrip(rotation, "enabled x y curve separateAxes range ",
              [](RotationBySpeedModule& read)
              {
                  EXPECT_TRUE(read.GetSeparateAxes());
                  EXPECT_EQ(read.GetCurve().GetScalar(), 6.0f);
                  EXPECT_EQ(read.GetRange(), Vector2f(0.5f, 10.0f));
              });

    // Size and colour keep y and move x; rotation keeps x and moves y.
    struct Case
    {
        // The stored input comes first, then the result shared by size and colour, then the result
        // for rotation.
        Vector2f stored;
        Vector2f sizeOrColor;
        Vector2f rotation;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Ends that are not finite are replaced first, x by 0 and y by 1, and the order is repaired
    // afterwards with a step of 0.001. For {2, inf}, y becomes 1; size and colour then keep 1 and
    // move x to 0.999, while rotation keeps 2 and moves y to 2.001. For {nan, 4}, x becomes 0,
    // which is already below 4, so nothing else moves.
    const Case cases[] = {
        {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}},     {{5.0f, 5.0f}, {4.999f, 5.0f}, {5.0f, 5.001f}},
        {{7.0f, 2.0f}, {1.999f, 2.0f}, {7.0f, 7.001f}}, {{nan, 4.0f}, {0.0f, 4.0f}, {0.0f, 4.0f}},
        {{2.0f, inf}, {0.999f, 1.0f}, {2.0f, 2.001f}},
    };
    for (const Case& c : cases)
    {
        size.GetRange() = c.stored;
        color.GetRange() = c.stored;
        rotation.GetRange() = c.stored;
        size.CheckConsistency();
        color.CheckConsistency();
        rotation.CheckConsistency();
        for (const Vector2f* range : {&size.GetRange(), &color.GetRange()})
        {
            // Compares with a tolerance of a few float steps, because subtracting 0.001 from 5
            // need not round to the same float as the literal 4.999f.
            EXPECT_FLOAT_EQ(range->x, c.sizeOrColor.x) << c.stored.x << " " << c.stored.y;
            EXPECT_FLOAT_EQ(range->y, c.sizeOrColor.y) << c.stored.x << " " << c.stored.y;
        }
        EXPECT_FLOAT_EQ(rotation.GetRange().x, c.rotation.x) << c.stored.x << " " << c.stored.y;
        EXPECT_FLOAT_EQ(rotation.GetRange().y, c.rotation.y) << c.stored.x << " " << c.stored.y;
    }
}

// Ends too large for the 0.001 step to part them (a stored 1e30 swallows it) still leave an
// open, finite range, down to the lowest float.
TEST(ModuleStoredForms, SpeedRangesStayOpenAtHugeEnds)
{
    const float big = std::numeric_limits<float>::max();
    const float lowest = std::numeric_limits<float>::lowest();
    // Neighbouring floats near 1e30 are about 7.6e22 apart, so adding 0.001 returns the same
    // number. At the largest float there is no finite value above for y to move to, and at the
    // lowest none below for x, so there the end that is normally kept has to give way. The last
    // pair is also in reversed order.
    const Vector2f stored[] = {{1e30f, 1e30f}, {big, big}, {lowest, lowest}, {-1e30f, -1e30f}, {big, lowest}};
    for (const Vector2f& range : stored)
    {
        SizeBySpeedModule size;
        ColorBySpeedModule color;
        RotationBySpeedModule rotation;
        // Assignment runs from right to left, so all three modules receive the same pair before
        // their rules run.
        size.GetRange() = color.GetRange() = rotation.GetRange() = range;
        size.CheckConsistency();
        color.CheckConsistency();
        rotation.CheckConsistency();
        for (const Vector2f* checked : {&size.GetRange(), &color.GetRange(), &rotation.GetRange()})
        {
            // Needed beside the order check: a range whose upper end became infinity would still
            // satisfy x < y.
            EXPECT_TRUE(std::isfinite(checked->x) && std::isfinite(checked->y)) << range.x << " " << range.y;
            // Strictly less, because equal ends would leave a range of zero width.
            EXPECT_LT(checked->x, checked->y) << range.x << " " << range.y;
        }
    }
}

TEST(ModuleStoredForms, ExternalForcesDefaultsAndRoundTrip)
{
    using namespace ModuleStoredFormsTests;
    ExternalForcesModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.GetMultiplier(), 1.0f);
    module.SetEnabled(true);
    module.SetMultiplier(-2.5f); // kept: no consistency rule
    RoundTrip(module, "enabled multiplier ",
              [](ExternalForcesModule& read)
              {
                  EXPECT_TRUE(read.GetEnabled());
                  EXPECT_EQ(read.GetMultiplier(), -2.5f);
              });
}

TEST(ModuleStoredForms, ClampVelocityStoredOrderAndConsistency)
{
    using namespace ModuleStoredFormsTests;
    ClampVelocityModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.GetDampen(), 1.0f);
    EXPECT_FALSE(module.GetSeparateAxis() || module.GetInWorldSpace());
    module.SetEnabled(true);
    module.SetSeparateAxis(true); // the flags are stored in the other order than declared
    // This value lies inside the accepted span of 0 to 1, so the trip returns it unchanged.
    module.SetDampen(0.25f);
    SetCurves(module.GetXCurve(), module.GetYCurve(), module.GetZCurve());
    module.GetMagnitude().SetScalar(9.0f);
    RoundTrip(module, "enabled x y z magnitude separateAxis inWorldSpace dampen ",
              [](ClampVelocityModule& read)
              {
                  // One flag is on and the other off, so reading them back in the wrong order
                  // fails here.
                  EXPECT_TRUE(read.GetSeparateAxis());
                  EXPECT_FALSE(read.GetInWorldSpace());
                  EXPECT_EQ(read.GetDampen(), 0.25f);
                  ExpectCurves(read.GetXCurve(), read.GetYCurve(), read.GetZCurve());
                  EXPECT_EQ(read.GetMagnitude().GetScalar(), 9.0f);
              });

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float dampen, expectedDampen, limit, expectedLimit;
    };
    // Dampen is held to 0 to 1, and NaN falls back to the default 1. A limit has a floor of 0 but
    // no ceiling: -3 becomes 0, infinity stays infinity, and NaN becomes 0.
    const Case cases[] = {
        {0.5f, 0.5f, 3.0f, 3.0f}, {-1.0f, 0.0f, -3.0f, 0.0f}, {4.0f, 1.0f, 0.0f, 0.0f},
        {nan, 1.0f, nan, 0.0f},   {inf, 1.0f, inf, inf},      {-inf, 0.0f, -inf, 0.0f},
    };
    for (const Case& c : cases)
    {
        // A fresh module for each row keeps results of an earlier row from leaking into the next.
        ClampVelocityModule m;
        m.SetDampen(c.dampen);
        // The same limit goes into the three axis curves and the magnitude, because the rule must
        // reach all four whatever the separate axis flag says; it is off here.
        for (MinMaxCurve* curve : {&m.GetXCurve(), &m.GetYCurve(), &m.GetZCurve(), &m.GetMagnitude()})
            curve->SetScalar(c.limit);
        m.CheckConsistency();
        EXPECT_EQ(m.GetDampen(), c.expectedDampen) << c.dampen;
        for (MinMaxCurve* curve : {&m.GetXCurve(), &m.GetYCurve(), &m.GetZCurve(), &m.GetMagnitude()})
            EXPECT_EQ(curve->GetScalar(), c.expectedLimit) << c.limit;
    }
}

TEST(ModuleStoredForms, TextureSheetRoundTripAndConsistency)
{
    using namespace ModuleStoredFormsTests;
    UVModule module;
    EXPECT_FALSE(module.GetEnabled());
    EXPECT_EQ(module.GetTilesX(), 1);
    EXPECT_EQ(module.GetTilesY(), 1);
    EXPECT_EQ(module.GetCycles(), 1.0f);
    EXPECT_TRUE(module.GetRandomRow());
    EXPECT_EQ(module.GetFrameOverTime().GetScalar(), 1.0f);
    module.SetEnabled(true);
    module.SetTiles(4, 3);
    // The values set here already satisfy the rules tested further down: row 2 is the last valid
    // row for 3 tile rows, and 5 cycles is a whole number.
    module.SetAnimationType(kUVAnimationSingleRow);
    module.SetRowIndex(2);
    module.SetCycles(5.0f);
    module.SetRandomRow(false);
    module.GetFrameOverTime().SetScalar(0.5f);
    RoundTrip(module, "enabled frameOverTime tilesX tilesY animationType rowIndex cycles randomRow ",
              [](UVModule& read)
              {
                  EXPECT_EQ(read.GetTilesX(), 4);
                  EXPECT_EQ(read.GetTilesY(), 3);
                  EXPECT_EQ(read.GetAnimationType(), kUVAnimationSingleRow);
                  EXPECT_EQ(read.GetRowIndex(), 2);
                  EXPECT_EQ(read.GetCycles(), 5.0f);
                  EXPECT_FALSE(read.GetRandomRow());
                  EXPECT_EQ(read.GetFrameOverTime().GetScalar(), 0.5f);
              });

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Inputs come first and the expected results follow in the same order, so each row reads
        // as a before and after pair.
        int type, tilesX, tilesY, row;
        float cycles, frame;
        int expType, expX, expY, expRow;
        float expCycles, expFrame;
    };
    // The type is held to 0 to 1, tile counts to at least 1, and the row to 0 up to tilesY - 1. In
    // the second row tilesY goes from -2 to 1, so row 7 becomes 0; in the third, 5 tile rows turn
    // row 9 into 4. Cycles lose their fraction and are at least 1: 2.9 gives 2 and 0.4 gives 1,
    // while NaN and infinity give 1. The frame is held to 0 to 1, with NaN giving 0.
    const Case cases[] = {
        {1, 4, 3, 2, 2.0f, 0.5f, 1, 4, 3, 2, 2.0f, 0.5f},
        // The row is clamped with the already clamped row count.
        {5, 0, -2, 7, 2.9f, 3.0f, 1, 1, 1, 0, 2.0f, 1.0f},
        {-3, 2, 5, 9, 0.4f, -1.0f, 0, 2, 5, 4, 1.0f, 0.0f},
        {0, 1, 4, -1, -6.0f, nan, 0, 1, 4, 0, 1.0f, 0.0f},
        {0, 1, 1, 0, nan, inf, 0, 1, 1, 0, 1.0f, 1.0f},
        {0, 1, 1, 0, inf, 0.25f, 0, 1, 1, 0, 1.0f, 0.25f},
    };
    for (const Case& c : cases)
    {
        UVModule m;
        m.SetAnimationType(c.type);
        m.SetTiles(c.tilesX, c.tilesY);
        m.SetRowIndex(c.row);
        m.SetCycles(c.cycles);
        m.GetFrameOverTime().SetScalar(c.frame);
        m.CheckConsistency();
        EXPECT_EQ(m.GetAnimationType(), c.expType) << c.type;
        EXPECT_EQ(m.GetTilesX(), c.expX) << c.tilesX;
        EXPECT_EQ(m.GetTilesY(), c.expY) << c.tilesY;
        EXPECT_EQ(m.GetRowIndex(), c.expRow) << c.row;
        EXPECT_EQ(m.GetCycles(), c.expCycles) << c.cycles;
        EXPECT_EQ(m.GetFrameOverTime().GetScalar(), c.expFrame) << c.frame;
    }
}

// The later modules in the component's order read back with their rules applied: the seeds of
// the particle system fuzz target for them are these bytes (written out when
// ORVANE_PARTICLE_FUZZ_SEEDS names a folder).
TEST(ModuleStoredForms, LaterModulesInComponentOrderReadBackChecked)
{
    using particle_stored_forms::ModuleSettings;
    // Mixes values that the rules must change with a few that they must keep, so one set of bytes
    // shows both outcomes.
    ModuleSettings stored;
    stored.uv.SetEnabled(true);
    stored.uv.SetTiles(0, 3);
    stored.uv.SetRowIndex(9);
    stored.uv.SetCycles(std::numeric_limits<float>::infinity());
    stored.clampVelocity.SetDampen(std::numeric_limits<float>::quiet_NaN());
    stored.clampVelocity.GetMagnitude().SetScalar(-4.0f);
    stored.sizeBySpeed.GetRange() = Vector2f(3.0f, 3.0f);
    stored.rotationBySpeed.GetRange() = Vector2f(3.0f, 3.0f);
    stored.colorBySpeed.GetRange() = Vector2f(std::numeric_limits<float>::quiet_NaN(), 2.0f);
    stored.inheritVelocity.SetMode(1);
    stored.externalForces.SetMultiplier(-2.0f);
    // Each value is written before the holder's consistency pass changes it in memory.
    ModuleSettings writer = stored;
    TypeTree tree;
    serialize_test::GenerateTree(writer, tree);
    const dynamic_array<uint8_t> bytes = serialize_test::WriteToBytes(writer);
    ModuleSettings streamed, safe;
    EXPECT_EQ(serialize_test::ReadFromBytes<false>(bytes, streamed), bytes.size());
    EXPECT_LE(bytes.size() - serialize_test::SafeReadFromBytes(tree, bytes, safe), 3u);
    // The streamed and the checked read must end with the same corrected values.
    for (ModuleSettings* read : {&streamed, &safe})
    {
        EXPECT_TRUE(read->uv.GetEnabled());
        EXPECT_EQ(read->uv.GetTilesX(), 1);
        // The stored row 9 is limited by the 3 tile rows, which gives 3 - 1 = 2.
        EXPECT_EQ(read->uv.GetRowIndex(), 2);
        EXPECT_EQ(read->uv.GetCycles(), 1.0f);
        EXPECT_EQ(read->clampVelocity.GetDampen(), 1.0f);
        EXPECT_EQ(read->clampVelocity.GetMagnitude().GetScalar(), 0.0f);
        // The same stored pair {3, 3} opens in opposite directions: size lowers x to 2.999,
        // rotation raises y to 3.001.
        EXPECT_FLOAT_EQ(read->sizeBySpeed.GetRange().x, 2.999f);
        EXPECT_FLOAT_EQ(read->rotationBySpeed.GetRange().y, 3.001f);
        // NaN is replaced by 0, which already lies below the stored upper end of 2.
        EXPECT_EQ(read->colorBySpeed.GetRange().x, 0.0f);
        // The mode and the negative multiplier come back as stored.
        EXPECT_EQ(read->inheritVelocity.GetMode(), 1);
        EXPECT_EQ(read->externalForces.GetMultiplier(), -2.0f);
    }

    // With the variable unset, getenv returns null and the test touches no files.
    if (const char* folder = std::getenv("ORVANE_PARTICLE_FUZZ_SEEDS"))
    {
        ModuleSettings plain;
        const dynamic_array<uint8_t> plainBytes = serialize_test::WriteToBytes(plain);
        // Each seed file is one selector byte followed by the module bytes; 3 goes with the
        // streamed seeds and 4 with the checked ones. ASSERT_NE returns from the lambda alone, so
        // a file that cannot be opened is reported and the remaining calls still run.
        const auto write = [&](const char* name, uint8_t selector, const dynamic_array<uint8_t>& body)
        {
            // The folder must already exist, since fopen does not create it. Binary mode keeps the
            // bytes free of newline translation, and a file of the same name is replaced.
            FILE* file = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(&selector, 1, 1, file);
            std::fwrite(body.data(), 1, body.size(), file);
            std::fclose(file);
        };
        // Each body is written twice, differing only in the selector, so both kinds of read get
        // the default settings as well as the out of range ones.
        write("modules_streamed", 3, plainBytes);
        write("modules_checked", 4, plainBytes);
        write("modules_out_of_range_streamed", 3, bytes);
        write("modules_out_of_range_checked", 4, bytes);
    }
}
