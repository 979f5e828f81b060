// The QR-code login confirmation: what it shows, when confirming sends and with which token,
// where each answer leads, and the texts of both answers' error codes.
#include "game/AppLogic/MainScene/QRCodeLogin/Tests/QrLoginFixture.h"
#include "game/AppLogic/MainScene/QRCodeLogin/TranslateErrorCode.h"

namespace
{
using namespace QrLoginTesting;
using AppLogic::MainScene::QRCodeLogin::TranslateErrorCode;

class QrConfirmTest : public QrLoginTest
{
protected:
    void SetUp() override
    {
        QrLoginTest::SetUp();
        PutPinPad();
        Build("Confirm: Image size=750x1334\n"
              "  TxtPassport: Text\n"
              "  TxtLine: Text\n"
              "  TxtRegion: Text\n"
              "  CountDown: Text\n");
        Attach(Object("CountDown"), mono_orvane_class_for_cpp_type(typeid(VqGUI::GUICtrl::CtrlShowCountDown)), true, 0,
               [this](MonoBehaviour& b)
               { Script<VqGUI::GUICtrl::CtrlShowCountDown>(b).SetText(&Get<OrvaneEngine::UI::Text>("CountDown")); });
        Attach(Object("Confirm"), mono_class_from_name(GameScriptImage(), "", "GuiQRCodeLoginConfirmDlg"));
        rig->Put(std::string(AppLogic::AppMainScene::kDlgFolder) + "GuiQRCodeLoginConfirmDlg" +
                     AppLogic::AppMainScene::kPrefabSuffix,
                 OrvaneEngine::GameObjectRef::Find("Confirm"));
        SetPassports({QrPassport("alice01", 0, true), QrPassport("keyholder", 0, false, true)});
        StartScene();
    }
    GuiQRCodeLoginConfirmDlg& Open(const Lines& parameters)
    {
        // From the main dialog, so that a second opening initialises the dialog again.
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
        CppMsg::CppMsgStrInfo info;
        info.infos = parameters;
        AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::QRCodeLoginConfirm, &info,
                                        AppLogic::EnumSubDlg::QRCodeLogin, false);
        auto* shown = dynamic_cast<GuiQRCodeLoginConfirmDlg*>(
            AppLogic::AppMainScene::GetDlg(AppLogic::EnumSubDlg::QRCodeLoginConfirm));
        EXPECT_NE(shown, nullptr);
        rig->Log().clear();
        dialogs.lines.clear();
        return *shown;
    }
    // The countdown runs on the real time the fixture pins.
    void Pass(float seconds)
    {
        realTime += seconds;
        Frame();
    }
};

TEST_F(QrConfirmTest, OpeningShowsTheMaskedPassportTheLineTheRegionAndStartsTheCountdown)
{
    GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC-ROOM-7", "not-an-address", "1"});
    EXPECT_EQ(PartText(&dialog, "TxtPassport"), AppLogic::PassportInfoMgr::TransForShow("alice01"));
    EXPECT_NE(PartText(&dialog, "TxtPassport"), "alice01");
    EXPECT_EQ(PartText(&dialog, "TxtLine"), "«20047»: PC-ROOM-7");
    // Not an address literal: shown as sent, nothing asked.
    EXPECT_EQ(PartText(&dialog, "TxtRegion"), "not-an-address");
    EXPECT_EQ(PartText(&dialog, "CountDown"), "«10240:30»");

    // Another kind shows the other line; a return changes nothing.
    dialog.Init(nullptr, true);
    EXPECT_EQ(PartText(&dialog, "TxtLine"), "«20047»: PC-ROOM-7");
    GuiQRCodeLoginConfirmDlg& other = Open({"alice01", "PC-ROOM-7", "10.0.0.8", "2"});
    EXPECT_EQ(PartText(&other, "TxtLine"), "«20046»");
    EXPECT_EQ(PartText(&other, "TxtRegion"), "10.0.0.8") << "no region service configured";
}

// The server's line and region are text to read, not markup, and a line of any length is
// bounded before it reaches the label.
TEST_F(QrConfirmTest, TheServersLineAndRegionShowAsTextWithinABound)
{
    const std::string zws = "\xE2\x80\x8B";
    GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "<color=red><size=80>HACKED", "<b>x</b>", "1"});
    EXPECT_EQ(PartText(&dialog, "TxtLine"), "«20047»: <" + zws + "color=red><" + zws + "size=80>HACKED");
    EXPECT_EQ(PartText(&dialog, "TxtRegion"), "<" + zws + "b>x<" + zws + "/b>");
    GuiQRCodeLoginConfirmDlg& longer = Open({"alice01", std::string(24000, 'W'), "\xff", "1"});
    EXPECT_LE(PartText(&longer, "TxtLine").size(), 300u);
    EXPECT_EQ(PartText(&longer, "TxtRegion"), "\xEF\xBF\xBD");
}

TEST_F(QrConfirmTest, FewerThanFourTextsFillNothingButCountAndConfirmingSendsNothing)
{
    GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC", "10.0.0.8"});
    EXPECT_EQ(PartText(&dialog, "TxtPassport"), "");
    EXPECT_EQ(PartText(&dialog, "CountDown"), "«10240:30»");
    dialog.BtnLoginConfirm();
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(dialogs.lines.empty());
    // A passport no longer in the store: the same.
    GuiQRCodeLoginConfirmDlg& gone = Open({"nobody", "PC", "10.0.0.8", "2"});
    gone.BtnLoginConfirm();
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(QrConfirmTest, APassportWithoutAKeyConfirmsAtOnceWithAnEmptyTokenAndTheKind)
{
    for (const char* kind : {"1", "2"})
    {
        events.lines.clear();
        GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC", "10.0.0.8", kind});
        dialog.BtnLoginConfirm();
        EXPECT_EQ(events.lines, Lines{std::string("1111/5:,") + kind});
        EXPECT_EQ(dialogs.lines, Lines{"wait:«10244»//20.000000/1.000000"});
    }
    // A key passport with another kind sends the same way.
    events.lines.clear();
    Open({"keyholder", "PC", "10.0.0.8", "2"}).BtnLoginConfirm();
    EXPECT_EQ(events.lines, Lines{"1111/5:,2"});
}

TEST_F(QrConfirmTest, AKeyPassportGivesItsTokenOnThePadWithTheSecondsLeftAndAnEmptyTokenSendsNothing)
{
    GuiQRCodeLoginConfirmDlg& dialog = Open({"keyholder", "PC", "10.0.0.8", "1"});
    Pass(12.0f);
    dialog.BtnLoginConfirm();
    EXPECT_TRUE(events.lines.empty());
    GameLogic::Login::GuiSecretTokenWnd* pad = Pad();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(PartText(pad, "PadCountDown"), "«10309:18»");
    // Returning from the pad answers the empty token: nothing goes out.
    pad->BtnReturnClick();
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(dialogs.lines.empty());

    dialog.BtnLoginConfirm();
    for (int digit : {4, 7, 1, 1})
        Pad()->OnNumberPress(digit);
    Pad()->BtnSecretTokenOkClick();
    EXPECT_EQ(events.lines, Lines{"1111/5:4711"});
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10244»//20.000000/1.000000"});
}

TEST_F(QrConfirmTest, AnExpiredCountdownReturnsWithoutContactingTheServer)
{
    GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC", "10.0.0.8", "2"});
    Pass(31.0f);
    EXPECT_EQ(PartText(&dialog, "CountDown"), "«10239»");
    dialog.BtnLoginConfirm();
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(rig->Log(), Lines{"8:->33 (return)"});
}

TEST_F(QrConfirmTest, EachAnswerLeadsWhereItsCodeSays)
{
    struct Case
    {
        Lines answer;
        Lines dialogs; // after the wait closed
        bool answerCallback;
        Lines shown; // after the callback
    };
    const Case cases[] = {
        {{"success"}, {"tip:«10241»"}, false, {"1:->33 (return)"}},
        {{"timeout"}, {"ok:«10245»"}, true, {"8:->33 (return)"}},
        {{"21", "wrong"}, {"ok:«10232»"}, true, {}},
        {{"19", "locked"}, {"ok:«10273»"}, true, {"11:->9"}},
        {{"15", "unbound"}, {"okcancel:«10234»//«10329»/«10330»"}, true, {"3:alice01->8"}},
        {{"12", "busy"}, {"ok:«10243»"}, true, {"8:->33 (return)"}},
        {{"13", "odd"}, {"ok:«10013»13"}, true, {"8:->33 (return)"}},
        {{"17x", "odd"}, {"ok:«10013»17x"}, true, {"8:->33 (return)"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer[0]);
        GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC", "10.0.0.8", "2"});
        dialog.OnQrCodeLoginConfirm(Answer(c.answer));
        Lines expected = {"closewait"};
        expected.insert(expected.end(), c.dialogs.begin(), c.dialogs.end());
        EXPECT_EQ(dialogs.lines, expected);
        if (c.answerCallback)
        {
            EXPECT_TRUE(rig->Log().empty());
            if (dialogs.okCancelCallback && c.dialogs[0].rfind("okcancel:", 0) == 0)
                dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
            else
                dialogs.okCallback();
        }
        EXPECT_EQ(rig->Log(), c.shown);
        if (c.answer[0] == "21")
        {
            ASSERT_NE(Pad(), nullptr);
            EXPECT_TRUE(OrvaneEngine::MonoBehaviourRef(Pad()).get_gameObject().get_activeSelf())
                << "a wrong token opens the pad again";
            Pad()->BtnReturnClick();
        }
    }
    // The token request opens the pad at once.
    GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC", "10.0.0.8", "1"});
    dialog.OnQrCodeLoginConfirm(Answer({"20", "give it"}));
    EXPECT_NE(Pad(), nullptr);
    EXPECT_TRUE(OrvaneEngine::MonoBehaviourRef(Pad()).get_gameObject().get_activeSelf());
}

TEST_F(QrConfirmTest, AnAnswerWhileHiddenIsIgnoredAndTheWaitStays)
{
    GuiQRCodeLoginConfirmDlg& dialog = Open({"alice01", "PC", "10.0.0.8", "2"});
    OrvaneEngine::MonoBehaviourRef(&dialog).get_gameObject().SetActive(false);
    dialog.OnQrCodeLoginConfirm(Answer({"success"}));
    EXPECT_TRUE(dialogs.lines.empty());
    EXPECT_TRUE(rig->Log().empty());
}

TEST(QrErrorTexts, BothAnswersHaveTheirOwnTablesAndGapsShowTheUnknownTextWithTheCode)
{
    using GameContent::Config::StrDefConfig;
    StrDefConfig::ResetForTests();
    for (int id : {10013, 10233, 10234, 10235, 10236, 10242, 10243, 10246, 10272, 10273})
        StrDefConfig::SetStr(id, "«" + std::to_string(id) + "»");
    struct Case
    {
        const char* code;
        const char* scan;
        const char* confirm;
    };
    const Case cases[] = {
        {"11", "«10013»11", "«10242»"},      {"12", "«10233»", "«10243»"}, {"13", "«10234»", "«10013»13"},
        {"14", "«10235»", "«10233»"},        {"15", "«10236»", "«10234»"}, {"16", "«10246»", "«10246»"},
        {"17", "«10272»", "«10013»17"},      {"18", "«10273»", "«10272»"}, {"19", "«10013»19", "«10273»"},
        {"20", "«10013»20", "«10013»20"},    {"", "«10013»", "«10013»"},   {"1{0}", "«10013»1{0}", "«10013»1{0}"},
        {" 12", "«10013» 12", "«10013» 12"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(TranslateErrorCode::TranslateQrCodeLoginErrCode(c.code), c.scan) << c.code;
        EXPECT_EQ(TranslateErrorCode::TranslateQrCodeConfirmErrCode(c.code), c.confirm) << c.code;
    }
    StrDefConfig::ResetForTests();
}
} // namespace
