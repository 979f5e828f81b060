#pragma once
// The library's holder of the game-server connection's indices and the player's id.
#include <string>

namespace LogicCpp
{

class NetWorkLogic;

class GameManager
{
public:
    // Stores the index and registers a fresh set of game-server handlers on that connection.
    void SetNetworkIndex(const std::string& text);
    void SetSendEncryptIndex(const std::string& text);
    void SetRecvEncryptIndex(const std::string& text);
    NetWorkLogic* GameNetwork() const;
    void SetGameUserId(unsigned int id) { m_GameUserId = id; }
    unsigned int GetGameUserId() const { return m_GameUserId; }

    int GetNetworkIndex() const { return m_NetworkIndex; }
    int GetSendEncryptIndex() const { return m_SendEncryptIndex; }
    int GetRecvEncryptIndex() const { return m_RecvEncryptIndex; }

private:
    int m_NetworkIndex = -1;
    int m_SendEncryptIndex = -1;
    int m_RecvEncryptIndex = -1;
    unsigned int m_GameUserId = 0;
};

} // namespace LogicCpp
