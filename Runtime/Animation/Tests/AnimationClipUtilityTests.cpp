// Clip splitting: the range in either order, curves without keys, the looping frame one sample
// past the range, destinations that already hold curves, and what is not copied.
#include "Runtime/Animation/AnimationClipUtility.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"

#include <gtest/gtest.h>

namespace AnimationClipUtilityTests
{
class ClipSplittingTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    AnimationClip& MakeClip()
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        return *clip;
    }
    // Keys at 0, 1, 2 and 3 with value = time; curve 2 of the source has no keys.
    AnimationClip& Source()
    {
        // The float curves end up as m_A, m_Empty, m_B at indexes 0, 1 and 2. The empty one sits
        // in the middle so that skipping it shows: after a split m_B moves from index 2 to 1.
        AnimationClip& clip = MakeClip();
        clip.SetSampleRate(30);
        for (const char* attribute : {"m_A", "m_Empty", "m_B"})
        {
            AnimationClip::FloatCurve record;
            record.path = "Lamp";
            record.attribute = attribute;
            record.classID = 108;
            record.hash = 77;
            if (std::string(attribute) != "m_Empty")
                for (int t = 0; t < 4; ++t)
                    record.curve.AddKey(AnimationCurve::Keyframe(float(t), float(t)));
            clip.GetFloatCurves().push_back(record);
        }
        AnimationClip::QuaternionCurve turn;
        turn.path = "Hips";
        // Both quaternions stand for the same rotation, so only the sign tells the keys apart: w
        // is 1 at seconds 0 and 2, and -1 at 1 and 3. A range from 1 to 2 therefore starts on the
        // negative sign and ends on the positive one.
        for (int t = 0; t < 4; ++t)
            turn.curve.AddKey(AnimationCurveQuat::Keyframe(float(t), t % 2 == 0 ? Quaternionf(0, 0, 0, 1)
                                                                                : Quaternionf(0, 0, 0, -1)));
        clip.GetRotationCurves().push_back(turn);
        AnimationClip::PPtrCurve swap;
        swap.curve.push_back({0.5f, {}});
        clip.GetPPtrCurves().push_back(swap);
        AnimationEvent event;
        event.time = 1.5f;
        clip.AddRuntimeEvent(event);
        return clip;
    }
};

TEST_F(ClipSplittingTest, TheRangeInEitherOrderCutsTheSameCurves)
{
    AnimationClip& source = Source();
    AnimationClip& forward = MakeClip();
    AnimationClip& backward = MakeClip();
    ClipAnimation(source, forward, 1, 2, false);
    ClipAnimation(source, backward, 2, 1, false);
    ASSERT_EQ(forward.GetFloatCurves().size(), 2u); // the curve without keys adds nothing
    ASSERT_EQ(backward.GetFloatCurves().size(), 2u);
    EXPECT_EQ(forward.GetFloatCurves()[1].attribute, "m_B");
    for (AnimationClip* clip : {&forward, &backward})
    {
        // Times are shifted so the range starts at zero while values stay as they were. The source
        // key at time 1 with value 1 becomes time 0 with value 1, and the one at time 2 becomes
        // the last key, at time 1.
        const AnimationClip::FloatCurve& cut = clip->GetFloatCurves()[0];
        ASSERT_GE(cut.curve.GetKeyCount(), 2);
        EXPECT_EQ(cut.curve.GetKey(0).time, 0.0f);
        EXPECT_EQ(cut.curve.GetKey(0).value, 1.0f);
        EXPECT_EQ(cut.curve.GetKey(cut.curve.GetKeyCount() - 1).time, 1.0f);
        EXPECT_EQ(cut.hash, 77u);
        EXPECT_EQ(cut.classID, 108);
        EXPECT_EQ(cut.curve.GetInternalPreInfinity(), 2);
        EXPECT_EQ(cut.curve.GetInternalPostInfinity(), 2);
    }
    // Object-reference curves and events stay behind.
    EXPECT_TRUE(forward.GetPPtrCurves().empty());
    EXPECT_TRUE(forward.GetEvents().empty());
}

TEST_F(ClipSplittingTest, TheLoopFrameLiesOneSampleAfterTheRangeAndKeepsTheRotationsSign)
{
    AnimationClip& source = Source();
    AnimationClip& looped = MakeClip();
    // The only difference from the plain split above is the last argument, which asks for the
    // extra key that closes the loop.
    ClipAnimation(source, looped, 1, 2, true);
    const AnimationCurve& cut = looped.GetFloatCurves()[0].curve;
    const auto& last = cut.GetKey(cut.GetKeyCount() - 1);
    // The source runs at 30 samples a second, so the extra key lies at 1 + 1/30, about 1.0333, in
    // the time of the cut curve.
    EXPECT_FLOAT_EQ(last.time, 1.0f + 1.0f / 30.0f);
    EXPECT_EQ(last.value, cut.GetKey(0).value);
    const AnimationCurveQuat& turn = looped.GetRotationCurves()[0].curve;
    // The loop key copies the first (w = -1) and is flipped towards the key before it (w = 1).
    const Quaternionf before = turn.GetKey(turn.GetKeyCount() - 2).value;
    const Quaternionf end = turn.GetKey(turn.GetKeyCount() - 1).value;
    EXPECT_EQ(turn.GetKey(0).value.w, -1.0f);
    // A negative dot product would mean that interpolation crosses between opposite signs. Copied
    // unchanged, the first key would give 1 * -1 = -1 here; flipped, it gives 1.
    EXPECT_GT(before.x * end.x + before.y * end.y + before.z * end.z + before.w * end.w, 0.0f);
}

TEST_F(ClipSplittingTest, ADestinationKeepsItsCurvesAndTheSplitOnesFollow)
{
    AnimationClip& source = Source();
    AnimationClip& destination = MakeClip();
    AnimationClip::FloatCurve kept;
    kept.attribute = "m_Kept";
    destination.GetFloatCurves().push_back(kept);
    // The range covers all of the source, so both curves with keys are added to the one already
    // there: 1 + 2 = 3. They go in behind it, which keeps index 0 valid for whoever filled the
    // destination before.
    ClipAnimation(source, destination, 0, 3, false);
    ASSERT_EQ(destination.GetFloatCurves().size(), 3u);
    EXPECT_EQ(destination.GetFloatCurves()[0].attribute, "m_Kept");
    EXPECT_EQ(destination.GetFloatCurves()[1].attribute, "m_A");
}
} // namespace AnimationClipUtilityTests
