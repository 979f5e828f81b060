/*
 * Sends a punch-through request to a facilitator and filters the facilitator's answers on their
 * way to the application. OpenNAT records the facilitator before it sends, and OnReceive holds
 * each result's sender against that record. A success is rewritten in place, so the application
 * reads it as a packet from the other side.
 */
#include "Platform/Transport/NatPunchthroughClient.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/RakPeerInterface.h"

namespace PeerKit
{
void WriteNatPunchthroughSucceeded(BitStream& stream, bool asked, const SystemAddress& other, const RakNetGUID& guid)
{
    stream.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_SUCCEEDED));
    stream.Write(static_cast<uint8_t>(asked ? 1 : 0));
    // OnReceive undoes the complement with a second one: 0x7F000001 travels as 0x80FFFFFE and
    // comes back as 0x7F000001.
    stream.Write(static_cast<uint32_t>(~other.binaryAddress));
    stream.Write(other.port);
    stream.Write(guid.g);
}

bool NatPunchthroughClient::OpenNAT(const RakNetGUID& target, const SystemAddress& facilitator)
{
    if (m_Peer == nullptr)
        return false;
    m_Facilitator = facilitator;
    BitStream request;
    request.Write(static_cast<uint8_t>(ID_NAT_PUNCHTHROUGH_REQUEST));
    request.Write(target.g);
    return m_Peer->Send(&request, HIGH_PRIORITY, RELIABLE_ORDERED, 0, facilitator, false);
}

PluginReceiveResult NatPunchthroughClient::OnReceive(RakPeerInterface*, Packet* packet)
{
    if (packet->length == 0)
        return RR_CONTINUE_PROCESSING;
    const uint8_t id = packet->data[0];
    if (id != ID_NAT_TARGET_NOT_CONNECTED && id != ID_NAT_CONNECTION_TO_TARGET_LOST &&
        id != ID_NAT_PUNCHTHROUGH_FAILED && id != ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        return RR_CONTINUE_PROCESSING;
    if (packet->systemAddress != m_Facilitator)
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
    // The other three results keep the facilitator as their sender, since they carry no address of
    // another side to put there.
    if (id != ID_NAT_PUNCHTHROUGH_SUCCEEDED)
        return RR_CONTINUE_PROCESSING;
    BitStream stream(packet->data, packet->length);
    // Skips the identifier and the asked byte, so reading starts at the address in byte 2.
    stream.IgnoreBits(16);
    uint32_t complemented = 0;
    uint16_t port = 0;
    RakNetGUID guid;
    if (packet->length < 2 || !stream.Read(complemented) || !stream.Read(port) || !stream.Read(guid.g))
        return RR_STOP_PROCESSING_AND_DEALLOCATE;
    // The other side can now be reached directly; the application sees the result from it.
    packet->systemAddress = SystemAddress(~complemented, port);
    packet->guid = guid;
    return RR_CONTINUE_PROCESSING;
}
} // namespace PeerKit
