/*
 * Stores file content in memory in three ways: as a table of fixed-size blocks with holes, as one
 * contiguous buffer that may be borrowed, and as a queue of recycled blocks between a writer and a
 * reader. Each guards its state with its own mutex, and the first two keep it held from Lock to
 * Unlock so the pointer handed out stays usable. In the ring buffer, Write adds bytes, Read copies
 * them without removing them, and ConsumeReadBytes then frees whole blocks and wakes a writer that
 * is waiting for space.
 */
#include "Runtime/VirtualFileSystem/MemoryFileData.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr size_t kBlockAlignment = 16;

// Cuts a write so the content never grows past the 32-bit size.
uint64_t ClampWriteSize(uint64_t position, uint64_t size)
{
    // This test comes first because the subtraction below would wrap for a larger position. Ten
    // bytes short of kMaxSize, a write of 100 is cut to 10.
    if (position >= MemoryFileData::kMaxSize)
        return 0;
    return std::min(size, MemoryFileData::kMaxSize - position);
}
} // namespace

// ---- MultiBlocksMemoryFileData ----

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelIdentifier label, uint32_t blockSize)
    : m_Label(label), m_BlockSize(blockSize != 0 ? blockSize : kDefaultBlockSize), m_Blocks(label)
{
    // Reserves table slots only; block memory is allocated when a write first touches a block.
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        ORVANE_FREE(m_Label, block);
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    // Can't wrap, since position is below m_Size here. The loop then splits the range at block
    // borders: with 4096-byte blocks, 200 bytes from 4000 are copied as 96 and 104.
    const uint64_t count = std::min<uint64_t>(size, m_Size - position);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    while (copied < count)
    {
        const uint64_t at = position + copied;
        const uint64_t index = at / m_BlockSize;
        if (index >= m_Blocks.size())
            break;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min<uint64_t>(count - copied, m_BlockSize - offset);
        // A null slot is a hole that was never written, and it reads as zeros without getting
        // memory.
        if (m_Blocks[index] != nullptr)
            memcpy(out + copied, m_Blocks[index] + offset, piece);
        else
            memset(out + copied, 0, piece);
        copied += piece;
    }
    return copied;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    size = ClampWriteSize(position, size);
    if (size == 0)
        return 0;
    // An end exactly on a block border gives one slot more than the data fills: 4096 bytes at 0
    // with 4096-byte blocks give 2. The spare slot stays null.
    const size_t needed = static_cast<size_t>((position + size) / m_BlockSize + 1);
    if (needed > m_Blocks.size())
    {
        // At least doubling the table keeps a run of small appends from moving it each time: at
        // capacity 64, needing 65 slots reserves 128.
        if (needed > m_Blocks.capacity())
            m_Blocks.reserve(std::max(needed, m_Blocks.capacity() * 2));
        m_Blocks.resize_initialized(needed, nullptr);
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        const uint64_t at = position + written;
        const uint64_t index = at / m_BlockSize;
        const uint64_t offset = at % m_BlockSize;
        const uint64_t piece = std::min<uint64_t>(size - written, m_BlockSize - offset);
        // A reference to the slot, so the block allocated below is stored in the table itself.
        uint8_t*& block = m_Blocks[index];
        if (block == nullptr)
        {
            block = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(m_Label, m_BlockSize, kBlockAlignment));
            memset(block, 0, m_BlockSize); // the unwritten rest reads as zeros, like a hole
        }
        memcpy(block + offset, in + written, piece);
        written += piece;
    }
    // The maximum keeps an overwrite inside the content from shortening it.
    m_Size = static_cast<uint32_t>(std::max<uint64_t>(m_Size, position + written));
    return written;
}

bool MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    if (length > kMaxSize)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // Rounds up: with 4096-byte blocks, length 4096 keeps one block, 4097 two and 0 none. Growing
    // adds just null slots, so it allocates no block memory.
    const size_t count = static_cast<size_t>((length + m_BlockSize - 1) / m_BlockSize);
    for (size_t i = count; i < m_Blocks.size(); ++i)
        ORVANE_FREE(m_Label, m_Blocks[i]);
    m_Blocks.resize_initialized(count, nullptr);
    // Bytes cut off the last kept block must not come back when the file grows again.
    const uint64_t tail = length % m_BlockSize;
    // A nonzero tail means count is at least 1, so the index is valid. Cutting 4096-byte blocks to
    // length 5000 leaves tail 904, and the second block is cleared from there on.
    if (tail != 0 && length < m_Size && m_Blocks[count - 1] != nullptr)
        memset(m_Blocks[count - 1] + tail, 0, m_BlockSize - tail);
    m_Size = static_cast<uint32_t>(length);
    return true;
}

uint64_t MultiBlocksMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

size_t MultiBlocksMemoryFileData::GetAllocatedBlockCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    // Holes are null and aren't counted, so the result can be smaller than the size suggests.
    return static_cast<size_t>(std::count_if(m_Blocks.begin(), m_Blocks.end(), [](uint8_t* b) { return b; }));
}

bool MultiBlocksMemoryFileData::Lock(void** data)
{
    m_Mutex.Lock(); // held until Unlock
    if (m_Size == 0)
    {
        *data = nullptr;
        return true;
    }
    // Content within one allocated block is handed out directly, so changes made through the
    // pointer reach the file.
    if (m_Size <= m_BlockSize && !m_Blocks.empty() && m_Blocks[0] != nullptr)
    {
        *data = m_Blocks[0];
        return true;
    }
    // Larger content, or a first block that is a hole, is gathered into a temporary copy. Changes
    // to that copy don't reach the blocks and are gone after Unlock.
    void* copy = ORVANE_MALLOC_ALIGNED(m_Label, m_Size, kBlockAlignment);
    Read(0, m_Size, copy); // the mutex is recursive
    *data = copy;
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* data)
{
    // Anything other than the first block must be the copy made by Lock. The comparison needs the
    // mutex still held, as another thread could otherwise replace that block.
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        ORVANE_FREE(m_Label, data);
    m_Mutex.Unlock();
}

// ---- SingleBlockMemoryFileData ----

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelIdentifier label, void* buffer, uint64_t size,
                                                     bool takeOwnership)
    : m_Label(label)
{
    if (buffer != nullptr)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        // Capacity keeps the buffer's full size, while the content size is capped at kMaxSize.
        m_Capacity = size;
        m_Size = static_cast<uint32_t>(std::min<uint64_t>(size, kMaxSize));
        m_Owned = takeOwnership;
        return;
    }
    m_Owned = true;
    // Without a buffer, size just reserves capacity; m_Size isn't set from it. The memory is owned
    // whatever takeOwnership says.
    if (size != 0)
        Reallocate(std::min<uint64_t>(size, kMaxSize));
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned && m_Data != nullptr)
        ORVANE_FREE(m_Label, m_Data);
}

// Callers that share the object must hold the mutex, because m_Data may move; pointers into the
// old memory must not be used afterwards.
void SingleBlockMemoryFileData::Reallocate(uint64_t capacity)
{
    if (m_Owned)
    {
        m_Data = static_cast<uint8_t*>(ORVANE_REALLOC_ALIGNED(m_Label, m_Data, capacity, kBlockAlignment));
    }
    else
    {
        // A borrowed buffer is copied into memory of our own; the caller's stays untouched.
        uint8_t* owned = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(m_Label, capacity, kBlockAlignment));
        if (m_Size != 0)
            memcpy(owned, m_Data, m_Size);
        m_Data = owned;
        m_Owned = true;
    }
    m_Capacity = capacity;
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer) const
{
    Mutex::AutoLock lock(m_Mutex);
    if (position >= m_Size)
        return 0;
    const uint64_t count = std::min<uint64_t>(size, m_Size - position);
    if (count != 0)
        memcpy(buffer, m_Data + position, count);
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    size = ClampWriteSize(position, size);
    if (!m_Owned)
    {
        // Writes never grow a borrowed buffer: with capacity 100, writing 20 bytes at 90 stores
        // 10. SetLength can go beyond it, by switching to an owned copy.
        if (position >= m_Capacity)
            return 0;
        size = std::min(size, m_Capacity - position);
    }
    if (size == 0)
        return 0;
    const uint64_t end = position + size;
    // Doubles the capacity unless the write needs more: from 100, an end of 101 gives 200 and an
    // end of 500 gives 500.
    if (end > m_Capacity)
        Reallocate(std::min(std::max(end, m_Capacity * 2), kMaxSize));
    // Memory past m_Size may hold old bytes from before a shrink or uninitialized ones from a
    // reallocation, so it is cleared before becoming content.
    if (position > m_Size)
        memset(m_Data + m_Size, 0, position - m_Size); // a gap reads as zeros
    memcpy(m_Data + position, source, size);
    if (end > m_Size)
        m_Size = static_cast<uint32_t>(end);
    return size;
}

bool SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    if (length > kMaxSize)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // Shrinking keeps the memory and its capacity, so later growth up to that capacity needs no
    // reallocation.
    if (m_Capacity < length)
        Reallocate(length);
    if (length > m_Size)
        memset(m_Data + m_Size, 0, length - m_Size);
    m_Size = static_cast<uint32_t>(length);
    return true;
}

uint64_t SingleBlockMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

bool SingleBlockMemoryFileData::Lock(void** data)
{
    m_Mutex.Lock(); // held until Unlock
    *data = m_Size != 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

// ---- RingBufferMemoryFileData ----

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelIdentifier label, uint32_t blockSize)
    : m_Label(label), m_LiveBlocks(label), m_FreeBlocks(label), m_BlockSize(blockSize != 0 ? blockSize : 65536)
{
    m_LiveBlocks.reserve(8);
    m_FreeBlocks.reserve(8);
    m_WriterSemaphore.Create();
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    m_Closed = true;
    m_NonBlocking = true;
    m_WriterSemaphore.Signal();
    for (uint8_t* block : m_LiveBlocks)
        ORVANE_FREE(m_Label, block);
    for (uint8_t* block : m_FreeBlocks)
        ORVANE_FREE(m_Label, block);
}

// On entry room is the number of bytes wanted, on return the number that fit at the pointer. The
// bytes become readable only when Write counts them after its copy.
uint8_t* RingBufferMemoryFileData::GetWritePtr(uint64_t position, uint64_t& room)
{
    m_Mutex.Lock();
    // A blocking writer waits once more than seven blocks are unconsumed, which is over 458752
    // bytes with 65536-byte blocks. The mutex is released first, since the reader needs it to
    // consume and signal.
    if (!m_NonBlocking && m_AvailableBytes > 7ull * m_BlockSize)
    {
        m_Mutex.Unlock();
        if (!m_NonBlocking)
            m_WriterSemaphore.WaitForSignal();
        m_Mutex.Lock();
    }
    if (position < m_ConsumedOffset)
    {
        m_Mutex.Unlock();
        return nullptr;
    }
    const uint64_t relative = position - m_ConsumedOffset;
    const uint64_t index = relative / m_BlockSize;
    const uint64_t offset = relative % m_BlockSize;
    // The available count is 32 bits wide: bytes it could not count are refused, not lost.
    room = std::min<uint64_t>({room, m_BlockSize - offset, uint64_t(UINT32_MAX) - m_AvailableBytes});
    if (room == 0)
    {
        m_Mutex.Unlock();
        return nullptr;
    }
    if (index > m_LiveBlocks.size())
    {
        // Writes come in order; one far ahead of the live blocks has no block to go to.
        m_Mutex.Unlock();
        return nullptr;
    }
    if (index == m_LiveBlocks.size())
    {
        uint8_t* block;
        // Recycled blocks aren't cleared; their old bytes stay out of reach because Read stops at
        // the counted bytes.
        if (!m_FreeBlocks.empty())
        {
            block = m_FreeBlocks.back();
            m_FreeBlocks.pop_back();
        }
        else
        {
            block = static_cast<uint8_t*>(ORVANE_MALLOC_ALIGNED(m_Label, m_BlockSize, kBlockAlignment));
        }
        m_LiveBlocks.push_back(block);
    }
    uint8_t* pointer = m_LiveBlocks[index] + offset;
    m_Mutex.Unlock();
    return pointer;
}

uint64_t RingBufferMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size)
    {
        uint64_t room = size - written;
        uint8_t* pointer = GetWritePtr(position + written, room);
        if (pointer == nullptr || room == 0)
            break;
        memcpy(pointer, in + written, room);
        {
            // Counting after the copy keeps a reader from seeing bytes that aren't there yet. The
            // copy itself runs without the mutex.
            Mutex::AutoLock lock(m_Mutex);
            m_AvailableBytes = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_AvailableBytes) + room, UINT32_MAX));
        }
        written += room;
    }
    return written;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t position, uint64_t size, void* buffer) const
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    while (copied < size)
    {
        // Locked anew for each piece, so a writer can get in between; the offsets are therefore
        // worked out again every round.
        Mutex::AutoLock lock(m_Mutex);
        const uint64_t at = position + copied;
        if (at < m_ConsumedOffset)
            break;
        const uint64_t relative = at - m_ConsumedOffset;
        const uint64_t index = relative / m_BlockSize;
        if (index >= m_LiveBlocks.size())
            break;
        const uint64_t readableEnd = std::min<uint64_t>(position + size, m_ConsumedOffset + m_AvailableBytes);
        // Returns what is there instead of waiting for more, so a short count is normal while the
        // writer is behind.
        if (at >= readableEnd)
            break;
        const uint64_t offset = relative % m_BlockSize;
        const uint64_t piece = std::min<uint64_t>(m_BlockSize - offset, readableEnd - at);
        memcpy(out + copied, m_LiveBlocks[index] + offset, piece);
        copied += piece;
    }
    return copied;
}

void RingBufferMemoryFileData::ConsumeReadBytes(uint64_t position)
{
    size_t moved = 0;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Strictly less, so a block ending exactly at position stays live: with 65536-byte blocks,
        // position 65536 frees nothing and 65537 frees the first.
        while (!m_LiveBlocks.empty() && m_ConsumedOffset + m_BlockSize < position)
        {
            m_FreeBlocks.push_back(m_LiveBlocks[0]);
            m_LiveBlocks.erase(m_LiveBlocks.begin());
            m_ConsumedOffset += m_BlockSize;
            // Offset and count move by the same block, so their sum, which Size returns, doesn't
            // change while a full block is available.
            m_AvailableBytes = m_AvailableBytes > m_BlockSize ? m_AvailableBytes - m_BlockSize : 0;
            ++moved;
        }
    }
    // One signal is sent however many blocks were freed, and none when no block was.
    if (moved != 0 && !m_NonBlocking)
        m_WriterSemaphore.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (blocking)
    {
        // Reset comes before blocking is turned on, so that an earlier signal doesn't let the next
        // wait pass at once.
        m_WriterSemaphore.Reset();
        if (!m_Closed)
            m_NonBlocking = false;
    }
    else
    {
        // Set before the signal, so that a woken writer finds blocking off and doesn't wait again
        // on its next block.
        m_NonBlocking = true;
        m_WriterSemaphore.Signal();
    }
}

uint64_t RingBufferMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    // Consumed bytes count too: this is the end of all data written so far, not the amount still
    // held.
    return m_ConsumedOffset + m_AvailableBytes;
}

uint64_t RingBufferMemoryFileData::GetConsumedOffset() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ConsumedOffset;
}

size_t RingBufferMemoryFileData::GetLiveBlockCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_LiveBlocks.size();
}
