/*
 * Both classes keep a reference to the vector and a count of outstanding locks: locking raises it
 * and unlocking lowers it whatever the block number, so zero after use means the calls were
 * balanced.
 */
#pragma once
// Block adapters over a byte vector, 256-byte blocks, named "MemoryStream": the reader over
// a caller's constant vector and the writer that grows a caller's vector.
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MemoryCacheReader : public CacheReaderBase
{
public:
    enum
    {
        kCacheSize = 256
    };
    // The vector is not copied: it must outlive the reader and keep its size while a block is
    // locked, since the blocks point into its storage.
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data) {}

    void DirectRead(void* data, unsigned long position, unsigned long size) override;
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(unsigned long block) override { --m_LockCount; }
    unsigned long GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    unsigned long GetFileLength() const override { return m_Data.size(); }
    const unsigned char* GetAddressOfMemory() const override { return m_Data.data(); }
    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kCacheSize = 256
    };
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool CompleteWriting(unsigned long size) override;
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(unsigned long block) override { --m_LockCount; }
    unsigned long GetCacheSize() const override { return kCacheSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    // Counts whole blocks while writing: once block 0 is locked on an empty vector this is 256,
    // until CompleteWriting brings it down to the written size.
    unsigned long GetFileLength() const override { return m_Data.size(); }
    // Valid until the next lock that grows the vector.
    unsigned char* GetAddressOfMemory() override { return m_Data.data(); }
    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};
