/*
 * Exercises the typed value arrays: creation, lookup, mapped and masked copies, weighted blending,
 * layering, differences, looping and array alignment. The fixture turns a list of types into a
 * layout plus matching values, mask and weights; a test fills these, runs one operation and
 * compares the result with numbers worked out beside it. A blend runs as Begin, one Node call per
 * input, then End, with the output's mask and weights carrying state between the calls. In the
 * layering tests the output's mask has another role: it flags values that are still pending and so
 * take the default as their base.
 */
#include "Runtime/Math/Simd/Testing/Float4Assertions.h"
#include "Runtime/Math/Simd/quaternion.h"
#include "Runtime/Serialize/OffsetPtrArrayTransfer.h"
#include "Runtime/torvik/generic/valuearray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace ValueArrayTests
{
namespace
{
using math::float4;
using math_testing::Near;
using namespace torvik;

// Every ordered comparison with it is false, so as a weight it shows which way each weight test
// falls.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// A layout of the given types (ids 100, 101, ...) with a value array, two masks and weights.
struct Values
{
    explicit Values(std::vector<uint32_t> types) : allocator(kMemAnimation)
    {
        // The type passed here is overwritten entry by entry in the loop below, which must finish
        // before the arrays are created from the layout.
        layout = CreateValueArrayConstant(kLastType, uint32_t(types.size()), allocator);
        // The next free index for each type. For {float, quaternion, float} the entries get the
        // indices 0, 0 and 1: an index counts within its own type, not within the layout.
        uint32_t next[16] = {};
        for (size_t i = 0; i < types.size(); ++i)
        {
            ValueConstant& v = layout->m_ValueArray[i];
            v.m_ID = uint32_t(100 + i);
            v.m_Type = types[i];
            // Triggers draw from the boolean counter because both live in one array: a boolean
            // followed by a trigger gets the indices 0 and 1.
            const uint32_t slot = types[i] == kTriggerType ? kBoolType : types[i];
            // A type beyond the sixteen counters, such as the 42 used below, borrows counter 0,
            // which keeps the access inside the array.
            v.m_Index = next[slot < 16 ? slot : 0]++;
        }
        values = CreateValueArray(layout, allocator);
        mask = CreateValueArrayMask(layout, allocator);
        weights = CreateValueArrayWeight(layout, allocator);
    }
    ~Values()
    {
        // Released in reverse order of creation, so the layout the others were built from goes
        // last.
        DestroyValueArrayWeight(weights, allocator);
        DestroyValueArrayMask(mask, allocator);
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(layout, allocator);
    }
    // The destructor frees what the raw pointers name, so a copy would free it a second time.
    Values(const Values&) = delete;

    torvik::memory::TorvikAllocator allocator;
    ValueArrayConstant* layout;
    ValueArray* values;
    ValueArrayMask* mask;
    ValueArrayWeight* weights;
};

// One value of each type that has an array.
const std::vector<uint32_t> kOneOfEach = {kFloatType,    kInt32Type,      kBoolType,
                                          kPositionType, kQuaternionType, kScaleType};

// Writes slot 0 of each array, so the layout must have at least one value of each of these types,
// as kOneOfEach does. Booleans are left alone; a test that needs one sets it itself.
void SetAll(Values& v, float f, int32_t i, float4 p, float4 q, float4 s)
{
    v.values->m_FloatValues[0] = f;
    v.values->m_IntValues[0] = i;
    v.values->m_PositionValues[0] = p;
    v.values->m_QuaternionValues[0] = q;
    v.values->m_ScaleValues[0] = s;
}

// A rotation by angle radians as (axis * sin(angle / 2), cos(angle / 2)). The axis need not have
// unit length, since it is normalised first. A half turn about z gives about (0, 0, 1, 0).
float4 AxisAngle(float x, float y, float z, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return math::normalize(float4(x, y, z, 0.0f)) * math::float1(s) + float4(0.0f, 0.0f, 0.0f, std::cos(angle * 0.5f));
}
} // namespace

TEST(ValueArray, CreationCountsEachTypeAndSetsInitialValues)
{
    // The entries 2, 0, 42 and kLastType must add to none of the counts checked below, and must
    // not disturb the counting of the float that follows them.
    Values v({kFloatType, kQuaternionType, kBoolType, kTriggerType, kInt32Type, 2, 0, 42, kFloatType, kLastType});
    const ValueArray& a = *v.values;
    EXPECT_EQ(a.m_FloatCount, 2u);
    EXPECT_EQ(a.m_BoolCount, 2u) << "booleans and triggers share one array";
    EXPECT_EQ(a.m_IntCount, 1u);
    EXPECT_EQ(a.m_QuaternionCount, 1u);
    EXPECT_EQ(a.m_PositionCount, 0u);
    // A type without values has a null array, so the count has to be consulted before the pointer
    // is used.
    EXPECT_TRUE(a.m_PositionValues.IsNull());
    EXPECT_EQ(a.m_ScaleCount, 0u);
    EXPECT_TRUE(a.m_ScaleValues.IsNull());
    // Quaternions start as the identity rather than as zeros, because a zero quaternion is not a
    // rotation.
    EXPECT_TRUE(Near(a.m_QuaternionValues[0], float4(0.0f, 0.0f, 0.0f, 1.0f), 0.0f));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.m_QuaternionValues.Get()) % 16, 0u);
    EXPECT_FALSE(a.m_BoolValues[1]);
    EXPECT_EQ(v.mask->m_BoolCount, 0u) << "masks carry no boolean flags";
    EXPECT_TRUE(v.mask->m_BoolValues.IsNull());
    EXPECT_EQ(v.weights->m_FloatCount, 2u);
    EXPECT_EQ(v.weights->m_FloatValues[1], 0.0f);

    Values scales({kScaleType, kPositionType});
    // A scale starts at one in all four lanes, the neutral value for scaling, while a position
    // starts at zero.
    EXPECT_TRUE(Near(scales.values->m_ScaleValues[0], float4(1.0f, 1.0f, 1.0f, 1.0f), 0.0f));
    EXPECT_TRUE(Near(scales.values->m_PositionValues[0], float4::zero(), 0.0f));

    torvik::memory::TorvikAllocator allocator(kMemAnimation);
    // A layout of no entries is still an object that has to be destroyed; just its entry array is
    // null.
    ValueArrayConstant* empty = CreateValueArrayConstant(kFloatType, 0, allocator);
    EXPECT_EQ(empty->m_Count, 0u);
    EXPECT_TRUE(empty->m_ValueArray.IsNull());
    DestroyValueArrayConstant(empty, allocator);
    ValueArrayConstant* floats = CreateValueArrayConstant(kFloatType, 3, allocator);
    // With a single type the creation call numbers the entries itself, so the third float has
    // index 2 without any loop here.
    EXPECT_EQ(floats->m_ValueArray[2].m_Index, 2u);
    EXPECT_EQ(floats->m_ValueArray[2].m_Type, uint32_t(kFloatType));
    floats->m_ValueArray[1].m_ID = 77;
    // The count of 2 cuts the copy short: it takes entries 0 and 1 of the three, ids included, and
    // is destroyed separately from its source.
    ValueArrayConstant* copy = CreateValueArrayConstantCopy(floats, 2, allocator);
    EXPECT_EQ(copy->m_Count, 2u);
    EXPECT_EQ(copy->m_ValueArray[1].m_ID, 77u);
    DestroyValueArrayConstant(copy, allocator);
    DestroyValueArrayConstant(floats, allocator);
    // Null is accepted by both destroy functions, so cleanup needs no test of its own.
    DestroyValueArrayConstant(nullptr, allocator);
    DestroyValueArray(nullptr, allocator);
}

TEST(ValueArray, FindValueIndexReturnsTheFirstMatch)
{
    Values v({kFloatType, kFloatType, kFloatType});
    // Entries 1 and 2 now share an id, and the search has to stop at the lower index.
    v.layout->m_ValueArray[2].m_ID = 101; // the same id as entry 1
    struct Row
    {
        const ValueArrayConstant* layout;
        uint32_t id;
        int32_t expected;
    };
    // A null layout, a layout without entries and an id that is not present all give -1, so
    // callers need one check for all three.
    ValueArrayConstant empty{};
    const Row rows[] = {
        {v.layout, 100, 0}, {v.layout, 101, 1}, {v.layout, 7, -1}, {nullptr, 100, -1}, {&empty, 100, -1}};
    for (const Row& row : rows)
        EXPECT_EQ(FindValueIndex(row.layout, row.id), row.expected) << row.id;
}

TEST(ValueArray, MappedCopiesSkipEntriesOfAnotherTypeAndMaskedCopiesNoBooleans)
{
    // The same types in two different orders, so that an entry's position in the layout and its
    // index within its type differ between the two sides.
    Values source({kFloatType, kPositionType, kBoolType, kFloatType});
    Values destination({kPositionType, kFloatType, kFloatType, kBoolType});
    source.values->m_FloatValues[0] = 1.5f;
    source.values->m_FloatValues[1] = 2.5f;
    source.values->m_PositionValues[0] = float4(1, 2, 3, 0);
    source.values->m_BoolValues[0] = true;

    // Forward: indexed by destination entry, naming source entries.
    const int32_t map[] = {1, 3, 1, 2};
    // Traced: destination entry 0 takes the position at source entry 1; entry 1 (float 0) takes
    // source entry 3, which is float 1 with 2.5; entry 2 (float 1) names the position and is
    // skipped; entry 3 takes the boolean at source entry 2.
    ValueArrayCopy(source.layout, source.values, destination.layout, destination.values, map);
    EXPECT_TRUE(Near(destination.values->m_PositionValues[0], float4(1, 2, 3, 0), 0.0f));
    EXPECT_EQ(destination.values->m_FloatValues[0], 2.5f);
    EXPECT_EQ(destination.values->m_FloatValues[1], 0.0f) << "a position is not copied into a float";
    EXPECT_TRUE(destination.values->m_BoolValues[0]);

    // Reverse: indexed by source entry, naming destination entries.
    Values back({kFloatType, kPositionType, kBoolType, kFloatType});
    const int32_t reverse[] = {1, 3, 0, -1};
    // This float is still 0 after the skipped copy, which could not be told from an untouched
    // result; 4.5 can.
    destination.values->m_FloatValues[1] = 4.5f;
    ValueArrayReverseCopy(destination.layout, destination.values, back.layout, back.values, reverse);
    EXPECT_TRUE(Near(back.values->m_PositionValues[0], float4(1, 2, 3, 0), 0.0f));
    EXPECT_EQ(back.values->m_FloatValues[1], 2.5f) << "source entry 1 (float 0) went to entry 3 (float 1)";
    EXPECT_EQ(back.values->m_FloatValues[0], 4.5f) << "source entry 2 (float 1) went to entry 0 (float 0)";
    EXPECT_FALSE(back.values->m_BoolValues[0]) << "-1 copies nothing";
    // Entry 0 is a position sent to a float and entry 1 a float sent to a boolean, so both pairs
    // must be dropped.
    const int32_t mismatched[] = {0, 2, -1, -1};
    Values other({kFloatType, kPositionType, kBoolType, kFloatType});
    ValueArrayReverseCopy(destination.layout, destination.values, other.layout, other.values, mismatched);
    EXPECT_EQ(other.values->m_FloatValues[0], 0.0f) << "a position is not copied into a float";

    Values a(kOneOfEach), b(kOneOfEach);
    SetAll(a, 3.0f, 4, float4(1, 1, 1, 0), AxisAngle(1, 0, 0, 1.0f), float4(2, 2, 2, 1));
    a.values->m_BoolValues[0] = true;
    SetValueMask(a.mask, true);
    // One hole in an otherwise full mask: the integer in b has to keep its initial 0 while its
    // neighbours are copied.
    a.mask->m_IntValues[0] = false;
    ValueArrayCopy(a.values, b.values, a.mask);
    EXPECT_EQ(b.values->m_FloatValues[0], 3.0f);
    EXPECT_EQ(b.values->m_IntValues[0], 0);
    EXPECT_TRUE(Near(b.values->m_ScaleValues[0], float4(2, 2, 2, 1), 0.0f));
    EXPECT_FALSE(b.values->m_BoolValues[0]) << "masks carry no boolean flags, so none is copied";
    // Without a mask the copy is complete, so the boolean and the integer held back above now
    // arrive.
    ValueArrayCopy(a.values, b.values);
    EXPECT_TRUE(b.values->m_BoolValues[0]);
    EXPECT_EQ(b.values->m_IntValues[0], 4);
}

TEST(ValueArray, MaskOperations)
{
    Values a(kOneOfEach), b(kOneOfEach);
    SetValueMask(a.mask, true);
    b.mask->m_FloatValues[0] = true;
    // The result goes into the first argument. The second mask has just its float flag set, so
    // that is the one flag left.
    AndValueMask(a.mask, b.mask);
    EXPECT_TRUE(a.mask->m_FloatValues[0]);
    EXPECT_FALSE(a.mask->m_ScaleValues[0]);
    InvertValueMask(a.mask);
    EXPECT_FALSE(a.mask->m_FloatValues[0]);
    EXPECT_TRUE(a.mask->m_QuaternionValues[0]);
    // The destination comes first here too: the integer flag was clear in b and set in a, so
    // finding it set in b shows the direction of the copy.
    CopyValueMask(b.mask, a.mask);
    EXPECT_TRUE(b.mask->m_IntValues[0]);
    SetValueWeight(a.weights, 0.25f);
    EXPECT_EQ(a.weights->m_PositionValues[0], 0.25f);
}

TEST(ValueArray, BlendEdgeCases)
{
    const float4 q = AxisAngle(0, 1, 0, 1.2f);
    const float4 d = AxisAngle(1, 0, 0, 0.5f);
    struct Input
    {
        // The vector v serves as both the position and the scale of an input, and likewise in the
        // expected results below.
        float f;
        int32_t i;
        float4 v;
        float4 q;
        float weight;
    };
    struct Row
    {
        const char* name;
        std::vector<Input> inputs;
        // Chooses whether the end of the blend gets the default values or null; with null, a
        // missing weight is not filled up.
        bool withDefaults;
        float f;
        int32_t i;
        float4 v;
        float4 q;
    };
    const float4 v1(1, 2, 3, 0), v2(5, 5, 5, 0), dv(10, 20, 30, 0);
    // Worked floats: the first row gives 0.4 * 2 + 0.6 * 7 = 5. The third has weights adding up to
    // 1.3 and gives 1.3, because sums are not divided by the total weight. Integers are picked,
    // not mixed: weights 0.3, 0.5 and 0.5 select the second input's 6, as a later equal weight
    // does not displace it. In the last row -q is flipped to q's side before it is added; without
    // that the two halves would sum to zero.
    const Row rows[] = {
        {"one input at 0.4 takes 0.6 of the default",
         {{2.0f, 3, v1, q, 0.4f}},
         true,
         0.4f * 2.0f + 0.6f * 7.0f,
         3,
         v1 * math::float1(0.4f) + dv * math::float1(0.6f),
         math::normalize(q * math::float1(0.4f) + math::quatSignMatch(q, d) * math::float1(0.6f))},
        {"at weight 1 the default adds nothing", {{2.0f, 3, v1, q, 1.0f}}, true, 2.0f, 3, v1, q},
        {"ints keep the largest weight, the first among equals",
         {{1.0f, 5, v1, q, 0.3f}, {1.0f, 6, v2, q, 0.5f}, {1.0f, 7, v2, q, 0.5f}},
         false,
         1.3f,
         6,
         v1 * math::float1(0.3f) + v2 * math::float1(1.0f),
         q},
        {"a weight of 0 still sets an unset int",
         {{1.0f, 9, v1, q, 0.0f}},
         false,
         0.0f,
         9,
         float4::zero(),
         math::quatIdentity()},
        {"q and -q accumulate to the same rotation",
         {{0.0f, 0, v1, q, 0.5f}, {0.0f, 0, v1, -q, 0.5f}},
         false,
         0.0f,
         0,
         v1,
         q},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Values out(kOneOfEach), in(kOneOfEach), defaults(kOneOfEach);
        // The default integer 11 is no row's expected result, so a default that leaked into an
        // integer would show.
        SetAll(defaults, 7.0f, 11, dv, d, dv);
        SetValueMask(in.mask, true);
        ValueArrayBlendBegin(out.mask);
        for (const Input& input : row.inputs)
        {
            SetAll(in, input.f, input.i, input.v, input.q, input.v);
            // Each call adds weight times value for the flagged entries, sums their weights in
            // out.weights and marks them in out.mask, which is what the end of the blend works
            // from.
            ValueArrayBlendNode(out.values, out.weights, out.mask, in.values, in.mask, input.weight);
        }
        // Must come after the last input: the share left for the default is 1 minus the summed
        // weight, and quaternion sums are normalised here.
        ValueArrayBlendEnd(out.values, out.mask, out.weights, row.withDefaults ? defaults.values : nullptr);
        EXPECT_NEAR(out.values->m_FloatValues[0], row.f, 1e-5f);
        EXPECT_EQ(out.values->m_IntValues[0], row.i);
        EXPECT_TRUE(Near(out.values->m_PositionValues[0], row.v, 1e-5f));
        EXPECT_TRUE(Near(out.values->m_ScaleValues[0], row.v, 1e-5f));
        EXPECT_TRUE(Near(out.values->m_QuaternionValues[0], row.q, 1e-6f));
    }
}

TEST(ValueArray, BlendLeavesUnflaggedValuesAndBooleansAlone)
{
    Values out(kOneOfEach), in(kOneOfEach);
    // The output starts with non-zero values in order to show what the blend overwrites and what
    // it leaves.
    SetAll(out, 8.0f, 8, float4(8, 8, 8, 0), math::quatIdentity(), float4(8, 8, 8, 1));
    SetAll(in, 1.0f, 1, float4(1, 1, 1, 0), AxisAngle(0, 0, 1, 1.0f), float4(1, 1, 1, 1));
    // Set in the input and clear in the output, so a boolean carried over by the blend would be
    // noticed.
    in.values->m_BoolValues[0] = true;
    in.mask->m_FloatValues[0] = true;
    ValueArrayBlendBegin(out.mask);
    ValueArrayBlendNode(out.values, out.weights, out.mask, in.values, in.mask, 0.5f);
    ValueArrayBlendEnd(out.values, out.mask, out.weights, nullptr);
    // The first flagged input replaces the old value instead of adding to it: 0.5 * 1 = 0.5, with
    // nothing left of the 8.
    EXPECT_EQ(out.values->m_FloatValues[0], 0.5f);
    EXPECT_EQ(out.values->m_IntValues[0], 8);
    EXPECT_TRUE(Near(out.values->m_PositionValues[0], float4(8, 8, 8, 0), 0.0f));
    EXPECT_FALSE(out.values->m_BoolValues[0]);
}

TEST(ValueArray, BlendsOfPartlyFlaggedInputsMatchAValueByValueSum)
{
    // Masks with holes take the blend's general path, full ones its plain sums: both must agree
    // with the rule applied value by value.
    std::mt19937 rng(12);
    // The generator's fixed seed makes a failing round repeatable.
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::bernoulli_distribution flag(0.6);
    const std::vector<uint32_t> types = {kFloatType,      kFloatType,      kFloatType,
                                         kQuaternionType, kQuaternionType, kPositionType};
    for (int round = 0; round < 50; ++round)
    {
        Values out(types), in(types);
        // The expected sums, kept value by value. They start at zero each round, just as the first
        // write of a blend starts a new sum.
        float sumF[3] = {}, weightF[3] = {};
        float4 sumQ[2] = {float4::zero(), float4::zero()};
        bool setF[3] = {}, setQ[2] = {};
        ValueArrayBlendBegin(out.mask);
        for (int k = 0; k < 4; ++k)
        {
            // Inputs 1 and 3 are full and inputs 0 and 2 may have holes, so both paths add to the
            // same running sums within one blend.
            const bool full = k % 2 == 1;
            // Maps the range from -1 to 1 onto weights from 0 to 1; a draw of 0.2 becomes 0.6.
            const float w = (u(rng) + 1.0f) * 0.5f;
            for (int i = 0; i < 3; ++i)
            {
                in.values->m_FloatValues[i] = u(rng);
                in.mask->m_FloatValues[i] = full || flag(rng);
                if (in.mask->m_FloatValues[i])
                {
                    sumF[i] += w * in.values->m_FloatValues[i];
                    weightF[i] += w;
                    setF[i] = true;
                }
            }
            for (int i = 0; i < 2; ++i)
            {
                // Drawn in separate statements because the order in which function arguments are
                // evaluated is unspecified; another order would build another axis from the same
                // seed.
                const float x = u(rng);
                const float y = u(rng);
                const float z = u(rng);
                in.values->m_QuaternionValues[i] = AxisAngle(x, y, z, 3.0f * u(rng));
                in.mask->m_QuaternionValues[i] = full || flag(rng);
                if (in.mask->m_QuaternionValues[i])
                {
                    // The sign is matched against the sum so far, not against the previous input,
                    // so the order in which inputs are added matters.
                    sumQ[i] =
                        sumQ[i] + math::float1(w) * math::quatSignMatch(sumQ[i], in.values->m_QuaternionValues[i]);
                    setQ[i] = true;
                }
            }
            in.mask->m_PositionValues[0] = true;
            ValueArrayBlendNode(out.values, out.weights, out.mask, in.values, in.mask, w);
        }
        // The blend is deliberately not ended: the raw sums are compared, with no default added
        // and the quaternions not yet normalised.
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(out.mask->m_FloatValues[i], setF[i]);
            if (setF[i])
            {
                EXPECT_NEAR(out.values->m_FloatValues[i], sumF[i], 1e-5f);
                EXPECT_NEAR(out.weights->m_FloatValues[i], weightF[i], 1e-5f);
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            if (setQ[i])
            {
                EXPECT_TRUE(Near(out.values->m_QuaternionValues[i], sumQ[i], 1e-5f));
            }
        }
    }
}

TEST(ValueArray, QuaternionsWhoseInputsCancelOutEndAsTheIdentity)
{
    Values out(kOneOfEach), in(kOneOfEach);
    SetAll(in, 0.0f, 0, float4::zero(), AxisAngle(0, 0, 1, 1.0f), float4::zero());
    SetValueMask(in.mask, true);
    ValueArrayBlendBegin(out.mask);
    // With a weight of 0 the quaternion is flagged as written but its sum is zero. That has no
    // direction to normalise, so the end of the blend has to supply the identity.
    ValueArrayBlendNode(out.values, out.weights, out.mask, in.values, in.mask, 0.0f);
    ValueArrayBlendEnd(out.values, out.mask, out.weights, nullptr);
    EXPECT_TRUE(Near(out.values->m_QuaternionValues[0], math::quatIdentity(), 0.0f));
}

TEST(ValueArray, AddEdgeCasesPerWeightColumn)
{
    const float4 base = AxisAngle(0, 1, 0, 0.8f), q = AxisAngle(1, 0, 0, 1.1f), def = AxisAngle(0, 0, 1, 0.3f);
    const float4 vb(1, 2, 3, 0), vi(5, 7, 9, 0), vd(-1, -1, -1, 0);
    struct Row
    {
        const char* name;
        float weight;
        bool additive;
        // Sets all flags of the output's mask: nothing has been written there yet, so the default
        // and not the output's own value is the base.
        bool pending;
        float f;
        int32_t i;
        float4 v;
        float4 q;
    };
    // Interpolates without normalising; the quaternion row normalises the result itself, after
    // bringing the base to the input's side.
    const auto lerp = [](float4 a, float4 b, float w) { return a + math::float1(w) * (b - a); };
    // Worked floats: additive at 0.5 gives 0.5 * 4 + 2 = 4; pending at 0.25 gives 0.25 * 4 + 6 =
    // 7; override at 0.51 gives 2.04 + 0.98 = 3.02. An additive rotation is normalised and
    // multiplied onto the base as the second factor, so swapping the operands would change the
    // result. The rows with a weight that is not a number follow from both weight < 1 and weight >
    // 0.5 being false: floats and vectors are copied, while the integer does not take the input.
    const Row rows[] = {
        {"additive", 0.5f, true, false, 0.5f * 4.0f + 2.0f, 20, vb + math::float1(0.5f) * vi,
         math::quatMul(base, math::normalize(math::xyzOf(q * math::float1(0.5f), q)))},
        {"additive onto the default where nothing was written", 0.25f, true, true, 0.25f * 4.0f + 6.0f, 30,
         vd + math::float1(0.25f) * vi, math::quatMul(def, math::normalize(math::xyzOf(q * math::float1(0.25f), q)))},
        {"override below 1", 0.51f, false, false, 0.51f * 4.0f + 0.49f * 2.0f, 40, lerp(vb, vi, 0.51f),
         math::normalize(lerp(base, math::quatSignMatch(base, q), 0.51f))},
        {"override at 1 copies the input exactly", 1.0f, false, false, 4.0f, 40, vi, q},
        {"override above 1 copies the input", 3.0f, false, true, 4.0f, 40, vi, q},
        {"a weight that is not a number copies the input; ints keep theirs", kNaN, false, false, 4.0f, 20, vi, q},
        {"not a number on a pending int takes the default", kNaN, false, true, 4.0f, 30, vi, q},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Values out(kOneOfEach), in(kOneOfEach), defaults(kOneOfEach);
        // Output, input and default hold different numbers for each type, so a result tells which
        // of them it was built from.
        SetAll(out, 2.0f, 20, vb, base, vb);
        SetAll(in, 4.0f, 40, vi, q, vi);
        SetAll(defaults, 6.0f, 30, vd, def, vd);
        SetValueMask(in.mask, true);
        SetValueMask(out.mask, row.pending); // the pending flags
        // The call both reads and clears the pending flags, so the mask has to be set again before
        // each use.
        ValueArrayAdd(defaults.values, in.values, in.mask, row.weight, row.additive, out.values, out.mask);
        EXPECT_NEAR(out.values->m_FloatValues[0], row.f, 1e-5f);
        EXPECT_TRUE(Near(out.values->m_PositionValues[0], row.v, 1e-5f));
        EXPECT_TRUE(Near(out.values->m_ScaleValues[0], row.v, 1e-5f));
        EXPECT_TRUE(Near(out.values->m_QuaternionValues[0], row.q, 1e-6f));
        EXPECT_FALSE(out.mask->m_FloatValues[0]) << "the pending flag is cleared";
        EXPECT_FALSE(out.mask->m_IntValues[0]);
        // The tolerance above would also accept an interpolation that rounds; at a weight of
        // exactly 1 the input has to arrive unchanged.
        if (row.weight == 1.0f)
        {
            EXPECT_EQ(out.values->m_FloatValues[0], 4.0f);
        }
    }
    // Ints at exactly 0.5: the default where pending, else the output stays; above 0.5 the input.
    struct IntRow
    {
        float weight;
        bool pending;
        int32_t expected;
    };
    for (const IntRow& row : {IntRow{0.5f, true, 30}, IntRow{0.5f, false, 20}, IntRow{0.51f, false, 40}})
    {
        Values out(kOneOfEach), in(kOneOfEach), defaults(kOneOfEach);
        // 20, 40 and 30 mark the output, the input and the default, so the expected number names
        // the source that was chosen.
        out.values->m_IntValues[0] = 20;
        in.values->m_IntValues[0] = 40;
        defaults.values->m_IntValues[0] = 30;
        SetValueMask(in.mask, true);
        SetValueMask(out.mask, row.pending);
        ValueArrayAdd(defaults.values, in.values, in.mask, row.weight, false, out.values, out.mask);
        EXPECT_EQ(out.values->m_IntValues[0], row.expected) << row.weight << " " << row.pending;
    }
}

// Whole-array shortcuts must agree with the per-value rule for every mix of input and pending
// flags: a shortcut taken on the wrong mix would layer a default or an unwritten input.
TEST(ValueArray, AddFollowsEachFloatsOwnFlagsWhateverTheMix)
{
    // Nine is not a multiple of four, so a loop that takes four values at a time has one left
    // over.
    constexpr int kCount = 9;
    // Kind 0 flags everything, kind 1 nothing, and kind 2 leaves out the indices 1, 4 and 7, which
    // puts holes in different places of successive groups of four.
    const auto pattern = [](int kind, int i) { return kind == 0 || (kind == 2 && i % 3 != 1); };
    struct Form
    {
        float weight;
        bool additive;
    };
    for (const Form form : {Form{0.3f, false}, Form{0.3f, true}, Form{1.0f, false}})
        for (int inKind = 0; inKind < 3; ++inKind)
            for (int pendingKind = 0; pendingKind < 3; ++pendingKind)
            {
                SCOPED_TRACE(::testing::Message() << "weight " << form.weight << " additive " << form.additive
                                                  << " input flags " << inKind << " pending " << pendingKind);
                const std::vector<uint32_t> floats(kCount, kFloatType);
                Values out(floats), in(floats), defaults(floats);
                for (int i = 0; i < kCount; ++i)
                {
                    // The outputs run from 2 to 10, the inputs from 40 to 48 and the defaults from
                    // -7 down to -15. The ranges do not overlap, so a value from the wrong source
                    // cannot pass.
                    out.values->m_FloatValues[i] = 2.0f + float(i);
                    in.values->m_FloatValues[i] = 40.0f + float(i);
                    defaults.values->m_FloatValues[i] = -7.0f - float(i);
                    in.mask->m_FloatValues[i] = pattern(inKind, i);
                    out.mask->m_FloatValues[i] = pattern(pendingKind, i);
                }
                ValueArrayAdd(defaults.values, in.values, in.mask, form.weight, form.additive, out.values, out.mask);
                for (int i = 0; i < kCount; ++i)
                {
                    const bool written = pattern(inKind, i), pending = pattern(pendingKind, i);
                    // Traced for index 0 at weight 0.3 without additive: a pending value has the
                    // base -7 and becomes 12 - 4.9 = 7.1, while one already written has the base 2
                    // and becomes 12 + 1.4 = 13.4.
                    const float base = pending ? -7.0f - float(i) : 2.0f + float(i);
                    const float value = 40.0f + float(i);
                    const float expected = !written       ? 2.0f + float(i)
                                           : form.additive ? form.weight * value + base
                                           : form.weight < 1.0f
                                               ? form.weight * value + (1.0f - form.weight) * base
                                               : value;
                    // Compared exactly, so the expected expression has to keep its order of
                    // operations; base + weight * (value - base) is equal on paper but may round
                    // differently.
                    EXPECT_EQ(out.values->m_FloatValues[i], expected) << "value " << i;
                    // A pending value without an input keeps its flag and its old number: the
                    // default is not filled in early, and a later layer can still use it as the
                    // base.
                    EXPECT_EQ(out.mask->m_FloatValues[i], pending && !written) << "value " << i;
                }
            }
}

TEST(ValueArray, BlendEndFillsOnlyWrittenValuesBelowAFullWeight)
{
    const float kInf = std::numeric_limits<float>::infinity();
    for (const bool allWritten : {true, false})
    {
        SCOPED_TRACE(allWritten ? "every value written" : "the first value unwritten");
        const std::vector<uint32_t> floats(4, kFloatType);
        Values out(floats), defaults(floats);
        // Value 1 is -0 at full weight with an infinite default. Adding (1 - 1) times infinity
        // would give a NaN, and even a positive finite default would turn -0 into +0, so the
        // addition has to be skipped and not merely scaled by zero.
        const float start[4] = {1.0f, -0.0f, 2.0f, 3.0f}, weight[4] = {0.25f, 1.0f, 1.0f, 0.5f};
        const float fallback[4] = {4.0f, kInf, 5.0f, 6.0f};
        for (int i = 0; i < 4; ++i)
        {
            out.values->m_FloatValues[i] = start[i];
            out.weights->m_FloatValues[i] = weight[i];
            defaults.values->m_FloatValues[i] = fallback[i];
            out.mask->m_FloatValues[i] = allWritten || i != 0;
        }
        ValueArrayBlendEnd(out.values, out.mask, out.weights, defaults.values);
        // Written, it is 1 + 0.75 * 4 = 4; unwritten, it stays 1 although its weight is below one.
        EXPECT_EQ(out.values->m_FloatValues[0], allWritten ? 4.0f : 1.0f);
        // A full weight takes nothing from its default, not even an infinite one, and keeps -0.
        EXPECT_EQ(out.values->m_FloatValues[1], 0.0f);
        // -0 and 0 compare equal, so the sign needs a check of its own.
        EXPECT_TRUE(std::signbit(out.values->m_FloatValues[1]));
        EXPECT_EQ(out.values->m_FloatValues[2], 2.0f);
        EXPECT_EQ(out.values->m_FloatValues[3], 6.0f);
    }
    // Every value written below a full weight, and one unwritten among them: each takes its share.
    for (const bool allWritten : {true, false})
    {
        const std::vector<uint32_t> floats(5, kFloatType);
        Values out(floats), defaults(floats);
        for (int i = 0; i < 5; ++i)
        {
            out.values->m_FloatValues[i] = float(i);
            // The weights run from 0 to 0.8, so none is full. Value 0 takes the whole default of
            // 8, and value 3 becomes 3 + 0.4 * 8 = 6.2.
            out.weights->m_FloatValues[i] = 0.2f * float(i);
            defaults.values->m_FloatValues[i] = 8.0f;
            out.mask->m_FloatValues[i] = allWritten || i != 2;
        }
        ValueArrayBlendEnd(out.values, out.mask, out.weights, defaults.values);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(out.values->m_FloatValues[i],
                      !allWritten && i == 2 ? 2.0f : float(i) + (1.0f - 0.2f * float(i)) * 8.0f)
                << i;
    }
}

TEST(ValueArray, AddingTheDifferenceToTheReferenceGivesTheValueBack)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-3.0f, 3.0f);
    for (int i = 0; i < 200; ++i)
    {
        Values a(kOneOfEach), ref(kOneOfEach), out(kOneOfEach);
        // Braces evaluate their elements from left to right, so these draws have a fixed order.
        const float4 av{u(rng), u(rng), u(rng), 0.0f}, rv{u(rng), u(rng), u(rng), 0.0f};
        float draws[8];
        for (float& draw : draws)
            draw = u(rng);
        // These components come from the array because they are function arguments, whose order of
        // evaluation is not fixed.
        const float4 aq = AxisAngle(draws[0], draws[1], draws[2], draws[3]);
        const float4 rq = AxisAngle(draws[4], draws[5], draws[6], draws[7]);
        SetAll(a, u(rng), 0, av, aq, av);
        SetAll(ref, u(rng), 0, rv, rq, rv);
        // Saved now because the subtraction below overwrites a with the difference.
        const float af = a.values->m_FloatValues[0];
        SetValueMask(a.mask, true);
        // With a value of 2 and a reference of 0.5, a then holds 1.5, and adding that to the
        // reference at weight 1 gives 2 again.
        ValueArraySub(ref.values, a.values, a.mask);
        // The reference is the base the difference is layered onto.
        ValueArrayCopy(ref.values, out.values);
        // No value is pending, so the output's own copy of the reference is the base rather than
        // the default.
        SetValueMask(out.mask, false);
        ValueArrayAdd(ref.values, a.values, a.mask, 1.0f, true, out.values, out.mask);
        EXPECT_NEAR(out.values->m_FloatValues[0], af, 1e-5f);
        EXPECT_TRUE(Near(out.values->m_PositionValues[0], av, 1e-5f));
        // q and -q are the same rotation, and the round trip may come back with either sign.
        EXPECT_TRUE(Near(out.values->m_QuaternionValues[0], aq, 2e-6f) ||
                    Near(out.values->m_QuaternionValues[0], -aq, 2e-6f));
    }
}

TEST(ValueArray, LoopBendsTheStopOntoTheStart)
{
    const float4 startQ = AxisAngle(0, 1, 0, 0.4f), stopQ = AxisAngle(1, 1, 0, 1.3f);
    Values start(kOneOfEach), stop(kOneOfEach), v(kOneOfEach);
    SetAll(start, 1.0f, 1, float4(1, 2, 3, 0), startQ, float4(1, 1, 1, 1));
    SetAll(stop, 5.0f, 5, float4(4, 4, 4, 0), stopQ, float4(2, 2, 2, 1));
    SetValueMask(v.mask, true);
    struct Row
    {
        float t;
        bool atStop;
    };
    // At t = 0 nothing may move, whether v is at the stop or somewhere unrelated; at t = 1 a v
    // that equals the stop has to land on the start, so the float goes from 5 to 1.
    for (const Row& row : {Row{0.0f, true}, Row{1.0f, true}, Row{0.0f, false}})
    {
        // The loop changes v in place, so it is filled afresh for each row.
        SetAll(v, 9.0f, 9, float4(7, 7, 7, 0), AxisAngle(0, 0, 1, 0.2f), float4(3, 3, 3, 1));
        if (row.atStop)
            ValueArrayCopy(stop.values, v.values);
        // Taken before the call, as the unbent values are gone afterwards.
        const float f0 = v.values->m_FloatValues[0];
        const float4 q0 = v.values->m_QuaternionValues[0], p0 = v.values->m_PositionValues[0];
        ValueArrayLoop(start.values, stop.values, v.values, row.t, v.mask);
        if (row.t == 0.0f)
        {
            EXPECT_EQ(v.values->m_FloatValues[0], f0);
            EXPECT_TRUE(Near(v.values->m_PositionValues[0], p0, 0.0f));
            EXPECT_TRUE(Near(v.values->m_QuaternionValues[0], q0, 1e-6f));
        }
        else
        {
            EXPECT_EQ(v.values->m_FloatValues[0], 1.0f);
            EXPECT_TRUE(Near(v.values->m_PositionValues[0], float4(1, 2, 3, 0), 1e-6f));
            EXPECT_TRUE(Near(v.values->m_ScaleValues[0], float4(1, 1, 1, 1), 1e-6f));
            EXPECT_TRUE(Near(v.values->m_QuaternionValues[0], startQ, 1e-6f));
            EXPECT_EQ(v.values->m_IntValues[0], 5) << "ints are not bent";
        }
    }
}

TEST(ValueArray, BlobArraysOfVectorsAreSixteenByteAligned)
{
    // Forwards each request to a real allocator and notes the alignment asked for. A check of the
    // address alone could pass by luck, since a block may happen to lie on a multiple of 16.
    struct Recorder : torvik::memory::Allocator
    {
        void* Allocate(uint32_t size, uint32_t alignment) override
        {
            lastAlignment = alignment;
            return inner.Allocate(size, alignment);
        }
        void Deallocate(void* p) override { inner.Deallocate(p); }
        torvik::memory::TorvikAllocator inner{kMemAnimation};
        uint32_t lastAlignment = 0;
    } recorder;
    OffsetPtr<float4> data;
    uint32_t size = 0;
    OffsetPtrArrayTransfer<float4> array(data, size, &recorder);
    // Resizing allocates through the recorder and stores the block in data, which the test then
    // has to free itself.
    array.resize(3);
    EXPECT_EQ(recorder.lastAlignment, 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.Get()) % 16, 0u);
    recorder.Deallocate(data.Get());
    OffsetPtr<uint8_t> bytes;
    OffsetPtrArrayTransfer<uint8_t> byteArray(bytes, size, &recorder);
    byteArray.resize(3);
    // Bytes need no alignment of their own, yet the request is for 4, so the element's alignment
    // is not passed on as it is.
    EXPECT_EQ(recorder.lastAlignment, 4u);
    recorder.Deallocate(bytes.Get());
}
} // namespace ValueArrayTests
