#pragma once
// A value per shape pair, for the pair filter's cache and the step's touching pairs. Bullet asks
// for every overlapping compound-child pair in every step, so the answer must come from one probe
// of a flat array: a node per pair (a chained hash map) cost a division and two dependent loads
// per question, and an allocation per new pair.
// Open addressing with linear probing, at most half full; an empty slot has no first shape.
#include "Platform/Physics3D/KitHooks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace physx
{
class PxShape;

template<typename Value>
class ShapePairTable
{
public:
    // The value of the pair (a, b), a < b; null when the pair was never stored.
    const Value* Find(const PxShape* a, const PxShape* b) const
    {
        if (m_Count == 0)
            return nullptr;
        const Slot* slots = m_Slots.data();
        for (size_t i = Home(a, b);; i = (i + 1) & m_Mask)
        {
            const Slot& slot = slots[i];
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

    // Drops the pair (a, b) when stored. The entries after it in its run that may stand in its
    // place move back, so every run stays unbroken (no markers of erased slots).
    void Erase(const PxShape* a, const PxShape* b)
    {
        if (m_Count == 0)
            return;
        const size_t mask = m_Mask;
        size_t hole = Home(a, b);
        for (;; hole = (hole + 1) & mask)
        {
            if (m_Slots[hole].a == a && m_Slots[hole].b == b)
                break;
            if (m_Slots[hole].a == nullptr)
                return;
        }
        for (size_t i = (hole + 1) & mask; m_Slots[i].a != nullptr; i = (i + 1) & mask)
        {
            // The entry at i may fill the hole when the hole lies between its home and i.
            const size_t home = Home(m_Slots[i].a, m_Slots[i].b);
            if (((i - home) & mask) >= ((i - hole) & mask))
            {
                m_Slots[hole] = m_Slots[i];
                hole = i;
            }
        }
        m_Slots[hole] = Slot();
        --m_Count;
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
        size_t i = Home(entry.a, entry.b);
        while (m_Slots[i].a != nullptr)
            i = (i + 1) & m_Mask;
        m_Slots[i] = entry;
    }

    void Grow(size_t capacity)
    {
        std::vector<Slot> old(capacity);
        old.swap(m_Slots);
        m_Mask = capacity - 1;
        m_Shift = 64;
        for (size_t size = capacity; size > 1; size >>= 1)
            --m_Shift;
        for (const Slot& slot : old)
            if (slot.a != nullptr)
                Place(slot);
    }

    std::vector<Slot> m_Slots;
    // The array's size less one (a power of two): a look-up does not divide the vector's byte
    // length by the slot size to find it.
    size_t m_Mask = 0;
    size_t m_Count = 0;
    unsigned m_Shift = 64;
};

// The pair filter's cached answers, with each shape's partners beside them: an actor that is
// re-filtered, rebuilt or removed drops the pairs of its own shapes, at a cost in those pairs
// alone, however many pairs the scene holds.
class PairFilterCache
{
public:
    // a < b, as the table keeps them (a shape may be paired with itself).
    const kit::PairFilter* Find(const PxShape* a, const PxShape* b) const { return m_Table.Find(a, b); }

    void Insert(const PxShape* a, const PxShape* b, const kit::PairFilter& filter)
    {
        m_Table.Insert(a, b, filter);
        std::vector<Partner>& ofA = m_Partners[a];
        if (a == b)
        {
            ofA.push_back({a, static_cast<uint32_t>(ofA.size())});
            return;
        }
        std::vector<Partner>& ofB = m_Partners[b];
        ofA.push_back({b, static_cast<uint32_t>(ofB.size())});
        ofB.push_back({a, static_cast<uint32_t>(ofA.size() - 1)});
    }

    // Drops every pair the shape is in.
    void Forget(const PxShape* shape)
    {
        const auto found = m_Partners.find(shape);
        if (found == m_Partners.end())
            return;
        const std::vector<Partner> partners = std::move(found->second);
        m_Partners.erase(found);
        for (const Partner& partner : partners)
        {
            const PxShape* other = partner.shape;
            m_Table.Erase(std::min(shape, other), std::max(shape, other));
            if (other == shape)
                continue;
            // The other shape's entry for this pair goes; its last entry takes the place, and
            // the entry that entry's mirror holds is pointed at the new place.
            const auto otherFound = m_Partners.find(other);
            std::vector<Partner>& list = otherFound->second;
            const Partner last = list.back();
            list.pop_back();
            if (partner.place < list.size())
            {
                list[partner.place] = last;
                // A shape's pair with itself is its own mirror, never looked up by its place.
                if (last.shape != other)
                    m_Partners.find(last.shape)->second[last.place].place = partner.place;
            }
            if (list.empty())
                m_Partners.erase(otherFound);
        }
    }

    size_t Size() const { return m_Table.Size(); }
    // Whether the cache holds any pair of the shape.
    bool Knows(const PxShape* shape) const { return m_Partners.find(shape) != m_Partners.end(); }

private:
    // One of a shape's pairs: the other shape, and where this pair stands in that shape's list.
    struct Partner
    {
        const PxShape* shape;
        uint32_t place;
    };
    ShapePairTable<kit::PairFilter> m_Table;
    std::unordered_map<const PxShape*, std::vector<Partner>> m_Partners;
};
} // namespace physx
