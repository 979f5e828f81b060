#pragma once
// A value per shape pair, for the pair filter's cache and the step's touching pairs. Bullet asks
// for every overlapping compound-child pair in every step, so the answer must come from one probe
// of a flat array: a node per pair (a chained hash map) cost a division and two dependent loads
// per question, and an allocation per new pair.
// Open addressing with linear probing, at most half full; an empty slot has no first shape.
#include "Platform/Physics3D/KitHooks.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace physx
{
class PxShape;

template <typename Value>
class ShapePairTable
{
public:
    // The value of the pair (a, b), a < b; null when the pair was never stored.
    const Value* Find(const PxShape* a, const PxShape* b) const
    {
        if (m_Slots.empty())
            return nullptr;
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = Home(a, b);; i = (i + 1) & mask)
        {
            const Slot& slot = m_Slots[i];
            if (slot.a == a && slot.b == b)
                return &slot.value;
            if (slot.a == nullptr)
                return nullptr;
        }
    }

    // Stores the value of a pair not yet in the table.
    void Insert(const PxShape* a, const PxShape* b, const Value& value)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow(m_Slots.empty() ? kFirstCapacity : m_Slots.size() * 2);
        Place(Slot{a, b, value});
        ++m_Count;
    }

    // Empties the table and keeps its array, for a table filled again every step.
    void Clear()
    {
        if (m_Count == 0)
            return;
        for (Slot& slot : m_Slots)
            slot = Slot();
        m_Count = 0;
    }

    // Drops every pair the predicate names. Linear probing cannot leave holes inside a run, so
    // the survivors are placed again in a fresh array of the same size.
    template <typename Predicate>
    void EraseIf(Predicate&& erase)
    {
        std::vector<Slot> old(m_Slots.size());
        old.swap(m_Slots);
        m_Count = 0;
        for (const Slot& slot : old)
            if (slot.a != nullptr && !erase(slot.a, slot.b))
            {
                Place(slot);
                ++m_Count;
            }
    }

    size_t Size() const { return m_Count; }

private:
    static constexpr size_t kFirstCapacity = 64;

    struct Slot
    {
        const PxShape* a = nullptr;
        const PxShape* b = nullptr;
        Value value{};
    };

    // Shapes are heap objects: their low bits are alignment and their high bits alike, so both
    // addresses are mixed and the index is taken from the product's top bits.
    size_t Home(const PxShape* a, const PxShape* b) const
    {
        const uint64_t x = reinterpret_cast<uintptr_t>(a) * 0x9E3779B97F4A7C15ull + reinterpret_cast<uintptr_t>(b);
        return static_cast<size_t>((x * 0xFF51AFD7ED558CCDull) >> m_Shift);
    }

    void Place(const Slot& entry)
    {
        const size_t mask = m_Slots.size() - 1;
        size_t i = Home(entry.a, entry.b);
        while (m_Slots[i].a != nullptr)
            i = (i + 1) & mask;
        m_Slots[i] = entry;
    }

    void Grow(size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_Slots);
        m_Shift = 64;
        for (size_t size = capacity; size > 1; size >>= 1)
            --m_Shift;
        for (const Slot& slot : old)
            if (slot.a != nullptr)
                Place(slot);
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
    unsigned m_Shift = 64;
};

using PairFilterTable = ShapePairTable<kit::PairFilter>;
} // namespace physx
