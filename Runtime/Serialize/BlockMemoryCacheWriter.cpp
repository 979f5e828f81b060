#include "Runtime/Serialize/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryMacros.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelIdentifier label) : m_Label(label), m_Blocks(label) {}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
        ORVANE_FREE(m_Label, m_Blocks[i]);
    const size_t old = m_Blocks.size();
    m_Blocks.resize_initialized(count, nullptr);
    for (size_t i = old; i < count; ++i)
        m_Blocks[i] = static_cast<unsigned char*>(ORVANE_MALLOC(m_Label, kNodeSize));
}

void BlockMemoryCacheWriter::LockCacheBlock(unsigned long block, unsigned char** begin, unsigned char** end)
{
    ++m_LockCount;
    if (m_Blocks.size() < block + 1)
        ResizeBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = *begin + kNodeSize;
}

bool BlockMemoryCacheWriter::CompleteWriting(unsigned long size)
{
    m_Size = size;
    ResizeBlocks(size / kNodeSize + 1);
    return true;
}
