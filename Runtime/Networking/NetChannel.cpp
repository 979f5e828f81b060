/*
 * Packs outgoing user messages into a connection's current packet and takes incoming ones through
 * duplicate and order checks to the user side. When sending, a reliable message also enters the
 * ack window with a resend timer; AcknowledgeAge later returns its buffer, and SlideAckWindow
 * frees the slots in order. When receiving, the reliable id is checked across the whole connection
 * first, and then the channel's own rule posts, holds or drops the event. Events are handed over
 * along the way: each step either keeps one, passes it on or returns it to the pool it came from.
 */
#include "Runtime/Networking/NetChannel.h"

#include "Runtime/Networking/Host.h"
#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace Zarnet
{
namespace
{
// Sent events and their buffers belong to the user side's pools.
void ReleaseSentEvent(Host& host, NetConnection& c, UserMessageEvent* event)
{
    if (event == nullptr)
        return;
    // The event may still be on the timer wheel, so it leaves the wheel before its memory can be
    // reused for another message.
    event->timerLink.Unlink();
    host.GetContext().buses->m_SentMessages.ConsumerRelease(event->buffer);
    event->buffer = nullptr;
    c.m_SentEventBus->ConsumerRelease(event);
}

// Received events and their buffers belong to the reactor's.
void ReleaseReceivedEvent(Host& host, UserMessageEvent* event)
{
    // Null is normal here: ClearChannel passes whatever it finds in slots that may be empty.
    if (event == nullptr)
        return;
    host.GetContext().buses->m_ReceivedMessages.ProducerRelease(event->buffer);
    event->buffer = nullptr;
    host.GetContext().receivedEvents->ProducerRelease(event);
}

uint16_t PacketRoom(const NetConnection& c)
{
    // A packet at or past the profile's size has no room; without the test the unsigned
    // subtraction would wrap to a huge value.
    const uint32_t size = c.m_Config->m_Profile.PacketSize;
    return c.m_Packet->length >= size ? 0 : static_cast<uint16_t>(size - c.m_Packet->length);
}

void WriteHead(UserMessageEvent& event, const NetChannel& channel, uint8_t* head, uint16_t total, uint8_t at)
{
    // The total counts head and payload, and its top bit marks a combined message: 100 bytes
    // combined go out as 0x8064. Channel-specific bytes start at 3, or at 5 when a reliable id,
    // written by the caller, comes first.
    head[0] = channel.m_ChannelId;
    WriteU16(head + 1, static_cast<uint16_t>(total | (event.combined ? 0x8000 : 0)));
    if (channel.m_Qos->IsFragmented())
    {
        head[at] = event.group;
        head[at + 1] = event.fragmentIndex;
        head[at + 2] = event.fragmentCount;
    }
    else if (channel.m_Qos->IsSequenced() || channel.m_Qos->IsStateUpdate())
        head[at] = event.group;
}

// Appends following small messages of the same plain reliable channel to the first one, each
// behind a length prefix.
void Combine(Host& host, NetConnection& c, NetChannel& channel, UserMessageEvent& first)
{
    // Runs before the reliable id is given, so all the joined messages share one id, one window
    // slot and one acknowledgement. Only the first event survives; the others are copied into its
    // buffer and released.
    const ZarnetConnectionProfile& profile = c.m_Config->m_Profile;
    const uint16_t h = channel.m_Qos->headSize;
    const uint16_t prefix = profile.MaxCombinedReliableMessageSize < 256 ? 1 : 2;
    UserMessageEvent* next = c.m_SendQueue->ConsumerPeek();
    if (next == nullptr || next->channelId != first.channelId || next->buffer == nullptr)
        return;
    // Signed, because the head alone can be larger than the room left.
    int32_t room = PacketRoom(c) - h;
    if (room < first.length + next->length + 2 * prefix)
        return;
    uint8_t* payload = first.data;
    // The payload moves up within its own buffer to make way for its prefix, hence memmove. With
    // one-byte prefixes, messages of 10 and 20 bytes give a length of 11 and then 32.
    std::memmove(payload + prefix, payload, first.length);
    if (prefix == 1)
        payload[0] = static_cast<uint8_t>(first.length);
    else
        WriteU16(payload, first.length);
    uint32_t length = prefix + first.length;
    room -= static_cast<int32_t>(length);
    uint16_t appended = 0;
    while (next != nullptr && next->channelId == first.channelId && next->buffer != nullptr &&
           next->length <= profile.MaxCombinedReliableMessageSize && next->length + prefix <= room &&
           appended < profile.MaxCombinedReliableMessageCount)
    {
        uint8_t* at = payload + length;
        if (prefix == 1)
            at[0] = static_cast<uint8_t>(next->length);
        else
            WriteU16(at, next->length);
        std::memcpy(at + prefix, next->data, next->length);
        length += prefix + next->length;
        room -= prefix + next->length;
        ++appended;
        ReleaseSentEvent(host, c, c.m_SendQueue->ConsumerPopFront());
        next = c.m_SendQueue->ConsumerPeek();
    }
    first.length = static_cast<uint16_t>(length);
    // Set even if the loop appended nothing, for example when the next message is over the size
    // limit: the first one already carries its prefix.
    first.combined = 1;
}
} // namespace

// The event is null on return once it has been consumed. On kWait it stays with the caller to be
// offered again, so no sequence number or reliable id may be used up before the last wait test.
PackResult AddEventPayloadToPacket(Host& host, NetConnection& c, UserMessageEvent*& event, uint32_t now)
{
    if (event->channelId >= c.m_Channels.size())
    {
        ReleaseSentEvent(host, c, event);
        event = nullptr;
        return PackResult::kHandled;
    }
    NetChannel& channel = c.m_Channels[event->channelId];
    const QosRow& qos = *channel.m_Qos;
    // After the swap the event has a buffer, so a retry after kWait skips this branch and sends
    // the same state.
    if (qos.IsStateUpdate() && channel.m_PendingSend != nullptr && event->buffer == nullptr)
    {
        // The queued marker stands for whatever state is newest when it leaves.
        UserMessageEvent* pending = channel.m_PendingSend->exchange(nullptr, std::memory_order_acq_rel);
        ReleaseSentEvent(host, c, event);
        event = pending;
        if (event == nullptr)
            return PackResult::kHandled;
    }
    if (qos.IsReliable() && c.m_AckWindow.IsFull())
        return PackResult::kWait;
    if (!c.m_Bandwidth.Allow(now, event->length))
        return PackResult::kWait;
    if (!qos.IsReliable())
    {
        const uint16_t total = static_cast<uint16_t>(qos.headSize + event->length);
        if (total > PacketRoom(c))
            return PackResult::kWait;
        if (qos.IsSequenced() || qos.IsStateUpdate())
            event->group = ++channel.m_OutgoingSequence;
        // The head is built directly in front of the payload, so the buffer needs headSize free
        // bytes before data. One copy then moves both.
        uint8_t* head = event->data - qos.headSize;
        WriteHead(*event, channel, head, total, 3);
        std::memcpy(c.m_Packet->Data() + c.m_Packet->length, head, total);
        c.m_Packet->length = static_cast<uint16_t>(c.m_Packet->length + total);
        ReleaseSentEvent(host, c, event);
        event = nullptr;
        return PackResult::kAdded;
    }
    // Only plain reliable channels combine, as a joined message has no place for a sequence or
    // fragment number per part. Testing the combined flag keeps a payload from being prefixed
    // twice.
    if (qos.flags == kQosFlagReliable && event->length <= c.m_Config->m_Profile.MaxCombinedReliableMessageSize &&
        !event->combined)
        Combine(host, c, channel, *event);
    const uint16_t total = static_cast<uint16_t>(qos.headSize + event->length);
    if (total > PacketRoom(c))
        return PackResult::kWait;
    // Numbered only now that the message is sure to leave: a skipped number would stall a reliable
    // sequenced receiver, which waits for each one in turn.
    if (qos.IsSequenced() || qos.IsStateUpdate())
        event->group = ++channel.m_OutgoingSequence;
    uint8_t* head = event->data - qos.headSize;
    // Reliable ids run across all channels of the connection and advance in step with the window,
    // so a message's age in the window equals its distance from the newest id.
    WriteU16(head + 3, ++c.m_OutgoingReliableId);
    WriteHead(*event, channel, head, total, 5);
    std::memcpy(c.m_Packet->Data() + c.m_Packet->length, head, total);
    c.m_Packet->length = static_cast<uint16_t>(c.m_Packet->length + total);
    c.m_AckLastSent = now;
    // The window takes over the event and keeps its buffer until the acknowledgement. The slots
    // form a ring: with a size of 32, slot 0 follows slot 31.
    AckWindowArray& window = c.m_AckWindow;
    window.m_Newest = static_cast<uint8_t>((window.m_Newest + 1) % window.m_Size);
    window.m_Events[window.m_Newest] = event;
    window.m_Acked[window.m_Newest] = false;
    ++window.m_Count;
    event->timerLink.owner = event;
    host.GetTimer().AddRTOTimer(event->timerLink, host.RetransmissionTimeout(c, qos));
    event = nullptr;
    return PackResult::kAdded;
}

void AcknowledgeAge(Host& host, NetConnection& c, uint32_t age)
{
    // Age 0 is the newest message sent. Ages beyond the count and repeated acknowledgements are
    // ignored, so a buffer is returned only once.
    AckWindowArray& window = c.m_AckWindow;
    if (age >= window.m_Count)
        return;
    const uint8_t index = window.IndexOfAge(age);
    if (window.m_Acked[index])
        return;
    window.m_Acked[index] = true;
    UserMessageEvent* event = window.m_Events[index];
    event->timerLink.Unlink();
    host.GetContext().buses->m_SentMessages.ConsumerRelease(event->buffer);
    // The event itself stays to hold its slot. With ids 5, 6 and 7 in flight, acknowledging 6
    // frees its buffer, but its slot waits for 5.
    event->buffer = nullptr;
}

void SlideAckWindow(Host& host, NetConnection& c)
{
    AckWindowArray& window = c.m_AckWindow;
    while (window.m_Count > 0)
    {
        // Stops at the first unacknowledged message, so one lost message can fill the window and
        // make reliable sends wait.
        const uint8_t oldest = window.OldestIndex();
        if (!window.m_Acked[oldest])
            return;
        c.m_SentEventBus->ConsumerRelease(window.m_Events[oldest]);
        window.m_Events[oldest] = nullptr;
        window.m_Acked[oldest] = false;
        --window.m_Count;
    }
}

namespace
{
// The reliable window step: whether the message is new.
bool AcceptReliable(NetConnection& c, uint16_t id)
{
    const uint32_t window = c.m_Config->m_Profile.AckType == kAcksLong ? 64 : 32;
    const uint64_t windowBits = window == 64 ? ~0ull : 0xFFFFFFFFull;
    // The 16-bit difference survives wrap-around: id 2 after 65534 is 4 newer. Differences of
    // 0x8000 and up count as older, and 0 is a repeat.
    const uint16_t newer = static_cast<uint16_t>(id - c.m_NewestReliableReceived);
    if (newer != 0 && newer < 0x8000)
    {
        if (newer > window)
        {
            printf_console(
                "Warning: receive reliable message younger than window size last was {%d} incoming is {%d}\n",
                c.m_NewestReliableReceived, id);
            return false;
        }
        c.m_AckCounter = 3;
        // Every message the shift pushes out of the window must have arrived.
        const uint64_t pushedOut =
            newer == window ? c.m_ReceivedMask & windowBits : (c.m_ReceivedMask & windowBits) >> (window - newer);
        // A hole pushed out could never be filled, since older ids are refused below. For a window
        // of 32 and a step of 2, bits 31 and 30 must both be set. The step of 64 is handled apart
        // because shifting by the full width is undefined.
        const uint64_t all = newer == 64 ? ~0ull : (1ull << newer) - 1;
        if (pushedOut != all)
        {
            printf_console("Warning: not all old messages was acknowledged\n");
            return false;
        }
        // Bit n stands for the id n below the newest. Going from 10 to 12 leaves bit 1 clear, so
        // 11 is still awaited.
        c.m_ReceivedMask = newer == 64 ? 1ull : ((c.m_ReceivedMask << newer) | 1ull) & windowBits;
        c.m_NewestReliableReceived = id;
        return true;
    }
    const uint16_t age = static_cast<uint16_t>(c.m_NewestReliableReceived - id);
    if (age >= window)
    {
        printf_console("Warning: receive reliable message older then window size\n");
        return false;
    }
    // Set for a duplicate too, since a resend can mean that the peer missed the acknowledgement.
    c.m_AckCounter = 3;
    if ((c.m_ReceivedMask >> age & 1ull) != 0)
        return false;
    c.m_ReceivedMask |= 1ull << age;
    return true;
}
} // namespace

bool ReceiveChannelMessage(Host& host, NetConnection& c, NetChannel& channel, UserMessageEvent* event,
                           const uint8_t* head)
{
    // The event is owned from here on: it is posted, stored or released on each path. False means
    // the reliable window refused it; a stale message dropped by its channel still returns true.
    const QosRow& qos = *channel.m_Qos;
    uint8_t at = 3;
    if (qos.IsReliable())
    {
        if (!AcceptReliable(c, ReadU16(head + 3)))
        {
            ReleaseReceivedEvent(host, event);
            return false;
        }
        at = 5;
    }
    if (qos.IsStateUpdate() && channel.m_PendingReceived != nullptr)
    {
        const uint8_t sequence = head[at];
        if (!ZarnetGtrThen8(sequence, channel.m_NewestReceived))
        {
            ReleaseReceivedEvent(host, event);
            return true;
        }
        channel.m_NewestReceived = sequence;
        event->group = sequence;
        UserMessageEvent* previous = channel.m_PendingReceived->exchange(event, std::memory_order_acq_rel);
        if (previous != nullptr)
        {
            ReleaseReceivedEvent(host, previous); // the notification already queued delivers the newest
            return true;
        }
        UserMessageEvent* marker = host.GetContext().receivedEvents->ProducerForceAcquire();
        if (marker == nullptr)
            return true;
        *marker = UserMessageEvent();
        // The marker carries no buffer, only where the state belongs. The state is in the slot
        // before the marker is posted, so whoever reads the marker can find it.
        marker->channelId = channel.m_ChannelId;
        marker->connectionId = event->connectionId;
        marker->hostId = event->hostId;
        marker->instance = event->instance;
        host.PostEvent(marker);
        return true;
    }
    if (qos.IsSequenced() && qos.IsReliable() && channel.m_Sequenced != nullptr)
    {
        SequencedArray& array = *channel.m_Sequenced;
        const uint8_t sequence = head[at];
        // The distance wraps in 8 bits: with 5 expected, 7 gives 2 and is held two slots past the
        // head, while the late 4 gives 255.
        const uint8_t offset = static_cast<uint8_t>(sequence - array.m_Expected);
        const uint8_t index = static_cast<uint8_t>((array.m_Head + offset) % SequencedArray::kWindow);
        if (offset >= SequencedArray::kWindow || array.m_Events[index] != nullptr)
        {
            ReleaseReceivedEvent(host, event);
            return true;
        }
        event->group = sequence;
        array.m_Events[index] = event;
        // Posts the run that is now complete. If 7 is held, the arrival of 6 releases both. Head
        // and expected number advance together, so offset 0 keeps pointing at the head.
        while (UserMessageEvent* ready = array.m_Events[array.m_Head])
        {
            array.m_Events[array.m_Head] = nullptr;
            array.m_Head = static_cast<uint8_t>((array.m_Head + 1) % SequencedArray::kWindow);
            ++array.m_Expected;
            host.PostEvent(ready);
        }
        return true;
    }
    if (qos.IsSequenced())
    {
        // Gaps are accepted here: a newer message goes out at once, and those it overtook are
        // dropped if they arrive later.
        const uint8_t sequence = head[at];
        if (!ZarnetGtrThen8(sequence, channel.m_NewestReceived))
        {
            ReleaseReceivedEvent(host, event);
            return true;
        }
        channel.m_NewestReceived = sequence;
        event->group = sequence;
    }
    else if (qos.IsFragmented())
    {
        // Fragments are posted one by one with their numbers; nothing here waits for the rest of
        // the group.
        event->group = head[at];
        event->fragmentIndex = head[at + 1];
        event->fragmentCount = head[at + 2];
    }
    host.PostEvent(event);
    return true;
}

void ClearChannel(Host& host, NetChannel& channel)
{
    channel.m_OutgoingSequence = 0;
    channel.m_NewestReceived = 0;
    if (channel.m_PendingReceived != nullptr)
        ReleaseReceivedEvent(host, channel.m_PendingReceived->exchange(nullptr, std::memory_order_acq_rel));
    if (SequencedArray* array = channel.m_Sequenced)
    {
        for (UserMessageEvent*& held : array->m_Events)
        {
            ReleaseReceivedEvent(host, held);
            held = nullptr;
        }
        array->m_Head = 0;
        // The sender increments before use, so its first number after a reset is 1; expecting 0
        // would hold back everything.
        array->m_Expected = 1;
    }
}
} // namespace Zarnet
