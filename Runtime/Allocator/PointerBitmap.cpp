#include "Runtime/Allocator/PointerBitmap.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstdint>

namespace
{
// Inner tables: a count of the pointers beneath, then the child pointers.
struct Node
{
    size_t count;
    void* children[1];
};

struct Leaf
{
    uint32_t count;
    uint32_t words[16];
};

constexpr int kInnerLevels = PointerBitmap::kLevelCount - 1;
constexpr int kShift[kInnerLevels] = {39, 32, 25, 18, 13};
constexpr int kBits[kInnerLevels] = {9, 7, 7, 7, 5};
constexpr int kAddressBits = 48;

size_t NodeBytes(int level)
{
    return sizeof(size_t) + (size_t(1) << kBits[level]) * sizeof(void*);
}

size_t ChildIndex(uintptr_t address, int level)
{
    return (address >> kShift[level]) & ((uintptr_t(1) << kBits[level]) - 1);
}

size_t LeafWord(uintptr_t address)
{
    return (address >> 9) & 15;
}

uint32_t LeafBit(uintptr_t address)
{
    return uint32_t(1) << ((address >> 4) & 31);
}

bool Addressable(uintptr_t address)
{
    return (address & 15) == 0 && (address >> kAddressBits) == 0;
}
} // namespace

size_t PointerBitmap::GetTableSize(int level)
{
    return level < kInnerLevels ? NodeBytes(level) : sizeof(Leaf);
}

void PointerBitmap::KeepPath(uintptr_t key, void** const* slots)
{
    Path& path = PathOf(key);
    for (int level = 0; level < kLevelCount; ++level)
        path.slots[level] = slots[level];
    path.key = key;
}

bool PointerBitmap::Register(const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!Addressable(address))
        return false;

    const uintptr_t key = address >> kLeafShift;
    void** walked[kLevelCount];
    // A kept way: every table on it exists, the leaf at its end is live.
    void** const* slots = PathOf(key).key == key ? PathOf(key).slots : walked;
    if (slots == walked)
    {
        // First make sure every table on the path exists; a failure frees the ones just made.
        void** slot = &m_Root;
        for (int level = 0; level < kLevelCount; ++level)
        {
            walked[level] = slot;
            if (*slot == nullptr)
            {
                *slot = MemoryManager::LowLevelCAllocate(1, GetTableSize(level));
                if (*slot == nullptr)
                {
                    // Tables with a count of 0 on this path were made by this call.
                    for (int undo = level - 1; undo >= 0; --undo)
                    {
                        void* table = *walked[undo];
                        const size_t count = undo < kInnerLevels ? static_cast<Node*>(table)->count
                                                                 : static_cast<Leaf*>(table)->count;
                        if (count != 0)
                            break;
                        MemoryManager::LowLevelFree(table, GetTableSize(undo));
                        m_TableBytes -= GetTableSize(undo);
                        *walked[undo] = nullptr;
                    }
                    return false;
                }
                m_TableBytes += GetTableSize(level);
            }
            if (level < kInnerLevels)
                slot = &static_cast<Node*>(*slot)->children[ChildIndex(address, level)];
        }
    }

    Leaf* leaf = static_cast<Leaf*>(*slots[kInnerLevels]);
    uint32_t& word = leaf->words[LeafWord(address)];
    if ((word & LeafBit(address)) != 0)
        return true; // already registered: counts stay balanced
    word |= LeafBit(address);
    ++leaf->count;
    for (int level = 0; level < kInnerLevels; ++level)
        ++static_cast<Node*>(*slots[level])->count;
    if (slots == walked)
        KeepPath(key, walked);
    return true;
}

bool PointerBitmap::Unregister(const void* ptr)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!Addressable(address))
        return false;

    const uintptr_t key = address >> kLeafShift;
    void** walked[kLevelCount];
    void** const* slots = PathOf(key).key == key ? PathOf(key).slots : walked;
    if (slots == walked)
    {
        void** slot = &m_Root;
        for (int level = 0; level < kLevelCount; ++level)
        {
            if (*slot == nullptr)
                return false;
            walked[level] = slot;
            if (level < kInnerLevels)
                slot = &static_cast<Node*>(*slot)->children[ChildIndex(address, level)];
        }
    }

    Leaf* leaf = static_cast<Leaf*>(*slots[kInnerLevels]);
    uint32_t& word = leaf->words[LeafWord(address)];
    if ((word & LeafBit(address)) == 0)
        return false;
    word &= ~LeafBit(address);

    // Decrement from the leaf up, freeing tables whose count reaches 0.
    if (--leaf->count == 0)
    {
        MemoryManager::LowLevelFree(leaf, sizeof(Leaf));
        m_TableBytes -= sizeof(Leaf);
        *slots[kInnerLevels] = nullptr;
        // The kept way's slots stay readable for the walk up: only its key goes.
        if (PathOf(key).key == key)
            PathOf(key).key = kNoPath;
    }
    else if (slots == walked)
        KeepPath(key, walked);
    for (int level = kInnerLevels - 1; level >= 0; --level)
    {
        Node* node = static_cast<Node*>(*slots[level]);
        if (--node->count != 0)
            continue;
        MemoryManager::LowLevelFree(node, NodeBytes(level));
        m_TableBytes -= NodeBytes(level);
        *slots[level] = nullptr;
    }
    return true;
}

bool PointerBitmap::Contains(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    if (!Addressable(address))
        return false;
    const uintptr_t key = address >> kLeafShift;
    const void* table = nullptr;
    if (const Path& path = PathOf(key); path.key == key)
        table = *path.slots[kInnerLevels];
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
    for (Path& path : m_Paths)
        path.key = kNoPath;
    FreeTable(m_Root, 0);
    m_Root = nullptr;
    m_TableBytes = 0;
}
