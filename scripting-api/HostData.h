#pragma once
// HostData: one game host of the master server's list as scripts see it, a plain object that
// the script may fill itself to connect to a host it learnt of some other way.
#include <string>
#include <vector>

struct HostData;

namespace OrvaneEngine
{
class HostData
{
public:
    HostData() = default;
    // Every field of a host-list record, the address list included.
    static HostData FromNative(const ::HostData& native);

    bool get_useNat() const { return m_Nat != 0; }
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    const std::string& get_gameType() const { return m_GameType; }
    void set_gameType(const std::string& value) { m_GameType = value; }
    const std::string& get_gameName() const { return m_GameName; }
    void set_gameName(const std::string& value) { m_GameName = value; }
    int get_connectedPlayers() const { return m_ConnectedPlayers; }
    void set_connectedPlayers(int value) { m_ConnectedPlayers = value; }
    int get_playerLimit() const { return m_PlayerLimit; }
    void set_playerLimit(int value) { m_PlayerLimit = value; }
    const std::vector<std::string>& get_ip() const { return m_IP; }
    void set_ip(const std::vector<std::string>& value) { m_IP = value; }
    int get_port() const { return m_Port; }
    void set_port(int value) { m_Port = value; }
    bool get_passwordProtected() const { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    const std::string& get_comment() const { return m_Comment; }
    void set_comment(const std::string& value) { m_Comment = value; }
    const std::string& get_guid() const { return m_GUID; }
    void set_guid(const std::string& value) { m_GUID = value; }

private:
    int m_Nat = 0;
    std::string m_GameType;
    std::string m_GameName;
    int m_ConnectedPlayers = 0;
    int m_PlayerLimit = 0;
    std::vector<std::string> m_IP;
    int m_Port = 0;
    int m_PasswordProtected = 0;
    std::string m_Comment;
    std::string m_GUID;
};
} // namespace OrvaneEngine
