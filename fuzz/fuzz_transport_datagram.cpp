// Fuzzes a transport host's receive path. The input is a list of records, each an operation
// byte, a length byte and that many bytes: datagrams from the peer's address (as they are, or
// with the session a ping must echo filled in, since it is random), datagrams from another
// address, connects, disconnects, sends, send passes with the clock moved on, and pops of every
// event with a buffer of the record's size. So connections pass through every slot state while
// datagrams arrive. Each datagram takes bounded steps and reads nothing past its end; once the
// host is gone every buffer and event is back in its bus.
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/VirtualUserHost.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TransportDatagramFuzz
{
namespace
{
sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

bool Held(const Zarnet::BufferBus& bus)
{
    return bus.GetOutstandingForTests() != bus.GetReturnedCountForTests();
}

void RunRecords(Zarnet::VirtualUserHost& host, const uint8_t* data, size_t size)
{
    using namespace Zarnet;
    // Nobody listens on these ports: what the host answers goes nowhere.
    const sockaddr_in peer = Loopback(9);
    const sockaddr_in other = Loopback(13);
    std::vector<uint8_t> datagram;
    std::vector<uint8_t> buffer(2000);
    size_t at = 0;
    while (at + 2 <= size)
    {
        const uint8_t op = data[at] % 8;
        const size_t length = std::min<size_t>(data[at + 1] * 8u + (data[at] >> 3), size - at - 2);
        const uint8_t* bytes = data + at + 2;
        at += 2 + length;
        Host& net = *host.GetHost();
        switch (op)
        {
        case 0:
        case 1:
        case 2:
        {
            datagram.assign(bytes, bytes + length);
            if (op == 1 && datagram.size() >= 27)
            {
                const uint16_t receiver = ReadU16(&datagram[9]);
                if (receiver < host.GetSlotCount())
                    std::memcpy(&datagram[25], net.GetConnectionsForTests()[receiver].m_Session, 2);
            }
            const sockaddr_in& from = op == 2 ? other : peer;
            net.HandleDatagramForTests(datagram.data(), static_cast<uint16_t>(datagram.size()),
                                       reinterpret_cast<const sockaddr*>(&from), sizeof(from));
            break;
        }
        case 3:
        {
            // A connect to the peer, or (odd first byte) a registration with the peer as relay,
            // or (first byte 2) the registration's pop.
            uint8_t error = 0;
            if (length > 0 && (bytes[0] & 1) != 0)
                host.ConnectAsNetworkHost("127.0.0.1", 9, 0x1122334455667788ull, 7, bytes[0], error);
            else if (length > 0 && bytes[0] == 2)
                host.PopRelayHostData();
            else
                host.Connect("127.0.0.1", 9, 0, error);
            break;
        }
        case 4:
            TransportTestClock::s_NowMs += 1 + (length > 0 ? bytes[0] * 20.0 : 0);
            net.UpdateSend();
            break;
        case 5:
            for (int events = 0; events < 4096; ++events)
            {
                uint16_t connection = 0, received = 0;
                uint8_t channel = 0, error = 0;
                const uint16_t room = static_cast<uint16_t>(std::min<size_t>(length * 8, buffer.size()));
                const int kind = host.PopData(connection, channel, buffer.data(), room, received, error);
                if (kind == kEventNothing)
                    break;
                if (kind == kEventBroadcast)
                {
                    std::string address;
                    int port = 0;
                    host.GetBroadcastConnectionInfo(address, port, error);
                    host.GetBroadcastConnectionMessage(buffer.data(), room, received, error);
                    if (error == 0 && received > room)
                        __builtin_trap();
                }
                // A message that does not fit reports its size with error 7 and is written nowhere.
                if (kind == kEventData && error == 0 && received > room)
                    __builtin_trap();
            }
            break;
        case 6:
        {
            uint8_t error = 0;
            host.Disconnect(static_cast<uint16_t>(length > 0 ? bytes[0] % host.GetSlotCount() : 1), error);
            break;
        }
        case 7:
        {
            uint8_t error = 0;
            if (length >= 2)
                host.Send(static_cast<uint16_t>(bytes[0] % host.GetSlotCount()), bytes[1], bytes + 2,
                          static_cast<uint16_t>(length - 2), error);
            break;
        }
        }
    }
}
} // namespace
} // namespace TransportDatagramFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zarnet;
    using namespace TransportDatagramFuzz;
    TransportTestClock::Scope clock;
    ZarnetHostTopology topology;
    topology.MaxDefaultConnections = 3;
    topology.ReceivedMessagePoolSize = 64;
    topology.SentMessagePoolSize = 64;
    topology.DefaultConfig.MaxSentMessageQueueSize = 64;
    topology.DefaultConfig.FragmentSize = 200;
    for (uint8_t q = 0; q < kQosTypeCount; ++q)
        topology.DefaultConfig.AddChannel(q);
    CommunicationBuses buses(2000, 256, 256);
    {
        VirtualUserHost host(topology, buses);
        if (!host.Init("127.0.0.1", 0))
            return 0;
        host.SetBroadcastCredentials(0x1234, 1, 2);
        RunRecords(host, data, size);
    }
    if (Held(buses.m_ReceivedMessages) || Held(buses.m_SentMessages) || Held(buses.m_SentPackets))
        __builtin_trap();
    return 0;
}
