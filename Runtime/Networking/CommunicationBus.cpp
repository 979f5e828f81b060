/*
 * Moves pooled elements between two threads. The owner acquires an element, fills it and calls
 * Post; the other thread calls Take and later ConsumerRelease, which sends the element back
 * through m_Return for the owner to reuse. The pool and m_Outstanding are touched by the owner
 * alone, so they have no lock, and what crosses between the threads goes through the two queues
 * and the atomic counts.
 */
#include "Runtime/Networking/CommunicationBus.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryPool.h"

#include <algorithm>

namespace Zarnet
{
namespace
{
// Pool blocks of max(limit, 1024) elements, rounded down to whole pages, plus a page.
int BubbleSize(size_t elementSize, uint32_t limit)
{
    // A 102-byte element with a limit of 10 is sized for 1024 elements: 104448 bytes hold 25 whole
    // pages, and one more page gives 106496.
    const size_t bytes = elementSize * std::max<uint32_t>(limit, 1024);
    return static_cast<int>(bytes / 4096 * 4096 + 4096);
}
} // namespace

template<typename Behaviour>
InterThreadCommunicationBus<Behaviour>::InterThreadCommunicationBus(const char* name, uint32_t payload, uint32_t limit)
    : m_Pool(std::make_unique<MemoryPool>(false, name, static_cast<int>(Behaviour::ElementSize(payload)),
                                          BubbleSize(Behaviour::ElementSize(payload), limit), kMemZarnet)),
      m_Payload(payload), m_Limit(limit)
{
}

template<typename Behaviour>
InterThreadCommunicationBus<Behaviour>::~InterThreadCommunicationBus() = default;

template<typename Behaviour>
typename Behaviour::Element* InterThreadCommunicationBus<Behaviour>::ProducerForceAcquire(uint32_t length)
{
    if (length > m_Payload)
        return nullptr;
    // A returned element was never destroyed and a buffer's count is back at zero, so it skips
    // Construct and goes straight to Prepare.
    Element* element = m_Return.ConsumerPopFront();
    if (element == nullptr)
    {
        void* memory = m_Pool->Allocate();
        if (memory == nullptr)
            return nullptr;
        element = Behaviour::Construct(memory, m_Payload);
        ++m_Outstanding;
    }
    Behaviour::Prepare(element, length == 0 ? m_Payload : length);
    return element;
}

template<typename Behaviour>
typename Behaviour::Element* InterThreadCommunicationBus<Behaviour>::ProducerAcquireWithinLimit()
{
    if (m_InFlight.load(std::memory_order_relaxed) >= m_Limit)
        return nullptr;
    return ProducerForceAcquire();
}

template<typename Behaviour>
bool InterThreadCommunicationBus<Behaviour>::DropReference(Element* element)
{
    // fetch_sub gives the count before the drop, so 1 means that this was the last reference and
    // the buffer may be recycled.
    if constexpr (std::is_same_v<Element, ZarnetMemoryBuffer>)
        return element->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1;
    else
        return true;
}

template<typename Behaviour>
void InterThreadCommunicationBus<Behaviour>::ProducerRelease(Element* element)
{
    if (element == nullptr || !DropReference(element))
        return;
    element->~Element();
    m_Pool->Deallocate(element);
    --m_Outstanding;
}

template<typename Behaviour>
void InterThreadCommunicationBus<Behaviour>::ConsumerRelease(Element* element)
{
    if (element == nullptr || !DropReference(element))
        return;
    m_Return.ProducerPushBack(element);
}

template<typename Behaviour>
bool InterThreadCommunicationBus<Behaviour>::Post(Element* element)
{
    // Counted before the push, or Take could subtract first and wrap the unsigned count. If the
    // push fails, the element stays with the caller.
    m_InFlight.fetch_add(1, std::memory_order_relaxed);
    if (m_Transfer.ProducerPushBack(element))
        return true;
    m_InFlight.fetch_sub(1, std::memory_order_relaxed);
    return false;
}

template<typename Behaviour>
typename Behaviour::Element* InterThreadCommunicationBus<Behaviour>::Take()
{
    Element* element = m_Transfer.ConsumerPopFront();
    if (element != nullptr)
        m_InFlight.fetch_sub(1, std::memory_order_relaxed);
    return element;
}

// The member bodies live here, so these are the two instantiations other files can link to.
template class InterThreadCommunicationBus<EventAllocatingBehaviour>;
template class InterThreadCommunicationBus<MemoryBufferAllocatingBehaviour>;

CommunicationBuses::CommunicationBuses(uint16_t maxPacketSize, uint16_t maxReceived, uint16_t maxSent)
    : m_ReceivedMessages("ReceivedMessagesBus", maxPacketSize, maxReceived),
      m_SentMessages("SentMessagesBus", maxPacketSize, maxSent), m_SentPackets("SentPacketBus", maxPacketSize, maxSent)
{
}
} // namespace Zarnet
