// Script curves and keys, clip faces and the script event.
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Math/AnimationCurve.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Animation/AnimationEvent.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace AnimationCurveScriptTests
{
using OrvaneEngine::AnimationCurve;
using OrvaneEngine::Keyframe;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Lays keys out as four floats each: time, value, in tangent, out tangent. Key i starts at index 4
// * i, so index 4 is the second key's time. Whole curves can then be compared in one check.
std::vector<float> Flat(const std::vector<Keyframe>& keys)
{
    std::vector<float> out;
    for (const Keyframe& k : keys)
        out.insert(out.end(), {k.get_time(), k.get_value(), k.get_inTangent(), k.get_outTangent()});
    return out;
}

class AnimationCurveScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
};

TEST_F(AnimationCurveScriptTest, LinearAndEaseInOutKeysAndTheirValues)
{
    const ScriptRef<AnimationCurve> linear = AnimationCurve::Linear(0, 0, 2, 1);
    // The slope is (1 - 0) / (2 - 0) = 0.5. It is set only on the sides facing the segment: out of
    // the first key and into the last. The outer tangents stay 0.
    EXPECT_EQ(Flat(linear->get_keys()), (std::vector<float>{0, 0, 0, 0.5f, 2, 1, 0.5f, 0}));
    EXPECT_FLOAT_EQ(linear->Evaluate(1.0f), 0.5f);
    const ScriptRef<AnimationCurve> ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_EQ(Flat(ease->get_keys()), (std::vector<float>{0, 0, 0, 0, 1, 1, 0, 0}));
    EXPECT_FLOAT_EQ(ease->Evaluate(0.5f), 0.5f);
    // With both tangents 0 the curve is 3t² - 2t³, which gives 0.15625 at t = 0.25, below the
    // straight line's 0.25. At the midpoint the two meet, so 0.5 alone would not tell them apart.
    EXPECT_LT(ease->Evaluate(0.25f), 0.25f) << "eases in";
}

TEST_F(AnimationCurveScriptTest, KeysReadBackSortedWithoutInvalidOnes)
{
    AnimationCurve curve;
    // Four keys go in out of order and three come back sorted by time. The key at time 1 is
    // dropped because its value is NaN, though its time is valid.
    curve.set_keys(std::vector<Keyframe>{{2, 20}, {0, 0}, {1, std::numeric_limits<float>::quiet_NaN()}, {1.5f, 15}});
    EXPECT_EQ(Flat(curve.get_keys()), (std::vector<float>{0, 0, 0, 0, 1.5f, 15, 0, 0, 2, 20, 0, 0}));
    EXPECT_EQ(curve.get_length(), 3);
    // No key list at all empties the curve and raises nothing.
    curve.set_keys(std::nullopt);
    EXPECT_EQ(curve.get_length(), 0);
}

TEST_F(AnimationCurveScriptTest, IndexChecksRaiseTheOutOfRangeErrorNamedAfterTheMember)
{
    // Two keys, so 0 and 1 are the valid indices: 2 is the first one past the end and -1 the first
    // one below.
    const ScriptRef<AnimationCurve> curve = AnimationCurve::Linear(0, 0, 1, 1);
    const struct
    {
        // The text is compared whole. An empty one means the call must not raise, as for index 1,
        // the last valid key.
        std::function<void()> call;
        const char* raised;
    } cases[] = {
        {[&] { curve->get_Item(2); }, "IndexOutOfRangeException: GetKey"},
        {[&] { curve->get_Item(-1); }, "IndexOutOfRangeException: GetKey"},
        {[&] { curve->MoveKey(2, Keyframe(0.5f, 1)); }, "IndexOutOfRangeException: MoveKey"},
        {[&] { curve->RemoveKey(-1); }, "IndexOutOfRangeException: RemoveKey"},
        {[&] { curve->SmoothTangents(5, 0); }, "IndexOutOfRangeException: SmoothTangents"},
        {[&] { curve->get_Item(1); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScriptExceptionRaisedBy(c.call), c.raised);
    EXPECT_EQ(curve->get_length(), 2) << "refused calls change nothing";
}

TEST_F(AnimationCurveScriptTest, EditingKeysAndAFinalisedCurve)
{
    AnimationCurve curve;
    // AddKey returns the index where the key lands in time order. The key at time 0 goes in front
    // of the one at time 1, so both calls return 0.
    EXPECT_EQ(curve.AddKey(1, 1), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0, 0, 0, 2)), 0);
    EXPECT_EQ(curve.AddKey(1, 5), -1) << "a key has that time";
    // Moving the first key from time 0 to time 3 puts it behind the key at time 1, so its index
    // becomes 1. An index kept from before a move may then name another key.
    EXPECT_EQ(curve.MoveKey(0, Keyframe(3, 3)), 1);
    EXPECT_EQ(Flat(curve.get_keys())[4], 3.0f);
    curve.RemoveKey(0);
    EXPECT_EQ(curve.get_length(), 1);
    curve.set_postWrapMode(2);
    EXPECT_EQ(curve.get_postWrapMode(), 2);
    Keyframe key(1, 2, 3, 4);
    key.set_tangentMode(3);
    // The tangent mode reads 0 whatever was set.
    EXPECT_EQ(key.get_tangentMode(), 0);
    // After Cleanup the script object is still there but its curve is not, so using it raises an
    // error.
    curve.Cleanup();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { curve.Evaluate(0); }), "NullReferenceException: GetRef");
}

TEST_F(AnimationCurveScriptTest, ANewEventHasEmptyStringsAndNoSource)
{
    const ScriptRef<OrvaneEngine::AnimationEvent> event = Scripting::New<OrvaneEngine::AnimationEvent>();
    // The string objects themselves must exist. An empty text from the getter alone would not show
    // whether the field is an empty string or null.
    ASSERT_NE(event->value.functionName.Get(), nullptr);
    ASSERT_NE(event->value.stringParameter.Get(), nullptr);
    EXPECT_EQ(event->get_functionName(), "");
    EXPECT_EQ(event->get_data(), "");
    EXPECT_FALSE(event->get_isFiredByLegacy());
    EXPECT_FALSE(event->get_isFiredByAnimator());
    EXPECT_EQ(event->get_time(), 0.0f);
    EXPECT_EQ(event->get_objectReferenceParameter(), nullptr);
    event->set_functionName("Step");
    event->set_time(0.5f);
    // Only the time changes between the two hashes, so a difference can come from nothing else.
    const int hash = event->GetHash();
    event->set_time(0.25f);
    EXPECT_NE(event->GetHash(), hash) << "the time is part of the hash";
}

TEST_F(AnimationCurveScriptTest, ClipEventsCrossBothWaysAndSetCurveWithNullRemovesTheCurve)
{
    const ScriptRef<OrvaneEngine::AnimationClip> clip = OrvaneEngine::AnimationClip::Create();
    ASSERT_TRUE(clip);
    const ScriptRef<OrvaneEngine::AnimationEvent> event = Scripting::New<OrvaneEngine::AnimationEvent>();
    event->set_functionName("Step");
    event->set_stringParameter("left");
    event->set_intParameter(7);
    event->set_time(0.5f);
    clip->AddEvent(event.Get());
    // Name, string, number and time are each given a value that differs from a new event's, so a
    // field lost on the way in or out would show.
    const std::vector<ScriptRef<OrvaneEngine::AnimationEvent>> events = clip->get_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->get_functionName(), "Step");
    EXPECT_EQ(events[0]->get_stringParameter(), "left");
    EXPECT_EQ(events[0]->get_intParameter(), 7);
    EXPECT_EQ(events[0]->get_time(), 0.5f);
    clip->set_events({});
    EXPECT_TRUE(clip->get_events().empty());
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { clip->AddEvent(nullptr); }).rfind("NullReferenceException", 0), 0u);

    clip->set_legacy(true);
    const ScriptRef<AnimationCurve> curve = AnimationCurve::Linear(0, 0, 2, 1);
    // Here the animated class is given as a number, not as a type object. The property ends up
    // among the clip's float curves, and the last key at 2 sets the clip's length.
    clip->SetCurve("child", 108, "m_Intensity", curve.Get());
    ASSERT_EQ(clip->Native().GetFloatCurves().size(), 1u);
    EXPECT_FLOAT_EQ(clip->get_length(), 2.0f);
    // Path, class and property together pick the curve to remove, so they repeat the call that
    // added it.
    clip->SetCurve("child", 108, "m_Intensity", nullptr);
    EXPECT_TRUE(clip->Native().GetFloatCurves().empty()) << "a null curve removes the curve";
}
} // namespace AnimationCurveScriptTests
