#include "game/Network/NetConnectThread.h"

namespace Network
{
NetConnectThread::NetConnectThread() : m_Socket(std::make_unique<SPacket::SocketInstance>()) {}

NetConnectThread::~NetConnectThread()
{
    if (m_Thread.joinable())
        m_Thread.join();
}

void NetConnectThread::ConnectToServer(const std::string& host, int port, int kept)
{
    // An attempt runs once; a finished attempt is not restarted.
    if (m_Thread.joinable() || m_IsConnecting.exchange(true))
        return;
    m_Host = host;
    m_Port = port;
    m_Kept = kept;
    m_Thread = std::thread([this] { Run(); });
}

std::string NetConnectThread::ConnectResultInfo() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_ConnectResultInfo;
}

void NetConnectThread::SetUnValid()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Valid = false;
}

bool NetConnectThread::GiveUpUnlessSucceeded()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_IsConnectSuccess.load())
        return false;
    m_Valid = false;
    return true;
}

void NetConnectThread::Run()
{
    m_Socket->close();
    const std::string error = m_Socket->connect(m_Host, m_Port);
    std::lock_guard<std::mutex> lock(m_Lock);
    m_ConnectResultInfo = error;
    if (error.empty() && m_Socket->IsValid())
    {
        // Nobody waits for a late success any more: its socket must not leak.
        if (m_Valid)
            m_IsConnectSuccess.store(true);
        else
            m_Socket->close();
    }
    else
        m_IsConnectSuccess.store(false);
    m_IsConnecting.store(false);
}
} // namespace Network
