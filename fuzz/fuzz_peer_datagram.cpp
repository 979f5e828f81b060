// Fuzzes a network kit peer's receive path: datagrams from one remote address, in whichever
// connection state the first byte chooses (none, half-open, requesting, connected either way).
// Each record is [flags][clock step][u16 length][bytes]; flag bit 0 writes the nonce the peer
// chose for the remote into bytes 1 to 4 (bit 1: bytes 9 to 12, where an accept echoes it), so
// that records reach past the sender check, and the
// clock step (in 100 ms) lets resends, time-outs and half-open expiry run between records.
#include "Platform/Transport/Peer.h"
#include "Platform/Transport/PeerWire.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace PeerDatagramFuzz
{
using namespace PeerKit;

Time s_Now = 1000;
Time FuzzClock()
{
    return s_Now;
}

// The remote: the discard port on loopback, so whatever the peer answers goes nowhere.
const SystemAddress kRemote("127.0.0.1", 9);

void Feed(Peer& peer, const std::vector<uint8_t>& datagram)
{
    peer.ProcessDatagramForTests(datagram.data(), datagram.size(), kRemote);
}

void Drain(Peer& peer)
{
    while (Packet* packet = peer.Receive())
    {
        if (packet->data[0] == ID_RPC)
            peer.HandleRPCPacket(reinterpret_cast<const char*>(packet->data), static_cast<int>(packet->length),
                                 packet->systemAddress);
        peer.DeallocatePacket(packet);
    }
}

void ReachState(Peer& peer, uint8_t state)
{
    std::vector<uint8_t> datagram;
    switch (state % 5)
    {
    case 1: // half-open, then connected as the acceptor
    case 3:
    {
        Wire::ConnectRequest request;
        request.guid = 42;
        request.nonce = 7;
        Wire::WriteConnectRequest(request, datagram);
        Feed(peer, datagram);
        if (state % 5 == 3)
        {
            Wire::WriteNonceOnly(Wire::kConnectConfirm, peer.GetLocalNonceForTests(kRemote), datagram);
            Feed(peer, datagram);
        }
        break;
    }
    case 2: // requesting, then connected as the requester
    case 4:
    {
        peer.Connect("127.0.0.1", kRemote.port, "pw", 2);
        if (state % 5 == 4)
        {
            Wire::ConnectAccept accept{43, peer.GetLocalNonceForTests(kRemote), 9, kRemote.binaryAddress, 5000};
            Wire::WriteConnectAccept(accept, datagram);
            Feed(peer, datagram);
        }
        break;
    }
    default:
        break;
    }
}
} // namespace PeerDatagramFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PeerDatagramFuzz;
    if (size == 0)
        return 0;
    s_Now = 1000;
    SetClockHookForTests(&FuzzClock);
    {
        Peer peer;
        SocketDescriptor descriptor;
        std::strcpy(descriptor.hostAddress, "127.0.0.1");
        if (!peer.Startup(4, 0, &descriptor, 1))
            return 0;
        peer.SetMaximumIncomingConnections(4);
        peer.SetOccasionalPing(true);
        ReachState(peer, data[0]);
        size_t at = 1;
        int records = 0;
        while (at + 4 <= size && records++ < 64)
        {
            const uint8_t flags = data[at];
            const uint8_t step = data[at + 1];
            const size_t length = std::min<size_t>((size_t(data[at + 2]) << 8) | data[at + 3], size - at - 4);
            std::vector<uint8_t> datagram(data + at + 4, data + at + 4 + length);
            at += 4 + length;
            const size_t nonceAt = (flags & 2) != 0 ? 9 : 1;
            if ((flags & 3) != 0 && datagram.size() >= nonceAt + 4)
            {
                const uint32_t nonce = peer.GetLocalNonceForTests(kRemote);
                for (int i = 0; i < 4; ++i)
                    datagram[nonceAt + i] = static_cast<uint8_t>(nonce >> (24 - 8 * i));
            }
            Feed(peer, datagram);
            s_Now += Time(step) * 100;
            Drain(peer);
        }
        // Something to send back through whatever state the records left.
        const char reply[300] = {static_cast<char>(ID_USER_PACKET_ENUM)};
        peer.Send(reply, sizeof(reply), HIGH_PRIORITY, RELIABLE_ORDERED, 0, kRemote, false);
        Drain(peer);
    }
    SetClockHookForTests(nullptr);
    return 0;
}
