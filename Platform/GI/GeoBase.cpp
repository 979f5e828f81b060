/*
 * Implements the byte stream, allocation hook, command ring, event and texture that the GI code
 * builds on. Allocations go through one process-wide allocator pointer, which the ring's storage
 * and the texture objects also use. The ring passes records from one writer thread to one reader
 * thread with two atomic counters and no lock: each side fills or reads memory first and then
 * publishes its counter. Textures load and save through the stream interface, which reports short
 * transfers by count.
 */
#include "Platform/GI/GeoBase.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Geo
{
// ---- Memory stream ----

MemoryStream::MemoryStream(const void* data, size_t size)
    : m_Bytes(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size)
{
}

// Overwrites from the current position and grows the buffer when the data runs past its end: with
// 4 bytes held and position 2, writing 4 bytes leaves 6. If the position was set beyond the end,
// resize fills the gap with zeros.
size_t MemoryStream::Write(const void* data, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0)
        return 0;
    const size_t n = elementSize * count;
    if (m_Position + n > m_Bytes.size())
        m_Bytes.resize(static_cast<size_t>(m_Position + n));
    std::memcpy(m_Bytes.data() + m_Position, data, n);
    m_Position += n;
    return count;
}

size_t MemoryStream::Read(void* data, size_t elementSize, size_t count)
{
    if (elementSize == 0 || count == 0)
        return 0;
    const uint64_t left = BytesLeft(*this);
    // Delivers whole elements: with 10 bytes left, a request for three 4-byte elements copies two,
    // advances 8 and returns 2.
    const size_t whole = static_cast<size_t>(std::min<uint64_t>(left / elementSize, count));
    if (whole > 0)
        std::memcpy(data, m_Bytes.data() + m_Position, whole * elementSize);
    m_Position += whole * elementSize;
    if (whole < count)
        m_Ok = false;
    return whole;
}

bool MemoryStream::SetPosition(uint64_t position)
{
    m_Position = position;
    return true;
}

// ---- Allocation ----

void* AnsiAllocator::Allocate(size_t size, size_t alignment, const char*)
{
    if (size == 0)
        return nullptr;
    if (alignment < sizeof(void*))
        alignment = sizeof(void*);
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes at alignment 16
    // become 32.
    const size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded);
}

void AnsiAllocator::Free(void* pointer)
{
    std::free(pointer);
}

namespace
{
AnsiAllocator s_GeoDefaultAllocator;
std::atomic<IGeoMemoryAllocator*> s_GeoAllocator{&s_GeoDefaultAllocator};
} // namespace

// The allocator is kept by pointer, so it must outlive its use here. AlignedFree goes to whichever
// allocator is installed at that moment, so change it while no block from the previous one is
// still held.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator)
{
    s_GeoAllocator.store(allocator != nullptr ? allocator : &s_GeoDefaultAllocator);
}

IGeoMemoryAllocator* GetMemoryAllocator()
{
    return s_GeoAllocator.load();
}

void* AlignedMalloc(size_t size, size_t alignment, const char* label)
{
    return s_GeoAllocator.load()->Allocate(size, alignment, label);
}

void AlignedFree(void* pointer)
{
    if (pointer != nullptr)
        s_GeoAllocator.load()->Free(pointer);
}

// ---- Ring buffer ----
// A record is a 16-byte header (its total size, or 0 for "wrapped: go to the start") and then
// its payload rounded up to 16 bytes. A record never straddles the end of the storage.

namespace
{
// Adds 15 and clears the low four bits: 1 becomes 16, 16 stays 16, 17 becomes 32.
size_t GeoRoundUp16(size_t n)
{
    return (n + 15) & ~static_cast<size_t>(15);
}
} // namespace

RingBuffer::RingBuffer(size_t capacity) : m_Capacity(GeoRoundUp16(capacity < 256 ? 256 : capacity))
{
    m_Storage = static_cast<uint8_t*>(AlignedMalloc(m_Capacity, 16, "GI command ring"));
}

RingBuffer::~RingBuffer()
{
    AlignedFree(m_Storage);
}

void* RingBuffer::BeginWrite(size_t size)
{
    const size_t record = kHeaderSize + GeoRoundUp16(size);
    // The half-capacity limit means a record fits an empty ring from any position: it wraps when
    // toEnd is smaller than the record, so both together stay below the capacity.
    if (m_Storage == nullptr || record > m_Capacity / 2)
        return nullptr;
    const uint64_t head = m_Head.load(std::memory_order_relaxed);
    // Acquire pairs with the release in EndRead, so the reader has finished with the bytes before
    // they are reused here.
    const uint64_t tail = m_Tail.load(std::memory_order_acquire);
    const size_t at = static_cast<size_t>(head % m_Capacity);
    const size_t toEnd = m_Capacity - at;
    // A record that does not fit before the end is put at the start, behind a wrap marker.
    const uint64_t needed = record <= toEnd ? record : toEnd + record;
    // The counters grow without wrapping to the start, so head minus tail is the number of bytes
    // in use. In a ring of 256 with head and tail at 208, a 40-byte payload makes a 64-byte
    // record; 48 bytes remain before the end, so 112 are needed.
    if (head + needed - tail > m_Capacity)
        return nullptr;
    uint64_t start = head;
    if (record > toEnd)
    {
        // Capacity and records are multiples of 16, so at least 16 bytes remain here and the
        // marker fits.
        const uint64_t zero = 0;
        std::memcpy(m_Storage + at, &zero, sizeof(zero));
        start = head + toEnd;
    }
    const uint64_t size64 = record;
    uint8_t* base = m_Storage + static_cast<size_t>(start % m_Capacity);
    std::memcpy(base, &size64, sizeof(size64));
    // Not visible to the reader until EndWrite stores it. In the example above the record starts
    // at counter 256, offset 0, and this becomes 320.
    m_PendingHead = start + record;
    return base + kHeaderSize;
}

void RingBuffer::EndWrite()
{
    m_Head.store(m_PendingHead, std::memory_order_release);
}

void* RingBuffer::BeginRead()
{
    uint64_t tail = m_Tail.load(std::memory_order_relaxed);
    const uint64_t head = m_Head.load(std::memory_order_acquire);
    if (tail == head)
        return nullptr;
    size_t at = static_cast<size_t>(tail % m_Capacity);
    uint64_t size = 0;
    std::memcpy(&size, m_Storage + at, sizeof(size));
    if (size == 0)
    {
        // Skips the unused end of the storage. The writer commits marker and record with one
        // store, so a record is there at the start once the marker is seen.
        tail += m_Capacity - at;
        at = 0;
        std::memcpy(&size, m_Storage, sizeof(size));
    }
    // m_Tail stays put until EndRead, which keeps the writer off the returned payload while it is
    // in use.
    m_ReadEnd = tail + size;
    return m_Storage + at + kHeaderSize;
}

void RingBuffer::EndRead()
{
    m_Tail.store(m_ReadEnd, std::memory_order_release);
}

bool RingBuffer::IsEmpty() const
{
    return m_Tail.load(std::memory_order_acquire) == m_Head.load(std::memory_order_acquire);
}

// ---- Event ----

void GeoEvent::Signal()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Signalled = true;
    }
    m_Condition.notify_all();
}

void GeoEvent::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Condition.wait(lock, [this] { return m_Signalled; });
    // Cleared under the lock, so one Signal lets one waiter through even though notify_all wakes
    // them all. Several signals before a Wait count as one.
    m_Signalled = false;
}

void GeoEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Signalled = false;
}

// ---- RGBX texture ----

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = AlignedMalloc(sizeof(GeoRGBXTexture), alignof(GeoRGBXTexture), "GeoRGBXTexture");
    return memory != nullptr ? new (memory) GeoRGBXTexture() : nullptr;
}

void GeoRGBXTexture::Release()
{
    // The object was built with placement new in AlignedMalloc memory, so it is destroyed by hand
    // and then freed; delete would not match. The pointer is dead afterwards.
    this->~GeoRGBXTexture();
    AlignedFree(this);
}

bool GeoRGBXTexture::Resize(int width, int height)
{
    if (width < 0 || height < 0 || width > kMaxTextureSide || height > kMaxTextureSide)
        return false;
    m_Width = width;
    m_Height = height;
    m_Texels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    return true;
}

bool GeoRGBXTexture::Load(IGeoStream& stream, int)
{
    int32_t size[2] = {0, 0};
    if (stream.Read(size, sizeof(int32_t), 2) != 2)
        return false;
    if (size[0] < 0 || size[1] < 0 || size[0] > kMaxTextureSide || size[1] > kMaxTextureSide)
        return false;
    const uint64_t bytes = static_cast<uint64_t>(size[0]) * static_cast<uint64_t>(size[1]) * 4u;
    if (bytes > BytesLeft(stream))
        return false;
    // Texels are read into a local vector and swapped in after the last check, so a failed load
    // leaves size and texels as they were.
    std::vector<uint8_t> texels(static_cast<size_t>(bytes));
    if (bytes > 0 && stream.Read(texels.data(), 1, texels.size()) != texels.size())
        return false;
    m_Width = size[0];
    m_Height = size[1];
    m_Texels.swap(texels);
    return true;
}

bool GeoRGBXTexture::Save(IGeoStream& stream) const
{
    const int32_t size[2] = {m_Width, m_Height};
    if (stream.Write(size, sizeof(int32_t), 2) != 2)
        return false;
    return m_Texels.empty() || stream.Write(m_Texels.data(), 1, m_Texels.size()) == m_Texels.size();
}
} // namespace Geo
