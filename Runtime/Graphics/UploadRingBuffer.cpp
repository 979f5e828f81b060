/*
 * Hands out blocks of one fixed allocation in ring order. AcquireWritePtr advances the write
 * position and Release the read position; m_Wrap is 1 while the writer has gone round to the front
 * and the reader has not, and m_WrapMark then holds where the data at the end stops.
 */
#include "Runtime/Graphics/UploadRingBuffer.h"

#include <algorithm>
#include <cstdlib>

UploadRingBuffer::UploadRingBuffer(uint32_t capacity) : m_Capacity(capacity)
{
    m_Data = static_cast<uint8_t*>(std::aligned_alloc(16, std::max<uint32_t>(capacity, 16)));
}

UploadRingBuffer::~UploadRingBuffer()
{
    if (m_OwnsMemory)
        std::free(m_Data);
}

uint8_t* UploadRingBuffer::AcquireWritePtr(uint32_t n)
{
    const uint32_t read = m_Read.load();
    const uint32_t write = m_Write.load();
    uint32_t at = write;
    uint32_t space = 0;
    if (m_Wrap.load() == 1)
    {
        // The writer is behind the reader: only the gap between them, less one byte so a full
        // ring never looks empty.
        space = write < read ? read - write - 1 : 0;
    }
    else if (write >= read)
    {
        const uint32_t atEnd = m_Capacity - write;
        const uint32_t atFront = read == write ? m_Capacity : read;
        // Capacity 64, read 32, write 48, n 24: the 16 bytes at the end are too few, so the block
        // goes to 0, the mark becomes 48 and write becomes 24.
        if (atEnd < n && atFront >= n)
        {
            at = 0;
            space = atFront;
        }
        else
            space = atEnd;
    }
    if (space < n)
        return nullptr;
    if (at == 0 && write != 0)
    {
        m_WrapMark.store(write);
        m_Write.store(0);
        m_Wrap.fetch_add(1);
    }
    m_Write.store(at + n);
    return m_Data + at;
}

void UploadRingBuffer::Release(uint32_t n)
{
    uint32_t read = m_Read.load();
    if (m_Wrap.load() == 1 && m_Write.load() != 0 && read >= m_WrapMark.load())
    {
        read = 0;
        m_Read.store(0);
        m_Wrap.fetch_sub(1);
    }
    // Bytes beyond the wrap mark belong to no block, so one call stops there and a later call
    // moves on to the front.
    const uint32_t end = m_Wrap.load() == 1 ? m_WrapMark.load() : m_Write.load();
    const uint32_t released = std::min(n, end > read ? end - read : 0);
    m_Read.store(read + released);
}
