#include "tools/legacy-net-sim/LegacyNetSim.h"

#include "Platform/Transport/BitStream.h"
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
} // namespace LegacyNetSim
