/*
 * Builds small clips from known curves and checks how their sampled, start and stop values reach
 * value arrays, and how value arrays convert to and from skeleton poses. The clip tests describe
 * curves to a GenericClipBuilder and call Build before they size Arrays from the builder's layout.
 * Where a sample is needed, EvaluateClip has to run first, because ValuesFromClip reads the
 * player's output. FillDistinct presets arrays with recognisable numbers, so a value taken from
 * the wrong entry, or an entry that should have been left alone, shows in the comparison. The pose
 * test uses no clip and lays out its values by hand.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/Testing/MuscleClipBuilder.h"
#include "Runtime/torvik/Testing/SkeletonBuilder.h"
#include "Runtime/torvik/animation/avatar.h"

#include <Eigen/Geometry>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ClipValuesTests
{
namespace
{
using namespace torvik::animation;
using math::float4;
using math_testing::Near;
using math_testing::SameRotation;
using torvik_testing::CurvePart;
using torvik_testing::GenericClipBuilder;
using torvik_testing::MusclePlayer;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Makes a curve that ignores its time argument. The value is captured by copy, so the function
// stays usable after this call returns.
torvik_testing::MuscleClipBuilder::Function Constant(float v)
{
    return [v](float) { return v; };
}

// Owns value arrays made for one layout.
struct Arrays
{
    explicit Arrays(const torvik::ValueArrayConstant& layout) : allocator(kMemAnimation)
    {
        // Iterating by reference to the pointer is what stores each new array in its slot; a plain
        // pointer copy would leave the slots unset.
        for (torvik::ValueArray*& a : values)
            a = torvik::CreateValueArray(&layout, allocator);
        mask = torvik::CreateValueArrayMask(&layout, allocator);
    }
    ~Arrays()
    {
        // A destructor's body runs before its members are destroyed, so the allocator is still
        // alive to take back what it handed out.
        for (torvik::ValueArray* a : values)
            torvik::DestroyValueArray(a, allocator);
        torvik::DestroyValueArrayMask(mask, allocator);
    }
    torvik::memory::TorvikAllocator allocator;
    torvik::ValueArray* values[4];
    torvik::ValueArrayMask* mask;
};

// Every value of an array its own number from base.
void FillDistinct(torvik::ValueArray& a, float base)
{
    // The kinds start ten apart: with base 100 the first position is 100, the first quaternion x
    // 110, scale x 120, float 130 and int 140. The numbers stay distinct across kinds while a kind
    // has at most ten entries.
    for (uint32_t i = 0; i < a.m_PositionCount; ++i)
        a.m_PositionValues[i] = float4(base + i, base + i, base + i, 0.0f);
    // These are markers and not unit rotations, so they suit entries that are compared exactly as
    // they were copied.
    for (uint32_t i = 0; i < a.m_QuaternionCount; ++i)
        a.m_QuaternionValues[i] = float4(base + 10 + i, 0.0f, 0.0f, 1.0f);
    for (uint32_t i = 0; i < a.m_ScaleCount; ++i)
        a.m_ScaleValues[i] = float4(base + 20 + i, 1.0f, 1.0f, 1.0f);
    for (uint32_t i = 0; i < a.m_FloatCount; ++i)
        a.m_FloatValues[i] = base + 30 + i;
    // The base is cut to an integer before the offsets are added, so base -100 gives ints from -60
    // upwards.
    for (uint32_t i = 0; i < a.m_IntCount; ++i)
        a.m_IntValues[i] = int32_t(base) + 40 + int32_t(i);
}

Eigen::Quaternionf AxisAngle(float degrees, const Eigen::Vector3f& axis)
{
    // Eigen takes the angle in radians and expects an axis of unit length.
    return Eigen::Quaternionf(Eigen::AngleAxisf(degrees * 3.14159265f / 180.0f, axis));
}
} // namespace

TEST(ClipValues, ValuesFromClipWithDefaults)
{
    GenericClipBuilder g;
    // Sampled at 0.5 this gives (1.5, 1, 3). The unbound position added next has no curves, so it
    // must fall back to the default.
    g.Position({[](float u) { return 1.0f + u; }, [](float u) { return 2.0f * u; }, Constant(3.0f)});
    g.Unbound(torvik::kPositionType);
    g.Quaternion({Constant(0.1f), Constant(0.2f), Constant(0.3f), Constant(0.9f)}, CurvePart::kStreamed);
    g.Euler({Constant(0.0f), Constant(90.0f), Constant(0.0f)}, 0);
    g.Euler({Constant(30.0f), Constant(45.0f), Constant(60.0f)}, 0, CurvePart::kConstant);
    g.Unbound(torvik::kQuaternionType);
    g.Scale({Constant(2.0f), [](float u) { return u; }, Constant(4.0f)});
    g.Float([](float u) { return 5.0f * u; });
    g.Unbound(torvik::kFloatType);
    // The seven values become int entries 0 to 6, and the unbound int added afterwards becomes
    // entry 7. The expected results further down follow this order.
    for (float v : {2.7f, 0.0f, kNaN, -1.0f, 1e10f, 3.0f, std::numeric_limits<float>::infinity()})
        g.Int(Constant(v));
    g.Unbound(torvik::kInt32Type);
    // The numbers are the table that int curves index into: a sample of 2 reads 30.
    g.Build({10, 20, 30});
    // The temporary Arrays lives until the end of the full expression, so the array passed by
    // reference is still valid during the check.
    EXPECT_TRUE(ValidateClipBindings(g.bindings, *Arrays(g.layout).values[0], GetClipCurveCount(*g.curves.constant)));

    MusclePlayer player(*g.curves.constant);
    const ClipInput at{0.5f};
    EvaluateClip(g.curves.constant->m_Clip.Get(), &at, player.memory, player.output);
    for (bool defaultsCount : {false, true})
    {
        SCOPED_TRACE(defaultsCount ? "defaults count" : "defaults do not count");
        Arrays a(g.layout);
        torvik::ValueArray& defaults = *a.values[0];
        torvik::ValueArray& out = *a.values[1];
        FillDistinct(defaults, 100.0f);
        // The mask starts as the opposite of what an unbound entry must end with. A call that
        // forgot to write the mask for a defaulted entry would therefore fail in both passes.
        torvik::SetValueMask(a.mask, !defaultsCount);
        // The 4 is the stride of the remap table in bytes, here one int32_t per entry.
        ValuesFromClip(defaults, *g.curves.constant, *player.output, g.bindings, 4, out, *a.mask, defaultsCount);
        const torvik::ValueArrayMask& m = *a.mask;

        EXPECT_TRUE(Near(out.m_PositionValues[0], float4(1.5f, 1.0f, 3.0f, 0.0f), 1e-6f));
        EXPECT_TRUE(m.m_PositionValues[0]);
        // Zero tolerance demands an exact copy of the default, 101 in x, y and z.
        EXPECT_TRUE(Near(out.m_PositionValues[1], defaults.m_PositionValues[1], 0.0f));
        EXPECT_EQ(m.m_PositionValues[1], defaultsCount);

        // The squared length is 0.01 + 0.04 + 0.09 + 0.81 = 0.95, so this is not a unit
        // quaternion. An exact match shows that it was not normalised on the way.
        EXPECT_TRUE(Near(out.m_QuaternionValues[0], float4(0.1f, 0.2f, 0.3f, 0.9f), 0.0f)) << "taken as stored";
        // 90 degrees about y is (0, sin 45, 0, cos 45) in x, y, z, w order.
        EXPECT_TRUE(Near(out.m_QuaternionValues[1], float4(0.0f, 0.70710678f, 0.0f, 0.70710678f), 1e-3f));
        // Rotation about x first, then y, then z.
        const Eigen::Quaternionf e = AxisAngle(60, Eigen::Vector3f::UnitZ()) * AxisAngle(45, Eigen::Vector3f(0.0f, 1.0f, 0.0f)) *
                                     AxisAngle(30, Eigen::Vector3f::UnitX());
        // Eigen applies the rightmost factor first, which is why the x rotation stands last in the
        // product above.
        EXPECT_TRUE(SameRotation(out.m_QuaternionValues[2], float4(e.x(), e.y(), e.z(), e.w()), 2e-3f));
        EXPECT_TRUE(m.m_QuaternionValues[0] && m.m_QuaternionValues[1] && m.m_QuaternionValues[2]);
        EXPECT_TRUE(Near(out.m_QuaternionValues[3], defaults.m_QuaternionValues[3], 0.0f));
        EXPECT_EQ(m.m_QuaternionValues[3], defaultsCount);

        // The fourth component is not animated; it comes out as 1 for a scale, while a position
        // has 0.
        EXPECT_TRUE(Near(out.m_ScaleValues[0], float4(2.0f, 0.5f, 4.0f, 1.0f), 1e-6f));
        EXPECT_TRUE(m.m_ScaleValues[0]);
        EXPECT_FLOAT_EQ(out.m_FloatValues[0], 2.5f);
        EXPECT_TRUE(m.m_FloatValues[0]);
        EXPECT_EQ(out.m_FloatValues[1], defaults.m_FloatValues[1]);
        EXPECT_EQ(m.m_FloatValues[1], defaultsCount);

        // 2.7 reads entry 2, 0 entry 0; NaN, negative, huge, past the table and infinite are not
        // animated.
        const struct
        {
            bool remapped;
            int32_t value;
        } ints[] = {{true, 30}, {true, 10}, {false, 0}, {false, 0}, {false, 0}, {false, 0}, {false, 0}, {false, 0}};
        // The eighth row belongs to the unbound int. The value column is ignored where remapped is
        // false.
        for (uint32_t i = 0; i < std::size(ints); ++i)
        {
            EXPECT_EQ(out.m_IntValues[i], ints[i].remapped ? ints[i].value : defaults.m_IntValues[i]) << "int " << i;
            EXPECT_EQ(m.m_IntValues[i], ints[i].remapped || defaultsCount) << "int " << i;
        }
    }
}

TEST(ClipValues, TheRemapStrideSpacesTheEntries)
{
    GenericClipBuilder g;
    g.Int(Constant(2.7f));
    g.Int(Constant(1.0f));
    // Six ints make a table of 24 bytes, which the strides below cut into entries of different
    // sizes.
    g.Build({10, 11, 20, 21, 30, 31});
    MusclePlayer player(*g.curves.constant);
    const ClipInput at{0.0f};
    EvaluateClip(g.curves.constant->m_Clip.Get(), &at, player.memory, player.output);
    Arrays a(g.layout);
    // The byte offset is the truncated sample times the stride. For sample 2.7, stride 8 reads
    // byte 16, the fifth int, 30; stride 4 reads byte 8, which is 20. For sample 1, stride 12
    // reads byte 12, which is 21.
    for (const auto& [stride, first, second] : {std::tuple{8, 30, 20}, std::tuple{4, 20, 11}, std::tuple{12, 0, 21}})
    {
        // Only the defaults are refilled. The output and the mask keep the previous pass's
        // results, so stride 12, coming last, has to replace the 20 and clear the mask bit that
        // stride 4 left behind.
        FillDistinct(*a.values[0], 0.0f);
        ValuesFromClip(*a.values[0], *g.curves.constant, *player.output, g.bindings, stride, *a.values[1], *a.mask,
                       false);
        EXPECT_EQ(a.values[1]->m_IntValues[0], stride == 12 ? a.values[0]->m_IntValues[0] : first) << stride;
        EXPECT_EQ(a.mask->m_IntValues[0], stride != 12) << "entry 2 at 24 bytes lies past the table";
        EXPECT_EQ(a.values[1]->m_IntValues[1], second) << stride;
    }
}

TEST(ClipValues, DeltasFromStoredStartAndStopValues)
{
    for (bool reference : {false, true})
    {
        SCOPED_TRACE(reference ? "reference pose" : "no reference pose");
        GenericClipBuilder g;
        // With linear curves the expected numbers can be read off directly: u = 0 for the start, u
        // = 1 for the stop and u = 0.25 for the reference.
        g.Position({[](float u) { return u; }, [](float u) { return 2.0f * u; }, [](float u) { return 3.0f - u; }});
        g.Position({[](float u) { return u; }, Constant(1.0f), Constant(1.0f)});
        g.Quaternion({Constant(0.0f), [](float u) { return u; }, Constant(0.0f), [](float u) { return 1.0f - u; }});
        g.Unbound(torvik::kQuaternionType);
        g.Scale({[](float u) { return 1.0f + u; }, Constant(1.0f), Constant(2.0f)});
        g.Float([](float u) { return 4.0f * u; });
        g.Int(Constant(1.0f));
        // The Euler triple is the clip's last three curves (all are dense): a fourth would lie past
        // the tables.
        g.Euler({Constant(0.0f), [](float u) { return 90.0f * u; }, Constant(0.0f)}, 0);
        torvik_testing::MuscleClipOptions options;
        options.referencePose = reference;
        options.referenceTime = 0.25f;
        g.Build({7, 8}, options);
        const ClipMuscleConstant& k = *g.curves.constant;

        Arrays a(g.layout);
        torvik::ValueArray &starts = *a.values[0], &stops = *a.values[1], &refs = *a.values[2];
        // The negative base keeps the presets away from the small values that the curves produce.
        for (torvik::ValueArray* v : {&starts, &stops, &refs})
            FillDistinct(*v, -100.0f);
        const torvik::ValueArray untouched = starts;
        torvik::SetValueMask(a.mask, true);
        // This position is bound, so the mask alone is what keeps it from being written.
        a.mask->m_PositionValues[1] = false;
        DeltasFromClip(k, g.bindings, *a.mask, starts, stops, refs);

        EXPECT_TRUE(Near(starts.m_PositionValues[0], float4(0.0f, 0.0f, 3.0f, 0.0f), 0.0f));
        EXPECT_TRUE(Near(stops.m_PositionValues[0], float4(1.0f, 2.0f, 2.0f, 0.0f), 0.0f));
        // Without a reference pose the reference equals the start value. With one it is the curves
        // at 0.25: 0.25, 2 * 0.25 and 3 - 0.25.
        EXPECT_TRUE(Near(refs.m_PositionValues[0],
                         reference ? float4(0.25f, 0.5f, 2.75f, 0.0f) : float4(0.0f, 0.0f, 3.0f, 0.0f), 0.0f));
        EXPECT_TRUE(Near(starts.m_PositionValues[1], float4(-100.0f + 1, -99.0f, -99.0f, 0.0f), 0.0f))
            << "a masked entry keeps its contents";
        // A quaternion's four curves are taken as they stand; at u = 1 they read (0, 1, 0, 0).
        EXPECT_TRUE(Near(stops.m_QuaternionValues[0], float4(0.0f, 1.0f, 0.0f, 0.0f), 0.0f));
        EXPECT_TRUE(Near(starts.m_QuaternionValues[1], untouched.m_QuaternionValues[1], 0.0f)) << "unbound";
        EXPECT_TRUE(Near(starts.m_QuaternionValues[2], math::quatIdentity(), 1e-3f));
        EXPECT_TRUE(Near(stops.m_QuaternionValues[2], float4(0.0f, 0.70710678f, 0.0f, 0.70710678f), 1e-3f));
        // At 0.25 the curve gives 22.5 degrees about y. The half angle is 11.25 degrees, with sine
        // 0.19509 and cosine 0.98079.
        EXPECT_TRUE(Near(refs.m_QuaternionValues[2],
                         reference ? float4(0.0f, 0.19509f, 0.0f, 0.98079f) : math::quatIdentity(), 1e-3f))
            << "the reference is converted from degrees too";
        EXPECT_TRUE(Near(stops.m_ScaleValues[0], float4(2.0f, 1.0f, 2.0f, 1.0f), 0.0f));
        EXPECT_EQ(stops.m_FloatValues[0], 4.0f);
        EXPECT_EQ(refs.m_FloatValues[0], reference ? 1.0f : 0.0f);
        EXPECT_EQ(starts.m_IntValues[0], untouched.m_IntValues[0]) << "ints are not touched";
    }
}

TEST(ClipValues, BindingsAreValidated)
{
    const struct Row
    {
        const char* name;
        std::function<void(GenericClipBuilder&)> malform;
        bool valid;
    } rows[] = {
        {"valid", [](GenericClipBuilder&) {}, true},
        {"position past the curves", [](GenericClipBuilder& g) { g.bindings.m_PositionIndex[0] = 13; }, false},
        {"position on the last curves", [](GenericClipBuilder& g) { g.bindings.m_PositionIndex[0] = 12; }, true},
        {"quaternion past the curves", [](GenericClipBuilder& g) { g.bindings.m_QuaternionIndex[0] = 12; }, false},
        {"Euler past the curves", [](GenericClipBuilder& g) { g.bindings.m_EulerIndex[1] = 13; }, false},
        {"negative index", [](GenericClipBuilder& g) { g.bindings.m_FloatIndex[0] = -3; }, false},
        {"int past the curves", [](GenericClipBuilder& g) { g.bindings.m_IntIndex[0] = 15; }, false},
        {"int on the last curve", [](GenericClipBuilder& g) { g.bindings.m_IntIndex[0] = 14; }, true},
        {"rotation order 6", [](GenericClipBuilder& g) { g.bindings.m_EulerRotationOrder[1] = 6; }, false},
        {"rotation order -1", [](GenericClipBuilder& g) { g.bindings.m_EulerRotationOrder[1] = -1; }, false},
        {"no index array", [](GenericClipBuilder& g) { g.bindings.m_ScaleIndex = nullptr; }, false},
    };
    // Clip and bindings are rebuilt for each row, so one row's change cannot leak into the next.
    for (const Row& r : rows)
    {
        GenericClipBuilder g;
        g.Quaternion({Constant(0), Constant(0), Constant(0), Constant(1)});
        // This is the second rotation, so the rows address it as entry 1 of the Euler index and
        // order arrays.
        g.Euler({Constant(0), Constant(0), Constant(0)}, 2);
        g.Scale({Constant(1), Constant(1), Constant(1)});
        g.Float(Constant(1));
        g.Int(Constant(0));
        g.Position({Constant(1), Constant(2), Constant(3)});
        g.Build({5});
        // The change comes after Build, when the finished index arrays exist.
        r.malform(g);
        Arrays a(g.layout);
        CapturedLog log;
        EXPECT_EQ(ValidateClipBindings(g.bindings, *a.values[0], GetClipCurveCount(*g.curves.constant)), r.valid)
            << r.name;
        // A refusal must also be logged, and valid bindings must not cause that message.
        EXPECT_EQ(log.Contains("The clip's bindings are refused"), !r.valid) << r.name;
    }
}

TEST(ClipValues, SkeletonPosesAndValuesRoundTripAlongAChain)
{
    namespace s = torvik::skeleton;
    // Avatar 0 <- 1 <- 2 <- 3 and 1 <- 4; the chain is avatar nodes 0, 1, 2.
    torvik_testing::BuiltSkeleton avatar({-1, 0, 1, 2, 1});
    torvik_testing::BuiltSkeleton chain(torvik_testing::ChainParents(3));
    // Gives the avatar node for each chain node; the map and the defaults are looked up by avatar
    // node.
    const int32_t index[3] = {0, 1, 2};
    // Each row holds one avatar node's position, quaternion and scale entry, with -1 for unbound.
    // Node 1 has position 1 and scale 0 but no quaternion, and node 3 has nothing.
    const SkeletonTQSMap map[5] = {{0, 0, -1}, {1, -1, 0}, {2, 1, 1}, {-1, -1, -1}, {3, 2, 2}};
    s::SkeletonPose* defaults = s::CreateSkeletonPose<math::trsX>(avatar.skeleton, avatar.blob);
    for (int32_t i = 0; i < 5; ++i)
        defaults->m_X[i] = {float4(float(i), 0, 0, 0), math::normalize(float4(0, float(i), 0, 1)),
                            float4(1.0f + float(i), 1, 1, 1)};
    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    torvik::ValueArrayConstant layout{};
    // The last number of an entry counts within its own type, giving four positions, three
    // quaternions and three scales, as many as the map refers to.
    torvik::ValueConstant entries[] = {{1, 0, torvik::kPositionType, 0},   {2, 0, torvik::kPositionType, 1},
                                       {3, 0, torvik::kPositionType, 2},   {4, 0, torvik::kPositionType, 3},
                                       {5, 0, torvik::kQuaternionType, 0}, {6, 0, torvik::kQuaternionType, 1},
                                       {7, 0, torvik::kQuaternionType, 2}, {8, 0, torvik::kScaleType, 0},
                                       {9, 0, torvik::kScaleType, 1},      {10, 0, torvik::kScaleType, 2}};
    layout.m_Count = uint32_t(std::size(entries));
    // The layout refers to the local entries, so they have to outlive its use.
    layout.m_ValueArray.Set(entries);
    Arrays a(layout);
    torvik::ValueArray& values = *a.values[0];
    FillDistinct(values, 50.0f);

    const math::trsX sentinel{float4(-9, -9, -9, 0), float4(0, 0, 1, 0), float4(-9, -9, -9, 1)};
    s::SkeletonPose* pose = s::CreateSkeletonPose<math::trsX>(chain.skeleton, chain.blob);
    const auto reset = [&]()
    {
        for (uint32_t i = 0; i < pose->m_Count; ++i)
            pose->m_X[i] = sentinel;
    };
    // Looking at the translation is enough, because the three chain nodes all have a bound
    // position and those values, from 50 up, never equal -9.
    const auto untouched = [&](int32_t i) { return math::all(pose->m_X[i].t == sentinel.t); };

    reset();
    SkeletonPoseFromValue(*chain.skeleton, *defaults, values, map, index, *pose, 2, 2);
    EXPECT_TRUE(untouched(0) && untouched(1) && untouched(2)) << "index equal to stop writes nothing";
    // The walk goes from node 2 through its parents and halts on reaching node 0, so nodes 2 and 1
    // are written.
    SkeletonPoseFromValue(*chain.skeleton, *defaults, values, map, index, *pose, 2, 0);
    EXPECT_TRUE(untouched(0) && !untouched(1) && !untouched(2)) << "up to, not including, the stop node";
    reset();
    // The root's parent is -1, so this stop value takes the walk through the root as well.
    SkeletonPoseFromValue(*chain.skeleton, *defaults, values, map, index, *pose, 2, -1);
    EXPECT_TRUE(Near(pose->m_X[0].t, values.m_PositionValues[0], 0.0f));
    EXPECT_TRUE(Near(pose->m_X[0].q, values.m_QuaternionValues[0], 0.0f));
    EXPECT_TRUE(Near(pose->m_X[0].s, defaults->m_X[0].s, 0.0f)) << "an unbound scale takes the default";
    EXPECT_TRUE(Near(pose->m_X[1].q, defaults->m_X[1].q, 0.0f));
    EXPECT_TRUE(Near(pose->m_X[1].s, values.m_ScaleValues[0], 0.0f));
    EXPECT_TRUE(Near(pose->m_X[2].t, values.m_PositionValues[2], 0.0f));

    // Back into cleared values: the bound entries of the chain come back, the rest stay.
    torvik::ValueArray& back = *a.values[1];
    // The new base differs from the one in values, so an entry that was not written back cannot
    // pass for a match.
    FillDistinct(back, -50.0f);
    ValueFromSkeletonPose(*chain.skeleton, *pose, map, index, back, 2, -1);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(back.m_PositionValues[i], values.m_PositionValues[i], 0.0f)) << i;
    EXPECT_TRUE(Near(back.m_PositionValues[3], float4(-47, -47, -47, 0), 0.0f)) << "node 4 is not in the chain";
    // Two entries of each kind belong to the chain: quaternions from nodes 0 and 2, scales from
    // nodes 1 and 2. The third of each belongs to node 4.
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(Near(back.m_QuaternionValues[i], values.m_QuaternionValues[i], 0.0f)) << i;
        EXPECT_TRUE(Near(back.m_ScaleValues[i], values.m_ScaleValues[i], 0.0f)) << i;
    }
    FillDistinct(back, -50.0f);
    ValueFromSkeletonPose(*chain.skeleton, *pose, map, index, back, 1, 1);
    EXPECT_TRUE(Near(back.m_PositionValues[1], float4(-49, -49, -49, 0), 0.0f)) << "index equal to stop";

    // The whole-skeleton form writes every bound node of the avatar.
    ValueFromSkeletonPose(*avatar.skeleton, *defaults, map, back);
    // This position belongs to node 4, which the chain walk above left at its preset.
    EXPECT_TRUE(Near(back.m_PositionValues[3], defaults->m_X[4].t, 0.0f));
    EXPECT_TRUE(Near(back.m_QuaternionValues[2], defaults->m_X[4].q, 0.0f));
    EXPECT_TRUE(Near(back.m_ScaleValues[0], defaults->m_X[1].s, 0.0f));
}
} // namespace ClipValuesTests
