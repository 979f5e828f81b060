#pragma once
// Hash128: a 128-bit hash value, 16 bytes seen as bytes, four 32-bit words or two 64-bit
// words in memory order; zero is the reset value. Its text form is 32 lowercase hex
// digits, the bytes in memory order, high nibble first.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct Hash128
{
    union
    {
        unsigned char u8[16];
        uint32_t u32[4];
        uint64_t u64[2];
    } hashData;

    // "bytes[0]" ... "bytes[15]", one byte each, in index order (never swapped).
    static const char* GetTypeString() { return "Hash128"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {
            "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
            "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(hashData.u8[i], kNames[i]);
    }

    Hash128() { Reset(); }
    Hash128(uint64_t a, uint64_t b)
    {
        hashData.u64[0] = a;
        hashData.u64[1] = b;
    }
    Hash128(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        hashData.u32[0] = a;
        hashData.u32[1] = b;
        hashData.u32[2] = c;
        hashData.u32[3] = d;
    }

    void Reset()
    {
        hashData.u64[0] = 0;
        hashData.u64[1] = 0;
    }
    bool IsValid() const { return hashData.u64[0] != 0 || hashData.u64[1] != 0; }

    bool operator==(const Hash128& o) const
    {
        return hashData.u64[0] == o.hashData.u64[0] && hashData.u64[1] == o.hashData.u64[1];
    }
    bool operator!=(const Hash128& o) const { return !(*this == o); }
    // The first 64-bit word decides, then the second, both unsigned.
    bool operator<(const Hash128& o) const
    {
        if (hashData.u64[0] != o.hashData.u64[0])
            return hashData.u64[0] < o.hashData.u64[0];
        return hashData.u64[1] < o.hashData.u64[1];
    }
};
static_assert(sizeof(Hash128) == 16, "Hash128 is 16 bytes");

enum : size_t
{
    kHash128TextLength = 32
};

std::string Hash128ToString(const Hash128& hash);
std::string Hash128ToString(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

// Never fails: reads length / 2 bytes (at most 16) from pairs of characters, high nibble
// first; a character that is not a hex digit counts as 0, and bytes not read stay 0.
Hash128 StringToHash128(const char* text, size_t length);
Hash128 StringToHash128(const char* text);
Hash128 StringToHash128(const std::string& text);
