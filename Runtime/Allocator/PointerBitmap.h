#pragma once
// A sparse bitmap with one bit per 16-byte granule of the address space: tells, without
// touching the memory, whether a pointer is one of an allocator's blocks.
//
// Six levels cover the 48-bit user address space: five tables of child pointers indexed by
// address bits 39-47, 32-38, 25-31, 18-24 and 13-17, and leaves of sixteen 32-bit words
// indexed by bits 9-12 (bit number = bits 4-8). A leaf counts the pointers registered in it,
// an inner table the child tables it holds, so each table lives exactly as long as it covers a
// registered pointer: tables are created zero-filled on first need and freed when their count
// returns to 0. Not thread-safe: the owner locks around every call.
#include <cstddef>
#include <cstdint>

class PointerBitmap
{
public:
    PointerBitmap() = default;
    ~PointerBitmap() { Clear(); }
    PointerBitmap(const PointerBitmap&) = delete;
    PointerBitmap& operator=(const PointerBitmap&) = delete;

    // False when ptr cannot be registered (not 16-byte aligned, beyond 48 bits, or a table
    // could not be allocated); nothing is changed then.
    [[gnu::always_inline]] bool Register(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if (Leaf* leaf = KeptLeafFor(address))
        {
            uint32_t& word = leaf->words[LeafWord(address)];
            if ((word & LeafBit(address)) == 0)
            {
                word |= LeafBit(address);
                ++leaf->count;
            }
            return true;
        }
        return RegisterWalking(address);
    }
    // False when ptr was not registered.
    [[gnu::always_inline]] bool Unregister(const void* ptr)
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        Leaf* leaf = KeptLeafFor(address);
        // A leaf that empties goes, with the tables it leaves without a child: that takes a walk.
        if (leaf == nullptr || leaf->count == 1)
            return UnregisterWalking(address);
        uint32_t& word = leaf->words[LeafWord(address)];
        if ((word & LeafBit(address)) == 0)
            return false;
        word &= ~LeafBit(address);
        --leaf->count;
        return true;
    }
    [[gnu::always_inline]] bool Contains(const void* ptr) const
    {
        const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
        if (const Leaf* leaf = KeptLeafFor(address))
            return (leaf->words[LeafWord(address)] & LeafBit(address)) != 0;
        return ContainsWalking(address);
    }

    // Bytes held by the tables.
    size_t GetTableMemorySize() const { return m_TableBytes; }
    // Frees every table (the registered pointers are forgotten).
    void Clear();

    // Table sizes by level (the last is a leaf).
    static size_t GetTableSize(int level);
    enum
    {
        kLevelCount = 6
    };

private:
    static constexpr int kLeafShift = 13;
    static constexpr uintptr_t kNoLeaf = ~uintptr_t(0);
    struct Leaf
    {
        uint32_t count; // pointers registered in it
        uint32_t words[16];
    };
    static size_t LeafWord(uintptr_t address) { return (address >> 9) & 15; }
    static uint32_t LeafBit(uintptr_t address) { return uint32_t(1) << ((address >> 4) & 31); }
    // The leaves reached lately, each in the entry its key (address >> kLeafShift) picks: an
    // owner's blocks lie in neighbouring leaves, so most calls find their leaf here without a
    // walk from the root. An entry is dropped when its leaf is freed, so every kept leaf is
    // live; only a leaf that empties needs the walk, for the tables above it.
    struct KeptLeaf
    {
        uintptr_t key = kNoLeaf;
        void* leaf = nullptr;
    };
    static constexpr int kKeptLeafCount = 64;
    KeptLeaf& KeptLeafOf(uintptr_t key) { return m_KeptLeaves[key & (kKeptLeafCount - 1)]; }
    const KeptLeaf& KeptLeafOf(uintptr_t key) const { return m_KeptLeaves[key & (kKeptLeafCount - 1)]; }
    // The kept leaf of a 16-byte aligned address, or null. A kept key comes from an address
    // the bitmap can hold, so a match also answers that the address is within 48 bits.
    [[gnu::always_inline]] Leaf* KeptLeafFor(uintptr_t address) const
    {
        const KeptLeaf& kept = KeptLeafOf(address >> kLeafShift);
        return kept.key == (address >> kLeafShift) && (address & 15) == 0 ? static_cast<Leaf*>(kept.leaf) : nullptr;
    }
    // The slot of each level on the way to ptr's leaf; false when a table on it is missing.
    bool Walk(uintptr_t address, void** slots[kLevelCount]);
    // The calls whose leaf is not kept, or which free a leaf.
    bool RegisterWalking(uintptr_t address);
    bool UnregisterWalking(uintptr_t address);
    bool ContainsWalking(uintptr_t address) const;

    void* m_Root = nullptr;
    size_t m_TableBytes = 0;
    KeptLeaf m_KeptLeaves[kKeptLeafCount];
};
