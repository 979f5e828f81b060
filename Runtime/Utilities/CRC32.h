#pragma once
// The engine's one CRC-32: the standard reflected CRC of IEEE 802.3 and zlib (polynomial
// 0xEDB88320, initial value all ones, final complement), table-driven byte by byte. The
// table is built at compile time, so a CRC computed during static initialisation is right.
#include <cstddef>
#include <cstdint>

namespace crc32_detail
{
struct Table
{
    uint32_t entries[256];
};

constexpr Table BuildTable()
{
    Table table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table.entries[i] = c;
    }
    return table;
}

inline constexpr Table kTable = BuildTable();
} // namespace crc32_detail

constexpr uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

// The running value after count more bytes.
inline uint32_t CRCFeed(uint32_t crc, const void* bytes, size_t count)
{
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count; ++i)
        crc = crc32_detail::kTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

constexpr uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}

// The whole CRC of one block.
inline uint32_t ComputeCRC32(const void* bytes, size_t count)
{
    return CRCDone(CRCFeed(CRCBegin(), bytes, count));
}
