#include "game/AppLogic/MainScene/Settings/AppSettingsDlg.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/AppLogic/WindowParts.h"
#include "game/Base/PassportOlvic/PDesc.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/GameContent/Config/CommonConfigString.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PackageManager.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/FormatArgument.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/SystemInfo.h"
#include "scripting-api/UI/Text.h"

namespace AppLogic::MainScene::Settings
{
namespace
{
using GameContent::Config::StrDefConfig;
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using SettingsPointsHandler = MessageHandler<>;

constexpr int kLogoutQuestionText = 10050;
constexpr int kLogoutOkText = 10051;
constexpr int kLogoutCancelText = 10052;
constexpr int kFeedbackTitleText = 10304;
constexpr int kHelpTitleText = 10165;
constexpr int kVersionText = 20023;
constexpr int kUpToDateText = 30176;
constexpr int kNewerVersionText = 30177;
// The captions set once, each showing the string of its number.
constexpr int kCaptionTexts[] = {20016, 20018, 20019, 20020, 20021, 20022, 20024, 20025};
// A feedback pattern written into a markup table may carry its separators escaped.
constexpr const char* kEscapedSeparator = "&amp;";
constexpr const char* kSeparator = "&";
constexpr const char* kSignatureEncoding = "utf-8";

std::string SettingsCommonStr(const char* key)
{
    const GameContents* contents = Singleton<GameContents>::InstanceIfExists();
    // The help and feedback addresses start at the web service the app was given.
    return contents != nullptr && contents->common
               ? GameContent::Config::WithCommonConfigService(contents->common->GetStrValue(key))
               : std::string();
}

std::string CaptionPart(int id)
{
    return "Caption" + std::to_string(id);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}
} // namespace

// ---- Pure parts ---------------------------------------------------------------------------

std::string AppSettingsDlg::MaskPhone(const std::string& phone)
{
    if (phone.size() <= 3)
        return kPhoneMask;
    const std::string tail = phone.size() > 9 ? phone.substr(9) : std::string();
    return phone.substr(0, 3) + kPhoneMask + tail;
}

std::string AppSettingsDlg::PercentEncode(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : text)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain)
        {
            encoded.push_back(static_cast<char>(c));
            continue;
        }
        encoded.push_back('%');
        encoded.push_back(kHex[c >> 4]);
        encoded.push_back(kHex[c & 0x0F]);
    }
    return encoded;
}

std::string AppSettingsDlg::FeedbackUrl(const std::string& pattern, const std::string& key, const std::string& account,
                                        const std::string& passport, const std::string& time, const std::string& model,
                                        const std::string& os)
{
    const std::string signature =
        Base::PassportOlvic::PDesc::Std_Encrypt_MD5(account + passport + time + key, kSignatureEncoding);
    std::string url = ZQ::Format(pattern, {PercentEncode(account), PercentEncode(passport), signature,
                                           PercentEncode(time), PercentEncode(model), PercentEncode(os)});
    ReplaceAll(url, kEscapedSeparator, kSeparator);
    return url;
}

// ---- Life cycle ---------------------------------------------------------------------------

void AppSettingsDlg::SetPartText(const char* part, const std::string& text)
{
    if (OrvaneEngine::UI::Text* label = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>(part))
        label->set_text(text);
}

void AppSettingsDlg::Awake()
{
    m_AboutPanel = AppLogic::ScreenParts(this).Object("AboutPanel");
    m_NewVersionMark = AppLogic::ScreenParts(this).Object("NewVersionMark");
    if (Singleton<GameContents>::InstanceIfExists() != nullptr)
    {
        for (const int id : kCaptionTexts)
            SetPartText(CaptionPart(id).c_str(), StrDefConfig::GetStrById(id));
        SetPartText("CopyCaption", StrDefConfig::GetStrById(20021));
        SetPartText("Caption20039", ZQ::GET_STR(20039));
    }
    SetPartActive(m_NewVersionMark, false);
    MessageHelper::AddListener(MessageName::PointsChanged,
                               SettingsPointsHandler::Bind<&AppSettingsDlg::IntegralChangeHandler>(this));
    m_Listening = true;
}

void AppSettingsDlg::OnDestroy()
{
    if (!m_Listening)
        return;
    MessageHelper::RemoveListener(MessageName::PointsChanged,
                                  SettingsPointsHandler::Bind<&AppSettingsDlg::IntegralChangeHandler>(this));
    m_Listening = false;
}

void AppSettingsDlg::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    if (info != nullptr && !info->infos.empty())
        SetPartText("PhoneText", MaskPhone(info->infos[0]));
    FlushVersion();
    IntegralChangeHandler();
}

void AppSettingsDlg::IntegralChangeHandler()
{
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    const Integral::IntegralData* points = app != nullptr ? app->Points() : nullptr;
    if (points == nullptr || AppLogic::ScreenParts(this).Object("PointsText") == OrvaneEngine::GameObjectRef())
        return;
    SetPartText("PointsText", std::to_string(points->TotalPoints()));
}

void AppSettingsDlg::FlushVersion()
{
    const ResManager* resources = ResManager::InstanceIfExists();
    if (resources != nullptr)
        SetPartText("VersionText", StrDefConfig::GetStrById(kVersionText) + resources->GetBinVersion());
    const PackageManager* packages = PackageManager::InstanceIfExists();
    const bool newer = packages != nullptr ? packages->IsAppVersionNeedUpdate(false)
                                           : resources != nullptr && resources->IsAppVersionNeedUpdate();
    if (newer)
    {
        const std::string version = resources != nullptr ? resources->GetBinVersionRemote() : std::string();
        SetPartText("UpdateText", GameContent::Config::FormatStr(kNewerVersionText, {version}));
    }
    else
    {
        SetPartText("UpdateText", StrDefConfig::GetStrById(kUpToDateText));
    }
    SetPartActive(m_NewVersionMark, newer);
}

void AppSettingsDlg::ShowAboutSubDlg()
{
    SetPartActive(m_AboutPanel, true);
}

void AppSettingsDlg::HideAboutSubDlg()
{
    SetPartActive(m_AboutPanel, false);
    FlushVersion();
}

void AppSettingsDlg::BtnUpdate()
{
    if (PackageManager* packages = PackageManager::InstanceIfExists())
        packages->CheckVersion();
}

// ---- Logout, pages ------------------------------------------------------------------------

void AppSettingsDlg::BtnLogoutClick()
{
    GuiCommonDlg::ShowOkCancel(
        StrDefConfig::GetStrById(kLogoutQuestionText),
        [this](EnumCommonDlgResult result) { LogoutSelectResult(result); }, std::string(),
        StrDefConfig::GetStrById(kLogoutOkText), StrDefConfig::GetStrById(kLogoutCancelText));
}

void AppSettingsDlg::LogoutSelectResult(EnumCommonDlgResult result)
{
    if (result != EnumCommonDlgResult::Ok)
        return;
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kLogoutCtrl, kGuiEventType, {});
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

void AppSettingsDlg::BtnSendReviewClic()
{
    const PassportInfoMgr* passports = Singleton<PassportInfoMgr>::InstanceIfExists();
    const PassportInfoMgr::PassportPtr current = passports != nullptr ? passports->GetCurrPassport() : nullptr;
    const std::string passport = current != nullptr ? current->passportName.value_or(std::string()) : std::string();
    const std::string url =
        FeedbackUrl(SettingsCommonStr(kFeedbackUrlKey), SettingsCommonStr(kFeedbackSignKey),
                    CppInterface::CppInfoGetter::GetCurrHarlAccount(), passport, Base::TimeStamp::GetNowTimeStamp(),
                    OrvaneEngine::SystemInfo::get_deviceModel(), OrvaneEngine::SystemInfo::get_operatingSystem());
    // The address carries the phone number and the signature: only the fact is logged.
    LogModule::LogDebug("settings: the feedback page opens");
    ZQ::ShowWeb(url, StrDefConfig::GetStrById(kFeedbackTitleText), EnumSubDlgAppCommon::Settings);
}

void AppSettingsDlg::BtnHelpClikc()
{
    ZQ::ShowWeb(SettingsCommonStr(kHelpUrlKey), StrDefConfig::GetStrById(kHelpTitleText),
                EnumSubDlgAppCommon::Settings);
}

void AppSettingsDlg::ShowInstructionsDlg()
{
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    if (app != nullptr && app->IsDebug())
    {
        AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::MyPoints, nullptr, EnumSubDlgAppCommon::Settings, false);
        return;
    }
    CppMsg::CppMsgStrInfo page;
    page.infos = {"0"};
    AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon::Instructions, &page, EnumSubDlgAppCommon::Settings, false);
}

MonoClass* AppSettingsDlg::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic.MainScene.Settings", "AppSettingsDlg")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<AppSettingsDlg>()
        .Method<&AppSettingsDlg::Awake>("Awake")
        .Method<&AppSettingsDlg::OnDestroy>("OnDestroy")
        .Method<&AppSettingsDlg::ShowAboutSubDlg>("ShowAboutSubDlg")
        .Method<&AppSettingsDlg::HideAboutSubDlg>("HideAboutSubDlg")
        .Method<&AppSettingsDlg::BtnUpdate>("BtnUpdate")
        .Method<&AppSettingsDlg::BtnLogoutClick>("BtnLogoutClick")
        .Method<&AppSettingsDlg::BtnSendReviewClic>("BtnSendReviewClic")
        .Method<&AppSettingsDlg::BtnHelpClikc>("BtnHelpClikc")
        .Method<&AppSettingsDlg::ShowInstructionsDlg>("ShowInstructionsDlg");
}
} // namespace AppLogic::MainScene::Settings
