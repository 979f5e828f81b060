#pragma once
// Pooled buffers and events that cross between the caller's thread and the reactor. A bus
// allocates from its own pool on the thread that owns it (its producer); what the other thread
// gives back travels through the bus's return queue and is reused first, so no pool is touched
// by two threads and nothing is allocated per packet once the pools have grown.
#include "Runtime/Networking/MessageQueue.h"
#include "Runtime/Networking/TimingWheel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <sys/socket.h>

class MemoryPool;

namespace Zarnet
{
// A packet buffer: bookkeeping, then the bytes.
struct ZarnetMemoryBuffer
{
    ZarnetMemoryBuffer* prev = nullptr;
    ZarnetMemoryBuffer* next = nullptr;
    sockaddr_storage address{};
    uint32_t addressLength = 0;
    std::atomic<int32_t> refCount{0};
    uint32_t capacity = 0;
    uint16_t length = 0;

    uint8_t* Data() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};

// A message or a connection notification on its way between the two sides. The timer link
// keeps an unacknowledged reliable message on the retransmission list of the timer wheel.
struct UserMessageEvent
{
    TimerLink timerLink;
    ZarnetMemoryBuffer* buffer = nullptr; // one counted reference, or none
    uint8_t* data = nullptr;
    uint32_t instance = 0; // the virtual user host that made it; others are stale
    uint16_t length = 0;
    uint8_t group = 0; // fragment group or sequence number
    uint8_t fragmentCount = 0;
    uint8_t fragmentIndex = 0;
    uint8_t combined = 0;
    int32_t hostId = 0;
    uint16_t connectionId = 0;
    uint8_t channelId = 0; // kNotificationChannel: connect, disconnect or broadcast
};

constexpr uint8_t kNotificationChannel = 255;

struct EventAllocatingBehaviour
{
    using Element = UserMessageEvent;
    static size_t ElementSize(uint32_t) { return sizeof(UserMessageEvent); }
    static Element* Construct(void* memory, uint32_t) { return new (memory) UserMessageEvent(); }
    static void Prepare(Element*, uint32_t) {}
};

struct MemoryBufferAllocatingBehaviour
{
    using Element = ZarnetMemoryBuffer;
    static size_t ElementSize(uint32_t payload) { return sizeof(ZarnetMemoryBuffer) + payload; }
    static Element* Construct(void* memory, uint32_t) { return new (memory) ZarnetMemoryBuffer(); }
    // Every acquisition holds one reference and starts empty.
    static void Prepare(Element* buffer, uint32_t capacity)
    {
        buffer->refCount.fetch_add(1, std::memory_order_relaxed);
        buffer->capacity = capacity;
        buffer->length = 0;
    }
};

template<typename Behaviour>
class InterThreadCommunicationBus
{
public:
    using Element = typename Behaviour::Element;

    // payload: the bytes each element carries (buffers) or 0 (events).
    InterThreadCommunicationBus(const char* name, uint32_t payload, uint32_t limit);
    ~InterThreadCommunicationBus();
    InterThreadCommunicationBus(const InterThreadCommunicationBus&) = delete;
    InterThreadCommunicationBus& operator=(const InterThreadCommunicationBus&) = delete;

    // Owner's thread. A returned element first, else a new one; null when memory cannot be
    // had or the request exceeds an element. length 0 asks for a whole element.
    Element* ProducerForceAcquire(uint32_t length = 0);
    // Owner's thread: an event for posting, only while the in-flight count is within the limit.
    Element* ProducerAcquireWithinLimit();
    // Owner's thread: drops one reference (buffers) or the element (events) into the pool.
    void ProducerRelease(Element* element);
    // The other thread: as ProducerRelease, through the return queue.
    void ConsumerRelease(Element* element);

    // Owner posts, the other thread takes.
    bool Post(Element* element);
    Element* Take();
    Element* Peek() const { return m_Transfer.ConsumerPeek(); }

    uint32_t GetLimit() const { return m_Limit; }
    uint32_t GetInFlight() const { return m_InFlight.load(std::memory_order_relaxed); }
    uint32_t GetPayloadSize() const { return m_Payload; }
    // Elements out of the pool now (owner's thread; returned ones not yet reused count as out).
    int32_t GetOutstandingForTests() const { return m_Outstanding; }
    int32_t GetReturnedCountForTests() const { return m_Return.GetCount(); }

private:
    bool DropReference(Element* element);

    std::unique_ptr<MemoryPool> m_Pool;
    uint32_t m_Payload;
    MessageQueue<Element> m_Transfer;
    MessageQueue<Element> m_Return;
    uint32_t m_Limit;
    std::atomic<uint32_t> m_InFlight{0};
    int32_t m_Outstanding = 0;
};

using EventBus = InterThreadCommunicationBus<EventAllocatingBehaviour>;
using BufferBus = InterThreadCommunicationBus<MemoryBufferAllocatingBehaviour>;

// The manager's three buffer buses.
struct CommunicationBuses
{
    CommunicationBuses(uint16_t maxPacketSize, uint16_t maxReceived, uint16_t maxSent);
    BufferBus m_ReceivedMessages;
    BufferBus m_SentMessages;
    BufferBus m_SentPackets;
};

extern template class InterThreadCommunicationBus<EventAllocatingBehaviour>;
extern template class InterThreadCommunicationBus<MemoryBufferAllocatingBehaviour>;
} // namespace Zarnet
