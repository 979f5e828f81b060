#pragma once
// The size header in front of a system-heap block: used by the default allocator and by
// the large blocks of the dynamic heap allocator.
//
// A raw block of CalculateNeededAllocationSize(size, align) bytes is laid out as
//   [padding p bytes, filled 0xAA][header word][user data of size bytes]
// with p chosen so that the user data is aligned. When p > 0 the word just before the
// header (the last word of the padding) holds p. The header word holds the requested size
// shifted left by one, bit 0 telling whether padding is present.
#include <cstddef>
#include <cstdint>
#include <cstring>

struct AllocationSizeHeader
{
    size_t m_Word; // size << 1 | has-padding
};

template<class Header>
class AllocationHeaderBase : public Header
{
public:
    static constexpr size_t kHeaderSize = sizeof(size_t);

    // Raw bytes needed for size user bytes at align; 0 when that overflows.
    static size_t CalculateNeededAllocationSize(size_t size, size_t align)
    {
        const size_t extra = align + kHeaderSize - 1;
        return size > SIZE_MAX - extra ? 0 : size + extra;
    }

    // Writes padding and header into raw and returns the header. The allocator identifier
    // is not stored.
    static AllocationHeaderBase* Init(void* raw, int allocatorIdentifier, size_t size, size_t align)
    {
        const uintptr_t rawAddress = reinterpret_cast<uintptr_t>(raw);
        const size_t padding = size_t(-(rawAddress + kHeaderSize)) & (align - 1);
        unsigned char* bytes = static_cast<unsigned char*>(raw);
        if (padding > 0)
        {
            // The padding's last word is its length: only the bytes before it take the fill
            // (none at all for the usual 16-byte alignment of a system-heap block).
            if (padding > sizeof(size_t))
                memset(bytes, 0xAA, padding - sizeof(size_t));
            memcpy(bytes + padding - sizeof(size_t), &padding, sizeof(size_t));
        }
        AllocationHeaderBase* header = reinterpret_cast<AllocationHeaderBase*>(bytes + padding);
        header->m_Word = (size << 1) | (padding > 0 ? 1u : 0u);
        return header;
    }

    static AllocationHeaderBase* GetHeader(const void* user)
    {
        return reinterpret_cast<AllocationHeaderBase*>(reinterpret_cast<uintptr_t>(user) - kHeaderSize);
    }

    void* GetUserPtr() { return reinterpret_cast<char*>(this) + kHeaderSize; }
    size_t GetRequestedSize() const { return this->m_Word >> 1; }
    bool HasPadding() const { return (this->m_Word & 1) != 0; }
    size_t GetPadding() const
    {
        if (!HasPadding())
            return 0;
        size_t padding;
        memcpy(&padding, reinterpret_cast<const char*>(this) - sizeof(size_t), sizeof(size_t));
        return padding;
    }
    void* GetAllocationPtr() { return reinterpret_cast<char*>(this) - GetPadding(); }
};

using AllocationHeader = AllocationHeaderBase<AllocationSizeHeader>;
