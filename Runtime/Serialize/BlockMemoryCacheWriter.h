#pragma once
// A block sink over memory in 256-byte blocks allocated on demand (object cloning writes
// here and reads the same blocks back through MemoryCacherReadBlocks).
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    enum
    {
        kNodeSize = 256
    };
    explicit BlockMemoryCacheWriter(MemLabelIdentifier label);
    ~BlockMemoryCacheWriter() override;

    bool CompleteWriting(unsigned long size) override;
    void LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(unsigned long block) override { --m_LockCount; }
    unsigned long GetCacheSize() const override { return kNodeSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    unsigned long GetFileLength() const override { return m_Size; }

    unsigned char** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    int GetLockCount() const { return m_LockCount; }

private:
    void ResizeBlocks(size_t count);

    MemLabelIdentifier m_Label;
    dynamic_array<unsigned char*> m_Blocks;
    unsigned long m_Size = 0;
    int m_LockCount = 0;
};
