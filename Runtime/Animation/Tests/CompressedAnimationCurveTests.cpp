// Compressed rotation curves: key times in hundredths, packed values and slopes, and the refusal
// of records whose parts do not hold the keys their times announce.
#include "Runtime/Animation/CompressedAnimationCurve.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace CompressedAnimationCurveTests
{
namespace
{
// Builds a curve that differs between tests only in its key times; tests that need other values or
// slopes change the keys afterwards.
QuaternionCurve CurveOf(const std::vector<float>& times)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (size_t i = 0; i < times.size(); ++i)
    {
        KeyframeTpl<Quaternionf> key(times[i], Quaternionf(0.1f * float(i), 0.0f, 0.0f, 1.0f));
        // A unit quaternion, as 0.36 + 0.64 = 1.
        key.value = Quaternionf(0.6f, 0.0f, 0.0f, 0.8f);
        // In and out slopes are equal, which lets the packed form keep one set. Their components
        // span exactly [-0.5, 0.5], the range the slope tolerances below are worked out from.
        key.inSlope = Quaternionf(0.5f, -0.5f, 0.25f, 0.0f);
        key.outSlope = key.inSlope;
        curve.curve.GetKeys().push_back(key);
    }
    return curve;
}

std::vector<uint32_t> Unpacked(const PackedIntVector& packed)
{
    std::vector<uint32_t> out(packed.m_NumItems);
    EXPECT_TRUE(packed.UnpackInts(out.data()));
    return out;
}
} // namespace

TEST(CompressedAnimationCurve, KeyTimesAreHundredthsStoredAsDifferences)
{
    const struct
    {
        std::vector<float> times;
        // For 0, 0.5 and 1.25 the times in hundredths are 0, 50 and 125, stored as 0, 50 and 125 -
        // 50 = 75. For -1, 0 and 1 the start of -100 is dropped, leaving 0, 100, 100, so the
        // decoded curve begins at 0 and the original start is lost.
        std::vector<uint32_t> stored;
        std::vector<float> decoded;
    } cases[] = {
        {{0.0f, 0.5f, 1.25f}, {0, 50, 75}, {0.0f, 0.5f, 1.25f}},
        {{0.456f}, {45}, {0.45f}},                                // truncated, not rounded
        {{-1.0f, 0.0f, 1.0f}, {0, 100, 100}, {0.0f, 1.0f, 2.0f}}, // shifted to start at 0
        {{}, {}, {}},
    };
    for (const auto& c : cases)
    {
        CompressedAnimationCurve packed;
        packed.CompressQuatCurve(CurveOf(c.times));
        EXPECT_EQ(Unpacked(packed.m_Times), c.stored);
        QuaternionCurve out;
        // The empty curve goes through here as well: no keys is a valid record, not a corrupt one.
        ASSERT_TRUE(packed.DecompressQuatCurve(out));
        ASSERT_EQ(out.curve.GetKeyCount(), int(c.decoded.size()));
        for (size_t k = 0; k < c.decoded.size(); ++k)
            EXPECT_FLOAT_EQ(out.curve.GetKey(int(k)).time, c.decoded[k]) << k;
    }
}

TEST(CompressedAnimationCurve, OutSlopesAreStoredOnlyWhenSomeDiffer)
{
    QuaternionCurve same = CurveOf({0.0f, 1.0f, 2.0f});
    CompressedAnimationCurve packed;
    packed.CompressQuatCurve(same);
    // Three keys with four components each, stored once for both directions.
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 12u);

    QuaternionCurve differs = same;
    // One component of one key is enough to store out slopes for all three keys, 2 * 12 = 24. The
    // new value lies inside the old range, so the precision stays the same.
    differs.curve.GetKey(1).outSlope.z = -0.25f;
    // Compresses into the object used above, so the result must replace the earlier contents and
    // not add to them.
    packed.CompressQuatCurve(differs);
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 24u);
    QuaternionCurve out;
    ASSERT_TRUE(packed.DecompressQuatCurve(out));
    // 6 bits over the one shared range [-0.5, 0.5].
    EXPECT_NEAR(out.curve.GetKey(1).outSlope.z, -0.25f, 1.0f / 63);
    // Six bits give 63 steps over a range of width 1, so a decoded slope is within 1/63 of its
    // source. The in slope of the changed key must keep its own value of 0.25.
    EXPECT_NEAR(out.curve.GetKey(1).inSlope.z, 0.25f, 1.0f / 63);
    EXPECT_NEAR(out.curve.GetKey(2).outSlope.x, 0.5f, 1.0f / 63);
}

TEST(CompressedAnimationCurve, AllEqualSlopesTakeNoBitsAndDecodeExactly)
{
    QuaternionCurve curve = CurveOf({0.0f, 1.0f});
    for (int k = 0; k < 2; ++k)
        curve.curve.GetKey(k).inSlope = curve.curve.GetKey(k).outSlope = Quaternionf(0.3f, 0.3f, 0.3f, 0.3f);
    CompressedAnimationCurve packed;
    packed.CompressQuatCurve(curve);
    // All slopes are the same number, so the range has no width and there is nothing to tell apart
    // by bits.
    EXPECT_EQ(packed.m_Slopes.m_BitSize, 0);
    QuaternionCurve out;
    ASSERT_TRUE(packed.DecompressQuatCurve(out));
    // Compared exactly and not within a tolerance, because with zero bits no rounding to a step
    // takes place.
    EXPECT_EQ(out.curve.GetKey(1).outSlope.w, 0.3f);
}

TEST(CompressedAnimationCurve, ValuesWrapModesAndPathComeBack)
{
    QuaternionCurve curve = CurveOf({0.0f, 0.25f});
    // Both used components are negative. The opposite quaternion is the same rotation, but the
    // checks below compare components, so the signs have to survive packing.
    curve.curve.GetKey(1).value = Quaternionf(0.0f, 0.0f, -0.6f, -0.8f);
    curve.curve.SetPreInfinity(2);
    curve.curve.SetPostInfinity(4);
    CompressedAnimationCurve packed;
    packed.CompressQuatCurve(curve);
    QuaternionCurve out;
    ASSERT_TRUE(packed.DecompressQuatCurve(out));
    EXPECT_EQ(out.path, "Root/Arm");
    // Compared with what the source curve reports, not with the numbers passed to the setters.
    EXPECT_EQ(out.curve.GetPreInfinity(), curve.curve.GetPreInfinity());
    EXPECT_EQ(out.curve.GetPostInfinity(), curve.curve.GetPostInfinity());
    const Quaternionf& q = out.curve.GetKey(1).value;
    EXPECT_NEAR(q.z, -0.6f, 2.0f / 1023);
    EXPECT_NEAR(q.w, -0.8f, 0.01f);
    EXPECT_NEAR(out.curve.GetKey(0).value.x, 0.6f, 0.01f);
    // Sampling the rebuilt curve stays finite.
    const Quaternionf mid = out.curve.EvaluateClamp(0.125f);
    EXPECT_TRUE(std::isfinite(mid.x) && std::isfinite(mid.w));
}

TEST(CompressedAnimationCurve, RecordsShorterThanTheirTimesAreRefusedAndTheCurveEmpty)
{
    const auto valuesShort = [](CompressedAnimationCurve& c)
    {
        // One value where the times announce three keys.
        const Quaternionf one[1] = {Quaternionf(0, 0, 0, 1)};
        c.m_Values.PackQuats(one, 1);
    };
    const auto slopesShort = [](CompressedAnimationCurve& c)
    {
        // Four slope components where three keys need at least twelve.
        const float few[4] = {0, 1, 2, 3};
        c.m_Slopes.PackFloats(few, 1, sizeof(float), 4, 6, false);
    };
    // The item count still says three, but the bytes that should hold the times are gone.
    const auto truncatedTimes = [](CompressedAnimationCurve& c) { c.m_Times.m_Data.clear(); };
    const auto manyTimes = [](CompressedAnimationCurve& c)
    {
        // With zero bits per item even this huge count needs no bytes, so a check of the byte
        // length alone would accept it. The count has to be held against the values and slopes
        // before it sizes anything.
        c.m_Times.m_NumItems = 0x7FFFFFFF;
        c.m_Times.m_BitSize = 0;
    };
    const std::function<void(CompressedAnimationCurve&)> breaks[] = {valuesShort, slopesShort, truncatedTimes,
                                                                     manyTimes};
    for (size_t i = 0; i < std::size(breaks); ++i)
    {
        CompressedAnimationCurve packed;
        // Compressed afresh in each round, so a record carries one kind of damage and a refusal
        // can be traced to it.
        packed.CompressQuatCurve(CurveOf({0.0f, 0.5f, 1.0f}));
        breaks[i](packed);
        // Starts with two keys, so the zero keys expected below show that a refusal empties the
        // caller's curve instead of leaving old data in it.
        QuaternionCurve out = CurveOf({0.0f, 2.0f});
        CapturedLog log;
        EXPECT_FALSE(packed.DecompressQuatCurve(out)) << i;
        // One message per refused record, naming the curve by its path.
        EXPECT_EQ(log.Count("Corrupt compressed rotation curve 'Root/Arm'"), 1u) << i;
        EXPECT_EQ(out.curve.GetKeyCount(), 0) << i;
    }
}
} // namespace CompressedAnimationCurveTests
