#pragma once
// A sparse bitmap with one bit per 16-byte granule of the address space: tells, without
// touching the memory, whether a pointer is one of an allocator's blocks.
//
// Six levels cover the 48-bit user address space: five tables of child pointers indexed by
// address bits 39-47, 32-38, 25-31, 18-24 and 13-17, and leaves of sixteen 32-bit words
// indexed by bits 9-12 (bit number = bits 4-8). Each table counts the pointers registered
// beneath it; tables are created zero-filled on first need and freed when their count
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
    bool Register(const void* ptr);
    // False when ptr was not registered.
    bool Unregister(const void* ptr);
    bool Contains(const void* ptr) const;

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
    static constexpr uintptr_t kNoPath = ~uintptr_t(0);
    // Each level's slot on the way to a leaf walked to lately, kept for a few leaves picked by
    // the low address bits above a leaf's span: an owner's blocks lie in a few neighbouring
    // leaves, and a block is mostly freed soon after it was made, so most calls need no walk
    // from the root. A way is dropped when its leaf is freed; a table above a live leaf is
    // never freed, so the slots of a kept way stay valid.
    struct Path
    {
        uintptr_t key = kNoPath; // address >> kLeafShift
        void** slots[kLevelCount] = {};
    };
    static constexpr int kPathCount = 8;
    Path& PathOf(uintptr_t key) { return m_Paths[key & (kPathCount - 1)]; }
    const Path& PathOf(uintptr_t key) const { return m_Paths[key & (kPathCount - 1)]; }
    void KeepPath(uintptr_t key, void** const* slots);

    void* m_Root = nullptr;
    size_t m_TableBytes = 0;
    Path m_Paths[kPathCount];
};
