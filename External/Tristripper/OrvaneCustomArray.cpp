/*
 * Appends 32-bit values to a chain of blocks through m_Last, so stored bytes stay in place until
 * Collapse walks the chain from m_First and copies them out.
 */
#include "External/Tristripper/OrvaneCustomArray.h"

#include <cstring>

CustomArray::CustomArray(size_t firstBlockSize)
{
    m_First = std::make_unique<Block>();
    m_First->bytes = std::make_unique<uint8_t[]>(firstBlockSize);
    m_First->size = firstBlockSize;
    m_Last = m_First.get();
}

CustomArray::Block* CustomArray::NewBlock(size_t size)
{
    m_Last->next = std::make_unique<Block>();
    Block* block = m_Last->next.get();
    block->bytes = std::make_unique<uint8_t[]>(size);
    block->size = size;
    m_Last = block;
    return block;
}

void CustomArray::StoreU32(uint32_t value)
{
    // A value is not split across blocks. With a first block of 4096 bytes, the 1025th value opens
    // one of 8192.
    if (m_Last->size - m_Last->used < sizeof(value))
        NewBlock(m_Last->size * 2);
    std::memcpy(m_Last->bytes.get() + m_Last->used, &value, sizeof(value));
    m_Last->used += sizeof(value);
    m_Size += sizeof(value);
}

const uint8_t* CustomArray::Collapse()
{
    if (m_Size == 0)
        return nullptr;
    m_Collapsed.resize(m_Size);
    size_t at = 0;
    for (const Block* b = m_First.get(); b != nullptr; b = b->next.get())
    {
        // Copying used bytes rather than size skips any unfilled tail, so the values come out
        // contiguous.
        std::memcpy(m_Collapsed.data() + at, b->bytes.get(), b->used);
        at += b->used;
    }
    return m_Collapsed.data();
}
