// A selectable's animation transition: each state's trigger is set on the animator beside the
// control after the four are reset, and nothing reaches an animator without a controller or one
// that is disabled. Compiled alone: it includes the controller headers (see the folder's list).
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Testing/FakeControllerPlayable.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "scripting-api/UI/Selectable.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

#include <string>

namespace SelectableAnimationTests
{
// The CRC is unsigned and the fake's parameters are keyed by int, so the cast happens here once.
// SetUp fills the map and the tests read it through this same function, which keeps the two keys
// equal.
int TriggerHash(const std::string& name)
{
    return int(ComputeCRC32(name.data(), name.size()));
}

class SelectableAnimationTest : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UITesting::UIHostTest::SetUp();
        for (const char* name : {"Normal", "Highlighted", "Pressed", "Disabled"})
            fake.parameters[TriggerHash(name)] = {AnimatorTesting::FakeControllerPlayable::kTrigger, 0.0f, false};
        // The list holds a pointer to the fixture's own member, so TearDown installs an empty list
        // before the fixture goes away.
        AnimatorTesting::InstallFakeControllers(nullptr, {&fake});
        controller = static_cast<AnimatorController*>(
            Object::Produce(AnimatorController::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        controller->SetController(torvik_testing::SampleController(controller->GetAllocator()), 0);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
        Orvane::GameObject& go = MakeRect("B");
        animator = static_cast<Animator*>(AddComponent(go, "Animator"));
        animator->SetRuntimeAnimatorController(controller);
        control = static_cast<OrvaneEngine::UI::Selectable*>(&AddScript(go, "Selectable"));
        // Comes last on purpose: the switch to Animation sets the trigger at once, so the animator
        // must already have its controller.
        control->set_transition(OrvaneEngine::UI::Selectable::Animation);
        EXPECT_EQ(Trigger("Normal"), 1.0f) << "the new transition shows the current state";
        // Clears the "Normal" trigger that the switch has just raised, so a 1 seen in a test comes
        // from that test's own steps.
        for (auto& parameter : fake.parameters)
            parameter.second.value = 0.0f;
    }
    void TearDown() override
    {
        AnimatorTesting::InstallFakeControllers(nullptr, {});
        UITesting::UIHostTest::TearDown();
    }
    float Trigger(const char* name) { return fake.parameters[TriggerHash(name)].value; }

    AnimatorTesting::FakeControllerPlayable fake;
    AnimatorController* controller = nullptr;
    Animator* animator = nullptr;
    OrvaneEngine::UI::Selectable* control = nullptr;
};

TEST_F(SelectableAnimationTest, EachStateSetsItsTriggerAfterResettingTheFour)
{
    ASSERT_TRUE(static_cast<bool>(control->get_animator()));
    control->set_interactable(false);
    EXPECT_EQ(Trigger("Disabled"), 1.0f);
    // Raised by hand as a leftover that no controller consumed. Turning interaction back on must
    // clear it along with "Disabled" before "Normal" is set, so exactly one of the three checked
    // triggers ends at 1.
    fake.parameters[TriggerHash("Pressed")].value = 1.0f;
    control->set_interactable(true);
    EXPECT_EQ(Trigger("Normal"), 1.0f);
    EXPECT_EQ(Trigger("Pressed"), 0.0f) << "reset before the normal trigger";
    EXPECT_EQ(Trigger("Disabled"), 0.0f);
}

TEST_F(SelectableAnimationTest, AnAnimatorWithoutControllerOrDisabledHearsNothing)
{
    animator->SetRuntimeAnimatorController(nullptr);
    EXPECT_EQ(animator->SetTrigger(TriggerHash("Disabled")), 64) << "no controller: the code, no effect";
    control->set_interactable(false);
    EXPECT_EQ(Trigger("Disabled"), 0.0f);

    // The controller is back, so the disabled animator is now the one reason for silence. The
    // control is still non-interactable from the step above, which makes the next
    // set_interactable(true) a real change of state.
    animator->SetRuntimeAnimatorController(controller);
    animator->SetEnabled(false);
    EXPECT_FALSE(control->get_animator().get_isActiveAndEnabled());
    control->set_interactable(true);
    EXPECT_EQ(Trigger("Normal"), 0.0f);
}
} // namespace SelectableAnimationTests
