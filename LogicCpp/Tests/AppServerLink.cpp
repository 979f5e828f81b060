#include "LogicCpp/Tests/AppServerLink.h"

#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Tests/LogicTestFixture.h"
#include "tools/appserver-sim/SimPeer.h"

#include <algorithm>
#include <vector>

namespace LogicCpp
{

AppServerLink::AppServerLink(AppServerSim::SimPeer& server, bool streamed) : m_Server(server), m_Streamed(streamed)
{
    m_Network = CreateNetWork(true, true, true);
    m_SendSlot = GetEncryptorIndex();
    m_RecvSlot = GetEncryptorIndex();
    PushConnectionSettings(m_Network, m_SendSlot, m_RecvSlot);
}

void AppServerLink::Connect()
{
    m_Server.OnConnect();
    CreateEncryptor(m_SendSlot, 0, 0);
    CreateEncryptor(m_RecvSlot, 0, 0);
    m_Pending.clear();
    m_HaveHeader = false;
    m_Up = m_Server.IsConnected();
    m_Connecting = true;
    OnConnectToAppServer();
    Pump();
}

void AppServerLink::FinishConnect(bool loginSucceeded)
{
    m_Connecting = false;
    if (loginSucceeded)
        SendBackupNetMsg(m_Network);
    else
        ClearBackupNetMsg(m_Network);
    Pump();
}

void AppServerLink::Drop()
{
    m_Server.Disconnect();
    m_Up = false;
    m_Pending.clear();
    m_HaveHeader = false;
}

void AppServerLink::Pump()
{
    for (int round = 0; round < 64; ++round)
    {
        ClientToServer();
        if (!ServerToClient())
            return;
    }
}

void AppServerLink::ClientToServer()
{
    const bool connMsg = m_Connecting;
    const int size = connMsg ? GetSendNetMsgSize_ConnMsg(m_Network) : GetSendNetMsgSize(m_Network);
    if (size <= 0)
        return;
    if (!m_Up)
    {
        // Nothing can go out: the library keeps the frames for after the reconnect.
        if (!connMsg)
            BackupNetMsg(m_Network);
        return;
    }
    std::vector<unsigned char> block(static_cast<size_t>(size));
    if (connMsg)
        GetSendNetBuf_ConnMsg(m_Network, block.data());
    else
        GetSendNetBuf(m_Network, block.data());
    Encrypt(m_SendSlot, block.data(), size);
    m_Server.FeedFromClient(block.data(), block.size());
    if (!m_Server.IsConnected())
        m_Up = false;
}

bool AppServerLink::ServerToClient()
{
    if (!m_Up)
        return false;
    m_Pending += m_Server.TakeToClient();
    bool handled = false;
    // Decipher a header, then its payload, then hand the frame over: a frame may re-key the
    // receive slot, and the bytes after it are already under the new key.
    while (m_HaveHeader || m_Pending.size() >= 4)
    {
        if (!m_HaveHeader)
        {
            m_Header = m_Pending.substr(0, 4);
            m_Pending.erase(0, 4);
            Decrypt(m_RecvSlot, reinterpret_cast<unsigned char*>(m_Header.data()), 4);
            m_HaveHeader = true;
        }
        const std::string& header = m_Header;
        const int length = static_cast<unsigned char>(header[0]) | (static_cast<unsigned char>(header[1]) << 8);
        const short id =
            static_cast<short>(static_cast<unsigned char>(header[2]) | (static_cast<unsigned char>(header[3]) << 8));
        if (length < 4 || length > 0x7FFF)
        {
            // The stream has lost its frame boundaries: the client closes the connection.
            ++m_Refused;
            Drop();
            return false;
        }
        if (m_Pending.size() < static_cast<size_t>(length - 4))
        {
            if (m_Streamed)
                return handled;
            // The in-process server hands over whole frames only, so a short one is an
            // injected truncation: the connection ended mid-frame.
            ++m_Refused;
            Drop();
            return false;
        }
        std::vector<unsigned char> payload(static_cast<size_t>(length - 4) + 1024);
        std::copy(m_Pending.begin(), m_Pending.begin() + (length - 4), payload.begin());
        Decrypt(m_RecvSlot, payload.data(), length - 4);
        m_Pending.erase(0, static_cast<size_t>(length - 4));
        m_HaveHeader = false;
        const short capacity = static_cast<short>(std::min<size_t>(payload.size(), 0x7FFF));
        HandleNetMsg(m_Network, id, payload.data(), capacity, static_cast<short>(length - 4));
        handled = true;
    }
    return handled;
}

} // namespace LogicCpp
