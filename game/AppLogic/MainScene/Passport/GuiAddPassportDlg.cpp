#include "game/AppLogic/MainScene/Passport/GuiAddPassportDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/PassportOlvic/PassPortOlvicLogin.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/RawImage.h"

#include <cmath>

namespace AppLogic::MainScene::Passport
{
namespace
{
using AppLogic::Alive;
using Base::PassportOlvic::PassPortOlvicLogin;
using Base::PassportOlvic::ValidityType;
using OrvaneEngine::UI::InputField;
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;

constexpr const char* kAccountPart = "EdtAccount";
constexpr const char* kPasswordPart = "EdtPassword";
constexpr const char* kCheckCodePart = "EdtCheckCode";
constexpr const char* kCheckCodeRows[] = {"CheckCodeRow1", "CheckCodeRow2", "CheckCodeRow3"};

constexpr int kNoAccountText = 10061;
constexpr int kAlreadyBoundText = 10063;
constexpr int kNotReadyText = 10064;
constexpr int kLoginRefusedText = 10065;
constexpr int kBindRefusedText = 10067;
constexpr int kTakeOverQuestion = 10070;
constexpr int kInitWaitText = 10071;
constexpr int kLoginWaitText = 10072;
constexpr int kTakeOverConfirm = 10075;
constexpr int kTakeOverCancel = 10076;
constexpr int kTakeOverTitle = 10077;
constexpr int kTakeOverWaitText = 10079;
constexpr int kGenericFailureText = 10091;
constexpr int kCodeRequestRefusedText = 10095;
constexpr int kCheckCodeWaitText = 10267;
constexpr int kForgetPasswordTitle = 10316;
constexpr float kNotReadyTipSeconds = 6.0f;

void ShowOkText(const std::string& text)
{
    GuiCommonDlg::ShowOk(text, nullptr, std::string(), 0);
}
} // namespace

// ---- Life cycle ---------------------------------------------------------------------------

void GuiAddPassportDlg::Awake()
{
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kLoginResultId, StrInfoDelegate::Bind<&GuiAddPassportDlg::OnPassportLogin>(this));
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kCodeRequestResultId, StrInfoDelegate::Bind<&GuiAddPassportDlg::OnReqVeriCode>(this));
    m_Registered = true;
}

void GuiAddPassportDlg::ReleaseCheckCodeTexture()
{
    // The picture's texture is this dialog's own: off the raw image, then gone with the dialog.
    m_CheckCode.Release();
}

void GuiAddPassportDlg::OnDestroy()
{
    ReleaseCheckCodeTexture();
    if (!m_Registered)
        return;
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kLoginResultId, StrInfoDelegate::Bind<&GuiAddPassportDlg::OnPassportLogin>(this));
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(kCodeRequestResultId,
                                                        StrInfoDelegate::Bind<&GuiAddPassportDlg::OnReqVeriCode>(this));
    m_Registered = false;
}

void GuiAddPassportDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    if (InputField* account = AppLogic::ScreenParts(this).Get<InputField>(kAccountPart))
    {
        const bool rebind = info != nullptr && !info->infos.empty();
        m_RebindName = rebind ? info->infos[0] : std::string();
        account->set_text(rebind ? PassportInfoMgr::TransForShow(m_RebindName) : std::string());
        account->set_readOnly(rebind);
        account->set_interactable(!rebind);
    }
    SetFieldText(kPasswordPart, std::string());
    m_NextPending = false;
    m_RestartUsed = false;
    RefreshNext();
    DoInitLogin(true);
}

void GuiAddPassportDlg::Leave()
{
    // The password does not outlive the dialog.
    SetFieldText(kPasswordPart, std::string());
    m_Eye.Forget();
}

void GuiAddPassportDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    m_Eye.Frame(this);
    m_SiteCalls.Poll(AccountSite(),
                     [this](SiteCalls::Call call)
                     {
                         if (call == SiteCalls::kInit)
                             OnInitLoginFinish();
                         else if (call == SiteCalls::kLogin)
                             OnPassportLoginFinishOlvic();
                         else
                             OnReflashCheckCodeFinish();
                     });
}

// ---- Fields -------------------------------------------------------------------------------

std::string GuiAddPassportDlg::FieldText(const char* part) const
{
    auto* self = const_cast<GuiAddPassportDlg*>(this);
    const InputField* field = AppLogic::ScreenParts(self).Get<InputField>(part);
    return field != nullptr ? field->get_text() : std::string();
}

void GuiAddPassportDlg::SetFieldText(const char* part, const std::string& text)
{
    if (InputField* field = AppLogic::ScreenParts(this).Get<InputField>(part))
        field->set_text(text);
}

std::string GuiAddPassportDlg::CurrOperPassport() const
{
    return !m_RebindName.empty() ? m_RebindName : Trimmed(FieldText(kAccountPart));
}

bool GuiAddPassportDlg::IsCheckCodeShown() const
{
    auto* self = const_cast<GuiAddPassportDlg*>(this);
    const OrvaneEngine::GameObjectRef row = AppLogic::ScreenParts(self).Object(kCheckCodeRows[0]);
    return row && row.get_activeSelf();
}

unsigned GuiAddPassportDlg::InfoCheck() const
{
    if (CurrOperPassport().empty())
        return kNoAccountText;
    return PasswordAndCodeCheck(this, IsCheckCodeShown());
}

void GuiAddPassportDlg::RefreshNext()
{
    SetNextUsable(this, InfoCheck() == 0);
}

void GuiAddPassportDlg::ShowCheckCodePanel(bool show)
{
    for (const char* part : kCheckCodeRows)
        SetPartActive(AppLogic::ScreenParts(this).Object(part), show);
    SetPartActive(AppLogic::ScreenParts(this).Object("NoCheckCodeRow"), !show);
}

// ---- The account site ---------------------------------------------------------------------

void GuiAddPassportDlg::DoInitLogin(bool showWait)
{
    ShowCheckCodePanel(false);
    if (showWait)
        GuiCommonDlg::ShowWait(
            kInitWaitText, 0, [this](EnumCommonDlgResult) { OnInitLoginFail(); }, kWaitSeconds, kTimeoutTextSeconds);
    AccountSite().StartInitLoginThread();
    m_SiteCalls.Started(SiteCalls::kInit);
}

void GuiAddPassportDlg::OnInitLoginFinish()
{
    GuiCommonDlg::CloseWait(false);
    PassPortOlvicLogin& site = AccountSite();
    m_InitDone = site.LoginInitResult();
    if (m_InitDone)
    {
        ReflashCheckCodeImg();
        if (m_NextPending)
            Next();
        return;
    }
    m_NextPending = false;
    if (site.IsException())
    {
        OnInitLoginFail();
        return;
    }
    if (!IsBlankSiteResult(site.ResultMsg()))
    {
        ShowOkText(site.ResultMsg());
        return;
    }
    GuiCommonDlg::CloseOkCancel();
    ShowOkText(Str(kGenericFailureText));
    ReflashCheckCodeImg();
}

void GuiAddPassportDlg::BtnNextClick()
{
    m_RestartUsed = false;
    Next();
}

void GuiAddPassportDlg::Next()
{
    if (!Singleton<SMSCheckCodeMgr>::Get()->CanReqCheck())
    {
        m_NextPending = false;
        return;
    }
    if (!m_InitDone)
    {
        GuiCommonDlg::ShowTip(GameContent::Config::FormatStr(kNotReadyText, {std::string()}), kNotReadyTipSeconds);
        return;
    }
    if (const unsigned failed = InfoCheck(); failed != 0)
    {
        m_NextPending = false;
        ShowOkText(Str(static_cast<int>(failed)));
        return;
    }
    const std::string passport = CurrOperPassport();
    if (CppInterface::CppInfoGetter::CheckIsPassportExistAndValid(passport))
    {
        m_NextPending = false;
        ShowOkText(Str(kAlreadyBoundText));
        return;
    }
    m_NextPending = true;
    DoLogin(passport, FieldText(kPasswordPart), IsCheckCodeShown() ? FieldText(kCheckCodePart) : std::string());
}

void GuiAddPassportDlg::DoLogin(const std::string& account, const std::string& password, const std::string& checkCode)
{
    m_SiteCalls.Started(SiteCalls::kLogin);
    GuiCommonDlg::ShowWait(
        kLoginWaitText, 0, [this](EnumCommonDlgResult) { OnPassportOlvicLoginFail(); }, kWaitSeconds,
        kTimeoutTextSeconds);
    AccountSite().StartPassportLoginThread(account, password, checkCode, ValidityType::Validity);
}

void GuiAddPassportDlg::GenericSiteFailure()
{
    m_NextPending = false;
    GuiCommonDlg::CloseWait(false);
    GuiCommonDlg::CloseOkCancel();
    ShowOkText(Str(kGenericFailureText));
    ReflashCheckCodeImg();
}

void GuiAddPassportDlg::OnPassportLoginFinishOlvic()
{
    PassPortOlvicLogin& site = AccountSite();
    if (site.PassportLoginResult())
    {
        m_NextPending = false;
        GuiCommonDlg::ShowWait(kLoginWaitText, 0, nullptr, kWaitSeconds, kTimeoutTextSeconds);
        // The ticket goes to the native library only; it is never logged.
        SendGuiEvent(kCtrlNext, kGuiEventCall, {CurrOperPassport(), site.ResultMsg()});
        return;
    }
    const std::string& message = site.ResultMsg();
    if (IsBlankSiteResult(message))
    {
        GenericSiteFailure();
        return;
    }
    if (IsSiteRestart(message))
    {
        if (m_RestartUsed)
        {
            LogModule::Warn("add passport: the account site asked for a second fresh session within one attempt");
            GenericSiteFailure();
            return;
        }
        // A fresh session, then the pending Next signs in again by itself.
        m_RestartUsed = true;
        DoInitLogin(false);
        return;
    }
    m_NextPending = false;
    GuiCommonDlg::CloseWait(false);
    if (site.IsException())
    {
        OnPassportOlvicLoginFail();
        return;
    }
    GuiCommonDlg::CloseOkCancel();
    ShowOkText(GameContent::Config::FormatStr(kLoginRefusedText, {message}));
    ReflashCheckCodeImg();
}

// ---- Check code ---------------------------------------------------------------------------

void GuiAddPassportDlg::ReflashCheckCodeImg()
{
    if (!m_CheckCode.ShowSiteCode(
            this, AccountSite().checkCodeImageBytes(), "add passport", [this](bool show) { ShowCheckCodePanel(show); },
            [this] { RefreshNext(); }))
    {
        RefreshNext();
        ShowOkText(Str(kGenericFailureText));
    }
}

void GuiAddPassportDlg::BtnReflashCheckCode()
{
    GuiCommonDlg::ShowWait(
        kCheckCodeWaitText, 0, [this](EnumCommonDlgResult) { OnReflashCheckCodeFail(); }, kWaitSeconds,
        kTimeoutTextSeconds);
    AccountSite().StartGetCheckCodeThread();
    m_SiteCalls.Started(SiteCalls::kCheckCode);
}

void GuiAddPassportDlg::OnReflashCheckCodeFinish()
{
    GuiCommonDlg::CloseWait(false);
    EndCheckCodeRefresh({.showPicture = [this] { ReflashCheckCodeImg(); },
                         .freshSession = [this] { DoInitLogin(false); },
                         .failed = [this] { OnReflashCheckCodeFail(); },
                         .next = [this] { BtnNextClick(); }});
}

// ---- Transport failures -------------------------------------------------------------------

void GuiAddPassportDlg::OnInitLoginFail()
{
    ShowSiteFailure(
        SiteFailure::Init, [this] { DoInitLogin(true); }, [this] { BtnReturnClick(); });
}

void GuiAddPassportDlg::OnPassportOlvicLoginFail()
{
    ShowSiteFailure(
        SiteFailure::Login, [this] { BtnNextClick(); }, nullptr);
}

void GuiAddPassportDlg::OnReflashCheckCodeFail()
{
    ShowSiteFailure(
        SiteFailure::CheckCode, [this] { BtnReflashCheckCode(); }, nullptr);
}

// ---- Buttons ------------------------------------------------------------------------------

void GuiAddPassportDlg::BtnHidePasswordClick()
{
    m_Eye.Press(this);
}

void GuiAddPassportDlg::OnBtnForgetPassword()
{
    // The page is one of the web service's ("{web}/..."), as the settings' help page is.
    ZQ::ShowWeb(GameContent::Config::WithCommonConfigService(CommonText(kForgetPasswordKey)), Str(kForgetPasswordTitle),
                EnumSubDlgAppCommon::CloseToMain);
}

// ---- The application server's answers -----------------------------------------------------

void GuiAddPassportDlg::OnPassportLogin(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    GuiCommonDlg::CloseOkCancel();
    if (info == nullptr || info->infos.empty())
        return;
    const std::string& result = info->infos[0];
    if (result == "success")
        return; // the wait stays until the code request's answer
    GuiCommonDlg::CloseWait(false);
    if (result == "alreadybinding")
    {
        const std::string holder = info->infos.size() >= 2 ? info->infos[1] : result;
        GuiCommonDlg::ShowOkCancel(
            GameContent::Config::FormatStr(kTakeOverQuestion, {CurrOperPassport(), holder}),
            [this](EnumCommonDlgResult answer) { OnRebind(answer); }, Str(kTakeOverTitle), Str(kTakeOverConfirm),
            Str(kTakeOverCancel));
        return;
    }
    if (info->infos.size() < 2)
        return;
    const std::string reason =
        !info->infos[1].empty() ? info->infos[1] : PassportErrorCodeTranslate::TranslatePassportLoginErrorCode(result);
    ShowOkText(GameContent::Config::FormatStr(kBindRefusedText, {reason}));
}

void GuiAddPassportDlg::OnRebind(EnumCommonDlgResult result)
{
    if (result != EnumCommonDlgResult::Ok)
        return;
    SendGuiEvent(kCtrlRebind, kGuiEventCommand, {"rebind", CurrOperPassport()});
    ShowWait(kTakeOverWaitText);
}

void GuiAddPassportDlg::OnReqVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    if (!ActiveInHierarchy(this))
        return;
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        const std::string phone = info->infos.size() >= 2 ? info->infos[1] : std::string();
        ShowOkText(GameContent::Config::FormatStr(kCodeSentText, {phone}));
        Singleton<SMSCheckCodeMgr>::Get()->SaveLastReqTime(EnumOperType::BindVeriCode);
        CppMsg::CppMsgStrInfo open;
        open.infos = {CurrOperPassport(), phone};
        AppMainScene::ShowDlg(EnumSubDlg::AddPassportVeriCode, &open, EnumSubDlg::AddPassport, false);
        return;
    }
    ShowRefusal(info->infos, kCodeRequestRefusedText, &PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode);
}

MonoClass* GuiAddPassportDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Passport", "GuiAddPassportDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiAddPassportDlg>()
        .Method<&GuiAddPassportDlg::Awake>("Awake")
        .Method<&GuiAddPassportDlg::OnDestroy>("OnDestroy")
        .Method<&GuiAddPassportDlg::EdtPassportNameChange>("EdtPassportNameChange")
        .Method<&GuiAddPassportDlg::EdtPasswordChange>("EdtPasswordChange")
        .Method<&GuiAddPassportDlg::EdtCheckCodeChange>("EdtCheckCodeChange")
        .Method<&GuiAddPassportDlg::BtnNextClick>("BtnNextClick")
        .Method<&GuiAddPassportDlg::BtnHidePasswordClick>("BtnHidePasswordClick")
        .Method<&GuiAddPassportDlg::BtnReflashCheckCode>("BtnReflashCheckCode")
        .Method<&GuiAddPassportDlg::OnBtnForgetPassword>("OnBtnForgetPassword");
}
} // namespace AppLogic::MainScene::Passport
