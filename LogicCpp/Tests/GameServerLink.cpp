#include "LogicCpp/Tests/GameServerLink.h"

#include "LogicCpp/LogicCpp/LogicCppInterface.h"
#include "LogicCpp/Network/WireSettings.h"
#include "LogicCpp/Tests/LibraryDriver.h"
#include "tools/appserver-sim/SimPeer.h"

#include <algorithm>
#include <vector>

namespace LogicCpp
{

GameServerLink::GameServerLink(AppServerSim::SimPeer& server) : m_Server(server)
{
    m_Network = CreateNetWork(true, false, false);
    m_SendSlot = GetEncryptorIndex();
    m_RecvSlot = GetEncryptorIndex();
    PushSetting("GameNetworkIndex", std::to_string(m_Network));
    PushSetting("GameSendEncryptorIndex", std::to_string(m_SendSlot));
    PushSetting("GameRecvEncryptorIndex", std::to_string(m_RecvSlot));
}

void GameServerLink::Connect()
{
    m_Server.OnConnect();
    CreateEncryptor(m_SendSlot, 0, 0);
    CreateEncryptor(m_RecvSlot, 0, 0);
    m_Pending.clear();
    m_HaveHeader = false;
    m_Up = m_Server.IsConnected();
}

void GameServerLink::Drop()
{
    m_Server.Disconnect();
    m_Up = false;
    m_Pending.clear();
    m_HaveHeader = false;
}

void GameServerLink::ChangeSendCode(uint32_t code)
{
    ChangeEncryptorCode(m_SendSlot, code);
}

void GameServerLink::Flush()
{
    const int size = GetSendNetMsgSize(m_Network);
    if (size <= 0 || !m_Up)
        return;
    std::vector<unsigned char> block(static_cast<size_t>(size));
    GetSendNetBuf(m_Network, block.data());
    Encrypt(m_SendSlot, block.data(), size);
    m_Server.FeedFromClient(block.data(), block.size());
    if (!m_Server.IsConnected())
        m_Up = false;
}

int GameServerLink::Receive(int frames)
{
    int handled = 0;
    for (int round = 0; round < 20 && m_Up && handled < frames; ++round)
    {
        const std::string bytes = m_Server.TakeToClient();
        m_Pending += bytes;
        const int now = HandlePending();
        handled += now;
        if (!m_Server.IsConnected() && m_Up && now == 0)
            m_Up = false;
        if (bytes.empty() && now == 0)
            break;
    }
    return handled;
}

int GameServerLink::HandlePending()
{
    int handled = 0;
    while (m_Up && (m_HaveHeader || m_Pending.size() >= 4))
    {
        if (!m_HaveHeader)
        {
            std::copy(m_Pending.begin(), m_Pending.begin() + 4, m_Header);
            m_Pending.erase(0, 4);
            Decrypt(m_RecvSlot, m_Header, 4);
            m_HaveHeader = true;
        }
        const int length = m_Header[0] | (m_Header[1] << 8);
        const short id = static_cast<short>(m_Header[2] | (m_Header[3] << 8));
        if (length < 4 || length > kMaxFrameLength)
        {
            m_Refusals.push_back("frame header refused: length " + std::to_string(length) + ", id " +
                                 std::to_string(id));
            Drop();
            break;
        }
        if (m_Pending.size() < static_cast<size_t>(length - 4))
            break;
        // Room past the payload for the receive rules' inserts.
        std::vector<unsigned char> payload(static_cast<size_t>(length - 4) + 1024);
        std::copy(m_Pending.begin(), m_Pending.begin() + (length - 4), payload.begin());
        Decrypt(m_RecvSlot, payload.data(), length - 4);
        m_Pending.erase(0, static_cast<size_t>(length - 4));
        m_HaveHeader = false;
        const short capacity = static_cast<short>(std::min<size_t>(payload.size(), 0x7FFF));
        HandleNetMsg(m_Network, id, payload.data(), capacity, static_cast<short>(length - 4));
        ++handled;
        // The tick and the verification are answered at once, as the client's next update does.
        Flush();
    }
    return handled;
}

} // namespace LogicCpp
