// What the connect dialog shows and does with the kept messages, against the simulated
// application server over TCP: one connect for messages queued while down, the tip or the
// network question of a refused connect, another connection's result ignored, the device
// token and notices query after an automatic login, the update prompt, and the error of an
// automatic login that the login screens keep quiet about.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "Login.pb.h"
#include "MsgSecurity.pb.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/AppStart.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/Tests/LoopbackPeer.h"
#include "game/Network/Tests/RoadFixture.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace RoadTesting
{
namespace
{
using AppLogic::EnumSubDlg;
using AppLogic::GUIConnectServer;
using Ids = std::vector<uint16_t>;
using Lines = std::vector<std::string>;
using Config = GameContent::Config::StrDefConfig;

// The main scene as the dialog reads it: the dialog shown now, and how often it started over.
struct MainSceneStandIn
{
    MainSceneStandIn()
    {
        GUIConnectServer::SetMainSceneCallsForTests(
            {[this] { return static_cast<int>(current); }, [this] { ++reflashed; }});
    }
    ~MainSceneStandIn() { GUIConnectServer::SetMainSceneCallsForTests({}); }

    EnumSubDlg current = EnumSubDlg::GameMain;
    int reflashed = 0;
};

class ConnectOutcomeTest : public RoadTest
{
protected:
    void SetUp() override
    {
        RoadTest::SetUp();
        for (const int id : {10010, 10259, 10253, 10254, 10305, 10306, 10307, 10013})
            Config::SetStr(id, "T" + std::to_string(id));
        Config::SetStr(10009, "login failed: {0}");
        AppLogic::AppStart::s_ReachabilityForTests = 2;
    }
    void TearDown() override
    {
        AppLogic::AppStart::ResetForTests();
        Config::ResetForTests();
        RoadTest::TearDown();
    }
    // A port of this machine that refuses connections.
    static int RefusingPort()
    {
        LoopbackPeer gone;
        return gone.Port();
    }
    // Two messages queued in two frames while the connection is not up, then frames until the
    // login ended.
    bool QueueTwoAndLogin()
    {
        Rig().SendBody(70, "first");
        Frame();
        Rig().SendBody(71, "second"); // the connect is under way
        Frame();
        return RunUntil([&] { return !Rig().connectResults.empty() && !Rig().LoginPhase(); });
    }
    bool ServerGot(uint16_t id) { return !ServerFrames(id).empty(); }
    // A stored login whose session this server does not hold (it forgot it, or it expired).
    static void StoreForgottenLogin(const std::string& session)
    {
        LogicCpp::AppLoginMgr* login = LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance();
        login->SetPhoneNo(kPhone);
        login->SetSession(session);
    }

    CommonDlgRecorder dialogs;
    MainSceneStandIn scene;
};

TEST_F(ConnectOutcomeTest, TwoQueuedMessagesMakeOneConnectAndLeaveAfterTheLogin)
{
    StoreLogin("S-stored");
    ASSERT_TRUE(QueueTwoAndLogin());
    ASSERT_TRUE(RunUntil([&] { return ServerGot(70) && ServerGot(71); }));
    EXPECT_EQ(Face().Accepted(), 1);
    EXPECT_EQ(Face().KeyExchanges(), 1);
    EXPECT_TRUE(dialogs.lines.empty());
}

// A refused connect drops the kept messages and tells the user what to do: with a network the
// tip, without one the question that leads to the system settings.
TEST_F(ConnectOutcomeTest, ARefusedConnectShowsTheTipOrTheNetworkQuestion)
{
    struct Case
    {
        int reachability;
        Lines lines;
    } cases[] = {
        {2, {"closewait", "closewait", "tip:T10010"}},
        {1, {"closewait", "closewait", "tip:T10010"}},
        {0, {"closewait", "okcancel:T10259//T10253/T10254"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reachability);
        dialogs.lines.clear();
        AppLogic::AppStart::s_ReachabilityForTests = c.reachability;
        Rig().Dialog().SetTessalyServerPort(RefusingPort());
        Rig().SendBody(70, "kept");
        Frame();
        ASSERT_TRUE(Rig().LoginPhase());
        const size_t events = Rig().connectEvents.size();
        ASSERT_TRUE(RunUntil([&] { return Rig().connectEvents.size() > events; }));
        EXPECT_FALSE(Rig().connectEvents.back().success);
        EXPECT_EQ(dialogs.lines, c.lines);
        EXPECT_FALSE(Rig().LoginPhase());
        EXPECT_EQ(GetSendNetMsgSize(Rig().NetworkIndex()), 0) << "the kept message is dropped";
    }
    // Ok on the question opens the system settings; cancel does nothing. Neither reconnects.
    ASSERT_TRUE(dialogs.okCancelCallback);
    static std::vector<std::string> s_Opened;
    s_Opened.clear();
    const LogicCpp::PlatformHooks saved = LogicCpp::PlatFormFunc::Hooks();
    LogicCpp::PlatformHooks hooks = saved;
    hooks.canOpenURL = [](const char*) { return true; };
    hooks.openURL = [](const char* url) { s_Opened.emplace_back(url); };
    LogicCpp::PlatFormFunc::SetHooks(hooks);
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(s_Opened.empty());
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(s_Opened.size(), 1u);
    LogicCpp::PlatFormFunc::SetHooks(saved);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(dialogs.lines.size(), 2u);
    EXPECT_FALSE(Rig().Connecting());
}

TEST_F(ConnectOutcomeTest, AnotherConnectionsResultIsIgnored)
{
    Rig().SendBody(70, "kept");
    Frame();
    ASSERT_TRUE(Rig().LoginPhase());
    Network::NetWorkLogic game(true, false, false);
    ASSERT_NE(game.CppNetWorkLogicIndex(), Rig().NetworkIndex());
    for (const bool success : {false, true})
        MessageHelper::Broadcast<int, bool, std::string>(MessageName::ConnectServerFinish, game.CppNetWorkLogicIndex(),
                                                         success, "not ours");
    EXPECT_TRUE(dialogs.lines.empty());
    EXPECT_TRUE(Rig().LoginPhase());
    ASSERT_TRUE(RunUntil([&] { return ServerGot(70); }));
}

std::vector<std::string>& LoggedLines()
{
    static std::vector<std::string> lines;
    return lines;
}
void RecordLogged(const std::string& message, const std::string&, LogType, bool)
{
    LoggedLines().push_back(message);
}

// An automatic login tells the library the device token and asks for the notices; the token
// is never logged, not even in a debug run.
TEST_F(ConnectOutcomeTest, AnAutomaticLoginSendsTheDeviceTokenAndTheNoticesQuery)
{
    LoggedLines().clear();
    GlobalCallbacks::Get().logMessage.Register(&RecordLogged);
    const bool wasDebug = LogModule::IsDebug();
    LogModule::SetDebugMode(true);
    struct Restore
    {
        bool debug;
        ~Restore()
        {
            LogModule::SetDebugMode(debug);
            GlobalCallbacks::Get().logMessage.Unregister(&RecordLogged);
        }
    } restore{wasDebug};
    Singleton<AppLogic::AppManager>::Get()->SetDeviceToken("device-token-1");
    StoreLogin("S-stored");
    ASSERT_TRUE(QueueTwoAndLogin());
    EXPECT_EQ(Rig().connectResults.back(), (std::vector<std::string>{"success", "AutoLogin"}));
    ASSERT_TRUE(RunUntil([&] { return ServerGot(44) && ServerGot(53); }));
    ::MsgRegisterDeviceTokenC2S token;
    ASSERT_TRUE(token.ParseFromString(ServerFrames(44).at(0).payload));
    EXPECT_EQ(token.devicetoken(), "device-token-1");
    ::MsgNotifysInfoC2S query;
    ASSERT_TRUE(query.ParseFromString(ServerFrames(53).at(0).payload));
    EXPECT_EQ(query.lastexitnotifyid(), 0) << "no notice is held yet";
    EXPECT_TRUE(dialogs.lines.empty());
    ASSERT_FALSE(LoggedLines().empty()) << "the debug run logs the login";
    for (const std::string& line : LoggedLines())
        EXPECT_EQ(line.find("device-token-1"), std::string::npos) << line;
}

// The kept message is dropped; the user is asked to update.
TEST_F(ConnectOutcomeTest, AServerThatWantsANewerApplicationGetsTheUpdatePrompt)
{
    Face().WithServer([](AppServerSim::AppServer& server) { server.SetKeyExchangeErrcode(11); });
    Rig().SendBody(70, "kept");
    Frame();
    ASSERT_TRUE(RunUntil([&] { return !Rig().connectResults.empty() && !Rig().LoginPhase(); }));
    EXPECT_EQ(Rig().connectResults.back(), (std::vector<std::string>{"needupdate"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "okcancel:T10305//T10306/T10307"}));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(ServerGot(70));
    EXPECT_EQ(GetSendNetMsgSize(Rig().NetworkIndex()), 0);

    // Any answer but ok quits the application (ok runs the version check, whose own tests
    // are the package manager's).
    ASSERT_TRUE(dialogs.okCancelCallback);
    int quits = 0;
    GUIBaseWindow::SetQuitForTests([&quits] { ++quits; });
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    GUIBaseWindow::SetQuitForTests(nullptr);
    EXPECT_EQ(quits, 1);
}

// A stored login the server no longer holds ends the automatic login with an error: the login
// screens show nothing, any other screen the error, whose ok starts the main scene over.
TEST_F(ConnectOutcomeTest, AnAutomaticLoginErrorIsQuietOnTheLoginScreens)
{
    struct Case
    {
        int dialog;
        Lines lines;
    } cases[] = {
        {6, {"closewait"}},
        {0, {"closewait"}},
        {1, {"closewait", "ok:login failed: session expired"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        dialogs.lines.clear();
        scene.current = static_cast<EnumSubDlg>(c.dialog);
        StoreForgottenLogin("S-forgotten-" + std::to_string(c.dialog));
        const size_t results = Rig().connectResults.size();
        Rig().SendBody(70, "kept");
        Frame();
        ASSERT_TRUE(RunUntil([&] { return Rig().connectResults.size() > results && !Rig().LoginPhase(); }));
        EXPECT_EQ(Rig().connectResults.back().at(0), "5");
        EXPECT_EQ(dialogs.lines, c.lines);
        for (int i = 0; i < 5; ++i)
            Frame();
        EXPECT_FALSE(ServerGot(70)) << "the kept message is dropped";
        Face().DropClient();
        ASSERT_TRUE(RunUntil([&] { return Net().IsDisconnected(); }));
    }
    ASSERT_TRUE(dialogs.okCallback);
    dialogs.okCallback();
    EXPECT_EQ(scene.reflashed, 1);
}
} // namespace
} // namespace RoadTesting
