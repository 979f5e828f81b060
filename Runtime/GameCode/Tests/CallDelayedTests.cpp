/*
 * Tests the delayed call manager on a clock that moves exactly 0.25 s with each NextFrame, so due
 * times can be worked out by hand. Schedule adds entries whose callbacks write "call" and
 * "cleanup" lines with their tag to a static journal, from which the tests read order and counts.
 * Moving the clock runs nothing by itself: a test has to call Update with a phase mask, or
 * RunFramePhases for the sequence of a whole frame. The journal is cleared around each test.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace ObjectModelTesting;

namespace
{
using Mode = DelayedCallManager::DelayedCallMode;

// What the test callbacks saw: "call <tag>" and "cleanup <tag>", the tag being the user data.
std::vector<std::string>& DelayedJournal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void RecordCall(Object*, void* userData)
{
    // The user data is the bare pointer to the tag, so the string must live as long as the entry;
    // the tests pass literals.
    DelayedJournal().push_back(std::string("call ") + static_cast<const char*>(userData));
}

void RecordCleanup(void* userData)
{
    DelayedJournal().push_back(std::string("cleanup ") + static_cast<const char*>(userData));
}

// The object whose RecordCall entry CancelTheOtherCall cancels. The callback has no captures and
// its user data is already the tag, so the test sets this before the update.
Object* gCancelTarget = nullptr;
void CancelTheOtherCall(Object* object, void* userData)
{
    // Recorded before cancelling, so the journal shows this call ahead of the cleanup that the
    // cancel sets off.
    RecordCall(object, userData);
    GetDelayedCallManager().CancelCallDelayed(PPtr<Object>(gCancelTarget), &RecordCall, nullptr, nullptr);
}

class CallDelayedTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        DelayedJournal().clear();
        time = ObjectTransferTesting::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        time->SetCaptureFramerate(4); // frames of exactly 0.25 s, no real clock
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        manager = ObjectTransferTesting::Produce<DelayedCallManager>();
        // Placed in the context so that GetDelayedCallManager, DestroyObjectDelayed and the player
        // loop step work on the same manager as the tests.
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, manager);
        target = &MakeGameObject("target");
    }
    void TearDown() override
    {
        ObjectModelTest::TearDown();
        DelayedJournal().clear();
    }

public:
    // A new frame of the clock; no phase runs.
    void NextFrame() { time->Update(); }
    // The frame phases in player-loop order, without fixed steps.
    void RunFramePhases()
    {
        // Mask 2 comes twice, so an entry with that bit gets two chances in a frame. A count of 1
        // after this therefore also shows that a finished entry does not run again.
        manager->Update(4);
        manager->Update(2);
        manager->Update(2);
        manager->Update(32);
    }
    void Schedule(const char* tag, float delay, int mode, float repeatRate = 0.0f, Object* object = nullptr)
    {
        // The callbacks only read the tag; the cast is there because user data is a void pointer.
        // Without an object the entry belongs to target.
        manager->CallDelayed(&RecordCall, PPtr<Object>(object != nullptr ? object : target), delay,
                             const_cast<char*>(tag), repeatRate, &RecordCleanup, mode);
    }
    size_t CallCount(const std::string& tag) const
    {
        size_t count = 0;
        // Whole lines are compared, so counting "onclear" does not pick up "onclear-gone".
        for (const std::string& line : DelayedJournal())
            count += line == "call " + tag;
        return count;
    }

    TimeManager* time = nullptr;
    DelayedCallManager* manager = nullptr;
    Orvane::GameObject* target = nullptr;
};

TEST_F(CallDelayedTest, ModesRunOnlyInTheirPhases)
{
    const int modes[] = {1, 2, 3, 7, 10, 32, 67};
    const int masks[] = {1, 2, 4, 16, 32};
    NextFrame();
    for (int mode : modes)
    {
        for (int mask : masks)
        {
            SCOPED_TRACE("mode " + std::to_string(mode) + " mask " + std::to_string(mask));
            DelayedJournal().clear();
            // A delay of -1 lies in the past, so the mode bits alone decide. Mode 7 runs under
            // mask 4, mode 67 (64 + 2 + 1) under 1 and 2 but not 16, and mode 10 (8 + 2) under
            // none of them in this frame.
            Schedule("x", -1.0f, mode);
            manager->Update(mask);
            // Bit 3 keeps an entry out of the frame that scheduled it.
            const bool expected = (mode & mask) != 0 && (mode & Mode::kDelayedCallNotThisFrame) == 0;
            EXPECT_EQ(CallCount("x"), expected ? 1u : 0u);
            // If the entry ran, this finds nothing and the last line is the cleanup after the
            // call. If it did not, the cancel itself writes that line. Either way the journal ends
            // the same.
            manager->CancelCallDelayed(PPtr<Object>(target), &RecordCall, nullptr, nullptr);
            EXPECT_EQ(DelayedJournal().back(), "cleanup x"); // run or cancelled: cleaned up once
            EXPECT_EQ(manager->GetCallbackCountForTests(), 0u);
        }
    }
}

TEST_F(CallDelayedTest, ANextFrameEntryWithDelayZeroRunsInTheNextFramesFramePhase)
{
    NextFrame();
    Schedule("next", 0.0f, 10);
    RunFramePhases();
    EXPECT_EQ(CallCount("next"), 0u);
    NextFrame();
    // The entry is due by now, but neither 4 nor 1 shares a bit with mode 10, so it goes on
    // waiting for mask 2.
    manager->Update(4);
    manager->Update(1);
    EXPECT_EQ(CallCount("next"), 0u);
    manager->Update(2);
    EXPECT_EQ(DelayedJournal(), (std::vector<std::string>{"call next", "cleanup next"}));
}

TEST_F(CallDelayedTest, AnEntryScheduledDuringAnUpdateWaitsForTheNextUpdate)
{
    // The callback is passed as a plain function, which rules out a capture, so it reaches the
    // fixture through this static.
    static CallDelayedTest* s_Test = nullptr;
    s_Test = this;
    NextFrame();
    manager->CallDelayed(
        [](Object* object, void*)
        {
            DelayedJournal().push_back("outer");
            s_Test->Schedule("inner", -1.0f, 2);
        },
        PPtr<Object>(target), -1.0f, nullptr, 0.0f, nullptr, 2);
    manager->Update(2);
    EXPECT_EQ(DelayedJournal(), (std::vector<std::string>{"outer"}));
    // The clock has not moved since the first update: inner was already due then and waited for a
    // new update, not for a new frame.
    manager->Update(2);
    EXPECT_EQ(CallCount("inner"), 1u);
}

TEST_F(CallDelayedTest, RepeatsStepFromTheDueTimeNotFromNow)
{
    NextFrame(); // t = 0.25
    // Multiples of an eighth of a second are exact in floating point, so the run due at 1.0
    // happens in the frame at exactly 1.0 and does not slip to the next.
    Schedule("repeat", 0.375f, 2, 0.375f);
    // Due at 0.625, 1.0, 1.375, 1.75, 2.125; repeating from the run time would give 1.125 (at
    // 1.25) for the second run already.
    std::vector<size_t> counts;
    for (int frame = 0; frame < 8; ++frame)
    {
        NextFrame();
        RunFramePhases();
        counts.push_back(CallCount("repeat"));
    }
    // The frames are at 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 and 2.25. The run due at 0.625 falls
    // in the second, 1.0 in the third, 1.375 in the fifth, 1.75 in the sixth and 2.125 in the
    // last.
    EXPECT_EQ(counts, (std::vector<size_t>{0, 1, 2, 2, 3, 4, 4, 5}));
    // The entry is still scheduled and needs its user data for the next run, so no cleanup may
    // have happened yet.
    EXPECT_EQ(std::count(DelayedJournal().begin(), DelayedJournal().end(), "cleanup repeat"), 0);
}

// A delay or repeat rate that is not finite is taken as 0 with a log line: it can neither break
// the order of the entries nor hold up the ones scheduled after it.
TEST_F(CallDelayedTest, ANonFiniteDelayIsTakenAsZeroAndHoldsUpNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    NextFrame();
    CapturedLog log;
    Schedule("nan", nan, 2);
    Schedule("inf", inf, 2);
    Schedule("minus inf", -inf, 2);
    // A repeat rate of 0 means a single run, so this entry too is gone after the frame and counted
    // once.
    Schedule("repeat nan", 0.0f, 2, nan);
    Schedule("later", -1.0f, 2);
    EXPECT_TRUE(log.Contains("not a finite number of seconds"));
    RunFramePhases();
    for (const char* tag : {"nan", "inf", "minus inf", "repeat nan", "later"})
        EXPECT_EQ(CallCount(tag), 1u) << tag;
    EXPECT_EQ(manager->GetCallbackCountForTests(), 0u);
    // Later entries still run in later frames.
    Schedule("next", 0.1f, 2);
    // Scheduled at 0.25 with a delay of 0.1, the entry is due at 0.35 and runs in the frame at
    // 0.5.
    NextFrame();
    RunFramePhases();
    EXPECT_EQ(CallCount("next"), 1u);
}

TEST_F(CallDelayedTest, CancellingTheNextEntryFromACallIsSafe)
{
    Orvane::GameObject& other = MakeGameObject("other");
    gCancelTarget = &other;
    NextFrame();
    // The delay of -2 sorts before the -1 of the other entry, so that one is next in line at the
    // moment it is cancelled.
    manager->CallDelayed(&CancelTheOtherCall, PPtr<Object>(target), -2.0f, const_cast<char*>("first"), 0.0f,
                         &RecordCleanup, 2);
    Schedule("second", -1.0f, 2, 0.0f, &other);
    manager->Update(2);
    // The cancelled entry is cleaned up inside the running call, before the caller's own cleanup,
    // and is not called.
    EXPECT_EQ(DelayedJournal(), (std::vector<std::string>{"call first", "cleanup second", "cleanup first"}));
    EXPECT_EQ(manager->GetCallbackCountForTests(), 0u);
}

TEST_F(CallDelayedTest, ADestroyedObjectsEntryRunsOnlyItsCleanup)
{
    Orvane::GameObject& doomed = MakeGameObject("doomed");
    NextFrame();
    Schedule("gone", 0.1f, 2, 0.0f, &doomed);
    // The entry is left with a reference to an object that is gone. Its call must be dropped, but
    // the cleanup still has to run because the user data may need releasing.
    DestroyObjectHighLevel(&doomed);
    NextFrame();
    RunFramePhases();
    EXPECT_EQ(DelayedJournal(), (std::vector<std::string>{"cleanup gone"}));
}

TEST_F(CallDelayedTest, ClearAllRunsOnClearEntriesOfLiveObjectsAndEveryCleanup)
{
    Orvane::GameObject& doomed = MakeGameObject("doomed");
    Orvane::GameObject& gone = MakeGameObject("gone");
    NextFrame();
    // Every delay here is 10 s and the clock stays put, so whatever runs below runs because of
    // ClearAll. Modes 3 and 67 differ only in the bit of value 64, which is what makes an entry
    // run on clearing.
    DestroyObjectDelayed(&doomed, 10.0f);
    Schedule("invoke", 10.0f, 3);
    Schedule("onclear", 10.0f, 67);
    Schedule("onclear-gone", 10.0f, 67, 0.0f, &gone);
    DestroyObjectHighLevel(&gone);
    // Read beforehand, since ClearAll carries out the delayed destruction and leaves the reference
    // dangling.
    const int doomedID = doomed.GetInstanceID();
    manager->ClearAll();
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
    EXPECT_EQ(CallCount("invoke"), 0u);
    EXPECT_EQ(CallCount("onclear"), 1u);
    EXPECT_EQ(CallCount("onclear-gone"), 0u);
    for (const char* tag : {"invoke", "onclear", "onclear-gone"})
        EXPECT_EQ(std::count(DelayedJournal().begin(), DelayedJournal().end(), std::string("cleanup ") + tag), 1);
    EXPECT_EQ(manager->GetCallbackCountForTests(), 0u);
}

TEST_F(CallDelayedTest, HasDelayedCallMatchesByObjectFunctionAndPredicate)
{
    Schedule("a", 1.0f, 3);
    // Receives the user data of the entry first and the caller's key second. The text is compared
    // because equal literals need not share an address.
    auto sameTag = [](void* entry, void* key)
    { return std::string(static_cast<char*>(entry)) == static_cast<char*>(key); };
    EXPECT_TRUE(manager->HasDelayedCall(PPtr<Object>(target), &RecordCall, nullptr, nullptr));
    EXPECT_TRUE(manager->HasDelayedCall(PPtr<Object>(target), &RecordCall, sameTag, const_cast<char*>("a")));
    EXPECT_FALSE(manager->HasDelayedCall(PPtr<Object>(target), &RecordCall, sameTag, const_cast<char*>("b")));
    EXPECT_FALSE(manager->HasDelayedCall(PPtr<Object>(target), &CancelTheOtherCall, nullptr, nullptr));
    // The entry's function is the second of the two given, and a match on that one is enough.
    manager->CancelCallDelayed2(PPtr<Object>(target), &CancelTheOtherCall, &RecordCall);
    EXPECT_EQ(DelayedJournal(), (std::vector<std::string>{"cleanup a"}));
}

TEST_F(CallDelayedTest, ThePlayerLoopStepReachesTheManager)
{
    NextFrame();
    Schedule("loop", -1.0f, 4);
    ASSERT_NE(gPlayerLoopCoreSteps.delayedCallUpdate, nullptr);
    gPlayerLoopCoreSteps.delayedCallUpdate(4);
    EXPECT_EQ(CallCount("loop"), 1u);
}
} // namespace
