/*
 * Carries the application server's login from address to outcome, over a connection it borrows and
 * does not own. Attach subscribes to the connect events and the bridge's login result, and Detach
 * undoes exactly that. DoConnect resolves the address and sets m_IsLogining; OnConnectServerFinish
 * reports the socket, and OnConHarlServResult ends the login. Messages kept while the connection
 * was down are sent on a successful login and dropped when the connect or the login fails.
 */
#include "game/AppLogic/GUIConnectServer.h"

#include "game/AppLogic/GUIBaseWindow.h"

#include "GameMessages.h"
#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/AppLogic/AppStart.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/Login/LoginErrorCodeTranslate.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifysInfoC2SHandler.h"
#include "game/Base/PahtUtils.h"
#include "game/CppInterface/CppInfoGetter.h"
#include "game/CppInterface/CppMsgId.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/GameContent/Config/StrFormat.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/PackageManager.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "game/Network/NetWorkLogic.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TextAssetRef.h"

#include <fstream>
#include <sstream>

namespace AppLogic
{
namespace
{
using ResultHandler = MessageHandler<int, bool, std::string>;
using LostHandler = MessageHandler<int>;
using ResultDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
using VqGUI::CommonDlg::GuiCommonDlg;
constexpr int16_t kConnectResultId = static_cast<int16_t>(CppInterface::CppMsgId::ConnectResult);

std::string ConnectText(int id)
{
    return GameContent::Config::StrDefConfig::GetStrById(id);
}

Network::MessageHandlerMgr& ConnectResultTable()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

// The debug file's text; false when it is missing, unreadable or too large to be settings.
bool ReadSettingsFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // One byte more than the limit is requested, so an oversized file shows itself without being
    // read whole: a count equal to the limit is accepted, one above it is refused.
    std::string bytes(kMaxAppServerSettingsBytes + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer puts the stream in a failed state, which is expected here;
    // gcount still gives the bytes that arrived. An empty file yields an empty text and true.
    const size_t read = static_cast<size_t>(file.gcount());
    if (read > kMaxAppServerSettingsBytes)
    {
        LogModule::Error("GUIConnectServer: {0} is larger than {1} bytes; not read", path,
                         static_cast<int64_t>(kMaxAppServerSettingsBytes));
        return false;
    }
    text.assign(bytes.data(), read);
    return true;
}
} // namespace

GUIConnectServer::~GUIConnectServer()
{
    // Covers a dialog that is destroyed without OnDestroy. After an earlier Detach this finds no
    // connection and changes nothing.
    Detach();
}

// ---- Life cycle ------------------------------------------------------------------------------

void GUIConnectServer::Awake()
{
    const OrvaneEngine::MonoBehaviourRef self(this);
    // Done before the connection is looked up, so the object survives scene loads even when there
    // is no connection to attach.
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(self.get_gameObject());
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    Network::NetWorkLogic* connection = app != nullptr ? app->AppNetwork() : nullptr;
    if (connection == nullptr)
    {
        // The dialog still exists for the connection's drain, which then keeps its messages.
        s_Instance = this;
        LogModule::Error("GUIConnectServer: the application manager has no connection yet; nothing will connect");
        return;
    }
    Attach(*connection);
}

void GUIConnectServer::OnDestroy()
{
    Detach();
}

void GUIConnectServer::Attach(Network::NetWorkLogic& connection)
{
    // Drops the subscriptions of an earlier Attach; without this, attaching twice would subscribe
    // the listener twice.
    Detach();
    m_Connection = &connection;
    s_Instance = this;
    MessageHelper::AddListener(MessageName::ConnectServerFinish,
                               ResultHandler::Bind<&Listener::OnConnectServerFinish>(&m_Listener));
    MessageHelper::AddListener(MessageName::ConnectLost, LostHandler::Bind<&Listener::OnConnectLost>(&m_Listener));
    ConnectResultTable().RegisterDelegate<CppMsg::CppMsgStrInfo>(
        kConnectResultId, ResultDelegate::Bind<&Listener::OnConHarlServResult>(&m_Listener));
}

void GUIConnectServer::Detach()
{
    // Only the dialog that holds the slot clears it, so destroying an older dialog does not hide a
    // newer one. This stands before the connection test because Awake fills the slot even without
    // a connection.
    if (s_Instance == this)
        s_Instance = nullptr;
    if (m_Connection == nullptr)
        return;
    // The delegates are bound anew from the same methods and the same m_Listener as in Attach. The
    // two lists must stay in step, or a subscription would outlive the dialog it points to.
    MessageHelper::RemoveListener(MessageName::ConnectServerFinish,
                                  ResultHandler::Bind<&Listener::OnConnectServerFinish>(&m_Listener));
    MessageHelper::RemoveListener(MessageName::ConnectLost, LostHandler::Bind<&Listener::OnConnectLost>(&m_Listener));
    // The bridge receiver may already be gone at the end of the process.
    if (CppInterface::CppMsgReceiver* receiver = VqSingleton<CppInterface::CppMsgReceiver>::InstanceIfExists())
        receiver->m_MsgHandlerMgr.RemoveDelegate<CppMsg::CppMsgStrInfo>(
            kConnectResultId, ResultDelegate::Bind<&Listener::OnConHarlServResult>(&m_Listener));
    m_Connection = nullptr;
}

// ---- Settings --------------------------------------------------------------------------------

const std::string& GUIConnectServer::TessalyServerIp()
{
    // Empty means not read yet, so a read that brought no address is tried again on the next call.
    // A successful load writes address and port together: a caller that sets only one of them
    // loses it when the other is loaded.
    if (m_ServerIp.empty())
        LoadHarlserverInfoFromFile();
    return m_ServerIp;
}

int GUIConnectServer::TessalyServerPort()
{
    if (m_ServerPort == 0)
        LoadHarlserverInfoFromFile();
    return m_ServerPort;
}

void GUIConnectServer::SetAddressOverride(const std::string& ip, int port)
{
    // Only stored here. It takes effect at the next load, so an address already read stays in use
    // until LoadHarlserverInfoFromFile runs again.
    s_AddressOverride = AppServerEndpoint{ip, port};
}

void GUIConnectServer::LoadHarlserverInfoFromFile()
{
    // The run's own address (the app's --app-server) wins over the server list.
    if (!s_AddressOverride.ip.empty())
    {
        m_ServerIp = s_AddressOverride.ip;
        m_ServerPort = s_AddressOverride.port;
        LogModule::Info("GUIConnectServer: application server {0}:{1} (given for this run)", m_ServerIp, m_ServerPort);
        return;
    }
    // The readers work on a copy that starts with the current values. The members are written only
    // after a good read, so a refused text cannot leave a new address beside an old port.
    AppServerEndpoint endpoint{m_ServerIp, m_ServerPort};
    AppServerSettingsRead read = AppServerSettingsRead::Absent;
    std::string error;
    std::string source;
    AppManager* app = Singleton<AppManager>::InstanceIfExists();
    // Without an application manager the asset is read, as in a build that is not for debugging.
    if (app != nullptr && app->IsDebug())
    {
        source = Base::PahtUtils::PersistentDataPath() + "/" + kAppServerDebugFile;
        std::string text;
        if (ReadSettingsFile(source, text))
            read = ReadAppServerLines(SplitSettingsLines(text), endpoint, error);
    }
    else
    {
        source = kAppServerAsset;
        const OrvaneEngine::TextAssetRef asset(ResManager::LoadAsset<OrvaneEngine::TextAsset>(kAppServerAsset));
        const std::string text = asset ? asset.get_text() : std::string();
        LogModule::LogDebug("GUIConnectServer: server settings {0}", text);
        read = ReadAppServerAsset(text, endpoint, error);
    }
    if (read == AppServerSettingsRead::Refused)
    {
        LogModule::Error("GUIConnectServer: {0}: {1}; the server address stays {2}:{3}", source, error, m_ServerIp,
                         m_ServerPort);
        return;
    }
    // Nothing to read is no error: a debug file that cannot be opened ends here without a further
    // log line, and the current values stay.
    if (read == AppServerSettingsRead::Absent)
        return;
    m_ServerIp = endpoint.ip;
    m_ServerPort = endpoint.port;
    LogModule::Info("GUIConnectServer: application server {0}:{1}", m_ServerIp, m_ServerPort);
}

// ---- Connect ---------------------------------------------------------------------------------

void GUIConnectServer::DoConnect()
{
    if (IsLogining() || m_Connection == nullptr)
        return;
    // Either read may fill both values, so both run before either is used.
    TessalyServerIp();
    TessalyServerPort();
    m_Connection->ConnectToServer(m_ServerIp, m_ServerPort, kConnectKeep, kConnectTimeoutSeconds);
    // Stays set after the socket is up, because it covers the key exchange and login as well; a
    // failed connect, a lost connection or the login result clears it.
    m_IsLogining = true;
}

bool GUIConnectServer::IsLogining() const
{
    return m_IsLogining && m_Connection != nullptr && !m_Connection->IsDisconnected();
}

// The connect events are raised for other connections too. The index alone is not enough: if this
// connection was pointed at another address or port, its events do not belong to the application
// server's login. The address getters may load the settings, which is why this method is not
// const.
bool GUIConnectServer::IsOwnConnection(int netIndex)
{
    return m_Connection != nullptr && netIndex == m_Connection->CppNetWorkLogicIndex() &&
           m_Connection->GetIp() == TessalyServerIp() && m_Connection->GetPort() == TessalyServerPort();
}

void GUIConnectServer::OnConnectServerFinish(int netIndex, bool success, std::string text)
{
    if (!IsOwnConnection(netIndex))
        return;
    // m_IsLogining is left set on this path, so DoConnect starts no second connect while the login
    // result is awaited.
    if (success)
    {
        // The native library starts the key exchange; the login result arrives as bridge id 6.
        OnConnectToAppServer();
        return;
    }
    GuiCommonDlg::CloseWait(true);
    // The login is ended and the kept messages are dropped before the user is told, whichever of
    // the two notices follows.
    m_IsLogining = false;
    m_Connection->ClearBackUp();
    // A reachability of 0 means no network, and the user is offered the system settings. Any other
    // value means the server did not answer despite a network, and a short tip is enough.
    if (AppStart::CurrentReachability() != 0)
    {
        LogModule::LogDebug("GUIConnectServer: connect failed with a network: {0}", text);
        GuiCommonDlg::CloseWait(false);
        GuiCommonDlg::ShowTip(ConnectText(kConnectFailedText), kTipSeconds);
        return;
    }
    LogModule::LogDebug("GUIConnectServer: connect failed without a network: {0}", text);
    // The callback holds a plain pointer to this dialog, so the dialog must still exist when the
    // question is answered.
    GuiCommonDlg::ShowOkCancel(
        ConnectText(kNoNetworkText), [this](EnumCommonDlgResult result) { DoWhenNetworkClose(result); }, std::string(),
        ConnectText(kNoNetworkSettingsText), ConnectText(kNoNetworkCancelText));
}

void GUIConnectServer::OnConnectLost(int netIndex)
{
    if (!IsOwnConnection(netIndex))
        return;
    // A connection lost during its key exchange ends that login; the next message queued while
    // down starts the reconnect.
    m_IsLogining = false;
    LogModule::LogDebug("GUIConnectServer: the application server connection was lost");
}

// The first entry is the code; the meaning of the second depends on it. {"success", "AutoLogin"}
// sends the kept messages, the device token and the notice query; {"success"} sends only the kept
// messages; {"needupdate"} asks for the update; any other code is a failed login, with the second
// entry as its text if there is one.
void GUIConnectServer::OnConHarlServResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    // Cleared before the checks, so that even an empty answer ends the login and a later DoConnect
    // is not held back.
    m_IsLogining = false;
    if (info == nullptr || info->infos.empty() || m_Connection == nullptr)
        return;
    const std::string& code = info->infos[0];
    if (code == "success")
    {
        m_Connection->SendBackUp();
        if (info->infos.size() > 1 && info->infos[1] == "AutoLogin")
        {
            AppManager* app = Singleton<AppManager>::Get();
            if (app != nullptr)
                app->PushDeviceTokenToCpp();
            // The token addresses this device's notifications: it is never logged.
            LogModule::LogDebug("GUIConnectServer: automatic login; device token {0}",
                                app != nullptr && !app->DeviceToken().empty() ? "sent" : "absent");
            MainScene::SafetyNotice::MsgNotifysInfoC2SHandler::SendQueryMsg();
        }
        return;
    }
    // Every code that reaches this point is a failure, so the messages kept for the server are
    // dropped.
    m_Connection->ClearBackUp();
    if (code == "needupdate")
    {
        GuiCommonDlg::CloseWait(false);
        GuiCommonDlg::ShowOkCancel(
            ConnectText(kNeedUpdateText), [this](EnumCommonDlgResult result) { OnNeedUpdate(result); }, std::string(),
            ConnectText(kNeedUpdateOkText), ConnectText(kNeedUpdateQuitText));
        return;
    }
    // The server's own text is preferred; the code is translated only when that text is absent or
    // empty.
    const std::string message = info->infos.size() > 1 && !info->infos[1].empty()
                                    ? info->infos[1]
                                    : MainScene::Login::LoginErrorCodeTranslate::TranslateLoginErrorCode(code);
    // The wait dialog is closed before the test for the login screens, because they too must be
    // freed from it although no message is shown over them.
    GuiCommonDlg::CloseWait(false);
    const int current = s_SceneCalls.Get().currentDialog ? s_SceneCalls.Get().currentDialog()
                                                         : static_cast<int>(AppMainScene::CurrShowDlg());
    // The constants 0 and 6 equal EnumSubDlg::Login and EnumSubDlg::LoginStart and must change
    // together with them.
    if (current == kPhoneLoginDlg || current == kStartLoginDlg)
        return;
    // ShowOk's callback carries no result, so Ok is passed on by hand.
    GuiCommonDlg::ShowOk(
        GameContent::Config::FormatStr(kLoginFailedText, {message}),
        [this] { OnAutoConnectFail(EnumCommonDlgResult::Ok); }, std::string(), 0);
}

// ---- Dialog callbacks ------------------------------------------------------------------------

void GUIConnectServer::DoWhenNetworkClose(EnumCommonDlgResult result)
{
    // Any other answer just leaves the dialog; neither answer starts a new connect, which is left
    // to a later DoConnect.
    if (result == EnumCommonDlgResult::Ok)
        CppInterface::CppInfoGetter::OpenSystemSetDlg();
}

void GUIConnectServer::OnNeedUpdate(EnumCommonDlgResult result)
{
    // Any answer but Ok quits the application, since the server has refused this version.
    if (result != EnumCommonDlgResult::Ok)
    {
        GUIBaseWindow::QuitApplication();
        return;
    }
    if (PackageManager* packages = PackageManager::get_Instance())
        packages->CheckVersion();
}

void GUIConnectServer::OnAutoConnectFail(EnumCommonDlgResult)
{
    LogModule::LogDebug("GUIConnectServer: the automatic login failed; the main scene starts over");
    // An empty hook member falls back to the main scene, so a test may replace the restart without
    // replacing the current dialog's number.
    if (s_SceneCalls.Get().reflash)
        s_SceneCalls.Get().reflash();
    else
        AppMainScene::Reflash();
}

MonoClass* GUIConnectServer::Register(MonoImage* image)
{
    // Only the two life-cycle methods are bound by name. The connect and login events arrive
    // through m_Listener and need no entry here.
    return ManagedClassBuilder(image, "AppLogic", "GUIConnectServer")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIConnectServer>()
        .Method<&GUIConnectServer::Awake>("Awake")
        .Method<&GUIConnectServer::OnDestroy>("OnDestroy");
}
} // namespace AppLogic
