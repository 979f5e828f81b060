#pragma once
// The reactor's side of channels: writing queued messages into the packet being filled,
// combining small reliable messages, the window of reliable messages awaiting acknowledgement,
// and accepting, ordering and handing over received messages by their channel's kind.
#include "Runtime/Networking/QosType.h"

#include <atomic>
#include <cstdint>

namespace Zarnet
{
struct UserMessageEvent;
struct NetConnection;
class Host;

// Received reliable sequenced messages held until the gap before them fills.
struct SequencedArray
{
    static constexpr uint8_t kWindow = 66;
    uint8_t m_Head = 0;
    uint8_t m_Expected = 1;
    UserMessageEvent* m_Events[128] = {};
};

// The reliable messages sent and not yet acknowledged, oldest first.
struct AckWindowArray
{
    static constexpr uint8_t kSlots = 64;
    uint8_t m_Count = 0;
    uint8_t m_Newest = kSlots - 1;
    uint8_t m_Size = 32;
    UserMessageEvent* m_Events[kSlots] = {};
    bool m_Acked[kSlots] = {};

    bool IsFull() const { return m_Count >= m_Size; }
    // The message age places older than the newest (0 = the newest).
    uint8_t IndexOfAge(uint32_t age) const { return static_cast<uint8_t>((m_Newest + m_Size - age % m_Size) % m_Size); }
    uint8_t OldestIndex() const { return IndexOfAge(m_Count - 1u); }
};

struct NetChannel
{
    uint8_t m_ChannelId = 0;
    const QosRow* m_Qos = nullptr;
    // The user channel's pending state-update events, shared with the caller's thread.
    std::atomic<UserMessageEvent*>* m_PendingReceived = nullptr;
    std::atomic<UserMessageEvent*>* m_PendingSend = nullptr;
    SequencedArray* m_Sequenced = nullptr;
    uint8_t m_OutgoingSequence = 0;
    uint8_t m_NewestReceived = 0;
};

// How a queued message fared when offered to the packet being filled.
enum class PackResult
{
    kAdded,   // written into the packet
    kHandled, // nothing to send (a marker whose state was already sent)
    kWait,    // no room, window full or bandwidth spent: send the packet, keep the message
};
} // namespace Zarnet

namespace Zarnet
{
// Offers a queued message to the connection's packet (the send pass). On kAdded or kHandled the
// event has been consumed (it may have become another pending message, returned in event).
PackResult AddEventPayloadToPacket(Host& host, NetConnection& connection, UserMessageEvent*& event, uint32_t now);
// Acknowledges the sent message age places older than the newest; then the window slides.
void AcknowledgeAge(Host& host, NetConnection& connection, uint32_t age);
void SlideAckWindow(Host& host, NetConnection& connection);
// A received message (event filled with channel, payload and buffer reference) through its
// channel's reliability step and delivery. Returns whether it passed the reliable window.
bool ReceiveChannelMessage(Host& host, NetConnection& connection, NetChannel& channel, UserMessageEvent* event,
                           const uint8_t* head);
// Releases what a channel holds and restarts its numbers.
void ClearChannel(Host& host, NetChannel& channel);
} // namespace Zarnet
