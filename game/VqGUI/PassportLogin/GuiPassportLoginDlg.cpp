#include "game/VqGUI/PassportLogin/GuiPassportLoginDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/GUICtrl/CtrlWaitLock.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/Text.h"

namespace VqGUI::PassportLogin
{
namespace
{
using AppLogic::SetPartActive;
using Base::PassportOlvic::PassPortOlvicLogin;
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using VqGUI::GUICtrl::CtrlWaitLock;
namespace Screens = AppLogic::MainScene::Passport;

constexpr const char* kPasswordPart = "EdtPassword";
constexpr const char* kCheckCodePart = "EdtCheckCode";
constexpr const char* kInitLock = "InitWaitLock";
constexpr const char* kLoginLock = "LoginWaitLock";
constexpr const char* kCheckCodeLock = "CheckCodeWaitLock";

constexpr int kNotReadyText = 10064;
constexpr int kLoginRefusedText = 10065;
constexpr int kInitWaitText = 10071;
constexpr int kTitleText = 10318;
constexpr int kGenericFailureText = 10322;
constexpr int kForgetPasswordPage = 6;
constexpr float kNotReadyTipSeconds = 6.0f;
constexpr float kLockSeconds = 20.0f;
constexpr float kLockTextSeconds = 1.0f;

float HeightOf(OrvaneEngine::MonoBehaviour* owner, const char* part)
{
    const OrvaneEngine::GameObjectRef found = AppLogic::ScreenParts(owner).Object(part);
    return found ? OrvaneEngine::RectTransformRef(found.get_transform()).get_rect().m_Height : 0.0f;
}
} // namespace

GuiPassportLoginDlg* GuiPassportLoginDlg::AddDlg(const OrvaneEngine::TransformRef& parent)
{
    const OrvaneEngine::GameObjectRef instance =
        AppLogic::InstantiateDialogPrefab(kPrefabPath, parent, "GuiPassportLoginDlg");
    if (!instance)
        return nullptr;
    instance.SetActive(true);
    GuiPassportLoginDlg* dialog = instance.GetComponent<GuiPassportLoginDlg>().GetWrapper();
    if (dialog == nullptr)
        LogModule::Warn("GuiPassportLoginDlg: the prefab {0} holds no login dialog", kPrefabPath);
    return dialog;
}

void GuiPassportLoginDlg::Show(const CppMsg::CppMsgPassportInfo& passport, ResultCallback callback)
{
    m_Passport = std::make_shared<CppMsg::CppMsgPassportInfo>();
    m_Passport->passportName = passport.passportName;
    m_Passport->state = passport.state;
    m_Passport->bIsCurrPassport = passport.bIsCurrPassport;
    m_Callback = std::move(callback);
    for (const char* lock : {kInitLock, kLoginLock, kCheckCodeLock})
        SetPartActive(AppLogic::ScreenParts(this).Object(lock), false);
    if (auto* title = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("Title"))
        title->set_text(
            GameContent::Config::FormatStr(kTitleText, {AppLogic::PassportInfoMgr::TransForShow(PassportName())}));
    SetFieldText(kPasswordPart, std::string());
    SetPartActive(AppLogic::ScreenParts(this).Object("ErrorText"), false);
    m_AutoNext = 0;
    m_RestartUsed = false;
    RefreshNext();
    DoInitLogin(true);
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(true);
}

void GuiPassportLoginDlg::Close()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

void GuiPassportLoginDlg::OnDestroy()
{
    // The picture's texture is this dialog's own: off the raw image, then gone with the dialog.
    m_CheckCode.Release();
}

void GuiPassportLoginDlg::OnDisable()
{
    // The password does not outlive the dialog.
    SetFieldText(kPasswordPart, std::string());
    m_Eye.Forget();
}

std::string GuiPassportLoginDlg::PassportName() const
{
    return m_Passport != nullptr ? m_Passport->passportName.value_or(std::string()) : std::string();
}

std::string GuiPassportLoginDlg::FieldText(const char* part)
{
    const auto* field = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::InputField>(part);
    return field != nullptr ? field->get_text() : std::string();
}

void GuiPassportLoginDlg::SetFieldText(const char* part, const std::string& text)
{
    if (auto* field = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::InputField>(part))
        field->set_text(text);
}

bool GuiPassportLoginDlg::IsCheckCodePanelShown()
{
    const OrvaneEngine::GameObjectRef panel = AppLogic::ScreenParts(this).Object("CheckCodePanel");
    return panel && panel.get_activeSelf();
}

int GuiPassportLoginDlg::InfoCheck()
{
    return static_cast<int>(Screens::PasswordAndCodeCheck(this, IsCheckCodePanelShown()));
}

void GuiPassportLoginDlg::RefreshNext()
{
    Screens::SetNextUsable(this, InfoCheck() == 0);
}

void GuiPassportLoginDlg::EdtPasswordChange()
{
    RefreshNext();
    SetPartActive(AppLogic::ScreenParts(this).Object("ErrorText"), false);
}

void GuiPassportLoginDlg::EdtCheckCodeChange()
{
    RefreshNext();
    SetPartActive(AppLogic::ScreenParts(this).Object("ErrorText"), false);
}

void GuiPassportLoginDlg::ShowError(const std::string& text)
{
    if (auto* error = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("ErrorText"))
        error->set_text(text);
    SetPartActive(AppLogic::ScreenParts(this).Object("ErrorText"), true);
}

void GuiPassportLoginDlg::CloseLock(const char* part)
{
    if (auto* lock = AppLogic::ScreenParts(this).Get<CtrlWaitLock>(part))
        lock->Close(false);
}

// ---- Per frame ----------------------------------------------------------------------------

void GuiPassportLoginDlg::Update()
{
    m_Eye.Frame(this);
    m_SiteCalls.Poll(Screens::AccountSite(),
                     [this](Screens::SiteCalls::Call call)
                     {
                         if (call == Screens::SiteCalls::kInit)
                             OnInitLoginFinish();
                         else if (call == Screens::SiteCalls::kLogin)
                             OnPassportLoginFinishOlvic();
                         else
                             OnReflashCheckCodeFinish();
                     });
}

// ---- The account site ---------------------------------------------------------------------

void GuiPassportLoginDlg::DoInitLogin(bool showWait)
{
    ShowCheckCodePanel(false);
    if (showWait)
        if (auto* lock = AppLogic::ScreenParts(this).Get<CtrlWaitLock>(kInitLock))
            lock->ShowMsg(
                kInitWaitText, 0, [this](EnumCommonDlgResult) { OnInitLoginFail(); }, kLockSeconds, kLockTextSeconds);
    Screens::SetNextUsable(this, false);
    Screens::AccountSite().StartInitLoginThread();
    m_SiteCalls.Started(Screens::SiteCalls::kInit);
}

void GuiPassportLoginDlg::OnInitLoginFinish()
{
    CloseLock(kInitLock);
    PassPortOlvicLogin& site = Screens::AccountSite();
    m_InitOk = site.LoginInitResult();
    if (m_InitOk)
    {
        ReflashCheckCodeImg();
        RefreshNext();
        if (m_AutoNext == 1)
            BtnNextClick();
        return;
    }
    if (site.IsException())
    {
        OnInitLoginFail();
        return;
    }
    if (Screens::IsBlankSiteResult(site.ResultMsg()))
    {
        GuiCommonDlg::CloseOkCancel();
        // The picture first: emptying its field hides the error line.
        ReflashCheckCodeImg();
        ShowError(Screens::Str(kGenericFailureText));
        return;
    }
    ShowError(site.ResultMsg());
}

void GuiPassportLoginDlg::BtnNextClick()
{
    if (!m_InitOk)
    {
        GuiCommonDlg::ShowTip(GameContent::Config::FormatStr(kNotReadyText, {std::string()}), kNotReadyTipSeconds);
        return;
    }
    if (const int failed = InfoCheck(); failed != 0)
    {
        ShowError(Screens::Str(failed));
        return;
    }
    // A press by the player, not the repeat after a fresh session.
    if (m_AutoNext == 0)
        m_RestartUsed = false;
    m_AutoNext = 1;
    DoLogin(PassportName(), FieldText(kPasswordPart),
            IsCheckCodePanelShown() ? FieldText(kCheckCodePart) : std::string());
}

void GuiPassportLoginDlg::DoLogin(const std::string& passport, const std::string& password, const std::string& code)
{
    m_SiteCalls.Started(Screens::SiteCalls::kLogin);
    if (auto* lock = AppLogic::ScreenParts(this).Get<CtrlWaitLock>(kLoginLock))
        lock->ShowMsg(
            std::string(), std::string(), [this](EnumCommonDlgResult) { OnPassportOlvicLoginFail(); }, kLockSeconds,
            kLockTextSeconds);
    Screens::AccountSite().StartPassportLoginThread(passport, password, code,
                                                    Base::PassportOlvic::ValidityType::Validity);
}

void GuiPassportLoginDlg::OnPassportLoginFinishOlvic()
{
    PassPortOlvicLogin& site = Screens::AccountSite();
    if (site.PassportLoginResult())
    {
        CloseLock(kLoginLock);
        m_AutoNext = 0;
        if (m_Callback)
            m_Callback(kResultSuccess, site.ResultMsg());
        Close();
        return;
    }
    const std::string& message = site.ResultMsg();
    const bool restart = Screens::IsSiteRestart(message);
    if (Screens::IsBlankSiteResult(message) || (restart && m_RestartUsed))
    {
        if (restart)
            LogModule::Warn("passport login: the account site asked for a second fresh session within one attempt");
        m_AutoNext = 0;
        CloseLock(kLoginLock);
        GuiCommonDlg::CloseOkCancel();
        ReflashCheckCodeImg();
        ShowError(Screens::Str(kGenericFailureText));
        return;
    }
    if (restart)
    {
        m_RestartUsed = true;
        DoInitLogin(false);
        return;
    }
    m_AutoNext = 0;
    CloseLock(kLoginLock);
    if (site.IsException())
    {
        OnPassportOlvicLoginFail();
        return;
    }
    GuiCommonDlg::CloseOkCancel();
    ReflashCheckCodeImg();
    ShowError(GameContent::Config::FormatStr(kLoginRefusedText, {message}));
}

// ---- Check code ---------------------------------------------------------------------------

void GuiPassportLoginDlg::ReflashCheckCodeImg()
{
    if (!m_CheckCode.ShowSiteCode(
            this, Screens::AccountSite().checkCodeImageBytes(), "passport login",
            [this](bool show) { ShowCheckCodePanel(show); }, [this] { EdtCheckCodeChange(); }))
    {
        RefreshNext();
        ShowError(Screens::Str(kGenericFailureText));
    }
}

void GuiPassportLoginDlg::ShowCheckCodePanel(bool show)
{
    const OrvaneEngine::GameObjectRef panel = AppLogic::ScreenParts(this).Object("CheckCodePanel");
    auto* body = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::LayoutElement>("Body");
    if (!panel || body == nullptr || !AppLogic::ScreenParts(this).Object("UpperPart") ||
        !AppLogic::ScreenParts(this).Object("LowerPart"))
        return;
    panel.SetActive(show);
    body->set_preferredHeight((show ? HeightOf(this, "CheckCodePanel") : 0.0f) + HeightOf(this, "UpperPart") +
                              HeightOf(this, "LowerPart"));
    SetPartActive(AppLogic::ScreenParts(this).Object("CheckCodeCompanion"), show);
}

void GuiPassportLoginDlg::BtnReflashCheckCode()
{
    if (auto* lock = AppLogic::ScreenParts(this).Get<CtrlWaitLock>(kCheckCodeLock))
        lock->ShowMsg(
            std::string(), std::string(), [this](EnumCommonDlgResult) { OnReflashCheckCodeFail(); }, kLockSeconds,
            kLockTextSeconds);
    Screens::AccountSite().StartGetCheckCodeThread();
    m_SiteCalls.Started(Screens::SiteCalls::kCheckCode);
}

void GuiPassportLoginDlg::OnReflashCheckCodeFinish()
{
    CloseLock(kCheckCodeLock);
    Screens::EndCheckCodeRefresh({.showPicture = [this] { ReflashCheckCodeImg(); },
                                  .freshSession = [this] { DoInitLogin(false); },
                                  .failed = [this] { OnReflashCheckCodeFail(); },
                                  .next = [this] { BtnNextClick(); }});
}

// ---- Transport failures -------------------------------------------------------------------

void GuiPassportLoginDlg::OnInitLoginFail()
{
    Close();
    Screens::ShowSiteFailure(
        Screens::SiteFailure::Init,
        [this]
        {
            OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(true);
            DoInitLogin(true);
        },
        [this] { BtnCancelClick(); });
}

void GuiPassportLoginDlg::OnPassportOlvicLoginFail()
{
    Screens::ShowSiteFailure(
        Screens::SiteFailure::Login, [this] { BtnNextClick(); }, nullptr);
}

void GuiPassportLoginDlg::OnReflashCheckCodeFail()
{
    Screens::ShowSiteFailure(
        Screens::SiteFailure::CheckCode, [this] { BtnReflashCheckCode(); }, nullptr);
}

// ---- Buttons ------------------------------------------------------------------------------

void GuiPassportLoginDlg::BtnCancelClick()
{
    m_AutoNext = 0;
    if (m_Callback)
        m_Callback(kResultCancel, std::string());
    Close();
}

void GuiPassportLoginDlg::BtnHidePasswordClick()
{
    m_Eye.Press(this);
}

void GuiPassportLoginDlg::OnBtnForgetPassword()
{
    ZQ::ShowInstructionDlg(kForgetPasswordPage);
}

MonoClass* GuiPassportLoginDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.PassportLogin", "GuiPassportLoginDlg")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiPassportLoginDlg>()
        .Method<&GuiPassportLoginDlg::Update>("Update")
        .Method<&GuiPassportLoginDlg::OnDisable>("OnDisable")
        .Method<&GuiPassportLoginDlg::OnDestroy>("OnDestroy")
        .Method<&GuiPassportLoginDlg::BtnNextClick>("BtnNextClick")
        .Method<&GuiPassportLoginDlg::BtnCancelClick>("BtnCancelClick")
        .Method<&GuiPassportLoginDlg::BtnHidePasswordClick>("BtnHidePasswordClick")
        .Method<&GuiPassportLoginDlg::BtnReflashCheckCode>("BtnReflashCheckCode")
        .Method<&GuiPassportLoginDlg::OnBtnForgetPassword>("OnBtnForgetPassword")
        .Method<&GuiPassportLoginDlg::EdtPasswordChange>("EdtPasswordChange")
        .Method<&GuiPassportLoginDlg::EdtCheckCodeChange>("EdtCheckCodeChange");
}
} // namespace VqGUI::PassportLogin
