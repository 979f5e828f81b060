// The passport login dialog alone under a test parent, against the simulated account site
// in-process: made from its prefab, the check-code rule that holds only while the panel shows,
// a refused login's fresh picture, and the callback's two results.
#include "GameMessages.h"
#include "Platform/Reachability/Reachability.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Testing/HangGuard.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/MainScene/Passport/Tests/PassportScreensFixture.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PassportOlvic/AccountSiteProtocol.h"
#include "game/Base/PassportOlvic/AcountOlvicReqHelper.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/Global/GameScripts.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "game/VqGUI/PassportLogin/GuiPassportLoginDlg.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/Text.h"
#include "tools/accountsite-sim/AccountSiteSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace
{
using VqGUI::PassportLogin::GuiPassportLoginDlg;
using Lines = std::vector<std::string>;

const char* const kPrefab = "Shelf: -inactive\n"
                            "  LoginPrefab: size=600x800\n"
                            "    Title: Text\n"
                            "    Body: LayoutElement size=600x600\n"
                            "      UpperPart: size=600x200\n"
                            "      CheckCodePanel: size=600x120\n"
                            "        CheckCodeImage: RawImage size=160x60\n"
                            "        EdtCheckCode: Image InputField size=200x60\n"
                            "          CheckCodeText: Text\n"
                            "      LowerPart: size=600x150\n"
                            "    CheckCodeCompanion: size=10x10\n"
                            "    EdtPassword: Image InputField size=400x60\n"
                            "      PasswordText: Text\n"
                            "    BtnEye: Image Button size=60x60\n"
                            "    EyeShownSprite: Image -inactive\n"
                            "    EyeHiddenSprite: Image -inactive\n"
                            "    BtnNext: Image Button size=300x80\n"
                            "    ErrorText: Text\n"
                            "Parent: size=750x1334\n";

class PassportLoginDlgTest : public PassportScreenTesting::PassportScreenTest
{
protected:
    void SetUp() override
    {
        PassportScreenTest::SetUp();
        if (mono_class_from_name(GameScriptImage(), "VqGUI.PassportLogin", "GuiPassportLoginDlg") == nullptr)
            GuiPassportLoginDlg::Register(GameScriptImage());
        site = std::make_unique<AccountSiteSim::AccountSite>();
        site->AddAccount({"player", "secret", false});
        namespace P = Base::PassportOlvic;
        GameContent::Config::SetCommonConfigStringForTests(P::kSiteUrlDebugKey, site->Url());
        GameContent::Config::SetCommonConfigStringForTests(P::kSiteUrlReleaseKey, site->Url());
        URLLoading::SetCertificateAuthorityFile(site->CertificateFile());
        P::AcountOlvicReqHelper::SetTimeoutsForTests(5, 10.0);
        Build(kPrefab);
        Get<OrvaneEngine::UI::InputField>("EdtPassword")
            .set_textComponent(&Get<OrvaneEngine::UI::Text>("PasswordText"));
        Get<OrvaneEngine::UI::InputField>("EdtCheckCode")
            .set_textComponent(&Get<OrvaneEngine::UI::Text>("CheckCodeText"));
        Attach(Object("LoginPrefab"),
               mono_class_from_name(GameScriptImage(), "VqGUI.PassportLogin", "GuiPassportLoginDlg"));
        const OrvaneEngine::GameObjectRef prefab(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&Object("LoginPrefab"))));
        AppLogic::SetDialogPrefabSourceForTests(
            [prefab](const std::string& path)
            { return path == GuiPassportLoginDlg::kPrefabPath ? prefab : OrvaneEngine::GameObjectRef(); });
        parent = OrvaneEngine::TransformRef(Rect("Parent"));
    }
    void TearDown() override
    {
        if (dialog != nullptr)
        {
            PumpUntil([this] { return !Busy(); });
            // See the add-passport tests: hidden before the host destroys it.
            OrvaneEngine::MonoBehaviourRef(dialog).get_gameObject().SetActive(false);
        }
        Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Release();
        AppLogic::SetDialogPrefabSourceForTests(nullptr);
        URLLoading::SetCertificateAuthorityFile("");
        Base::PassportOlvic::AcountOlvicReqHelper::SetTimeoutsForTests(0, 0);
        GameContent::Config::ResetCommonConfigStringsForTests();
        site.reset();
        PassportScreenTest::TearDown();
    }
    bool Busy() const
    {
        const auto& login = *Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get();
        return login.IsLoginInitThreadRunning() || login.IsPassportLoginThreadRunning() ||
               login.IsGetCheckCodeThreadRunning();
    }
    void PumpUntil(const std::function<bool()>& done)
    {
        HangGuard::StepUntil(done,
                             [this]
                             {
                                 dialog->Update();
                                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                             });
        dialog->Update();
        EXPECT_TRUE(done());
    }
    void Settle()
    {
        PumpUntil([this] { return !Busy(); });
    }
    OrvaneEngine::GameObjectRef Part(const char* name) const
    {
        return VqGUI::GUICtrl::FindNamedPart(
            OrvaneEngine::TransformRef(OrvaneEngine::MonoBehaviourRef(dialog).get_transform()), name);
    }
    OrvaneEngine::UI::InputField& Field(const char* name) const
    {
        return *Part(name).GetComponent<OrvaneEngine::UI::InputField>().GetWrapper();
    }
    std::string ErrorLine() const
    {
        const OrvaneEngine::GameObjectRef line = Part("ErrorText");
        return line.get_activeSelf() ? line.GetComponent<OrvaneEngine::UI::Text>().GetWrapper()->get_text()
                                     : std::string();
    }
    // Made once, then shown again for each passport.
    void ShowFor(const std::string& name)
    {
        if (dialog == nullptr)
            dialog = GuiPassportLoginDlg::AddDlg(parent);
        ASSERT_NE(dialog, nullptr);
        CppMsg::CppMsgPassportInfo passport;
        passport.passportName = name;
        dialog->Show(passport, [this](int result, const std::string& ticket)
                     { results.push_back(std::to_string(result) + ":" + ticket); });
        Settle();
    }

    std::unique_ptr<AccountSiteSim::AccountSite> site;
    OrvaneEngine::TransformRef parent;
    GuiPassportLoginDlg* dialog = nullptr;
    std::vector<std::string> results;
};

TEST_F(PassportLoginDlgTest, AddDlgCopiesThePrefabUnderTheParentAndFailsWithoutOne)
{
    ShowFor("player");
    const OrvaneEngine::GameObjectRef copy = OrvaneEngine::MonoBehaviourRef(dialog).get_gameObject();
    EXPECT_TRUE(copy.get_activeSelf());
    EXPECT_EQ(OrvaneEngine::TransformRef(copy.get_transform()).get_parent(), parent);
    EXPECT_EQ(TextOf(copy, "Title"), "«10318:" + AppLogic::PassportInfoMgr::TransForShow("player") + "»");
    AppLogic::SetDialogPrefabSourceForTests([](const std::string&) { return OrvaneEngine::GameObjectRef(); });
    EXPECT_EQ(GuiPassportLoginDlg::AddDlg(parent), nullptr);
}

TEST_F(PassportLoginDlgTest, AnEmptyCheckCodeBlocksOnlyWhileItsPanelShows)
{
    ShowFor("player");
    ASSERT_TRUE(dialog->IsInitOk());
    ASSERT_TRUE(dialog->IsCheckCodePanelShown()) << "the site sent a picture";
    EXPECT_TRUE(Part("CheckCodeCompanion").get_activeSelf());
    EXPECT_EQ(dialog->InfoCheck(), 10062);
    Field("EdtPassword").set_text("secret");
    dialog->EdtPasswordChange();
    EXPECT_EQ(dialog->InfoCheck(), 10262);
    EXPECT_FALSE(Usable(OrvaneEngine::MonoBehaviourRef(dialog).get_gameObject(), "BtnNext"));
    dialog->BtnNextClick();
    EXPECT_EQ(ErrorLine(), "«10262»");
    EXPECT_EQ(site->Requests().size(), 1u) << "nothing sent";
    // The body's height follows the panel: upper + panel + lower.
    const auto* body = Part("Body").GetComponent<OrvaneEngine::UI::LayoutElement>().GetWrapper();
    EXPECT_FLOAT_EQ(body->get_preferredHeight(), 200.0f + 120.0f + 150.0f);

    // A session without a picture: the empty code no longer blocks.
    site->SetSendImage(false);
    dialog->Show(CppMsg::CppMsgPassportInfo(), nullptr);
    Settle();
    EXPECT_FALSE(dialog->IsCheckCodePanelShown());
    EXPECT_FALSE(Part("CheckCodeCompanion").get_activeSelf());
    EXPECT_FLOAT_EQ(body->get_preferredHeight(), 200.0f + 150.0f);
    Field("EdtPassword").set_text("secret");
    EXPECT_EQ(dialog->InfoCheck(), 0);
}

TEST_F(PassportLoginDlgTest, APictureTooLargeToDecodeHidesThePanelAndSaysSo)
{
    site->SetSendOversizedImage(true);
    ShowFor("player");
    ASSERT_TRUE(dialog->IsInitOk());
    EXPECT_FALSE(dialog->IsCheckCodePanelShown());
    EXPECT_FALSE(Part("CheckCodeCompanion").get_activeSelf());
    EXPECT_EQ(ErrorLine(), "«10322»");
    const std::vector<std::string> warnings = LogLinesOfType(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("passport login: the check-code picture of"), std::string::npos) << warnings[0];
    // No code is asked for: the password is enough.
    Field("EdtPassword").set_text("secret");
    EXPECT_EQ(dialog->InfoCheck(), 0);
}

TEST_F(PassportLoginDlgTest, ARefusedLoginShowsTheSiteTextAndAFreshPicture)
{
    ShowFor("player");
    const std::string firstCode = site->CheckCode();
    Field("EdtPassword").set_text("wrong");
    Field("EdtCheckCode").set_text(firstCode);
    dialog->BtnNextClick();
    Settle();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ErrorLine().rfind("«10065:", 0), 0u) << ErrorLine();
    EXPECT_TRUE(dialog->IsCheckCodePanelShown());
    EXPECT_EQ(Field("EdtCheckCode").get_text(), "") << "emptied for the new picture";
    EXPECT_NE(site->CheckCode(), firstCode);
    auto* picture = Part("CheckCodeImage").GetComponent<OrvaneEngine::UI::RawImage>().GetWrapper();
    ASSERT_NE(picture->get_texture(), nullptr);
    EXPECT_EQ(dialog->AutoNext(), 0);
}

// ---- The refresh button ----

TEST_F(PassportLoginDlgTest, TheRefreshButtonShowsAFreshPictureAndClearsTheErrorLine)
{
    ShowFor("player");
    const std::string firstCode = site->CheckCode();
    Field("EdtCheckCode").set_text(firstCode);
    dialog->BtnNextClick();
    ASSERT_EQ(ErrorLine(), "«10062»") << "no password yet";
    dialog->BtnReflashCheckCode();
    Settle();
    EXPECT_EQ(site->Requests().size(), 2u) << "the initialisation and the refresh";
    EXPECT_NE(site->CheckCode(), firstCode);
    EXPECT_TRUE(dialog->IsCheckCodePanelShown());
    EXPECT_EQ(Field("EdtCheckCode").get_text(), "") << "emptied for the new picture";
    EXPECT_EQ(ErrorLine(), "") << "as an edit of the code hides it";
    EXPECT_TRUE(dialogs.lines.empty());
    // The sign-in goes out in the session the refresh answered in.
    Field("EdtPassword").set_text("secret");
    Field("EdtCheckCode").set_text(site->CheckCode());
    dialog->BtnNextClick();
    Settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("0:", 0), 0u) << results[0];
}

TEST_F(PassportLoginDlgTest, ARefusedRefreshAsksWithTheClientsWordsAndItsConfirmSignsIn)
{
    ShowFor("player");
    Field("EdtPassword").set_text("secret");
    Field("EdtCheckCode").set_text(site->CheckCode());
    site->SetFault(AccountSiteSim::Fault::ErrorText, 0, 0, "busy");
    dialog->BtnReflashCheckCode();
    Settle();
    EXPECT_EQ(dialogs.lines, Lines{"okcancel:«10263»//«10264»/«10265»"});
    EXPECT_EQ(site->Requests().size(), 2u) << "no fresh session";
    EXPECT_EQ(Field("EdtCheckCode").get_text(), site->CheckCode()) << "the code stays";
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    EXPECT_EQ(dialog->AutoNext(), 0);
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    EXPECT_EQ(dialog->AutoNext(), 1) << "the confirm runs Next";
    Settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].rfind("0:", 0), 0u) << results[0];
}

TEST_F(PassportLoginDlgTest, ARefreshEndingOnNothingReadableOrOnTheRestartAnswerOpensAFreshSession)
{
    site->AddAccount({"frozen", "secret", true});
    site->SetSendImage(false);
    struct Case
    {
        const char* what;
        const char* passport;
        bool signIn;
    };
    // A second restart answer in one sign-in is a failure that leaves the answer behind.
    for (const Case& c : {Case{"an empty answer", "player", false},
                          Case{"the restart answer left by a second one in a sign-in", "frozen", true}})
    {
        SCOPED_TRACE(c.what);
        ShowFor(c.passport);
        if (c.signIn)
        {
            Field("EdtPassword").set_text("secret");
            dialog->BtnNextClick();
            // Signed in, refused, a fresh session, signed in again, refused: the failure.
            PumpUntil([this] { return ErrorLine() == "«10322»" && !Busy(); });
            ASSERT_EQ(Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->ResultMsg(),
                      Base::PassportOlvic::kRestartMarker);
        }
        dialogs.lines.clear();
        const size_t sent = site->Requests().size();
        // A reply of its code alone: the refresh fails without a transport failure or a text.
        site->SetFault(AccountSiteSim::Fault::Cut, 2);
        dialog->BtnReflashCheckCode();
        // The refresh's end starts the fresh session: frames until that has ended too.
        PumpUntil([&] { return site->Requests().size() == sent + 2 && !Busy(); });
        EXPECT_TRUE(dialog->IsInitOk());
        EXPECT_TRUE(dialogs.lines.empty()) << "nothing asked";
    }
}

TEST_F(PassportLoginDlgTest, ARefreshThatCannotReachTheSiteAsksTheNetworkQuestionWhoseRetryRefreshesAgain)
{
    ShowFor("player");
    const std::string firstCode = site->CheckCode();
    // A refused refresh first: a transport failure keeps the client's last words.
    site->SetFault(AccountSiteSim::Fault::ErrorText, 0, 0, "busy");
    dialog->BtnReflashCheckCode();
    Settle();
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Cancel);
    dialogs.lines.clear();
    site->SetFault(AccountSiteSim::Fault::ServerError);
    dialog->BtnReflashCheckCode();
    Settle();
    EXPECT_TRUE(Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->IsException());
    EXPECT_EQ(dialogs.lines, Lines{"okcancel:«10263»//«10264»/«10265»"});
    dialogs.okCancelCallback(VqGUI::CommonDlg::EnumCommonDlgResult::Ok);
    Settle();
    EXPECT_EQ(site->Requests().size(), 4u) << "init, refused, failed, retried";
    EXPECT_NE(site->CheckCode(), firstCode) << "the retry's picture";
    EXPECT_EQ(ErrorLine(), "") << "no sign-in tried";
}

TEST_F(PassportLoginDlgTest, SuccessCallsBackWithTheTicketAndCancelWithNothing)
{
    ShowFor("player");
    Field("EdtPassword").set_text("secret");
    Field("EdtCheckCode").set_text(site->CheckCode());
    dialog->EdtCheckCodeChange();
    dialog->BtnNextClick();
    EXPECT_EQ(dialog->AutoNext(), 1);
    Settle();
    const std::string ticket = Singleton<Base::PassportOlvic::PassPortOlvicLogin>::Get()->ResultMsg();
    ASSERT_FALSE(ticket.empty());
    EXPECT_EQ(results, Lines{"0:" + ticket});
    EXPECT_FALSE(OrvaneEngine::MonoBehaviourRef(dialog).get_gameObject().get_activeSelf()) << "hidden";
    EXPECT_EQ(Field("EdtPassword").get_text(), "") << "the password left with the dialog";

    results.clear();
    CppMsg::CppMsgPassportInfo passport;
    passport.passportName = "player";
    dialog->Show(passport, [this](int result, const std::string& text)
                 { results.push_back(std::to_string(result) + ":" + text); });
    Settle();
    dialog->BtnCancelClick();
    EXPECT_EQ(results, Lines{"1:"});
    EXPECT_FALSE(OrvaneEngine::MonoBehaviourRef(dialog).get_gameObject().get_activeSelf());
}

TEST_F(PassportLoginDlgTest, TheEyeKeepsTheTypedPasswordAndClosingForgetsIt)
{
    ShowFor("player");
    PassportScreenTesting::ExpectPasswordEye(
        Field("EdtPassword"), [this] { dialog->BtnHidePasswordClick(); }, [this] { dialog->Update(); },
        [this] { dialog->Close(); });
}
} // namespace
