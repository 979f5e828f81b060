// The application-server connect dialog, reduced to its connection logic: it starts the connect
// of the application connection when that connection needs one, tells the native library when
// the socket is up (key exchange and stored-login sign-in follow), and sends or drops the
// messages kept while the connection was down according to the login result.
#pragma once

#include <memory>
#include <string>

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
class GUIConnectServer
{
public:
    // Takes the application connection, which must outlive the dialog; the dialog registers its
    // listeners here and becomes the instance.
    explicit GUIConnectServer(Network::NetWorkLogic& appConnection);
    ~GUIConnectServer();
    GUIConnectServer(const GUIConnectServer&) = delete;
    GUIConnectServer& operator=(const GUIConnectServer&) = delete;

    // The dialog that exists, or null.
    static GUIConnectServer* Instance() { return s_Instance; }

    const std::string& TessalyServerIp() const { return m_ServerIp; }
    void SetTessalyServerIp(std::string ip) { m_ServerIp = std::move(ip); }
    int TessalyServerPort() const { return m_ServerPort; }
    void SetTessalyServerPort(int port) { m_ServerPort = port; }
    // A connect and login of the application server is under way.
    bool IsLogining() const { return m_IsLogining; }

    // Starts the connect unless one is under way.
    void DoConnect();

    // Event 45: the result of a connect of some connection.
    void OnConnectServerFinish(int netIndex, bool success, std::string text);
    // Event 46: a connection was lost.
    void OnConnectLost(int netIndex);
    // Bridge id 6: the native library's answer after the key exchange, or the result of the
    // automatic login.
    void OnConHarlServResult(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    // The time-out of the application server's connect, in seconds.
    static constexpr int kConnectTimeoutSeconds = 6;

private:
    bool IsOwnConnection(int netIndex) const;

    static inline GUIConnectServer* s_Instance = nullptr;
    Network::NetWorkLogic& m_Connection;
    std::string m_ServerIp;
    int m_ServerPort = 0;
    bool m_IsLogining = false;
};
} // namespace AppLogic
