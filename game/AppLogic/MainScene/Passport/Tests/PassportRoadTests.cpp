// The passport screens' GUI events through the native library to the simulated server
// in-process, and the answers the screens act on coming back on the bridge: a binding with the
// site's ticket and its SMS code, a take-over of a passport held elsewhere, and an unbinding
// that leaves the list one passport shorter.
#include "GameMessages.h"
#include "MsgPassport.pb.h"
#include "game/AppLogic/MainScene/Passport/GuiAddPassportDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiAddPassportVericodeDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportListDlg.h"
#include "game/AppLogic/MainScene/Passport/GuiPassportUnbind.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/Network/Tests/RoadFixture.h"

#include <gtest/gtest.h>

namespace RoadTesting
{
namespace
{
using namespace AppLogic::MainScene::Passport;
using Infos = std::vector<std::string>;

// Gathers each message of one bridge id in order of arrival. It hears only what comes after its
// construction, so a test makes it before sending the event. The callback holds this, so an object
// must stay where it was built.
template<class T>
struct Records
{
    explicit Records(int16_t id)
        : listener(BridgeTable(), id, [this](int16_t, std::shared_ptr<T> m) { got.push_back(m); })
    {
    }
    std::vector<std::shared_ptr<T>> got;
    // Declared after got on purpose: it is built later and destroyed first, so its callback never
    // reaches a vector that is gone.
    TableListener<T> listener;
};

// A record without a name yields an empty string instead of being dropped, so the result has one
// entry for each record.
std::vector<std::string> Names(const CppMsg::CppMsgPassportInfoList& list)
{
    std::vector<std::string> names;
    for (const auto& info : list.infos)
        names.push_back(info->passportName.value_or(std::string()));
    return names;
}

class PassportRoadTest : public RoadTest
{
protected:
    // The server is seeded and the list listener is in place before the login, so a list arriving
    // with the login would already be recorded. The seed gives the player the passport archer and
    // marks claimed as held under another phone, which the take-over test needs.
    void SetUp() override
    {
        RoadTest::SetUp();
        StoreLogin("S-road");
        Face().WithServer(
            [](AppServerSim::AppServer& server)
            {
                server.Accounts().AddPassport(kPhone, {"archer", 0, true});
                server.Accounts().SetTaken("claimed", "139****1111");
            });
        lists = std::make_unique<Records<CppMsg::CppMsgPassportInfoList>>(104);
        ASSERT_TRUE(ConnectAndLogin());
    }
    void TearDown() override
    {
        // Off the bridge before the rig takes the bridge away.
        lists.reset();
        RoadTest::TearDown();
    }
    // The native library's list after asking the server for it.
    std::vector<std::string> FreshList()
    {
        // Counting first makes the wait end on a list newer than the request, not on one that was
        // already there.
        const size_t before = lists->got.size();
        gui.Handle(GuiPassportListDlg::kCtrl, 7, {"ReqPassportInfo"});
        EXPECT_TRUE(RunUntil([&] { return lists->got.size() > before; }));
        // A failed wait does not stop the function, so an empty record is caught here before
        // back() is called on it.
        return lists->got.empty() ? std::vector<std::string>() : Names(*lists->got.back());
    }
    CppInterface::CppGuiEventHandler gui;
    std::unique_ptr<Records<CppMsg::CppMsgPassportInfoList>> lists;
};
} // namespace

TEST_F(PassportRoadTest, ABindingWithTheTicketAndItsCodeAddsThePassport)
{
    Records<CppMsg::CppMsgStrInfo> bind(GuiAddPassportDlg::kLoginResultId);
    Records<CppMsg::CppMsgStrInfo> code(GuiAddPassportDlg::kCodeRequestResultId);
    Records<CppMsg::CppMsgStrInfo> check(GuiAddPassportVericodeDlg::kCheckResultId);
    gui.Handle(GuiAddPassportDlg::kCtrlNext, 5, {"hero", "site-ticket"});
    // One event leads to two answers, the binding's and the code request's, so the wait covers
    // both without assuming which comes first.
    ASSERT_TRUE(RunUntil([&] { return !bind.got.empty() && !code.got.empty(); }));
    EXPECT_EQ(bind.got[0]->infos, Infos{"success"});
    EXPECT_EQ(code.got[0]->infos, (Infos{"success", "138****8000"}));
    MsgPassportLoginC2S sent;
    // Reads the frame that reached the server, to show that the ticket from the event went out
    // unchanged.
    ASSERT_TRUE(sent.ParseFromString(ServerFrames(15).at(0).payload));
    EXPECT_EQ(sent.loginresult(), "site-ticket");

    // A wrong code first: it is refused with 5, and the binding must stay open for the new code
    // and the right answer below.
    gui.Handle(GuiAddPassportVericodeDlg::kCtrlOk, 5, {"hero", "000000"});
    ASSERT_TRUE(RunUntil([&] { return !check.got.empty(); }));
    EXPECT_EQ(check.got[0]->infos.at(0), "5");
    gui.Handle(GuiAddPassportVericodeDlg::kCtrlGetCode, 5, {"hero"});
    // The repeated request answers on the same id as the first one, so it appears as a second
    // entry in code.
    ASSERT_TRUE(RunUntil([&] { return code.got.size() == 2; }));
    EXPECT_EQ(code.got[1]->infos.at(0), "success");
    gui.Handle(GuiAddPassportVericodeDlg::kCtrlOk, 5, {"hero", kCode});
    ASSERT_TRUE(RunUntil([&] { return check.got.size() == 2; }));
    EXPECT_EQ(check.got[1]->infos, Infos{"success"});
    EXPECT_EQ(FreshList(), (std::vector<std::string>{"archer", "hero"}));
}

TEST_F(PassportRoadTest, APassportHeldElsewhereIsAskedAboutAndTakenOver)
{
    Records<CppMsg::CppMsgStrInfo> bind(GuiAddPassportDlg::kLoginResultId);
    Records<CppMsg::CppMsgStrInfo> code(GuiAddPassportDlg::kCodeRequestResultId);
    gui.Handle(GuiAddPassportDlg::kCtrlNext, 5, {"claimed", "site-ticket"});
    ASSERT_TRUE(RunUntil([&] { return !bind.got.empty(); }));
    EXPECT_EQ(bind.got[0]->infos, (Infos{"alreadybinding", "139****1111"}));
    // Nothing has been sent by SMS yet: for a held passport the code waits until the take-over is
    // confirmed.
    EXPECT_TRUE(code.got.empty());
    gui.Handle(GuiAddPassportDlg::kCtrlRebind, 7, {"rebind", "claimed"});
    ASSERT_TRUE(RunUntil([&] { return bind.got.size() == 2 && !code.got.empty(); }));
    EXPECT_EQ(bind.got[1]->infos, Infos{"success"});
    // One such frame over the whole test, so the first attempt did not send a take-over along with
    // the login.
    EXPECT_EQ(ServerFrames(17).size(), 1u);
}

TEST_F(PassportRoadTest, AnUnbindingSendsACodeAndItsCheckRemovesThePassport)
{
    Records<CppMsg::CppMsgStrInfo> unbind(GuiPassportListDlg::kUnbindResultId);
    Records<CppMsg::CppMsgStrInfo> code(GuiPassportListDlg::kUnbindCodeResultId);
    Records<CppMsg::CppMsgStrInfo> check(GuiPassportUnbind::kCheckResultId);
    ASSERT_EQ(FreshList(), std::vector<std::string>{"archer"});
    // A name that is not in the list is refused with code 3, and the passport archer stays for the
    // real unbinding that follows.
    gui.Handle(GuiPassportListDlg::kCtrl, 7, {"UnBind", "nobody"});
    ASSERT_TRUE(RunUntil([&] { return !unbind.got.empty(); }));
    EXPECT_EQ(unbind.got[0]->infos.at(0), "3");
    gui.Handle(GuiPassportListDlg::kCtrl, 7, {"UnBind", "archer"});
    ASSERT_TRUE(RunUntil([&] { return unbind.got.size() == 2 && !code.got.empty(); }));
    EXPECT_EQ(unbind.got[1]->infos, Infos{"success"});
    EXPECT_EQ(code.got[0]->infos, (Infos{"success", "138****8000"}));
    // The unbinding dialog's new request is answered on the id the list dialog also listens to,
    // which is why a hidden list has to ignore it.
    gui.Handle(GuiPassportUnbind::kCtrlGetCode, 5, {"archer"});
    ASSERT_TRUE(RunUntil([&] { return code.got.size() == 2; }));
    // Taken before the code is sent, so the wait below needs a list that came after it.
    const size_t listsBefore = lists->got.size();
    gui.Handle(GuiPassportUnbind::kCtrlOk, 5, {"archer", kCode});
    ASSERT_TRUE(RunUntil([&] { return !check.got.empty() && lists->got.size() > listsBefore; }));
    EXPECT_EQ(check.got[0]->infos, Infos{"success"});
    // The server's removal notice already emptied the native library's list.
    EXPECT_TRUE(Names(*lists->got.back()).empty());
    // Asks the server again, so its own record is checked too. An empty result from a timeout
    // could not pass, because FreshList expects a new list to arrive.
    EXPECT_TRUE(FreshList().empty());
}
} // namespace RoadTesting
