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
std::atomic<Journal> s_Journal{nullptr};

void Note(const std::string& line)
{
    if (Journal journal = s_Journal.load())
        journal(line);
}

constexpr uint8_t kPublicAddressTestRequest = 253;
constexpr uint8_t kPublicAddressTestReply = 254;
} // namespace

void SetJournal(Journal journal)
{
    s_Journal.store(journal);
}

Service::Service() : m_Peer(new PeerKit::Peer()) {}

Service::~Service()
{
    delete m_Peer;
}

uint16_t Service::Start(uint16_t port)
{
    PeerKit::SocketDescriptor descriptor;
    descriptor.port = port;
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

void Service::Step()
{
    m_Peer->Update();
    for (PeerKit::Packet* packet = m_Peer->Receive(); packet != nullptr; packet = m_Peer->Receive())
    {
        if (packet->length > 0)
            OnPacket(packet->systemAddress, packet->guid, packet->data, packet->length);
        m_Peer->DeallocatePacket(packet);
    }
}

void Facilitator::OnPacket(const PeerKit::SystemAddress& from, const PeerKit::RakNetGUID& guid, const uint8_t* data,
                           uint32_t length)
{
    switch (data[0])
    {
    case PeerKit::ID_NEW_INCOMING_CONNECTION:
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
        request.IgnoreBits(8);
        PeerKit::RakNetGUID target;
        if (!request.Read(target.g))
            return;
        const auto found = m_Peers.find(target.g);
        PeerKit::BitStream answer;
        if (found == m_Peers.end())
        {
            answer.Write(static_cast<uint8_t>(PeerKit::ID_NAT_TARGET_NOT_CONNECTED));
            answer.Write(target.g);
            GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
            Note("unknown target " + target.ToString());
            return;
        }
        PeerKit::WriteNatPunchthroughSucceeded(answer, true, found->second, target);
        GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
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
    if (!request.Read(port) || port <= 0 || port > 65535)
        return;
    const uint8_t reply[1] = {kPublicAddressTestReply};
    GetPeer().Send(reinterpret_cast<const char*>(reply), 1, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE, 0, from, false);
    // The connection back goes from this service's own address, which the asker knows.
    GetPeer().Connect(from.ToString(false).c_str(), static_cast<uint16_t>(port), nullptr, 0);
    Note("connecting back to " + from.ToString(false) + ":" + std::to_string(port));
}

struct Master::Tables
{
    std::map<std::string, PeerKit::Table> byType;
};

void Master::SetRedirect(const PeerKit::SystemAddress& master, const PeerKit::SystemAddress& facilitator, int after)
{
    m_Redirect = true;
    m_RedirectMaster = master;
    m_RedirectFacilitator = facilitator;
    m_RedirectAfter = after;
}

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
    ++m_Requests;
    if (m_Redirect && m_Requests > m_RedirectAfter)
    {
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
    PeerKit::Table& table = m_Tables->byType[request.table];
    if (id == PeerKit::ID_DATABASE_QUERY_REQUEST)
    {
        PeerKit::BitStream answer;
        if (m_Tables->byType.count(request.table) == 0 || table.columns.empty())
        {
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
    const bool added = !request.hasRowId;
    if (!added)
        for (PeerKit::TableRow& existing : table.rows)
            if (existing.rowId == request.rowId)
                row = &existing;
    if (row == nullptr)
    {
        if (table.rows.size() >= PeerKit::Table::kMaxRows)
            return;
        table.rows.emplace_back();
        row = &table.rows.back();
        row->rowId = m_NextRow++;
        row->cells.resize(table.columns.size());
    }
    row->cells[0].Set(static_cast<double>(row->rowId));
    row->cells[1].Set(from.ToString());
    row->cells[2].Set(row->cells[2].number + 1.0);
    row->cells[3].Set(request.protocol);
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
    if (!added)
        return;
    PeerKit::BitStream answer;
    answer.Write(static_cast<uint8_t>(200));
    answer.Write(row->rowId);
    GetPeer().Send(&answer, PeerKit::HIGH_PRIORITY, PeerKit::RELIABLE_ORDERED, 0, from, false);
}
} // namespace LegacyNetSim
