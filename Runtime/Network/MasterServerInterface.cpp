/*
 * Registers a game host with the master server, refreshes its row and turns query replies into
 * HostData entries. Registration goes through the network manager's peer and m_UpdatePlugin,
 * queries through m_Peer and m_QueryPlugin; both share m_MasterServerAddress and m_GameType. A
 * request made without a connection starts one and sets m_RegisteringAfterConnect or
 * m_QueryingAfterConnect; once the connection is accepted, ProcessPacket clears the flag and
 * repeats the request from the stored members. NetworkUpdate drives the periodic refresh and
 * drains m_Peer. Once the master server has sent a row number, m_RowID makes later updates address
 * that same row.
 */
#include "Runtime/Network/MasterServerInterface.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"
#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Network/NetworkEvents.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>

namespace
{
std::atomic<MasterServerInterface::AddressSource> s_AddressSource{nullptr};

const char* const kResolveError = "Cannot resolve master server address, you must be connected to the internet before "
                                  "using it or set the address to something accessible to you.";

// A column the row lacks and a cell that was not set both give false, and text then keeps what it
// held. FillHostList relies on this for the comment, which simply stays empty.
bool CellText(const PeerKit::TableRow& row, size_t column, std::string& text)
{
    if (column >= row.cells.size() || !row.cells[column].isSet)
        return false;
    text = row.cells[column].bytes;
    return true;
}

// A missing cell reads as 0.0 and cannot be told from a zero that was sent, so FillHostList treats
// port 0 as no port at all.
double CellNumber(const PeerKit::TableRow& row, size_t column)
{
    if (column >= row.cells.size() || !row.cells[column].isSet)
        return 0.0;
    return row.cells[column].number;
}

// Numbers from outside arrive as doubles: anything outside an int becomes 0.
int CellInt(const PeerKit::TableRow& row, size_t column)
{
    const double value = CellNumber(row, column);
    // The test is a negated range check so that NaN, which fails both comparisons, gives 0 too;
    // converting NaN or an out-of-range double to int is undefined. Within the range the fraction
    // is dropped: 3.9 becomes 3.
    if (!(value >= -2147483648.0 && value <= 2147483647.0))
        return 0;
    return static_cast<int>(value);
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(MasterServerInterface, false)

void RegisterClass_MasterServerInterface()
{
    RegisterInitializeClassCallback(MasterServerInterface::kClassID, &MasterServerInterface::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

MasterServerInterface& GetMasterServerInterface()
{
    // The static cast checks nothing, so the manager in this slot must exist and be of this class.
    // GetMasterServerInterfacePtr is the form for callers that cannot be sure of that.
    return static_cast<MasterServerInterface&>(GetManagerFromContext(ManagerContext::kMasterServerInterface));
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return dynamic_object_cast<MasterServerInterface>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}

void MasterServerInterface::SetAddressSourceForTests(AddressSource source)
{
    s_AddressSource.store(source);
}

int64_t MasterServerInterface::Now()
{
    return static_cast<int64_t>(GetTimeSinceStartup());
}

MasterServerInterface::MasterServerInterface(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_QueryPlugin(std::make_unique<PeerKit::LightweightDatabaseClient>()),
      m_UpdatePlugin(std::make_unique<PeerKit::LightweightDatabaseClient>())
{
    m_Peer = PeerKit::GetRakPeerInterface();
    // Starting from the present time gives m_Peer its full 20 idle seconds in NetworkUpdate,
    // counted from creation and not from zero.
    m_LastQueryTime = Now();
    m_MasterServerAddress = LegacyNetServiceUnresolved(kLegacyNetMasterServer);
}

MasterServerInterface::~MasterServerInterface()
{
    // m_UpdatePluginPeer is a borrowed pointer that may outlive its peer, so it is used only if
    // the manager still exists and still has that very peer. Without the detach, the peer would
    // keep a pointer to a plug-in that is freed along with this object.
    if (m_UpdatePluginPeer != nullptr)
        if (NetworkManager* manager = GetNetworkManagerPtr();
            manager != nullptr && manager->GetPeer() == m_UpdatePluginPeer)
            m_UpdatePluginPeer->DetachPlugin(m_UpdatePlugin.get());
    if (m_Peer != nullptr)
        PeerKit::DestroyRakPeerInterface(m_Peer);
}

void MasterServerInterface::MainThreadCleanup()
{
    if (m_Peer != nullptr)
        PeerKit::DestroyRakPeerInterface(m_Peer);
    // The null keeps the destructor from destroying the peer a second time and makes NetworkUpdate
    // return at once from here on.
    m_Peer = nullptr;
    Super::MainThreadCleanup();
}

void MasterServerInterface::SendEvent(int value)
{
    SendToAllNetworkViews(kMasterServerEvent, value);
}

// ---- Registration ----

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName,
                                         const std::string& comment)
{
    // A call is dropped without an event while a connect for an earlier registration is pending,
    // or within two seconds of the last update of a registered host. The clock counts whole
    // seconds, so an update at 10 blocks calls at 10 and 11 and lets one through at 12.
    if (m_RegisteringAfterConnect || (m_Registered && Now() - m_LastUpdateTime < 2))
        return;
    NetworkManager* manager = GetNetworkManagerPtr();
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendEvent(kRegistrationFailedGameType);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendEvent(kRegistrationFailedGameName);
        return;
    }
    if (manager == nullptr || manager->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendEvent(kRegistrationFailedNoServer);
        return;
    }
    // The names are stored before the connection check because a call that has to connect first
    // ends there; the accept handler later calls RegisterHost again with these members.
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    // The plug-in is attached once per peer. m_UpdatePluginPeer remembers which one has it, so a
    // manager that has got a new peer gets the plug-in attached again.
    if (m_UpdatePluginPeer != manager->GetPeer())
    {
        manager->GetPeer()->AttachPlugin(m_UpdatePlugin.get());
        m_UpdatePluginPeer = manager->GetPeer();
    }
    if (!CheckServerConnection())
        return;
    // The result is ignored on purpose of this path: an explicit registration is sent even if no
    // cell has changed, whereas SendHostUpdate stops in that case.
    PopulateUpdate();
    m_LastUpdateTime = Now();
    SendRowUpdate();
    NetworkLog(nullptr,
               "Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, "
               "\"%s\"",
               manager->GetUseNat() ? "" : "non-", m_GameName.c_str(), static_cast<int>(m_Cells[2].cell.number),
               static_cast<int>(m_Cells[3].cell.number),
               m_Cells[4].cell.number != 0.0 ? "password protected" : "not password protected", m_Comment.c_str());
    m_Registered = true;
}

void MasterServerInterface::SendRowUpdate()
{
    // While m_RowID is -1 the flag before it is false and the row number carries no meaning; after
    // the master server has sent an identifier, the flag is true and the update names that row.
    m_UpdatePlugin->UpdateRow(m_Protocol, m_GameType, std::string(), 1, m_RowID != -1, static_cast<uint32_t>(m_RowID),
                              m_Cells, m_MasterServerAddress);
}

void MasterServerInterface::SendHostUpdate()
{
    // The connection is checked first. If it is missing, CheckServerConnection starts a connect
    // and the row is sent later by RegisterHost, so the cells need not be built now.
    if (!CheckServerConnection() || !PopulateUpdate())
        return;
    // The time moves only when something is sent. After an interval without changes, NetworkUpdate
    // therefore compares again on each call, and a change goes out at once instead of an interval
    // later.
    m_LastUpdateTime = Now();
    SendRowUpdate();
    if (m_RowID == -1)
        NetworkInfo(nullptr, "Sent new host update to master server");
    else
        NetworkInfo(nullptr, "Sent host update to master server with identifier %d", m_RowID);
    m_Registered = true;
}

bool MasterServerInterface::PopulateUpdate(const std::string& gameName, const std::string& comment)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    char addresses[10][16] = {};
    // The source is loaded once into a local, so the null test and the call use the same pointer
    // even if another one is stored in between.
    const AddressSource source = s_AddressSource.load();
    const int count = source != nullptr ? source(addresses) : GetIPs(addresses);
    if (count <= 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");
    std::string ipCell;
    // Each address fills a fixed slot of 16 bytes, padding included, so two addresses make a
    // 32-byte cell. FillHostList cuts the cell apart in the same steps; the limit of 10 is the
    // size of the array.
    for (int i = 0; i < count && i < 10; ++i)
        ipCell.append(addresses[i], 16);

    // A host that is not a dedicated server counts as a player itself. With 3 connections and a
    // maximum of 8 it reports 4 players and a limit of 9; a dedicated one reports 3 and 8.
    const int extra = m_DedicatedServer ? 0 : 1;
    struct Value
    {
        const char* name;
        uint8_t type;
        double number;
        std::string text;
    };
    // The order is fixed: index i here is column i + 4 in HostListColumn, so the port at index 6
    // comes back as column 10. RegisterHost's log and the comparison below also reach into m_Cells
    // by index.
    const Value values[8] = {
        {"NAT", PeerKit::TableCell::kNumeric, manager->GetUseNat() ? 1.0 : 0.0, {}},
        {"Game name", PeerKit::TableCell::kString, 0.0, gameName},
        {"Connected players",
         PeerKit::TableCell::kNumeric,
         static_cast<double>(manager->GetConnectionCount() + extra),
         {}},
        {"Player limit", PeerKit::TableCell::kNumeric, static_cast<double>(manager->GetMaxConnections() + extra), {}},
        {"Password protected", PeerKit::TableCell::kNumeric, manager->IsPasswordProtected() ? 1.0 : 0.0, {}},
        {"IP address", PeerKit::TableCell::kBinary, 0.0, ipCell},
        {"Port", PeerKit::TableCell::kNumeric, static_cast<double>(manager->GetPort()), {}},
        {"Comment", PeerKit::TableCell::kString, 0.0, comment},
    };
    // False means there is nothing new to send. The comparison needs a full earlier row, at least
    // one address now and an earlier port other than 0; otherwise the cells are rebuilt and the
    // row counts as changed.
    if (m_Cells.size() == 8 && !ipCell.empty() && m_Cells[6].cell.number != 0.0)
    {
        bool same = true;
        for (int i = 0; i < 8 && same; ++i)
            same = m_Cells[i].cell.number == values[i].number && m_Cells[i].cell.bytes == values[i].text;
        if (same)
            return false;
    }
    // Fresh cells are assigned so that a numeric cell holds no bytes and a text cell no number
    // left over from before, as the comparison above looks at both fields of each cell.
    m_Cells.assign(8, PeerKit::DatabaseCellUpdate());
    for (int i = 0; i < 8; ++i)
    {
        m_Cells[i].columnName = values[i].name;
        m_Cells[i].columnType = values[i].type;
        if (values[i].type == PeerKit::TableCell::kNumeric)
            m_Cells[i].cell.Set(values[i].number);
        else
            m_Cells[i].cell.Set(values[i].text);
    }
    return true;
}

int MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        PeerKit::RakPeerInterface* peer = manager->GetPeer();
        // A row can be removed only over a live connection and with a known identifier. Without
        // them nothing is sent, but the local state below is still cleared.
        if (peer != nullptr && peer->IsConnected(m_MasterServerAddress) && m_RowID != -1)
            m_UpdatePlugin->RemoveRow(m_GameType, std::string(), static_cast<uint32_t>(m_RowID), m_MasterServerAddress);
        if (manager->IsServer() && m_UpdatePluginPeer == peer && peer != nullptr)
        {
            peer->DetachPlugin(m_UpdatePlugin.get());
            m_UpdatePluginPeer = nullptr;
        }
    }
    // With -1 the next registration asks for a new row instead of updating the one just given up.
    // Clearing m_Registered further down ends the periodic refresh and lets an idle m_Peer be shut
    // down.
    m_RowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
    return 0;
}

// True means the manager's peer can send to the master server right now. False means the caller
// must stop: with a manager present, a connect has been started and the registration is repeated
// when it is accepted.
bool MasterServerInterface::CheckServerConnection()
{
    ResolveLegacyNetService(m_MasterServerAddress, kLegacyNetMasterServer, kResolveError);
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        return false;
    PeerKit::RakPeerInterface* peer = manager->GetPeer();
    if (peer->IsActive() && peer->IsConnected(m_MasterServerAddress))
        return true;
    ServerConnect();
    return false;
}

void MasterServerInterface::ServerConnect()
{
    NetworkManager& manager = GetNetworkManager();
    const std::string host = m_MasterServerAddress.ToString(false);
    if (!manager.GetPeer()->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, -5);
    }
    NetworkInfo(nullptr, "Attempting to connect to master server at %s:%d", host.c_str(), m_MasterServerAddress.port);
    // This flag makes the accept handler call RegisterHost again. Until it is cleared it also
    // turns away further RegisterHost calls and holds back the refresh in NetworkUpdate, so one
    // attempt is not stacked on another.
    m_RegisteringAfterConnect = true;
}

// ---- Queries ----

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    // The time is taken before the early returns, so a caller that keeps asking while the connect
    // is pending also keeps the idle shutdown in NetworkUpdate away.
    m_LastQueryTime = Now();
    if (m_QueryingAfterConnect)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveLegacyNetService(m_MasterServerAddress, kLegacyNetMasterServer, kResolveError);
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_MasterServerAddress))
    {
        m_QueryPlugin->QueryTable(m_Protocol, m_GameType, std::string(), m_MasterServerAddress);
        return;
    }
    ClientConnect();
    // The query itself is sent by the accept handler, which calls this method again with the
    // stored game type.
    m_QueryingAfterConnect = true;
}

void MasterServerInterface::ClientConnect()
{
    ResolveLegacyNetService(m_MasterServerAddress, kLegacyNetMasterServer, kResolveError);
    PeerKit::SocketDescriptor descriptor;
    // One connection is enough, since this peer talks to nobody but the master server.
    if (!m_Peer->Startup(1, 30, &descriptor, 1))
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, -2);
    m_Peer->AttachPlugin(m_QueryPlugin.get());
    const std::string host = m_MasterServerAddress.ToString(false);
    if (m_Peer->Connect(host.c_str(), m_MasterServerAddress.port, nullptr, 0))
        return;
    if (m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
        ErrorString("Internal error while connecting to master server. Too many connected peers.");
    else
    {
        ErrorString("Internal error while attempting to connect to master server.");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, -3);
    }
}

void MasterServerInterface::Disconnect()
{
    // The plug-in stays attached through the shutdown and is taken off afterwards; ClientConnect
    // attaches it again for the next connection.
    m_Peer->Shutdown(200, 0);
    m_Peer->DetachPlugin(m_QueryPlugin.get());
}

// ---- The frame ----

void MasterServerInterface::NetworkUpdate()
{
    if (m_Peer == nullptr)
        return;
    // The refresh comes before the test of m_Peer because it travels over the manager's peer and
    // must run even if no query was ever made. The comparison is strict: at a rate of 10, a row
    // sent at second 100 is due at 111. A rate below 1 turns the refresh off.
    if (m_UpdateRate >= 1 && m_Registered && Now() - m_LastUpdateTime > m_UpdateRate && m_GameName.size() > 1 &&
        !m_RegisteringAfterConnect)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    // After more than 20 seconds without a query the peer is shut down, unless a host is
    // registered or registering. The next QueryHostList finds it inactive and starts it again.
    if (!m_Registered && !m_RegisteringAfterConnect && Now() - m_LastQueryTime > 20)
    {
        m_Peer->Shutdown(50, 0);
        return;
    }
    for (PeerKit::Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_Peer->Receive())
    {
        ProcessPacket(*packet);
        m_Peer->DeallocatePacket(packet);
    }
}

// Puts the settings back to their starting values, so an address set by hand or by a redirect, a
// changed update rate and the dedicated flag last no longer than this call.
void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_Peer->Shutdown(100, 0);
    m_HostList.clear();
    m_MasterServerAddress = LegacyNetServiceUnresolved(kLegacyNetMasterServer);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_RegisteringAfterConnect = false;
    m_QueryingAfterConnect = false;
    m_RowID = -1;
    m_Registered = false;
    m_UpdateRate = 10;
    m_DedicatedServer = false;
}

void MasterServerInterface::ProcessPacket(PeerKit::Packet& packet)
{
    if (packet.length == 0)
        return;
    const uint8_t id = packet.data[0];
    const std::string sender = packet.systemAddress.ToString();
    // Only the current master server's answers count; a former one's are dropped.
    if (packet.systemAddress != m_MasterServerAddress)
    {
        ErrorString(("Message from " + sender + " ignored: it is not the master server").c_str());
        return;
    }
    PeerKit::BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    switch (id)
    {
    case PeerKit::ID_CONNECTION_REQUEST_ACCEPTED:
        NetworkInfo(nullptr, "Connected to master server at %s", sender.c_str());
        if (m_RegisteringAfterConnect)
        {
            // The flag must be cleared first, since RegisterHost returns at once while it is set;
            // the same holds for the query flag and QueryHostList below. The copies keep the
            // arguments apart from the members that RegisterHost assigns.
            m_RegisteringAfterConnect = false;
            const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
            RegisterHost(type, name, comment);
        }
        if (m_QueryingAfterConnect)
        {
            m_QueryingAfterConnect = false;
            QueryHostList(m_GameType);
        }
        return;
    case PeerKit::ID_CONNECTION_ATTEMPT_FAILED:
        ErrorString(("Failed to connect to master server at " + sender).c_str());
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, 15);
        // Left set, this flag would make RegisterHost turn away later attempts after a failed one.
        m_RegisteringAfterConnect = false;
        m_Registered = false;
        return;
    case PeerKit::ID_ALREADY_CONNECTED:
        NetworkError(nullptr, "Already connected to the master server, the server probably hasn't cleaned up because "
                              "of an abrupt disconnection.");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, 16);
        m_QueryingAfterConnect = false;
        return;
    case PeerKit::ID_DISCONNECTION_NOTIFICATION:
        NetworkInfo(nullptr, "Disconnected from master server");
        SendToAllNetworkViews(kDisconnectedFromMasterServer, 19);
        m_QueryingAfterConnect = false;
        return;
    case PeerKit::ID_CONNECTION_LOST:
        if (NetworkManager* manager = GetNetworkManagerPtr(); manager != nullptr && manager->IsServer())
        {
            NetworkInfo(nullptr, "Lost connection to master server, reconnecting and resending host info");
            // A server reconnects by itself. m_Registered is cleared because RegisterHost,
            // repeated on the new connection, would otherwise drop the call if the last update was
            // under two seconds ago. m_RowID is kept, so the repeated registration updates the
            // same row.
            m_RegisteringAfterConnect = false;
            m_Registered = false;
            SendHostUpdate();
            return;
        }
        ErrorString("Connection with master server lost");
        SendToAllNetworkViews(kDisconnectedFromMasterServer, 20);
        m_QueryingAfterConnect = false;
        return;
    case PeerKit::ID_CONNECTION_BANNED:
        ErrorString("Temporarily banned from the master server");
        SendToAllNetworkViews(kMasterServerConnectionAttemptFailed, 22);
        return;
    case PeerKit::ID_DATABASE_QUERY_REPLY:
        NetworkInfo(nullptr, "Incoming host list query response from master server.");
        // The first byte is the message identifier, so the table starts one byte in. The length is
        // at least 1 here, as empty packets were turned away above.
        FillHostList(packet.data + 1, packet.length - 1, m_GameType, m_HostList);
        SendEvent(kHostListReceived);
        return;
    case PeerKit::ID_DATABASE_UNKNOWN_TABLE:
        ErrorString("Unkown game type");
        return;
    case PeerKit::ID_DATABASE_INCORRECT_PASSWORD:
        ErrorString("Incorrect master server password");
        return;
    case kHostIdentifier:
    {
        uint32_t row = 0;
        // Identifiers above 0x7FFFFFFF do not fit the int in m_RowID; 0xFFFFFFFF would turn into
        // -1, the mark for no row.
        if (!stream.Read(row) || row > 0x7FFFFFFFu)
        {
            ErrorString(("Malformed host identifier from " + sender).c_str());
            return;
        }
        NetworkInfo(nullptr, "Received identifier %u from master server", row);
        m_RowID = static_cast<int>(row);
        SendEvent(kRegistrationSucceeded);
        return;
    }
    case kMasterServerRedirect:
        ProcessRedirect(packet);
        return;
    case kMasterServerText:
    {
        uint32_t length = 0;
        // The stated length is held against the bytes really left before any text is allocated or
        // read.
        if (!stream.Read(length) || length > stream.GetNumberOfUnreadBits() / 8)
        {
            ErrorString(("Malformed text message from " + sender).c_str());
            return;
        }
        if (length == 0)
            return;
        // A longer text is cut, not refused: of 5000 bytes the first 4096 are logged.
        std::string text(length < kMaxText ? length : kMaxText, '\0');
        stream.Read(text.data(), text.size());
        LogString(("Message from master server: " + text).c_str());
        return;
    }
    default:
        ErrorString(("Unknown message from master server (" + sender + ") " + std::to_string(id)).c_str());
        return;
    }
}

void MasterServerInterface::ProcessRedirect(PeerKit::Packet& packet)
{
    PeerKit::BitStream stream(packet.data, packet.length);
    stream.IgnoreBits(8);
    uint32_t master = 0, facilitator = 0;
    uint16_t masterPort = 0, facilitatorPort = 0;
    if (!stream.Read(master) || !stream.Read(masterPort) || !stream.Read(facilitator) || !stream.Read(facilitatorPort))
    {
        ErrorString(("Malformed redirect from " + packet.systemAddress.ToString()).c_str());
        return;
    }
    // Addresses travel with their bits inverted and are turned back here, as ReadAddress does for
    // the relay proxy.
    const PeerKit::SystemAddress newMaster(~master, masterPort);
    const PeerKit::SystemAddress newFacilitator(~facilitator, facilitatorPort);
    NetworkManager* manager = GetNetworkManagerPtr();
    // A copy, because the member is overwritten below while the old address is still needed to
    // close the server's connection to it.
    const PeerKit::SystemAddress previous = m_MasterServerAddress;
    if (manager != nullptr)
    {
        manager->SwapFacilitatorID(newFacilitator);
        manager->SetOldMasterServerAddress(previous);
    }
    // The new address must be in place before SendHostUpdate or QueryHostList runs, since both
    // connect to whatever this member holds.
    m_MasterServerAddress = newMaster;
    m_RegisteringAfterConnect = false;
    m_Registered = false;
    if (manager != nullptr && manager->IsServer())
    {
        manager->GetPeer()->CloseConnection(previous, true, 0);
        NetworkInfo(nullptr, "Redirecting master server host updates to %s", newMaster.ToString().c_str());
        NetworkInfo(nullptr, "Changing facilitator location to %s", newFacilitator.ToString().c_str());
        SendHostUpdate();
        return;
    }
    NetworkInfo(nullptr, "Redirecting master server host list queries to %s", newMaster.ToString().c_str());
    NetworkInfo(nullptr, "Changing facilitator location to %s", newFacilitator.ToString().c_str());
    // The client drops its old connection first, so that QueryHostList finds the peer inactive and
    // connects to the new master server.
    m_Peer->Shutdown(200, 0);
    m_Peer->DetachPlugin(m_QueryPlugin.get());
    QueryHostList(m_GameType);
}

bool MasterServerInterface::FillHostList(const uint8_t* data, size_t length, const std::string& gameType,
                                         std::vector<HostData>& hosts)
{
    // The old list goes first, so a reply that cannot be read leaves an empty list and not a stale
    // one.
    hosts.clear();
    PeerKit::BitStream stream(data, length);
    PeerKit::Table table;
    if (!PeerKit::TableSerializer::DeserializeTable(stream, table))
    {
        ErrorString("Received malformed data in the host list from the master server\n");
        return false;
    }
    hosts.reserve(table.rows.size());
    for (const PeerKit::TableRow& row : table.rows)
    {
        HostData host;
        std::string ipBytes;
        // Name, address, port and GUID are required, and a row without one of them is skipped
        // while the rest are still read. A port that does not fit an int reads as 0 and fails here
        // too.
        if (!CellText(row, kColumnGameName, host.gameName) || !CellText(row, kColumnIP, ipBytes) || ipBytes.empty() ||
            CellInt(row, kColumnPort) == 0 || !CellText(row, kColumnGuid, host.guid))
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        host.useNat = CellInt(row, kColumnNat);
        host.gameType = gameType;
        host.connectedPlayers = CellInt(row, kColumnConnectedPlayers);
        host.playerLimit = CellInt(row, kColumnPlayerLimit);
        host.port = CellInt(row, kColumnPort);
        host.passwordProtected = CellNumber(row, kColumnPasswordProtected) != 0.0;
        CellText(row, kColumnComment, host.comment);
        // A cell of 48 bytes holds three slots; one of 40 is logged, and the host is still listed
        // but with no addresses.
        if (ipBytes.size() % 16 != 0)
        {
            char text[96];
            std::snprintf(text, sizeof(text), "Malformed data inside IP information packet. Size was %f",
                          static_cast<double>(ipBytes.size()));
            ErrorString(text);
        }
        else
        {
            for (size_t at = 0; at < ipBytes.size(); at += 16)
            {
                // A slot without a NUL ends at its 16th byte.
                const char* slot = ipBytes.data() + at;
                const std::string address(slot, strnlen(slot, 16));
                // An empty slot ends the list, so slots after it are not read.
                if (address.empty())
                    break;
                host.IP.push_back(address);
            }
        }
        hosts.push_back(std::move(host));
    }
    return true;
}
