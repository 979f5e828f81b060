// The phone login's road against the simulated server in-process: the login dialog's two GUI
// events go through the native library to the server, and the answers the dialog and the main
// scene act on come back on the bridge; the granted session is stored for the next run.
#include "GameMessages.h"
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Login.pb.h"
#include "game/AppLogic/MainScene/Login/GUIAppLoginDlg.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/Network/Tests/RoadFixture.h"
#include "tools/appserver-sim/SimScript.h"

#include <gtest/gtest.h>

namespace RoadTesting
{
namespace
{
template<class T>
struct LoginBridgeRecords
{
    explicit LoginBridgeRecords(int16_t id)
        : listener(BridgeTable(), id, [this](int16_t, std::shared_ptr<T> m) { got.push_back(m); })
    {
    }
    std::vector<std::shared_ptr<T>> got;
    TableListener<T> listener;
};

class LoginRoadTest : public RoadTest
{
protected:
    void Script(const std::string& text)
    {
        std::string error;
        bool applied = false;
        Face().WithServer([&](AppServerSim::AppServer& server)
                          { applied = AppServerSim::ApplyScript(text, server, error); });
        ASSERT_TRUE(applied) << error;
    }
    CppInterface::CppGuiEventHandler gui;
};
} // namespace

TEST_F(LoginRoadTest, ACodeRequestAndAHandLoginReachTheServerAndTheirAnswersTheBridge)
{
    Script(std::string("phone ") + kPhone + " " + kCode + " S-kept\nkeepsession " + kPhone + "\n");
    LoginBridgeRecords<CppMsg::CppMsgIntInfo> codes(102);
    LoginBridgeRecords<CppMsg::CppMsgStrInfo> results(101);
    Rig().StartConnect(Face().Port());
    // The key exchange answered: frames after it are signed with its time stamp.
    ASSERT_TRUE(RunUntil([&] { return Net().IsConnected() && !Rig().ServerIds().empty() && !Rig().LoginPhase(); }));

    gui.Handle(GUIAppLoginDlg::kGetCodeCtrl, GUIAppLoginDlg::kGuiEventType, {kPhone});
    ASSERT_TRUE(RunUntil([&] { return !codes.got.empty(); }));
    ASSERT_EQ(codes.got[0]->infos.size(), 1u);
    EXPECT_EQ(codes.got[0]->infos[0], 0) << "the code was sent";
    MsgReqHandLoginVeriCodeC2S request;
    ASSERT_TRUE(request.ParseFromString(ServerFrames(3).at(0).payload));
    EXPECT_EQ(request.phoneno(), kPhone);

    gui.Handle(GUIAppLoginDlg::kLoginCtrl, GUIAppLoginDlg::kGuiEventType, {kPhone, kCode});
    ASSERT_TRUE(RunUntil([&] { return !results.got.empty(); }));
    EXPECT_EQ(results.got[0]->infos, std::vector<std::string>{"success"});
    MsgHandLoginC2S login;
    ASSERT_TRUE(login.ParseFromString(ServerFrames(4).at(0).payload));
    EXPECT_EQ(login.vericode(), kCode);
    EXPECT_EQ(login.deviceinfo().sn(), LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->GetSn());
    EXPECT_EQ(Face().SignatureFailures(), 0);
    // The next run signs in with what this one stored.
    EXPECT_EQ(LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->GetSession(), "S-kept");
}

TEST_F(LoginRoadTest, AWrongCodeIsALoginFailureWithTheServersCode)
{
    Script(std::string("phone ") + kPhone + " " + kCode + "\n");
    LoginBridgeRecords<CppMsg::CppMsgStrInfo> results(101);
    Rig().StartConnect(Face().Port());
    // The key exchange answered: frames after it are signed with its time stamp.
    ASSERT_TRUE(RunUntil([&] { return Net().IsConnected() && !Rig().ServerIds().empty() && !Rig().LoginPhase(); }));
    gui.Handle(GUIAppLoginDlg::kLoginCtrl, GUIAppLoginDlg::kGuiEventType, {kPhone, "000000"});
    ASSERT_TRUE(RunUntil([&] { return !results.got.empty(); }));
    ASSERT_EQ(results.got[0]->infos.size(), 2u);
    // The code the app translates into its "wrong code" text, not the silent one of an expired
    // automatic login.
    EXPECT_EQ(results.got[0]->infos[0], "11");
    EXPECT_TRUE(LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->GetSession().empty());
}
} // namespace RoadTesting
