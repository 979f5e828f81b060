/*
 * Drives the player's pause, focus, quit and message entry points and checks the state they leave
 * together with an ordered journal of side effects. The fixture's audio, application, VR and
 * screen modules, the registered pause callback, the loop step hooks and the listener components
 * append text to PlayerJournal(), so one comparison with a Seq covers which calls happened and in
 * what order. A typical test arranges state, clears the journal, makes the call and compares. The
 * modules, hooks and manager slots are global, so the table tests rebuild the fixture for each
 * row.
 */
#include "Runtime/Interfaces/IApplication.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoopCoreSteps.h"
#include "Runtime/Misc/Tests/PlayerTestFixture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace PlayerTesting;

namespace
{
using Seq = std::vector<std::string>;

// A named function rather than a lambda, so that SetUp and TearDown hand the same address to
// Register and Unregister.
void RecordPauseCallback(bool paused)
{
    PlayerJournal().push_back(std::string("pause callbacks ") + (paused ? "1" : "0"));
}

class PlayerPauseTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        GlobalCallbacks::Get().playerPause.Register(&RecordPauseCallback);
        // These loop steps are replaced by journal entries, so a test can see where an input reset
        // or a preload stop falls among the other calls. They are set after the base SetUp so that
        // it cannot overwrite them.
        gPlayerLoopCoreSteps.resetInput = [] { PlayerJournal().push_back("ResetInput"); };
        gPlayerLoopCoreSteps.resetInputAfterPause = [] { PlayerJournal().push_back("ResetInputAfterPause"); };
        gPlayerLoopCoreSteps.stopPreloadManager = [] { PlayerJournal().push_back("StopPreloadManager"); };
    }
    void TearDown() override
    {
        // The callback list is global and the table tests run SetUp once per row, so each
        // registration is paired with a removal here.
        GlobalCallbacks::Get().playerPause.Unregister(&RecordPauseCallback);
        PlayerFixture::TearDown();
    }

    // The listener component journals what it receives with the object's name and, for focus, the
    // value: a focus gain on "A" gives "OnApplicationFocus A 1", a quit gives "OnApplicationQuit
    // A".
    Orvane::GameObject& MakeListener(const char* name)
    {
        return ObjectModelTesting::MakeGameObject(name, "PlayerMessageListener");
    }
};

// What pausing to 2 tells the screen manager: the cursor leaves the window (and shows while
// unlocked), and locking is disallowed, which unlocks it.
const Seq kPauseScreen = {"screen SetCursorInsideWindow 0", "screen SetShowCursor 1", "screen SetLockCursor 0"};
} // namespace

// In the row names 1 is kPlayerPausing and 2 is kPlayerPaused. Entering 2 from another state
// pauses the audio, then updates the screen, then runs the callbacks. Resuming restarts the audio,
// resets input and runs the callbacks, with no screen entry. A request that is turned down leaves
// the journal empty, so even the audio hears nothing.
TEST_F(PlayerPauseTest, PauseRequestsFollowTheStateTable)
{
    struct Case
    {
        const char* name;
        PlayerPause from;
        PlayerPause request;
        // Passed as the second argument of SetPlayerPause. False drops only the "pause callbacks"
        // entry; the audio and screen entries stay.
        bool trigger;
        bool withAudio;
        bool withBuildSettings;
        PlayerPause expectState;
        Seq expect;
    };
    const Case cases[] = {
        {"pause",
         kPlayerRunning,
         kPlayerPaused,
         true,
         true,
         true,
         kPlayerPaused,
         {"audio SetApplicationPause 1", kPauseScreen[0], kPauseScreen[1], kPauseScreen[2], "pause callbacks 1"}},
        {"resume",
         kPlayerPaused,
         kPlayerRunning,
         true,
         true,
         true,
         kPlayerRunning,
         {"audio SetApplicationPause 0", "ResetInputAfterPause", "pause callbacks 0"}},
        {"1 while 2 is ignored", kPlayerPaused, kPlayerPausing, true, true, true, kPlayerPaused, {}},
        {"2 while 2 does nothing", kPlayerPaused, kPlayerPaused, true, true, true, kPlayerPaused, {}},
        {"1 is stored without callbacks",
         kPlayerRunning,
         kPlayerPausing,
         true,
         true,
         true,
         kPlayerPausing,
         {"audio SetApplicationPause 1"}},
        {"2 from 1 runs the callbacks",
         kPlayerPausing,
         kPlayerPaused,
         true,
         true,
         true,
         kPlayerPaused,
         {"audio SetApplicationPause 1", kPauseScreen[0], kPauseScreen[1], kPauseScreen[2], "pause callbacks 1"}},
        {"without the pause event",
         kPlayerRunning,
         kPlayerPaused,
         false,
         true,
         true,
         kPlayerPaused,
         {"audio SetApplicationPause 1", kPauseScreen[0], kPauseScreen[1], kPauseScreen[2]}},
        {"no audio module",
         kPlayerRunning,
         kPlayerPaused,
         true,
         false,
         true,
         kPlayerPaused,
         {kPauseScreen[0], kPauseScreen[1], kPauseScreen[2], "pause callbacks 1"}},
        {"before the build settings exist", kPlayerRunning, kPlayerPaused, true, true, false, kPlayerRunning, {}},
    };
    for (const Case& c : cases)
    {
        // gtest has already called SetUp before the body and calls TearDown after it, so tearing
        // down first keeps the pairs balanced while giving each row fresh globals.
        TearDown();
        SetUp();
        if (c.withAudio)
            SetIAudio(&audio);
        // The starting state is reached through the same function under test, without callbacks.
        // The assert stops the test if that failed, and the clear below drops the entries this
        // step made.
        SetPlayerPause(c.from, false);
        ASSERT_EQ(GetPlayerPause(), c.from) << c.name;
        // Emptied only after the starting state is in place, because a request made without build
        // settings is ignored.
        if (!c.withBuildSettings)
            SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        PlayerJournal().clear();
        SetPlayerPause(c.request, c.trigger);
        EXPECT_EQ(GetPlayerPause(), c.expectState) << c.name;
        EXPECT_EQ(PlayerJournal(), c.expect) << c.name;
    }
}

TEST_F(PlayerPauseTest, APauseChangeMarksTheNextFrameAsTheFirstAfterAPause)
{
    // Three updates use up the special frames that follow a reset, so the step measured below is
    // the result of the pause change and not of the start-up.
    clock.Advance(0.02);
    time->Update(); // the frame after the reset
    clock.Advance(0.02);
    time->Update(); // the nominal frame after a pause
    clock.Advance(0.02);
    time->Update();
    const double before = time->GetCurTime();
    SetPlayerPause(kPlayerPaused, true);
    // The clock jumps by 50 seconds, yet game time may move only by the nominal 0.02, so the
    // length of a pause does not leak into game time.
    clock.Advance(50.0);
    time->Update();
    EXPECT_NEAR(time->GetCurTime() - before, 0.02, 1e-9);
}

// Only for kPlayerRunning is the application module asked, and its answer is passed on: paused
// gives 1, not paused gives 0. For kPlayerPausing the audio gets 1 without a question, which is
// why the journal holds two questions but three audio entries.
TEST_F(PlayerPauseTest, TheApplicationModuleDecidesTheAudioPauseOfARunningPlayer)
{
    SetIAudio(&audio);
    SetIApplication(&application);
    application.paused = true;
    SetPausePlayerAudio(kPlayerRunning);
    application.paused = false;
    SetPausePlayerAudio(kPlayerRunning);
    SetPausePlayerAudio(kPlayerPausing);
    EXPECT_EQ(PlayerJournal(),
              (Seq{"application IsApplicationPaused", "audio SetApplicationPause 1", "application IsApplicationPaused",
                   "audio SetApplicationPause 0", "audio SetApplicationPause 1"}));
    SetIAudio(nullptr);
    PlayerJournal().clear();
    SetPausePlayerAudio(kPlayerPaused); // nothing to tell
    EXPECT_EQ(PlayerJournal(), Seq{});
}

TEST_F(PlayerPauseTest, TheVRDeviceArbitratesAndIsToldOfRealPauses)
{
    SetIVRDevice(&vr);
    // No audio module is installed in this test, so no audio entries appear. The device is told
    // last, after the screen and the callbacks.
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(PlayerJournal().back(), "vr SetPause 1");
    SetPlayerPause(kPlayerRunning, false);

    // With VR focus lost, a pause is remembered and a resume refused until focus returns.
    vr.hasLostFocus = true;
    // With both flags set this way a request first runs the VR focus loop. The pause still goes
    // through in full, while the resume below stops after the loop and leaves the state paused.
    vr.applicationHasVRFocus = false;
    PlayerJournal().clear();
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(PlayerJournal(), (Seq{"vr VRFocusLoop", kPauseScreen[0], kPauseScreen[1], kPauseScreen[2],
                                    "pause callbacks 1", "vr SetPause 1"}));
    PlayerJournal().clear();
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(PlayerJournal(), (Seq{"vr VRFocusLoop"}));
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);

    // hasLostFocus is not reset here; regained application focus alone is enough for the resume to
    // pass, and the focus loop is not entered.
    vr.applicationHasVRFocus = true;
    PlayerJournal().clear();
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(PlayerJournal(), (Seq{"ResetInputAfterPause", "pause callbacks 0", "vr SetPause 0"}));

    // The lighter pause is stored, but neither the callbacks nor the device hear of it.
    vr.hasLostFocus = false;
    PlayerJournal().clear();
    SetPlayerPause(kPlayerPausing, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausing);
    EXPECT_EQ(PlayerJournal(), Seq{});
}

// Silently means without the pause callbacks: the audio restarts and input is reset, but "pause
// callbacks 0" is missing although the earlier pause did run them.
TEST_F(PlayerPauseTest, TurningRunInBackgroundOnResumesSilently)
{
    SetPlayerPause(kPlayerPaused, true);
    SetIAudio(&audio);
    PlayerJournal().clear();
    SetPlayerSettingsRunInBackground(true);
    EXPECT_TRUE(GetPlayerSettingsRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(PlayerJournal(), (Seq{"audio SetApplicationPause 0", "ResetInputAfterPause"}));

    // Paused again while the setting is already on. Setting the same value must not resume the
    // player, and turning the setting off must not touch the state either.
    SetPlayerPause(kPlayerPaused, false);
    PlayerJournal().clear();
    SetPlayerSettingsRunInBackground(true); // unchanged: nothing
    SetPlayerSettingsRunInBackground(false);
    EXPECT_FALSE(GetPlayerSettingsRunInBackground());
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(PlayerJournal(), Seq{});

    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    EXPECT_FALSE(GetPlayerSettingsRunInBackground());
    SetPlayerSettingsRunInBackground(true); // no settings: nothing to change
}

// The boundary lies between 2.6.1f3, which gets no message, and 2.6.1f4, which does. Losing focus
// resets input whatever the version, before the message goes out. Without build settings neither
// happens.
TEST_F(PlayerPauseTest, FocusMessagesGoToContentBuiltAfterTheFirstFocusVersion)
{
    struct Case
    {
        const char* version;
        bool focus;
        bool withBuildSettings;
        Seq expect;
    } cases[] = {
        {"2.6.1f3", true, true, {}},
        {"2.6.1f3", false, true, {"ResetInput"}},
        {"2.6.1f4", true, true, {"OnApplicationFocus A 1"}},
        {"5.0.0f1", false, true, {"ResetInput", "OnApplicationFocus A 0"}},
        {"2.6.0", false, true, {"ResetInput"}},
        {"5.0.0f1", false, false, {}},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        MakeListener("A");
        // The inactive listener "B" is absent from the expected journals, so a message reaching it
        // would fail the row.
        Orvane::GameObject& inactive = MakeListener("B");
        inactive.Deactivate(Orvane::kNormalDeactivate);
        buildSettings->SetVersion(c.version);
        if (!c.withBuildSettings)
            SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        PlayerJournal().clear();
        SetPlayerFocus(c.focus);
        EXPECT_EQ(PlayerJournal(), c.expect) << c.version << " " << c.focus;
    }

    // Worked out at the first focus change: a later version does not change the answer.
    buildSettings->SetVersion("2.6.1f3");
    // The last row emptied this slot, so it is filled again. Its listener "A" still exists, which
    // makes the empty journal below mean that the version held the message back.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, buildSettings);
    SetPlayerFocus(true);
    buildSettings->SetVersion("9.0.0f1");
    PlayerJournal().clear();
    SetPlayerFocus(true);
    EXPECT_EQ(PlayerJournal(), Seq{});
}

TEST_F(PlayerPauseTest, TheQuitNotificationCanBeCancelledUnlessForced)
{
    // The audio entry has to stay first, because the row without an audio module is built by
    // dropping the first element.
    const Seq kQuitGoesAhead = {
        "audio StopVideoTextures", "NetworkOnApplicationQuit network", "NetworkOnApplicationQuit master",
        "screen SetShowCursor 1",  "screen SetCursorInsideWindow 0",   "screen SetShowCursor 1",
        "screen SetLockCursor 0",  "screen SetLockCursor 0",           "StopPreloadManager"};
    struct Case
    {
        const char* name;
        bool cancel;
        bool force;
        bool withAudio;
        bool expectQuit;
        Seq expect;
    };
    Seq withoutAudio(kQuitGoesAhead.begin() + 1, kQuitGoesAhead.end());
    const Case cases[] = {
        {"a quit", false, false, true, true, kQuitGoesAhead},
        {"cancelled by a handler", true, false, true, false, {}},
        {"forced past the handler", true, true, true, true, kQuitGoesAhead},
        {"no audio module", false, false, false, true, withoutAudio},
    };
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        if (c.withAudio)
            SetIAudio(&audio);
        AddNetworkManager(ManagerContext::kNetworkManager, "network");
        AddNetworkManager(ManagerContext::kMasterServerInterface, "master");
        MakeListener("A");
        PlayerMessageListener::cancelQuit = c.cancel;
        PlayerJournal().clear();
        EXPECT_EQ(NotifyPlayerQuit(c.force), c.expectQuit) << c.name;
        // The handlers are told before anything is shut down, so this entry leads in all rows, the
        // cancelled one included.
        Seq expect = {"OnApplicationQuit A"};
        expect.insert(expect.end(), c.expect.begin(), c.expect.end());
        EXPECT_EQ(PlayerJournal(), expect) << c.name;
        // A handler's cancel clears this flag even when the quit is forced. In the forced row
        // NotifyPlayerQuit returns true while GetShouldQuit is false, so callers have to go by the
        // return value.
        EXPECT_EQ(input->GetShouldQuit(), !c.cancel) << c.name;
    }
}

TEST_F(PlayerPauseTest, NothingIsNotifiedBeforeThePlayerSettingsExist)
{
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    MakeListener("A");
    SetIAudio(&audio);
    // With the settings slot empty the quit is allowed but nothing is sent: "A" hears nothing and
    // the should-quit flag stays false.
    EXPECT_TRUE(NotifyPlayerQuit(false));
    EXPECT_EQ(PlayerJournal(), Seq{});
    EXPECT_FALSE(input->GetShouldQuit());
}

TEST_F(PlayerPauseTest, AMessageToEveryoneSkipsInactiveObjectsAndThoseDestroyedOrCreatedOnTheWay)
{
    MakeListener("A");
    MakeListener("B").Deactivate(Orvane::kNormalDeactivate);
    MakeListener("C");
    MakeListener("D");
    MessageData data;
    data.SetBool(true);
    SendMessageToEveryone(kPlayerFocus, data);
    Seq received = PlayerJournal();
    // Sorted because the order in which objects receive the message is not part of what is
    // checked.
    std::sort(received.begin(), received.end());
    EXPECT_EQ(received, (Seq{"OnApplicationFocus A 1", "OnApplicationFocus C 1", "OnApplicationFocus D 1"}));

    // The first receiver destroys the other receivers and creates a new one.
    static std::vector<Orvane::GameObject*> s_Others;
    s_Others.clear();
    PlayerMessageListener::onMessage = [](Object* receiver)
    {
        // The hook is static and runs for any receiver, so it removes itself first and acts for
        // the first one only.
        PlayerMessageListener::onMessage = nullptr;
        Orvane::GameObject* self = &static_cast<Orvane::Component*>(receiver)->GetGameObject();
        // The objects are gathered into a list before any is destroyed, so the search is not
        // disturbed by the destruction.
        dynamic_array<Object*> all(kMemTempAlloc);
        Object::FindObjectsOfType(Orvane::GameObject::kClassID, all, false);
        for (Object* object : all)
        {
            auto* go = static_cast<Orvane::GameObject*>(object);
            if (go != self && go->IsActive())
                DestroyObjectHighLevel(go);
        }
        ObjectModelTesting::MakeGameObject("New", "PlayerMessageListener");
    };
    PlayerJournal().clear();
    SendMessageToEveryone(kPlayerFocus, data);
    // One entry means the receivers destroyed on the way were skipped and the new object was not
    // added to a delivery already under way.
    EXPECT_EQ(PlayerJournal().size(), 1u);
    for (const std::string& entry : PlayerJournal())
        EXPECT_EQ(entry.find("New"), std::string::npos);
    // Needed if no message arrived and the hook did not clear itself; it would otherwise stay set
    // for later tests.
    PlayerMessageListener::onMessage = nullptr;
}
