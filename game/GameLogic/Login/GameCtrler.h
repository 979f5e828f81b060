// The road from a chosen game server to being online on it, and back: the entry permission of
// the application server (through the native library), the secret token, the connect on the
// second port and then the first, the game login and its change of send code, refusals, the
// user's disconnect and the lost connection with its automatic reconnect. The session flags
// live in GameManager; this behaviour keeps only the current answer and the attempt. It lives
// for the whole process (kept across scene loads).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"

#include <cstdint>
#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgStrInfo;
}
} // namespace CppMsg

namespace GameLogic::Login
{
class GameCtrler : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kCtrlId = 5000;
    static constexpr int kEventType = 7;
    static constexpr const char* kLoginCommand = "LoginGame";
    // Seconds one connect attempt may take while the other port is still to be tried.
    static constexpr int kAttemptTimeout = 6;
    static constexpr int kConnectKept = 500;
    static constexpr float kWaitSeconds = 20.0f;
    static constexpr float kTimeoutTextSeconds = 1.0f;
    // The frames after the login message before the send code changes.
    static constexpr int kCipherCountdown = 3;
    // The application server's code for a secret token that does not match.
    static constexpr const char* kWrongTokenCode = "10";
    // The game server's refusal reasons, lower case, in the order their texts are tried.
    static constexpr const char* kRefusalReasons[] = {
        "your character was signed in again elsewhere.", "your account was signed in from another address.",
        "your password was changed.", "your account was locked.", "your account was unlocked."};
    // Why a connect failed before it started.
    static constexpr const char* kNoPortReason = "no port to connect to";
    static constexpr const char* kFirstPortMissingReason = "the first port is missing";
    // Between the address, the port and the reason of a failed connect's log line.
    static constexpr const char* kLogSeparator = " | ";
    static constexpr const char* kLogPortSeparator = ":";

    static constexpr int kPermissionWaitText = 10160;
    static constexpr int kRefusedText = 10161;
    static constexpr int kConnectWaitText = 10162;
    static constexpr int kConnectFailedText = 10163;
    static constexpr int kLoginWaitText = 10166;
    static constexpr int kTimeOutText = 10012;
    static constexpr int kPcOnlineText = 10249;
    static constexpr int kWrongTokenText = 10232;
    static constexpr int kConnectionLostText = 20008;

    ~GameCtrler() override;
    static GameCtrler* Instance() { return s_Instance; }

    void Awake();
    void OnDestroy();
    // Each frame: the countdown to the change of send code.
    void Update();

    // ---- The handlers (event bus and bridge) ----
    void OnGameServerSelected(std::string serverName);
    void OnConnectGameServerReqResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info);
    void OnConnectServerFinish(int netIndex, bool success, std::string reason);
    void OnConnectLost(int netIndex);
    void OnDisconnect();
    void OnLoginGameServerFail(std::string reason, std::string detail);

    // ---- The dialogs' answers ----
    void SecretTokenWndCallBack(const std::string& token);
    void DoRebind(VqGUI::CommonDlg::EnumCommonDlgResult result);
    void DoSecureLock(VqGUI::CommonDlg::EnumCommonDlgResult result);
    void OnEnterErrorCode();

    void ConnectGameServer();
    void SendConnectGameServerMsg();
    // Shows the game main view again (or initialises it) once the session left the server, and
    // clears what the session learnt there.
    static void ReflashGameMainDlg();

    const std::string& GameServerName() const { return m_GameServerName; }
    const std::string& ServerAddress() const { return m_ServerAddress; }
    int FirstPort() const { return m_FirstPort; }
    int SecondPort() const { return m_SecondPort; }
    int Attempt() const { return m_Attempt; }
    int CipherCountdown() const { return m_CipherCountdown; }
    bool TokenMode() const { return m_TokenMode; }
    // Whether the login key and the cipher code are still held (they go once applied).
    bool HoldsLoginSecrets() const { return m_LoginKey != 0 || m_CipherCode != 0; }

    static MonoClass* Register(MonoImage* image);

private:
    struct Listener
    {
        GameCtrler* owner;
        void OnGameServerSelected(std::string name) { owner->OnGameServerSelected(std::move(name)); }
        void OnConnectServerFinish(int index, bool success, std::string reason)
        {
            owner->OnConnectServerFinish(index, success, std::move(reason));
        }
        void OnConnectLost(int index) { owner->OnConnectLost(index); }
        void OnDisconnect() { owner->OnDisconnect(); }
        void OnLoginGameServerFail(std::string reason, std::string detail)
        {
            owner->OnLoginGameServerFail(std::move(reason), std::move(detail));
        }
        void OnReqResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
        {
            owner->OnConnectGameServerReqResult(std::move(info));
        }
    };

    void ShowWait(int textId, VqGUI::CommonDlg::CommonDlgCallBack callback);
    void ConnectOn(int port, int timeout);
    void FailConnect(const std::string& host, int port, const std::string& reason);
    int CurrentPort() const { return m_Attempt == 0 ? m_SecondPort : m_FirstPort; }
    void ShowLoginErrorCode(const std::string& code);
    void OpenPassportDialog(int dialog);

    Listener m_Listener{this};
    bool m_Listening = false;
    std::string m_ServerAddress;
    std::string m_GameServerName;
    int m_FirstPort = 0;
    int m_SecondPort = 0;
    int m_Attempt = 0;
    uint32_t m_LoginKey = 0;
    uint32_t m_CipherCode = 0;
    int m_CipherCountdown = 0;
    bool m_TokenMode = false;

    static inline GameCtrler* s_Instance = nullptr;
};
} // namespace GameLogic::Login
