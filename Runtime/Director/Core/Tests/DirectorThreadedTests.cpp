/*
 * Builds one set of a thousand controllers and drives it through the director manager three times:
 * on the calling thread alone, then with one worker and with four. A run is five manager frames,
 * the first with some root inputs swapped and the other four with them restored. The same
 * controllers serve each run, so their time is reset to zero at its start and their running
 * counters are compared as differences. Topology hashes are read from the manager's prepare jobs
 * between frames. The first run is the reference that the threaded ones must equal, controller by
 * controller.
 */
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableController.h"
#include "Runtime/Director/Core/Tests/DirectorTestFixture.h"
#include "Runtime/Jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace DirectorThreadedTests
{
namespace
{
using namespace DirectorTesting;

// What one controller yields in one run. The defaulted comparison is exact, the double included,
// so a time that depended on the worker count even in its last bit would fail.
struct Outcome
{
    uint32_t ticks;
    double time;
    uint64_t changedHash; // after the first frame, with one input swapped
    uint64_t hash;        // at the end, the input swapped back
    int topologyChanges;
    size_t scriptCalls;
    bool operator==(const Outcome&) const = default;
};

// Searches both lists of the controller's prepare stage, since its graph may be prepared in
// parallel or on the main thread. The hash is 0 if neither list holds the controller.
uint64_t PreparedHash(const PlayableController* controller)
{
    DirectorManager& manager = GetDirectorManager();
    const DirectorStage stage = controller->GetPrepareStage();
    for (const dynamic_array<DirectorJob>* jobs :
         {&manager.GetParallelPrepareJobs(stage), &manager.GetMainThreadPrepareJobs(stage)})
        for (const DirectorJob& job : *jobs)
            if (job.m_Controller == controller)
                return job.m_TopologyHash;
    return 0;
}

// One frame through the manager's entry points, in the player loop's order, with one fixed step.
void ManagerFrame()
{
    // Time advances before the stages, so that they work on this frame's ticks. The manual clock
    // is not moved here, which keeps the deltas equal in all runs.
    DirectorManager& manager = GetDirectorManager();
    manager.OnAdvanceTime();
    manager.OnFixedAdvanceTime();
    manager.ExecuteStage(DirectorStage::FixedUpdate);
    manager.ExecuteStage(DirectorStage::FixedUpdatePostPhysics);
    for (DirectorStage stage : {DirectorStage::Update, DirectorStage::UpdateAnimationBegin,
                                DirectorStage::UpdateAnimationEnd, DirectorStage::LateUpdate})
        manager.ExecuteStage(stage);
}

// 1,000 controllers of ten-node graphs, a quarter of them with a script node, in every update
// mode and both prepare stages: the tick jobs and the parallel prepare jobs must give what
// the calling thread alone gives.
TEST_F(DirectorTest, ThreadedTicksAndPreparesMatchTheSerialRunForAnyWorkerCount)
{
    // Scripts come every 4th controller, update modes every 3rd, the fixed prepare stage every 5th
    // and swaps every 7th. These periods share no factor, so the pattern repeats after 3 * 4 * 5 *
    // 7 = 420 controllers, and 1,000 cover each combination.
    constexpr int kControllers = 1000;
    // Owns the native nodes. The raw pointers kept in the other lists stay valid while this vector
    // grows, because only the owning pointers move.
    std::vector<std::unique_ptr<Playable>> nodes;
    std::vector<RecordingDirectorPlayer*> players;
    std::vector<Playable*> roots;
    std::vector<Playable*> scripts;
    std::vector<std::pair<Playable*, Playable*>> swaps; // the node a root's input 0 swaps with
    const DirectorUpdateMode modes[] = {DirectorUpdateMode::DspTime, DirectorUpdateMode::DeltaTime,
                                        DirectorUpdateMode::UnscaledDeltaTime};
    WarmUp();
    Frame(0.02); // the deltas the manager reads from here on
    for (int c = 0; c < kControllers; ++c)
    {
        const auto native = [&]
        {
            nodes.push_back(std::make_unique<Playable>());
            return nodes.back().get();
        };
        std::vector<Playable*> graph = {native()};
        for (int i = 1; i < 10; ++i)
        {
            Playable* node = (c % 4 == 0 && i == 5) ? MakeScriptNode(m_ProbeClass) : native();
            if (node->GetScriptInstance() != nullptr)
                scripts.push_back(node);
            // Gives a three-level tree: nodes 1 to 3 feed node 0, 4 to 6 feed node 1, and 7 to 9
            // feed node 2. Node 5, the possible script node, thus hangs below node 1.
            Playable* parent = graph[static_cast<size_t>((i - 1) / 3)];
            ASSERT_TRUE(Playable::Connect(node, parent, 0, -1));
            // The new input was appended, so it is the last one. Nodes 3, 6 and 9 get weight 0, so
            // each parent has one silent input.
            parent->SetInputWeight(parent->GetInputCount() - 1, (i % 3 == 0) ? 0.0f : 0.5f);
            graph.push_back(node);
        }
        // The second node is a spare that stays outside the graph until a run swaps it in.
        swaps.push_back({graph[1], native()});
        RecordingDirectorPlayer& player = MakePlayer();
        player.m_Mode = modes[c % 3];
        player.m_PrepareStage = (c % 5 == 0) ? DirectorStage::FixedUpdate : DirectorStage::Update;
        player.Play(graph[0], nullptr);
        players.push_back(&player);
        roots.push_back(graph[0]);
    }
    GetDirectorManager().InsertAndDestroyPendingPlayables();
    // 800 controllers prepare in Update and 200 of those carry a script node, which leaves 600 for
    // the parallel list. The two bounds only require that some, but not all, are there.
    size_t parallel = GetDirectorManager().GetParallelPrepareJobs(DirectorStage::Update).size();
    ASSERT_GT(parallel, 0u);
    ASSERT_LT(parallel, static_cast<size_t>(kControllers));

    std::vector<std::vector<Outcome>> runs;
    // 0 must come first: it creates no job system, and its outcome becomes runs[0], the reference
    // below.
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        if (workers > 0)
            CreateJobSystem(workers);
        std::vector<uint32_t> ticksBefore;
        std::vector<int> changesBefore;
        std::vector<size_t> callsBefore;
        for (int c = 0; c < kControllers; ++c)
        {
            // SetTime moves only the time. The update id and the other counters go on from the
            // previous run, so their starting values are kept for subtraction.
            players[c]->GetController()->SetTime(0.0);
            ticksBefore.push_back(players[c]->GetController()->GetFrameData().m_UpdateId);
            changesBefore.push_back(players[c]->m_TopologyChanges.load());
        }
        for (Playable* script : scripts)
            callsBefore.push_back(static_cast<ProbePlayable*>(script->GetScriptInstance())->calls.size());

        const auto swapInputs = [&](bool toOther)
        {
            for (int c = 0; c < kControllers; c += 7)
            {
                Playable* input = toOther ? swaps[c].second : swaps[c].first;
                ASSERT_TRUE(roots[c]->SetInputConnection(input, 0));
            }
        };
        swapInputs(true);
        ManagerFrame();
        std::vector<uint64_t> changed;
        // Read before the next frame, which prepares the restored graph and replaces this hash.
        for (int c = 0; c < kControllers; ++c)
            changed.push_back(PreparedHash(players[c]->GetController()));
        // Restoring the input is the second topology change of the run, and it leaves the graph as
        // the next run expects to find it.
        swapInputs(false);
        for (int frame = 0; frame < 4; ++frame)
            ManagerFrame();

        std::vector<Outcome> outcome;
        for (int c = 0; c < kControllers; ++c)
        {
            const PlayableController* controller = players[c]->GetController();
            outcome.push_back(Outcome{controller->GetFrameData().m_UpdateId - ticksBefore[c], controller->GetTime(),
                                      changed[c], PreparedHash(controller),
                                      players[c]->m_TopologyChanges.load() - changesBefore[c], 0});
        }
        for (size_t s = 0; s < scripts.size(); ++s) // the script of controller 4s
            outcome[4 * s].scriptCalls =
                static_cast<ProbePlayable*>(scripts[s]->GetScriptInstance())->calls.size() - callsBefore[s];
        if (workers > 0)
            DestroyJobSystem();
        runs.push_back(outcome);
    }
    for (size_t run = 1; run < runs.size(); ++run)
        for (int c = 0; c < kControllers; ++c)
            ASSERT_TRUE(runs[run][static_cast<size_t>(c)] == runs[0][static_cast<size_t>(c)])
                << "run " << run << " controller " << c;
    // The runs did work: every controller ticked five times, swapped ones changed twice.
    EXPECT_EQ(runs[0][0].ticks, 5u);
    // Controller 0 is both swapped and scripted, while controller 1 is neither. Without these
    // checks, runs in which nothing happened would also compare equal.
    EXPECT_EQ(runs[0][0].topologyChanges, 2);
    EXPECT_NE(runs[0][0].changedHash, runs[0][0].hash);
    EXPECT_EQ(runs[0][1].topologyChanges, 0);
    EXPECT_GT(runs[0][0].time, 0.0);
    EXPECT_GT(runs[0][0].scriptCalls, 0u);
}
} // namespace
} // namespace DirectorThreadedTests
