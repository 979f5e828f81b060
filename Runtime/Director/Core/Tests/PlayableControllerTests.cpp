/*
 * Checks how a controller binds a graph to a player, keeps its time, and enters and leaves the
 * director manager's advance list. Most of this goes through a player's Play, which makes the
 * controller and prepares the graph at once; OnAdvanceTime then ticks it, and ExecuteStage is the
 * boundary at which a replaced controller is let go. Script nodes record each callback as text
 * with its argument, so the tests read the order and reach of calls from those strings.
 */
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Director/Core/Tests/DirectorTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlayableControllerTests
{
namespace
{
using namespace DirectorTesting;

// Compares addresses and never reads through the argument, so it can be asked about a controller
// that has already been freed.
bool Registered(const PlayableController* controller)
{
    for (const PlayableController* c : GetDirectorManager().GetAdvanceList())
        if (c == controller)
            return true;
    return false;
}

// The cast is unchecked: the node must carry an instance of the probe class or of one derived from
// it. A native node has no instance, and a QuietPlayable is not a probe.
ProbePlayable& ScriptOf(Playable* node)
{
    return *static_cast<ProbePlayable*>(node->GetScriptInstance());
}

TEST(PlayableControllerTest, SetTimeMovesOnlyTheTimeAndATickRemembersTheLastOne)
{
    PlayableController controller;
    controller.SetTime(5.0);
    EXPECT_EQ(controller.GetTime(), 5.0);
    EXPECT_EQ(controller.GetFrameData().m_LastTime, 0.0);
    // Set by hand so that the check after the tick can see it cleared.
    controller.GetFrameData().m_Flags = FrameData::kTopologyChanged;
    controller.Tick(0.02f);
    // The step is a float, so the expected sum widens the same float. 0.02f differs from the
    // double 0.02 by about 4.5e-10, far more than this comparison tolerates near 5.
    EXPECT_DOUBLE_EQ(controller.GetTime(), 5.0 + double(0.02f));
    EXPECT_EQ(controller.GetFrameData().m_LastTime, 5.0);
    EXPECT_EQ(controller.GetFrameData().m_UpdateId, 1u);
    EXPECT_EQ(controller.GetFrameData().m_Flags, 0u);
}

// Follows one graph from binding to processing. The number in the recorded calls is 0 while Play
// binds and 1 after the single OnAdvanceTime, which shows on which tick each callback ran.
TEST_F(DirectorTest, BindingPreparesReachableNodesOnceAndProcessingReachesThePositiveOnes)
{
    RecordingDirectorPlayer& player = MakePlayer();
    player.m_Stages.clear(); // the plain processing walk below stands for the stage callback
    Playable* root = MakeScriptNode(m_ProbeClass);
    Playable* weighted = MakeScriptNode(m_ProbeClass);
    Playable* silent = MakeScriptNode(m_ProbeClass); // weight 0: reached, never visited
    ASSERT_TRUE(Playable::Connect(weighted, root, 0, -1));
    ASSERT_TRUE(Playable::Connect(silent, root, 0, -1));
    // The silent node was connected second, so it is input 1. Its zero weight keeps both callbacks
    // from it.
    root->SetInputWeight(1, 0.0f);
    MonoObject* playerData = mono_object_new(mono_domain_get(), m_QuietClass);
    player.Play(root, playerData);

    using Calls = std::vector<std::string>;
    EXPECT_EQ(ScriptOf(root).calls, Calls{"PrepareFrame 0"});
    EXPECT_EQ(ScriptOf(weighted).calls, Calls{"PrepareFrame 0"});
    EXPECT_TRUE(ScriptOf(silent).calls.empty());
    EXPECT_FALSE(player.GetController()->GetFrameData().m_Multithreadable);
    // Binding writes the player marker into the root's free output, which records that the root
    // feeds a player and not a node.
    EXPECT_EQ(root->GetOutput(0), PlayerMarker());

    GetDirectorManager().OnAdvanceTime();
    dynamic_array<DirectorJob> jobs(kMemTempAlloc);
    // With its stage list cleared the player asks for no stage, so the job that would carry the
    // root to ProcessStage is put together here.
    jobs.push_back(DirectorJob{player.GetController(), &player, 0, root, 0});
    DirectorPlayer::ProcessStage(jobs);
    EXPECT_EQ(ScriptOf(root).calls.back(), "ProcessFrame 1");
    EXPECT_EQ(ScriptOf(root).lastPlayerData, playerData);
    EXPECT_EQ(ScriptOf(weighted).calls.back(), "ProcessFrame 1");
    EXPECT_TRUE(ScriptOf(silent).calls.empty());
}

// The second Play changes what GetController returns at once, but the replaced controller stays on
// the advance list until a stage runs. Being still alive, it cannot share its address with the
// second. After ExecuteStage the first pointer may only be compared, not followed.
TEST_F(DirectorTest, PlayingTwiceFreesTheFirstControllerAtTheNextStage)
{
    RecordingDirectorPlayer& player = MakePlayer();
    player.m_Stages = {DirectorStage::Update};
    Playable root;
    player.Play(&root, nullptr);
    PlayableController* first = player.GetController();
    Playable other;
    player.Play(&other, nullptr);
    PlayableController* second = player.GetController();
    ASSERT_NE(first, second);
    EXPECT_TRUE(Registered(first)); // until the stage boundary
    EXPECT_TRUE(Registered(second));

    GetDirectorManager().ExecuteStage(DirectorStage::Update);
    EXPECT_FALSE(Registered(first));
    EXPECT_TRUE(Registered(second));
    ASSERT_EQ(StageCalls().size(), 1u);
    EXPECT_EQ(StageCalls()[0].jobs, 1u); // only the second drives a graph
}

// An output that already feeds a node is not taken over by the player marker. The bind logs the
// refusal, still records the root with port 0, and leaves the link to the parent in place.
TEST_F(DirectorTest, BindingARootThatFeedsANodeLogsAndBindsAnyway)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable root, parent;
    ASSERT_TRUE(Playable::Connect(&root, &parent, 0, -1));
    CapturedLog log;
    player.Play(&root, nullptr);
    EXPECT_TRUE(log.Contains("Cannot connect output 0, it is already connected"));
    ASSERT_EQ(player.GetController()->GetRoots().size(), 1u);
    EXPECT_EQ(player.GetController()->GetRoots()[0], &root);
    EXPECT_EQ(player.GetController()->GetOutputPorts()[0], 0);
    EXPECT_EQ(root.GetOutput(0), &parent);
}

// Each case has exactly one null. In the second the root is valid, so its output staying null
// shows that nothing is written to the graph before the player has been checked.
TEST_F(DirectorTest, NullRootsAndPlayersAreRefusedWithTheirTexts)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable root;
    struct Case
    {
        Playable* root;
        DirectorPlayer* player;
        const char* text;
    };
    const Case cases[] = {
        {nullptr, &player, "The playable you are trying to bind is null."},
        {&root, nullptr, "The player you are trying to bind is null."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        PlayableController controller;
        CapturedLog log;
        controller.Bind(c.root, c.player, -1, nullptr);
        EXPECT_TRUE(log.Contains(c.text));
        EXPECT_TRUE(controller.GetRoots().empty());
        EXPECT_TRUE(controller.GetPlayers().empty());
        EXPECT_EQ(root.GetOutput(0), nullptr);
    }
}

// Switching to Manual takes the controller off the advance list at once, without waiting for a
// stage as a replaced controller does. Switching back changes the mode but does not put it on the
// list again.
TEST_F(DirectorTest, ManualStopsAdvancingAtOnceAndLeavingItDoesNotRegisterAgain)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable root;
    player.Play(&root, nullptr);
    PlayableController* controller = player.GetController();
    GetDirectorManager().OnAdvanceTime();
    const uint32_t ticks = controller->GetFrameData().m_UpdateId;
    controller->SetTimeUpdateMode(DirectorUpdateMode::Manual);
    EXPECT_FALSE(Registered(controller));
    controller->SetTimeUpdateMode(DirectorUpdateMode::DeltaTime);
    // Runs whole player-loop frames, in which a controller still on the list would tick and raise
    // the count saved above.
    WarmUp();
    EXPECT_FALSE(Registered(controller));
    EXPECT_EQ(controller->GetFrameData().m_UpdateId, ticks);
    for (const StageCall& call : StageCalls())
        EXPECT_EQ(call.jobs, 0u); // its emptied group is still called
}

// Each of the three parents has a probe as its input, and the probe's recorded calls tell whether
// the time passed through. A native parent passes it on, as does a script with OnSetTime; a script
// without it ends the descent.
TEST_F(DirectorTest, SetTimeReachesInputsUnlessAScriptNodeLacksOnSetTime)
{
    Playable* probe = MakeScriptNode(m_ProbeClass);
    Playable* prepareOnly = MakeScriptNode(m_PrepareOnlyClass);
    Playable* belowProbe = MakeScriptNode(m_ProbeClass);
    Playable* belowPrepareOnly = MakeScriptNode(m_ProbeClass);
    Playable native;
    Playable* belowNative = MakeScriptNode(m_ProbeClass);
    ASSERT_TRUE(Playable::Connect(belowProbe, probe, 0, -1));
    ASSERT_TRUE(Playable::Connect(belowPrepareOnly, prepareOnly, 0, -1));
    ASSERT_TRUE(Playable::Connect(belowNative, &native, 0, -1));
    probe->SetTime(2.5);
    prepareOnly->SetTime(2.5);
    native.SetTime(2.5);
    using Calls = std::vector<std::string>;
    EXPECT_EQ(ScriptOf(probe).calls, Calls{"OnSetTime 2.500000"});
    EXPECT_EQ(ScriptOf(belowProbe).calls, Calls{"OnSetTime 2.500000"});
    EXPECT_TRUE(ScriptOf(belowPrepareOnly).calls.empty()); // stops at the node without OnSetTime
    EXPECT_EQ(ScriptOf(belowNative).calls, Calls{"OnSetTime 2.500000"});
}

TEST_F(DirectorTest, PlayerTimeGoesThroughItsControllerAndDestroyingThePlayerUnregistersAtOnce)
{
    // A plain DirectorPlayer, so the values read before Play are the base class's own: time 0 and
    // DeltaTime.
    DirectorPlayer& player = *Produce<DirectorPlayer>();
    EXPECT_EQ(player.GetTime(), 0.0);
    player.SetTime(3.0); // no controller: nothing
    EXPECT_EQ(player.GetTimeUpdateMode(), DirectorUpdateMode::DeltaTime);
    Playable root;
    player.Play(&root, nullptr);
    player.SetTime(3.0);
    EXPECT_EQ(player.GetTime(), 3.0);
    PlayableController* controller = player.GetController();
    ASSERT_TRUE(Registered(controller));
    // Cleanup unregisters the controller with no stage in between. The saved pointer serves only
    // for the address comparison that follows.
    player.MainThreadCleanup();
    EXPECT_FALSE(Registered(controller));
    EXPECT_EQ(player.GetController(), nullptr);
}
} // namespace
} // namespace PlayableControllerTests
