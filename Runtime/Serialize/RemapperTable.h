#pragma once
// RemapperTable: the remapper's two maps, each an open-addressing table with linear probing
// over (file index, local ID, instance ID) slots. A key's home slot keeps the low bits of its
// run position (the local ID, or the instance ID halved) and hashes the rest, so the objects of
// a file, named in runs of consecutive local IDs and handed consecutive instance IDs, lie in
// consecutive slots: loading a file walks each table forwards instead of missing the cache
// once per object, as a node per entry did.
#include <cstddef>
#include <cstdint>
#include <vector>

struct RemapperSlot
{
    int64_t localIdentifierInFile = 0;
    int32_t serializedFileIndex = -1; // -1: empty
    int32_t instanceID = 0;
};

// KeyOf gives a slot's key as (run position, rest) and compares keys; see Remapper.cpp.
template<class KeyOf>
class RemapperTable
{
public:
    // The slot with the key of probe, or null.
    const RemapperSlot* Find(const RemapperSlot& probe) const;
    // Enters slot, whose key must not be in the table.
    void Insert(const RemapperSlot& slot);
    // Removes the entry with the key of probe; false when there is none.
    bool Erase(const RemapperSlot& probe);
    size_t Size() const { return m_Count; }

    template<class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const RemapperSlot& slot : m_Slots)
            if (slot.serializedFileIndex != -1)
                visit(slot);
    }

private:
    size_t HomeOf(const RemapperSlot& slot) const;
    void Grow();

    std::vector<RemapperSlot> m_Slots; // a power of two, at most half full
    size_t m_Count = 0;
};
