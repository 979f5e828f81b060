#pragma once
// A plug-in sees every packet before the application does and runs once per update.
namespace PeerKit
{
class RakPeerInterface;
struct Packet;

enum PluginReceiveResult
{
    // The plug-in consumed the packet: it is freed and not given to the application.
    RR_STOP_PROCESSING_AND_DEALLOCATE = 0,
    // Pass the packet to the next plug-in and then to the application.
    RR_CONTINUE_PROCESSING = 1,
    // The plug-in keeps the packet and frees it itself with DeallocatePacket.
    RR_STOP_PROCESSING = 2,
};

class PluginInterface
{
public:
    virtual ~PluginInterface() = default;
    virtual void OnAttach(RakPeerInterface* peer) {}
    virtual void OnDetach(RakPeerInterface* peer) {}
    // Once per update of the peer, before its packets are handed out.
    virtual void Update(RakPeerInterface* peer) {}
    virtual PluginReceiveResult OnReceive(RakPeerInterface* peer, Packet* packet) { return RR_CONTINUE_PROCESSING; }
};
} // namespace PeerKit
