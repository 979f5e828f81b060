#pragma once
// MasterServerInterface: the client of the master server, which keeps a table of running game
// hosts per game type. A server registers its row and keeps it current over the network
// manager's peer; a client queries the host list over a peer of its own. Everything runs on the
// main thread.
#include "Platform/Transport/LightweightDatabaseClient.h"
#include "Platform/Transport/SystemAddress.h"
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PeerKit
{
class RakPeerInterface;
struct Packet;
} // namespace PeerKit

struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

class MasterServerInterface : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(MasterServerInterface, GlobalGameManager, 155, "MasterServerInterface")
public:
    enum MasterServerEvent
    {
        kRegistrationFailedGameType = 0,
        kRegistrationFailedGameName = 1,
        kRegistrationFailedNoServer = 2,
        kRegistrationSucceeded = 3,
        kHostListReceived = 4,
    };
    // The master server's own messages.
    static constexpr uint8_t kHostIdentifier = 200;
    static constexpr uint8_t kMasterServerRedirect = 201;
    static constexpr uint8_t kMasterServerText = 202;
    static constexpr uint32_t kMaxText = 4096;
    // The row's columns as the master server lists them: four of its own first, the GUID last.
    enum HostListColumn
    {
        kColumnNat = 4,
        kColumnGameName = 5,
        kColumnConnectedPlayers = 6,
        kColumnPlayerLimit = 7,
        kColumnPasswordProtected = 8,
        kColumnIP = 9,
        kColumnPort = 10,
        kColumnComment = 11,
        kColumnGuid = 12,
    };

    MasterServerInterface(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void MainThreadCleanup() override;
    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    int UnregisterHost();
    void SendHostUpdate();
    void QueryHostList(const std::string& gameType);
    void QueryHostList() { QueryHostList(m_GameType); }
    std::vector<HostData> PollHostList() const { return m_HostList; }
    void ClearHostList() { m_HostList.clear(); }
    bool PopulateUpdate() { return PopulateUpdate(m_GameName, m_Comment); }
    bool PopulateUpdate(const std::string& gameName, const std::string& comment);
    void ClientConnect();
    void ServerConnect();
    bool CheckServerConnection();
    void Disconnect();
    void ProcessPacket(PeerKit::Packet& packet);

    const PeerKit::SystemAddress& GetMasterServerAddress() const { return m_MasterServerAddress; }
    void SetMasterServerAddress(const PeerKit::SystemAddress& address) { m_MasterServerAddress = address; }
    void SetUpdateRate(int seconds) { m_UpdateRate = seconds; }
    int GetUpdateRate() const { return m_UpdateRate; }
    void SetDedicatedServer(bool dedicated) { m_DedicatedServer = dedicated; }
    bool GetDedicatedServer() const { return m_DedicatedServer; }
    int GetRowIdentifier() const { return m_RowID; }
    bool IsRegistered() const { return m_Registered; }
    int64_t GetLastUpdateTime() const { return m_LastUpdateTime; }
    PeerKit::RakPeerInterface* GetPeer() const { return m_Peer; }

    // The host list of a query result (the bytes after the identifier); false when the table
    // could not be read. Malformed rows are logged and skipped.
    static bool FillHostList(const uint8_t* data, size_t length, const std::string& gameType,
                             std::vector<HostData>& hosts);

    // The row's addresses (tests: the machine's addresses); null restores the machine's.
    using AddressSource = int (*)(char addresses[10][16]);
    static void SetAddressSourceForTests(AddressSource source);

private:
    void SendEvent(int value);
    void SendRowUpdate();
    void ProcessRedirect(PeerKit::Packet& packet);
    static int64_t Now();

    PeerKit::RakPeerInterface* m_Peer = nullptr;
    std::unique_ptr<PeerKit::LightweightDatabaseClient> m_QueryPlugin;
    std::unique_ptr<PeerKit::LightweightDatabaseClient> m_UpdatePlugin;
    PeerKit::RakPeerInterface* m_UpdatePluginPeer = nullptr;
    bool m_RegisteringAfterConnect = false;
    bool m_QueryingAfterConnect = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_HostList;
    int m_RowID = -1;
    bool m_Registered = false;
    int64_t m_LastUpdateTime = 0;
    PeerKit::SystemAddress m_MasterServerAddress{0u, 23466};
    std::string m_Protocol = std::string(1, '\x02');
    int m_UpdateRate = 10;
    std::vector<PeerKit::DatabaseCellUpdate> m_Cells;
    bool m_DedicatedServer = false;
    int64_t m_LastQueryTime = 0;
};

MasterServerInterface& GetMasterServerInterface();
MasterServerInterface* GetMasterServerInterfacePtr();
void RegisterClass_MasterServerInterface();
