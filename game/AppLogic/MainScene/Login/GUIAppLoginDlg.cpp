#include "game/AppLogic/MainScene/Login/GUIAppLoginDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"
#include "game/AppLogic/MainScene/Login/LoginPatterns.h"
#include "game/AppLogic/SMSCheckCodeMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "scripting-api/Input.h"
#include "scripting-api/Time.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"

#include <cmath>

namespace
{
using AppLogic::Alive;
using AppLogic::SetPartActive;
using GameContent::Config::StrDefConfig;
using VqGUI::CommonDlg::GuiCommonDlg;
using IntInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgIntInfo>;

constexpr int16_t kVeriCodeResultId = 102;
constexpr int kLoginWaitText = 10002;
constexpr int kCountdownText = 10005;
constexpr int kGetCodeText = 10006;
constexpr int kLoginTimeoutText = 10012;
constexpr int kCodeWaitText = 10015;
constexpr int kPhoneEmptyText = 10020;
constexpr int kPhoneWrongText = 10021;
constexpr int kCodeEmptyText = 10024;
constexpr int kCodeWrongText = 10025;
constexpr float kLoginWaitSeconds = 20.0f;
constexpr float kLoginTimeoutTextSeconds = 1.0f;
constexpr float kThrottleEpsilon = 0.00001f;

const GameContent::Config::CommonConfig* LoginCommonTable()
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    return contents != nullptr ? contents->common.get() : nullptr;
}

int ConfiguredPhoneLength()
{
    const GameContent::Config::CommonConfig* table = LoginCommonTable();
    return table != nullptr ? table->GetNValue(GUIAppLoginDlg::kPhoneLengthKey) : 0;
}

std::string LoginPattern(const char* key)
{
    const GameContent::Config::CommonConfig* table = LoginCommonTable();
    return table != nullptr ? table->GetStrValue(key) : std::string();
}

Network::MessageHandlerMgr& LoginBridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

void SetUsable(OrvaneEngine::UI::Button* button, bool usable)
{
    if (button != nullptr)
        button->set_interactable(usable);
}

// The characters of a text (code points), as the configured length counts them.
int CharacterCount(const std::string& text)
{
    int count = 0;
    for (const unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}
} // namespace

// ---- Life cycle ---------------------------------------------------------------------------

void GUIAppLoginDlg::BindParts()
{
    m_Phone = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::InputField>(kPhonePart);
    m_Code = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::InputField>(kCodePart);
    m_GetCode = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Button>(kGetCodePart);
    m_GetCodeCaption = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Text>(kGetCodeCaptionPart);
    m_Login = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Button>(kLoginPart);
    m_LogPath = AppLogic::ScreenParts(this).Keep<OrvaneEngine::UI::Text>(kLogPathPart);
    m_CodeSent = AppLogic::ScreenParts(this).Object(kCodeSentPart);
    m_PhoneValid = AppLogic::ScreenParts(this).Object(kPhoneValidPart);
    m_PhoneInvalid = AppLogic::ScreenParts(this).Object(kPhoneInvalidPart);
}

void GUIAppLoginDlg::Awake()
{
    BindParts();
    LoginBridgeTable().RegisterDelegate<CppMsg::CppMsgIntInfo>(
        kVeriCodeResultId, IntInfoDelegate::Bind<&GUIAppLoginDlg::OnReqVeriCodeResult>(this));
    m_Registered = true;
    if (OrvaneEngine::UI::InputField* phone = Alive(m_Phone))
    {
        // A longer number can never pass, so the field takes no more than the configured length.
        const int length = ConfiguredPhoneLength();
        if (length > 0)
            phone->set_characterLimit(length);
    }
    if (OrvaneEngine::UI::InputField* code = Alive(m_Code))
    {
        code->set_characterLimit(kCodeCharacterLimit);
    }
    if (OrvaneEngine::UI::Text* logPath = Alive(m_LogPath))
        OrvaneEngine::ComponentRef(logPath).get_gameObject().SetActive(false);
}

void GUIAppLoginDlg::OnDestroy()
{
    if (!m_Registered)
        return;
    LoginBridgeTable().RemoveDelegate<CppMsg::CppMsgIntInfo>(
        kVeriCodeResultId, IntInfoDelegate::Bind<&GUIAppLoginDlg::OnReqVeriCodeResult>(this));
    m_Registered = false;
}

void GUIAppLoginDlg::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    const AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
    if (app != nullptr && app->IsDebug())
    {
        if (OrvaneEngine::UI::Text* logPath = Alive(m_LogPath))
            logPath->set_text(LogModule::GetLogPath());
    }
    if (OrvaneEngine::UI::InputField* phone = Alive(m_Phone))
        phone->set_text(CppInterface::CppInfoGetter::GetCurrHarlAccount());
    if (OrvaneEngine::UI::InputField* code = Alive(m_Code))
        code->set_text(std::string());
    SetPartActive(m_CodeSent, false);
    SetGetCodeCaption(StrDefConfig::GetStrById(kGetCodeText));
    m_CountdownLength = 0.0f;
    EdtPhoneNoChange();
    EdtVeriCodeChange();
    GuiCommonDlg::CloseAll();
    if (!CanRequst())
        StartCountdown(Singleton<AppLogic::SMSCheckCodeMgr>::Get()->GetLeaveTime());
}

void GUIAppLoginDlg::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    if (std::fabs(m_CountdownLength) > kThrottleEpsilon)
    {
        const float elapsed = GuiCommonDlg::RealTime() - m_CountdownStart;
        if (static_cast<float>(static_cast<int>(elapsed)) < m_CountdownLength)
        {
            SetGetCodeCaption(
                GameContent::Config::FormatStr(kCountdownText, {static_cast<int>(m_CountdownLength - elapsed)}));
        }
        else
        {
            m_CountdownLength = 0.0f;
            SetUsable(Alive(m_GetCode), true);
            SetGetCodeCaption(StrDefConfig::GetStrById(kGetCodeText));
        }
    }
    CountTap();
}

// The hidden reveal of the log folder: only in debug runs, only while it is still hidden.
void GUIAppLoginDlg::CountTap()
{
    OrvaneEngine::UI::Text* logPath = Alive(m_LogPath);
    const AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
    if (logPath == nullptr || app == nullptr || !app->IsDebug())
        return;
    const OrvaneEngine::GameObjectRef caption = OrvaneEngine::ComponentRef(logPath).get_gameObject();
    if (caption.get_activeSelf())
        return;
    const bool released = OrvaneEngine::Input::GetMouseButtonUp(0) ||
                          (OrvaneEngine::Input::get_touchCount() > 0 && OrvaneEngine::Input::GetTouch(0).phase == 3);
    if (!released)
        return;
    const float now = OrvaneEngine::Time::get_time();
    const bool first = std::fabs(m_LastTapTime) < 0.001f;
    if (!first && now - m_LastTapTime >= 1.0f)
        return;
    ++m_TapCount;
    m_LastTapTime = now;
    if (m_TapCount >= kTapsToReveal)
        caption.SetActive(true);
}

// ---- Checks -------------------------------------------------------------------------------

std::string GUIAppLoginDlg::PhoneText() const
{
    const OrvaneEngine::UI::InputField* phone = Alive(m_Phone);
    return phone != nullptr ? phone->get_text() : std::string();
}

std::string GUIAppLoginDlg::CodeText() const
{
    const OrvaneEngine::UI::InputField* code = Alive(m_Code);
    return code != nullptr ? code->get_text() : std::string();
}

unsigned GUIAppLoginDlg::PhoneNoCheck()
{
    if (Alive(m_Phone) == nullptr)
        return 0;
    const std::string text = PhoneText();
    if (text.empty())
        return kPhoneEmptyText;
    if (CharacterCount(text) != ConfiguredPhoneLength())
        return kPhoneWrongText;
    return AppLogic::MainScene::Login::MatchesLoginPattern(LoginPattern(kPhonePatternKey), text) ? 0 : kPhoneWrongText;
}

unsigned GUIAppLoginDlg::VeriCodeCheck()
{
    if (Alive(m_Code) == nullptr)
        return 0;
    const std::string text = CodeText();
    if (text.empty())
        return kCodeEmptyText;
    return AppLogic::MainScene::Login::MatchesLoginPattern(LoginPattern(kCodePatternKey), text) ? 0 : kCodeWrongText;
}

bool GUIAppLoginDlg::CanRequst()
{
    return Singleton<AppLogic::SMSCheckCodeMgr>::Get()->GetLeaveTime() < kThrottleEpsilon;
}

// ---- Fields and buttons -------------------------------------------------------------------

void GUIAppLoginDlg::SetGetCodeCaption(const std::string& text)
{
    if (OrvaneEngine::UI::Text* caption = Alive(m_GetCodeCaption))
        caption->set_text(text);
}

void GUIAppLoginDlg::StartCountdown(float seconds)
{
    m_CountdownLength = seconds;
    m_CountdownStart = GuiCommonDlg::RealTime();
    SetUsable(Alive(m_GetCode), false);
    SetGetCodeCaption(GameContent::Config::FormatStr(kCountdownText, {static_cast<int>(m_CountdownLength)}));
}

void GUIAppLoginDlg::EdtPhoneNoChange()
{
    const std::string text = PhoneText();
    if (PhoneNoCheck() == 0)
    {
        SetPartActive(m_PhoneValid, true);
        SetPartActive(m_PhoneInvalid, false);
        if (!CanRequst())
        {
            StartCountdown(Singleton<AppLogic::SMSCheckCodeMgr>::Get()->GetLeaveTime());
            SetUsable(Alive(m_Login), false);
        }
        else
        {
            SetUsable(Alive(m_GetCode), true);
            SetUsable(Alive(m_Login), VeriCodeCheck() == 0);
            m_CountdownLength = 0.0f;
            SetGetCodeCaption(StrDefConfig::GetStrById(kGetCodeText));
        }
    }
    else
    {
        SetUsable(Alive(m_GetCode), false);
        SetUsable(Alive(m_Login), false);
        SetPartActive(m_PhoneValid, false);
        SetPartActive(m_PhoneInvalid, !text.empty());
    }
    // No judgement while the number is still being typed.
    if (CharacterCount(text) < ConfiguredPhoneLength())
    {
        SetPartActive(m_PhoneValid, false);
        SetPartActive(m_PhoneInvalid, false);
    }
}

void GUIAppLoginDlg::EdtVeriCodeChange()
{
    SetUsable(Alive(m_Login), VeriCodeCheck() == 0 && PhoneNoCheck() == 0);
}

void GUIAppLoginDlg::BtnGetVeriCodeClick()
{
    if (PhoneNoCheck() != 0)
        return;
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kGetCodeCtrl, kGuiEventType, {PhoneText()});
    GuiCommonDlg::ShowWait(kCodeWaitText, kLoginTimeoutText, nullptr, kLoginWaitSeconds, kLoginTimeoutTextSeconds);
    SetPartActive(m_CodeSent, false);
}

void GUIAppLoginDlg::BtnOkClick()
{
    unsigned failed = PhoneNoCheck();
    if (failed == 0)
        failed = VeriCodeCheck();
    if (failed != 0)
    {
        GuiCommonDlg::ShowOk(StrDefConfig::GetStrById(static_cast<int>(failed)), nullptr, std::string(), 0);
        return;
    }
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kLoginCtrl, kGuiEventType,
                                                                         {PhoneText(), CodeText()});
    GuiCommonDlg::ShowWait(kLoginWaitText, kLoginTimeoutText, nullptr, kLoginWaitSeconds, kLoginTimeoutTextSeconds);
}

void GUIAppLoginDlg::OnReqVeriCodeResult(std::shared_ptr<CppMsg::CppMsgIntInfo> result)
{
    GuiCommonDlg::CloseWait(false);
    if (result == nullptr || result->infos.empty())
        return;
    const int code = result->infos[0];
    if (code != 0)
    {
        GuiCommonDlg::ShowOk(
            AppLogic::MainScene::Login::LoginErrorCodeTranslate::TranslateReqVeriCodeErrorCode(code),
            [this] { OnReqVeriCodeFail(); }, std::string(), 0);
        return;
    }
    SetPartActive(m_CodeSent, true);
    AppLogic::SMSCheckCodeMgr* throttle = Singleton<AppLogic::SMSCheckCodeMgr>::Get();
    throttle->SaveLastReqTime(AppLogic::EnumOperType::LoginVeriCode);
    StartCountdown(throttle->GetLeaveTime());
}

MonoClass* GUIAppLoginDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GUIAppLoginDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<GUIAppLoginDlg>()
        .Method<&GUIAppLoginDlg::Awake>("Awake")
        .Method<&GUIAppLoginDlg::OnDestroy>("OnDestroy")
        .Method<&GUIAppLoginDlg::EdtPhoneNoChange>("EdtPhoneNoChange")
        .Method<&GUIAppLoginDlg::EdtVeriCodeChange>("EdtVeriCodeChange")
        .Method<&GUIAppLoginDlg::BtnGetVeriCodeClick>("BtnGetVeriCodeClick")
        .Method<&GUIAppLoginDlg::BtnOkClick>("BtnOkClick");
}
