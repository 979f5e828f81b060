// The QR-code login's road against the simulated server in-process: the scan dialog's GUI event
// goes through the native library as an authorisation of the scanned code, the confirmation's
// as a confirmation with its token, and the server's answers come back on the bridge as the
// dialogs take them.
#include "GameMessages.h"
#include "MsgQrCode.pb.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginConfirmDlg.h"
#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginDlg.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/Network/Tests/RoadFixture.h"
#include "tools/appserver-sim/SimScript.h"

#include <gtest/gtest.h>

namespace RoadTesting
{
namespace
{
// Collects the string list of each message on one bridge id, in arrival order, so a test can wait
// on the count and then check an entry by index.
struct QrBridgeRecords
{
    // The callback captures this, so a record has to stay where it was built for as long as it
    // listens.
    explicit QrBridgeRecords(int16_t id)
        : listener(BridgeTable(), id,
                   [this](int16_t, std::shared_ptr<CppMsg::CppMsgStrInfo> m) { got.push_back(m->infos); })
    {
    }
    // Declared before the listener: members are destroyed in reverse order, so the list outlives
    // the callback that writes to it.
    std::vector<std::vector<std::string>> got;
    TableListener<CppMsg::CppMsgStrInfo> listener;
};

class QrLoginRoadTest : public RoadTest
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
    // Takes the client from no connection to a logged-in phone account. The phone has to be
    // scripted first, and the login event waits until the connection is up, server ids have
    // arrived and the login phase is over.
    void LogIn()
    {
        Script(std::string("phone ") + kPhone + " " + kCode + " S-qr\n");
        Rig().StartConnect(Face().Port());
        ASSERT_TRUE(RunUntil([&] { return Net().IsConnected() && !Rig().ServerIds().empty() && !Rig().LoginPhase(); }));
        // Listens before the event is sent, so the answer cannot arrive unrecorded.
        QrBridgeRecords login(101);
        gui.Handle(1003, 5, {kPhone, kCode});
        ASSERT_TRUE(RunUntil([&] { return !login.got.empty(); }));
        ASSERT_EQ(login.got[0], std::vector<std::string>{"success"});
    }
    void Scan(const std::string& passport, const std::string& code)
    {
        gui.Handle(GuiQRCodeLoginDlg::kLoginCtrl, GuiQRCodeLoginDlg::kLoginEventType, {"login", passport, code});
    }
    void Confirm(const std::vector<std::string>& texts)
    {
        gui.Handle(GuiQRCodeLoginConfirmDlg::kConfirmCtrl, GuiQRCodeLoginConfirmDlg::kConfirmEventType, texts);
    }
    CppInterface::CppGuiEventHandler gui;
};
} // namespace

// Scans an unknown code, then a scripted one, and confirms it, checking both the answers on the
// bridge and the fields the server received.
TEST_F(QrLoginRoadTest, AScannedCodeIsAuthorisedAndItsConfirmationLogsThePcClientIn)
{
    Script("qr pc-7f3a9c21 PC_room_7 10.1.2.3 2\n");
    LogIn();
    QrBridgeRecords scans(GuiQRCodeLoginDlg::kLoginAnswerId);
    QrBridgeRecords confirms(GuiQRCodeLoginConfirmDlg::kConfirmAnswerId);

    Scan("alice01", "pc-unknown");
    ASSERT_TRUE(RunUntil([&] { return scans.got.size() == 1; }));
    EXPECT_EQ(scans.got[0], std::vector<std::string>{"12"}) << "an unknown code: the server's code alone";

    Scan("alice01", "pc-7f3a9c21");
    ASSERT_TRUE(RunUntil([&] { return scans.got.size() == 2; }));
    // The script's underscores come back as spaces: PC_room_7 is shown as "PC room 7".
    EXPECT_EQ(scans.got[1], (std::vector<std::string>{"success", "PC room 7", "10.1.2.3", "2"}));
    MsgQrCodeAuthC2S request;
    // Index 1, because frame 0 of message 36 is the earlier scan of pc-unknown.
    ASSERT_TRUE(request.ParseFromString(ServerFrames(36).at(1).payload));
    EXPECT_EQ(request.passportname(), "alice01");
    EXPECT_EQ(request.qrcode(), "pc-7f3a9c21");

    // The first text travels as the confirm code and the second as the login type, here "" and 2.
    Confirm({"", "2"});
    ASSERT_TRUE(RunUntil([&] { return !confirms.got.empty(); }));
    EXPECT_EQ(confirms.got[0], std::vector<std::string>{"success"});
    MsgQrCodeLoginC2S confirm;
    ASSERT_TRUE(confirm.ParseFromString(ServerFrames(38).at(0).payload));
    EXPECT_EQ(confirm.confirmcode(), "");
    EXPECT_EQ(confirm.logintype(), 2);
}

// Walks one passport through token request, wrong token, right token and time-out. Both records
// live through the whole test, so the expected counts keep rising.
TEST_F(QrLoginRoadTest, AKeyPassportGivesItsTokenAndTheTimeOutCodeComesBackAsTimeout)
{
    Script("qr pc-1 PC 10.0.0.8 1\nqrkey keyholder 4711\n");
    LogIn();
    QrBridgeRecords scans(GuiQRCodeLoginDlg::kLoginAnswerId);
    QrBridgeRecords confirms(GuiQRCodeLoginConfirmDlg::kConfirmAnswerId);
    Scan("keyholder", "pc-1");
    ASSERT_TRUE(RunUntil([&] { return scans.got.size() == 1; }));
    Confirm({"", "1"});
    ASSERT_TRUE(RunUntil([&] { return confirms.got.size() == 1; }));
    // Stops the test before the next line would index an empty list.
    ASSERT_FALSE(confirms.got[0].empty());
    EXPECT_EQ(confirms.got[0][0], GuiQRCodeLoginConfirmDlg::kTokenRequestCode);
    Confirm({"0000"});
    ASSERT_TRUE(RunUntil([&] { return confirms.got.size() == 2; }));
    EXPECT_EQ(confirms.got[1][0], GuiQRCodeLoginConfirmDlg::kTokenErrorCode);
    // The right token is accepted straight after the wrong one, with no new scan between them.
    Confirm({"4711"});
    ASSERT_TRUE(RunUntil([&] { return confirms.got.size() == 3; }));
    EXPECT_EQ(confirms.got[2], std::vector<std::string>{"success"});

    // From here the server answers a confirmation with 17, which reaches the dialog as the word
    // "timeout", not as the number.
    Script("qrconfirm 17\n");
    Scan("keyholder", "pc-1");
    ASSERT_TRUE(RunUntil([&] { return scans.got.size() == 2; }));
    Confirm({"4711"});
    ASSERT_TRUE(RunUntil([&] { return confirms.got.size() == 4; }));
    EXPECT_EQ(confirms.got[3], std::vector<std::string>{"timeout"});
}
} // namespace RoadTesting
