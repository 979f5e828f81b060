#pragma once
// A block source over memory already split into equal blocks (the blocks of a
// BlockMemoryCacheWriter, when an object is cloned). The blocks are not owned.
#include "Runtime/Serialize/CacheReaderBase.h"

class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(unsigned char** blocks, int length, unsigned long blockSize);

    void DirectRead(void* data, unsigned long position, unsigned long size) override;
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(unsigned long block) override {}
    unsigned long GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "none"; }
    unsigned long GetFileLength() const override { return m_Length; }
    const unsigned char* GetAddressOfMemory() const override { return m_Blocks[0]; }

private:
    unsigned char** m_Blocks;
    unsigned long m_Length;
    unsigned long m_BlockSize;
};
