/*
 * Takes an SMS code for the passport named in m_PassportName and sends it to the native side for
 * checking. Clicks send GUI events and raise a wait; the replies come back through the two bridge
 * delegates registered in Awake, as string lists whose first entry is "success" or an error. Init
 * must run first, since it supplies the name that both requests carry. The countdown on the
 * request button starts from the time left in SMSCheckCodeMgr and is redrawn by OnUpdate.
 */
#include "game/AppLogic/MainScene/Passport/GuiAddPassportVericodeDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/Passport/PassportCodeParts.h"
#include "game/AppLogic/MainScene/Passport/PassportScreens.h"
#include "game/AppLogic/PassportErrorCodeTranslate.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

#include <cmath>

namespace AppLogic::MainScene::Passport
{
namespace
{
using VqGUI::CommonDlg::GuiCommonDlg;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;

constexpr int kBindDoneText = 10087;
constexpr int kBindCheckRefusedText = 10088;
constexpr int kBindRequestRefusedText = 10095;
constexpr int kChangePhonePage = 7;
// Time left below this counts as none, both when the button is set and when OnUpdate decides
// whether a countdown is running.
constexpr float kCountdownEpsilon = 0.00001f;
constexpr float kBindDoneTipSeconds = 1.0f;

} // namespace

void GuiAddPassportVericodeDlg::Awake()
{
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kCheckResultId, StrInfoDelegate::Bind<&GuiAddPassportVericodeDlg::OnVericodeCheck>(this));
    BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kCodeRequestResultId, StrInfoDelegate::Bind<&GuiAddPassportVericodeDlg::OnReqVeriCode>(this));
    m_Registered = true;
}

void GuiAddPassportVericodeDlg::OnDestroy()
{
    // Without a preceding Awake there is nothing to remove; clearing the flag at the end also
    // makes a second call harmless.
    if (!m_Registered)
        return;
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kCheckResultId, StrInfoDelegate::Bind<&GuiAddPassportVericodeDlg::OnVericodeCheck>(this));
    BridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kCodeRequestResultId, StrInfoDelegate::Bind<&GuiAddPassportVericodeDlg::OnReqVeriCode>(this));
    m_Registered = false;
}

// With fewer than two entries, or without a phone field, the earlier passport name stays. The code
// is cleared before EdtVericodeChange, so the OK button is judged on the empty field and not on a
// code left from the last visit.
void GuiAddPassportVericodeDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    if (CodeParts::HasPhoneField(this) && info != nullptr && info->infos.size() >= 2)
    {
        m_PassportName = info->infos[0];
        CodeParts::SetPhone(this, info->infos[1]);
    }
    CodeParts::SetCode(this, std::string());
    EdtVericodeChange();
    SetBtnGetVeriCode();
}

std::string GuiAddPassportVericodeDlg::Code() const
{
    return CodeParts::Code(const_cast<GuiAddPassportVericodeDlg*>(this));
}

// Returns 0 when the code may be sent, otherwise the id of the text that tells the player what is
// wrong. A layout without a code field also yields 0.
unsigned GuiAddPassportVericodeDlg::VeriCodeCheck() const
{
    if (!CodeParts::HasCodeField(const_cast<GuiAddPassportVericodeDlg*>(this)))
        return 0;
    return CodeCheck(Code());
}

void GuiAddPassportVericodeDlg::EdtVericodeChange()
{
    CodeParts::SetOkUsable(this, VeriCodeCheck() == 0);
}

// Reopening the dialog does not restart the wait: the length comes from the manager's time left.
// With 42.7 seconds left the button is disabled and labelled with 42.
void GuiAddPassportVericodeDlg::SetBtnGetVeriCode()
{
    const float left = Singleton<SMSCheckCodeMgr>::Get()->GetLeaveTime();
    if (left < kCountdownEpsilon)
    {
        CodeParts::SetGetCode(this, true, Str(kGetCodeText));
        return;
    }
    m_CountdownLength = left;
    m_CountdownStart = GuiCommonDlg::RealTime();
    CodeParts::SetGetCode(this, false, GameContent::Config::FormatStr(kCountdownText, {static_cast<int>(left)}));
}

void GuiAddPassportVericodeDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    if (m_CountdownLength <= kCountdownEpsilon)
        return;
    const float elapsed = GuiCommonDlg::RealTime() - m_CountdownStart;
    // Elapsed time is cut to whole seconds before the comparison. A length of 42.7 therefore runs
    // until 43.0 seconds have passed, and the label reads 0 for the last moments.
    if (static_cast<float>(static_cast<int>(elapsed)) >= m_CountdownLength)
    {
        // Zeroed first because SetBtnGetVeriCode leaves the length alone when no time is left; the
        // old value would bring OnUpdate back here on the next frame. If the manager still reports
        // time, a new countdown starts.
        m_CountdownLength = 0.0f;
        SetBtnGetVeriCode();
        return;
    }
    CodeParts::SetGetCode(
        this, false, GameContent::Config::FormatStr(kCountdownText, {static_cast<int>(m_CountdownLength - elapsed)}));
}

void GuiAddPassportVericodeDlg::BtnOkClick()
{
    // Checked again on the click, so sending does not rely on the button's state. The nonzero
    // result is itself the text id to show.
    if (const unsigned failed = VeriCodeCheck(); failed != 0)
    {
        GuiCommonDlg::ShowOk(Str(static_cast<int>(failed)), nullptr, std::string(), 0);
        return;
    }
    // The code goes to the native library only; it is never logged.
    SendGuiEvent(kCtrlOk, kGuiEventCall, {m_PassportName, Code()});
    ShowWait(kCheckWaitText);
}

void GuiAddPassportVericodeDlg::BtnGetVeriCodeClick()
{
    SendGuiEvent(kCtrlGetCode, kGuiEventCall, {m_PassportName});
    ShowWait(kRequestWaitText);
    // The hint stays hidden until OnReqVeriCode reports that a new code was sent.
    CodeParts::ShowHint(this, false);
}

void GuiAddPassportVericodeDlg::OnBtnChangePhoneNumber()
{
    ZQ::ShowInstructionDlg(kChangePhonePage);
}

void GuiAddPassportVericodeDlg::OnVericodeCheck(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // The wait is closed before the reply is examined, so an empty reply does not leave it on
    // screen.
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        GuiCommonDlg::ShowTip2(Str(kBindDoneText), kBindDoneTipSeconds);
        OnVericodeCheckSuccess();
        return;
    }
    ShowRefusal(info->infos, kBindCheckRefusedText, &PassportErrorCodeTranslate::TranslateVeriCodeCheckErrorCode);
}

void GuiAddPassportVericodeDlg::OnVericodeCheckSuccess()
{
    // Recorded before the early return below, so it holds even when there is no screen to go back
    // to.
    Singleton<PassportInfoMgr>::Get()->SetHavePassportInfoOnServer(true);
    const AppMainScene* scene = AppMainScene::Instance();
    const GUIBaseWindow* addDialog = scene != nullptr ? scene->GetSubDlg(EnumSubDlg::AddPassport) : nullptr;
    const EnumSubDlg origin = addDialog != nullptr ? addDialog->get_SubDlgReturnTo() : EnumSubDlg::None;
    if (origin == EnumSubDlg::None)
        return;
    // GuiPassportListDlg::Init reads this pair: the keyword first, then the name of the row to
    // colour.
    CppMsg::CppMsgStrInfo open;
    open.infos = {kSelectKeyword, m_PassportName};
    AppMainScene::ShowDlg(origin, &open, EnumSubDlg::None, false);
}

void GuiAddPassportVericodeDlg::OnReqVeriCode(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // A hidden dialog leaves the reply alone, and the wait with it.
    if (!ActiveInHierarchy(this))
        return;
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    if (info->infos[0] == "success")
    {
        const std::string phone = info->infos.size() >= 2 ? info->infos[1] : std::string();
        GuiCommonDlg::ShowOk(GameContent::Config::FormatStr(kCodeSentText, {phone}), nullptr, std::string(), 0);
        // Saved before the button is set, because SetBtnGetVeriCode takes its countdown from the
        // same manager.
        Singleton<SMSCheckCodeMgr>::Get()->SaveLastReqTime(EnumOperType::BindVeriCode);
        SetBtnGetVeriCode();
        CodeParts::ShowHint(this, true);
        return;
    }
    ShowRefusal(info->infos, kBindRequestRefusedText, &PassportErrorCodeTranslate::TranslateReqVeriCodeErrorCode);
}

// Binds the methods under string names, so renaming a C++ method does not change the registered
// one. Init and OnUpdate are not listed, being overrides of GUIBaseWindow.
MonoClass* GuiAddPassportVericodeDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Passport", "GuiAddPassportVericodeDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiAddPassportVericodeDlg>()
        .Method<&GuiAddPassportVericodeDlg::Awake>("Awake")
        .Method<&GuiAddPassportVericodeDlg::OnDestroy>("OnDestroy")
        .Method<&GuiAddPassportVericodeDlg::EdtVericodeChange>("EdtVericodeChange")
        .Method<&GuiAddPassportVericodeDlg::BtnOkClick>("BtnOkClick")
        .Method<&GuiAddPassportVericodeDlg::BtnGetVeriCodeClick>("BtnGetVeriCodeClick")
        .Method<&GuiAddPassportVericodeDlg::OnBtnChangePhoneNumber>("OnBtnChangePhoneNumber");
}
} // namespace AppLogic::MainScene::Passport
