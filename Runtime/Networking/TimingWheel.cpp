/*
 * Keeps a host's timers in a ring of slots and hands the slots out one by one as time passes. The
 * add methods pick a slot through SlotIndexFor, relative to m_Next, and MoveTimingWheel moves
 * m_Next and m_DueTime on together. The caller empties each returned slot.
 */
#include "Runtime/Networking/TimingWheel.h"

#include "Runtime/Networking/ZarnetClock.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Zarnet
{
template<typename SlotType>
SlotType* TimingWheel<SlotType>::MoveTimingWheel(uint32_t now)
{
    // One slot per call, and the due time moves by one resolution, not to now, so a late caller
    // loops until null. With resolution 10, a due time of 110 and now at 135, three slots come
    // back and the fourth call returns null.
    if (!ZarnetGtrThen32(now, m_DueTime))
        return nullptr;
    SlotType* due = &m_Slots[m_Next];
    m_Next = (m_Next + 1) % static_cast<uint32_t>(m_Slots.size());
    m_DueTime += m_Resolution;
    return due;
}

template<typename SlotType>
uint32_t TimingWheel<SlotType>::SlotIndexFor(uint32_t timeout, bool& clamped) const
{
    const uint32_t count = static_cast<uint32_t>(m_Slots.size());
    // With resolution 10, 502 slots and m_Next at 500, a timeout of 25 gives k = 2 and index 502 %
    // 502 = 0. A k of 0 would mean the slot that comes due next, possibly at once.
    uint32_t k = timeout / m_Resolution;
    if (k == 0)
        k = 1;
    clamped = k >= count;
    if (clamped)
        k = count - 1;
    return (m_Next + k) % count;
}

// The template's member bodies are in this source file, so other files can link only against the
// slot type instantiated here.
template class TimingWheel<Slot>;

bool Timer::AddPingTimer(TimerLink& connection, uint16_t connectionId, uint32_t timeout, uint32_t now,
                         uint32_t& dueTime)
{
    if (connection.InList())
    {
        printf_console("AddPing: Connection {%d} has already in the list\n", connectionId);
        return false;
    }
    bool clamped = false;
    const uint32_t index = SlotIndexFor(timeout, clamped);
    if (clamped)
        printf_console("Requested timeout for ping is to big: {%u}\n", timeout);
    m_Slots[index].ping.PushBack(connection);
    dueTime = now + timeout;
    return true;
}

bool Timer::AddConnectingTimer(TimerLink& connection, uint16_t connectionId, uint32_t timeout, uint32_t now,
                               uint32_t& dueTime)
{
    if (connection.InList())
    {
        printf_console("AddConnection: Connection {%d} has already in the list\n", connectionId);
        return false;
    }
    bool clamped = false;
    const uint32_t index = SlotIndexFor(timeout, clamped);
    if (clamped)
        printf_console("Requested timeout for connecting request is to big: {%u}\n", timeout);
    m_Slots[index].connecting.PushBack(connection);
    dueTime = now + timeout;
    return true;
}

bool Timer::AddRTOTimer(TimerLink& event, uint32_t timeout)
{
    if (event.InList())
    {
        printf_console("Event has already in the list\n");
        return false;
    }
    bool clamped = false;
    const uint32_t index = SlotIndexFor(timeout, clamped);
    if (clamped)
        printf_console("Requested timeout for RTO timer is too big: {%u}\n", timeout);
    m_Slots[index].rto.PushBack(event);
    return true;
}
} // namespace Zarnet
