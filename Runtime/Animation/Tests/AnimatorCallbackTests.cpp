// The frame's script callbacks, seen from scripts: animation events, then the state machine
// behaviours' enter, exit and update, then OnAnimatorMove and OnStateMove, then the first
// evaluation flag's clearing; OnAnimatorIK and OnStateIK for the humanoid layers that ask for
// IK; and scripts that destroy their animator inside each callback.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Animation/Testing/AnimatorTestScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/torvik/Testing/ControllerBuilder.h"
#include "Runtime/torvik/animation/controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace AnimatorCallbackTests
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
// Run after a callback is recorded, by the callback's name.
std::map<std::string, std::function<void()>>& Hooks()
{
    static std::map<std::string, std::function<void()>> hooks;
    return hooks;
}
void Record(const std::string& call)
{
    Calls().push_back(call);
    auto hook = Hooks().find(call);
    if (hook != Hooks().end())
    {
        const std::function<void()> run = hook->second; // the hook may clear the table
        run();
    }
}

// On the animator's object: the two animator messages and the clip's event.
// The controller's first-evaluation flag of the watched animator (99 for none).
const Animator*& Watched()
{
    static const Animator* watched = nullptr;
    return watched;
}
uint32_t FirstEval()
{
    const AnimatorControllerPlayable* playable = Watched() != nullptr ? Watched()->GetControllerPlayable() : nullptr;
    return playable != nullptr && playable->GetMemory().m_ControllerMemory != nullptr
               ? playable->GetMemory().m_ControllerMemory->m_FirstEval
               : 99u;
}

// On the animator's object: the two animator messages (with the flag as they see it) and the
// clip's event.
struct AnimatorProbe : OrvaneEngine::MonoBehaviour
{
    void OnAnimatorMove() { Record("OnAnimatorMove first " + std::to_string(FirstEval())); }
    void OnAnimatorIK(int layer)
    {
        Record("OnAnimatorIK " + std::to_string(layer) + " first " + std::to_string(FirstEval()));
    }
    void Step() { Record("event"); }
};
// Only the event: the built-in root motion stays on.
struct EventProbe : OrvaneEngine::MonoBehaviour
{
    void Step() { Record("event"); }
};

// A state machine behaviour: "<callback> <state short hash>/<layer>".
struct StateProbe : OrvaneEngine::MonoBehaviour
{
    static std::string Of(const char* what, const AnimatorStateInfo& info, int layer)
    {
        return std::string(what) + " " + std::to_string(info.m_ShortNameHash) + "/" + std::to_string(layer);
    }
    void OnStateEnter(MonoObject*, const AnimatorStateInfo& info, int layer) { Record(Of("enter", info, layer)); }
    void OnStateUpdate(MonoObject*, const AnimatorStateInfo& info, int layer) { Record(Of("update", info, layer)); }
    void OnStateExit(MonoObject*, const AnimatorStateInfo& info, int layer) { Record(Of("exit", info, layer)); }
    void OnStateMove(MonoObject*, const AnimatorStateInfo& info, int layer) { Record(Of("move", info, layer)); }
    void OnStateIK(MonoObject*, const AnimatorStateInfo& info, int layer) { Record(Of("ik", info, layer)); }
};
// Enter, update and exit of states and the enter and exit of sub-state machines, nothing else.
struct PathProbe : OrvaneEngine::MonoBehaviour
{
    void OnStateEnter(MonoObject*, const AnimatorStateInfo& info, int layer)
    {
        Record(StateProbe::Of("enter", info, layer));
    }
    void OnStateUpdate(MonoObject*, const AnimatorStateInfo& info, int layer)
    {
        Record(StateProbe::Of("update", info, layer));
    }
    void OnStateExit(MonoObject*, const AnimatorStateInfo& info, int layer)
    {
        Record(StateProbe::Of("exit", info, layer));
    }
    void OnStateMachineEnter(MonoObject*, int hash) { Record("machine enter " + std::to_string(hash)); }
    void OnStateMachineExit(MonoObject*, int hash) { Record("machine exit " + std::to_string(hash)); }
};
// Updates only: it does not take the root motion over.
struct UpdateOnlyStateProbe : OrvaneEngine::MonoBehaviour
{
    void OnStateUpdate(MonoObject*, const AnimatorStateInfo& info, int layer)
    {
        Record(StateProbe::Of("update", info, layer));
    }
};

// Class 314 (a free test number), shaped like a body that takes the built-in root motion: it records each record it
// is sent and marks it applied while `takes` is set.
class MotionTaker : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(MotionTaker, Orvane::Component, 314, "MotionTaker")
public:
    MotionTaker(MemLabelIdentifier label, ObjectCreationMode mode) : Orvane::Component(label, mode) {}
    static void InitializeClass()
    {
        Orvane::GameObject::RegisterMessageHandler(kClassID, kAnimatorMoveBuiltin, &OnMove,
                                                   kAnimatorMoveBuiltin.parameterClassId);
    }
    static void OnMove(void* receiver, int, MessageData& data)
    {
        auto& taker = *static_cast<MotionTaker*>(receiver);
        auto& motion = *reinterpret_cast<RootMotionData*>(data.data);
        taker.received.push_back(motion);
        Record("body");
        motion.didApply = motion.didApply || taker.takes;
    }

    bool takes = true;
    std::vector<RootMotionData> received;
};
ORVANE_IMPLEMENT_OBJECT(MotionTaker, false)
void RegisterMotionTaker()
{
    RegisterInitializeClassCallback(MotionTaker::kClassID, &MotionTaker::RegisterClass, &MotionTaker::InitializeClass,
                                    nullptr, nullptr);
}

class AnimatorCallbackTest : public AnimatorTesting::AnimatorTest
{
protected:
    void SetUp() override
    {
        DirectorTesting::SetExtraDirectorTestClasses(&RegisterMotionTaker);
        AnimatorTest::SetUp();
        {
            CapturedLog quiet; // the fixture's engine library holds few of the core classes
            ScriptingTesting::InstallTestScriptingManager();
        }
        RegisterStateMachineBehaviourMethods();
        Calls().clear();
        Hooks().clear();
        MonoImage* engine = mono_orvane_image_loaded("OrvaneEngine.dll");
        MonoClass* monoBehaviour = mono_class_from_name(engine, "OrvaneEngine", "MonoBehaviour");
        ASSERT_NE(monoBehaviour, nullptr);
        ManagedClassBuilder(engine, "Tests", "AnimatorStateInfo")
            .ValueType(int(sizeof(AnimatorStateInfo)))
            .Sealed()
            .CppType<AnimatorStateInfo>();
        m_AnimatorProbe = ManagedClassBuilder(engine, "Tests", "AnimatorProbe")
                              .Parent(monoBehaviour)
                              .CppType<AnimatorProbe>()
                              .Method<&AnimatorProbe::OnAnimatorMove>("OnAnimatorMove")
                              .Method<&AnimatorProbe::OnAnimatorIK>("OnAnimatorIK")
                              .Method<&AnimatorProbe::Step>("Step");
        m_EventProbe = ManagedClassBuilder(engine, "Tests", "EventProbe")
                           .Parent(monoBehaviour)
                           .CppType<EventProbe>()
                           .Method<&EventProbe::Step>("Step");
        m_StateProbe = ManagedClassBuilder(engine, "Tests", "StateProbe")
                           .Parent(monoBehaviour)
                           .CppType<StateProbe>()
                           .Method<&StateProbe::OnStateEnter>("OnStateEnter")
                           .Method<&StateProbe::OnStateUpdate>("OnStateUpdate")
                           .Method<&StateProbe::OnStateExit>("OnStateExit")
                           .Method<&StateProbe::OnStateMove>("OnStateMove")
                           .Method<&StateProbe::OnStateIK>("OnStateIK");
        m_PathProbe = ManagedClassBuilder(engine, "Tests", "PathProbe")
                          .Parent(monoBehaviour)
                          .CppType<PathProbe>()
                          .Method<&PathProbe::OnStateEnter>("OnStateEnter")
                          .Method<&PathProbe::OnStateUpdate>("OnStateUpdate")
                          .Method<&PathProbe::OnStateExit>("OnStateExit")
                          .Method<&PathProbe::OnStateMachineEnter>("OnStateMachineEnter")
                          .Method<&PathProbe::OnStateMachineExit>("OnStateMachineExit");
        m_UpdateOnlyProbe = ManagedClassBuilder(engine, "Tests", "UpdateOnlyStateProbe")
                                .Parent(monoBehaviour)
                                .CppType<UpdateOnlyStateProbe>()
                                .Method<&UpdateOnlyStateProbe::OnStateUpdate>("OnStateUpdate");
    }
    void TearDown() override
    {
        Hooks().clear();
        Watched() = nullptr;
        // The script objects go before the runtime that made them.
        dynamic_array<Object*> behaviours(kMemTempAlloc);
        Object::FindObjectsOfType(MonoBehaviour::kClassID, behaviours, false);
        dynamic_array<int> ids(kMemTempAlloc);
        for (Object* behaviour : behaviours)
            ids.push_back(behaviour->GetInstanceID());
        for (int id : ids)
            if (auto* behaviour = dynamic_object_cast<MonoBehaviour>(Object::IDToPointer(id)))
            {
                if (Orvane::GameObject* go = behaviour->GetGameObjectPtr())
                    DestroyObjectHighLevel(go);
                else
                    DestroyObjectHighLevel(behaviour);
            }
        m_Scripts.clear();
        AnimatorTest::TearDown();
        DirectorTesting::SetExtraDirectorTestClasses(nullptr);
    }

    MonoBehaviour& Attach(Orvane::GameObject& go, MonoClass* klass)
    {
        MonoScript*& script = m_Scripts[klass];
        if (script == nullptr)
            script = CreateMonoScriptFromScriptingType(klass);
        auto* behaviour = ObjectTransferTesting::Produce<MonoBehaviour>();
        behaviour->SetScript(PPtr<MonoScript>(script));
        Orvane::GameObject::AddComponentInternal(go, behaviour);
        behaviour->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *behaviour;
    }
    // The sample controller; the first clip (state 10's) carries an event "Step" at time 0 and
    // the behaviour sits on states 10 and 11 of layer 0. ikLayer >= 0 asks for IK in that layer.
    AnimatorController& CallbackController(MonoClass* behaviourClass, int ikLayer = -1)
    {
        AnimatorController& controller = MakeController(1);
        for (uint32_t layer = 0; layer < controller.GetAsset()->m_LayerCount; ++layer)
            controller.GetAsset()->m_LayerArray[layer]->m_IKPass = int(layer) == ikLayer;
        AnimationEvent step;
        step.time = 0.0f;
        step.functionName = "Step";
        controller.EditAnimationClips()[0]->AddRuntimeEvent(step);
        if (behaviourClass != nullptr)
        {
            MonoBehaviour& behaviour =
                Attach(CreateGameObjectWithHideFlags("behaviours", true, 0, "Transform", nullptr), behaviourClass);
            controller.EditBehaviours().push_back(PPtr<MonoBehaviour>(&behaviour));
            StateMachineBehaviourVectorDescription& description = controller.EditBehaviourDescription();
            description.m_StateMachineBehaviourIndices.push_back(0);
            StateRange range;
            range.m_Count = 1;
            for (uint32_t state : {210u, 211u})
                description.m_StateMachineBehaviourRanges.insert_sorted(StateKey{state, 0}, range);
        }
        return controller;
    }
    // One layer: Idle (short hash 20, full path 220) goes on the trigger into the sub-state
    // machine 500 through its entry, which leads to Walk (221); the trigger again moves to Run
    // (222) inside it, and again out through the sub-machine's exit back to Idle. Every
    // transition takes `duration` of the state's one second. The path probe listens on the three
    // states and on the sub-state machine.
    AnimatorController& SubMachineController(float duration)
    {
        namespace sm = torvik::statemachine;
        namespace tt = torvik_testing;
        auto& controller = *ObjectTransferTesting::Produce<AnimatorController>();
        controller.SetName("sub-machine");
        torvik::memory::Allocator& heap = controller.GetAllocator();
        tt::StateMachineBuilder b(heap);
        const auto onGo = [duration](uint32_t destination)
        {
            tt::TransitionSpec t;
            t.destination = destination;
            t.conditions = {{sm::kConditionModeIf, kGoID}};
            t.duration = duration;
            return t;
        };
        auto* tree = tt::BlendTreeBuilder::Tree({tt::LeafSpec(0)}, heap);
        std::vector<sm::StateConstant*> states = {
            b.State({onGo(sm::kSelectorStateEncoding + 0)}, {tree}, 20, 120, 220),
            b.State({onGo(2)}, {tree}, 21, 121, 221),
            b.State({onGo(sm::kSelectorStateEncoding + 1)}, {tree}, 22, 122, 222)};
        std::vector<sm::SelectorStateConstant*> selectors = {b.Selector(true, kSubMachine, {{1, {}}}),
                                                             b.Selector(false, kSubMachine, {{0, {}}})};
        auto* machine = sm::CreateStateMachineConstant(states.data(), uint32_t(states.size()), 0, nullptr, 0,
                                                       selectors.data(), uint32_t(selectors.size()), 1, heap);
        controller.SetController(
            tt::ControllerBuilder(heap).Controller({machine}, {{0, 0, 1.0f}}, {{kGoID, torvik::kTriggerType}}), 6000);
        auto& clip = *ObjectTransferTesting::Produce<AnimationClip>();
        clip.SetName("idle");
        controller.EditAnimationClips().push_back(PPtr<AnimationClip>(&clip));
        MonoBehaviour& behaviour =
            Attach(CreateGameObjectWithHideFlags("behaviours", true, 0, "Transform", nullptr), m_PathProbe);
        controller.EditBehaviours().push_back(PPtr<MonoBehaviour>(&behaviour));
        StateMachineBehaviourVectorDescription& description = controller.EditBehaviourDescription();
        description.m_StateMachineBehaviourIndices.push_back(0);
        StateRange range;
        range.m_Count = 1;
        for (uint32_t key : {220u, 221u, 222u, kSubMachine})
            description.m_StateMachineBehaviourRanges.insert_sorted(StateKey{key, 0}, range);
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        return controller;
    }
    static constexpr uint32_t kGoID = 60;
    static constexpr uint32_t kSubMachine = 500;

    // A playing animator with the controller and a probe of the class on its object, visible,
    // not evaluated yet; the calls so far forgotten.
    Animator& PlayingAnimator(bool humanoid, AnimatorController& controller, MonoClass* probe)
    {
        Animator& animator = MakeAnimator();
        if (probe != nullptr)
            Attach(animator.GetGameObject(), probe);
        animator.SetAvatar(&MakeAvatar(humanoid));
        animator.SetRuntimeAnimatorController(&controller);
        animator.SetVisibleRenderers(true);
        Watched() = &animator;
        Calls().clear();
        return animator;
    }

    MonoClass* m_AnimatorProbe = nullptr;
    MonoClass* m_EventProbe = nullptr;
    MonoClass* m_StateProbe = nullptr;
    MonoClass* m_UpdateOnlyProbe = nullptr;
    MonoClass* m_PathProbe = nullptr;
    std::map<MonoClass*, MonoScript*> m_Scripts;
};

// One frame after another of a humanoid whose second layer asks for IK: the trigger starts a
// transition from state 10 to 11 that ends three frames later.
TEST_F(AnimatorCallbackTest, EachFrameRunsEventsThenBehavioursThenMoveThenIK)
{
    Animator& animator = PlayingAnimator(true, CallbackController(m_StateProbe, 1), m_AnimatorProbe);
    struct Step
    {
        bool trigger;
        std::vector<std::string> calls;
    };
    const Step steps[] = {
        // The first frame: both layers play the event's clip; the flag is still set in
        // OnAnimatorMove and cleared before the IK pass.
        {false,
         {"event", "event", "enter 10/0", "OnAnimatorMove first 1", "move 10/0", "OnAnimatorIK 1 first 2", "ik 10/0"}},
        {false, {"update 10/0", "OnAnimatorMove first 2", "move 10/0", "OnAnimatorIK 1 first 2", "ik 10/0"}},
        // The destination's first clip starts with the event.
        {true,
         {"event", "update 10/0", "enter 11/0", "OnAnimatorMove first 2", "move 10/0", "move 11/0",
          "OnAnimatorIK 1 first 2", "ik 10/0", "ik 11/0"}},
        {false,
         {"update 10/0", "update 11/0", "OnAnimatorMove first 2", "move 10/0", "move 11/0", "OnAnimatorIK 1 first 2",
          "ik 10/0", "ik 11/0"}},
        {false,
         {"update 10/0", "update 11/0", "OnAnimatorMove first 2", "move 10/0", "move 11/0", "OnAnimatorIK 1 first 2",
          "ik 10/0", "ik 11/0"}},
        // The transition ends: the state left hears its exit first.
        {false,
         {"exit 10/0", "update 11/0", "OnAnimatorMove first 2", "move 10/0", "move 11/0", "OnAnimatorIK 1 first 2",
          "ik 10/0", "ik 11/0"}},
        {false, {"update 11/0", "OnAnimatorMove first 2", "move 11/0", "OnAnimatorIK 1 first 2", "ik 11/0"}},
    };
    int frame = 0;
    for (const Step& step : steps)
    {
        Calls().clear();
        if (step.trigger)
            animator.SetTrigger(int(torvik_testing::kSampleJumpID));
        Frame(1.0 / 30.0);
        EXPECT_EQ(Calls(), step.calls) << "frame " << frame;
        ++frame;
    }
    EXPECT_EQ(animator.GetPassFlags(), 0u);
    animator.Stop();
}

// The state machine behaviours' callbacks frame by frame, one table per scenario: a state's
// enter and updates, a cross-fade (both states update until the one left exits), and instant
// moves into, within and out of a sub-state machine (its enter and exit come from the step,
// before the states' callbacks; a move inside it sends neither).
TEST_F(AnimatorCallbackTest, BehaviourCallbacksFollowTheStatesFrameByFrame)
{
    struct FrameCalls
    {
        bool trigger;
        std::vector<std::string> calls;
    };
    struct Scenario
    {
        const char* name;
        float duration;
        std::vector<FrameCalls> frames;
    };
    const Scenario scenarios[] = {
        {"a state enters, then updates",
         0.1f,
         {{false, {"enter 20/0"}}, {false, {"update 20/0"}}, {false, {"update 20/0"}}}},
        {"a cross-fade into the sub-state machine",
         0.1f,
         {{false, {"enter 20/0"}},
          {true, {"machine enter 500", "update 20/0", "enter 21/0"}},
          {false, {"update 20/0", "update 21/0"}},
          {false, {"update 20/0", "update 21/0"}},
          {false, {"exit 20/0", "update 21/0"}},
          {false, {"update 21/0"}}}},
        {"instant moves into, within and out of the sub-state machine",
         0.0f,
         {{false, {"enter 20/0"}},
          {true, {"machine enter 500", "exit 20/0", "enter 21/0"}},
          {false, {"update 21/0"}},
          {true, {"exit 21/0", "enter 22/0"}},
          {true, {"machine exit 500", "exit 22/0", "enter 20/0"}},
          {false, {"update 20/0"}}}},
    };
    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        Animator& animator = PlayingAnimator(false, SubMachineController(scenario.duration), nullptr);
        int frame = 0;
        for (const FrameCalls& step : scenario.frames)
        {
            Calls().clear();
            if (step.trigger)
                animator.SetTrigger(int(kGoID));
            Frame(1.0 / 30.0);
            EXPECT_EQ(Calls(), step.calls) << "frame " << frame;
            ++frame;
        }
        DestroyObjectHighLevel(&animator.GetGameObject());
    }
}

// The same controller on a generic avatar: everything but the IK pass's callbacks.
TEST_F(AnimatorCallbackTest, AGenericAnimatorNeverHearsOnAnimatorIK)
{
    Animator& animator = PlayingAnimator(false, CallbackController(m_StateProbe, 1), m_AnimatorProbe);
    Frame(1.0 / 30.0);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"event", "event", "enter 10/0", "OnAnimatorMove first 1", "move 10/0"}));
    Calls().clear();
    Frame(1.0 / 30.0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"update 10/0", "OnAnimatorMove first 2", "move 10/0"}));
    animator.Stop();
}

// Layer 0 asks for IK instead: the callback names that layer, once per frame.
TEST_F(AnimatorCallbackTest, OnAnimatorIKNamesTheLayerThatAsksForIt)
{
    Animator& animator = PlayingAnimator(true, CallbackController(nullptr, 0), m_AnimatorProbe);
    Frame(1.0 / 30.0);
    Frame(1.0 / 30.0);
    EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "OnAnimatorIK 0 first 2"), 2);
    EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(),
                            [](const std::string& call) { return call.rfind("OnAnimatorIK", 0) == 0; }),
              2);
    animator.Stop();
}

// The built-in root motion puts the transform where the evaluation left the root, unless a
// script's OnAnimatorMove or a behaviour's OnStateMove moves the animator itself.
TEST_F(AnimatorCallbackTest, OnAnimatorMoveOrOnStateMoveTakeTheBuiltinRootMotionsPlace)
{
    struct Case
    {
        const char* name;
        bool script;
        bool behaviour; // false: a behaviour with OnStateUpdate only
        bool moved;
    };
    const Case cases[] = {
        {"neither", false, false, true},
        {"OnAnimatorMove", true, false, false},
        {"OnStateMove", false, true, false},
        {"both", true, true, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        AnimatorController& controller = CallbackController(test.behaviour ? m_StateProbe : m_UpdateOnlyProbe);
        Animator& animator = PlayingAnimator(false, controller, test.script ? m_AnimatorProbe : m_EventProbe);
        animator.SetApplyRootMotion(true);
        Frame(1.0 / 30.0);
        const Vector3f root(1.0f, 2.0f, 3.0f);
        animator.SetAvatarPosition(root);
        Calls().clear();
        Frame(1.0 / 30.0);
        const Transform& transform = animator.GetGameObject().GetComponentTransform();
        EXPECT_EQ(transform.GetPosition(), test.moved ? root : Vector3f(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(std::count(Calls().begin(), Calls().end(), "update 10/0"), 1) << "the behaviour ran";
        DestroyObjectHighLevel(&animator.GetGameObject());
    }
}

// A script destroys the animator, its game object or its controller inside each callback of a
// humanoid's first frame: nothing reads what went, and no callback of that animator follows. A
// skinned renderer below it destroyed so changes nothing for the animator.
// Immediate destruction is refused inside the frame's callbacks, so that frame goes on whole.
TEST_F(AnimatorCallbackTest, DestroyingTheAnimatorInsideACallbackEndsItsCallbacks)
{
    const std::vector<std::string> frame = {
        "event", "event", "enter 10/0", "OnAnimatorMove first 1", "move 10/0", "OnAnimatorIK 1 first 2", "ik 10/0"};
    enum Target
    {
        kAnimator,
        kGameObject,
        kGameObjectImmediately,
        kController,
        kRenderer,
    };
    const char* const targetNames[] = {"animator", "game object", "game object immediately", "controller",
                                       "skinned renderer"};
    for (const char* site :
         {"event", "enter 10/0", "OnAnimatorMove first 1", "move 10/0", "OnAnimatorIK 1 first 2", "ik 10/0"})
    {
        for (Target target : {kAnimator, kGameObject, kGameObjectImmediately, kController, kRenderer})
        {
            SCOPED_TRACE(std::string(site) + " destroys the " + targetNames[target]);
            AnimatorController& controller = CallbackController(m_StateProbe, 1);
            Animator& animator = PlayingAnimator(true, controller, m_AnimatorProbe);
            const int animatorID = animator.GetInstanceID();
            Orvane::GameObject& gameObject = animator.GetGameObject();
            const int gameObjectID = gameObject.GetInstanceID();
            Orvane::GameObject& body =
                CreateGameObjectWithHideFlags("body", true, 0, "Transform", "SkinnedMeshRenderer", nullptr);
            body.GetComponentTransform().SetParent(&gameObject.GetComponentTransform(), Transform::kLocalPositionStays);
            auto* skin = body.QueryComponent<SkinnedMeshRenderer>();
            Hooks()[site] = [&, target]
            {
                Hooks().clear();
                if (target == kAnimator)
                    Scripting::DestroyObjectFromScripting(PPtr<Object>(&animator), 0.0f);
                else if (target == kGameObject)
                    Scripting::DestroyObjectFromScripting(PPtr<Object>(&animator.GetGameObject()), 0.0f);
                else if (target == kGameObjectImmediately)
                    Scripting::DestroyObjectFromScriptingImmediate(&animator.GetGameObject(), false);
                else if (target == kController)
                    Scripting::DestroyObjectFromScriptingImmediate(&controller, true);
                else
                    Scripting::DestroyObjectFromScripting(PPtr<Object>(skin), 0.0f);
            };
            CapturedLog log;
            Frame(1.0 / 30.0);
            std::vector<std::string> expected = frame;
            if (target == kGameObjectImmediately)
            {
                EXPECT_TRUE(log.Contains("Destroying GameObjects immediately is not permitted")) << log.Text();
            }
            else if (target != kRenderer) // the renderer's loss leaves the animator's frame whole
            {
                auto last = std::find(expected.begin(), expected.end(), site);
                ASSERT_NE(last, expected.end());
                expected.erase(last + 1, expected.end());
            }
            EXPECT_EQ(Calls(), expected);
            Calls().clear();
            Frame(1.0 / 30.0);
            if (target == kAnimator || target == kGameObject)
            {
                EXPECT_EQ(Object::IDToPointer(animatorID), nullptr);
                EXPECT_TRUE(Calls().empty());
            }
            if (target == kGameObject)
            {
                EXPECT_EQ(Object::IDToPointer(gameObjectID), nullptr);
            }
            if (target == kRenderer)
            {
                EXPECT_EQ(body.QueryComponent<SkinnedMeshRenderer>(), nullptr);
                EXPECT_FALSE(Calls().empty()) << "the animator plays on";
            }
            if (Object::IDToPointer(gameObjectID) != nullptr)
                DestroyObjectHighLevel(&gameObject);
        }
    }
}

// A component that handles the built-in root motion takes it: it hears the frame's motion and,
// when it applies it, the animator leaves its transform alone. OnAnimatorMove sends it nothing.
TEST_F(AnimatorCallbackTest, TheBuiltinRootMotionGoesToTheBodyThatTakesIt)
{
    struct Case
    {
        const char* name;
        bool takes;
        bool script;
        bool heard;
        bool moved;
    };
    const Case cases[] = {
        {"taken", true, false, true, false},
        {"declined", false, false, true, true},
        {"OnAnimatorMove instead", true, true, false, false},
    };
    const Vector3f root(1.0f, 2.0f, 3.0f);
    const Quaternionf turn = NormalizeSafe(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        Animator& animator =
            PlayingAnimator(false, CallbackController(nullptr), test.script ? m_AnimatorProbe : nullptr);
        std::string error;
        auto* added = static_cast<MotionTaker*>(AddComponent(animator.GetGameObject(), "MotionTaker", &error));
        ASSERT_NE(added, nullptr) << error;
        MotionTaker& taker = *added;
        taker.takes = test.takes;
        animator.SetApplyRootMotion(true);
        Frame(1.0 / 30.0);
        taker.received.clear();
        animator.SetAvatarPosition(root);
        animator.SetAvatarRotation(turn);
        Frame(1.0 / 30.0);
        const Transform& transform = animator.GetGameObject().GetComponentTransform();
        ASSERT_EQ(taker.received.size(), test.heard ? 1u : 0u);
        if (test.heard)
        {
            EXPECT_EQ(taker.received[0].deltaPosition, animator.GetDeltaPosition());
            EXPECT_NEAR(Dot(taker.received[0].targetRotation, turn), 1.0f, 1e-5f);
            EXPECT_FALSE(taker.received[0].didApply) << "no handler before it";
        }
        EXPECT_EQ(transform.GetPosition(), test.moved ? root : Vector3f(0.0f, 0.0f, 0.0f));
        DestroyObjectHighLevel(&animator.GetGameObject());
    }
}

} // namespace AnimatorCallbackTests
