// The behaviour dispatcher against script behaviours: callbacks in attached order, disabled
// behaviours skipped, the playable handed to four-parameter callbacks, an unknown message
// warned once per behaviour, and a callback that tears down the controller ending the dispatch;
// clones of a described controller's behaviours, and its sub-state machine's entry callback.
#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/StateMachineBehaviourPlayer.h"
#include "Runtime/Animation/Testing/DescribedController.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace StateMachineBehaviourPlayerTests
{
// Runs the state machine behaviour dispatcher on C++ script classes registered as managed ones and
// compares the log of their callbacks, in order, with what is expected. The first tests use
// TestSender, a hand-filled table from state and layer to behaviours; the later ones load a
// described controller and let an AnimatorControllerPlayable be the sender. Script methods append
// to one static list shared by the whole process, so SetUp clears it and tests clear it again
// between two checks.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Logs "<tag> <callback> <layer or hash> <argument count>"; the hook runs after.
struct ThreeArgumentBehaviour : OrvaneEngine::MonoBehaviour
{
    // The text ends in "animator" or "none" depending on whether an animator object was handed
    // over, so the log also checks what Bind was given.
    void OnStateEnter(MonoObject* animator, const AnimatorStateInfo& info, int layer)
    {
        Log("enter " + std::to_string(info.m_FullPathHash) + "/" + std::to_string(layer) +
            (animator != nullptr ? " animator" : " none"));
    }
    void OnStateMachineEnter(MonoObject*, int hash) { Log("machine enter " + std::to_string(hash)); }
    void Log(const std::string& what)
    {
        // The entry is written before the hook runs, so a callback that shuts the sender down is
        // still seen in the log.
        Calls().push_back(tag + " " + what);
        if (hook)
            hook();
    }
    std::string tag;
    // Empty by default; a test sets it to make a callback act on the dispatcher's surroundings
    // while the dispatch is running.
    std::function<void()> hook;
};

struct FourArgumentBehaviour : OrvaneEngine::MonoBehaviour
{
    // The extra parameter is the playable's script object. It must be the very object a test
    // expects, and the null check keeps a missing playable from matching an unset expected.
    void OnStateEnter(MonoObject*, const AnimatorStateInfo& info, int layer, MonoObject* playable)
    {
        Calls().push_back(tag + " enter " + std::to_string(info.m_FullPathHash) + "/" + std::to_string(layer) +
                          (playable == expected && playable != nullptr ? " playable" : " other"));
    }
    std::string tag;
    MonoObject* expected = nullptr;
};

// A sender with no controller behind it: tests fill its table through Attach. The player works
// from a pointer to it, so it is declared before the player and outlives it.
class TestSender final : public IStateMachineBehaviourSender
{
public:
    bool IsInitialized() const override { return initialized; }
    bool HasStateMachineBehaviour() const override { return !behaviours.empty(); }
    // Returns a reference to the member, so behaviours must not be attached while a dispatch is
    // walking the list.
    const StateMachineBehaviourVector& GetStateMachineBehaviours() const override { return behaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override
    {
        return &description;
    }
    // Attaches the behaviours to the key in order.
    void Attach(uint32_t state, int32_t layer, const std::vector<MonoBehaviour*>& list)
    {
        // A key does not hold behaviours but a range in the index list, whose entries point into
        // the behaviour list. Attaching three to state 210 on layer 0 gives start 0 and count 3;
        // one more on layer 1 then gives start 3 and count 1.
        StateRange range;
        range.m_StartIndex = uint32_t(description.m_StateMachineBehaviourIndices.size());
        range.m_Count = uint32_t(list.size());
        for (MonoBehaviour* b : list)
        {
            // The index is taken before the behaviour is added, so the current size is exactly the
            // slot it is about to fill.
            description.m_StateMachineBehaviourIndices.push_back(uint32_t(behaviours.size()));
            behaviours.push_back(PPtr<MonoBehaviour>(b));
        }
        StateKey key;
        key.m_StateID = state;
        key.m_LayerIndex = layer;
        // The ranges are kept sorted by key, whatever the order of the Attach calls.
        description.m_StateMachineBehaviourRanges.insert_sorted(key, range);
    }

    // Public so that a hook can turn the sender off in the middle of a dispatch.
    bool initialized = true;
    StateMachineBehaviourVector behaviours;
    StateMachineBehaviourVectorDescription description;
};

class StateMachineBehaviourPlayerTest : public BehaviourScriptTesting::BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        RegisterStateMachineBehaviourMethods();
        // The list is static and would otherwise still hold the previous test's calls.
        Calls().clear();
        MonoClass* monoBehaviour = ClassNamed("OrvaneEngine", "MonoBehaviour");
        // Registered as a value type with the C++ struct's size, ahead of the behaviour classes,
        // because their OnStateEnter takes it as a parameter.
        ManagedClassBuilder(m_TestImage, "Tests", "AnimatorStateInfo")
            .ValueType(int(sizeof(AnimatorStateInfo)))
            .Sealed()
            .CppType<AnimatorStateInfo>();
        m_Three = ManagedClassBuilder(m_TestImage, "Tests", "ThreeArgumentBehaviour")
                      .Parent(monoBehaviour)
                      .CppType<ThreeArgumentBehaviour>()
                      .Method<&ThreeArgumentBehaviour::OnStateEnter>("OnStateEnter")
                      .Method<&ThreeArgumentBehaviour::OnStateMachineEnter>("OnStateMachineEnter");
        // This class has no state machine callback, and its OnStateEnter takes four parameters, so
        // the dispatcher must choose the argument list by class.
        m_Four = ManagedClassBuilder(m_TestImage, "Tests", "FourArgumentBehaviour")
                     .Parent(monoBehaviour)
                     .CppType<FourArgumentBehaviour>()
                     .Method<&FourArgumentBehaviour::OnStateEnter>("OnStateEnter");
        m_Animator = &MakeObject("animator");
    }

    // Makes a behaviour on a new game object of its own. The tag is both the object's name and the
    // prefix of its log entries.
    MonoBehaviour& Three(const char* tag, bool enabled = true)
    {
        MonoBehaviour& b = Attach(MakeObject(tag), m_Three, enabled);
        Script<ThreeArgumentBehaviour>(b).tag = tag;
        return b;
    }

    // A behaviour class carrying the shared attribute (the core classes refilled to know it).
    MonoClass* SharedClass()
    {
        MonoClass* attribute = ClassNamed("OrvaneEngine", "SharedBetweenAnimatorsAttribute");
        // The class is built when the library does not have it yet, so the helper works either
        // way.
        if (attribute == nullptr)
            attribute = ManagedClassBuilder(m_TestImage, "OrvaneEngine", "SharedBetweenAnimatorsAttribute")
                            .Parent(mono_orvane_class_for_cpp_type(typeid(System::Attribute)));
        // Uses the same C++ type as m_Three, so Script<ThreeArgumentBehaviour> works on instances
        // of it too; the attribute is what sets it apart.
        MonoClass* shared = ManagedClassBuilder(m_TestImage, "Tests", "SharedBehaviour")
                                .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                                .Attribute(attribute)
                                .CppType<ThreeArgumentBehaviour>()
                                .Method<&ThreeArgumentBehaviour::OnStateEnter>("OnStateEnter")
                                .Method<&ThreeArgumentBehaviour::OnStateMachineEnter>("OnStateMachineEnter");
        {
            CapturedLog quiet; // the fixture's library lacks most core classes; only the attribute matters
            // The core class table is filled from the registered classes, so this has to come
            // after the attribute exists. Tests call this helper before they attach a behaviour of
            // the class.
            FillCoreScriptingClasses();
        }
        return shared;
    }

    // Fills in the full path hash alone, which is what the state lookup matches against the key
    // given to Attach.
    static AnimatorStateInfo Info(int32_t fullPath)
    {
        AnimatorStateInfo info;
        info.m_FullPathHash = fullPath;
        return info;
    }

    MonoClass* m_Three = nullptr;
    MonoClass* m_Four = nullptr;
    Orvane::GameObject* m_Animator = nullptr;
};

TEST_F(StateMachineBehaviourPlayerTest, CallbacksRunInAttachedOrderAndSkipADisabledBehaviour)
{
    TestSender sender;
    // The disabled behaviour sits in the middle, so the result shows that it is passed over and
    // that the dispatch goes on to the one after it.
    sender.Attach(210, 0, {&Three("a"), &Three("b", false), &Three("c")});
    sender.Attach(210, 1, {&Three("other layer")});
    StateMachineBehaviourPlayer player(&sender);
    player.Bind(m_Animator, nullptr);
    AnimatorStateInfo info = Info(210);
    // Message 1 calls OnStateEnter. The behaviour on layer 1 has the same state id and must stay
    // silent.
    EXPECT_TRUE(player.FireStateBehaviour(info, 0, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a enter 210/0 animator", "c enter 210/0 animator"}));

    Calls().clear();
    // Message 32 calls OnStateMachineEnter. This call takes the id directly instead of a state
    // info, and on layer 1 it finds the one behaviour there.
    EXPECT_TRUE(player.FireStateMachineBehaviour(32, 210, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"other layer machine enter 210"}));
    Calls().clear();
    EXPECT_FALSE(player.FireStateMachineBehaviour(32, 999, 0)) << "no behaviour on that key";
    // The key has behaviours this time but none of them has the method, and the result is false
    // just as for an unknown key.
    EXPECT_FALSE(player.FireStateBehaviour(info, 0, 2)) << "no OnStateExit on these classes";
    EXPECT_TRUE(Calls().empty());
}

TEST_F(StateMachineBehaviourPlayerTest, AFourParameterCallbackReceivesTheControllerPlayable)
{
    TestSender sender;
    MonoBehaviour& four = Attach(MakeObject("four"), m_Four);
    Script<FourArgumentBehaviour>(four).tag = "four";
    // Both kinds share one key, so a single dispatch must switch from three arguments to four
    // between neighbours.
    sender.Attach(7, 0, {&Three("three"), &four});
    // Any script object serves as the playable's.
    MonoObject* script = BehaviourScriptTesting::InstanceOf(Attach(MakeObject("playable"), m_Three));
    // A node with a script object is the director manager's to release, as a script's release is.
    Playable* node = ORVANE_NEW(Playable, kMemDirector)(script, Playable::MethodLookup::kAtFirstCallback);
    Script<FourArgumentBehaviour>(four).expected = script;
    StateMachineBehaviourPlayer player(&sender);
    // The null animator shows up in the log as "none", while the node supplies the fourth
    // argument.
    player.Bind(nullptr, node);
    AnimatorStateInfo info = Info(7);
    EXPECT_TRUE(player.FireStateBehaviour(info, 0, 1));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"three enter 7/0 none", "four enter 7/0 playable"}));
    // The node is not deleted directly: it is queued, and the manager's next pass destroys it.
    // This comes after the player's last use of it.
    node->ScheduleForDestruction();
    GetDirectorManager().InsertAndDestroyPendingPlayables();
}

TEST_F(StateMachineBehaviourPlayerTest, AnUnknownMessageWarnsOncePerBehaviourAndCallsNothing)
{
    TestSender sender;
    sender.Attach(5, 0, {&Three("a"), &Three("b")});
    StateMachineBehaviourPlayer player(&sender);
    AnimatorStateInfo info = Info(5);
    CapturedLog log;
    EXPECT_FALSE(player.FireStateBehaviour(info, 0, 3));
    // Two behaviours are attached to the key and one dispatch is made, which gives 2 warnings.
    EXPECT_EQ(log.Count("Unknow Message ID: 3"), 2u);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(StateMachineBehaviourPlayerTest, ACallbackThatUninitialisesTheSenderStopsTheRest)
{
    TestSender sender;
    MonoBehaviour& first = Three("first");
    sender.Attach(9, 0, {&first, &Three("second")});
    // Runs inside the first callback and captures the sender by reference. The dispatcher must
    // look at the sender again before it goes on to "second".
    Script<ThreeArgumentBehaviour>(first).hook = [&] { sender.initialized = false; };
    StateMachineBehaviourPlayer player(&sender);
    EXPECT_TRUE(player.IsSenderEnabled());
    AnimatorStateInfo info = Info(9);
    player.FireStateBehaviour(info, 0, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first enter 9/0 none"}));
    EXPECT_FALSE(player.IsSenderEnabled());
}
// Controllers written by the fixture tool from a description and loaded back through the
// persistent manager; the file holds the behaviours' slots and keys, the test puts the script
// behaviours in the slots, as a loading side does.
class DescribedBehavioursTest : public StateMachineBehaviourPlayerTest
{
protected:
    // The managers that loading needs are started after the base fixture and stopped in the
    // reverse order before it.
    void SetUp() override
    {
        StateMachineBehaviourPlayerTest::SetUp();
        InitPathNamePersistentManager();
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        CleanupAsyncReadManager();
        CleanupPersistentManager();
        StateMachineBehaviourPlayerTest::TearDown();
    }
    // Loads a controller from its description and fills its behaviour slots. On failure it records
    // the reason and returns null, so callers assert on the result.
    AnimatorController* DescribedAsset(const char* text, const std::vector<MonoBehaviour*>& behaviours)
    {
        std::string error;
        // The counter gives each load its own file name, so a test can load more than one
        // controller into the folder.
        AnimatorController* asset = AnimationTesting::LoadDescribedController(
            folder, "described" + std::to_string(m_Files++) + ".assets", text, error);
        // The slot count is checked before the loop writes to the slots by index; a description
        // with fewer entries than behaviours would otherwise be written past its end.
        if (asset == nullptr || asset->GetBehaviours().size() != behaviours.size())
        {
            ADD_FAILURE() << "the described controller did not load with one slot per behaviour " << error;
            return nullptr;
        }
        // Slot i belongs to entry i of the description's "behaviours" list, so the order of the
        // vector decides which key a script gets.
        for (size_t i = 0; i < behaviours.size(); ++i)
            asset->EditBehaviours()[i] = PPtr<MonoBehaviour>(behaviours[i]);
        return asset;
    }
    ScopedFileSystem fileSystem;
    TemporaryFolder folder;
    int m_Files = 0;
};

TEST_F(DescribedBehavioursTest, EachAnimatorGetsClonesOfUnsharedBehavioursAndCleanupDestroysOnlyThose)
{
    // Comes before the behaviours are attached, since it refills the core classes that the sharing
    // check depends on.
    MonoClass* shared = SharedClass();
    MonoBehaviour& own = Three("own");
    MonoBehaviour& common = Attach(MakeObject("common"), shared);
    // A precondition for the rest: if the attribute were not seen, common would be cloned and the
    // comparisons below would fail for another reason.
    ASSERT_TRUE(common.GetScriptCache()->IsSharedBetweenAnimators());
    // Both behaviours sit on Idle: slot 0 gets the unshared one and slot 1 the shared one, and the
    // playable's list below has the same order.
    AnimatorController* asset = DescribedAsset(R"({"clips": ["Idle"], "states": [{"name": "Idle", "clip": 0}],
        "behaviours": [{"on": "Idle"}, {"on": "Idle"}]})", {&own, &common});
    ASSERT_NE(asset, nullptr);

    torvik::memory::TorvikAllocator heap(kMemAnimation);
    auto* playable = AnimationPlayable::Create<AnimatorControllerPlayable>(heap);
    playable->SetAnimatorController(asset);
    // This call makes the clones and binds the behaviour player to the animator; setting the
    // controller did not need an animator.
    playable->SetupStateMachineBehaviours(m_Animator);
    ASSERT_EQ(playable->GetStateMachineBehaviours().size(), 2u);
    MonoBehaviour* clone = playable->GetStateMachineBehaviours()[0];
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &own);
    EXPECT_EQ(clone->GetHideFlags(), 61);
    // The shared behaviour is used as it is, so all animators see the same object.
    EXPECT_EQ(static_cast<MonoBehaviour*>(playable->GetStateMachineBehaviours()[1]), &common);
    EXPECT_EQ(playable->GetBehaviour(shared), &common);
    EXPECT_EQ(playable->GetBehaviourPlayer().GetOwner(), m_Animator);
    // Kept as an id because the pointer cannot be used after the cleanup; looking the id up then
    // shows that the object is gone.
    const int cloneID = clone->GetInstanceID();

    playable->CleanupStateMachineBehaviours();
    EXPECT_TRUE(playable->GetStateMachineBehaviours().empty());
    EXPECT_EQ(dynamic_object_cast<MonoBehaviour>(InstanceIDToObject(cloneID)), nullptr) << "the clone is destroyed";
    // The original and the shared behaviour belong to the controller's side, so the playable's
    // cleanup must leave both of them resolvable.
    EXPECT_NE(PPtr<MonoBehaviour>(&own).operator MonoBehaviour*(), nullptr);
    EXPECT_NE(PPtr<MonoBehaviour>(&common).operator MonoBehaviour*(), nullptr);
    playable->DestroyRecursive(heap);
}
TEST_F(DescribedBehavioursTest, AFrameThroughAnEntrySelectorCallsItsStateMachineEnterOnce)
{
    MonoBehaviour& common = Attach(MakeObject("common"), SharedClass());
    Script<ThreeArgumentBehaviour>(common).tag = "common";
    // The trigger's transition into the sub-state machine goes through its entry selector, whose
    // key is the machine's path.
    AnimatorController* asset = DescribedAsset(
        R"({"clips": ["Idle", "Wave"], "parameters": [{"name": "Jump", "type": "trigger"}],
        "states": [{"name": "Idle", "clip": 0}, {"name": "Walk", "clip": 1}],
        "subMachines": [{"name": "Moves", "states": ["Walk"], "entry": "Walk", "exit": "Idle"}],
        "transitions": [{"from": "Idle", "to": "Moves", "conditions": [{"mode": "if", "parameter": "Jump"}]}],
        "behaviours": [{"on": "Moves"}]})",
        {&common});
    ASSERT_NE(asset, nullptr);
    // The key is the CRC of the layer name, a dot and the machine's name. The length is the text
    // without its terminator: 10 + 1 + 5 = 16.
    const int moves = int(ComputeCRC32("Base Layer.Moves", 16));
    const int jump = int(ComputeCRC32("Jump", 4));

    torvik::memory::TorvikAllocator heap(kMemAnimation);
    auto* playable = AnimationPlayable::Create<AnimatorControllerPlayable>(heap);
    playable->SetAnimatorController(asset);
    playable->SetupStateMachineBehaviours(m_Animator);
    FrameData frame;
    // Reuses one frame object: the old end becomes the new start before the end moves on, so the
    // steps join up without gaps.
    const auto step = [&](double seconds)
    {
        frame.m_LastTime = frame.m_Time;
        frame.m_Time += seconds;
        playable->PrepareFrame(frame, nullptr);
    };
    // Enters Idle by the default route, which has no behaviour, so the log must still be empty.
    step(0.1);
    EXPECT_TRUE(Calls().empty()) << "no selector passed yet";
    ASSERT_EQ(playable->SetTrigger(jump), kParameterIsValid);
    step(0.1);
    // The second step after the trigger would expose a callback that fires again on later frames;
    // the log below must hold one entry.
    step(0.1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"common machine enter " + std::to_string(moves)}));
    // Behaviours are cleaned up while the playable still exists, and its nodes are destroyed after
    // that.
    playable->CleanupStateMachineBehaviours();
    playable->DestroyRecursive(heap);
}
} // namespace StateMachineBehaviourPlayerTests
