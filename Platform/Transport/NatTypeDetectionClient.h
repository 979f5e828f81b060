#pragma once
// Asks a connection tester which kind of NAT stands between this peer and it. The answer comes
// back as message 108 with the type in byte 1; the plug-in lets through only the answer of the
// tester it asked, and only while it waits for one.
#include "Platform/Transport/PeerPlugin.h"
#include "Platform/Transport/SystemAddress.h"

#include <cstdint>

namespace PeerKit
{
enum NatTypeDetectionMessage : uint8_t
{
    ID_NAT_TYPE_DETECTION_REQUEST = 107,
    ID_NAT_TYPE_DETECTION_RESULT = 108,
};

class NatTypeDetectionClient : public PluginInterface
{
public:
    void OnAttach(RakPeerInterface* peer) override { m_Peer = peer; }
    void OnDetach(RakPeerInterface*) override { m_Peer = nullptr; }
    PluginReceiveResult OnReceive(RakPeerInterface* peer, Packet* packet) override;

    // Sends the request to the tester (a connected peer); false when it could not be sent.
    bool DetectNATType(const SystemAddress& tester);
    bool IsWaiting() const { return m_Waiting; }

private:
    RakPeerInterface* m_Peer = nullptr;
    SystemAddress m_Tester;
    bool m_Waiting = false;
};
} // namespace PeerKit
