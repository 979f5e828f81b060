// The phone login dialog: its two checks and the marks and buttons they drive, the code request
// and its result with the throttle's countdown, the login, the error texts, and the hidden
// reveal of the log folder.
#include "GameMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Login/GUIAppLoginDlg.h"
#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/Tests/AccountScreenFixture.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

namespace
{
using AppLogic::MainScene::Login::LoginErrorCodeTranslate;
using Lines = std::vector<std::string>;

const char* const kLoginDialog = "Canvas: Canvas\n"
                                 "  Login: size=750x1334\n"
                                 "    EdtPhone: Image InputField size=400x60\n"
                                 "      PhoneText: Text\n"
                                 "    EdtCode: Image InputField size=300x60\n"
                                 "      CodeText: Text\n"
                                 "    BtnGetCode: Image Button size=200x60\n"
                                 "      BtnGetCodeText: Text\n"
                                 "    BtnLogin: Image Button size=300x80\n"
                                 "    CodeSent: Image\n"
                                 "    PhoneValid: Image\n"
                                 "    PhoneInvalid: Image\n"
                                 "    LogPath: Text\n";

class LoginScreenTest : public AccountScreenTesting::AccountScreenTest
{
protected:
    void SetUp() override
    {
        AccountScreenTest::SetUp();
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        GUIAppLoginDlg::Register(GameScriptImage());
        root = Window(kLoginDialog, "Login", mono_class_from_name(GameScriptImage(), "", "GUIAppLoginDlg"));
        dialog = root.GetComponent<GUIAppLoginDlg>().GetWrapper();
        ASSERT_NE(dialog, nullptr);
        Get<OrvaneEngine::UI::InputField>("EdtPhone").set_textComponent(&Get<OrvaneEngine::UI::Text>("PhoneText"));
        Get<OrvaneEngine::UI::InputField>("EdtCode").set_textComponent(&Get<OrvaneEngine::UI::Text>("CodeText"));
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        AccountScreenTest::TearDown();
    }
    void Type(const std::string& phone, const std::string& code)
    {
        Get<OrvaneEngine::UI::InputField>("EdtCode").set_text(code);
        Get<OrvaneEngine::UI::InputField>("EdtPhone").set_text(phone);
        dialog->EdtVeriCodeChange();
        dialog->EdtPhoneNoChange();
    }
    bool Usable(const char* button) { return Get<OrvaneEngine::UI::Button>(button).get_interactable(); }
    std::string Caption() { return TextOf(root, "BtnGetCodeText"); }
    static AppLogic::SMSCheckCodeMgr& Throttle() { return *Singleton<AppLogic::SMSCheckCodeMgr>::Get(); }

    InputManager* input = nullptr;
    OrvaneEngine::GameObjectRef root;
    GUIAppLoginDlg* dialog = nullptr;
};

TEST_F(LoginScreenTest, TheChecksDriveTheMarksAndButtons)
{
    struct Case
    {
        const char* phone;
        const char* code;
        unsigned phoneCheck;
        unsigned codeCheck;
        bool valid, invalid, getCode, login;
    };
    const Case cases[] = {
        {"", "", 10020, 10024, false, false, false, false},
        // One short: no judgement yet, and nothing may be sent.
        {"1380000000", "123456", 10021, 0, false, false, false, false},
        {"13800000000", "123456", 0, 0, true, false, true, true},
        {"13800000000", "12345", 0, 10025, true, false, true, false},
        {"13800000000", "12345a", 0, 10025, true, false, true, false},
        // Full length, wrong pattern.
        {"23800000000", "123456", 10021, 0, false, true, false, false},
        {"1380000000x", "123456", 10021, 0, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.phone) + "/" + c.code);
        Type(c.phone, c.code);
        EXPECT_EQ(dialog->PhoneNoCheck(), c.phoneCheck);
        EXPECT_EQ(dialog->VeriCodeCheck(), c.codeCheck);
        EXPECT_EQ(ActiveSelf(root, "PhoneValid"), c.valid);
        EXPECT_EQ(ActiveSelf(root, "PhoneInvalid"), c.invalid);
        EXPECT_EQ(Usable("BtnGetCode"), c.getCode);
        EXPECT_EQ(Usable("BtnLogin"), c.login);
        if (c.getCode)
            EXPECT_EQ(Caption(), "«10006»");
    }
    // The field takes no more than the configured length; the code field 16 characters.
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtPhone").get_characterLimit(), 11);
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtCode").get_characterLimit(), GUIAppLoginDlg::kCodeCharacterLimit);
}

TEST_F(LoginScreenTest, WithTheThrottleRunningAValidNumberCountsDownAndLoginWaits)
{
    Throttle().SaveLastReqTime(AppLogic::EnumOperType::LoginVeriCode);
    Base::TimeStamp::SetNowForTests(1750000015);
    Type("13800000000", "123456");
    EXPECT_TRUE(ActiveSelf(root, "PhoneValid"));
    EXPECT_EQ(Caption(), "«10005:45»");
    EXPECT_FALSE(Usable("BtnGetCode"));
    EXPECT_FALSE(Usable("BtnLogin")) << "until the code field changes again";
    dialog->EdtVeriCodeChange();
    EXPECT_TRUE(Usable("BtnLogin"));
    // Opening the dialog again counts from the time left, not the full interval.
    Base::TimeStamp::SetNowForTests(1750000040);
    dialog->Init(nullptr, false);
    EXPECT_EQ(Caption(), "«10005:20»");
}

TEST_F(LoginScreenTest, ACodeRequestGoesOutAndItsResultStartsTheCountdown)
{
    Type("13800000000", "");
    dialog->BtnGetVeriCodeClick();
    EXPECT_EQ(events.lines, Lines{"1002/5:13800000000"});
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10015»/«10012»/20.000000/1.000000"});
    EXPECT_FALSE(ActiveSelf(root, "CodeSent"));

    // An empty answer only closes the wait; an error shows its text and records nothing.
    dialogs.lines.clear();
    auto result = std::make_shared<CppMsg::CppMsgIntInfo>();
    dialog->OnReqVeriCodeResult(result);
    result->infos = {13};
    dialog->OnReqVeriCodeResult(result);
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "closewait", "ok:«10021»"}));
    EXPECT_TRUE(dialog->CanRequst());

    result->infos = {0};
    dialog->OnReqVeriCodeResult(result);
    EXPECT_TRUE(ActiveSelf(root, "CodeSent"));
    EXPECT_EQ(Throttle().LastRequest().kind, AppLogic::EnumOperType::LoginVeriCode);
    EXPECT_EQ(Caption(), "«10005:60»");
    EXPECT_FALSE(Usable("BtnGetCode"));
    // The caption counts on the real time since start-up.
    realTime += 59.5f;
    dialog->OnUpdate();
    EXPECT_EQ(Caption(), "«10005:0»");
    realTime += 0.5f;
    dialog->OnUpdate();
    EXPECT_EQ(Caption(), "«10006»");
    EXPECT_TRUE(Usable("BtnGetCode"));
    EXPECT_EQ(dialog->CountdownLength(), 0.0f);
}

TEST_F(LoginScreenTest, LoginSendsBothTextsOnlyWhenBothPass)
{
    Type("13800000000", "12x");
    dialog->BtnOkClick();
    Type("", "123456");
    dialog->BtnOkClick();
    EXPECT_TRUE(events.lines.empty());
    Type("13800000000", "123456");
    dialog->BtnOkClick();
    EXPECT_EQ(events.lines, Lines{"1003/5:13800000000,123456"});
    EXPECT_EQ(dialogs.lines, (Lines{"ok:«10025»", "ok:«10020»", "wait:«10002»/«10012»/20.000000/1.000000"}));
}

TEST_F(LoginScreenTest, OpeningTheDialogFillsTheStoredNumberAndEmptiesTheCode)
{
    SetPhoneAccount("13800000000");
    Get<OrvaneEngine::UI::InputField>("EdtCode").set_text("999999");
    dialog->Init(nullptr, false);
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtPhone").get_text(), "13800000000");
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtCode").get_text(), "");
    EXPECT_TRUE(Usable("BtnGetCode"));
    EXPECT_FALSE(Usable("BtnLogin"));
    EXPECT_FALSE(ActiveSelf(root, "CodeSent"));
}

TEST_F(LoginScreenTest, ErrorCodesGiveTheirTextsAndUnknownOnesAreLogged)
{
    const std::pair<int, const char*> requests[] = {{11, "«10022»"}, {12, "«10023»"},   {13, "«10021»"},
                                                    {14, "«10016»"}, {77, "«10013»77"}, {0, "«10013»0"}};
    for (const auto& [code, text] : requests)
        EXPECT_EQ(LoginErrorCodeTranslate::TranslateReqVeriCodeErrorCode(code), text) << code;
    const std::pair<const char*, const char*> logins[] = {
        {"11", "«10031»"}, {"12", "«10032»"}, {"13", "«10033»"}, {"40", "«10013»40"}, {"12 ", "«10013»12 "}};
    for (const auto& [code, text] : logins)
        EXPECT_EQ(LoginErrorCodeTranslate::TranslateLoginErrorCode(code), text) << code;
    const Lines warnings = LogLinesOfType(2);
    ASSERT_EQ(warnings.size(), 4u) << "77, 0, 40 and \"12 \"";
    EXPECT_NE(warnings[2].find("40"), std::string::npos);
}

TEST_F(LoginScreenTest, APatternThatDoesNotCompileFailsItsCheckWithOneErrorLine)
{
    SetCommon("PhoneNoPattern", 0, "^1[0-9{10}$");
    SetCommon("VeriCodePattern", 0, "(");
    Type("13800000000", "123456");
    EXPECT_EQ(dialog->PhoneNoCheck(), 10021u);
    EXPECT_EQ(dialog->VeriCodeCheck(), 10025u);
    EXPECT_EQ(dialog->VeriCodeCheck(), 10025u);
    EXPECT_EQ(LogLinesOfType(0).size(), 2u);
}

TEST_F(LoginScreenTest, FiveQuickTapsRevealTheLogFolderInADebugRunButFourDoNot)
{
    Singleton<AppLogic::AppManager>::Get()->SetIsDebug(true);
    dialog->Init(nullptr, false);
    EXPECT_FALSE(ActiveSelf(root, "LogPath"));
    const int kMouse0 = 323;
    auto tap = [&]
    {
        input->SetKeyState(kMouse0, true);
        input->SetKeyState(kMouse0, false);
        dialog->OnUpdate();
        input->InputEndFrame();
    };
    for (int i = 0; i < 4; ++i)
        tap();
    EXPECT_EQ(dialog->TapCount(), 4);
    EXPECT_FALSE(ActiveSelf(root, "LogPath"));
    tap();
    EXPECT_TRUE(ActiveSelf(root, "LogPath"));
    EXPECT_EQ(TextOf(root, "LogPath"), LogModule::GetLogPath());
}

TEST_F(LoginScreenTest, TheRevealNeedsADebugRunAndTapsWithinASecond)
{
    Singleton<AppLogic::AppManager>::Get()->SetIsDebug(false);
    const int kMouse0 = 323;
    for (int i = 0; i < 6; ++i)
    {
        input->SetKeyState(kMouse0, true);
        input->SetKeyState(kMouse0, false);
        dialog->OnUpdate();
        input->InputEndFrame();
    }
    EXPECT_EQ(dialog->TapCount(), 0) << "not a debug run";
    Singleton<AppLogic::AppManager>::Get()->SetIsDebug(true);
    // The host's frames are a quarter second: five frames between taps is more than a second.
    // (A tap at game time 0 would look like no tap yet, so the clock moves first.)
    Frames(2);
    for (int i = 0; i < 6; ++i)
    {
        input->SetKeyState(kMouse0, true);
        input->SetKeyState(kMouse0, false);
        dialog->OnUpdate();
        input->InputEndFrame();
        Frames(5);
    }
    EXPECT_EQ(dialog->TapCount(), 1);
    EXPECT_FALSE(ActiveSelf(root, "LogPath"));
}
} // namespace
