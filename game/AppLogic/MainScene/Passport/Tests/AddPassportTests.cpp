// The add-passport dialog against the simulated account site in-process: the sign-in with its
// check code, the ticket handed on, the restart answer, the server's answers, rebinding, the
// network questions and the password's eye.
#include "LogicCpp/AppLogic/AppManager/PassportMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/PlatFormFunc.h"
#include "MsgPassport.pb.h"
#include "Platform/Reachability/Reachability.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/Passport/GuiAddPassportDlg.h"
#include "game/AppLogic/MainScene/Passport/Tests/PassportScreensFixture.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"
#include "tools/accountsite-sim/AccountSiteSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using AppLogic::MainScene::Passport::GuiAddPassportDlg;
using PassportScreenTesting::Answer;
using Lines = std::vector<std::string>;
using VqGUI::CommonDlg::EnumCommonDlgResult;
// The refresh's own wait.
const std::string kRefreshWait = "wait:«10267»//20.000000/1.000000";

const char* const kAddDialog = "Canvas: Canvas\n"
                               "  AddDlg: size=750x1334\n"
                               "    EdtAccount: Image InputField size=400x60\n"
                               "      AccountText: Text\n"
                               "    EdtPassword: Image InputField size=400x60\n"
                               "      PasswordText: Text\n"
                               "    BtnEye: Image Button size=60x60\n"
                               "    EyeShownSprite: Image -inactive\n"
                               "    EyeHiddenSprite: Image -inactive\n"
                               "    BtnNext: Image Button size=300x80\n"
                               "    CheckCodeRow1: size=400x60\n"
                               "      EdtCheckCode: Image InputField size=200x60\n"
                               "        CheckCodeText: Text\n"
                               "    CheckCodeRow2: size=400x60\n"
                               "      CheckCodeImage: RawImage size=160x60\n"
                               "    CheckCodeRow3: size=400x60\n"
                               "    NoCheckCodeRow: size=400x60\n";

std::vector<std::string>& OpenedUrls()
{
    static std::vector<std::string> urls;
    return urls;
}

class AddPassportTest : public PassportScreenTesting::PassportScreenTest
{
protected:
    void SetUp() override
    {
        PassportScreenTest::SetUp();
        input = ObjectTransferTesting::Produce<InputManager>();
        SetManagerPtrInContext(ManagerContext::kInputManager, input);
        site = std::make_unique<AccountSiteSim::AccountSite>();
        site->AddAccount({"player", "secret", false});
        site->AddAccount({"hero", "sword", false});
        site->AddAccount({"frozen", "secret", true});
        namespace P = Base::PassportOlvic;
        // The site's address and certificate as the run command gives them: trusted by this
        // client only (the process-wide trust stays the system's).
        GameContent::Config::SetCommonConfigStringForTests(P::kSiteUrlDebugKey, "https://127.0.0.1:1/unused");
        GameContent::Config::SetCommonConfigStringForTests(P::kSiteUrlReleaseKey, "https://127.0.0.1:1/unused");
        P::AcountOlvicReqHelper::SetSiteOverride(site->Url(), site->CertificateFile());
        P::AcountOlvicReqHelper::SetTimeoutsForTests(5, 10.0);
        OrvaneSetInternetReachability(2);
        LogicCpp::PlatformHooks hooks;
        hooks.canOpenURL = [](const char*) { return true; };
        hooks.openURL = [](const char* url) { OpenedUrls().push_back(url); };
        LogicCpp::PlatFormFunc::SetHooks(hooks);
        OpenedUrls().clear();
        root = Window(kAddDialog, "AddDlg",
                      mono_class_from_name(GameScriptImage(), "AppLogic.MainScene.Passport", "GuiAddPassportDlg"));
        dialog = root.GetComponent<GuiAddPassportDlg>().GetWrapper();
        ASSERT_NE(dialog, nullptr);
        for (const char* field : {"EdtAccount", "EdtPassword", "EdtCheckCode"})
        {
            const std::string text = std::string(field).substr(3) + "Text";
            Get<OrvaneEngine::UI::InputField>(field).set_textComponent(&Get<OrvaneEngine::UI::Text>(text));
        }
    }
    void TearDown() override
    {
        // No worker may outlive the site it talks to.
        PumpUntil([this] { return !Busy(); });
        // Through the engine's own destruction: the host's teardown deletes what is left without
        // it, which strands the script objects of a dialog still shown.
        OrvaneEngine::ObjectRefBase::DestroyImmediate(root);
        Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Release();
        LogicCpp::PlatFormFunc::SetHooks(LogicCpp::PlatformHooks());
        LogicCpp::Singleton<LogicCpp::PassportMgr>::Instance()->ClearInfo();
        OrvaneSetInternetReachability(-1);
        Base::PassportOlvic::AcountOlvicReqHelper::SetSiteOverride("", "");
        Base::PassportOlvic::AcountOlvicReqHelper::SetTimeoutsForTests(0, 0);
        GameContent::Config::ResetCommonConfigStringsForTests();
        site.reset();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        PassportScreenTest::TearDown();
    }
    bool Busy() const { return dialog->IsInitRunning() || dialog->IsLoginRunning() || dialog->IsCheckCodeRunning(); }
    // Frames until the condition holds (bounded: a hang fails instead of blocking).
    void PumpUntil(const std::function<bool()>& done)
    {
        HangGuard::StepUntil(done,
                             [&]
                             {
                                 dialog->OnUpdate();
                                 if (!done())
                                     std::this_thread::sleep_for(std::chrono::milliseconds(2));
                             });
        EXPECT_TRUE(done()) << "the dialog did not settle";
    }
    void Settle()
    {
        PumpUntil([this] { return !Busy(); });
    }
    void Type(const std::string& account, const std::string& password, const std::string& code)
    {
        Get<OrvaneEngine::UI::InputField>("EdtAccount").set_text(account);
        Get<OrvaneEngine::UI::InputField>("EdtPassword").set_text(password);
        Get<OrvaneEngine::UI::InputField>("EdtCheckCode").set_text(code);
        dialog->EdtPasswordChange();
    }
    void OpenReady(const CppMsg::CppMsgStrInfo* info = nullptr)
    {
        dialog->Init(info, false);
        Settle();
        dialogs.lines.clear();
        events.lines.clear();
    }
    // The GUI events with the ticket replaced, which tests must not print.
    Lines EventsWithoutTicket() const
    {
        Lines lines = events.lines;
        for (std::string& line : lines)
            if (line.rfind("1071/5:", 0) == 0)
                line = line.substr(0, line.find(',') + 1) + (line.size() > line.find(',') + 1 ? "<ticket>" : "");
        return lines;
    }

    InputManager* input = nullptr;
    std::unique_ptr<AccountSiteSim::AccountSite> site;
    OrvaneEngine::GameObjectRef root;
    GuiAddPassportDlg* dialog = nullptr;
};

TEST_F(AddPassportTest, NextBeforeTheSiteIsReadyShowsATipAndSendsNothing)
{
    dialog->Init(nullptr, false);
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10071»//20.000000/1.000000"});
    Type("player", "secret", "x");
    dialog->BtnNextClick();
    EXPECT_EQ(dialogs.lines.back(), "tip:«10064:»");
    Settle();
    EXPECT_EQ(site->Requests().size(), 1u) << "the initialisation only";
    EXPECT_TRUE(events.lines.empty());
    EXPECT_FALSE(dialog->IsLoginRunning());
    EXPECT_TRUE(dialog->IsInitDone());
    EXPECT_TRUE(dialog->IsCheckCodeShown()) << "the site sent a picture";
    EXPECT_FALSE(ActiveSelf(root, "NoCheckCodeRow"));
}

TEST_F(AddPassportTest, TheFieldChecksAndABoundPassportStopNextBeforeTheSite)
{
    OpenReady();
    struct Case
    {
        const char* account;
        const char* password;
        const char* code;
        const char* shown;
    };
    const Case cases[] = {
        {"  ", "secret", "1234", "ok:«10061»"},
        {"player", "", "1234", "ok:«10062»"},
        {"player", "secret", "", "ok:«10262»"},
    };
    for (const Case& c : cases)
    {
        Type(c.account, c.password, c.code);
        EXPECT_FALSE(Usable(root, "BtnNext"));
        dialogs.lines.clear();
        dialog->BtnNextClick();
        EXPECT_EQ(dialogs.lines, Lines{c.shown});
    }
    MsgPassportInfo known;
    known.set_passportname("player");
    known.set_state(MsgPassportInfo::PASSPORT_VALID);
    LogicCpp::Singleton<LogicCpp::PassportMgr>::Instance()->AddInfo(known);
    Type(" player ", "secret", site->CheckCode());
    EXPECT_TRUE(Usable(root, "BtnNext"));
    dialogs.lines.clear();
    dialog->BtnNextClick();
    EXPECT_EQ(dialogs.lines, Lines{"ok:«10063»"});
    EXPECT_FALSE(dialog->IsLoginRunning());
    EXPECT_EQ(site->Requests().size(), 1u);
}

TEST_F(AddPassportTest, ASignInHandsTheTicketOnAndTheCodeAnswerOpensTheCodeDialog)
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AddPassport, nullptr, AppLogic::EnumSubDlg::PassportList,
                                    false);
    OpenReady();
    Type(" player ", "secret", site->CheckCode());
    dialog->BtnNextClick();
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10072»//20.000000/1.000000"});
    Settle();
    EXPECT_EQ(EventsWithoutTicket(), Lines{"1071/5:player,<ticket>"});
    const std::string& ticket = Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->ResultMsg();
    EXPECT_FALSE(ticket.empty());
    EXPECT_EQ(events.lines[0], "1071/5:player," + ticket);
    EXPECT_EQ(dialogs.lines.back(), "wait:«10072»//20.000000/1.000000");
    for (const std::string& line : LogLinesOfType(3))
        EXPECT_EQ(line.find(ticket), std::string::npos) << "the ticket is never logged";

    // The server's bind answer keeps the wait; the code answer ends it.
    dialogs.lines.clear();
    dialog->OnPassportLogin(Answer({"success"}));
    EXPECT_EQ(dialogs.lines, Lines{"closeokcancel"});
    rig->Log().clear();
    dialog->OnReqVeriCode(Answer({"success", "138****0000"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closeokcancel", "closewait", "ok:«10066:138****0000»"}));
    EXPECT_EQ(Singleton<AppLogic::SMSCheckCodeMgr>::Get()->LastRequest().kind, AppLogic::EnumOperType::BindVeriCode);
    Lines opened = rig->Log();
    std::erase(opened, "3:leave");
    EXPECT_EQ(opened, Lines{"4:player,138****0000->3"});
}

TEST_F(AddPassportTest, APictureTooLargeToDecodeHidesTheCodeRowsAndSaysSo)
{
    site->SetSendOversizedImage(true);
    dialog->Init(nullptr, false);
    Settle();
    EXPECT_FALSE(dialog->IsCheckCodeShown());
    EXPECT_TRUE(ActiveSelf(root, "NoCheckCodeRow"));
    EXPECT_EQ(dialogs.lines.back(), "ok:«10091»");
    const Lines warnings = LogLinesOfType(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("add passport: the check-code picture of"), std::string::npos) << warnings[0];
    // No code is asked for: the account and the password are enough.
    Type("player", "secret", "");
    EXPECT_EQ(dialog->InfoCheck(), 0u);
}

// ---- The refresh button ----

TEST_F(AddPassportTest, TheRefreshButtonShowsAFreshPictureWhoseCodeTheSignInThenTakes)
{
    OpenReady();
    const std::string firstCode = site->CheckCode();
    Type("player", "secret", firstCode);
    dialog->BtnReflashCheckCode();
    EXPECT_TRUE(dialog->IsCheckCodeRunning());
    Settle();
    EXPECT_EQ(dialogs.lines, (Lines{kRefreshWait, "closewait"}));
    EXPECT_EQ(site->Requests().size(), 2u) << "the initialisation and the refresh";
    EXPECT_NE(site->CheckCode(), firstCode);
    EXPECT_TRUE(dialog->IsCheckCodeShown());
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtCheckCode").get_text(), "") << "emptied for the new picture";
    EXPECT_FALSE(Usable(root, "BtnNext")) << "the new code is still to be typed";
    // The sign-in goes out in the session the refresh answered in.
    Type("player", "secret", site->CheckCode());
    dialog->BtnNextClick();
    Settle();
    EXPECT_EQ(EventsWithoutTicket(), Lines{"1071/5:player,<ticket>"});
}

TEST_F(AddPassportTest, ARefusedRefreshAsksWithTheClientsWordsAndItsConfirmSignsIn)
{
    OpenReady();
    Type("player", "secret", site->CheckCode());
    site->SetFault(AccountSiteSim::Fault::ErrorText, 0, 0, "busy");
    dialog->BtnReflashCheckCode();
    Settle();
    EXPECT_EQ(dialogs.lines, (Lines{kRefreshWait, "closewait", "okcancel:«10263»//«10264»/«10265»"}));
    EXPECT_EQ(site->Requests().size(), 2u) << "no fresh session";
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtCheckCode").get_text(), site->CheckCode()) << "the code stays";
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    EXPECT_FALSE(dialog->IsLoginRunning());
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_TRUE(dialog->IsLoginRunning()) << "the confirm runs Next";
    Settle();
    EXPECT_EQ(EventsWithoutTicket(), Lines{"1071/5:player,<ticket>"});
}

TEST_F(AddPassportTest, ARefreshEndingOnNothingReadableOrOnTheRestartAnswerOpensAFreshSessionWithoutAWait)
{
    struct Case
    {
        const char* what;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"an empty answer", [] {}},
        {"the restart answer left by a second one in a sign-in",
         [this]
         {
             Type("frozen", "secret", "");
             dialog->BtnNextClick();
             Settle();
             ASSERT_EQ(Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->ResultMsg(),
                       Base::PassportOlvic::kRestartMarker);
         }},
    };
    site->SetSendImage(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OpenReady();
        c.before();
        dialogs.lines.clear();
        const size_t sent = site->Requests().size();
        // A reply of its code alone: the refresh fails without a transport failure or a text.
        site->SetFault(AccountSiteSim::Fault::Cut, 2);
        dialog->BtnReflashCheckCode();
        PumpUntil([this] { return !dialog->IsCheckCodeRunning(); });
        EXPECT_TRUE(dialog->IsInitRunning());
        EXPECT_EQ(dialogs.lines, (Lines{kRefreshWait, "closewait"}));
        Settle();
        EXPECT_EQ(site->Requests().size(), sent + 2) << "the refresh, then the fresh session";
        EXPECT_TRUE(dialog->IsInitDone());
        EXPECT_EQ(dialogs.lines, (Lines{kRefreshWait, "closewait", "closewait"})) << "no wait of its own";
    }
}

TEST_F(AddPassportTest, ARefreshThatCannotReachTheSiteAsksTheNetworkQuestionWhoseRetryRefreshesAgain)
{
    OpenReady();
    // A refused refresh first: a transport failure keeps the client's last words.
    site->SetFault(AccountSiteSim::Fault::ErrorText, 0, 0, "busy");
    dialog->BtnReflashCheckCode();
    Settle();
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    dialogs.lines.clear();
    site->SetFault(AccountSiteSim::Fault::ServerError);
    dialog->BtnReflashCheckCode();
    Settle();
    EXPECT_TRUE(Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->IsException());
    EXPECT_EQ(dialogs.lines, (Lines{kRefreshWait, "closewait", "okcancel:«10263»//«10264»/«10265»"}));
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_TRUE(dialog->IsCheckCodeRunning()) << "the retry refreshes, it does not sign in";
    EXPECT_FALSE(dialog->IsLoginRunning());
    Settle();
    EXPECT_EQ(site->Requests().size(), 4u) << "init, refused, failed, retried";
    EXPECT_EQ(Get<OrvaneEngine::UI::InputField>("EdtCheckCode").get_text(), "") << "the retry's picture";
}

TEST_F(AddPassportTest, TheRestartAnswerReinitialisesOnceAndSignsInAgainByItself)
{
    site->SetSendImage(false);
    OpenReady();
    Type("frozen", "secret", "");
    dialog->BtnNextClick();
    // The first login is answered with the restart status: a fresh session starts, no wait shown.
    PumpUntil([this] { return !dialog->IsLoginRunning() && dialog->IsInitRunning(); });
    EXPECT_EQ(dialogs.lines, Lines{"wait:«10072»//20.000000/1.000000"});
    site->AddAccount({"frozen", "secret", false});
    Settle();
    EXPECT_EQ(site->Requests().size(), 4u) << "init, login, init, login";
    EXPECT_EQ(EventsWithoutTicket(), Lines{"1071/5:frozen,<ticket>"});
}

TEST_F(AddPassportTest, ASecondRestartAnswerInOneAttemptIsAFailureThatWaitsForThePlayer)
{
    site->SetSendImage(false);
    OpenReady();
    EXPECT_FALSE(dialog->IsCheckCodeShown());
    EXPECT_TRUE(ActiveSelf(root, "NoCheckCodeRow"));
    Type("frozen", "secret", "");
    dialog->BtnNextClick();
    Settle();
    // init, login, init, login: one fresh session, then the generic failure.
    EXPECT_EQ(site->Requests().size(), 4u);
    EXPECT_EQ(dialogs.lines.back(), "ok:«10091»");
    EXPECT_FALSE(dialog->IsNextPending());
    EXPECT_TRUE(events.lines.empty());
    // The next press is a new attempt: login, its one fresh session, login.
    dialog->BtnNextClick();
    Settle();
    EXPECT_EQ(site->Requests().size(), 7u);
    EXPECT_EQ(dialogs.lines.back(), "ok:«10091»");
}

TEST_F(AddPassportTest, TheServerAnswersAndTakingThePassportOver)
{
    OpenReady();
    Type("player", "secret", "1");
    dialog->OnPassportLogin(Answer({"alreadybinding", "139****1111"}));
    EXPECT_EQ(dialogs.lines,
              (Lines{"closeokcancel", "closewait", "okcancel:«10070:player,139****1111»/«10077»/«10075»/«10076»"}));
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    EXPECT_TRUE(events.lines.empty());
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_EQ(events.lines, Lines{"1070/7:rebind,player"});
    EXPECT_EQ(dialogs.lines.back(), "wait:«10079»/«10012»/20.000000/1.000000");

    dialogs.lines.clear();
    dialog->OnPassportLogin(Answer({"alreadybinding"}));
    EXPECT_EQ(dialogs.lines.back(), "okcancel:«10070:player,alreadybinding»/«10077»/«10075»/«10076»");
    dialogs.lines.clear();
    dialog->OnPassportLogin(Answer({"9", "not today"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closeokcancel", "closewait", "ok:«10067:not today»"}));
    dialogs.lines.clear();
    dialog->OnReqVeriCode(Answer({"9", "no phone"}));
    EXPECT_EQ(dialogs.lines, (Lines{"closewait", "ok:«10095:no phone»"}));
    // Hidden, the code answer belongs to the code dialog.
    root.SetActive(false);
    dialogs.lines.clear();
    dialog->OnReqVeriCode(Answer({"success", "x"}));
    EXPECT_TRUE(dialogs.lines.empty());
}

TEST_F(AddPassportTest, ARebindShowsTheMaskedNameAndSignsInWithTheRealOne)
{
    CppMsg::CppMsgStrInfo info;
    info.infos = {"hero"};
    OpenReady(&info);
    const auto& account = Get<OrvaneEngine::UI::InputField>("EdtAccount");
    EXPECT_EQ(account.get_text(), AppLogic::PassportInfoMgr::TransForShow("hero"));
    EXPECT_NE(account.get_text(), "hero");
    EXPECT_FALSE(account.get_interactable());
    EXPECT_EQ(dialog->CurrOperPassport(), "hero");
    Get<OrvaneEngine::UI::InputField>("EdtPassword").set_text("sword");
    Get<OrvaneEngine::UI::InputField>("EdtCheckCode").set_text(site->CheckCode());
    dialog->BtnNextClick();
    Settle();
    EXPECT_EQ(EventsWithoutTicket(), Lines{"1071/5:hero,<ticket>"}) << "the site accepted the real name";
    // A new binding afterwards starts empty and editable.
    dialog->Init(nullptr, false);
    EXPECT_EQ(account.get_text(), "");
    EXPECT_TRUE(account.get_interactable());
    EXPECT_EQ(dialog->RebindName(), "");
}

TEST_F(AddPassportTest, WithoutANetworkTheSettingsOpenAndTheReachableQuestionFollows)
{
    Base::PassportOlvic::AcountOlvicReqHelper::SetSiteOverride("https://127.0.0.1:1/none", "");
    OrvaneSetInternetReachability(0);
    dialog->Init(nullptr, false);
    Settle();
    EXPECT_EQ(dialogs.lines.back(), "okcancel:«10252»//«10253»/«10254»");
    EXPECT_TRUE(OpenedUrls().empty());
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_EQ(OpenedUrls().size(), 1u) << "the system settings";
    EXPECT_EQ(dialogs.lines.back(), "okcancel:«10255»//«10256»/«10254»");
    // Its retry initialises again (with its wait).
    dialogs.okCancelCallback(EnumCommonDlgResult::Ok);
    EXPECT_TRUE(dialog->IsInitRunning());
    EXPECT_EQ(dialogs.lines.back(), "wait:«10071»//20.000000/1.000000");
    Settle();
    // Cancel leaves the dialog for the one it returns to.
    dialog->SetReturnToDlg(AppLogic::EnumSubDlg::PassportList, AppLogic::EnumSubDlgAppCommon::None);
    rig->Log().clear();
    dialogs.okCancelCallback(EnumCommonDlgResult::Cancel);
    ASSERT_EQ(rig->Log().size(), 1u);
    EXPECT_EQ(rig->Log()[0].rfind("2:", 0), 0u) << rig->Log()[0];
    EXPECT_NE(rig->Log()[0].find("(return)"), std::string::npos) << rig->Log()[0];
}

TEST_F(AddPassportTest, TheSitesCertificateIsTrustedForTheSiteOnly)
{
    // Without its own trust the simulated site's certificate is refused: a transport failure.
    Base::PassportOlvic::AcountOlvicReqHelper::SetSiteOverride(site->Url(), "");
    dialog->Init(nullptr, false);
    Settle();
    EXPECT_FALSE(dialog->IsInitDone());
    EXPECT_TRUE(Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->IsException());
    EXPECT_EQ(dialogs.lines.back(), "okcancel:«10255»//«10256»/«10254»");
    EXPECT_TRUE(site->Requests().empty());
}

TEST_F(AddPassportTest, TheEyeKeepsTheTypedPasswordAndLeavingEmptiesIt)
{
    OpenReady();
    auto& password = Get<OrvaneEngine::UI::InputField>("EdtPassword");
    PassportScreenTesting::ExpectPasswordEye(
        password, [this] { dialog->BtnHidePasswordClick(); }, [this] { dialog->OnUpdate(); },
        [this] { dialog->Leave(); });
    password.set_text("secret");
    dialog->Leave();
    EXPECT_EQ(password.get_text(), "");
}
} // namespace
