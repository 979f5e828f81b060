/*
 * Exercises the script-facing playables and director player on top of the native director manager.
 * The fixture registers Mixer as a managed subclass of Playable, so graph evaluation reaches its
 * C++ overrides, which record the frames they receive. The graph tests connect nodes, hand a root
 * to Play, then call OnAdvanceTime and ExecuteStage on the manager and compare the recorded
 * frames. The smaller tests check disposal, port checks, refused numbers, frame arithmetic and the
 * field layout directly. The director manager is shared by the whole process, so the fixture
 * resets it around each test.
 */
#include "scripting-api/Director/DirectorPlayer.h"
#include "scripting-api/Director/FrameData.h"
#include "scripting-api/Director/Playable.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/DirectorPlayer.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace DirectorScriptTests
{
namespace
{
namespace Director = OrvaneEngine::Experimental::Director;
using Director::FrameData;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// A script playable as a game would write one.
struct Mixer : Director::Playable
{
    void PrepareFrame(FrameData info) override
    {
        // The frame is recorded before the hook runs, so a hook that destroys its own player still
        // leaves this call counted.
        prepared.push_back(info);
        if (onPrepare)
            onPrepare();
    }
    void ProcessFrame(FrameData info, MonoObject* playerData) override
    {
        processed.push_back(info);
        lastPlayerData = playerData;
        if (onProcess)
            onProcess();
    }
    // One entry per call, in call order. The tests read both the size and the contents, and clear
    // the lists when they want the counts of a single stage.
    std::vector<FrameData> prepared;
    std::vector<FrameData> processed;
    // Only compared with the object passed to Play. It holds no reference, so the test itself must
    // keep that object alive.
    MonoObject* lastPlayerData = nullptr;
    // What the game's code does in its callback, if anything.
    std::function<void()> onPrepare;
    std::function<void()> onProcess;
};

// Builds on the general scripting fixture: the base SetUp has to run before classes are
// registered, and the base TearDown runs last, once the director state is gone.
class DirectorScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        ResetDirectorManagerForTests();
        MonoImage* image = mono_orvane_register_image("DirectorScriptTests.dll");
        // The parent class must be found first, because Mixer is registered as deriving from it
        // and its two methods are bound under the names of the callbacks they override.
        MonoClass* playable = mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"),
                                                   "OrvaneEngine.Experimental.Director", "Playable");
        ManagedClassBuilder(image, "DirectorScriptTests", "Mixer")
            .Parent(playable)
            .CppType<Mixer>()
            .Method<&Mixer::PrepareFrame>("PrepareFrame")
            .Method<&Mixer::ProcessFrame>("ProcessFrame");
    }
    void TearDown() override
    {
        // A test may leave a player running, or stop early on a failed ASSERT, so the players that
        // still exist are stopped before the manager they play on is reset.
        dynamic_array<Object*> players(kMemTempAlloc);
        Object::FindObjectsOfType(::DirectorPlayer::kClassID, players, false);
        for (Object* player : players)
            static_cast<::DirectorPlayer*>(player)->Stop();
        ResetDirectorManagerForTests();
        ScriptingApiTest::TearDown();
    }
};

TEST_F(DirectorScriptTest, APlayableIsNullOnlyOnceDisposedAndKeepsItsHashCode)
{
    ScriptRef<Director::Playable> playable = Scripting::New<Director::Playable>();
    ScriptRef<Director::Playable> other = Scripting::New<Director::Playable>();
    // The wrapper pointer is not null here. The operator answers whether the playable is still
    // usable, which is why the same pointer compares equal to null after Dispose below.
    EXPECT_FALSE(Director::Playable::op_Equality(playable.Get(), nullptr));
    EXPECT_TRUE(Director::Playable::op_Implicit(playable.Get()));
    EXPECT_TRUE(Director::Playable::op_Equality(playable.Get(), playable.Get()));
    EXPECT_TRUE(Director::Playable::op_Inequality(playable.Get(), other.Get()));
    EXPECT_NE(playable->GetUniqueIDInternal(), other->GetUniqueIDInternal());
    // Taken before Dispose so that the later comparison shows the hash survives it, as a script
    // needs when the playable is a key in a hashed container.
    const int hash = playable->GetHashCode();

    playable->Dispose();
    EXPECT_TRUE(Director::Playable::op_Equality(playable.Get(), nullptr));
    EXPECT_TRUE(playable->Equals(nullptr));
    EXPECT_FALSE(Director::Playable::op_Implicit(playable.Get()));
    EXPECT_EQ(playable->GetHashCode(), hash);
    // The wrapper outlives Dispose because the ScriptRef holds it, so a member call still arrives
    // and has to raise a script exception.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { playable->get_inputCount(); }), "NullReferenceException: GetRef");
    playable->Dispose(); // twice: nothing more
    other->Dispose();
}

TEST_F(DirectorScriptTest, ConnectChecksBothSidesAndItsPortsBeforeConnecting)
{
    ScriptRef<Director::Playable> source = Scripting::New<Director::Playable>();
    ScriptRef<Director::Playable> target = Scripting::New<Director::Playable>();
    ScriptRef<Director::Playable> disposed = Scripting::New<Director::Playable>();
    disposed->Dispose();

    // The message must name the argument at fault. Target is valid here, so finding "source" shows
    // which side was rejected.
    EXPECT_NE(
        ScriptExceptionRaisedBy([&] { Director::Playable::Connect(disposed.Get(), target.Get()); }).find("source"),
        std::string::npos);
    EXPECT_EQ(target->get_inputCount(), 0); // nothing connected
    // A new playable has one output port, so port 1 is already out of range. The -1 for the input
    // port asks for a new input, so only the output port can fail here.
    EXPECT_NE(ScriptExceptionRaisedBy([&] { Director::Playable::Connect(source.Get(), target.Get(), 1, -1); })
                  .find("IndexOutOfRangeException: Index 1 is out of range (count 1)"),
              std::string::npos);
    // Target has no inputs yet, so naming input 0 explicitly fails with count 0, while -1 below
    // succeeds and raises the count from 0 to 1.
    EXPECT_NE(
        ScriptExceptionRaisedBy([&] { Director::Playable::Connect(source.Get(), target.Get(), 0, 0); }).find("count 0"),
        std::string::npos);

    // A node without inputs connects through its output port 0.
    EXPECT_TRUE(Director::Playable::Connect(source.Get(), target.Get(), 0, -1));
    ASSERT_EQ(target->get_inputCount(), 1);
    EXPECT_EQ(target->GetInput(0), source.Get());
    EXPECT_EQ(source->GetOutput(0), target.Get());
    // Reading an input past the end gives null, whereas GetInputWeight and Disconnect raise for a
    // bad index.
    EXPECT_EQ(target->GetInput(7), nullptr);
    // The list starts with a wrong entry. Had GetInputs appended, the size would be 2 and the
    // first element would be target.
    std::vector<ScriptRef<Director::Playable>> inputs = {target}; // cleared first
    target->GetInputs(inputs);
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].Get(), source.Get());

    EXPECT_NE(ScriptExceptionRaisedBy([&] { Director::Playable::Disconnect(target.Get(), -1); })
                  .find("IndexOutOfRangeException"),
              std::string::npos);
    EXPECT_NE(ScriptExceptionRaisedBy([&] { target->GetInputWeight(1); }).find("Index 1 is out of range (count 1)"),
              std::string::npos);
    Director::Playable::Disconnect(target.Get(), 0);
    // After Disconnect, port 0 reads as empty.
    EXPECT_EQ(target->GetInput(0), nullptr);
    source->Dispose();
    target->Dispose();
}

TEST_F(DirectorScriptTest, NonFiniteWeightsAndTimesAreRefusedWithALogLine)
{
    ScriptRef<Director::Playable> source = Scripting::New<Director::Playable>();
    ScriptRef<Director::Playable> target = Scripting::New<Director::Playable>();
    ASSERT_TRUE(Director::Playable::Connect(source.Get(), target.Get()));
    // A valid weight is set first, so that the check below can tell a refused value from one that
    // was stored. The log is captured only after this.
    target->SetInputWeight(0, 0.25f);
    CapturedLog log;
    target->SetInputWeight(0, std::numeric_limits<float>::quiet_NaN());
    target->SetInputWeight(0, -1.0f); // ignored without a word
    EXPECT_EQ(target->GetInputWeight(0), 0.25f);
    target->set_time(std::numeric_limits<double>::quiet_NaN());
    // Two lines: one for the NaN weight and one for the NaN time. The weight of -1 is finite and
    // adds none.
    EXPECT_EQ(log.Count("must be a finite number"), 2u);
    source->Dispose();
    target->Dispose();
}

TEST_F(DirectorScriptTest, FrameDataDeltaTimeUsesTheFloatRoundedTimes)
{
    // The values are the update id, the current time, the last time and the time scale. Near 1e6 a
    // float moves in steps of 0.0625, so 1000000.1 rounds to 1000000.125.
    const FrameData info{3, 1e6 + 0.1, 1e6, 0.5};
    EXPECT_EQ(info.get_deltaTime(), 0.125f); // 1000000.125f - 1000000.0f
    // The double variant subtracts before any rounding to float. Doubles near 1e6 are about
    // 1.2e-10 apart, so the tolerance of 1e-9 is enough.
    EXPECT_NEAR(info.get_dDeltaTime(), 0.1, 1e-9);
    EXPECT_EQ(info.get_updateId(), 3);
    EXPECT_EQ(info.get_timeScale(), 0.5f);
    EXPECT_EQ(info.get_dtimeScale(), 0.5);
}

TEST_F(DirectorScriptTest, TheNativePointerFieldIsRegisteredAtItsMembersOffset)
{
    MonoClass* klass = mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"),
                                            "OrvaneEngine.Experimental.Director", "Playable");
    MonoClassField* field = mono_class_get_field_from_name(klass, "m_Ptr");
    ASSERT_NE(field, nullptr);
    ScriptRef<Director::Playable> playable = Scripting::New<Director::Playable>();
    const auto* start = reinterpret_cast<const char*>(playable.Get());
    const auto* member = reinterpret_cast<const char*>(&playable->m_Ptr);
    // The registered offset is compared with the distance in bytes measured on a live object. If
    // they differed, access through the field would touch other bytes than m_Ptr.
    EXPECT_EQ(mono_field_get_offset(field), static_cast<uint32_t>(member - start));
    EXPECT_NE(mono_field_get_offset(field), 0u); // the object starts with its virtual table
    playable->Dispose();
}

TEST_F(DirectorScriptTest, AScriptGraphPlaysOnADirectorPlayerWithTheGraphsClock)
{
    ::DirectorPlayer* native = static_cast<::DirectorPlayer*>(
        Object::Produce(::DirectorPlayer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(native, nullptr);
    // The script-side player is a reference around the managed wrapper of the native object, so
    // calls on it act on native.
    Director::DirectorPlayerRef player(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(native)));
    ScriptRef<Mixer> mixer = Scripting::New<Mixer>();
    ScriptRef<Mixer> input = Scripting::New<Mixer>();
    ASSERT_TRUE(Director::Playable::Connect(input.Get(), mixer.Get()));
    mixer->SetInputWeight(0, 0.5f);
    ScriptRef<Director::Playable> data = Scripting::New<Director::Playable>();

    player.Play(mixer.Get(), data.Get());
    // Play prepares the graph while binding it, with update id 0, and this reaches the connected
    // input as well as the root. Nothing has been processed yet.
    ASSERT_EQ(mixer->prepared.size(), 1u); // once at binding
    EXPECT_EQ(mixer->prepared[0].m_UpdateId, 0);
    EXPECT_EQ(input->prepared.size(), 1u);
    EXPECT_EQ(player.GetTimeUpdateMode(), Director::DirectorUpdateMode::DeltaTime);

    player.SetTime(1.5);
    CapturedLog log;
    // Infinity is refused with a log line, and the 1.5 set just before stays in place.
    player.SetTime(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(log.Contains("must be a finite number"));
    EXPECT_EQ(player.GetTime(), 1.5);
    DirectorManager& manager = GetDirectorManager();
    // Advancing time moves the update id from 0 to 1. The stage then prepares and processes the
    // graph with that id.
    manager.OnAdvanceTime();
    manager.ExecuteStage(DirectorStage::Update);
    ASSERT_EQ(mixer->processed.size(), 1u);
    EXPECT_EQ(mixer->processed[0].m_UpdateId, 1);
    // The frame starts from the time given to SetTime, so the graph's own clock is in use.
    EXPECT_EQ(mixer->processed[0].get_dLastTime(), 1.5);
    EXPECT_EQ(mixer->lastPlayerData, data.Get());
    EXPECT_EQ(input->processed.size(), 1u);
    // One preparation came from Play and one from the stage.
    EXPECT_EQ(mixer->prepared.size(), 2u);

    player.Stop();
    // The player is stopped, so another stage leaves the processed count at 1.
    manager.ExecuteStage(DirectorStage::Update);
    EXPECT_EQ(mixer->processed.size(), 1u);

    // Releases the playables that scripts created, so no Dispose calls follow. The ScriptRefs keep
    // the wrappers alive, and these now compare equal to null.
    manager.ReleaseResourcesCreatedViaScripting(false);
    for (Director::Playable* p :
         {static_cast<Director::Playable*>(mixer.Get()), static_cast<Director::Playable*>(input.Get()), data.Get()})
        EXPECT_TRUE(Director::Playable::op_Equality(p, nullptr));
}
// A callback that destroys players while the stage runs (its own or one the stage has not
// reached yet, and one prepared on the workers): the graphs of the players left are prepared
// and processed once each, and a destroyed player's graph no more.
TEST_F(DirectorScriptTest, ACallbackDestroyingAPlayerLeavesTheStageWithTheOthers)
{
    struct Case
    {
        const char* name;
        bool inPrepare;
        // An index into natives and roots. 0 is the player whose callback runs, 2 is one the stage
        // reaches later, and player 1 survives in each case.
        size_t doomed; // the player the first graph's callback destroys
    };
    const Case cases[] = {{"its own, in PrepareFrame", true, 0},
                          {"its own, in ProcessFrame", false, 0},
                          {"a later one, in PrepareFrame", true, 2},
                          {"a later one, in ProcessFrame", false, 2}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<::DirectorPlayer*> natives;
        std::vector<ScriptRef<Mixer>> roots;
        for (int i = 0; i < 3; ++i)
        {
            natives.push_back(static_cast<::DirectorPlayer*>(
                Object::Produce(::DirectorPlayer::kClassID, 0, kMemBaseObject, kCreateObjectDefault)));
            roots.push_back(Scripting::New<Mixer>());
            Director::DirectorPlayerRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(natives[i])))
                .Play(roots[i].Get(), nullptr);
        }
        // And one whose graph has no script callbacks: it is prepared on the job workers, while
        // the callbacks run on this thread.
        auto* quiet = static_cast<::DirectorPlayer*>(
            Object::Produce(::DirectorPlayer::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        ::Playable quietRoot;
        // The root is a local of this iteration, so the player must be gone before the iteration
        // ends. The hook below destroys it.
        quiet->Play(&quietRoot, nullptr);
        // Instance ids are kept because a pointer can't be used once its object is destroyed,
        // while looking up the id of a destroyed object gives null.
        const int quietID = quiet->GetInstanceID();
        DirectorManager& manager = GetDirectorManager();
        manager.OnAdvanceTime();
        // A first stage with no hook set puts the jobs in their lists. The one parallel job is the
        // quiet graph, since the three Mixer graphs need the main thread.
        manager.ExecuteStage(DirectorStage::Update);
        ASSERT_EQ(manager.GetParallelPrepareJobs(DirectorStage::Update).size(), 1u);
        // Drops the calls made by Play and by the first stage, so the counts below belong to the
        // stage under test.
        for (const ScriptRef<Mixer>& root : roots)
        {
            root->prepared.clear();
            root->processed.clear();
        }
        const int doomed = natives[test.doomed]->GetInstanceID();
        std::function<void()>& hook = test.inPrepare ? roots[0]->onPrepare : roots[0]->onProcess;
        hook = [&]
        {
            // Each id is looked up when the hook runs, so a player that is already gone would be
            // skipped.
            for (int id : {doomed, quietID})
                if (Object* player = Object::IDToPointer(id))
                    DestroyObjectHighLevel(player);
        };
        manager.OnAdvanceTime();
        manager.ExecuteStage(DirectorStage::Update);
        // Cleared before the next stage, so the hook runs in one stage only and does not outlive
        // the locals it captures by reference.
        hook = nullptr;
        EXPECT_EQ(Object::IDToPointer(doomed), nullptr);
        EXPECT_EQ(Object::IDToPointer(quietID), nullptr);
        EXPECT_TRUE(manager.GetParallelPrepareJobs(DirectorStage::Update).empty());
        // Three script graphs minus the doomed one.
        EXPECT_EQ(manager.GetMainThreadPrepareJobs(DirectorStage::Update).size(), 2u);
        // Each graph is prepared before any is processed: only a graph whose player went in a
        // PrepareFrame before its turn misses its preparation.
        const auto processedHere = [&](size_t i) { return i != test.doomed || (i == 0 && !test.inPrepare) ? 1u : 0u; };
        for (size_t i = 0; i < roots.size(); ++i)
        {
            // With player 2 doomed in PrepareFrame, root 2 is destroyed before its turn and has 0
            // preparations. With player 0 doomed there, root 0 has 1, because its callback was
            // already running.
            EXPECT_EQ(roots[i]->prepared.size(), test.inPrepare && i == test.doomed && i != 0 ? 0u : 1u) << i;
            // Player 0 doomed in its own ProcessFrame still counts 1, since the call had begun.
            // Player 2 doomed from that same callback counts 0.
            EXPECT_EQ(roots[i]->processed.size(), processedHere(i)) << i;
        }
        // The next stage runs the players left, once each.
        manager.OnAdvanceTime();
        manager.ExecuteStage(DirectorStage::Update);
        // The counts carry on from the stage before: with player 0 doomed in ProcessFrame, root 0
        // stays at 1 and the others reach 2.
        for (size_t i = 0; i < roots.size(); ++i)
            EXPECT_EQ(roots[i]->processed.size(), processedHere(i) + (i != test.doomed ? 1u : 0u)) << i;
        // The doomed entry still holds a pointer to a destroyed object, so it has to be skipped.
        for (size_t i = 0; i < natives.size(); ++i)
            if (i != test.doomed)
                DestroyObjectHighLevel(natives[i]);
        // Runs the stage once more with none of this case's players left.
        manager.ExecuteStage(DirectorStage::Update);
    }
}
} // namespace
} // namespace DirectorScriptTests
