#include "game/GameLogic/ChatRecordRing.h"

#include "game/GameLogic/ChatHistory.h"

namespace GameLogic
{
void ChatRecordRing::AppendGrowingOrBelowLimit(const value_type& record, size_t limit)
{
    if (m_Size >= limit && m_Size > 0)
    {
        // More slots than the limit (the list was longer before it had one): the oldest goes.
        m_Slots[m_Head].reset();
        m_Head = m_Head + 1 == m_Slots.size() ? 0 : m_Head + 1;
        --m_Size;
    }
    if (m_Size == m_Slots.size())
        Grow(limit);
    m_Slots[Slot(m_Size)] = record;
    ++m_Size;
}

void ChatRecordRing::Grow(size_t limit)
{
    size_t capacity = m_Slots.empty() ? 16 : m_Slots.size() * 2;
    if (m_Size < limit && capacity > limit)
        capacity = limit;
    std::vector<value_type> slots(capacity);
    for (size_t i = 0; i < m_Size; ++i)
        slots[i] = std::move(m_Slots[Slot(i)]);
    m_Slots = std::move(slots);
    m_Head = 0;
}
} // namespace GameLogic
