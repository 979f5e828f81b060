#include "game/AppLogic/MainScene/QRCodeLogin/GuiQRCodeLoginConfirmDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/MainScene/QRCodeLogin/TranslateErrorCode.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/IpTranslate.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameLogic/Login/GuiSecretTokenWnd.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/ServerText.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/GUICtrl/CtrlShowCountDown.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Text.h"

#include <charconv>

namespace
{
using AppLogic::Alive;
using AppLogic::EnumSubDlg;
using GameContent::Config::StrDefConfig;
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using ConfirmDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;

constexpr int kQrConfirmLineKeyText = 20047;
constexpr int kQrConfirmLineOtherText = 20046;
constexpr int kQrConfirmCountingText = 10240;
constexpr int kQrConfirmCountEndText = 10239;
constexpr int kQrConfirmWaitText = 10244;
constexpr int kQrConfirmSuccessText = 10241;
constexpr int kQrConfirmTimeoutText = 10245;
constexpr int kQrConfirmWrongTokenText = 10232;
constexpr int kQrConfirmRebindOkText = 10329;
constexpr int kQrConfirmRebindCancelText = 10330;
constexpr float kQrConfirmWaitSeconds = 20.0f;
constexpr float kQrConfirmWaitTextSeconds = 1.0f;
constexpr float kQrConfirmSuccessTipSeconds = 4.0f;
constexpr int kQrConfirmDefaultConfirmSeconds = 30;

Network::MessageHandlerMgr& QrConfirmConfirmBridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

int QrConfirmConfirmSeconds()
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    const int seconds = contents != nullptr && contents->common
                            ? contents->common->GetNValue(GuiQRCodeLoginConfirmDlg::kConfirmSecondsKey)
                            : 0;
    return seconds > 0 ? seconds : kQrConfirmDefaultConfirmSeconds;
}

int QrConfirmDecimalCode(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end ? value : -1;
}

void QrConfirmSetText(OrvaneEngine::UI::Text* text, const std::string& value)
{
    if (text != nullptr)
        text->set_text(value);
}
} // namespace

void GuiQRCodeLoginConfirmDlg::BindParts()
{
    m_PassportText = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Text>(kPassportPart);
    m_LineText = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Text>(kLinePart);
    m_RegionText = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Text>(kRegionPart);
    m_CountDown = AppLogic::ScreenParts(this).Keep<VqGUI::GUICtrl::CtrlShowCountDown>(kCountDownPart);
}

void GuiQRCodeLoginConfirmDlg::Awake()
{
    BindParts();
    QrConfirmConfirmBridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kConfirmAnswerId, ConfirmDelegate::Bind<&GuiQRCodeLoginConfirmDlg::OnQrCodeLoginConfirm>(this));
    m_Registered = true;
}

void GuiQRCodeLoginConfirmDlg::OnDestroy()
{
    if (!m_Registered)
        return;
    QrConfirmConfirmBridgeTable().RemoveDelegate<CppMsg::CppMsgStrInfo>(
        kConfirmAnswerId, ConfirmDelegate::Bind<&GuiQRCodeLoginConfirmDlg::OnQrCodeLoginConfirm>(this));
    m_Registered = false;
}

bool GuiQRCodeLoginConfirmDlg::IsActive()
{
    return OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy();
}

void GuiQRCodeLoginConfirmDlg::Init(const CppMsg::CppMsgStrInfo* info, bool isReturn)
{
    if (isReturn)
        return;
    if (info != nullptr && info->infos.size() >= 4)
    {
        m_KindText = info->infos[3];
        m_Passport = nullptr;
        if (AppLogic::PassportInfoMgr* store = Singleton<AppLogic::PassportInfoMgr>::InstanceIfExists())
            m_Passport = store->GetInfo(info->infos[0]);
        if (m_Passport != nullptr)
            QrConfirmSetText(Alive(m_PassportText),
                             AppLogic::PassportInfoMgr::TransForShow(m_Passport->passportName.value_or(std::string())));
        if (m_KindText == kKeyKind)
            QrConfirmSetText(Alive(m_LineText),
                             ZQ::GET_STR(kQrConfirmLineKeyText) + kLineSeparator + ServerText::Plain(info->infos[1]));
        else
            QrConfirmSetText(Alive(m_LineText), ZQ::GET_STR(kQrConfirmLineOtherText));
        QrConfirmSetText(Alive(m_RegionText), ServerText::Plain(Base::IpTranslate::GetIpRegion(info->infos[2])));
    }
    if (VqGUI::GUICtrl::CtrlShowCountDown* countDown = Alive(m_CountDown))
        countDown->StartCountdown(kQrConfirmCountingText, kQrConfirmCountEndText, QrConfirmConfirmSeconds(), nullptr);
}

void GuiQRCodeLoginConfirmDlg::SendConfirm(const std::vector<std::string>& texts)
{
    GuiCommonDlg::ShowWait(kQrConfirmWaitText, 0, nullptr, kQrConfirmWaitSeconds, kQrConfirmWaitTextSeconds);
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kConfirmCtrl, kConfirmEventType, texts);
}

void GuiQRCodeLoginConfirmDlg::BtnLoginConfirm()
{
    VqGUI::GUICtrl::CtrlShowCountDown* countDown = Alive(m_CountDown);
    // The server no longer holds the scanned code once the window has run out.
    if (countDown == nullptr || !countDown->get_IsCountdowning())
    {
        BtnReturnClick();
        return;
    }
    if (m_Passport == nullptr)
        return;
    if (m_Passport->bHadSecurityKey && m_KindText == kKeyKind)
    {
        GameLogic::Login::GuiSecretTokenWnd::ShowDlg(
            [this](const std::string& token) { SecretTokenWndCallBack(token); }, true, countDown->GetLeaveTime());
        return;
    }
    SendConfirm({std::string(), m_KindText});
}

void GuiQRCodeLoginConfirmDlg::BtnRefuseClick()
{
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, true);
}

void GuiQRCodeLoginConfirmDlg::SecretTokenWndCallBack(const std::string& token)
{
    if (token.empty())
        return;
    SendConfirm({token});
}

void GuiQRCodeLoginConfirmDlg::OnQrCodeLoginConfirm(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // Hidden, the answer belongs to nobody; the waiting dialog runs to its own time-out.
    if (!IsActive())
        return;
    GuiCommonDlg::CloseWait(false);
    if (info == nullptr || info->infos.empty())
        return;
    const std::string& first = info->infos[0];
    if (first == "success")
    {
        GuiCommonDlg::ShowTip2(StrDefConfig::GetStrById(kQrConfirmSuccessText), kQrConfirmSuccessTipSeconds);
        AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, true);
        return;
    }
    if (first == "timeout")
    {
        LoginConfirmWaitTimeOut(static_cast<int>(EnumCommonDlgResult::TimeOut));
        return;
    }
    if (first == kTokenRequestCode)
    {
        GameLogic::Login::GuiSecretTokenWnd::ShowDlg(
            [this](const std::string& token) { SecretTokenWndCallBack(token); }, false, 0);
        return;
    }
    if (first == kTokenErrorCode)
    {
        GuiCommonDlg::ShowOk(
            ZQ::GET_STR(kQrConfirmWrongTokenText), [this] { OnEnterErrorCode(); }, std::string(), 0);
        return;
    }
    const std::string text = AppLogic::MainScene::QRCodeLogin::TranslateErrorCode::TranslateQrCodeConfirmErrCode(first);
    switch (QrConfirmDecimalCode(first))
    {
    case 19:
        GuiCommonDlg::ShowOk(
            text, [this] { OnQrCodeLoginConfirmFail_GAMELOCK_OPEN(); }, std::string(), 0);
        break;
    case 15:
        GuiCommonDlg::ShowOkCancel(
            text, [this](EnumCommonDlgResult result) { DoRebind(static_cast<int>(result)); }, std::string(),
            ZQ::GET_STR(kQrConfirmRebindOkText), ZQ::GET_STR(kQrConfirmRebindCancelText));
        break;
    default:
        GuiCommonDlg::ShowOk(
            text, [this] { OnQrCodeLoginConfirmFail(); }, StrDefConfig::GetStrById(kQrConfirmCountEndText), 0);
        break;
    }
}

void GuiQRCodeLoginConfirmDlg::LoginConfirmWaitTimeOut(int result)
{
    if (result != static_cast<int>(EnumCommonDlgResult::TimeOut))
        return;
    GuiCommonDlg::ShowOk(
        StrDefConfig::GetStrById(kQrConfirmTimeoutText), [this] { LoginConfirmWaitTimeOut2(); },
        StrDefConfig::GetStrById(kQrConfirmCountEndText), 0);
}

void GuiQRCodeLoginConfirmDlg::LoginConfirmWaitTimeOut2()
{
    BtnReturnClick();
}

void GuiQRCodeLoginConfirmDlg::OnEnterErrorCode()
{
    GameLogic::Login::GuiSecretTokenWnd::ShowDlg([this](const std::string& token) { SecretTokenWndCallBack(token); },
                                                 false, 0);
}

void GuiQRCodeLoginConfirmDlg::OnQrCodeLoginConfirmFail()
{
    BtnReturnClick();
}

void GuiQRCodeLoginConfirmDlg::OnQrCodeLoginConfirmFail_GAMELOCK_OPEN()
{
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::SecretLock, nullptr, EnumSubDlg::QRCodeLoginConfirm, false);
}

void GuiQRCodeLoginConfirmDlg::DoRebind(int result)
{
    if (result != static_cast<int>(EnumCommonDlgResult::Ok) || m_Passport == nullptr)
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(m_Passport->passportName.value_or(std::string()));
    AppLogic::AppMainScene::ShowDlg(EnumSubDlg::AddPassport, &info, EnumSubDlg::QRCodeLogin, false);
}

MonoClass* GuiQRCodeLoginConfirmDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GuiQRCodeLoginConfirmDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GuiQRCodeLoginConfirmDlg>()
        .Method<&GuiQRCodeLoginConfirmDlg::Awake>("Awake")
        .Method<&GuiQRCodeLoginConfirmDlg::OnDestroy>("OnDestroy")
        .Method<&GuiQRCodeLoginConfirmDlg::BtnLoginConfirm>("BtnLoginConfirm")
        .Method<&GuiQRCodeLoginConfirmDlg::BtnRefuseClick>("BtnRefuseClick");
}
