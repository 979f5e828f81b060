/*
 * Maps stored objects to instance IDs and back through two hash tables that hold the same entries
 * under different keys. GetOrGenerateMemoryID enters a new object in both, and the two removal
 * methods erase from both, so the tables stay in step. While a range is active, its file and its
 * IDs are answered by arithmetic before the tables are asked. The tables mark an empty slot with
 * file index -1, so no entry may carry that index.
 */
#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/BaseObject.h"

#include <algorithm>

// ---- The tables ----

namespace
{
// Slots per run that keep their order; 16 slots of 16 bytes are four cache lines.
constexpr unsigned kRemapperRunBits = 4;
constexpr size_t kRemapperMinimumSlots = 16;

// Each step can be undone (a shift with xor, or an odd multiplier), so different inputs stay
// different. HomeOf masks the result down to its low bits, which therefore have to depend on the
// high ones.
uint64_t MixRemapperKey(uint64_t value)
{
    value ^= value >> 30;
    value *= 0xBF58476D1CE4E5B9ull;
    value ^= value >> 27;
    value *= 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

RemapperSlot SlotOf(const SerializedObjectIdentifier& identifier, int instanceID)
{
    RemapperSlot slot;
    slot.localIdentifierInFile = identifier.localIdentifierInFile;
    slot.serializedFileIndex = identifier.serializedFileIndex;
    slot.instanceID = instanceID;
    return slot;
}
} // namespace

// Keyed by (file index, local ID); a run is consecutive local IDs of one file.
struct RemapperByIdentifier
{
    static uint64_t Run(const RemapperSlot& slot) { return uint64_t(slot.localIdentifierInFile); }
    static uint64_t Rest(const RemapperSlot& slot) { return uint64_t(uint32_t(slot.serializedFileIndex)); }
    static bool Same(const RemapperSlot& a, const RemapperSlot& b)
    {
        return a.localIdentifierInFile == b.localIdentifierInFile && a.serializedFileIndex == b.serializedFileIndex;
    }
};

// Keyed by instance ID; stored objects have even IDs, so a run is IDs two apart.
struct RemapperByInstanceID
{
    // IDs 70 and 72 give the neighbouring positions 35 and 36. Rest keeps the bit that halving
    // drops, so 71 differs from 70.
    static uint64_t Run(const RemapperSlot& slot) { return uint64_t(uint32_t(slot.instanceID)) >> 1; }
    static uint64_t Rest(const RemapperSlot& slot) { return uint64_t(uint32_t(slot.instanceID)) & 1; }
    static bool Same(const RemapperSlot& a, const RemapperSlot& b) { return a.instanceID == b.instanceID; }
};

template<class KeyOf>
size_t RemapperTable<KeyOf>::HomeOf(const RemapperSlot& slot) const
{
    const uint64_t run = KeyOf::Run(slot);
    // Local IDs 32 to 47 of one file all give run >> 4 = 2 and so the same mixed value; their low
    // four bits then place them side by side in one block of 16 slots.
    const uint64_t mixed = MixRemapperKey((run >> kRemapperRunBits) ^ (KeyOf::Rest(slot) * 0x9E3779B97F4A7C15ull));
    const uint64_t home = (mixed << kRemapperRunBits) | (run & ((1u << kRemapperRunBits) - 1));
    return size_t(home) & (m_Slots.size() - 1);
}

template<class KeyOf>
const RemapperSlot* RemapperTable<KeyOf>::Find(const RemapperSlot& probe) const
{
    // A table that has never grown has no slots, and the mask below would wrap around.
    if (m_Count == 0)
        return nullptr;
    const size_t mask = m_Slots.size() - 1;
    for (size_t at = HomeOf(probe);; at = (at + 1) & mask)
    {
        const RemapperSlot& slot = m_Slots[at];
        // Tested before the key, since an empty slot's instance ID of 0 would match a probe for ID
        // 0. With half the slots free, the loop always reaches an empty one.
        if (slot.serializedFileIndex == -1)
            return nullptr;
        if (KeyOf::Same(slot, probe))
            return &slot;
    }
}

template<class KeyOf>
void RemapperTable<KeyOf>::Insert(const RemapperSlot& slot)
{
    // The first entry takes the table from 0 to 16 slots, the ninth (18 > 16) from 16 to 32.
    if ((m_Count + 1) * 2 > m_Slots.size())
        Grow();
    const size_t mask = m_Slots.size() - 1;
    size_t at = HomeOf(slot);
    while (m_Slots[at].serializedFileIndex != -1)
        at = (at + 1) & mask;
    m_Slots[at] = slot;
    ++m_Count;
}

template<class KeyOf>
bool RemapperTable<KeyOf>::Erase(const RemapperSlot& probe)
{
    const RemapperSlot* found = Find(probe);
    if (found == nullptr)
        return false;
    // Backward shift: later entries of the cluster whose home does not lie in the gap's
    // cyclic range after it move into the gap, so no probe ever stops early.
    const size_t mask = m_Slots.size() - 1;
    size_t gap = size_t(found - m_Slots.data());
    for (size_t at = (gap + 1) & mask; m_Slots[at].serializedFileIndex != -1; at = (at + 1) & mask)
    {
        const size_t home = HomeOf(m_Slots[at]);
        // With 16 slots, a gap at 14 and an entry at 1, the range wraps: home 15 stays, as its
        // probe starts after the gap, while home 13 moves into it.
        const bool homeAfterGap = gap <= at ? (home > gap && home <= at) : (home > gap || home <= at);
        if (homeAfterGap)
            continue;
        m_Slots[gap] = m_Slots[at];
        gap = at;
    }
    m_Slots[gap] = RemapperSlot();
    --m_Count;
    return true;
}

template<class KeyOf>
void RemapperTable<KeyOf>::Grow()
{
    // Homes depend on the slot count, so entries are inserted afresh. Insert counts them again
    // from 0 and, with the slots doubled, cannot trigger another Grow.
    std::vector<RemapperSlot> old(std::max(kRemapperMinimumSlots, m_Slots.size() * 2));
    old.swap(m_Slots);
    m_Count = 0;
    for (const RemapperSlot& slot : old)
        if (slot.serializedFileIndex != -1)
            Insert(slot);
}

template class RemapperTable<RemapperByIdentifier>;
template class RemapperTable<RemapperByInstanceID>;

// ---- The remapper ----

int Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    // With a range starting at 1000, local ID 7 becomes 1014. No entry is made and the highest ID
    // does not move.
    if (m_RangeFileIndex != -1 && identifier.serializedFileIndex == m_RangeFileIndex)
        return int(int64_t(m_RangeFirst) + identifier.localIdentifierInFile * 2);
    const RemapperSlot key = SlotOf(identifier, 0);
    if (const RemapperSlot* found = m_SerializedObjectToInstanceID.Find(key))
        return found->instanceID;
    // Counting from 0 in steps of two makes the first ID 2, which leaves 0 to mean no object.
    m_HighestInstanceID += 2;
    const RemapperSlot entry = SlotOf(identifier, m_HighestInstanceID);
    m_SerializedObjectToInstanceID.Insert(entry);
    m_InstanceIDToSerializedObject.Insert(entry);
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out) const
{
    if (m_RangeFileIndex != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast)
    {
        out.serializedFileIndex = m_RangeFileIndex;
        out.localIdentifierInFile = (int64_t(instanceID) - m_RangeFirst) / 2;
        return true;
    }
    RemapperSlot key;
    key.instanceID = instanceID;
    const RemapperSlot* found = m_InstanceIDToSerializedObject.Find(key);
    if (found == nullptr)
    {
        out = SerializedObjectIdentifier();
        return false;
    }
    out.serializedFileIndex = found->serializedFileIndex;
    out.localIdentifierInFile = found->localIdentifierInFile;
    return true;
}

void Remapper::Remove(int instanceID)
{
    RemapperSlot key;
    key.instanceID = instanceID;
    const RemapperSlot* found = m_InstanceIDToSerializedObject.Find(key);
    if (found == nullptr)
        return;
    // The entry found by ID also holds the file index and local ID, which are the key for the
    // other table.
    const RemapperSlot entry = *found;
    m_SerializedObjectToInstanceID.Erase(entry);
    m_InstanceIDToSerializedObject.Erase(entry);
}

void Remapper::RemoveCompletePathID(int serializedFileIndex, std::vector<int>& removedIDs)
{
    // Collected first, because Erase moves entries between slots and a walk in progress could miss
    // some.
    std::vector<RemapperSlot> removed;
    m_SerializedObjectToInstanceID.ForEach(
        [&](const RemapperSlot& slot)
        {
            if (slot.serializedFileIndex == serializedFileIndex)
                removed.push_back(slot);
        });
    for (const RemapperSlot& slot : removed)
    {
        removedIDs.push_back(slot.instanceID);
        m_SerializedObjectToInstanceID.Erase(slot);
        m_InstanceIDToSerializedObject.Erase(slot);
    }
}

void Remapper::GetAllLoadedObjectsAtPath(int serializedFileIndex, std::set<int>& out) const
{
    m_SerializedObjectToInstanceID.ForEach(
        [&](const RemapperSlot& slot)
        {
            // An entry only says that the object was once given an ID, so the registry decides
            // whether it is loaded now.
            if (slot.serializedFileIndex == serializedFileIndex && Object::IDToPointer(slot.instanceID) != nullptr)
                out.insert(slot.instanceID);
        });
}

// Replaces the previous range. Table entries the file already has are kept, but
// GetOrGenerateMemoryID passes them over while the range is active.
void Remapper::SetActiveRange(int first, int last, int fileIndex)
{
    m_RangeFirst = first;
    m_RangeLast = last;
    m_RangeFileIndex = fileIndex;
}
