/*
 * Confirms an unbinding with the SMS code that was requested from the passport list. Init receives
 * the name and phone and starts a countdown at once; OnUpdate redraws it and frees the request
 * button at the end. The OK and request buttons send GUI events with the stored name, and the
 * replies arrive through the delegates registered in Awake. A successful check returns to the list
 * and marks the passport for another safety check.
 */
#include "game/AppLogic/MainScene/Passport/GuiPassportUnbind.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/Passport/PassportCodeParts.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace AppLogic::MainScene::Passport
{
namespace
{
using VqGUI::CommonDlg::GuiCommonDlg;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;

constexpr int kUnboundText = 10115;
constexpr int kUnbindCheckRefusedText = 10116;
constexpr int kUnbindRequestRefusedText = 10120;
constexpr float kUnboundTipSeconds = 1.0f;

} // namespace

// Both handlers are bound to this object, so OnDestroy has to take them off the bridge again
// before it goes away.
void GuiPassportUnbind::Awake()
{
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kCheckResultId, StrInfoDelegate::Bind<&GuiPassportUnbind::OnVericodeCheck>(this));
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kCodeRequestResultId, StrInfoDelegate::Bind<&GuiPassportUnbind::OnReqVeriCode>(this));
    m_Registered = true;
}

void GuiPassportUnbind::OnDestroy()
{
    // The flag is set at the end of Awake, so a dialog that was not awakened removes nothing.
    if (!m_Registered)
        return;
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kCheckResultId, StrInfoDelegate::Bind<&GuiPassportUnbind::OnVericodeCheck>(this));
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(kCodeRequestResultId,
                                                        StrInfoDelegate::Bind<&GuiPassportUnbind::OnReqVeriCode>(this));
    m_Registered = false;
}

// Expects the name and then the phone. With fewer than two entries, the values of the previous
// visit stay in place.
void GuiPassportUnbind::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    if (info != nullptr && info->infos.size() >= 2)
    {
        m_PassportName = info->infos[0];
        CodeParts::SetPhone(this, info->infos[1]);
    }
    CodeParts::SetCode(this, std::string());
    // A code was asked for just before this dialog opened.
    SetBtnGetVeriCode(false);
    // Set directly, since the code field has just been emptied and there is nothing to check yet.
    CodeParts::SetOkUsable(this, false);
}

// Returns 0 for a code that may be sent, otherwise the id of the text BtnOkClick shows. The cast
// is there because this method is const and the helper is given a non-const dialog.
unsigned GuiPassportUnbind::VeriCodeCheck() const
{
    return CodeCheck(CodeParts::Code(const_cast<GuiPassportUnbind*>(this)));
}

void GuiPassportUnbind::EdtVericodeChange()
{
    CodeParts::SetOkUsable(this, VeriCodeCheck() == 0);
}

// True frees the button; false disables it and starts a countdown of the full configured length.
// Unlike the binding dialog, this one does not ask the manager how much time is left.
void GuiPassportUnbind::SetBtnGetVeriCode(bool usable)
{
    if (usable)
    {
        CodeParts::SetGetCode(this, true, Str(kGetCodeText));
        return;
    }
    // A negative setting is raised to 0, which OnUpdate reads as no countdown running.
    m_CountdownLength = std::max(0, CommonNumber(GameContent::Config::CommonConfig::kUnbindCodeKey));
    m_CountdownStart = GuiCommonDlg::RealTime();
    CodeParts::SetGetCode(this, false, GameContent::Config::FormatStr(kCountdownText, {m_CountdownLength}));
}

void GuiPassportUnbind::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    if (m_CountdownLength == 0)
        return;
    // Whole seconds, so the label changes once a second. With a length of 60, 12.7 seconds elapsed
    // gives 12 and the label shows 48; the button is freed at 60.
    const int elapsed = static_cast<int>(GuiCommonDlg::RealTime() - m_CountdownStart);
    if (elapsed >= m_CountdownLength)
    {
        // SetBtnGetVeriCode(true) does not touch the length. Left at its old value, it would bring
        // OnUpdate back here on the next frame.
        m_CountdownLength = 0;
        SetBtnGetVeriCode(true);
        return;
    }
    CodeParts::SetGetCode(this, false, GameContent::Config::FormatStr(kCountdownText, {m_CountdownLength - elapsed}));
}

// The code is checked again on the click, so a faulty one is answered with its text and nothing is
// sent. The wait raised here is closed by OnVericodeCheck.
void GuiPassportUnbind::BtnOkClick()
{
    if (const unsigned failed = VeriCodeCheck(); failed != 0)
    {
        GuiCommonDlg::ShowOk(Str(static_cast<int>(failed)), nullptr, std::string(), 0);
        return;
    }
    ShowWait(kCheckWaitText);
    // The code goes to the native library only; it is never logged.
    SendGuiEvent(kCtrlOk, kGuiEventCall, {m_PassportName, CodeParts::Code(this)});
}

void GuiPassportUnbind::BtnGetVeriCodeClick()
{
    // Every SMS code of the device shares one throttle.
    if (!Singleton<SMSCheckCodeMgr>::Get()->CanReqCheck())
        return;
    // Raised only after the throttle has agreed, because a refused click sends nothing and no
    // reply would come to close the wait.
    ShowWait(kRequestWaitText);
    SendGuiEvent(kCtrlGetCode, kGuiEventCall, {m_PassportName});
    CodeParts::ShowHint(this, false);
}

void GuiPassportUnbind::OnVericodeCheck(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        GuiCommonDlg::ShowTip2(Str(kUnboundText), kUnboundTipSeconds);
        // Opened without info, so the list colours no row; the passport that was selected may be
        // the one just unbound.
        AppMainScene::ShowDlg(EnumSubDlg::PassportList, nullptr, EnumSubDlg::None, false);
        Singleton<AppSafetyCheck::PassportExamDataManager>::Get()->SetNeedChecKAgain(m_PassportName);
        return;
    }
    // The dialog stays open after a refusal, with the name and countdown unchanged, so the player
    // can correct the code.
    ShowRefusal(info->infos, kUnbindCheckRefusedText,
                &PassportErrorCodeTranslate::TranslateCheckUnBindVericodeErrorCode);
}

void GuiPassportUnbind::OnReqVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // The same test as in GuiPassportListDlg::OnReqUnBindVeriCode. The first code is answered by
    // the visible list, a repeated one by this dialog, and the hidden one leaves the reply and the
    // wait alone.
    if (!ActiveInHierarchy(this))
        return;
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        const std::string phone = info->infos.size() >= 2 ? info->infos[1] : std::string();
        // Stored under the same operation type as the list's first request, so both count alike
        // for the throttle.
        Singleton<SMSCheckCodeMgr>::Get()->SaveLastReqTime(EnumOperType::UnbindVeriCode);
        // A new code restarts the countdown from its full length.
        SetBtnGetVeriCode(false);
        CodeParts::ShowHint(this, true);
        GuiCommonDlg::ShowOk(GameContent::Config::FormatStr(kCodeSentText, {phone}), nullptr, std::string(), 0);
        return;
    }
    ShowRefusal(info->infos, kUnbindRequestRefusedText,
                &PassportErrorCodeTranslate::TranslateReqUnbindVericodeErrorCode);
}

// Lists the methods the managed side calls by name. The two reply handlers are absent because they
// are reached through the bridge delegates.
MonoClass* GuiPassportUnbind::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Passport", "GuiPassportUnbind")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiPassportUnbind>()
        .Method<&GuiPassportUnbind::Awake>("Awake")
        .Method<&GuiPassportUnbind::OnDestroy>("OnDestroy")
        .Method<&GuiPassportUnbind::EdtVericodeChange>("EdtVericodeChange")
        .Method<&GuiPassportUnbind::BtnOkClick>("BtnOkClick")
        .Method<&GuiPassportUnbind::BtnGetVeriCodeClick>("BtnGetVeriCodeClick");
}
} // namespace AppLogic::MainScene::Passport
