/*
 * Drives the director manager through whole player loop frames, or by calling its stages directly,
 * and checks what it leaves in its job lists, clocks, connection pool and script method cache. The
 * recording players' stage callbacks append to StageCalls, which the tests read back, and the
 * OnStage hook lets a test run code in the middle of a stage. Tests that measure clocks warm up
 * first, take a baseline and compare differences, so they don't depend on how many ticks came
 * before.
 */
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Director/Core/Tests/DirectorTestFixture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace DirectorManagerTests
{
namespace
{
using namespace DirectorTesting;

bool Contains(const dynamic_array<PlayableController*>& list, const PlayableController* controller)
{
    for (const PlayableController* c : list)
        if (c == controller)
            return true;
    return false;
}

// Two players with no stage in common run through one frame. The log must show the fixed stages
// first, repeated for each fixed step, then the frame stages in loop order, each with the id its
// own clock had at that moment.
TEST_F(DirectorTest, StagesRunAtTheirSlotsAndFixedClocksAdvanceBeforeEachFixedStep)
{
    RecordingDirectorPlayer& frame = MakePlayer();
    // Asked for out of order: the order comes from the player loop's slots.
    frame.m_Stages = {DirectorStage::RenderImage, DirectorStage::LateUpdate, DirectorStage::UpdateAnimationEnd,
                      DirectorStage::UpdateAnimationBegin, DirectorStage::Update};
    RecordingDirectorPlayer& fixed = MakePlayer();
    fixed.m_Stages = {DirectorStage::FixedUpdatePostPhysics, DirectorStage::FixedUpdate};
    fixed.m_PrepareStage = DirectorStage::FixedUpdate;
    Playable frameRoot, fixedRoot;
    frame.Play(&frameRoot, nullptr);
    fixed.Play(&fixedRoot, nullptr);
    WarmUp();
    // The ids are read after the warm-up, which has already ticked both clocks, so the
    // expectations below are offsets from here.
    const uint32_t f0 = fixed.GetController()->GetFrameData().m_UpdateId;
    const uint32_t p0 = frame.GetController()->GetFrameData().m_UpdateId;
    StageCalls().clear();

    Frame(0.045); // two fixed steps of 0.02

    struct Expected
    {
        DirectorStage stage;
        uint32_t updateId;
    };
    // The fixed clock ticks once before each step and both stages of that step see the same id: f0
    // + 1 twice, then f0 + 2 twice. The frame clock ticks once, so its five stages all see p0 + 1.
    const Expected expected[] = {
        {DirectorStage::FixedUpdate, f0 + 1},
        {DirectorStage::FixedUpdatePostPhysics, f0 + 1},
        {DirectorStage::FixedUpdate, f0 + 2},
        {DirectorStage::FixedUpdatePostPhysics, f0 + 2},
        {DirectorStage::Update, p0 + 1},
        {DirectorStage::UpdateAnimationBegin, p0 + 1},
        {DirectorStage::UpdateAnimationEnd, p0 + 1},
        {DirectorStage::LateUpdate, p0 + 1},
        {DirectorStage::RenderImage, p0 + 1},
    };
    ASSERT_EQ(StageCalls().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(StageCalls()[i].stage, expected[i].stage);
        EXPECT_EQ(StageCalls()[i].updateId, expected[i].updateId);
        // One job, since no stage is asked for by both players.
        EXPECT_EQ(StageCalls()[i].jobs, 1u);
    }
}

// Jobs are grouped by callback and not by player. Four players with two distinct callbacks for
// Update must therefore give two groups of two jobs, in the order in which the callbacks first
// appeared.
TEST_F(DirectorTest, PlayersWithTheSameStageCallbackShareOneGroup)
{
    RecordingDirectorPlayer& a = MakePlayer();
    RecordingDirectorPlayer& b = MakePlayer();
    DirectorPlayer& plainA = *Produce<DirectorPlayer>();
    DirectorPlayer& plainB = *Produce<DirectorPlayer>();
    Playable rootA, rootB, rootC, rootD;
    a.Play(&rootA, nullptr);
    b.Play(&rootB, nullptr);
    plainA.Play(&rootC, nullptr);
    plainB.Play(&rootD, nullptr);
    // Outside a stage, Play registers at once, so the groups can be read without running a frame.
    const dynamic_array<ProcessFrameJobGroup>& groups = GetDirectorManager().GetProcessGroups(DirectorStage::Update);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].m_Jobs.size(), 2u);
    EXPECT_EQ(groups[1].m_Jobs.size(), 2u);
    EXPECT_EQ(groups[1].m_Callback, &DirectorPlayer::ProcessStage);

    // A group's callback is called once with all its jobs. The recorders thus log a single call
    // with two jobs, and the plain players' callback logs nothing.
    GetDirectorManager().ExecuteStage(DirectorStage::Update);
    ASSERT_EQ(StageCalls().size(), 1u);
    EXPECT_EQ(StageCalls()[0].jobs, 2u);
}

// Counts the fixed steps since StageCalls was last cleared. Players with the same callback share
// one call, so each step counts once however many of them record it. The result is 0 when no
// recording player asked for FixedUpdate.
int FixedSteps()
{
    int steps = 0;
    for (const StageCall& call : StageCalls())
        steps += call.stage == DirectorStage::FixedUpdate ? 1 : 0;
    return steps;
}

// How far one frame moves a controller's clock, by update mode and prepare stage; the time
// scale is 0.5 so that the scaled and the unscaled delta differ.
TEST_F(DirectorTest, EachUpdateModeAdvancesByItsOwnStep)
{
    struct Case
    {
        const char* name;
        DirectorUpdateMode mode;
        DirectorStage prepareStage;
        // Gives the expected advance of the clock. It is called after the frame, because it reads
        // the deltas and the step count of that frame.
        double (*step)(const TimeManager& time);
        uint32_t ticks; // 0 with a fixed prepare stage: one per fixed step
    };
    // The order of the rows matters: the checks at the end of the test reach the manual case as
    // players[3] and the fixed one as players[4].
    const Case cases[] = {
        {"dsp time follows the game delta", DirectorUpdateMode::DspTime, DirectorStage::Update,
         [](const TimeManager& t) { return double(t.GetDeltaTime()); }, 1},
        {"delta time", DirectorUpdateMode::DeltaTime, DirectorStage::Update,
         [](const TimeManager& t) { return double(t.GetDeltaTime()); }, 1},
        {"unscaled delta time", DirectorUpdateMode::UnscaledDeltaTime, DirectorStage::Update,
         [](const TimeManager& t) { return double(float(t.GetUnscaledDeltaTime())); }, 1},
        {"manual is never ticked", DirectorUpdateMode::Manual, DirectorStage::Update,
         [](const TimeManager&) { return 0.0; }, 0},
        {"a fixed prepare stage ticks per fixed step with the fixed delta, whatever the mode",
         DirectorUpdateMode::UnscaledDeltaTime, DirectorStage::FixedUpdate,
         [](const TimeManager& t) { return FixedSteps() * double(t.GetFixedDeltaTime()); }, 0},
    };
    time->SetTimeScale(0.5f);
    std::vector<RecordingDirectorPlayer*> players;
    std::vector<std::unique_ptr<Playable>> roots;
    for (const Case& c : cases)
    {
        RecordingDirectorPlayer& player = MakePlayer();
        player.m_Mode = c.mode;
        player.m_PrepareStage = c.prepareStage;
        if (c.prepareStage == DirectorStage::FixedUpdate)
            player.m_Stages = {DirectorStage::FixedUpdate}; // counts the fixed steps
        roots.push_back(std::make_unique<Playable>());
        player.Play(roots.back().get(), nullptr);
        players.push_back(&player);
    }
    WarmUp();
    // Each clock has its own history by now, so time and update id are kept per player and only
    // their differences are checked.
    std::vector<double> before;
    std::vector<uint32_t> idsBefore;
    for (RecordingDirectorPlayer* player : players)
    {
        before.push_back(player->GetTime());
        idsBefore.push_back(player->GetController()->GetFrameData().m_UpdateId);
    }
    StageCalls().clear();
    // At scale 0.5 the 0.09 seconds become 0.045 of game time, which holds two steps of 0.02, or
    // 0.04.
    Frame(0.09); // at half speed, two fixed steps of 0.02
    // Were the two deltas equal, the scaled and unscaled cases would pass even with their modes
    // mixed up.
    ASSERT_NE(time->GetDeltaTime(), float(time->GetUnscaledDeltaTime()));
    ASSERT_GE(FixedSteps(), 2);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        const FrameData& data = players[i]->GetController()->GetFrameData();
        EXPECT_DOUBLE_EQ(players[i]->GetTime() - before[i], cases[i].step(*time));
        // The fixed case takes its tick count from the recorded steps, so it holds for two steps
        // as well as for more.
        const uint32_t ticks =
            cases[i].prepareStage == DirectorStage::FixedUpdate ? uint32_t(FixedSteps()) : cases[i].ticks;
        EXPECT_EQ(data.m_UpdateId - idsBefore[i], ticks);
        // The time scale reaches the frame data in a tick, so the manual controller, which gets
        // none, is left out.
        if (ticks != 0)
        {
            EXPECT_EQ(data.m_TimeScale, 0.5f);
        }
    }
    // A manual controller is kept off the advance list altogether, and a fixed prepare stage puts
    // a controller on the fixed list even though its mode is unscaled delta time.
    EXPECT_FALSE(Contains(GetDirectorManager().GetAdvanceList(), players[3]->GetController()));
    EXPECT_TRUE(Contains(GetDirectorManager().GetFixedAdvanceList(), players[4]->GetController()));
}

// Follows one bucket through running dry, growing and being used up again. Growth adds as many
// lists as the bucket has created so far, so 3 become 6, and it waits for the next time advance
// instead of happening inside Allocate.
TEST_F(DirectorTest, GrowEmptyBucketsRefillsAnExhaustedBucketByItsCreatedCount)
{
    DirectorManager::ConnectionPool& pool = DirectorManager::GetConnectionPool();
    std::vector<ConnectionList*> lists;
    for (int i = 0; i < 3; ++i)
        lists.push_back(pool.Allocate(2));
    EXPECT_EQ(pool.GetCreated(2), 3u);
    EXPECT_EQ(pool.GetInUse(2), 3u);
    // Allocate found the bucket empty, so it made the lists one by one and asked for a refill.
    EXPECT_TRUE(pool.IsGrowRequested());
    EXPECT_EQ(lists[0]->m_Inputs.capacity(), 16u);

    GetDirectorManager().OnAdvanceTime(); // grows even with no controller
    EXPECT_FALSE(pool.IsGrowRequested());
    EXPECT_EQ(pool.GetCreated(2), 6u);
    // Growing adds free lists only: 6 created less 3 in use leaves 3 to hand out.
    EXPECT_EQ(pool.GetInUse(2), 3u);
    for (int i = 0; i < 3; ++i)
        lists.push_back(pool.Allocate(2)); // from the three made free
    EXPECT_EQ(pool.GetCreated(2), 6u);
    // Taking the last free list isn't a request yet; that needs an Allocate which finds none.
    EXPECT_FALSE(pool.IsGrowRequested());
    EXPECT_EQ(pool.GetCreated(1), 0u); // untouched buckets stay empty
    for (ConnectionList* list : lists)
        pool.Free(list);
    EXPECT_EQ(pool.GetInUse(2), 0u);
}

TEST_F(DirectorTest, ScriptCallbacksAreCachedPerClassAndGenericClassesShareTheirParentsEntry)
{
    DirectorManager& manager = GetDirectorManager();
    // A class with none of the callbacks gets -1 and no entry.
    EXPECT_EQ(manager.CacheScriptingMethodsForClass(m_QuietClass), -1);
    const int16_t probe = manager.CacheScriptingMethodsForClass(m_ProbeClass);
    // Valid entries start at 1, so index 0 is never a result here.
    ASSERT_GE(probe, 1);
    // The generic instance has the probe class as its parent and must get the same index, not a
    // second entry with the same methods.
    EXPECT_EQ(manager.CacheScriptingMethodsForClass(m_GenericProbeClass), probe);
    EXPECT_EQ(manager.CacheScriptingMethodsForClass(m_ProbeClass), probe);
    const PlayableMethods& methods = manager.GetScriptMethods(probe);
    EXPECT_FALSE(methods.m_PrepareFrame.IsNull());
    EXPECT_FALSE(methods.m_ProcessFrame.IsNull());
    EXPECT_FALSE(methods.m_OnSetTime.IsNull());
    // The fixture binds no OnSetPlayState to the probe class, so its slot stays null while the
    // other three are filled.
    EXPECT_TRUE(methods.m_OnSetPlayState.IsNull());

    Playable* quiet = MakeScriptNode(m_QuietClass);
    Playable* scripted = MakeScriptNode(m_ProbeClass);
    // A node with script callbacks must stay on the main thread; a script class without them
    // doesn't hold its graph back.
    EXPECT_TRUE(quiet->IsMultithreadable());
    EXPECT_FALSE(scripted->IsMultithreadable());
    EXPECT_EQ(scripted->GetScriptMethodsIndex(), probe);
    quiet->ScheduleForDestruction();
    scripted->ScheduleForDestruction();
}

TEST_F(DirectorTest, ReleasingScriptResourcesDestroysEveryRegisteredNodeAndClearsItsNativePointer)
{
    DirectorManager& manager = GetDirectorManager();
    Playable* inserted = MakeScriptNode(m_ProbeClass);
    Playable* other = MakeScriptNode(m_QuietClass);
    // Moves the first two nodes into the manager's list. The one made after this call stays in the
    // waiting queue, which is the difference the test is about.
    manager.InsertAndDestroyPendingPlayables();
    Playable* pending = MakeScriptNode(m_QuietClass); // made after the last stage boundary
    auto* insertedScript = static_cast<ProbePlayable*>(inserted->GetScriptInstance());
    auto* otherScript = static_cast<QuietPlayable*>(other->GetScriptInstance());
    auto* pendingScript = static_cast<QuietPlayable*>(pending->GetScriptInstance());
    // Without these references the script objects could go with their nodes, and m_Ptr couldn't be
    // read afterwards.
    insertedScript->Retain(); // kept past the node, as a script variable would
    otherScript->Retain();
    // Taken after Retain, so the count includes the test's own reference and must fall by exactly
    // the one the node held.
    const int references = insertedScript->GetRefCountForTests();
    ASSERT_NE(insertedScript->m_Ptr, 0);
    ASSERT_EQ(manager.GetPlayables().size(), 2u);

    manager.ReleaseResourcesCreatedViaScripting(false);
    EXPECT_EQ(insertedScript->m_Ptr, 0);
    EXPECT_EQ(otherScript->m_Ptr, 0);
    EXPECT_EQ(insertedScript->GetRefCountForTests(), references - 1); // the node's handle is gone
    // A node still waiting for insertion is inserted, not destroyed.
    ASSERT_EQ(manager.GetPlayables().size(), 1u);
    EXPECT_EQ(manager.GetPlayables()[0], pending);
    EXPECT_NE(pendingScript->m_Ptr, 0);
    // The class cache is forgotten too: the class is looked up again and gets the first entry.
    EXPECT_EQ(manager.CacheScriptingMethodsForClass(m_ProbeClass), 1);
    // Gives back the two references taken above.
    insertedScript->Release();
    otherScript->Release();
}

// Both requests are pending when the destruction runs, so they must come down to a single delete.
TEST_F(DirectorTest, ANodeScheduledTwiceIsDestroyedOnce)
{
    Playable* node = MakeScriptNode(m_ProbeClass);
    GetDirectorManager().InsertAndDestroyPendingPlayables();
    node->ScheduleForDestruction();
    GetDirectorManager().ReleaseResourcesCreatedViaScripting(false); // schedules it again
    EXPECT_TRUE(GetDirectorManager().GetPlayables().empty());
}

// A script may release nodes that other script nodes still name: a playing root, an input
// recorded on both sides, and an input whose own side was refused.
TEST_F(DirectorTest, ADestroyedNodeIsTakenOutOfItsNeighboursPortsAndThePlayersItRoots)
{
    DirectorManager& manager = GetDirectorManager();
    WarmUp();
    Playable* parent = MakeScriptNode(m_QuietClass);
    Playable* grandChild = MakeScriptNode(m_QuietClass);
    Playable* child = MakeScriptNode(m_QuietClass);
    Playable* keeper = MakeScriptNode(m_QuietClass); // holds child as an input child never recorded
    Playable* root = MakeScriptNode(m_QuietClass);
    // With -1 for the input port the link lands at the parent's first port, index 0, as the weight
    // and the checks below rely on.
    ASSERT_TRUE(Playable::Connect(child, parent, 0, -1));
    parent->SetInputWeight(0, 0.5f);
    {
        CapturedLog log;
        // Output 0 of the child already leads to the parent, so the call fails, yet the keeper's
        // input stays recorded. That leaves a link known to one side only.
        EXPECT_FALSE(Playable::Connect(child, keeper, 0, -1));
    }
    ASSERT_EQ(keeper->GetInput(0), child);
    ASSERT_TRUE(Playable::Connect(grandChild, root, 0, -1));
    RecordingDirectorPlayer& player = MakePlayer();
    player.Play(root, nullptr);
    manager.InsertAndDestroyPendingPlayables();
    Frame(0.02);
    // Counts the jobs that name a node as root over every stage, in both prepare lists and in all
    // process groups. It compares addresses without reading the node, so it can also be asked
    // about one already destroyed.
    const auto jobsRootedAt = [&](const Playable* node)
    {
        size_t count = 0;
        for (int s = 0; s < kDirectorStageCount; ++s)
        {
            const DirectorStage stage = static_cast<DirectorStage>(s);
            for (const dynamic_array<DirectorJob>* jobs :
                 {&manager.GetParallelPrepareJobs(stage), &manager.GetMainThreadPrepareJobs(stage)})
                count += static_cast<size_t>(
                    std::count_if(jobs->begin(), jobs->end(), [&](const DirectorJob& j) { return j.m_Root == node; }));
            for (const ProcessFrameJobGroup& group : manager.GetProcessGroups(stage))
                count += static_cast<size_t>(std::count_if(group.m_Jobs.begin(), group.m_Jobs.end(),
                                                           [&](const DirectorJob& j) { return j.m_Root == node; }));
        }
        return count;
    };
    ASSERT_EQ(jobsRootedAt(root), 2u); // its prepare job and its process job

    // Scheduling only queues the nodes; both are destroyed by the next call, while the player is
    // still playing.
    child->ScheduleForDestruction();
    root->ScheduleForDestruction();
    manager.InsertAndDestroyPendingPlayables();
    // The port itself stays with an empty node, so the indices of other inputs wouldn't shift.
    EXPECT_EQ(parent->GetInputCount(), 1);
    EXPECT_EQ(parent->GetInput(0), nullptr);
    EXPECT_EQ(parent->GetInputWeight(0), 0.5f); // kept, as Disconnect keeps it
    // The child never listed the keeper among its outputs, so following the child's own ports
    // wouldn't have found this link.
    EXPECT_EQ(keeper->GetInput(0), nullptr);
    // The same in the other direction: the destroyed root was the output of this node.
    EXPECT_EQ(grandChild->GetOutput(0), nullptr);
    EXPECT_EQ(jobsRootedAt(root), 0u);
    Frame(0.02);                                              // walks and processes nothing freed
    EXPECT_TRUE(Playable::Connect(grandChild, parent, 0, 0)); // the freed ports take new links
    player.Stop();
}

TEST_F(DirectorTest, APlayFromInsideAStageIsRegisteredAtTheNextStage)
{
    RecordingDirectorPlayer& first = MakePlayer();
    RecordingDirectorPlayer& second = MakePlayer();
    Playable rootA, rootB;
    first.Play(&rootA, nullptr);
    OnStage() = [&](DirectorStage)
    {
        OnStage() = nullptr;
        second.Play(&rootB, nullptr);
    };
    DirectorManager& manager = GetDirectorManager();
    manager.ExecuteStage(DirectorStage::Update);
    // The controller exists as soon as Play returns, but its registration waits, so the lists the
    // running stage works from don't change under it.
    ASSERT_NE(second.GetController(), nullptr);
    EXPECT_FALSE(Contains(manager.GetAdvanceList(), second.GetController()));
    EXPECT_EQ(manager.GetProcessGroups(DirectorStage::Update)[0].m_Jobs.size(), 1u);

    // The next stage takes in waiting controllers, whichever stage it is. The new job then stands
    // in the Update group, although Update itself has already run.
    manager.ExecuteStage(DirectorStage::LateUpdate);
    EXPECT_TRUE(Contains(manager.GetAdvanceList(), second.GetController()));
    EXPECT_EQ(manager.GetProcessGroups(DirectorStage::Update)[0].m_Jobs.size(), 2u);
}

// A script's Destroy from inside a stage is a delayed call: the frame runs it, as the player's frame
// does, at the first delayed-call pass at or past its time.
TEST_F(DirectorTest, AScriptsDestroyFromInsideAStageRunsWithTheFramesDelayedCalls)
{
    struct Case
    {
        float delay;
        int framesStillThere; // of 0.02 s, the destroying one included
    };
    // With no delay the object is gone by the end of the frame that asked. With 0.05 it outlives
    // that frame and the ones 0.02 and 0.04 later, three in all, and goes at 0.06, the first pass
    // at or past its time.
    const Case cases[] = {{0.0f, 0}, {0.05f, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delay);
        RecordingDirectorPlayer& player = MakePlayer();
        Playable root;
        player.Play(&root, nullptr);
        WarmUp();
        Orvane::GameObject& doomed = CreateGameObject("Doomed", "Transform", nullptr);
        // The id is kept because the reference can't be used once the object is destroyed, while a
        // lookup by id then gives null.
        const int id = doomed.GetInstanceID();
        OnStage() = [&](DirectorStage)
        {
            OnStage() = nullptr;
            Scripting::DestroyObjectFromScripting(PPtr<Object>(&doomed), c.delay);
        };
        for (int frame = 0; frame < c.framesStillThere; ++frame)
        {
            Frame(0.02);
            EXPECT_NE(Object::IDToPointer(id), nullptr) << "frame " << frame;
        }
        Frame(0.02);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
        // The root is local to this pass of the loop, so the player must let go of it before the
        // next one.
        player.Stop();
    }
}

TEST_F(DirectorTest, AChangedTopologyFlagsTheFrameAndTellsThePlayerOnce)
{
    RecordingDirectorPlayer& player = MakePlayer();
    Playable root, input;
    player.Play(&root, nullptr);
    DirectorManager& manager = GetDirectorManager();
    // The first walk of a newly bound graph doesn't count as a change.
    manager.ExecuteStage(DirectorStage::Update);
    EXPECT_EQ(player.m_TopologyChanges.load(), 0);

    // The new input's hash term alone is enough to make the topology differ.
    ASSERT_TRUE(Playable::Connect(&input, &root, 0, -1));
    manager.ExecuteStage(DirectorStage::Update);
    EXPECT_EQ(player.m_TopologyChanges.load(), 1);
    EXPECT_NE(player.GetController()->GetFrameData().m_Flags & FrameData::kTopologyChanged, 0u);

    manager.OnAdvanceTime(); // clears the flags
    // The graph is as the last walk left it, so neither the counter nor the flag moves again.
    manager.ExecuteStage(DirectorStage::Update);
    EXPECT_EQ(player.m_TopologyChanges.load(), 1);
    EXPECT_EQ(player.GetController()->GetFrameData().m_Flags, 0u);
}

// Controllers are built by hand here, since the case needs one that drives two players. Removing a
// player must drop a controller bound to it alone and leave the shared one whole.
TEST_F(DirectorTest, RemovingAPlayerLeavesControllersThatDriveOtherPlayers)
{
    RecordingDirectorPlayer& a = MakePlayer();
    RecordingDirectorPlayer& b = MakePlayer();
    Playable rootA, rootB, rootOnly;
    PlayableController shared;
    shared.SetTimeUpdateMode(DirectorUpdateMode::DeltaTime);
    shared.Bind(&rootA, &a, -1, nullptr);
    shared.Bind(&rootB, &b, -1, nullptr);
    shared.Play();
    PlayableController only;
    only.Bind(&rootOnly, &a, -1, nullptr);
    only.Play();
    DirectorManager& manager = GetDirectorManager();
    ASSERT_TRUE(Contains(manager.GetAdvanceList(), &shared));
    ASSERT_TRUE(Contains(manager.GetAdvanceList(), &only));

    manager.RemoveFromManager(static_cast<DirectorPlayer*>(&a));
    EXPECT_TRUE(Contains(manager.GetAdvanceList(), &shared));
    EXPECT_FALSE(Contains(manager.GetAdvanceList(), &only));
    // The shared controller keeps its binding to the removed player as well, so two jobs remain.
    EXPECT_EQ(manager.GetProcessGroups(DirectorStage::Update)[0].m_Jobs.size(), 2u); // shared's two bindings
    manager.RemoveFromManager(&shared);
    // The group stays in the list with no jobs, so index 0 is still valid.
    EXPECT_TRUE(manager.GetProcessGroups(DirectorStage::Update)[0].m_Jobs.empty());
}

TEST_F(DirectorTest, InitializeClassFillsTheNineSlots)
{
    const PlayerLoopCallbacks& f = gPlayerLoopCallbacks;
    for (PlayerLoopCallbacks::Function slot :
         {f.DirectorAdvanceTime, f.DirectorFixedAdvanceTime, f.DirectorFixedUpdate, f.DirectorFixedUpdatePostPhysics,
          f.DirectorUpdate, f.DirectorUpdateAnimationBegin, f.DirectorUpdateAnimationEnd, f.DirectorLateUpdate,
          f.DirectorRenderImage})
        EXPECT_NE(slot, nullptr);
    DirectorManager::CleanupClass();
    EXPECT_EQ(gPlayerLoopCallbacks.DirectorUpdate, nullptr);
    // Fills the slots again, because TearDown runs its own cleanup and expects an initialized
    // class.
    DirectorManager::InitializeClass();
}
} // namespace
} // namespace DirectorManagerTests
