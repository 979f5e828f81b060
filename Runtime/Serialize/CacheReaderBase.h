#pragma once
// The block sources and sinks under the cached reader and writer. Block k covers the
// positions [k * GetCacheSize(), (k + 1) * GetCacheSize()); the block size is a multiple of 4.
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() = default;
    // Copies a range straight into data, bypassing the blocks.
    virtual void DirectRead(void* data, unsigned long position, unsigned long size) = 0;
    // end - begin is the number of valid bytes: less than the block size for the last block
    // of the data; both null for a block beyond it.
    virtual void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) = 0;
    virtual void UnlockCacheBlock(unsigned long block) = 0;
    virtual unsigned long GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual unsigned long GetFileLength() const = 0;
    // Contiguous data, when the cacher has it; the base logs an error and answers null.
    virtual const unsigned char* GetAddressOfMemory() const;
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() = default;
    virtual bool CompleteWriting(unsigned long size) = 0;
    virtual bool WriteHeaderAndCloseFile(void* header, unsigned long headerPosition, unsigned long headerSize)
    {
        return false;
    }
    virtual void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) = 0;
    virtual void UnlockCacheBlock(unsigned long block) = 0;
    virtual unsigned long GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual unsigned long GetFileLength() const = 0;
    virtual unsigned char* GetAddressOfMemory();
};

// Copies [position, position + size) out of the cacher's blocks into data, block by block.
// Bytes beyond the cacher's valid data are left as they are.
void ReadFileCache(CacheReaderBase& cacher, void* data, unsigned long position, unsigned long size);
