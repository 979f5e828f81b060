#pragma once
// The ring of bytes streamed texture data is read into: one writer takes blocks at the write
// position, wrapping to the front when the end cannot hold a block, and blocks are released
// in the order they were taken. Positions and the wrap state change atomically, so a reader
// of the state on another thread sees consistent values.
#include <atomic>
#include <cstddef>
#include <cstdint>

class UploadRingBuffer
{
public:
    // Capacity must be a power of two; the memory is 16-byte aligned and owned.
    explicit UploadRingBuffer(uint32_t capacity);
    ~UploadRingBuffer();
    UploadRingBuffer(const UploadRingBuffer&) = delete;
    UploadRingBuffer& operator=(const UploadRingBuffer&) = delete;

    // A block of n bytes, or null when the ring has no room for it now.
    uint8_t* AcquireWritePtr(uint32_t n);
    // Releases the oldest n bytes (never more than were taken).
    void Release(uint32_t n);

    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t GetReadPosition() const { return m_Read.load(); }
    uint32_t GetWritePosition() const { return m_Write.load(); }
    int GetWrapState() const { return m_Wrap.load(); }

private:
    uint8_t* m_Data = nullptr;
    bool m_OwnsMemory = true;
    uint32_t m_Capacity = 0;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<int> m_Wrap{0};
    std::atomic<uint32_t> m_WrapMark{0};
};
