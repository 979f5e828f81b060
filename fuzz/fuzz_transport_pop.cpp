// Fuzzes the user side's reading of received events. The input is a list of events, each a
// head of six bytes (connection, channel, flags: combined; fragment group, index, count), a
// length byte pair and the message bytes the reactor would have copied off the wire (array-
// encoded sub-messages, fragments, state updates), with pops of the caller's buffer size between
// them (0 to 2,000 bytes). Nothing may be written past the caller's buffer, a pop takes bounded
// steps, and once the host is gone every buffer and event is back in its bus.
#include "Runtime/Networking/Tests/TransportTestClock.h"
#include "Runtime/Networking/VirtualUserHost.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TransportPopFuzz
{
namespace
{
constexpr uint16_t kSlots = 3;

bool Held(const Zarnet::BufferBus& bus)
{
    return bus.GetOutstandingForTests() != bus.GetReturnedCountForTests();
}

void PopAll(Zarnet::VirtualUserHost& host, uint16_t room)
{
    using namespace Zarnet;
    // A guard byte past the caller's room shows a write beyond it.
    std::vector<uint8_t> buffer(room + 1u, 0);
    for (int events = 0; events < 4096; ++events)
    {
        buffer[room] = 0x5A;
        uint16_t connection = 0, received = 0;
        uint8_t channel = 0, error = 0;
        const int kind = host.PopData(connection, channel, buffer.data(), room, received, error);
        if (buffer[room] != 0x5A || (kind == kEventData && error == 0 && received > room))
            __builtin_trap();
        if (kind == kEventNothing)
            return;
        if (kind == kEventBroadcast)
        {
            buffer[room] = 0x5A;
            host.GetBroadcastConnectionMessage(buffer.data(), room, received, error);
            if (buffer[room] != 0x5A)
                __builtin_trap();
        }
    }
}

void RunEvents(Zarnet::VirtualUserHost& host, Zarnet::CommunicationBuses& buses, const uint8_t* data, size_t size)
{
    using namespace Zarnet;
    Host& net = *host.GetHost();
    EventBus& events = host.GetReceivedEventBusForTests();
    const uint8_t channels = static_cast<uint8_t>(net.GetConnectionsForTests()[1].m_Config->m_ChannelCount);
    size_t at = 0;
    while (at + 8 <= size)
    {
        const uint8_t* head = data + at;
        const size_t length = std::min<size_t>((head[6] | (head[7] << 8)) % 2001, size - at - 8);
        const uint8_t* bytes = head + 8;
        at += 8 + length;
        if (head[0] >= 0xF0)
        {
            // A pop with a buffer of 0 to 2,000 bytes.
            PopAll(host, static_cast<uint16_t>(length > 0 ? (bytes[0] | (bytes[length - 1] << 8)) % 2001 : 0));
            continue;
        }
        UserMessageEvent* event = events.ProducerForceAcquire();
        if (event == nullptr)
            continue;
        // Channel 0xFE: a broadcast, which names no connection.
        const bool broadcast = head[1] == 0xFE;
        event->connectionId = broadcast ? 0 : static_cast<uint16_t>(1 + head[0] % (kSlots - 1));
        event->channelId =
            head[1] >= 0xFE ? kNotificationChannel : static_cast<uint8_t>(head[1] % channels);
        event->combined = head[2] & 1;
        event->group = head[3];
        event->fragmentIndex = head[4];
        event->fragmentCount = head[5];
        event->hostId = host.GetId();
        event->instance = net.GetContext().instance;
        event->buffer = nullptr;
        event->data = nullptr;
        event->length = 0;
        if (event->channelId != kNotificationChannel || broadcast)
        {
            ZarnetMemoryBuffer* buffer = buses.m_ReceivedMessages.ProducerForceAcquire();
            if (buffer == nullptr)
            {
                events.ProducerRelease(event);
                continue;
            }
            std::memcpy(buffer->Data(), bytes, length);
            buffer->length = static_cast<uint16_t>(length);
            event->buffer = buffer;
            event->data = buffer->Data();
            event->length = static_cast<uint16_t>(length);
        }
        net.PostEvent(event);
    }
    PopAll(host, 2000);
}
} // namespace
} // namespace TransportPopFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace Zarnet;
    using namespace TransportPopFuzz;
    TransportTestClock::Scope clock;
    ZarnetHostTopology topology;
    topology.MaxDefaultConnections = kSlots - 1;
    topology.ReceivedMessagePoolSize = 256;
    topology.SentMessagePoolSize = 64;
    topology.DefaultConfig.FragmentSize = 200;
    for (uint8_t q = 0; q < kQosTypeCount; ++q)
        topology.DefaultConfig.AddChannel(q);
    CommunicationBuses buses(2000, 512, 64);
    {
        VirtualUserHost host(topology, buses);
        if (!host.Init("127.0.0.1", 0))
            return 0;
        // Both connections connected, as the reactor leaves them after a handshake.
        for (uint16_t id = 1; id < kSlots; ++id)
        {
            NetConnection& c = host.GetHost()->GetConnectionsForTests()[id];
            c.SetState(kSlotConnectedPending);
            host.GetHost()->PostNotification(c);
        }
        PopAll(host, 0);
        RunEvents(host, buses, data, size);
    }
    if (Held(buses.m_ReceivedMessages) || Held(buses.m_SentMessages) || Held(buses.m_SentPackets))
        __builtin_trap();
    return 0;
}
