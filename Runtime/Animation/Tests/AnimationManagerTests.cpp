// The animation manager's two lists driven by the player loop's phases, and the network view of
// a component's states.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Testing/AnimationLogRecorder.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace AnimationManagerTests
{
using ObjectModelTesting::MakeTransform;

// Tests call the phase callbacks by hand instead of running a player loop, so a pass happens just
// where a test asks for one. The clock comes from a TimeManager made anew in SetUp, which makes
// state times comparable with GetCurTime.
class AnimationManagerTest : public ObjectModelTesting::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        m_Time = ObjectTransferTesting::Produce<TimeManager>();
        m_Time->Reset();
        m_Time->ResetTime(true);
        // The rate is set after both resets, so neither can undo it, and before the manager goes
        // into the context, so what reads the context sees a finished clock.
        m_Time->SetCaptureFramerate(4); // frames of exactly 0.25 s
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
    }

    // Builds a root with an Animation and one child, and returns the component already playing
    // "spin". childComponent puts a further component on the child; the culling test uses it for a
    // renderer.
    Animation& MakeAnimated(const char* name, const char* childComponent = nullptr)
    {
        Transform& root = MakeTransform(name, nullptr, "Animation");
        MakeTransform("child", &root, childComponent);
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        clip->SetName("spin");
        clip->SetWrapMode(kWrapModeLoop);
        AnimationClip::Vector3Curve curve;
        // The path is relative to the object with the Animation and has to equal the child's name
        // given to MakeTransform above, or the curve has no target.
        curve.path = "child";
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0, 0, 0)));
        // The child's x equals the clip time: 3 s gives x = 3.
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(10.0f, Vector3f(10, 0, 0)));
        clip->GetPositionCurves().push_back(curve);
        // The curve was pushed straight into the clip's own vector, so the clip is told of the
        // change before the component takes it.
        clip->ClipWasModified();
        Animation& animation = ObjectModelTesting::Get<Animation>(root.GetGameObject());
        animation.AddClip(*clip, "spin");
        animation.Play("spin", 0);
        return animation;
    }
    // Dereferences the state unchecked, so it suits only components that still have a "spin"
    // state.
    static double TimeOf(Animation& animation) { return animation.GetState("spin")->GetTime(); }

    TimeManager* m_Time = nullptr;
};

TEST_F(AnimationManagerTest, BothPhaseSlotsAreSetByTheClassAndClearedByItsCleanup)
{
    ASSERT_NE(GetAnimationManagerPtr(), nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.LegacyAnimationUpdate, nullptr);
    EXPECT_NE(gPlayerLoopCallbacks.LegacyFixedAnimationUpdate, nullptr);
    EXPECT_NE(GetIAnimationStateNetworkProvider(), nullptr);
    AnimationManager::CleanupClass();
    EXPECT_EQ(GetAnimationManagerPtr(), nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.LegacyAnimationUpdate, nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks.LegacyFixedAnimationUpdate, nullptr);
    EXPECT_EQ(GetIAnimationStateNetworkProvider(), nullptr);
    // With nothing registered both phases do nothing.
    AnimationManager::InitializeClass();
    AnimationManager::InitializeClass(); // a second set-up keeps the manager
    // The cleanup left both slots null, and these calls go straight through them, so
    // InitializeClass has to run first.
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    gPlayerLoopCallbacks.LegacyFixedAnimationUpdate();
    EXPECT_TRUE(GetAnimationManager().GetFrameList().empty());
}

TEST_F(AnimationManagerTest, TheFramePhaseUpdatesEachComponentOnceAndTheFixedPhaseOnlyThePhysicsOnes)
{
    Animation& a = MakeAnimated("a");
    Animation& b = MakeAnimated("b");
    Animation& physics = MakeAnimated("physics");
    physics.SetAnimatePhysics(true);
    EXPECT_TRUE(a.IsInManagerList());
    // Three components were made in the frame list and SetAnimatePhysics moved one: 1 fixed, 2
    // frame.
    EXPECT_EQ(GetAnimationManager().GetFixedList().size_slow(), 1u);
    EXPECT_EQ(GetAnimationManager().GetFrameList().size_slow(), 2u);

    // The states began at time 0.
    m_Time->Update();
    m_Time->Update();
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    // With the clock still at 0 the comparison below would hold even if no state had moved.
    EXPECT_GT(m_Time->GetCurTime(), 0.0);
    EXPECT_NEAR(TimeOf(a), m_Time->GetCurTime(), 1e-9);
    EXPECT_NEAR(TimeOf(b), TimeOf(a), 1e-9);
    // Compared exactly: the frame phase must not touch the physics component at all.
    EXPECT_EQ(TimeOf(physics), 0.0);

    int steps = 0;
    // One frame can hold several fixed steps. The cap of 100 ends the loop if the clock never
    // catches up.
    while (m_Time->StepFixedTime() && steps < 100)
    {
        gPlayerLoopCallbacks.LegacyFixedAnimationUpdate();
        ++steps;
    }
    EXPECT_GT(steps, 0);
    EXPECT_GT(TimeOf(physics), 0.0);
    EXPECT_NEAR(TimeOf(b), TimeOf(a), 1e-9);
}

TEST_F(AnimationManagerTest, AComponentLeavingOrMovingDuringThePassIsNeitherLostNorVisitedTwice)
{
    Animation& a = MakeAnimated("a");
    Animation& b = MakeAnimated("b");
    Animation& c = MakeAnimated("c");
    m_Time->Update();
    m_Time->Update();
    // b leaves, c moves to the fixed list, both before the pass reaches them: the walk's
    // temporary head keeps the rest.
    b.RemoveFromManager();
    c.SetAnimatePhysics(true);
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    EXPECT_GT(TimeOf(a), 0.0);
    // Both were playing when they left the frame list, so a time of exactly 0 shows that the pass
    // did not visit them.
    EXPECT_EQ(TimeOf(b), 0.0);
    EXPECT_EQ(TimeOf(c), 0.0);
    // Of three components a stays in the frame list, c is in the fixed list and b is in neither.
    EXPECT_EQ(GetAnimationManager().GetFrameList().size_slow(), 1u);
    EXPECT_EQ(GetAnimationManager().GetFixedList().size_slow(), 1u);
}

TEST_F(AnimationManagerTest, TheNetworkProviderRoundTripsStatesAndClampsCounts)
{
    Animation& animation = MakeAnimated("a");
    IAnimationStateNetworkProvider& provider = *GetIAnimationStateNetworkProvider();
    ASSERT_EQ(provider.GetNetworkAnimationStateCount(animation), 1);
    std::vector<AnimationStateForNetwork> states(4);
    states[1].weight = 77.0f; // past the count: untouched
    // Four slots are offered for one state. Slot 0 is filled, and the marker in slot 1 shows that
    // the copy stops at the states that exist.
    provider.GetNetworkAnimationState(animation, states.data(), 4);
    EXPECT_TRUE(states[0].enabled);
    EXPECT_EQ(states[0].weight, 1.0f);
    EXPECT_EQ(states[1].weight, 77.0f);

    // The fields are enabled, weight and time. 0.25 and 3.0 are exact in binary, so the checks
    // below can use plain equality.
    AnimationStateForNetwork received{false, 0.25f, 3.0f};
    provider.SetNetworkAnimationState(animation, &received, 1);
    AnimationState& state = *animation.GetState("spin");
    EXPECT_FALSE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 0.25f);
    EXPECT_EQ(state.GetTime(), 3.0);

    // The recorder has to exist before the call whose message it is to catch.
    AnimationLogRecorder log;
    // Three records for a single state, each with a NaN weight: the weight must keep the 0.25 set
    // above, and the whole call logs one message.
    std::vector<AnimationStateForNetwork> bad(3, {true, std::numeric_limits<float>::quiet_NaN(), 1.0f});
    provider.SetNetworkAnimationState(animation, bad.data(), 3);
    EXPECT_EQ(state.GetWeight(), 0.25f);
    ASSERT_EQ(AnimationLogRecorder::Entries().size(), 1u);
    EXPECT_EQ(AnimationLogRecorder::Entries()[0].instanceID, animation.GetInstanceID());
}
TEST_F(AnimationManagerTest, CulledComponentsLeaveTheListsAndCatchUpWhenARendererBecomesVisible)
{
    Animation& animation = MakeAnimated("culled", "MeshRenderer");
    animation.SetCullingType(3); // an old name of type 1
    EXPECT_EQ(animation.GetCullingType(), 1);
    ASSERT_EQ(animation.GetContainedRenderers().size(), 1u);
    // The renderer has not been reported visible yet, so with type 1 the component is out of the
    // lists at once, although "spin" is playing.
    EXPECT_FALSE(animation.IsVisible());
    EXPECT_FALSE(animation.IsInManagerList());
    m_Time->Update();
    m_Time->Update();
    gPlayerLoopCallbacks.LegacyAnimationUpdate();
    EXPECT_EQ(TimeOf(animation), 0.0);

    Renderer& renderer = *animation.GetContainedRenderers()[0];
    renderer.RendererBecameVisible();
    EXPECT_TRUE(animation.IsInManagerList());
    // No phase ran since the renderer became visible, so the component caught up with the clock
    // inside that notification.
    EXPECT_NEAR(TimeOf(animation), m_Time->GetCurTime(), 1e-9);
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(animation.IsInManagerList());

    // The reference is dead after this line; the component must have dropped its own pointer to
    // the renderer too.
    DestroyObjectHighLevel(&renderer, true);
    EXPECT_TRUE(animation.GetContainedRenderers().empty());
    // Type 0 does not depend on visibility: the component returns to the list with no renderer
    // left.
    animation.SetCullingType(0);
    EXPECT_TRUE(animation.IsInManagerList());
}
} // namespace AnimationManagerTests
