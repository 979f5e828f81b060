// A channel's chat records, oldest first, in a circular list. Filing into a full channel is the
// busiest thing the chat does (every line of a lively world goes through two of them): at its
// limit the list holds exactly that many slots, so the newest record takes the oldest one's slot
// in one assignment, with no node to free or make.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace GameLogic
{
class ChatHistoryItem;

class ChatRecordRing
{
public:
    using value_type = std::shared_ptr<ChatHistoryItem>;
    // Without a limit the list only grows.
    static constexpr size_t kNoLimit = static_cast<size_t>(-1);

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ChatRecordRing::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;

        const_iterator() = default;
        reference operator*() const { return (*m_Ring)[m_Index]; }
        pointer operator->() const { return &(*m_Ring)[m_Index]; }
        const_iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_Index;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_Index == b.m_Index; }
        friend bool operator!=(const const_iterator& a, const const_iterator& b) { return a.m_Index != b.m_Index; }

    private:
        friend class ChatRecordRing;
        const_iterator(const ChatRecordRing* ring, size_t index) : m_Ring(ring), m_Index(index) {}
        const ChatRecordRing* m_Ring = nullptr;
        size_t m_Index = 0;
    };

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    // The record `index` places after the oldest.
    const value_type& operator[](size_t index) const { return m_Slots[Slot(index)]; }
    const value_type& front() const { return m_Slots[m_Head]; }
    const value_type& back() const { return m_Slots[Slot(m_Size - 1)]; }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_Size); }

    // Appends the record; when the list already holds `limit` records or more, the oldest goes
    // first (one record, as filing always did, even when a limit came after more were filed).
    void Append(const value_type& record, size_t limit)
    {
        if (m_Size >= limit && m_Size == m_Slots.size() && m_Size > 0)
        {
            m_Slots[m_Head] = record;
            m_Head = m_Head + 1 == m_Slots.size() ? 0 : m_Head + 1;
            return;
        }
        AppendGrowingOrBelowLimit(record, limit);
    }

    void clear()
    {
        m_Slots.clear();
        m_Head = 0;
        m_Size = 0;
    }

private:
    size_t Slot(size_t index) const
    {
        const size_t slot = m_Head + index;
        return slot >= m_Slots.size() ? slot - m_Slots.size() : slot;
    }
    void AppendGrowingOrBelowLimit(const value_type& record, size_t limit);
    // Doubles the slots, up to the limit while the list is below it.
    void Grow(size_t limit);

    std::vector<value_type> m_Slots;
    size_t m_Head = 0;
    size_t m_Size = 0;
};
} // namespace GameLogic
