// The entry behaviour on the engine: its settings and registrations, the one owner among two,
// the resource update it starts, the start of the managers and the native library when the
// update is done, the main scene half a second later, the reachability watch, the kick
// notices and the shell's messages.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/IMsgHandlerBase.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "MsgCommon.pb.h"
#include "PlatformDependent/CommonWebPlugin/OrvaneWebStream.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/AppLogic/AppStart.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamData.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/ConnectionLog/LoginRecordData.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/MainScene/Integral/MsgIntegral.h"
#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/Tests/QrTestCamera.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/Testing/DialogRig.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Login/GameCtrler.h"
#include "game/GameLogic/SceneMgr.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/FileUtils.h"
#include "game/Global/GameContents.h"
#include "game/Global/GameScripts.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Global/Tests/ResManagerFixture.h"
#include "game/Network/NetWorkLogic.h"
#include "game/Network/Tests/ConnectionTestSupport.h"
#include "game/Network/Tests/LoopbackPeer.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "scripting-api/Application.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/Screen.h"
#include "scripting-api/Time.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Result = VqGUI::CommonDlg::EnumCommonDlgResult;

// The settings records the native library's bridge receiver got, as key and value.
struct SettingsCapture : LogicCpp::IMsgHandlerBase
{
    // Kept in order of arrival with duplicates, because the tests compare both the order and the
    // number of records.
    std::vector<std::pair<std::string, std::string>> records;
    void Execute(short, unsigned char* data, short length) override
    {
        ::CppMsgKeyValuePair pair;
        // A message that does not parse adds no record, so it shows up as a missing entry in the
        // tests' counts.
        if (pair.ParseFromArray(data, length))
            records.emplace_back(pair.strkey(), pair.strvalue());
    }
};

// Counts the logged-out event for as long as it lives.
struct LoggedOutCount
{
    int count = 0;
    void On() { ++count; }
    LoggedOutCount()
    {
        // The listener is bound to this object's address, so the object must stay where it was
        // made until the destructor removes the same binding.
        MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                                   MessageHandler<>::Bind<&LoggedOutCount::On>(this));
    }
    ~LoggedOutCount()
    {
        MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                      MessageHandler<>::Bind<&LoggedOutCount::On>(this));
    }
};

// The native library's state comes back to a fresh start after each test.
struct NativeLibrary : LogicCpp::LogicTest
{
    using LogicTest::ResetLibrary;
    // gtest's TestBody is pure virtual, so an empty one completes the type. Here the struct is
    // used only for its static ResetLibrary, which the using-declaration makes reachable from
    // outside.
    void TestBody() override {}
};

// Fixture for the entry behaviour. Tests add entries with AddEntry and step frames themselves. A
// test that destroys an entry must also take it out of m_Objects, or TearDown would destroy it a
// second time.
class AppStartTest : public ResManagerTesting::ResManagerTest
{
protected:
    // The script classes are registered before any test attaches them. SceneMgr is among them
    // because the owning entry is expected to put one on its own object.
    void SetUp() override
    {
        ResManagerTest::SetUp();
        NativeLibrary::ResetLibrary();
        m_AppStart = AppLogic::AppStart::Register(GameScriptImage());
        GameLogic::SceneMgr::Register(GameScriptImage());
        GameLogic::Login::GameCtrler::Register(GameScriptImage());
    }
    // Undoes a test from the outside in. The entry objects go while the singletons still exist,
    // because the owner's destruction reaches into the bridge's message table and the application
    // manager's connection. Only then are the singletons released, the native library reset and
    // the base fixture taken down.
    void TearDown() override
    {
        DropManager();
        for (const OrvaneEngine::GameObjectRef& object : m_Objects)
            OrvaneEngine::ObjectRefBase::DestroyImmediate(object);
        m_Objects.clear();
        // Runs after the objects are gone, so that the entry's static state is cleared last and
        // the next test's first entry can become the owner.
        AppLogic::AppStart::ResetForTests();
        Singleton<AppLogic::AppManager>::Release();
        Singleton<GameLogic::GameManager>::Release();
        Singleton<GameContents>::Release();
        Singleton<AppLogic::PassportInfoMgr>::Release();
        Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Release();
        GameContent::Config::StrDefConfig::ResetForTests();
        VqSingleton<CppInterface::CppMsgReceiver>::DestroyInstance();
        VqSingleton<CppInterface::CppMsgSender>::DestroyInstance();
        NativeLibrary::ResetLibrary();
        ResManagerTest::TearDown();
    }

    // Attaching already runs the entry's wake-up work: ownership, settings and registrations can
    // be checked as soon as this returns. Its Start waits for the first frame. The object is
    // recorded so that TearDown can destroy it.
    AppLogic::AppStart& AddEntry(const char* name = AppLogic::AppStart::kObjectName)
    {
        auto& entry = Script<AppLogic::AppStart>(Attach(MakeObject(name), m_AppStart));
        m_Objects.push_back(OrvaneEngine::MonoBehaviourRef(&entry).get_gameObject());
        return entry;
    }
    // The message table of the native library's bridge. Tests count delegates per message id in it
    // to see whether an entry subscribed, subscribed twice or left.
    static Network::MessageHandlerMgr& Bridge()
    {
        return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
    }
    // A frame with the downloads' main-thread step; the server's thread gets its turn.
    void DownloadFrame()
    {
        // One step of a download: the engine frame runs first, then the web streams are moved on,
        // then a sleep of a millisecond lets the server thread work before the next step.
        FrameWithLoading();
        OrvaneWebStream::UpdateAllOrvaneWebStreams();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Such frames until done holds, at most maxFrames: for what the frames' time decides.
    template<class Predicate>
    bool RunUntil(Predicate done, int maxFrames)
    {
        // The condition is tested before each frame, so one that already holds costs no frame. It
        // is evaluated again for the result, so it must have no side effects.
        for (int i = 0; i < maxFrames && !done(); ++i)
            DownloadFrame();
        return done();
    }
    // Such frames until what the update server's answers decide holds; only a hang stops them.
    template<class Predicate>
    bool RunUntilServed(Predicate done)
    {
        // No frame limit here: how many frames a download takes depends on the server thread and
        // the machine, so a fixed count could fail on a slow run.
        return HangGuard::StepUntil(done, [this] { DownloadFrame(); });
    }
    static AppLogic::AppManager& App() { return *Singleton<AppLogic::AppManager>::Get(); }
    static bool Logged(const std::string& piece)
    {
        // Searches every line still in the log. A test that cares when a line was written has to
        // clear the log first or check that the line was absent before.
        for (const std::string& line : ContentScriptTesting::LogLines())
            if (line.find(piece) != std::string::npos)
                return true;
        return false;
    }

    // The registered script class that AddEntry attaches; SetUp sets it anew for each test.
    MonoClass* m_AppStart = nullptr;
    // The entry objects still alive, newest last, which is why tests destroy back() and then pop
    // it.
    std::vector<OrvaneEngine::GameObjectRef> m_Objects;
};

TEST_F(AppStartTest, TheFirstEntryOwnsStartUpAndSetsThePowerBehaviour)
{
    // Both values differ from what the entry sets (15 and -1), so the checks below can pass only
    // if the entry really wrote them. Run-in-background and the device token are prepared the same
    // way.
    OrvaneEngine::Application::set_targetFrameRate(60);
    OrvaneEngine::Screen::set_sleepTimeout(-2);
    // The player settings hold run-in-background; this fixture has none of its own.
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        Object::Produce(PlayerSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    OrvaneEngine::Application::set_runInBackground(false);
    App().SetDeviceToken("old");

    AppLogic::AppStart& first = AddEntry();
    EXPECT_EQ(AppLogic::AppStart::get_Instance(), &first);
    EXPECT_TRUE(first.IsOwner());
    EXPECT_EQ(OrvaneEngine::Application::get_targetFrameRate(), 15);
    EXPECT_EQ(OrvaneEngine::Screen::get_sleepTimeout(), -1);
    EXPECT_TRUE(OrvaneEngine::Application::get_runInBackground());
    // The context lets go of the settings before they are destroyed, so it never holds a pointer
    // to a dead object. The run-in-background check has to come before this.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
    EXPECT_FALSE(App().IsDebug()); // no marker file
    EXPECT_EQ(App().DeviceToken(), "");
    const OrvaneEngine::GameObjectRef host = OrvaneEngine::MonoBehaviourRef(&first).get_gameObject();
    EXPECT_TRUE(host.GetComponent<GameLogic::SceneMgr>());
    // Already set when the entry has woken, although no update has run in this test.
    EXPECT_TRUE(ResManager::s_AllResourcesUpdated);
    // Each of the four bridge messages has exactly one delegate. Id 5 is the kick-off, the one
    // that leaves again when the owner is destroyed.
    for (const int16_t id : {5, 7, 119, 120})
        EXPECT_EQ(Bridge().DelegateCount(id), 1u) << id;

    // A second entry (the first scene loaded again) changes nothing but the device token.
    App().SetDeviceToken("token");
    AppLogic::AppStart& second = AddEntry("AppStart again");
    EXPECT_FALSE(second.IsOwner());
    EXPECT_EQ(AppLogic::AppStart::get_Instance(), &first);
    EXPECT_EQ(App().DeviceToken(), "");
    const OrvaneEngine::GameObjectRef secondHost = OrvaneEngine::MonoBehaviourRef(&second).get_gameObject();
    EXPECT_FALSE(secondHost.GetComponent<GameLogic::SceneMgr>());
    // Still one delegate: a second subscription would handle every kick-off twice.
    EXPECT_EQ(Bridge().DelegateCount(5), 1u);

    // Its destruction unsubscribes nothing and tears nothing down.
    OrvaneEngine::ObjectRefBase::DestroyImmediate(secondHost);
    // The object is already destroyed, so it leaves the list that TearDown walks.
    m_Objects.pop_back();
    EXPECT_EQ(Bridge().DelegateCount(5), 1u);
    EXPECT_EQ(AppLogic::AppStart::get_Instance(), &first);
}

TEST_F(AppStartTest, TheEntryObjectSurvivesASceneLoad)
{
    // The object named "Second" appears only when the new scene is in, so waiting for it makes
    // sure the load has finished before the entry is checked. An entry object that belonged to the
    // old scene would be gone by then and its reference would test false.
    WriteScenes();
    AppLogic::AppStart& entry = AddEntry();
    const OrvaneEngine::GameObjectRef host = OrvaneEngine::MonoBehaviourRef(&entry).get_gameObject();
    OrvaneEngine::SceneManager::LoadScene(1);
    ASSERT_TRUE(FramesUntil([] { return static_cast<bool>(OrvaneEngine::GameObjectRef::Find("Second")); }));
    EXPECT_TRUE(host);
    EXPECT_EQ(AppLogic::AppStart::get_Instance(), &entry);
}

TEST_F(AppStartTest, TheResourceUpdateStartsInTheFrameAfterStart)
{
    AddEntry();
    // The first frame runs Start and stops at the routine's first yield, so no resource manager
    // exists yet. The second frame resumes the routine, which creates it.
    Frame(); // Start: the routine's first step yields a frame
    EXPECT_EQ(ResManager::InstanceIfExists(), nullptr);
    Frame();
    EXPECT_NE(ResManager::InstanceIfExists(), nullptr);
}

// Against the simulated server with the default release: the managers and the native library
// start when the update reports completion, and the main scene is asked for 0.5 s later.
TEST_F(AppStartTest, WhenEveryResourceIsCurrentTheManagersStartAndTheMainSceneFollows)
{
    std::string error;
    ASSERT_TRUE(BuildTheDefaultRelease(error)) << error;
    AddEntry();
    // Waits for the managers' start rather than for a number of frames, since the server's answers
    // decide when the update is complete.
    ASSERT_TRUE(RunUntilServed([] { return Singleton<AppLogic::AppManager>::Get()->IsInitialized(); }));
    const float ready = OrvaneEngine::Time::get_time();
    EXPECT_EQ(Manager().get_CurUpdateResult(), ResManager::UpdateResult::Ready);
    ASSERT_NE(App().AppNetwork(), nullptr);
    // The native library heard the settings: its persistent path is the game's.
    EXPECT_EQ(std::string(LogicCpp::Singleton<LogicCpp::AppManager>::Instance()->GetPersistentDataPath()),
              Base::PahtUtils::PersistentDataPath());
    // Checked before any further frame runs, so the later match can only come from the delayed
    // step and not from a line written together with the managers' start.
    EXPECT_FALSE(Logged(AppLogic::AppStart::kEnteringLog));

    ASSERT_TRUE(RunUntil([] { return Logged(AppLogic::AppStart::kEnteringLog); }, 10));
    const float entered = OrvaneEngine::Time::get_time();
    // The wait can end only on a frame boundary. With 0.25 s frames the line is due at 0.5 s or
    // one frame later, which gives the upper bound of 0.75 s.
    EXPECT_GE(entered - ready, 0.5f);
    EXPECT_LE(entered - ready, 0.75f);
}

TEST_F(AppStartTest, WithoutACompletedUpdateNothingAfterItStarts)
{
    // An unreadable table of addresses keeps the update from completing, so no server is needed in
    // this test.
    ResManager::SetUrlTableText("not a table");
    AddEntry();
    // Far more frames than the half second between a completed update and the main scene, so a
    // start that ignored the failure would have shown itself by now.
    for (int i = 0; i < 40; ++i)
        FrameWithLoading();
    EXPECT_FALSE(App().IsInitialized());
    EXPECT_FALSE(Logged(AppLogic::AppStart::kEnteringLog));
}

// The watch runs on the first frame more than 1.0 s after the last check: with 0.25 s frames
// every fifth frame.
TEST_F(AppStartTest, TheReachabilityWatchShowsTipsAndThePanel)
{
    struct Case
    {
        // Reachability before and after the change: 0 is no network, 1 the carrier's and 2 the
        // local one, as the expected tips show.
        int from, to;
        bool panelActive;
        bool hideTemp;
        std::vector<std::string> lines;
    };
    // The rows cover both directions between networks, the loss of the network with and without
    // the panel held back, and the return. On the return the panel must be hidden before the tip
    // is shown, because the lines are compared in order.
    const std::vector<Case> cases = {
        {2, 1, false, false, {"tip:" + std::string(AppLogic::AppStart::kCarrierTip)}},
        {1, 2, false, false, {"tip:" + std::string(AppLogic::AppStart::kLocalTip)}},
        {2, 0, false, false, {"nonet:show"}},
        {2, 0, false, true, {}}, // hidden for now
        {0, 2, true, false, {"nonet:hide", "tip:" + std::string(AppLogic::AppStart::kLocalTip)}},
        {2, 2, false, false, {}}, // no change
    };
    for (const Case& c : cases)
    {
        // A new recorder for each row, made before the entry, so the lines hold only what this row
        // caused.
        CommonDlgRecorder dialogs;
        dialogs.hasNotNetwork = true;
        dialogs.notNetwork.HideTemp = c.hideTemp;
        dialogs.notNetwork.activeSelf = c.panelActive;
        dialogs.notNetwork.activeInHierarchy = c.panelActive;
        // Set before the first frame, since the first check stores this value as the one later
        // checks compare with.
        AppLogic::AppStart::s_ReachabilityForTests = c.from;
        AppLogic::AppStart& entry = AddEntry();
        Frame(); // the first check only reads
        AppLogic::AppStart::s_ReachabilityForTests = c.to;
        // If the first check was at time t, these frames reach t + 0.25, 0.5 and 0.75 s, so
        // nothing may be shown yet. The next lands on exactly t + 1.0 s, which is not more than a
        // second, and the one after it, at t + 1.25 s, runs the check.
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_TRUE(dialogs.lines.empty()) << c.from << "->" << c.to;
        Frame();
        Frame();
        EXPECT_EQ(dialogs.lines, c.lines) << c.from << "->" << c.to;
        (void)entry;
        // The row is cleaned up by hand: the entry goes first, then its static state, then the
        // resource manager that its start routine made in the second frame. Otherwise the next
        // row's entry would not be the owner and would not begin with a fresh first check.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(m_Objects.back());
        m_Objects.pop_back();
        AppLogic::AppStart::ResetForTests();
        DropManager();
    }
}

TEST_F(AppStartTest, AKickOffClearsTheLoginAndShowsTheTimeAndDevice)
{
    using GameContent::Config::StrDefConfig;
    CommonDlgRecorder dialogs;
    DialogRig scene;
    AppLogic::AppStart& entry = AddEntry();
    // Must come before SetStr, because loading the string table would wipe a text that was set
    // earlier.
    App().Initialize(); // loads (here: empties) the string table
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
    // The placeholders stand in reverse order on purpose: argument 0 is the time and argument 1
    // the device, wherever the text puts them.
    StrDefConfig::SetStr(AppLogic::AppStart::kKickOffText, "Signed in on {1} at {0}.");
    {
        auto bound = std::make_shared<CppMsg::CppMsgPassportInfo>();
        bound->passportName = "p";
        Singleton<AppLogic::PassportInfoMgr>::Get()->AddInfo(bound); // results are kept for bound passports only
    }
    NetMsg::MsgPassportExamS2C checked;
    checked.passport = "p";
    Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get()->SaveCheckResult(checked);
    // Proves that a result was stored. Without this, finding none after the kick would say
    // nothing.
    ASSERT_NE(Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get()->GetExamData("p"),
              nullptr);
    LoggedOutCount loggedOut;
    auto kick = std::make_shared<CppMsg::CppMsgKickOff>();
    kick->timestamp = 1712345678;
    kick->devicename = "Other Phone";
    // Calls the handler directly instead of sending through the bridge, so the dialog and the
    // cleared state can be checked without running a frame.
    entry.OnKickOff(kick);
    ASSERT_EQ(dialogs.lines.size(), 1u);
    EXPECT_EQ(dialogs.lines[0], "ok:Signed in on Other Phone at " + DateTimeEx::ConvertServerTime(1712345678) + ".");
    // The account state went first.
    EXPECT_EQ(loggedOut.count, 1);
    // The cached record went with the login (none was stored without one).
    EXPECT_EQ(Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get()->GetExamData("p"),
              nullptr);
    // The notice only clears the login. The main scene stays as it was until the user presses OK,
    // so the test keeps the callback and calls it by hand.
    ASSERT_TRUE(dialogs.okCallback);
    EXPECT_TRUE(scene.IsShown(AppLogic::EnumSubDlg::AppMain));
    dialogs.okCallback();
    // The main scene started over: its dialogs are hidden until the native library answers.
    EXPECT_FALSE(scene.IsShown(AppLogic::EnumSubDlg::AppMain));
    EXPECT_EQ(AppLogic::AppMainScene::CurrShowDlg(), AppLogic::EnumSubDlg::None);

    // A table text that is no valid format is shown as it stands.
    StrDefConfig::SetStr(AppLogic::AppStart::kKickOffText, "Signed in elsewhere {2}");
    entry.OnKickOff(kick);
    ASSERT_EQ(dialogs.lines.size(), 2u);
    EXPECT_EQ(dialogs.lines[1], "ok:Signed in elsewhere {2}");

    // The device's name is the server's: its markup shows as characters, not as a style.
    StrDefConfig::SetStr(AppLogic::AppStart::kKickOffText, "Signed in on {1}.");
    kick->devicename = "<color=red>Evil</color>";
    entry.OnKickOff(kick);
    ASSERT_EQ(dialogs.lines.size(), 3u);
    EXPECT_EQ(dialogs.lines[2], "ok:Signed in on <\u200Bcolor=red>Evil<\u200B/color>.");
}

TEST_F(AppStartTest, AKickBindNeedsTwoStringsAndOnlyOkShowsTheRebind)
{
    using GameContent::Config::StrDefConfig;
    StrDefConfig::SetStr(AppLogic::AppStart::kKickBindText, "{0} was bound on {1}");
    StrDefConfig::SetStr(10077, "Title");
    StrDefConfig::SetStr(30005, "Rebind");
    StrDefConfig::SetStr(30004, "Later");
    CommonDlgRecorder dialogs;
    DialogRig scene;
    // Gives the rebind dialog something to return to. The log is cleared next, so it holds only
    // what the kick causes.
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::Social, nullptr, AppLogic::EnumSubDlg::None, false);
    scene.Log().clear();
    AppLogic::AppStart& entry = AddEntry();
    auto shortInfo = std::make_shared<CppMsg::CppMsgStrInfo>();
    // One string is too few, since the handler needs both the passport and the device. The message
    // must be dropped whole: no dialog and no remembered passport.
    shortInfo->infos = {"only"};
    entry.OnPassportKickBind(shortInfo);
    EXPECT_TRUE(dialogs.lines.empty());
    EXPECT_EQ(entry.KickedPassport(), "");

    auto& exams = *Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get();
    {
        auto bound = std::make_shared<CppMsg::CppMsgPassportInfo>();
        bound->passportName = "passport-a";
        Singleton<AppLogic::PassportInfoMgr>::Get()->AddInfo(bound); // results are kept for bound passports only
    }
    NetMsg::MsgPassportExamS2C checked;
    checked.passport = "passport-a";
    exams.SaveCheckResult(checked);
    // The stored result makes a check unnecessary at first, so the opposite answer after the kick
    // shows that the kick removed the result.
    EXPECT_FALSE(exams.IsNeedCheck("passport-a"));
    auto info = std::make_shared<CppMsg::CppMsgStrInfo>();
    info->infos = {"passport-a", "device-b"};
    entry.OnPassportKickBind(info);
    EXPECT_EQ(entry.KickedPassport(), "passport-a");
    EXPECT_TRUE(
        Singleton<AppLogic::MainScene::AppSafetyCheck::PassportExamDataManager>::Get()->IsNeedCheck("passport-a"));
    ASSERT_EQ(dialogs.lines.size(), 1u);
    // The recorder joins text, title, OK label and Cancel label with slashes, so this also shows
    // which table entry fills which place: 10077 the title, 30005 OK and 30004 Cancel.
    EXPECT_EQ(dialogs.lines[0], "okcancel:passport-a was bound on device-b/Title/Rebind/Later");
    ASSERT_TRUE(dialogs.okCancelCallback);

    // Cancel still asks for the passport list, because the binding changed whatever the user
    // answers, but it opens nothing.
    dialogs.okCancelCallback(Result::Cancel);
    EXPECT_EQ(Singleton<AppLogic::PassportInfoMgr>::Get()->ListRequests(), 1);
    EXPECT_EQ(dialogs.lines.size(), 1u);
    EXPECT_TRUE(scene.Log().empty());
    dialogs.okCancelCallback(Result::Ok);
    // A running total: one request from Cancel and one from OK.
    EXPECT_EQ(Singleton<AppLogic::PassportInfoMgr>::Get()->ListRequests(), 2);
    // The passport's dialog, returning to the one shown now.
    EXPECT_EQ(scene.Log(), (std::vector<std::string>{"3:passport-a->25", "25:leave"}));
    ASSERT_EQ(dialogs.lines.size(), 2u);
    // rfind with position 0 is a test for the beginning of the string. The wait dialog's message
    // is left open; only its kind and the two numbers in it are fixed.
    EXPECT_EQ(dialogs.lines[1].rfind("wait:", 0), 0u);
    EXPECT_NE(dialogs.lines[1].find("/20.000000/1.000000"), std::string::npos);

    // Both names are the server's: shown as characters, while the passport asked about is kept
    // as the server named it.
    auto marked = std::make_shared<CppMsg::CppMsgStrInfo>();
    marked->infos = {"<b>p</b>", "<size=80>d"};
    entry.OnPassportKickBind(marked);
    // The remembered passport stays unescaped, since the inserted characters would make it a
    // different name from the server's. Only the shown text is altered.
    EXPECT_EQ(entry.KickedPassport(), "<b>p</b>");
    ASSERT_EQ(dialogs.lines.size(), 3u);
    EXPECT_EQ(dialogs.lines[2], "okcancel:<\u200Bb>p<\u200B/b> was bound on <\u200Bsize=80>d/Title/Rebind/Later");
}

// Going to the background while a game session is up asks for a reconnect at the next
// disconnect; coming back, or being offline, changes nothing.
TEST_F(AppStartTest, LosingFocusOrPausingWhileOnlineMarksAReconnect)
{
    struct Case
    {
        // The mark is expected only when the session is online and the call means leaving: pause
        // with true, or focus with false. The two calls use opposite values for the same event,
        // which is easy to mix up when changing either.
        bool online;
        bool pause; // else focus
        bool value;
        bool marked;
    };
    const Case cases[] = {
        {true, true, true, true},   {true, true, false, false}, {true, false, false, true},
        {true, false, true, false}, {false, true, true, false}, {false, false, false, false},
    };
    AppLogic::AppStart& entry = AddEntry();
    for (const Case& c : cases)
    {
        GameLogic::GameManager& game = *Singleton<GameLogic::GameManager>::Get();
        game.SetOnLineState(c.online);
        // Cleared for every row, so a mark can only come from the call made in this row.
        game.SetIsNeedReconnectWhenDisconnect(false);
        if (c.pause)
            entry.OnApplicationPause(c.value);
        else
            entry.OnApplicationFocus(c.value);
        EXPECT_EQ(game.IsNeedReconnectWhenDisconnect(), c.marked)
            << c.online << (c.pause ? " pause " : " focus ") << c.value;
    }
}

TEST_F(AppStartTest, TheShellsDeviceTokenIsKeptAndPushedUnlessEmpty)
{
    AppLogic::AppStart& entry = AddEntry();
    const OrvaneEngine::GameObjectRef host = OrvaneEngine::MonoBehaviourRef(&entry).get_gameObject();
    // The method is found by this string at run time, spelling included. Renaming one side alone
    // would still compile, but the token would no longer arrive.
    host.SendMessage("DeviceTokenCallbalck", std::string());
    EXPECT_EQ(App().DeviceToken(), "");
    host.SendMessage("DeviceTokenCallbalck", std::string("tok-1"));
    EXPECT_EQ(App().DeviceToken(), "tok-1");
}

TEST_F(AppStartTest, OnlyTheOwnersDestructionUnsubscribesAndTearsDown)
{
    AddEntry();
    // Initialize creates the connection that the destruction is expected to close; without it
    // there would be nothing to check at the end.
    App().Initialize();
    ASSERT_EQ(Bridge().DelegateCount(5), 1u);
    OrvaneEngine::ObjectRefBase::DestroyImmediate(m_Objects.back());
    m_Objects.pop_back();
    EXPECT_EQ(Bridge().DelegateCount(5), 0u);
    EXPECT_EQ(Bridge().DelegateCount(7), 1u); // only the kick-off delegate leaves
    EXPECT_FALSE(ResManager::s_AllResourcesUpdated);
    // This test never connects, so a status of 0 is accepted as well as an explicit disconnected
    // state.
    EXPECT_TRUE(App().AppNetwork()->IsDisconnected() || App().AppNetwork()->GetConnectStautus() == 0);
}
} // namespace

namespace
{
TEST_F(AppStartTest, TheSettingsPushNamesTheConnectionAndTheBuild)
{
    SettingsCapture capture;
    // The capture takes the library's place as receiver of message 4. It must be registered before
    // the push, since records sent earlier would not be seen.
    LogicCpp::Singleton<LogicCpp::CSharpMsgReceiver>::Instance()->RegisterHandler(4, &capture);
    App().SetIsDebug(false);
    App().Initialize();
    Network::NetWorkLogic* connection = App().AppNetwork();
    ASSERT_NE(connection, nullptr);
    // A second call must keep the same connection. A new one would have other indices than those
    // the library has been told.
    App().Initialize(); // once only
    EXPECT_EQ(App().AppNetwork(), connection);

    App().PushInfoToCpp();
    std::vector<std::string> keys;
    for (const auto& record : capture.records)
        keys.push_back(record.first);
    // No patch rules in the cache: the last record stays out.
    EXPECT_EQ(keys, (std::vector<std::string>{"persistentDataPath", "logFilePath", "isDebugBuild", "DeviceName",
                                              "isOrvaneEditor", "AppNetworkIndex", "AppRecvEncryptorIndex",
                                              "AppSendEncryptorIndex", "BinVersion", "ResVersion", "deviceModel",
                                              "operatingSystem"}));
    // Stops the test when the number is wrong, because the lines below index into the records.
    ASSERT_EQ(capture.records.size(), 12u);
    EXPECT_EQ(capture.records[0].second, Base::PahtUtils::PersistentDataPath());
    EXPECT_EQ(capture.records[2].second, "false");
    EXPECT_EQ(capture.records[4].second, "false");
    // These indices tell the library which connection and which encryptors belong to the
    // application server, so they must match the manager's own connection.
    EXPECT_EQ(capture.records[5].second, std::to_string(connection->CppNetWorkLogicIndex()));
    EXPECT_EQ(capture.records[6].second, std::to_string(connection->RecvEncryptorIndex()));
    EXPECT_EQ(capture.records[7].second, std::to_string(connection->SendEncryptorIndex()));
}

// The patch rules come from the bundle cache as the last record; an empty asset leaves it out.
TEST_F(AppStartTest, ThePatchRulesFromTheCacheAreTheLastSetting)
{
    // The round with rules comes first and the empty one second, with a higher resource version,
    // so the second update replaces the cached rules instead of keeping them.
    for (const std::string& rules : {std::string("1004:+2"), std::string()})
    {
        SCOPED_TRACE(rules);
        const std::string bundle = "res/config/gamenetbufadjust.txt.ab";
        UpdateServerSim::Release package;
        package.resVersion = rules.empty() ? 2 : 1;
        package.manifest = Manifest({{bundle, {}}});
        package.bundles = {{bundle, Bundle({"rules", {{"res/config/gamenetbufadjust.txt", rules}}, {}})}};
        PublishPackage(package);
        m_Server->SetFault("version/iOS/version.txt", UpdateServerSim::Fault::NotFound);
        ASSERT_TRUE(RunUpdate());

        SettingsCapture capture;
        // Registered in each round, because the library is reset at the end of the previous one.
        LogicCpp::Singleton<LogicCpp::CSharpMsgReceiver>::Instance()->RegisterHandler(4, &capture);
        App().Initialize();
        App().PushInfoToCpp();
        // The twelve fixed records, plus one for the rules when there are any.
        ASSERT_EQ(capture.records.size(), rules.empty() ? 12u : 13u);
        if (!rules.empty())
            EXPECT_EQ(capture.records.back(), (std::pair<std::string, std::string>{"gamenetbufadjust", rules}));
        // The resource manager and the library state are dropped between rounds, so the second
        // round reads the cache anew and not what the first one left in memory.
        DropManager();
        NativeLibrary::ResetLibrary();
    }
}

TEST_F(AppStartTest, UpdateBeforeInitializePollsNoConnection)
{
    // The connection does not exist before Initialize, so Update has to cope with its absence and
    // must not create one.
    App().Update();
    EXPECT_EQ(App().AppNetwork(), nullptr);
}

// A switch between two networks drops a connected application-server connection only when the
// network it connected over is not the new one; a change to no network never does.
TEST_F(AppStartTest, ANetworkSwitchDropsAConnectionMadeOverTheOtherNetwork)
{
    App().Initialize();
    Network::NetWorkLogic& connection = *App().AppNetwork();
    LoopbackPeer peer;
    connection.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
    // Runs until the attempt is decided either way; the assertion after it then tells success from
    // failure.
    Network::Testing::UpdateUntil(connection, [&] { return connection.GetConnectStautus() != Network::Connecting; });
    ASSERT_TRUE(connection.IsConnected());
    ASSERT_GE(peer.Accept(), 0);
    // Taken from the host, so the value differs between machines. The steps below are worked out
    // from it instead of assuming one network.
    const int recorded = connection.CurrUseNetType(); // the host's reachability at connect time

    // One entry throughout: its destruction would end the connection itself.
    AppLogic::AppStart::s_ReachabilityForTests = 2;
    AddEntry();
    Frame(); // the first check only reads
    // Five frames of 0.25 s are enough for one check to run after the change, so each call is seen
    // as a single switch.
    auto switchTo = [&](int reachability)
    {
        AppLogic::AppStart::s_ReachabilityForTests = reachability;
        for (int i = 0; i < 5; ++i)
            Frame();
    };
    switchTo(0); // to no network: kept
    EXPECT_TRUE(connection.IsConnected());
    // With a recorded 1 or 2, the expression 3 - recorded gives the other network. For a recorded
    // 2 the steps are 2, 0, 1, 2, 1, and only the last one drops the connection. A host that
    // recorded neither goes 2, 0, 1, 2.
    const bool known = recorded == 1 || recorded == 2;
    switchTo(known ? 3 - recorded : 1); // from no network: kept
    EXPECT_TRUE(connection.IsConnected());
    if (known)
    {
        switchTo(recorded); // to the network it connected over: kept
        EXPECT_TRUE(connection.IsConnected());
    }
    // The first switch straight from one network to another that is not the one connected over.
    // Coming back from no network did not count, so the same target was kept earlier.
    switchTo(known ? 3 - recorded : 2);
    EXPECT_FALSE(connection.IsConnected());
}
} // namespace

namespace
{
// The application manager's part in the account stores: Initialize makes them and joins their
// handlers, Update announces a pending passport-list change, a logout clears what is per login.
TEST_F(AppStartTest, TheManagerStartsTheAccountStoresAndALogoutClearsThem)
{
    App().Initialize();
    ASSERT_NE(App().LoginRecords(), nullptr);
    auto* passports = Singleton<AppLogic::PassportInfoMgr>::Get();
    int changed = 0;
    struct Counter
    {
        int* count;
        void On() { ++*count; }
    } counter{&changed};
    MessageHelper::AddListener(MessageName::PassportListChanged, MessageHandler<>::Bind<&Counter::On>(&counter));
    // The bridge's list reaches the store registered by Initialize.
    auto passport = std::make_shared<CppMsg::CppMsgPassportInfo>();
    passport->passportName = "acct";
    passport->bIsCurrPassport = true;
    CppMsg::CppMsgPassportInfoList list;
    list.infos.push_back(passport);
    // Fills the store without announcing the change; the announcement comes later through the
    // requests and Update.
    passports->SetInfos(list);
    // The clock stands still at 3.0, so the second request falls within the same second as the
    // first and is held back as pending.
    AppLogic::PassportInfoMgr::SetGameTimeSourceForTests([] { return 3.0f; });
    passports->ReqPassportInfo(false);
    passports->ReqPassportInfo(false); // within the second: announced by the next Update
    AppLogic::PassportInfoMgr::SetGameTimeSourceForTests(nullptr);
    // Neither request may announce anything by itself. The pending change waits for the manager's
    // Update, which then announces it once.
    EXPECT_EQ(changed, 0);
    App().Update();
    EXPECT_EQ(changed, 1);
    NetMsg::MsgQueryLoginRecordS2C reply;
    reply.passportName = "acct";
    reply.logChannel = 0;
    reply.records.push_back(std::make_shared<NetMsg::LoginRecord>());
    App().LoginRecords()->SetData(reply);
    EXPECT_TRUE(App().LoginRecords()->IsLogExist("acct"));
    // A last login time that must outlive the logout, in contrast to the records just stored for
    // the same account.
    App().LoginRecords()->UpdateLastLogTimeByPassportName("acct", 0, 77);
    GuiMainBottomPanel::SetRememberedGameDlg(static_cast<AppLogic::EnumSubDlg>(21));

    App().ClearWhenAppLogout();
    EXPECT_EQ(passports->GetBingPassportCount(), 0);
    EXPECT_FALSE(App().LoginRecords()->IsLogExist("acct"));
    // The records go with the login, but the last login time is kept per account and channel, so
    // clearing the whole store at logout would be too much.
    EXPECT_EQ(App().LoginRecords()->GetLastLogTimeByPassportName("acct", 0), 77u);
    EXPECT_EQ(GuiMainBottomPanel::RememberedGameDlg(), AppLogic::EnumSubDlg::GameMain);
    // The counter is a local object, so its listener has to leave before the test ends.
    MessageHelper::RemoveListener(MessageName::PassportListChanged, MessageHandler<>::Bind<&Counter::On>(&counter));
}
} // namespace

namespace
{
// The log lines (in order) that name one of the given pieces, reduced to the piece.
std::vector<std::string> LoggedPieces(const std::vector<std::string>& pieces)
{
    std::vector<std::string> found;
    // Lines are the outer loop, so the result follows the log's order and not the order of the
    // pieces asked for. A piece logged twice is returned twice, which is how a repeated step
    // becomes visible.
    for (const std::string& line : ContentScriptTesting::LogLines())
        for (const std::string& piece : pieces)
            if (line.find(piece) != std::string::npos)
                found.push_back(piece);
    return found;
}

// Each step of Initialize leaves its own line (written by the step itself), so the log tells
// the order in which they ran.
TEST_F(AppStartTest, InitializeRunsItsStepsOnceInOrder)
{
    App().SetIsDebug(true);
    // Cleared right before the two calls, so the comparison sees only what Initialize wrote.
    ContentScriptTesting::LogLines().clear();
    App().Initialize();
    App().Initialize();
    const std::vector<std::string> steps = {
        "GameContents: configuration tables loaded",
        "PassportInfoMgr: hears",
        "network connection created",
        "SafetyNoticeData: the notices",
        "MsgSecureNotifyHandler hears message 106",
        "MsgLoginRecord hears message 108",
        "MsgPassportExam hears message 51",
        "MsgDialogBoxHandler hears message 109",
        "MsgIntegral hears message 110",
        "MsgIntegral hears message 111",
        "MsgSynDeviceInfoHandler hears message 150",
        "MsgAutoLoginUrlHandler hears message 152",
        "MsgNewNotifyS2CHandler hears message 52",
        "MsgNotifysInfoS2CHandler hears message 54",
    };
    // One comparison checks three things: every step ran, in this order, and the second call
    // repeated none. A new step that depends on an earlier one belongs after it in the list as
    // well.
    EXPECT_EQ(LoggedPieces(steps), steps);
    // The application server's own message table, not the bridge's. One delegate per id shows that
    // the second Initialize did not join the handlers again.
    Network::MessageHandlerMgr& table = App().AppNetwork()->GetMsgHandlerMgr();
    for (const int16_t id : {106, 108, 51, 109, 110, 111, 150, 152, 52, 54})
        EXPECT_EQ(table.DelegateCount(id), 1u) << id;
    EXPECT_NE(App().Points(), nullptr);
    EXPECT_NE(App().Novels(), nullptr);
    EXPECT_NE(App().Notices(), nullptr);
}

// A logout announces itself (event 47) once the account's state is gone, and only then sends
// the bottom panel home and marks the run offline.
TEST_F(AppStartTest, ALogoutClearsTheAccountThenAnnouncesIt)
{
    App().SetIsDebug(true);
    App().Initialize();
    LoopbackPeer peer;
    Network::NetWorkLogic& connection = *App().AppNetwork();
    // A real connection, a running camera, a balance, the online state and a remembered dialog are
    // set up first, so each effect of the logout has something to change.
    connection.ConnectToServer("127.0.0.1", peer.Port(), 500, 6);
    Network::Testing::UpdateUntil(connection, [&] { return connection.GetConnectStautus() != Network::Connecting; });
    ASSERT_TRUE(connection.IsConnected());
    App().Points()->SetTotal(120);
    QrLoginTesting::TestCameras cameras;
    GuiQRCodeLoginDlg::SetCameraSourceForTests(&cameras);
    GuiQRCodeLoginDlg scanner;
    scanner.InitCamera();
    ASSERT_TRUE(scanner.IsCameraRunning());
    App().Notices()->SetIsOnLine(true);
    GuiMainBottomPanel::SetRememberedGameDlg(static_cast<AppLogic::EnumSubDlg>(22));

    // The state as a listener finds it at the moment of the event. Checking after the logout alone
    // could not tell what was cleared before the announcement and what after it.
    struct Snapshot
    {
        bool connected, cameraRunning, online;
        int64_t points;
        int rememberedDlg;
        // The defaulted comparison lets the whole list of snapshots be compared in one assertion.
        bool operator==(const Snapshot&) const = default;
    };
    struct AtEvent
    {
        AppLogic::AppManager* app;
        GuiQRCodeLoginDlg* scanner;
        std::vector<Snapshot> seen;
        std::vector<std::string> cleared;
        void On()
        {
            seen.push_back({app->AppNetwork()->IsConnected(), scanner->IsCameraRunning(), app->Notices()->IsOnLine(),
                            app->Points()->TotalPoints(), static_cast<int>(GuiMainBottomPanel::RememberedGameDlg())});
            // Read inside the listener, so the result holds only the lines written before the
            // event. Both stores must already have logged their clearing.
            cleared = LoggedPieces({"IntegralData: cleared", "NovelData: cleared"});
        }
    } atEvent{&App(), &scanner, {}, {}};
    MessageHelper::AddListener(MessageName::LoggedOutOrPassportsReplaced,
                               MessageHandler<>::Bind<&AtEvent::On>(&atEvent));
    ContentScriptTesting::LogLines().clear();

    App().ClearWhenAppLogout();
    MessageHelper::RemoveListener(MessageName::LoggedOutOrPassportsReplaced,
                                  MessageHandler<>::Bind<&AtEvent::On>(&atEvent));
    // Exactly one event, at which the connection is closed, the camera is stopped and the balance
    // is 0, while the online state is still true and dialog 22 is still remembered. Listeners may
    // rely on this order, so the last two must not move ahead of the announcement.
    EXPECT_EQ(atEvent.seen, (std::vector<Snapshot>{{false, false, true, 0, 22}}));
    EXPECT_EQ(atEvent.cleared, (std::vector<std::string>{"IntegralData: cleared", "NovelData: cleared"}));
    EXPECT_EQ(GuiMainBottomPanel::RememberedGameDlg(), AppLogic::EnumSubDlg::GameMain);
    EXPECT_FALSE(App().Notices()->IsOnLine());
    // The cameras are local to this test, so the dialog's static source must not keep pointing at
    // them.
    GuiQRCodeLoginDlg::SetCameraSourceForTests(nullptr);
}

// Content attaches the connect dialog by its class name; on the main scene it takes the
// application manager's connection and reads the debug settings file on first use.
TEST_F(AppStartTest, TheConnectDialogAttachedByNameTakesTheManagersConnectionAndSettings)
{
    App().SetIsDebug(true);
    App().Initialize();
    AppLogic::GUIConnectServer::Register(GameScriptImage());
    // The lookup works only after Register, and it goes by the full name including the namespace,
    // as content does it.
    MonoClass* klass = FindGameScriptClass("AppLogic.GUIConnectServer");
    ASSERT_NE(klass, nullptr);
    const std::string file = Base::PahtUtils::PersistentDataPath() + "/" + AppLogic::kAppServerDebugFile;
    // A refused port must leave the endpoint empty and log an error, while a missing file leaves
    // it just as empty but is no error.
    struct Case
    {
        const char* text;
        const char* ip;
        int port;
        bool error;
    } cases[] = {
        {"127.0.0.9\n7009\n", "127.0.0.9", 7009, false},
        {"127.0.0.9\nseven\n", "", 0, true},
        {nullptr, "", 0, false}, // no file
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "no file");
        // Removed for every row, so the row without a file does not find the text of the one
        // before it.
        std::remove(file.c_str());
        if (c.text != nullptr)
            ASSERT_TRUE(FileUtils::WriteStringToFile(file, c.text));
        // Cleared before the dialog is made, so an error line found below belongs to this row's
        // settings.
        ContentScriptTesting::LogLines().clear();
        auto& dialog =
            Script<AppLogic::GUIConnectServer>(Attach(MakeObject(AppLogic::GUIConnectServer::kObjectName), klass));
        m_Objects.push_back(OrvaneEngine::MonoBehaviourRef(&dialog).get_gameObject());
        EXPECT_EQ(AppLogic::GUIConnectServer::Instance(), &dialog);
        EXPECT_EQ(dialog.TessalyServerIp(), c.ip);
        EXPECT_EQ(dialog.TessalyServerPort(), c.port);
        EXPECT_EQ(!ErrorLines().empty(), c.error);
        // The connect goes to what the settings said, on the manager's connection.
        dialog.DoConnect();
        // The attempt starts even with an empty address and port 0. What matters here is that the
        // values are handed on unchanged to the manager's connection.
        EXPECT_TRUE(dialog.IsLogining());
        EXPECT_EQ(App().AppNetwork()->GetIp(), c.ip);
        EXPECT_EQ(App().AppNetwork()->GetPort(), c.port);
        // The rows share the manager's one connection, so it is closed before the next dialog
        // connects with other values.
        App().AppNetwork()->DisconnectServer();
        OrvaneEngine::ObjectRefBase::DestroyImmediate(m_Objects.back());
        m_Objects.pop_back();
        EXPECT_EQ(AppLogic::GUIConnectServer::Instance(), nullptr);
    }
    // The file lies in the persistent folder, where a later use of the debug settings could find
    // it.
    std::remove(file.c_str());
}
} // namespace

namespace
{
TEST_F(AppStartTest, AnUnknownLoginErrorShowsItsCodeAfterTheUnknownText)
{
    GameContent::Config::StrDefConfig::SetStr(10013, "Unknown error, code ");
    // The code is appended as plain text and is neither parsed nor formatted: an empty one leaves
    // the bare text, and one containing {0} comes out unchanged.
    for (const char* code : {"77", "-3", "", "x\"{0}"})
    {
        SCOPED_TRACE(code);
        ContentScriptTesting::LogLines().clear();
        EXPECT_EQ(AppLogic::MainScene::Login::LoginErrorCodeTranslate::TranslateLoginErrorCode(code),
                  std::string("Unknown error, code ") + code);
        // One warning for each unknown code, naming the code, so the log tells which one the table
        // lacks.
        ASSERT_EQ(WarningLines().size(), 1u);
        EXPECT_NE(WarningLines()[0].find(std::string("error code ") + code), std::string::npos);
    }
}

// The balance and its counted changes reach the points data; a change announces event 95.
TEST_F(AppStartTest, PointsMessagesSetTheBalanceAndAnnounceIt)
{
    App().Initialize();
    struct Count
    {
        int n = 0;
        void On() { ++n; }
    } changed;
    MessageHelper::AddListener(MessageName::PointsChanged, MessageHandler<>::Bind<&Count::On>(&changed));
    auto total = std::make_shared<NetMsg::MsgTotalIntegral>();
    // Larger than 32 bits can hold (at most 4294967295), so a narrowing anywhere on the way to the
    // store would show.
    total->totalIntegral = 5000000000;
    AppLogic::MainScene::Integral::MsgIntegral::HandleTotal(total);
    EXPECT_EQ(App().Points()->TotalPoints(), 5000000000);
    EXPECT_EQ(changed.n, 0) << "the balance alone is no change";
    auto change = std::make_shared<NetMsg::MsgIntegralChange>();
    change->actionType = 1;
    change->integral = -300;
    // The new balance fits the change: 5000000000 - 300 = 4999999700. The last change is expected
    // without its sign, as 300.
    change->totalIntegral = 4999999700;
    AppLogic::MainScene::Integral::MsgIntegral::HandleChange(change);
    EXPECT_EQ(App().Points()->TotalPoints(), 4999999700);
    EXPECT_EQ(App().Points()->LastChange(), 300);
    EXPECT_EQ(changed.n, 1);
    // Other action types are not counted.
    change->actionType = 2;
    change->integral = 50;
    change->totalIntegral = 1;
    AppLogic::MainScene::Integral::MsgIntegral::HandleChange(change);
    EXPECT_EQ(App().Points()->TotalPoints(), 4999999700);
    EXPECT_EQ(App().Points()->LastChange(), 300);
    EXPECT_EQ(changed.n, 1);
    App().Points()->ClearAll();
    EXPECT_EQ(App().Points()->TotalPoints(), 0);
    EXPECT_EQ(App().Points()->LastChange(), 0);
    MessageHelper::RemoveListener(MessageName::PointsChanged, MessageHandler<>::Bind<&Count::On>(&changed));
}

// Mall pages keep one record per item where it first arrived and announce their page; a
// consignee reply is stored only on success; a sign-out empties goods, consignees and balance.
TEST_F(AppStartTest, MallPagesAndConsigneeRepliesFillThePointsData)
{
    using AppLogic::MainScene::Integral::MsgIntegral;
    App().Initialize();
    std::vector<int> pages;
    struct Pages
    {
        std::vector<int>* pages;
        void On(int page) { pages->push_back(page); }
    } listener{&pages};
    MessageHelper::AddListener(MessageName::PointsMallItems, MessageHandler<int>::Bind<&Pages::On>(&listener));
    // Builds a page reply from triples of item id, price and remaining stock.
    auto page = [](int index, int total, std::initializer_list<std::array<int, 3>> items)
    {
        auto reply = std::make_shared<NetMsg::MsgQueryIntegralShopItemS2C>();
        reply->pageIndex = index;
        reply->totalPage = total;
        for (const auto& [id, price, stock] : items)
        {
            auto item = std::make_shared<NetMsg::IntegralShopItem>();
            item->idItem = id;
            item->integral = price;
            item->remainCount = stock;
            reply->items.push_back(item);
        }
        return reply;
    };
    // Page 1 brings items 5, 7 and 9. Page 2 brings 7 again, which updates the record in place,
    // and 11, which is appended. That leaves four records in the order 5, 7, 9, 11, so item 7
    // stays at index 1.
    MsgIntegral::HandleShopItems(page(1, 3, {{{5, 10, 1}}, {{7, 20, 2}}, {{9, 30, 3}}}));
    MsgIntegral::HandleShopItems(page(2, 2, {{{7, 25, 0}}, {{11, 40, 4}}}));
    const auto& goods = App().Points()->ShopItems();
    ASSERT_EQ(goods.size(), 4u);
    EXPECT_EQ(goods[1].itemId, 7);
    EXPECT_EQ(goods[1].price, 25) << "the later values, at the first arrival's place";
    EXPECT_EQ(goods[1].stock, 0);
    EXPECT_EQ(goods[3].itemId, 11);
    // The page count follows the latest reply: it was 3 after the first page and is 2 now.
    EXPECT_EQ(App().Points()->TotalPage(), 2);
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));

    // The success code 1 comes last on purpose. All three replies use id 3, so a record stored
    // first would hide whether the failing codes 0 and 2 were really refused.
    for (const int code : {0, 2, 1})
    {
        auto reply = std::make_shared<NetMsg::MsgAddIntegralConsigneeRealS2C>();
        reply->rtCode = static_cast<NetMsg::MsgAddIntegralConsigneeRealS2C_returnCode>(code);
        reply->consigneddInfo = std::make_shared<NetMsg::IntegralConsigneeReal>();
        reply->consigneddInfo->id = 3;
        reply->consigneddInfo->name = "n" + std::to_string(code);
        MsgIntegral::HandleAddReal(reply);
        EXPECT_EQ(App().Points()->RealConsignees().size(), code == 1 ? 1u : 0u) << code;
    }
    EXPECT_EQ(App().Points()->RealConsignees().at(3).name, "n1");
    auto list = std::make_shared<NetMsg::MsgQueryIntegralConsigneeVirtual>();
    // An empty list is a valid reply and simply leaves no consignees.
    MsgIntegral::HandleVirtualList(list);
    EXPECT_TRUE(App().Points()->VirtualConsignees().empty());
    list->consigneddInfo.push_back(std::make_shared<NetMsg::IntegralConsigneeVirtual>());
    list->consigneddInfo.back()->id = 8;
    list->consigneddInfo.back()->passport_account = "acc";
    MsgIntegral::HandleVirtualList(list);
    // Records are found by the server's id, here 8, and the reply's passport_account becomes the
    // record's account.
    EXPECT_EQ(App().Points()->VirtualConsignees().at(8).account, "acc");

    auto total = std::make_shared<NetMsg::MsgTotalIntegral>();
    total->totalIntegral = 1200;
    MsgIntegral::HandleTotal(total);
    // Goods, both kinds of consignee and the balance were all filled above, so the empty results
    // below come from the logout.
    App().ClearWhenAppLogout();
    EXPECT_TRUE(App().Points()->ShopItems().empty());
    EXPECT_TRUE(App().Points()->RealConsignees().empty());
    EXPECT_TRUE(App().Points()->VirtualConsignees().empty());
    EXPECT_EQ(App().Points()->TotalPoints(), 0);
    MessageHelper::RemoveListener(MessageName::PointsMallItems, MessageHandler<int>::Bind<&Pages::On>(&listener));
}

TEST_F(AppStartTest, TheNoticeStoresDeferredJumpRunsOnceWhenTheRunGoesOnline)
{
    AppLogic::MainScene::SafetyNotice::SafetyNoticeData notices;
    int jumps = 0;
    notices.SetPendingJumpAction([&] { ++jumps; });
    // The first call runs the stored jump and uses it up, so the second finds nothing to run and
    // the count stays at 1. The call also marks the run online.
    notices.AutoLogJumpAction();
    notices.AutoLogJumpAction();
    EXPECT_EQ(jumps, 1);
    EXPECT_TRUE(notices.IsOnLine());
    notices.SetPendingJumpAction([&] { ++jumps; });
    // A stored jump can be withdrawn: after this the next call runs nothing, although an action
    // had been set.
    notices.ClearnJumpAction();
    notices.AutoLogJumpAction();
    EXPECT_EQ(jumps, 1);
    // With no new notices the result is 0 and the index passed in must stay untouched, which a
    // start value other than 0 makes visible.
    int index = 7;
    EXPECT_EQ(notices.GetNewNoticesID(index), 0);
    EXPECT_EQ(index, 7);
    // The shell's notice messages reach the manager's store.
    AppLogic::AppStart& entry = AddEntry();
    App().SetIsDebug(true);
    // Sent to the entry as the shell would send it, as JSON text; the log line shows that the
    // message came through.
    entry.PushOpenDialg("{\"Text\":\"t\"}");
    EXPECT_TRUE(Logged("foreground notice"));
    GuiQRCodeLoginDlg::DoWhenLogout(); // no dialog in the scene: nothing to stop
}
} // namespace
