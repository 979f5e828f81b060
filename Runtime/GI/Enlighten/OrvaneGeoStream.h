#pragma once
// The kit's stream over the engine's file accessor, with one 4096-byte page cache shared by
// reading and writing: small element reads inside a page cost one accessor read per page.
// The end-of-file flag is never set (IsEof is always false), and the destructor does not
// flush: a writer calls FlushWriteCache before it lets the stream go.
#include "Platform/GI/GeoBase.h"

#include <cstddef>
#include <cstdint>

class FileAccessor;

class OrvaneGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kPageSize = 4096;

    explicit OrvaneGeoStream(FileAccessor& accessor) : m_Accessor(accessor) {}
    ~OrvaneGeoStream() override = default;
    OrvaneGeoStream(const OrvaneGeoStream&) = delete;
    OrvaneGeoStream& operator=(const OrvaneGeoStream&) = delete;

    size_t Write(const void* data, size_t elementSize, size_t count) override;
    size_t Read(void* data, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsEof() const override { return m_Eof; }
    bool IsOk() const override { return m_Ok; }
    uint64_t GetLength() const override;
    bool FlushWriteCache();

    // What the page cache holds (tests).
    uint64_t GetCacheStart() const { return m_CacheStart; }
    uint64_t GetCacheValid() const { return m_CacheValid; }

private:
    bool InCache(uint64_t position, uint64_t n) const
    {
        return position >= m_CacheStart && position + n <= m_CacheStart + m_CacheValid;
    }

    FileAccessor& m_Accessor;
    bool m_Ok = true;
    bool m_Eof = false;
    uint64_t m_Position = 0;
    uint64_t m_CacheStart = 0;
    uint64_t m_CacheValid = 0;
    uint8_t m_Cache[kPageSize];
};
