// The application-server connect dialog: a behaviour on the main scene's object
// "GUIConnectServer", kept across scene loads. It owns the connect of the application
// manager's connection: it knows the server's address and port (from the settings on first
// use), starts the connect when a message waits for it, tells the native library when the
// socket is up (key exchange and stored-login sign-in follow), sends or drops the messages
// kept while the connection was down according to the login result, and shows the outcome: a
// tip or the network-settings question when the connect fails, the update prompt when the
// server wants a newer application, the error of a failed automatic login.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/Global/TestHook.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

#include <functional>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace Network
{
class NetWorkLogic;
}

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgStrInfo;
}
} // namespace CppMsg

namespace AppLogic
{
class GUIConnectServer : public OrvaneEngine::MonoBehaviour
{
public:
    using EnumCommonDlgResult = VqGUI::CommonDlg::EnumCommonDlgResult;

    GUIConnectServer() = default;
    ~GUIConnectServer() override;
    GUIConnectServer(const GUIConnectServer&) = delete;
    GUIConnectServer& operator=(const GUIConnectServer&) = delete;

    // The dialog that exists, or null.
    static GUIConnectServer* Instance() { return s_Instance; }

    // What the dialog asks of the main scene: the number of the dialog shown now, and the start
    // over after a failed automatic login. The main scene's static calls unless a test without
    // a scene sets its own (an empty member keeps the scene's call).
    struct MainSceneCalls
    {
        std::function<int()> currentDialog;
        std::function<void()> reflash;
    };
    static void SetMainSceneCallsForTests(MainSceneCalls calls) { s_SceneCalls = std::move(calls); }

    // Takes the application manager's connection (an error line without one), survives scene
    // loads, and joins the bus (events 45, 46) and the bridge (id 6).
    void Awake();
    void OnDestroy();
    // The same joining for a given connection, without a game object (the road's rig and its
    // benchmark); the connection must outlive the dialog or its Detach.
    void Attach(Network::NetWorkLogic& connection);
    void Detach();

    // Read from the settings on first use while empty (0).
    const std::string& TessalyServerIp();
    void SetTessalyServerIp(std::string ip) { m_ServerIp = std::move(ip); }
    int TessalyServerPort();
    void SetTessalyServerPort(int port) { m_ServerPort = port; }
    // A connect and login of the application server is under way. A connection that went down
    // without a word (the wait dialog's time-out disconnects it) ends the login it carried, so
    // the next message queued while down can start another.
    bool IsLogining() const;

    // Debug builds: the file under the persistent data path; others: the text asset. A text
    // that does not hold both leaves address and port as they are.
    void LoadHarlserverInfoFromFile();
    // An address that replaces the settings' for the whole run; an empty ip removes it.
    static void SetAddressOverride(const std::string& ip, int port);

    // Starts the connect unless one is under way.
    void DoConnect();
    // Event 45: the result of a connect of some connection.
    void OnConnectServerFinish(int netIndex, bool success, std::string text);
    // Event 46: a connection was lost.
    void OnConnectLost(int netIndex);
    // Bridge id 6: the native library's answer after the key exchange, or the result of the
    // automatic login.
    void OnConHarlServResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    // Dialog callbacks.
    void DoWhenNetworkClose(EnumCommonDlgResult result);
    void OnNeedUpdate(EnumCommonDlgResult result);
    void OnAutoConnectFail(EnumCommonDlgResult result);

    static MonoClass* Register(MonoImage* image);

    static constexpr const char* kObjectName = "GUIConnectServer";
    // The time-out of the application server's connect, in seconds.
    static constexpr int kConnectTimeoutSeconds = 6;
    static constexpr int kConnectKeep = 500;
    static constexpr float kTipSeconds = 2.0f;
    static constexpr int kConnectFailedText = 10010;
    static constexpr int kNoNetworkText = 10259;
    static constexpr int kNoNetworkSettingsText = 10253;
    static constexpr int kNoNetworkCancelText = 10254;
    static constexpr int kNeedUpdateText = 10305;
    static constexpr int kNeedUpdateOkText = 10306;
    static constexpr int kNeedUpdateQuitText = 10307;
    static constexpr int kLoginFailedText = 10009;
    // The login screens (phone login, start login) show their own errors.
    static constexpr int kPhoneLoginDlg = 0;
    static constexpr int kStartLoginDlg = 6;

private:
    // The bus and the bridge call this plain member rather than the behaviour itself, so a
    // listener never holds the behaviour's script object: the dialog works the same on a game
    // object and without one.
    struct Listener
    {
        GUIConnectServer* dialog;
        void OnConnectServerFinish(int netIndex, bool success, std::string text)
        {
            dialog->OnConnectServerFinish(netIndex, success, std::move(text));
        }
        void OnConnectLost(int netIndex) { dialog->OnConnectLost(netIndex); }
        void OnConHarlServResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
        {
            dialog->OnConHarlServResult(std::move(info));
        }
    };

    bool IsOwnConnection(int netIndex);

    Listener m_Listener{this};

    static inline GUIConnectServer* s_Instance = nullptr;
    static inline TestHook<MainSceneCalls> s_SceneCalls;
    static inline AppServerEndpoint s_AddressOverride;
    Network::NetWorkLogic* m_Connection = nullptr;
    std::string m_ServerIp;
    int m_ServerPort = 0;
    bool m_IsLogining = false;
};
} // namespace AppLogic
