// Event receivers that change the Animation component while its update walks the states.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace AnimationReceiverTests
{
// Lets a test run its own code in the middle of UpdateAnimation. A clip event named "Hook" reaches
// the scripted component, whose method is invoked through CallHook, which runs m_Hook; the test
// puts a change to the Animation there.
class AnimationReceiverTest : public BehaviourScriptTesting::BehaviourScriptTest
{
public:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        // Set before the receiver exists, so CallHook finds the fixture from the first event on.
        s_Fixture = this;
        MonoClass* receiver = ManagedClassBuilder(m_TestImage, "Tests", "ComponentReceiver")
                                  .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                                  .CppType<BehaviourScriptTesting::LifeProbe>();
        // The name has to equal the functionName that MakeClip gives its events, or no event
        // reaches the hook.
        ManagedClassBuilder::MethodSpec method{"Hook"};
        method.invoker = &CallHook;
        ManagedClassBuilder(receiver).AddMethod(method);
        Orvane::GameObject& actor = MakeObject("actor");
        AddComponents(actor, "Animation", nullptr);
        Attach(actor, receiver);
        m_Animation = actor.QueryComponent<Animation>();
    }
    void TearDown() override
    {
        // Cleared before the base tears the objects down, so an event sent during that time does
        // nothing.
        s_Fixture = nullptr;
        BehaviourScriptTest::TearDown();
    }

    // Makes a looping clip of one second with a single event; eventTime has to lie between 0 and
    // 1.
    AnimationClip& MakeClip(const char* name, float eventTime)
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::Produce(AnimationClip::kClassID, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetLegacy(true);
        clip->SetName(name);
        clip->SetWrapMode(kWrapModeLoop);
        AnimationClip::Vector3Curve curve;
        curve.path = "";
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(0.0f, Vector3f(0, 0, 0)));
        curve.curve.AddKey(AnimationCurveVec3::Keyframe(1.0f, Vector3f(1, 0, 0)));
        clip->GetPositionCurves().push_back(curve);
        clip->ClipWasModified();
        AnimationClip::Events events(1);
        events[0].functionName = "Hook";
        events[0].time = eventTime;
        clip->SetRuntimeEvents(events);
        return *clip;
    }

    // An empty m_Hook is allowed and makes the event a no-op, which is how tests switch the hook
    // off between updates.
    static MonoObject* CallHook(MonoMethod*, MonoObject*, void**)
    {
        if (s_Fixture != nullptr && s_Fixture->m_Hook)
            s_Fixture->m_Hook();
        return nullptr;
    }

    // The invoker is a plain function without user data, so the running fixture is found through
    // this static.
    static inline AnimationReceiverTest* s_Fixture = nullptr;
    Animation* m_Animation = nullptr;
    std::function<void()> m_Hook;
    int m_Calls = 0;
};

TEST_F(AnimationReceiverTest, AReceiverReplacingThePlayingStatesClipLeavesNoFreedStateInTheWalk)
{
    AnimationClip& first = MakeClip("walk", 0.5f);
    // Both clips go in under the state name "walk", so adding this one replaces the state that is
    // playing.
    AnimationClip& other = MakeClip("walk", 0.25f);
    m_Animation->AddClip(first, "walk");
    m_Animation->AddClip(MakeClip("idle", 0.9f), "idle");
    m_Animation->Play("walk", 0);
    AnimationState* playing = m_Animation->GetState("walk");
    m_Hook = [&]
    {
        ++m_Calls;
        m_Animation->AddClip(other, "walk");
    };
    // Moving to 0.6 crosses the event at 0.5, so the hook runs while the walk is on the state it
    // replaces. One call shows that the new state's event at 0.25 did not fire in the same pass.
    m_Animation->UpdateAnimation(0.6);
    EXPECT_EQ(m_Calls, 1);
    // The replaced state was only marked; it goes in the next update and the new one stays.
    EXPECT_TRUE(playing->IsMarkedForDeletion());
    m_Hook = nullptr;
    // This update may free the replaced state, so `playing` is not read again and the new state is
    // looked up by name.
    m_Animation->UpdateAnimation(0.7);
    AnimationState* replacement = m_Animation->GetState("walk");
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->GetClip(), &other);
    EXPECT_EQ(m_Animation->GetStates().size(), 2u);
}

TEST_F(AnimationReceiverTest, AReceiverRemovingThePlayingClipOrDestroyingTheObjectEndsTheWalkSafely)
{
    AnimationClip& clip = MakeClip("walk", 0.5f);
    m_Animation->AddClip(clip, "walk");
    m_Animation->AddClip(MakeClip("idle", 0.9f), "idle");
    m_Animation->Play("walk", 0);
    // The clip removed is the one whose event is being delivered.
    m_Hook = [&] { m_Animation->RemoveClip(clip); };
    m_Animation->UpdateAnimation(0.6);
    m_Hook = nullptr;
    m_Animation->UpdateAnimation(0.7);
    EXPECT_EQ(m_Animation->GetState("walk"), nullptr);
    EXPECT_EQ(m_Animation->GetClipCount(), 1);

    m_Animation->Play("idle", 0);
    Orvane::GameObject* actor = &m_Animation->GetGameObject();
    m_Hook = [&] { actor->SetSelfActive(false); };
    // From 0.7 to 1.7 a full second passes, enough for "idle" to cross its event at 0.9.
    m_Animation->UpdateAnimation(1.7);
    // The hook deactivated the object and did not destroy it, so the component can still be asked.
    EXPECT_FALSE(m_Animation->IsPlaying());
}
} // namespace AnimationReceiverTests
