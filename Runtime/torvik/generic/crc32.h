#pragma once
// The runtime's names for the engine's one CRC-32 (the standard reflected CRC of zlib): name ids
// are the CRC of the name's bytes. The table is built at compile time, so init_table only
// records that the start-up call was made; no id is ever computed from an empty table.
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace torvik
{
template<uint32_t Polynomial>
struct crc32_table_t
{
    static_assert(Polynomial == 79764919, "the runtime uses the standard polynomial 0x04C11DB7 only");
    static constexpr const uint32_t (&table)[256] = crc32_detail::kTable.entries;
    static inline bool initialized = false;
    static void init_table() { initialized = true; }
};

// The id of a name.
constexpr uint32_t crc32(const char* name, size_t length)
{
    uint32_t crc = CRCBegin();
    for (size_t i = 0; i < length; ++i)
        crc = crc32_detail::kTable.entries[(crc ^ static_cast<unsigned char>(name[i])) & 0xFF] ^ (crc >> 8);
    return CRCDone(crc);
}
inline uint32_t crc32(const char* name)
{
    return crc32(name, std::strlen(name));
}
} // namespace torvik
