#include "game/AppLogic/AppMainScene.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoException.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/DialogPrefab.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/MainScene/Integral/IntegralData.h"
#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifysInfoC2SHandler.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/Base/CrashReportClient.h"
#include "game/CppInterface/CppGuiEventHandler.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PackageManager.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Global/SoundManager.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/DebugWindows.h"
#include "scripting-api/AssetBundleRef.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"

#include <exception>

namespace AppLogic
{
namespace
{
using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;

constexpr int16_t kStartCallId = 100;
constexpr int16_t kLoginResultId = 101;
constexpr int16_t kLogoutId = 103;
constexpr int16_t kSafetyNoticeLogId = 118;
using MainScenePointsHandler = MessageHandler<>;
using MainScene::SafetyNotice::SafetyNoticeData;

// The notice store of the application manager, when both exist.
SafetyNoticeData* MainSceneNotices()
{
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    return app != nullptr ? app->Notices() : nullptr;
}

AppMainScene* s_MainScene = nullptr;
EnumSubDlg s_CurrShowDlg = EnumSubDlg::None;
EnumSubDlgAppCommon s_CurrShowDlgAppCommon = EnumSubDlgAppCommon::None;

std::function<void(int)>& PlayerWindowFlushHook()
{
    static std::function<void(int)> hook;
    return hook;
}

Network::MessageHandlerMgr& MainSceneBridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

bool WindowActiveSelf(GUIBaseWindow* window)
{
    return window != nullptr && OrvaneEngine::MonoBehaviourRef(window).get_gameObject().get_activeSelf();
}

void SetWindowActive(GUIBaseWindow* window, bool active)
{
    OrvaneEngine::MonoBehaviourRef(window).get_gameObject().SetActive(active);
}

OrvaneEngine::TransformRef DialogRoot(const char* name)
{
    const OrvaneEngine::GameObjectRef root = OrvaneEngine::GameObjectRef::Find(name);
    return root ? OrvaneEngine::TransformRef(root.get_transform()) : OrvaneEngine::TransformRef();
}
} // namespace

AppMainScene::~AppMainScene()
{
    if (s_MainScene == this)
        s_MainScene = nullptr;
}

// ---- Static calls -------------------------------------------------------------------------

AppMainScene* AppMainScene::Instance()
{
    if (s_MainScene != nullptr)
        return s_MainScene;
    try
    {
        const OrvaneEngine::ObjectRef<> found =
            OrvaneEngine::ObjectRef<>::FindObjectOfType(OrvaneEngine::AssetBundleRef::TypeOf(typeid(AppMainScene)));
        s_MainScene = found ? static_cast<AppMainScene*>(found.GetWrapper()) : nullptr;
    }
    catch (const MonoException&)
    {
        // No scripting world at all (the message handlers run without one in their tests): no
        // main scene either.
        s_MainScene = nullptr;
    }
    return s_MainScene;
}

void AppMainScene::ShowDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool isReturn)
{
    if (AppMainScene* scene = Instance())
        scene->ShowSubDlg(dlg, info, returnTo, isReturn);
    else
        LogModule::LogDebug("AppMainScene: no main scene for dialog {0}", static_cast<int>(dlg));
}

void AppMainScene::ShowAppCommonDlg(EnumSubDlgAppCommon dlg, const CppMsg::CppMsgStrInfo* info,
                                    EnumSubDlgAppCommon returnTo, bool isReturn)
{
    if (AppMainScene* scene = Instance())
        scene->ShowAppCommonDlgInner(dlg, info, returnTo, isReturn);
}

GUIBaseWindow* AppMainScene::GetDlg(EnumSubDlg dlg)
{
    AppMainScene* scene = Instance();
    return scene != nullptr ? scene->GetSubDlg(dlg) : nullptr;
}

GUIBaseWindow* AppMainScene::GetAppCommonDlg(EnumSubDlgAppCommon dlg)
{
    AppMainScene* scene = Instance();
    return scene != nullptr ? scene->GetAppCommonDlgInner(dlg) : nullptr;
}

void AppMainScene::Reflash()
{
    if (AppMainScene* scene = Instance())
        scene->Start();
}

EnumSubDlg AppMainScene::get_CurrShowDlg()
{
    return s_CurrShowDlg;
}

EnumSubDlgAppCommon AppMainScene::get_CurrShowDlgAppCommon()
{
    return s_CurrShowDlgAppCommon;
}

void AppMainScene::FlushPlayerWindow(int mode)
{
    if (PlayerWindowFlushHook())
        PlayerWindowFlushHook()(mode);
}

void AppMainScene::SetFlushPlayerWindowHook(std::function<void(int)> hook)
{
    PlayerWindowFlushHook() = std::move(hook);
}

EnumSubDlg AppMainScene::RememberedGameDlg()
{
    return GuiMainBottomPanel::RememberedGameDlg();
}

void AppMainScene::SetRememberedGameDlg(EnumSubDlg dlg)
{
    GuiMainBottomPanel::SetRememberedGameDlg(dlg);
}

void AppMainScene::ResetForTests()
{
    s_MainScene = nullptr;
    s_CurrShowDlg = EnumSubDlg::None;
    s_CurrShowDlgAppCommon = EnumSubDlgAppCommon::None;
    GuiMainBottomPanel::ResetForTests();
    PlayerWindowFlushHook() = nullptr;
}

// ---- The scene ----------------------------------------------------------------------------

void AppMainScene::OnAwake()
{
    s_MainScene = this;
    Base::CrashReportClient::SetSceneTag(kCrashReportSceneTag);
    LogModule::LogDebug("AppMainScene: awake");
    InitSubDlgConfig();
    Network::MessageHandlerMgr& table = MainSceneBridgeTable();
    table.RegisterDelegate<CppMsg::CppMsgStrInfo>(kStartCallId,
                                                  StrInfoDelegate::Bind<&AppMainScene::OnStartCppCall>(this));
    table.RegisterDelegate<CppMsg::CppMsgStrInfo>(kLoginResultId,
                                                  StrInfoDelegate::Bind<&AppMainScene::OnAppLoginResult>(this));
    table.RegisterDelegate<CppMsg::CppMsgStrInfo>(kLogoutId, StrInfoDelegate::Bind<&AppMainScene::OnAppLogout>(this));
    table.RegisterDelegate<CppMsg::CppMsgStrInfo>(kSafetyNoticeLogId,
                                                  StrInfoDelegate::Bind<&AppMainScene::OnSafetyNoticeLogCall>(this));
    MessageHelper::AddListener(MessageName::PointsChanged,
                               MainScenePointsHandler::Bind<&AppMainScene::OnIntegralChange>(this));
    m_Registered = true;
}

void AppMainScene::OnDestroy_SubClass()
{
    if (m_Registered)
    {
        Network::MessageHandlerMgr& table = MainSceneBridgeTable();
        table.RemoveDelegate<CppMsg::CppMsgStrInfo>(kStartCallId,
                                                    StrInfoDelegate::Bind<&AppMainScene::OnStartCppCall>(this));
        table.RemoveDelegate<CppMsg::CppMsgStrInfo>(kLoginResultId,
                                                    StrInfoDelegate::Bind<&AppMainScene::OnAppLoginResult>(this));
        table.RemoveDelegate<CppMsg::CppMsgStrInfo>(kLogoutId, StrInfoDelegate::Bind<&AppMainScene::OnAppLogout>(this));
        table.RemoveDelegate<CppMsg::CppMsgStrInfo>(kSafetyNoticeLogId,
                                                    StrInfoDelegate::Bind<&AppMainScene::OnSafetyNoticeLogCall>(this));
        MessageHelper::RemoveListener(MessageName::PointsChanged,
                                      MainScenePointsHandler::Bind<&AppMainScene::OnIntegralChange>(this));
        m_Registered = false;
    }
    if (s_MainScene == this)
        s_MainScene = nullptr;
}

void AppMainScene::InitSubDlgConfig()
{
    static constexpr const char* kNames[kSubDlgCount] = {"GUIAppLoginDlg",
                                                         "GUIAppMainDlg",
                                                         "GUIPassportListDlg",
                                                         "GUIAddPassportDlg",
                                                         "GUIAddPassportVeriCodeDlg",
                                                         "GUIPassportUnbindDlg",
                                                         "GuiAppLoginDlg2",
                                                         "GUIAppStartDlg",
                                                         "GuiQRCodeLoginDlg",
                                                         "GuiQRCodeLoginConfirmDlg",
                                                         "GUIConnectionLogDlg",
                                                         "GUISecretLockDlg",
                                                         "GUISafetyCheckDlg",
                                                         "GUISecurityToolsDlg",
                                                         "GUIInfoPortalDlg",
                                                         "GUINovelReaderDlg",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "",
                                                         "GUIGameVersionDlg",
                                                         "GUIGameSectionDlg",
                                                         "GUIGameServerDlg",
                                                         "GUIGameMainDlg",
                                                         "GUISocialDlg",
                                                         "GUIPetMergeDlg",
                                                         "GUIItemPackDlg",
                                                         "GUIChatDlg",
                                                         "",
                                                         "GUIPetPackDlg",
                                                         "WndPlayer",
                                                         "GUIMarketDlg"};
    static constexpr const char* kAppCommonNames[kSubDlgAppCommonCount] = {"",
                                                                           "GUINoticeListDlg",
                                                                           "GUINoticeInfoDlg",
                                                                           "GUIWebDlg",
                                                                           "GUISettingDlg",
                                                                           "GUIInstructionDlg",
                                                                           "GUISecretTokenDlg",
                                                                           "GUIScoreMall",
                                                                           "GUIMyScoreDlg",
                                                                           ""};
    for (int i = 0; i < kSubDlgCount; ++i)
        m_DlgPrefabNames[i] = kNames[i];
    for (int i = 0; i < kSubDlgAppCommonCount; ++i)
        m_AppCommonPrefabNames[i] = kAppCommonNames[i];
    m_Dlgs.fill(Window());
    m_AppCommonDlgs.fill(Window());
}

const std::string& AppMainScene::PrefabName(EnumSubDlg dlg) const
{
    static const std::string none;
    const int index = static_cast<int>(dlg);
    return index >= 0 && index < kSubDlgCount ? m_DlgPrefabNames[index] : none;
}

AppMainScene::Window AppMainScene::WindowOf(const OrvaneEngine::GameObjectRef& instance, const std::string& name)
{
    if (!instance)
        return Window();
    GUIBaseWindow* window = instance.GetComponent<GUIBaseWindow>().GetWrapper();
    if (window == nullptr)
        LogModule::Warn("AppMainScene: the prefab {0} holds no dialog", name);
    return Window(window);
}

GUIBaseWindow* AppMainScene::Alive(const Window& window)
{
    return window ? window.GetWrapper() : nullptr;
}

GUIBaseWindow* AppMainScene::GetSubDlg(EnumSubDlg dlg) const
{
    const int index = static_cast<int>(dlg);
    return index >= 0 && index < kSubDlgCount ? Alive(m_Dlgs[index]) : nullptr;
}

GUIBaseWindow* AppMainScene::GetAppCommonDlgInner(EnumSubDlgAppCommon dlg) const
{
    const int index = static_cast<int>(dlg);
    return index >= 0 && index < kSubDlgAppCommonCount ? Alive(m_AppCommonDlgs[index]) : nullptr;
}

void AppMainScene::Start()
{
    try
    {
        LogModule::Info(kStartedLog);
        GuiCommonDlg::CloseAll();
        if (GUIBaseWindow* upper = GetAppCommonDlgInner(s_CurrShowDlgAppCommon))
        {
            SetWindowActive(upper, false);
            upper->Leave();
            s_CurrShowDlgAppCommon = EnumSubDlgAppCommon::None;
        }
        if (GUIBaseWindow* shown = GetSubDlg(s_CurrShowDlg))
        {
            SetWindowActive(shown, false);
            shown->Leave();
            s_CurrShowDlg = EnumSubDlg::None;
        }
    }
    catch (const MonoException& error)
    {
        LogModule::Warn("AppMainScene: hiding the dialogs failed: {0}\n{1}", error.GetMessage(), error.GetStackTrace());
    }
    catch (const std::exception& error)
    {
        LogModule::Warn("AppMainScene: hiding the dialogs failed: {0}", error.what());
    }
    // Testers' tools in debug mode: the log window (hidden until its key or a shake) and the
    // frame counter.
    if (const AppManager* app = Singleton<AppManager>::InstanceIfExists(); app != nullptr && app->IsDebug())
    {
        const OrvaneEngine::GameObjectRef host = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
        if (!host.GetComponent<ConsoleLog>())
            host.AddComponent<ConsoleLog>();
        if (!host.GetComponent<FPSCounter>())
            host.AddComponent<FPSCounter>();
    }
    VqSingleton<CppInterface::CppGuiEventHandler>::GetInstance()->Handle(kStartCtrlId, 0);
    const ResManager* resources = ResManager::InstanceIfExists();
    if (resources != nullptr && resources->IsAppVersionNeedUpdate())
    {
        PackageManager* packages = PackageManager::get_Instance();
        OrvaneEngine::MonoBehaviourRef(packages).StartCoroutine(packages->StartCheckVersion(true));
    }
}

template<size_t N>
void AppMainScene::LoadInto(std::array<Window, N>& windows, const std::array<std::string, N>& names, int index,
                            const char* rootName)
{
    if (index < 0 || index >= static_cast<int>(N) || Alive(windows[index]) != nullptr)
        return;
    const OrvaneEngine::TransformRef root = DialogRoot(rootName);
    if (!root)
        return;
    const std::string& name = names[index];
    if (name.empty())
    {
        LogModule::Warn("AppMainScene: dialog {0} below {1} has no prefab", index, rootName);
        return;
    }
    windows[index] = WindowOf(InstantiateDialogPrefab(kDlgFolder + name + kPrefabSuffix, root, "AppMainScene"), name);
}

template<size_t N>
void AppMainScene::ShowAmong(std::array<Window, N>& windows, int shownIndex, const CppMsg::CppMsgStrInfo* info,
                             bool isReturn, EnumSubDlg subReturnTo, EnumSubDlgAppCommon appCommonReturnTo)
{
    // In number order: a lower dialog leaves before the shown one starts, a higher one after.
    for (int i = 0; i < static_cast<int>(N); ++i)
    {
        GUIBaseWindow* window = Alive(windows[i]);
        if (window == nullptr)
            continue;
        if (i != shownIndex && WindowActiveSelf(window))
            window->Leave();
        SetWindowActive(window, i == shownIndex);
        if (i != shownIndex)
            continue;
        if (!isReturn)
            window->SetReturnToDlg(subReturnTo, appCommonReturnTo);
        window->AddButtonSounds();
        GameAudio::SoundManager::PlayInterfaceSound(GameAudio::SoundManager::kDialogSound);
        window->Init(info, isReturn);
    }
}

void AppMainScene::LoadDlgPrefeb(EnumSubDlg dlg)
{
    LoadInto(m_Dlgs, m_DlgPrefabNames, static_cast<int>(dlg), kSubDlgRootName);
}

void AppMainScene::ShowSubDlg(EnumSubDlg dlg, const CppMsg::CppMsgStrInfo* info, EnumSubDlg returnTo, bool isReturn)
{
    if (dlg == s_CurrShowDlg)
        return;
    LoadDlgPrefeb(dlg);
    ShowAmong(m_Dlgs, static_cast<int>(dlg), info, isReturn, returnTo, EnumSubDlgAppCommon::None);
    s_CurrShowDlg = dlg;
    if (dlg == EnumSubDlg::GameServerVersion || dlg == EnumSubDlg::GameServerSection || dlg == EnumSubDlg::GameServer ||
        dlg == EnumSubDlg::GameMain)
        GuiMainBottomPanel::SetRememberedGameDlg(dlg);
    if (dlg == EnumSubDlg::GameMain)
    {
        LoadDlgPrefeb(EnumSubDlg::Chat);
        LoadDlgPrefeb(EnumSubDlg::Social);
    }
}

void AppMainScene::ShowAppCommonDlgInner(EnumSubDlgAppCommon dlg, const CppMsg::CppMsgStrInfo* info,
                                         EnumSubDlgAppCommon returnTo, bool isReturn)
{
    // No early return: showing the current one again initialises it again.
    LoadInto(m_AppCommonDlgs, m_AppCommonPrefabNames, static_cast<int>(dlg), kAppCommonDlgRootName);
    ShowAmong(m_AppCommonDlgs, static_cast<int>(dlg), info, isReturn, EnumSubDlg::None, returnTo);
    s_CurrShowDlgAppCommon = dlg;
}

// ---- Bridge messages ----------------------------------------------------------------------

void AppMainScene::OnStartCppCall(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    if (!info || info->infos.empty())
        return;
    const std::string& answer = info->infos[0];
    if (answer == "LoginDlg")
        ShowSubDlg(EnumSubDlg::LoginStart, nullptr, EnumSubDlg::None, false);
    else if (answer == "HaveLogined")
    {
        ShowSubDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, false);
        if (SafetyNoticeData* notices = MainSceneNotices())
            notices->AutoLogJumpAction();
    }
}

void AppMainScene::OnAppLoginResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    GuiCommonDlg::CloseWait(false);
    if (!info || info->infos.empty())
        return;
    const std::string& code = info->infos[0];
    if (code == "success")
    {
        OnAppLoginSuccess();
        const AppManager* app = Singleton<AppManager>::InstanceIfExists();
        CppMsg::CppMsgKeyValuePair record;
        record.strKey = "DeviceToken";
        record.strValue = app != nullptr ? app->DeviceToken() : std::string();
        VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&record, CppInterface::CppMsgId::PushInfoToCpp);
        // The token addresses this device's notifications: it is never logged.
        LogModule::LogDebug("AppMainScene: device token {0}",
                            record.strValue.value_or(std::string()).empty() ? "absent" : "sent");
        if (SafetyNoticeData* notices = MainSceneNotices())
        {
            notices->SetIsOnLine(true);
            notices->LoadData();
        }
        return;
    }
    const std::string message = info->infos.size() >= 2 && !info->infos[1].empty()
                                    ? info->infos[1]
                                    : MainScene::Login::LoginErrorCodeTranslate::TranslateLoginErrorCode(code);
    if (code == kSilentLoginCode && (s_CurrShowDlg == EnumSubDlg::Login || s_CurrShowDlg == EnumSubDlg::LoginStart))
        return;
    GuiCommonDlg::ShowOk(
        ZQ::Format(ZQ::GET_STR(kLoginFailText), {OrvaneEngine::FormatArgument(message)}),
        [this] { OnAppLoginFail(EnumCommonDlgResult::Ok); }, std::string(), 0);
}

void AppMainScene::OnAppLoginSuccess()
{
    ShowSubDlg(EnumSubDlg::AppMain, nullptr, EnumSubDlg::None, false);
    if (SafetyNoticeData* notices = MainSceneNotices())
        notices->ClearnJumpAction();
    MainScene::SafetyNotice::MsgNotifysInfoC2SHandler::SendQueryMsg();
}

void AppMainScene::OnAppLoginFail(EnumCommonDlgResult)
{
    ShowSubDlg(EnumSubDlg::Login, nullptr, EnumSubDlg::None, false);
}

void AppMainScene::OnAppLogout(std::shared_ptr<CppMsg::CppMsgStrInfo>)
{
    if (AppManager* app = Singleton<AppManager>::InstanceIfExists())
        app->ClearWhenAppLogout();
    ShowSubDlg(EnumSubDlg::Login, nullptr, EnumSubDlg::None, false);
}

void AppMainScene::OnSafetyNoticeLogCall(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    if (SafetyNoticeData* notices = MainSceneNotices(); notices != nullptr && info)
        notices->AddLogFormCpp(*info);
}

void AppMainScene::OnIntegralChange()
{
    const AppManager* app = Singleton<AppManager>::InstanceIfExists();
    // The change the player just got, not the balance.
    const int64_t change = app != nullptr && app->Points() != nullptr ? app->Points()->LastChange() : 0;
    GuiCommonDlg::ShowIntegral(std::to_string(change), nullptr, ZQ::GET_STR(20033), ZQ::GET_STR(20037), 0);
}

MonoClass* AppMainScene::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "AppLogic", "AppMainScene")
        .Parent(AppSceneBase::ClassIn(image))
        .CppType<AppMainScene>()
        .Method<&AppMainScene::Start>("Start");
}
} // namespace AppLogic
