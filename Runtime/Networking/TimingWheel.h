#pragma once
// The timer wheel of a host: slots of one resolution each, covering the largest timeout of the
// host's configurations. Each slot holds three circular lists (retransmissions, connections
// waiting to ping, connections waiting to send their next connect request). An item is in at
// most one list at a time.
#include <cstdint>
#include <vector>

namespace Zarnet
{
struct TimerLink
{
    TimerLink* prev = nullptr;
    TimerLink* next = nullptr;
    void* owner = nullptr; // the connection or event the link belongs to

    bool InList() const { return next != nullptr; }
    void Unlink()
    {
        if (next == nullptr)
            return;
        prev->next = next;
        next->prev = prev;
        prev = next = nullptr;
    }
};

// A circular list with a sentinel.
class TimerList
{
public:
    TimerList() { m_Head.prev = m_Head.next = &m_Head; }
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;

    bool Empty() const { return m_Head.next == &m_Head; }
    void PushBack(TimerLink& link)
    {
        link.prev = m_Head.prev;
        link.next = &m_Head;
        m_Head.prev->next = &link;
        m_Head.prev = &link;
    }
    // The first item, unlinked; null when empty.
    TimerLink* PopFront()
    {
        if (Empty())
            return nullptr;
        TimerLink* link = m_Head.next;
        link->Unlink();
        return link;
    }

private:
    TimerLink m_Head;
};

struct Slot
{
    TimerList rto;
    TimerList ping;
    TimerList connecting;
};

template<typename SlotType>
class TimingWheel
{
public:
    // span / resolution + 1 slots (integer division); the first slot comes due one resolution
    // after now.
    TimingWheel(uint32_t resolution, uint32_t span, uint32_t now)
        : m_Slots(span / (resolution == 0 ? 1 : resolution) + 1), m_Resolution(resolution == 0 ? 1 : resolution),
          m_DueTime(now + m_Resolution)
    {
    }

    // The next slot that has come due by now (advancing past it), or null.
    SlotType* MoveTimingWheel(uint32_t now);

    uint32_t GetSlotCount() const { return static_cast<uint32_t>(m_Slots.size()); }
    uint32_t GetResolution() const { return m_Resolution; }
    uint32_t GetNextIndex() const { return m_Next; }
    uint32_t GetDueTime() const { return m_DueTime; }
    SlotType& GetSlot(uint32_t index) { return m_Slots[index % m_Slots.size()]; }

protected:
    // The slot k resolutions ahead, clamped to the farthest; clamped reports whether it was.
    uint32_t SlotIndexFor(uint32_t timeout, bool& clamped) const;

    std::vector<SlotType> m_Slots;
    uint32_t m_Resolution;
    uint32_t m_Next = 0;
    uint32_t m_DueTime;
};

// The host's wheel with its three kinds of timer. Connection timers record their due time.
class Timer : public TimingWheel<Slot>
{
public:
    using TimingWheel<Slot>::TimingWheel;

    bool AddPingTimer(TimerLink& connection, uint16_t connectionId, uint32_t timeout, uint32_t now, uint32_t& dueTime);
    bool AddConnectingTimer(TimerLink& connection, uint16_t connectionId, uint32_t timeout, uint32_t now,
                            uint32_t& dueTime);
    bool AddRTOTimer(TimerLink& event, uint32_t timeout);
};
} // namespace Zarnet
