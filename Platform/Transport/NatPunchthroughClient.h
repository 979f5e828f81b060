#pragma once
// Reaches a server behind a NAT through a facilitator both are connected to. The client asks the
// facilitator for the server by GUID; the facilitator tells both sides where the other is
// (message 74, byte 1 set on the side that asked), or answers 69 when it knows no such GUID.
// The plug-in hands a 74 on as if it came from the other side, and lets facilitator results
// through only from the facilitator in use.
#include "Platform/Transport/PeerPlugin.h"
#include "Platform/Transport/SystemAddress.h"

#include <cstdint>

namespace PeerKit
{
class BitStream;

enum NatPunchthroughMessage : uint8_t
{
    ID_NAT_TARGET_NOT_CONNECTED = 69,
    ID_NAT_PUNCHTHROUGH_REQUEST = 70,
    ID_NAT_CONNECTION_TO_TARGET_LOST = 71,
    ID_NAT_PUNCHTHROUGH_FAILED = 73,
    ID_NAT_PUNCHTHROUGH_SUCCEEDED = 74,
};

// The facilitator's 74: u8 74, u8 1 for the side that asked, the other side's address
// (complemented IPv4 u32, port u16) and its GUID (u64).
void WriteNatPunchthroughSucceeded(BitStream& stream, bool asked, const SystemAddress& other, const RakNetGUID& guid);

class NatPunchthroughClient : public PluginInterface
{
public:
    void OnAttach(RakPeerInterface* peer) override { m_Peer = peer; }
    void OnDetach(RakPeerInterface*) override { m_Peer = nullptr; }
    PluginReceiveResult OnReceive(RakPeerInterface* peer, Packet* packet) override;

    // The facilitator whose results count (a server sets it when it connects there).
    void SetFacilitator(const SystemAddress& facilitator) { m_Facilitator = facilitator; }
    // Asks the facilitator (a connected peer) for the target; false when it could not be sent.
    bool OpenNAT(const RakNetGUID& target, const SystemAddress& facilitator);

private:
    RakPeerInterface* m_Peer = nullptr;
    SystemAddress m_Facilitator;
};
} // namespace PeerKit
