#include "tools/legacy-net-sim/LegacyNetSim.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/LightweightDatabaseClient.h"
#include "Platform/Transport/NatPunchthroughClient.h"
#include "Platform/Transport/NatTypeDetectionClient.h"
#include "Platform/Transport/Peer.h"

#include <atomic>
#include <cstring>

namespace LegacyNetSim
{
namespace
{
// Shared by every service in the process; null means nobody is listening.
std::atomic<Journal> s_Journal{nullptr};

void Note(const std::string& line)
{
    // Loaded once into a local, so a SetJournal(nullptr) from another thread between the test and
    // the call cannot lead to a call through null.
    if (Journal journal = s_Journal.load())
        journal(line);
}

constexpr uint8_t kPublicAddressTestRequest = 253;
constexpr uint8_t kPublicAddressTestReply = 254;
} // namespace

// Replaces the callback for all services at once. It runs inside the handlers, on the thread that
// steps the service, so a slow callback delays the answers that follow.
void SetJournal(Journal journal)
{
    s_Journal.store(journal);
}

// The peer is held through a raw pointer that the destructor frees; no port is taken until Start.
Service::Service() : m_Peer(new PeerKit::Peer()) {}

Service::~Service()
{
    delete m_Peer;
}

// Returns the port read back from the peer, not the argument, so callers learn the one really in
// use; 0 means startup failed.
uint16_t Service::Start(uint16_t port)
{
    PeerKit::SocketDescriptor descriptor;
    descriptor.port = port;
    // Binding to loopback keeps the service out of reach of other machines.
    std::strncpy(descriptor.hostAddress, "127.0.0.1", sizeof(descriptor.hostAddress) - 1);
    if (!m_Peer->Startup(64, 1, &descriptor, 1))
        return 0;
    m_Peer->SetMaximumIncomingConnections(64);
    return m_Peer->GetInternalID().port;
}

PeerKit::SystemAddress Service::GetAddress() const
{
    return PeerKit::SystemAddress("127.0.0.1", m_Peer->GetInternalID().port);
}

// Handlers run here, on the caller's thread, one packet at a time until the queue is empty.
void Service::Step()
{
    m_Peer->Update();
    for (PeerKit::Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_Peer->Receive())
    {
        // Handlers read data[0] unchecked, so this test is what makes that valid.
        if (packet->length > 0)
            OnPacket(packet->systemAddress, packet->guid, packet->data, packet->length);
        // Freed here whichever way the handler returned; a handler must copy whatever it wants to
        // keep from data.
        m_Peer->DeallocatePacket(packet);
    }
}

// Keeps the address of each connected peer by guid, and answers a punchthrough request by telling
// both sides about each other. The target must be connected at that moment.
void Facilitator::OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                           uint32_t length)
{
    switch (data[0])
    {
    case PeerKit::ID_NEW_INCOMING_CONNECTION:
        // A guid that connects again overwrites its former address, so introductions use the
        // latest one.
        m_Peers[guid.g] = from;
        Note("connected " + guid.ToString() + " " + from.ToString());
        return;
    case PeerKit::ID_DISCONNECTION_NOTIFICATION:
    case PeerKit::ID_CONNECTION_LOST:
        m_Peers.erase(guid.g);
        return;
    case PeerKit::ID_NAT_PUNCHTHROUGH_REQUEST:
    {
        PeerKit::BitStream request(data, length);
        // Skips the message id, which the switch has already consumed.
        request.IgnoreBits(8);
        PeerKit::RakNetGUID target;
        if (!request.Read(target.g))
            return;
        const auto found = m_Peers.find(target.g);
        PeerKit::BitStream answer;
        if (found == m_Peers.end())
        {
            // The failure carries the guid that was asked for, and only the asker hears of it.
            answer.Write(static_cast<uint8_t>(PeerKit::ID_NAT_TARGET_NOT_CONNECTED));
            answer.Write(target.g);
            GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
            Note("unknown target " + target.ToString());
            return;
        }
        PeerKit::WriteNatPunchthroughSucceeded(answer, true, found->second, target);
        GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
        // The second half of the introduction: the target gets the asker's address and guid with
        // the flag false, where the asker got the target's with true.
        PeerKit::BitStream toServer;
        PeerKit::WriteNatPunchthroughSucceeded(toServer, false, from, guid);
        GetPeer().Send(&toServer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, found->second, false);
        Note("introduced " + from.ToString() + " to " + found->second.ToString());
        return;
    }
    default:
        return;
    }
}

// Answers two kinds of probe: the NAT type request with the configured m_NatType, and the public
// address test with a reply followed by a connection back to the asker.
void Tester::OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID&, const uint8_t* data,
                      uint32_t length)
{
    if (data[0] == PeerKit::ID_NAT_TYPE_DETECTION_REQUEST)
    {
        const uint8_t answer[2] = {PeerKit::ID_NAT_TYPE_DETECTION_RESULT, m_NatType};
        GetPeer().Send(reinterpret_cast<const char*>(answer), 2, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE, 0, from,
                       false);
        Note("nat type " + std::to_string(m_NatType) + " to " + from.ToString());
        return;
    }
    if (data[0] != kPublicAddressTestRequest)
        return;
    PeerKit::BitStream request(data, length);
    request.IgnoreBits(8);
    int32_t port = 0;
    // Checked while still 32 bits wide: 65537 would otherwise narrow to port 1 in the Connect call
    // below.
    if (!request.Read(port) || port <= 0 || port > 65535)
        return;
    const uint8_t reply[1] = {kPublicAddressTestReply};
    GetPeer().Send(reinterpret_cast<const char*>(reply), 1, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE, 0, from, false);
    // The connection back goes from this service's own address, which the asker knows.
    GetPeer().Connect(from.ToString(false).c_str(), static_cast<uint16_t>(port), nullptr, 0);
    Note("connecting back to " + from.ToString(false) + ":" + std::to_string(port));
}

// The password is applied only once the port is bound; an empty one leaves the proxy open to
// clients without a password.
uint16_t Proxy::StartProxy(uint16_t port)
{
    const uint16_t bound = Start(port);
    if (bound != 0 && !m_Password.empty())
        GetPeer().SetIncomingPassword(m_Password.data(), static_cast<int>(m_Password.size()));
    return bound;
}

// Wraps a client's message for the server chosen in its 132 message: id, complemented address,
// port, then the inner bytes unchanged. That is 7 bytes of header, so a 5-byte inner message
// leaves as 12. A client with no recorded server is dropped silently.
void Proxy::ToServer(const PeerKit::SystemAddress& client, const uint8_t* inner, uint32_t length)
{
    const auto server = m_ServerOf.find(client);
    if (server == m_ServerOf.end())
        return;
    PeerKit::BitStream relayed;
    relayed.Write(static_cast<uint8_t>(135));
    relayed.Write(static_cast<uint32_t>(~client.binaryAddress));
    relayed.Write(client.port);
    relayed.Write(reinterpret_cast<const char*>(inner), length);
    GetPeer().Send(&relayed, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, server->second, false);
}

// Clients speak with 132 and 133, servers with 136 and 134. The sender's address is the key that
// ties a client's later messages to the server it named.
void Proxy::OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID&, const uint8_t* data,
                     uint32_t length)
{
    PeerKit::BitStream in(data, length);
    in.IgnoreBits(8);
    switch (data[0])
    {
    case 136:
    {
        PeerKit::BitStream answer;
        answer.Write(static_cast<uint8_t>(136));
        answer.Write(static_cast<uint32_t>(1));
        // Without m_RelayPort the server is told port 0; otherwise it is this proxy's own port.
        answer.Write(static_cast<uint16_t>(m_RelayPort ? GetAddress().port : 0));
        GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
        Note("server " + from.ToString());
        return;
    }
    case 132:
    {
        int32_t version = 0;
        uint32_t complemented = 0;
        uint16_t port = 0;
        bool hasPassword = false;
        if (!in.Read(version) || !in.Read(complemented) || !in.Read(port) || !in.Read(hasPassword))
            return;
        if (hasPassword)
        {
            uint32_t passwordLength = 0;
            // Divides the unread bits instead of multiplying the length: 536870912 * 8 wraps to 0
            // in 32 bits and would pass a comparison made the other way round.
            if (!in.Read(passwordLength) || passwordLength > in.GetNumberOfUnreadBits() / 8)
                return;
            in.IgnoreBits(passwordLength * 8); // the server checks its own password, not the relay
        }
        // The proxy's server address is what its own peer sees: the server's connection to it.
        const PeerKit::SystemAddress server(~complemented, port);
        // Must be stored before ToServer below, which looks the server up here. A repeated 132
        // from the same client switches it to the new server.
        m_ServerOf[from] = server;
        Note("client " + from.ToString() + " for " + server.ToString());
        const uint8_t request[5] = {131, 0, 0, 0, 1};
        ToServer(from, request, sizeof(request));
        return;
    }
    case 133:
        // Drops the id byte and forwards the rest; a bare 133 goes on as an empty inner message.
        ToServer(from, data + 1, length - 1);
        return;
    case 134:
    {
        uint32_t complemented = 0;
        uint16_t port = 0;
        // The header takes 7 bytes (1 id, 4 address, 2 port), so a message of 7 or fewer has
        // nothing to deliver.
        if (!in.Read(complemented) || !in.Read(port) || length <= 7)
            return;
        const PeerKit::SystemAddress client(~complemented, port);
        GetPeer().Send(reinterpret_cast<const char*>(data + 7), static_cast<int>(length - 7), PeerKit::HIGH_PRIORITY,
                       PeerKit::RELIABLE_ORDERED, 0, client, false);
        return;
    }
    case PeerKit::ID_DISCONNECTION_NOTIFICATION:
    case PeerKit::ID_CONNECTION_LOST:
    {
        // The server is told before the entry is erased, since ToServer needs it. When the lost
        // peer is not a recorded client, both calls do nothing.
        const uint8_t gone[1] = {PeerKit::ID_DISCONNECTION_NOTIFICATION};
        ToServer(from, gone, 1);
        m_ServerOf.erase(from);
        return;
    }
    default:
        return;
    }
}

// Builds a table with columns and no rows. The first four columns and the final GUID sit where
// Master::OnPacket writes by position, so their order matters.
PeerKit::Table HostListTable()
{
    static const char* const kNames[] = {
        "Row",       "Address",           "Updates",      "Protocol",           "NAT",
        "Game name", "Connected players", "Player limit", "Password protected", "IP address",
        "Port",      "Comment",           "GUID"};
    // Runs parallel to kNames, 13 entries each; one byte per entry is what lets sizeof serve as
    // the loop's count.
    static const uint8_t kTypes[] = {0, 1, 0, 1, 0, 1, 0, 0, 0, 2, 0, 1, 1};
    PeerKit::Table table;
    for (size_t i = 0; i < sizeof(kTypes); ++i)
        table.columns.push_back({kNames[i], kTypes[i]});
    return table;
}

struct Master::Tables
{
    std::map<std::string, PeerKit::Table> byType;
};

// Arms a single redirect. The count runs over the master's whole life, not from this call: with
// after = 2 the third request is redirected, or the very next one if two or more have already
// come.
void Master::SetRedirect(const PeerKit::SystemAddress& master, const PeerKit::SystemAddress& facilitator, int after)
{
    m_Redirect = true;
    m_RedirectMaster = master;
    m_RedirectFacilitator = facilitator;
    m_RedirectAfter = after;
}

// Greets new connections with m_Text when there is one, and handles updates, queries and removals
// on tables named by the request. Tables appear with their first update, which also fixes their
// columns.
void Master::OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                      uint32_t length)
{
    if (m_Tables == nullptr)
        m_Tables = std::make_shared<Tables>();
    const uint8_t id = data[0];
    if (id == PeerKit::ID_NEW_INCOMING_CONNECTION)
    {
        Note("connected " + from.ToString());
        if (m_Text.empty())
            return;
        PeerKit::BitStream text;
        text.Write(static_cast<uint8_t>(202));
        text.Write(static_cast<uint32_t>(m_Text.size()));
        text.Write(m_Text.data(), m_Text.size());
        GetPeer().Send(&text, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
        return;
    }
    if (id != PeerKit::ID_DATABASE_UPDATE_ROW && id != PeerKit::ID_DATABASE_QUERY_REQUEST &&
        id != PeerKit::ID_DATABASE_REMOVE_ROW)
        return;
    PeerKit::BitStream in(data, length);
    in.IgnoreBits(8);
    PeerKit::DatabaseRequest request;
    if (!request.Read(in))
        return;
    // Only requests that decode are counted towards the redirect.
    ++m_Requests;
    if (m_Redirect && m_Requests > m_RedirectAfter)
    {
        // Cleared so that later requests are served normally; the redirected request itself is not
        // applied to any table.
        m_Redirect = false;
        PeerKit::BitStream redirect;
        redirect.Write(static_cast<uint8_t>(201));
        redirect.Write(static_cast<uint32_t>(~m_RedirectMaster.binaryAddress));
        redirect.Write(m_RedirectMaster.port);
        redirect.Write(static_cast<uint32_t>(~m_RedirectFacilitator.binaryAddress));
        redirect.Write(m_RedirectFacilitator.port);
        GetPeer().Send(&redirect, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
        Note("redirected " + from.ToString() + " to " + m_RedirectMaster.ToString());
        return;
    }
    // Creates an empty entry for a new name, so a missing table shows below as one without
    // columns.
    PeerKit::Table& table = m_Tables->byType[request.table];
    if (id == PeerKit::ID_DATABASE_QUERY_REQUEST)
    {
        PeerKit::BitStream answer;
        if (m_Tables->byType.count(request.table) == 0 || table.columns.empty())
        {
            // Removes the entry the lookup above may have just made; table dangles from here on
            // and must not be used on this path.
            m_Tables->byType.erase(request.table);
            answer.Write(static_cast<uint8_t>(PeerKit::ID_DATABASE_UNKNOWN_TABLE));
        }
        else
        {
            answer.Write(static_cast<uint8_t>(PeerKit::ID_DATABASE_QUERY_REPLY));
            PeerKit::TableSerializer::SerializeTable(table, answer);
        }
        GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
        Note("listed " + request.table + " for " + from.ToString());
        return;
    }
    if (id == PeerKit::ID_DATABASE_REMOVE_ROW)
    {
        std::erase_if(table.rows, [&](const PeerKit::TableRow& row) { return row.rowId == request.rowId; });
        Note("removed row " + std::to_string(request.rowId));
        return;
    }
    // The first update lays out the table: four fixed columns, one per cell sent, then GUID. Three
    // cells give 8 columns, with GUID at index 7.
    if (table.columns.empty())
    {
        for (const char* name : {"Row", "Address", "Updates", "Protocol"})
            table.columns.push_back({name, PeerKit::TableCell::kString});
        table.columns[0].type = PeerKit::TableCell::kNumeric;
        table.columns[2].type = PeerKit::TableCell::kNumeric;
        for (const PeerKit::DatabaseCellUpdate& update : request.cells)
            table.columns.push_back({update.columnName, update.columnType});
        table.columns.push_back({"GUID", PeerKit::TableCell::kString});
    }
    PeerKit::TableRow* row = nullptr;
    if (request.hasRowId)
        for (PeerKit::TableRow& existing : table.rows)
            if (existing.rowId == request.rowId)
                row = &existing;
    // A row this server does not know (a new host, or one redirected here) is added and named.
    const bool added = row == nullptr;
    if (added)
    {
        // A full table drops new hosts without an answer, while existing rows can still be
        // updated.
        if (table.rows.size() >= PeerKit::Table::kMaxRows)
            return;
        table.rows.emplace_back();
        // Taken after the append, which may move the rows in memory.
        row = &table.rows.back();
        row->rowId = m_NextRow++;
        row->cells.resize(table.columns.size());
    }
    row->cells[0].Set(static_cast<double>(row->rowId));
    row->cells[1].Set(from.ToString());
    row->cells[2].Set(row->cells[2].number + 1.0);
    row->cells[3].Set(request.protocol);
    // Matches by name between the fixed columns and GUID, so a cell can overwrite neither, and
    // names the table lacks are ignored.
    for (const PeerKit::DatabaseCellUpdate& update : request.cells)
        for (size_t c = 4; c + 1 < table.columns.size(); ++c)
            if (table.columns[c].name == update.columnName)
            {
                row->cells[c] = update.cell;
                // A host that could not list its addresses is reachable where it spoke from.
                if (update.columnName == "IP address" && update.cell.bytes.empty())
                {
                    std::string slot = from.ToString(false);
                    slot.resize(16, '\0');
                    row->cells[c].Set(slot);
                }
            }
    row->cells.back().Set(guid.ToString());
    Note(std::string(added ? "registered row " : "updated row ") + std::to_string(row->rowId) + " in " + request.table);
    // Only an added row is answered, with the id the host must send to update it rather than add
    // another.
    if (!added)
        return;
    PeerKit::BitStream answer;
    answer.Write(static_cast<uint8_t>(200));
    answer.Write(row->rowId);
    GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
}
} // namespace LegacyNetSim
