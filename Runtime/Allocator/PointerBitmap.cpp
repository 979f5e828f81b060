/*
 * Looks up, sets and clears single bits in a lazily built tree of tables rooted at m_Root, and
 * frees the tree. The three walking calls reject addresses the tree cannot represent, then use the
 * kept leaf or descend by address bits. Register and Unregister remember the leaf they reach, so
 * later inline calls can skip the descent. Table counts, m_TableBytes and the kept entries must
 * change together with the tables.
 */
#include "Runtime/Allocator/PointerBitmap.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>

namespace
{
// Inner tables: a count of the child tables they hold, then the child pointers. A leaf counts
// the pointers it holds. A call thus changes one count unless it makes or frees a table.
struct Node
{
    size_t count;
    void* children[1];
};


constexpr int kInnerLevels = PointerBitmap::kLevelCount - 1;
// Each shift plus its width gives the shift above it (13 + 5 = 18, 18 + 7 = 25, up to 39 + 9 =
// 48), so the indexes neither overlap nor leave a gap.
constexpr int kShift[kInnerLevels] = {39, 32, 25, 18, 13};
constexpr int kBits[kInnerLevels] = {9, 7, 7, 7, 5};
constexpr int kAddressBits = 48;

size_t NodeBytes(int level)
{
    // Sized from the real fan-out, since children[1] only marks where the array starts: with
    // 8-byte pointers, level 0 takes 8 + 512 * 8 = 4104 bytes.
    return sizeof(size_t) + (size_t(1) << kBits[level]) * sizeof(void*);
}

size_t ChildIndex(uintptr_t address, int level)
{
    // For 0x12340 at the last inner level, 0x12340 >> 13 is 9, so child 9 is taken.
    return (address >> kShift[level]) & ((uintptr_t(1) << kBits[level]) - 1);
}

bool Addressable(uintptr_t address)
{
    // The masks in ChildIndex drop bits 48 and up, so without this test such an address would
    // share the bit of a lower one. Null passes.
    return (address & 15) == 0 && (address >> kAddressBits) == 0;
}
} // namespace

size_t PointerBitmap::GetTableSize(int level)
{
    return level < kInnerLevels ? NodeBytes(level) : sizeof(Leaf);
}

// Stores the addresses of the pointers, not the tables, so that a caller can null the link to a
// table it frees. On false, only the slots above the gap are filled.
bool PointerBitmap::Walk(uintptr_t address, void** slots[kLevelCount])
{
    void** slot = &m_Root;
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*slot == nullptr)
            return false;
        slots[level] = slot;
        if (level < kInnerLevels)
            slot = &static_cast<Node*>(*slot)->children[ChildIndex(address, level)];
    }
    return true;
}

bool PointerBitmap::RegisterWalking(uintptr_t address)
{
    if (!Addressable(address))
        return false;

    const uintptr_t key = address >> kLeafShift;
    KeptLeaf& kept = KeptLeafOf(key);
    Leaf* leaf;
    if (kept.key == key)
        leaf = static_cast<Leaf*>(kept.leaf);
    else
    {
        // Make every missing table on the way; a failure frees the ones just made, each of which
        // has no child but the one after it.
        void** walked[kLevelCount];
        void** slot = &m_Root;
        for (int level = 0; level < kLevelCount; ++level)
        {
            walked[level] = slot;
            if (*slot == nullptr)
            {
                *slot = MemoryManager::LowLevelCAllocate(1, GetTableSize(level));
                if (*slot == nullptr)
                {
                    // The table that failed was never counted, so a parent made in this call has
                    // count 0 here. If levels 3 and 4 were new and the leaf failed, both go, and
                    // level 2 returns to its earlier nonzero count, which stops the loop.
                    for (int undo = level - 1; undo >= 0; --undo)
                    {
                        Node* node = static_cast<Node*>(*walked[undo]);
                        if (node->count != 0)
                            break;
                        MemoryManager::LowLevelFree(node, NodeBytes(undo));
                        m_TableBytes -= NodeBytes(undo);
                        *walked[undo] = nullptr;
                        if (undo > 0)
                            --static_cast<Node*>(*walked[undo - 1])->count;
                    }
                    return false;
                }
                m_TableBytes += GetTableSize(level);
                if (level > 0)
                    ++static_cast<Node*>(*walked[level - 1])->count;
            }
            if (level < kInnerLevels)
                slot = &static_cast<Node*>(*slot)->children[ChildIndex(address, level)];
        }
        leaf = static_cast<Leaf*>(*walked[kInnerLevels]);
        // Kept only once the whole path exists; replacing another leaf's entry costs that leaf
        // just its shortcut.
        kept.key = key;
        kept.leaf = leaf;
    }

    uint32_t& word = leaf->words[LeafWord(address)];
    if ((word & LeafBit(address)) != 0)
        return true; // already registered: the count stays right
    word |= LeafBit(address);
    ++leaf->count;
    return true;
}

bool PointerBitmap::UnregisterWalking(uintptr_t address)
{
    if (!Addressable(address))
        return false;

    const uintptr_t key = address >> kLeafShift;
    KeptLeaf& kept = KeptLeafOf(key);
    Leaf* leaf;
    if (kept.key == key)
        leaf = static_cast<Leaf*>(kept.leaf);
    else
    {
        void** walked[kLevelCount];
        if (!Walk(address, walked))
            return false;
        leaf = static_cast<Leaf*>(*walked[kInnerLevels]);
        kept.key = key;
        kept.leaf = leaf;
    }

    uint32_t& word = leaf->words[LeafWord(address)];
    if ((word & LeafBit(address)) == 0)
        return false;
    word &= ~LeafBit(address);
    if (--leaf->count != 0)
        return true;

    // The leaf is empty: free it, and every table above that it leaves without a child.
    kept.key = kNoLeaf;
    void** slots[kLevelCount];
    // Must run before the leaf is freed. It cannot fail, as a live leaf has all its parents.
    Walk(address, slots);
    MemoryManager::LowLevelFree(leaf, sizeof(Leaf));
    m_TableBytes -= sizeof(Leaf);
    *slots[kInnerLevels] = nullptr;
    // Goes upwards because each slot lies inside the parent table, which must still exist when the
    // slot is nulled. Removing the last pointer ends with m_Root null.
    for (int level = kInnerLevels - 1; level >= 0; --level)
    {
        Node* node = static_cast<Node*>(*slots[level]);
        if (--node->count != 0)
            break;
        MemoryManager::LowLevelFree(node, NodeBytes(level));
        m_TableBytes -= NodeBytes(level);
        *slots[level] = nullptr;
    }
    return true;
}

// Being const, it leaves the kept entries as they are, so repeated misses walk each time.
bool PointerBitmap::ContainsWalking(uintptr_t address) const
{
    if (!Addressable(address))
        return false;
    const uintptr_t key = address >> kLeafShift;
    const void* table = nullptr;
    if (const KeptLeaf& kept = KeptLeafOf(key); kept.key == key)
        table = kept.leaf;
    else
    {
        table = m_Root;
        for (int level = 0; level < kInnerLevels && table != nullptr; ++level)
            table = static_cast<const Node*>(table)->children[ChildIndex(address, level)];
        if (table == nullptr)
            return false;
    }
    return (static_cast<const Leaf*>(table)->words[LeafWord(address)] & LeafBit(address)) != 0;
}

namespace
{
// Children go before their table, whose pointers are needed to reach them.
void FreeTable(void* table, int level)
{
    if (table == nullptr)
        return;
    if (level < kInnerLevels)
    {
        Node* node = static_cast<Node*>(table);
        for (size_t i = 0; i < (size_t(1) << kBits[level]); ++i)
            FreeTable(node->children[i], level + 1);
    }
    MemoryManager::LowLevelFree(table, PointerBitmap::GetTableSize(level));
}
} // namespace

void PointerBitmap::Clear()
{
    // A key left here would let the inline calls use a freed leaf.
    for (KeptLeaf& kept : m_KeptLeaves)
        kept.key = kNoLeaf;
    FreeTable(m_Root, 0);
    m_Root = nullptr;
    m_TableBytes = 0;
}
