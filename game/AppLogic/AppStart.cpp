/*
 * Runs the app from its first object. Awake claims ownership and registers the callbacks, Start
 * launches the resource update, and that update's completion initialises the managers, starts the
 * native library and loads the main scene after a short delay. Update polls the managers every
 * frame, even before that chain has finished, and samples reachability about once a second. Native
 * notices come in through the bridge table, push messages through methods the shell calls by name.
 */
#include "game/AppLogic/AppStart.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/MainScene/AppSafetyCheck/PassportExamDataManager.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/AppLogic/PassportInfoMgr.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/Login/GameCtrler.h"
#include "game/GameLogic/PlayerPreferenceData.h"
#include "game/GameLogic/SceneMgr.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/Global/ServerText.h"
#include "game/Global/Singleton.h"
#include "game/Global/SoundManager.h"
#include "game/Network/NetWorkLogic.h"
#include "scripting-api/Application.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/SceneManager.h"
#include "scripting-api/Screen.h"
#include "scripting-api/Time.h"

#include <cmath>

namespace AppLogic
{
namespace
{
using KickOffDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgKickOff>;
using StrInfoDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
using VqGUI::CommonDlg::GuiCommonDlg;
constexpr int16_t kKickOffId = static_cast<int16_t>(CppInterface::CppMsgId::KickOff);
constexpr int16_t kKickBindId = static_cast<int16_t>(CppInterface::CppMsgId::PassportKickBind);
constexpr int kConnected = 2;

Network::MessageHandlerMgr& BridgeTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

int Reachability()
{
    return AppStart::CurrentReachability();
}

std::string TextOf(MonoObject* text)
{
    // The cast is unchecked, so callers must pass a managed string or null; null reads as empty
    // text.
    return text != nullptr ? reinterpret_cast<MonoString*>(text)->text : std::string();
}
} // namespace

AppStart::~AppStart()
{
    // Only the current instance clears the pointer, so the end of a duplicate leaves the owner's
    // in place.
    if (s_Instance == this)
        s_Instance = nullptr;
    // The callback captures this object, so it must not outlive it, even when OnDestroy has not
    // run.
    if (m_Owner)
        ResManager::s_AllResourcesUpdated = nullptr;
}

// ---- Start-up ------------------------------------------------------------------------------

void AppStart::Awake()
{
    AppManager* app = Singleton<AppManager>::Get();
    if (app != nullptr)
        app->SetIsDebug(FileUtils::IsFileExist(Base::PahtUtils::PersistentDataPath() + "/" + kDebugMarkerFile));
    // The first behaviour to wake becomes the owner. A later one skips this block, so the
    // components and handlers are not added twice.
    if (s_Instance == nullptr)
    {
        m_Owner = true;
        s_Instance = this;
        const OrvaneEngine::MonoBehaviourRef self(this);
        const OrvaneEngine::GameObjectRef host = self.get_gameObject();
        // The main scene is loaded in Single mode, which would otherwise destroy this object and
        // the components added below.
        OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(host);
        OrvaneEngine::Screen::set_sleepTimeout(kNeverSleep);
        OrvaneEngine::Application::set_targetFrameRate(kTargetFrameRate);
        OrvaneEngine::Application::set_runInBackground(true);
        host.AddComponent<GameLogic::SceneMgr>();
        host.AddComponent<GameLogic::Login::GameCtrler>();
        // The game's music and interface sounds live as long as the entry object does.
        host.AddComponent<GameAudio::SoundManager>();
        // Set in Awake, ahead of the update that Start launches, so a completion finds its
        // callback in place.
        ResManager::s_AllResourcesUpdated = [this] { ResourceOnAllUpdated(); };
        BridgeTable().RegisterDelegate<CppMsg::CppMsgKickOff>(kKickOffId,
                                                              KickOffDelegate::Bind<&AppStart::OnKickOff>(this));
        BridgeTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
            kKickBindId, StrInfoDelegate::Bind<&AppStart::OnPassportKickBind>(this));
        GameLogic::PlayerPreferenceData::Register();
    }
    if (app != nullptr)
        app->SetDeviceToken(std::string());
}

void AppStart::Start()
{
    // A duplicate must not start a second resource update.
    if (!m_Owner)
        return;
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(AutoUpdate());
}

System::Collections::EnumeratorRoutine AppStart::AutoUpdate()
{
    // Yields once before the work, so Init runs when the coroutine is resumed and not during its
    // first step.
    co_yield nullptr;
    ResManager::Init();
}

// The order matters: both managers are initialised before the native library starts, and the scene
// change is only scheduled after that. A manager that cannot be had is skipped, and the chain goes
// on without it.
void AppStart::ResourceOnAllUpdated()
{
    LogModule::LogDebug("AppStart: every resource is current");
    if (AppManager* app = Singleton<AppManager>::Get())
        app->Initialize();
    if (GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get())
        game->Initialize();
    LogModule::LogDebug("AppStart: managers initialised");
    if (AppManager* app = Singleton<AppManager>::Get())
        app->OnAppStart();
    LogModule::LogDebug("AppStart: native library started");
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(EnterMainScene());
}

System::Collections::EnumeratorRoutine AppStart::EnterMainScene()
{
    // At the target of 15 frames a second, the half second is seven or eight frames.
    co_yield OrvaneEngine::WaitForSeconds(kMainSceneDelay);
    LogModule::Info(std::string(kEnteringLog) + " {0}", kMainSceneName);
    OrvaneEngine::SceneManager::LoadScene(kMainSceneName, OrvaneEngine::LoadSceneMode::Single);
}

// ---- Per frame -----------------------------------------------------------------------------

void AppStart::Update()
{
    if (AppManager* app = Singleton<AppManager>::Get())
        app->Update();
    if (GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get())
        game->Update();
    MonitorNetState();
}

// The no-network panel follows the current sample, while the disconnect and the tips need a change
// since the last one. A drop that comes and goes between two samples is therefore not noticed.
void AppStart::MonitorNetState()
{
    const float now = OrvaneEngine::Time::get_time();
    // Zero stands for "no sample yet": the first state becomes the baseline, so start-up shows no
    // tip. A call at time 0 leaves the mark at zero, and the next call takes the baseline again.
    if (std::fabs(m_LastCheckTime) < 0.0001f)
    {
        m_LastReachability = Reachability();
        m_LastCheckTime = now;
    }
    // The gap must exceed the interval: after a check at 10.0, a call at 11.0 still returns.
    if (!(now - m_LastCheckTime > kNetCheckInterval))
        return;
    m_CurReachability = Reachability();

    if (GuiCommonDlg::Exists())
    {
        if (const VqGUI::CommonDlg::NotNetworkPanel* panel = GuiCommonDlg::GetNotNetwork())
        {
            if (m_CurReachability == 0)
            {
                // Showing tests the visible state and respects HideTemp. Hiding tests the panel's
                // own flag, so a panel switched on beneath an inactive parent is switched off too.
                if (!panel->activeInHierarchy && !panel->HideTemp)
                    GuiCommonDlg::SetNotNetworkActive(true);
            }
            else if (panel->activeSelf)
                GuiCommonDlg::SetNotNetworkActive(false);
        }
    }

    if (m_CurReachability != m_LastReachability)
    {
        // Only a switch between two working networks gets here: 1 to 2 does, 1 to 0 and 0 to 2 do
        // not.
        if (m_CurReachability != 0 && m_LastReachability != 0)
        {
            AppManager* app = Singleton<AppManager>::Get();
            Network::NetWorkLogic* connection = app != nullptr ? app->AppNetwork() : nullptr;
            // A connection already made over the new network has a matching type and is kept; one
            // still tied to the old network is closed.
            if (connection != nullptr && connection->GetConnectStautus() == kConnected &&
                connection->CurrUseNetType() != m_CurReachability)
            {
                LogModule::LogDebug("AppStart: network changed to {0}, connected over {1}; disconnecting",
                                    m_CurReachability, connection->CurrUseNetType());
                connection->DisconnectServer();
            }
        }
        if (GuiCommonDlg::Exists())
        {
            // Reachability 0 gets no tip, since the panel above already reports it.
            if (m_CurReachability == 1)
                GuiCommonDlg::ShowTip(kCarrierTip, kNetTipSeconds);
            else if (m_CurReachability == 2)
                GuiCommonDlg::ShowTip(kLocalTip, kNetTipSeconds);
        }
        m_LastReachability = m_CurReachability;
    }
    m_LastCheckTime = now;
}

void AppStart::OnApplicationPause(bool paused)
{
    LogModule::LogDebug("AppStart: paused {0}", paused);
    // Only going into the pause matters. Nothing reconnects here: the flag just marks what the
    // next disconnect should lead to.
    if (!paused)
        return;
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    if (game != nullptr && game->OnLineState())
    {
        LogModule::LogDebug("AppStart: online while paused; reconnect at the next disconnect");
        game->SetIsNeedReconnectWhenDisconnect(true);
    }
}

void AppStart::OnApplicationFocus(bool focused)
{
    LogModule::LogDebug("AppStart: focused {0}", focused);
    // The sense is the reverse of the pause call: here false means the app is being left.
    if (focused)
        return;
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    if (game != nullptr && game->OnLineState())
    {
        LogModule::LogDebug("AppStart: online without focus; reconnect at the next disconnect");
        game->SetIsNeedReconnectWhenDisconnect(true);
    }
}

void AppStart::OnDestroy()
{
    // A duplicate's end must not take down the connection and native library that the owner still
    // uses.
    if (!m_Owner)
        return;
    BridgeTable().RemoveDelegate<CppMsg::CppMsgKickOff>(kKickOffId, KickOffDelegate::Bind<&AppStart::OnKickOff>(this));
    // The completion callback holds this behaviour uncounted: an update finishing after the
    // entry object is gone must not call into it.
    ResManager::s_AllResourcesUpdated = nullptr;
    if (AppManager* app = Singleton<AppManager>::Get())
        app->OnDestroy();
}

// ---- The native library's notices ------------------------------------------------------------

void AppStart::OnKickOff(std::shared_ptr<CppMsg::CppMsgKickOff> msg)
{
    // The account state is cleared at once, without waiting for the dialog; only the refresh of
    // the main scene waits for the player's OK.
    if (AppManager* app = Singleton<AppManager>::Get())
        app->ClearWhenAppLogout();
    // A null message still brings up the dialog, with time 0 and an empty device name.
    const std::string when = DateTimeEx::ConvertServerTime(msg ? msg->timestamp : 0);
    // The device's name is the server's text: shown as the characters it is.
    const std::string device = ServerText::Plain(msg ? msg->devicename.value_or(std::string()) : std::string());
    GuiCommonDlg::ShowOk(
        GameContent::Config::FormatStr(kKickOffText, {when, device}),
        [this] { DoAfterKickOff(EnumCommonDlgResult::Ok); }, std::string(), 0);
}

void AppStart::DoAfterKickOff(EnumCommonDlgResult)
{
    AppMainScene::Reflash();
}

void AppStart::OnPassportKickBind(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // Both of the first two texts are used below, so a shorter notice is dropped whole.
    if (!info || info->infos.size() < 2)
        return;
    const std::string text = GameContent::Config::FormatStr(
        kKickBindText, {ServerText::Plain(info->infos[0]), ServerText::Plain(info->infos[1])});
    // Kept as received, unlike the plain form shown in the dialog, because the exam data and
    // OnRebind work with this value. It is stored before the dialog opens, since the answer
    // arrives later and carries only the button.
    m_KickedPassport = info->infos[0];
    if (auto* exam = Singleton<MainScene::AppSafetyCheck::PassportExamDataManager>::Get())
        exam->SetNeedChecKAgain(m_KickedPassport);
    GuiCommonDlg::ShowOkCancel(
        text, [this](EnumCommonDlgResult result) { OnRebind(result); },
        GameContent::Config::StrDefConfig::GetStrById(10077), GameContent::Config::StrDefConfig::GetStrById(30005),
        GameContent::Config::StrDefConfig::GetStrById(30004));
}

void AppStart::OnRebind(EnumCommonDlgResult result)
{
    // Requested for either answer, so a cancel refreshes the passport data as well.
    if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get())
        passports->ReqPassportInfo(false);
    if (result != EnumCommonDlgResult::Ok)
        return;
    CppMsg::CppMsgStrInfo info;
    info.infos.push_back(m_KickedPassport);
    AppMainScene::ShowDlg(static_cast<EnumSubDlg>(3), &info, AppMainScene::CurrShowDlg(), false);
    GuiCommonDlg::ShowWait(10079, 10012, nullptr, 20.0f, 1.0f);
}

void AppStart::ReflashPassportInfo(EnumCommonDlgResult)
{
    if (PassportInfoMgr* passports = Singleton<PassportInfoMgr>::Get())
        passports->ReqPassportInfo(false);
}

// ---- The shell's push messages ---------------------------------------------------------------

void AppStart::DeviceTokenCallbalck(const std::string& token)
{
    // An empty token is ignored, so it cannot overwrite one already held.
    if (token.empty())
        return;
    AppManager* app = Singleton<AppManager>::Get();
    if (app == nullptr)
        return;
    app->SetDeviceToken(token);
    // The push sends the token the manager holds, so it has to follow the setter.
    app->PushDeviceTokenToCpp();
}

void AppStart::PushOpenDialg(const std::string& text)
{
    // Looks for an existing manager instead of creating one: a push message that arrives before
    // there is a manager is dropped.
    if (AppManager* app = Singleton<AppManager>::InstanceIfExists(); app != nullptr && app->Notices() != nullptr)
        app->Notices()->OpenDialg(text);
}

void AppStart::JumpNoticeInfoDlg(const std::string& text)
{
    if (AppManager* app = Singleton<AppManager>::InstanceIfExists(); app != nullptr && app->Notices() != nullptr)
        app->Notices()->JumpNoticeInfoDlg(text);
}

// The shell's call carries a managed string, which this converts. A null becomes empty and is then
// ignored like an empty token.
void AppStart::DeviceTokenMessage(MonoObject* token)
{
    DeviceTokenCallbalck(TextOf(token));
}

void AppStart::PushOpenMessage(MonoObject* text)
{
    PushOpenDialg(TextOf(text));
}

void AppStart::JumpNoticeMessage(MonoObject* text)
{
    JumpNoticeInfoDlg(TextOf(text));
}

int AppStart::CurrentReachability()
{
    // The test is for presence, not value, so an override of 0 counts and simulates having no
    // network.
    return s_ReachabilityForTests ? *s_ReachabilityForTests : OrvaneEngine::Application::get_internetReachability();
}

MonoClass* AppStart::Register(MonoImage* image)
{
    // The names are what callers look up, so their spelling must stay as it is. The last three
    // bind the managed-string wrappers under the names of the std::string methods.
    return ManagedClassBuilder(image, "AppLogic", "AppStart")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AppStart>()
        .Method<&AppStart::Awake>("Awake")
        .Method<&AppStart::Start>("Start")
        .Method<&AppStart::Update>("Update")
        .Method<&AppStart::OnDestroy>("OnDestroy")
        .Method<&AppStart::OnApplicationPause>("OnApplicationPause")
        .Method<&AppStart::OnApplicationFocus>("OnApplicationFocus")
        .Method<&AppStart::OnApplicationQuit>("OnApplicationQuit")
        .Method<&AppStart::DeviceTokenMessage>("DeviceTokenCallbalck")
        .Method<&AppStart::PushOpenMessage>("PushOpenDialg")
        .Method<&AppStart::JumpNoticeMessage>("JumpNoticeInfoDlg");
}
} // namespace AppLogic
