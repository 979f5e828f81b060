/*
 * Checks how animation curves reach the enabled state of script components. The fixture installs a
 * recording animation module before the base set-up and picks the one registration made for script
 * components out of the record; the tests then call its binding directly. The last test uses the
 * plain fixture, without a module, where no binding may exist.
 */
#include "Runtime/Animation/GenericBinding.h"
#include "Runtime/Animation/Testing/RecordingAnimation.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoBehaviourAnimationBinding.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

namespace
{
using BehaviourScriptTesting::BehaviourScriptTest;
using BehaviourScriptTesting::Events;

class AnimationBindingTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // Has to come before the base set-up, during which the binding is registered; without a
        // module none is made.
        SetIAnimation(&m_Animation);
        BehaviourScriptTest::SetUp();
    }
    void TearDown() override
    {
        BehaviourScriptTest::TearDown();
        // Taken out after the base has been torn down. m_Animation dies with the fixture, so the
        // pointer must not stay set.
        SetIAnimation(nullptr);
    }
    // The one registration for script components (other classes register bindings of their own).
    const RecordingAnimation::Registration& ScriptRegistration() const
    {
        const RecordingAnimation::Registration* found = nullptr;
        int count = 0;
        for (const RecordingAnimation::Registration& r : m_Animation.registrations)
            if (r.classID == kClassMonoBehaviour)
                found = &r, ++count;
        EXPECT_EQ(count, 1);
        return *found;
    }
    RecordingAnimation m_Animation;
};

TEST_F(AnimationBindingTest, RegistersForScriptComponentsUnderItsCustomType)
{
    const RecordingAnimation::Registration& r = ScriptRegistration();
    EXPECT_EQ(r.classID, kClassMonoBehaviour);
    EXPECT_EQ(r.customBindingType, 24);
    EXPECT_EQ(r.binding, GetMonoBehaviourAnimationBindingForTests());
    EXPECT_NE(r.binding, nullptr);
}

TEST_F(AnimationBindingTest, OnlyTheEnabledStateOfValueCurvesBinds)
{
    const IAnimationBinding& binding = *ScriptRegistration().binding;
    OrvaneEngine::Animation::GenericBinding generic;
    // 7 is only a marker: the check after the call shows that a successful bind leaves the
    // attribute as it was.
    generic.attribute = 7;
    EXPECT_TRUE(binding.GenerateBinding("m_Enabled", false, generic));
    EXPECT_EQ(generic.attribute, 7u);
    EXPECT_FALSE(binding.GenerateBinding("m_Enabled", true, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Speed", false, generic));
    Orvane::GameObject& go = MakeObject("Animated");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    OrvaneEngine::Animation::BoundCurve bound;
    EXPECT_EQ(binding.BindValue(behaviour, generic, bound), 100001);
    EXPECT_EQ(binding.GetPPtrValue(bound), 0);
}

TEST_F(AnimationBindingTest, CurveValuesNearZeroDisableAndOthersEnable)
{
    const IAnimationBinding& binding = *ScriptRegistration().binding;
    Orvane::GameObject& go = MakeObject("Animated");
    MonoBehaviour& behaviour = Attach(go, m_LifeProbe);
    OrvaneEngine::Animation::BoundCurve bound;
    bound.targetObject = &behaviour;
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {-0.5f, true}, {0.001f, false}, {-0.001f, false}, {0.0011f, true}, {1.0f, true}};
    // The limit is 0.001, inclusive and by magnitude: 0.001 and -0.001 disable, 0.0011 and -0.5
    // enable. The value reads back as 1 or 0, so 0.0011 written gives 1.
    for (const auto& c : cases)
    {
        binding.SetFloatValue(bound, c.value);
        EXPECT_EQ(behaviour.GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(binding.GetFloatValue(bound), c.enabled ? 1.0f : 0.0f) << c.value;
    }
    // The script hears it as any enable and disable (the first OnEnable is the attachment's).
    EXPECT_EQ(EventsWithout("Awake"),
              (std::vector<std::string>{"Animated:OnEnable", "Animated:OnDisable", "Animated:OnEnable",
                                        "Animated:OnDisable", "Animated:OnEnable"}));
}

TEST_F(BehaviourScriptTest, WithoutTheAnimationModuleNoBindingExists)
{
    EXPECT_EQ(GetMonoBehaviourAnimationBindingForTests(), nullptr);
}
} // namespace
