// The legacy Animation component and its states as scripts see them.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "scripting-api/Animation/AnimationClip.h"
#include "scripting-api/Animation/LegacyAnimation.h"
#include "scripting-api/Bounds.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace LegacyAnimationScriptTests
{
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Gives each test a root object with a legacy Animation component and one child transform. The
// component is held twice, as native pointer and as script reference, so a test can act through
// one and check the result through the other.
class LegacyAnimationScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        Transform& root = ObjectModelTesting::MakeTransform("root", nullptr, "Animation");
        ObjectModelTesting::MakeTransform("child", &root);
        m_Native = &ObjectModelTesting::Get<::Animation>(root.GetGameObject());
        m_Animation = OrvaneEngine::AnimationRef::From(m_Native);
    }

    // A legacy clip of `length` seconds moving the child along x.
    ::AnimationClip& MakeClip(const std::string& name, float length)
    {
        auto* clip = static_cast<::AnimationClip*>(
            Object::Produce(::AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        clip->SetName(name.c_str());
        ::AnimationClip::Vector3Curve curve;
        // Relative to the object that carries the Animation component, so it has to match the name
        // given to the child in SetUp; otherwise the curve would move nothing.
        curve.path = "child";
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0, 0, 0)));
        // The last key sets the clip's length, and x runs from 0 to 1 across it. In a 2 second
        // clip x is 0.5 at 1 second.
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(length, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(curve);
        // The curve was pushed straight into the clip's own list, so the clip has to be told that
        // its contents changed.
        clip->ClipWasModified();
        return *clip;
    }

    ::Animation* m_Native = nullptr;
    OrvaneEngine::AnimationRef m_Animation;
};

TEST_F(LegacyAnimationScriptTest, TheDefaultsOfCrossFadeBlendAndPlayQueued)
{
    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&MakeClip("walk", 1.0f)), "walk");
    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&MakeClip("run", 1.0f)), "run");
    // With walk already playing, the CrossFade that follows has something to fade out.
    m_Animation.Play("walk");
    m_Animation.CrossFade("run");
    const ::AnimationState& run = *m_Native->GetState("run");
    EXPECT_FLOAT_EQ(run.GetTargetWeight(), 1.0f);
    // Fade speed is weight change per second: going from 0 to 1 in 0.3 seconds is about 3.33.
    EXPECT_FLOAT_EQ(run.GetFadeSpeed(), 1.0f / 0.3f) << "fades over 0.3 s";

    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&MakeClip("wave", 1.0f)), "wave");
    m_Animation.Blend("wave");
    const ::AnimationState& wave = *m_Native->GetState("wave");
    EXPECT_FLOAT_EQ(wave.GetTargetWeight(), 1.0f);
    EXPECT_FLOAT_EQ(wave.GetFadeSpeed(), 1.0f / 0.3f) << "from weight 0 to 1 over 0.3 s";

    m_Animation.Play("walk");
    OrvaneEngine::AnimationState* queued = m_Animation.PlayQueued("run");
    ASSERT_NE(queued, nullptr);
    ASSERT_EQ(m_Native->GetQueue().size(), 1u);
    EXPECT_EQ(m_Native->GetQueue()[0].fadeLength, 0.0f) << "queued without a fade";
}

TEST_F(LegacyAnimationScriptTest, AddClipWithANameTakesTheWholeClip)
{
    ::AnimationClip& clip = MakeClip("walk", 2.0f);
    // The clip's own name is walk but it is added as copy; the lookups below go by the added name.
    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&clip), "copy");
    EXPECT_EQ(m_Animation.GetClipCount(), 1);
    OrvaneEngine::AnimationState* state = m_Animation.get_Item("copy");
    ASSERT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(state->get_length(), 2.0f) << "no frame range cut it";
    EXPECT_EQ(m_Animation.GetClip("copy")->Native().GetLength(), 2.0f);
    EXPECT_EQ(m_Animation.GetClip("nothing"), nullptr);
    EXPECT_EQ(m_Animation.get_Item("nothing"), nullptr);
}

TEST_F(LegacyAnimationScriptTest, EnumeratingStatesAndItsBounds)
{
    OrvaneEngine::AnimationRef::Enumerator empty = m_Animation.GetEnumerator();
    EXPECT_FALSE(empty.MoveNext()) << "no states, nothing yielded";
    // With no states even index 0 is past the end. The -1 check at the end of the test covers the
    // other side of the range.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Animation.GetStateAtIndex(0); }),
              "OrvaneException: Animation State out of bounds!");

    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&MakeClip("a", 1.0f)), "a");
    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&MakeClip("b", 1.0f)), "b");
    OrvaneEngine::AnimationRef::Enumerator walk = m_Animation.GetEnumerator();
    std::vector<std::string> names;
    while (walk.MoveNext())
        names.push_back(walk.get_Current()->get_name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    walk.Reset();
    // Reset leaves the enumerator before the first state, so MoveNext is needed before the current
    // state can be read.
    ASSERT_TRUE(walk.MoveNext());
    EXPECT_EQ(walk.get_Current()->get_name(), "a") << "Reset starts again";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Animation.GetStateAtIndex(-1); }),
              "OrvaneException: Animation State out of bounds!");
}

TEST_F(LegacyAnimationScriptTest, NormalizedTimeAndSpeedAndADeadState)
{
    m_Animation.AddClip(OrvaneEngine::AnimationClip::From(&MakeClip("long", 3.0f)), "long");
    OrvaneEngine::AnimationState* state = m_Animation.get_Item("long");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(m_Animation.get_Item("long"), state) << "one script object per state";
    state->set_time(1.5f);
    // Normalized time is time divided by length: 1.5 / 3 = 0.5. The setter below goes the other
    // way, 1.0 * 3 = 3.
    EXPECT_FLOAT_EQ(state->get_normalizedTime(), 0.5f);
    state->set_normalizedTime(1.0f);
    EXPECT_FLOAT_EQ(state->get_time(), 3.0f);
    state->set_normalizedSpeed(2.0f);
    // Normalized speed counts clip lengths per second, so 2 on a 3 second clip is a speed of 2 * 3
    // = 6.
    EXPECT_FLOAT_EQ(state->get_speed(), 6.0f);
    EXPECT_FLOAT_EQ(state->get_normalizedSpeed(), 2.0f);

    // Holds the script object across the removal, so that there is still something to call once
    // its native state is gone.
    ScriptRef<OrvaneEngine::AnimationState> held(state);
    m_Animation.RemoveClip("long");
    // RemoveClip leaves the state allocated until an update runs. A step of zero does that
    // clean-up without moving time on.
    m_Native->UpdateAnimation(0.0); // frees the state it marked
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { held->get_time(); }), "NullReferenceException: GetRef");
}

TEST_F(LegacyAnimationScriptTest, SamplingAClipAndMixingTransforms)
{
    Transform& root = m_Native->GetGameObject().GetComponentTransform();
    Transform& child = root.GetChild(0);
    OrvaneEngine::AnimationClip* clip = OrvaneEngine::AnimationClip::From(&MakeClip("move", 2.0f));
    const OrvaneEngine::GameObjectRef go(static_cast<OrvaneEngine::Object*>(
        Scripting::ScriptingWrapperFor(&m_Native->GetGameObject())));
    // Sampling poses the child directly, before the clip is added to the component: x is 1 / 2 =
    // 0.5 here and 2 / 2 = 1 at the end.
    clip->SampleAnimation(go, 1.0f);
    EXPECT_NEAR(child.GetLocalPosition().x, 0.5f, 1e-5f);
    clip->SampleAnimation(go, 2.0f);
    EXPECT_NEAR(child.GetLocalPosition().x, 1.0f, 1e-5f);
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with the given text; the rest of it is left open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { clip->SampleAnimation(OrvaneEngine::GameObjectRef(), 1.0f); })
                  .rfind("NullReferenceException", 0),
              0u);
    // The second vector is the full size, so 4 along x reads back as an extent of 2.
    clip->set_localBounds(OrvaneEngine::Bounds(OrvaneEngine::Vector3(1, 2, 3), OrvaneEngine::Vector3(4, 4, 4)));
    EXPECT_EQ(clip->Native().GetBounds().GetCenter().y, 2.0f);
    EXPECT_EQ(clip->get_localBounds().get_extents().x, 2.0f);
    EXPECT_FALSE(clip->get_humanMotion());

    m_Animation.AddClip(clip, "move");
    OrvaneEngine::AnimationState* state = m_Animation.get_Item("move");
    ASSERT_NE(state, nullptr);
    const OrvaneEngine::TransformRef mix(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&child)));
    state->AddMixingTransform(mix, false);
    // A reference to the state's own container, not a copy: the later checks see the removal and
    // the second add without fetching it again. An entry pairs a transform with its recursive
    // flag.
    const auto& mixing = m_Native->GetState("move")->GetMixingTransforms();
    ASSERT_EQ(mixing.size(), 1u);
    EXPECT_EQ(mixing.begin()->first.GetInstanceID(), child.GetInstanceID());
    EXPECT_FALSE(mixing.begin()->second);
    state->RemoveMixingTransform(mix);
    EXPECT_TRUE(mixing.empty());
    state->AddMixingTransform(mix);
    ASSERT_EQ(mixing.size(), 1u);
    EXPECT_TRUE(mixing.begin()->second) << "recursive by default";
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { state->AddMixingTransform(OrvaneEngine::TransformRef()); })
                  .rfind("NullReferenceException", 0),
              0u);
}

TEST_F(LegacyAnimationScriptTest, CullingFlagsAndADestroyedComponent)
{
    m_Animation.set_animateOnlyIfVisible(true);
    // The flag and the culling type move together: true gives type 1, and type 0 reads as false.
    EXPECT_EQ(m_Animation.get_cullingType(), 1);
    EXPECT_TRUE(m_Animation.get_animateOnlyIfVisible());
    m_Animation.set_cullingType(0);
    EXPECT_FALSE(m_Animation.get_animateOnlyIfVisible());
    m_Animation.set_animateOnlyIfVisible(true);
    m_Animation.set_animateOnlyIfVisible(false);
    EXPECT_EQ(m_Animation.get_cullingType(), 0);
    // m_Native dangles from here on, so the last check goes through the script reference, which
    // reports the lost component as an exception.
    DestroyObjectHighLevel(m_Native);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { m_Animation.get_isPlaying(); }).rfind("NullReferenceException", 0), 0u);
}
} // namespace LegacyAnimationScriptTests
