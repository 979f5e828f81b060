/*
 * Runs script routines on a MonoBehaviour and compares the trace they leave with the exact steps
 * expected. An entry holds a label, the frame number and the phase: "null 2@2/after-update" is a
 * step taken in frame 2 after the updates, and "none" marks a step taken outside a frame. The
 * fixture has already run frame 1, hence the @1/none of routines started straight from a test.
 * What a routine awaits is handed over in static fields of RoutineProbe, set before the start.
 * Counts of active coroutines and delayed callbacks then show whether anything is left waiting.
 */
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace BehaviourScriptTesting;

namespace
{
using Steps = std::vector<std::string>;

// Finishes only when a test sets done, so a routine can be held waiting across frames. Setting the
// flag continues nothing by itself; the test also calls InvokeCoroutine.
class PendingOperation : public AsyncOperation
{
public:
    bool IsDone() override { return done; }
    float GetProgress() override { return done ? 1.0f : 0.0f; }
    bool done = false;
};

class CoroutineTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        BehaviourScriptTest::SetUp();
        go = &MakeObject("r");
        behaviour = &Attach(*go, m_RoutineProbe);
        Frame(); // Start has run
        Events().clear();
    }
    // Null means the routine was refused or ended within its first step; a pointer means it is
    // still waiting.
    Coroutine* Start(const char* name) { return behaviour->StartCoroutine(name, nullptr); }
    static Steps StepsOnly() { return EventsWithout("Update@"); }

    Orvane::GameObject* go = nullptr;
    MonoBehaviour* behaviour = nullptr;
};

TEST_F(CoroutineTest, EachYieldResumesInItsPhase)
{
    struct Case
    {
        const char* routine;
        Steps expected; // after the start (frame 1) and two more frames
    };
    // In the Nested case both outer 1 and inner 1 carry @1/none: the inner routine takes its first
    // step within the outer one's yield, and in frame 2 the outer goes on right after the inner
    // ends.
    const Case cases[] = {
        {"NoYield", {"no-yield@1/none"}},
        {"YieldNull", {"null 1@1/none", "null 2@2/after-update"}},
        {"Seconds", {"seconds 1@1/none", "seconds 2@3/after-update"}},
        {"EndOfFrame", {"end 1@1/none", "end 2@2/end"}},
        {"FixedStep", {"fixed 1@1/none", "fixed 2@2/fixed"}},
        {"Nested", {"outer 1@1/none", "inner 1@1/none", "inner 2@2/after-update", "outer 2@2/after-update"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.routine);
        // A fresh fixture sets the frame count back, since the expected traces start at frame 1.
        // It also replaces go and behaviour, so neither may be kept from an earlier case.
        TearDown();
        SetUp();
        Coroutine* coroutine = Start(c.routine);
        EXPECT_EQ(coroutine == nullptr, std::string(c.routine) == "NoYield"); // finished at once: null
        Frame();
        Frame();
        EXPECT_EQ(StepsOnly(), c.expected);
        EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
    }
}

TEST_F(CoroutineTest, YieldNullInsideUpdateResumesAfterTheNextFramesUpdates)
{
    // The routine takes its first step inside Update of frame 2, before that frame's after-update
    // phase. Its yield of null must still wait for frame 3, otherwise the trace would show null
    // 2@2/after-update.
    RoutineProbe::s_StartInUpdate = true;
    Frame();
    Frame();
    EXPECT_EQ(Events(), (Steps{"Update@2/update", "null 1@2/update", "Update@3/update", "null 2@3/after-update"}));
}

TEST_F(CoroutineTest, TheSecondWaiterOnARunningCoroutineEndsWithItsMessage)
{
    CapturedLog log;
    ScriptingObjectPtr forever = behaviour->StartCoroutineManaged("Forever", nullptr);
    ASSERT_NE(forever, nullptr);
    RoutineProbe::s_Awaited = forever;
    EXPECT_NE(Start("WaitFor"), nullptr);
    EXPECT_EQ(Start("WaitFor"), nullptr); // ends: nothing to continue it
    EXPECT_EQ(log.Count("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                        "wait for another coroutine!"),
              1u);
    behaviour->StopCoroutine("Forever");
    Frame();
    // The waiter is not resumed when the awaited one is stopped; it is gone with it.
    EXPECT_EQ(StepsOnly(), (Steps{"forever 1@1/none", "wait 1@1/none", "wait 1@1/none"}));
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
}

TEST_F(CoroutineTest, YieldingAFinishedCoroutineContinuesAtOnce)
{
    ScriptingObjectPtr finished = behaviour->StartCoroutineManaged("YieldNull", nullptr);
    Frame();
    Events().clear();
    RoutineProbe::s_Awaited = finished;
    // Both steps of WaitFor run within this call, as both entries read @2/none, and so the start
    // returns null.
    EXPECT_EQ(Start("WaitFor"), nullptr);
    EXPECT_EQ(StepsOnly(), (Steps{"wait 1@2/none", "wait 2@2/none"}));
}

TEST_F(CoroutineTest, AWaiterResumesWhenTheAwaitedCoroutineFinishes)
{
    ScriptingObjectPtr awaited = behaviour->StartCoroutineManaged("YieldNull", nullptr);
    RoutineProbe::s_Awaited = awaited;
    Start("WaitFor");
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"null 1@1/none", "wait 1@1/none", "null 2@2/after-update", "wait 2@2/after-update"}));
}

TEST_F(CoroutineTest, AnOperationYieldedTwiceIsRefusedForTheSecondAndRetriedNextFrame)
{
    CapturedLog log;
    auto* operation = new PendingOperation();
    ScriptingObjectPtr wrapper = scripting_object_new(GetCoreScriptingClasses().asyncOperation);
    static_cast<OrvaneEngine::AsyncOperation*>(wrapper)->m_Ptr = operation;
    RoutineProbe::s_Operation = wrapper;
    // The first start takes the operation's one waiting place; the second finds it taken, which
    // gives the single log entry.
    Start("WaitOperation");
    Start("WaitOperation");
    EXPECT_EQ(log.Count("This asynchronous operation is already being yielded from another coroutine. An "
                        "asynchronous operation can only be yielded once."),
              1u);
    Frame(); // the refused one retries next frame and goes on
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "operation 2@2/after-update"), 1);
    operation->done = true;
    // Called between frames, so the accepted waiter resumes at once: its entry has the phase none,
    // and the frame number is still 2.
    operation->InvokeCoroutine();
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "operation 2@2/none"), 1);
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
    // The wrapper's reference goes with the wrapper.
}

TEST_F(CoroutineTest, StopByNameStopsWaitingOnesAndTheFirstListedOtherwise)
{
    Start("Forever");
    Start("Forever");
    Start("YieldNull");
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 3u);
    // One call by name ends both Forever routines, so no forever 2 follows. YieldNull has another
    // name and runs to its end.
    behaviour->StopCoroutine("Forever");
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"forever 1@1/none", "forever 1@1/none", "null 1@1/none", "null 2@2/after-update"}));
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
}

TEST_F(CoroutineTest, StopAllDuringAStepEmptiesTheList)
{
    // StopsAll is started first, so in frame 2 its step comes before Forever's and stops it:
    // forever 2 never appears. The second frame would expose a routine or delayed callback that
    // survived.
    Start("StopsAll");
    Start("Forever");
    Frame();
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"stops 1@1/none", "forever 1@1/none", "stops 2@2/after-update"}));
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
    EXPECT_EQ(m_Delayed->GetCallbackCountForTests(), 0u);
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesAndActivationDoesNotRestartThem)
{
    Start("Forever");
    go->Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
    go->Activate();
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"forever 1@1/none"}));
    // Disabling alone keeps them.
    Start("Forever");
    behaviour->SetEnabled(false);
    Frame();
    // The restarted routine began in frame 2, so its second step is due in frame 3 even with the
    // behaviour disabled.
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "forever 2@3/after-update"), 1);
}

TEST_F(CoroutineTest, AnExceptionEndsTheRoutineWithOneLogEntry)
{
    Start("Throws");
    Frame();
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"throws 1@1/none"}));
    ASSERT_EQ(ScriptingTesting::ScriptExceptions().size(), 1u);
    EXPECT_NE(ScriptingTesting::ScriptExceptions()[0].message.find("routine failed"), std::string::npos);
    EXPECT_EQ(ScriptingTesting::ScriptExceptions()[0].context, behaviour->GetInstanceID());
    EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
}

TEST_F(CoroutineTest, ABehaviourDestroyedWhileCoroutinesWaitLeavesThemWithoutIt)
{
    Start("Forever");
    ScriptingObjectPtr wrapper = behaviour->StartCoroutineManaged("Forever", nullptr);
    // The native pointer is taken before the destruction, as behaviour and go can't be used
    // afterwards. The coroutine has to outlive its behaviour here, with the link back to it
    // cleared.
    Coroutine* held = static_cast<Coroutine*>(static_cast<OrvaneEngine::Coroutine*>(wrapper)->m_Ptr);
    DestroyObjectHighLevel(go);
    EXPECT_EQ(held->GetBehaviour(), nullptr);
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"forever 1@1/none", "forever 1@1/none"}));
    EXPECT_EQ(m_Delayed->GetCallbackCountForTests(), 0u);
}

TEST_F(CoroutineTest, ARoutineThatDestroysItsBehaviourFinishesItsStepAndStops)
{
    // Both entries read @1/none: the routine runs on past the destruction to its end within this
    // call. The behaviour is gone when Start returns, so the later checks don't touch it.
    EXPECT_EQ(Start("DestroysOwner"), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"destroys 1@1/none", "destroys 2@1/none"}));
    EXPECT_EQ(m_Delayed->GetCallbackCountForTests(), 0u);
}

TEST_F(CoroutineTest, AStartCoroutineRunsItsFirstStepInsideTheLazyStart)
{
    Orvane::GameObject& other = MakeObject("s");
    // The callback sets the field before the behaviour awakes. The first step then runs in the
    // start phase of frame 2, and the yield resumes in frame 3.
    Attach(other, m_RoutineProbe, true, 0, [](MonoBehaviour& b) { Script<RoutineProbe>(b).startRoutine = true; });
    Frame();
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"start 1@2/start", "start 2@3/after-update"}));
}

TEST_F(CoroutineTest, AMessageHandlerReturningAnEnumeratorRunsAsACoroutine)
{
    MessageData data;
    data.SetInt(3);
    go->SendMessageAny(kSceneWasLoaded, data);
    Frame();
    EXPECT_EQ(StepsOnly(), (Steps{"level 3@1/none", "level after@2/after-update"}));
}

// A script may chain coroutines in one call for as long as it likes: each link yields a new
// routine of itself, starts one from its own step, or yields an already finished coroutine
// again. However long the chain, it runs to its end without exhausting the stack, every link
// ends once, and a link that waits for another ends after it.
TEST_F(CoroutineTest, AChainOfLinksStartedWithinOneStepRunsToItsEndHoweverLong)
{
    constexpr int kLength = 100000;
    // Links are numbered 0 to kLength, one more than kLength in number. With a length of 3 this
    // list would be 3, 2, 1, 0: the innermost link ends first and the outermost last.
    std::vector<int> innermostFirst(kLength + 1);
    for (int i = 0; i <= kLength; ++i)
        innermostFirst[size_t(i)] = kLength - i;
    std::vector<int> everyLink(innermostFirst.rbegin(), innermostFirst.rend());
    struct Case
    {
        const char* routine;
        bool ordered; // the ends' order is fixed: each link waits for the next
        std::vector<int> ends;
    };
    const Case cases[] = {
        {"YieldsItself", true, innermostFirst},
        {"StartsItself", false, everyLink},
        {"YieldsFinishedOften", true, {kLength}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.routine);
        // Nothing in the loop clears s_ChainEnds, so the renewed fixture has to leave it empty for
        // the size check and the comparison. The static fields below are set after SetUp for the
        // same reason.
        TearDown();
        SetUp();
        CapturedLog log;
        ScriptingObjectPtr finished = behaviour->StartCoroutineManaged("YieldNull", nullptr);
        Frame();
        RoutineProbe::s_Awaited = finished;
        RoutineProbe::s_ChainLength = kLength;
        Start(c.routine);
        // Frames are only a guard against a chain that never ends.
        for (int frame = 0; frame <= kLength && RoutineProbe::s_ChainEnds.size() < c.ends.size(); ++frame)
            Frame();
        // A copy is sorted, which leaves the shared list alone. Sorting drops only the order: a
        // missing or doubled link still fails the comparison.
        std::vector<int> ends = RoutineProbe::s_ChainEnds;
        if (!c.ordered)
            std::sort(ends.begin(), ends.end());
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(behaviour->GetActiveCoroutineCountForTests(), 0u);
        EXPECT_EQ(m_Delayed->GetCallbackCountForTests(), 0u);
        EXPECT_FALSE(log.Contains("Coroutine continue failure"));
    }
}

TEST_F(CoroutineTest, StartingOnAnInactiveObjectOrAnUnknownMethodIsRefused)
{
    CapturedLog log;
    EXPECT_EQ(Start("NoSuchRoutine"), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine 'NoSuchRoutine' couldn't be started!"));
    go->Deactivate(Orvane::kNormalDeactivate);
    EXPECT_EQ(Start("Forever"), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine 'Forever' couldn't be started because the the game object 'r' is inactive!"));
    // An enumerator is passed here instead of a name, so the message has no name in it. The
    // inactive object is reported even though the enumerator is null.
    EXPECT_EQ(behaviour->StartCoroutineManaged2(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Coroutine couldn't be started because the the game object 'r' is inactive!"));
}
} // namespace
