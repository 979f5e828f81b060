#pragma once
// The kit's base layer: the 16-byte GUIDs that name systems, probe sets and environments, the
// stream interface every reader and writer goes through, the allocator hook, the command ring
// buffer, an event and the RGBX texture the precompute ships per system.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Geo
{
// Two 64-bit halves; the engine's 128-bit hashes are the same 16 bytes.
struct GeoGuid
{
    uint64_t A = 0;
    uint64_t B = 0;

    static GeoGuid Create(uint64_t a, uint64_t b)
    {
        GeoGuid g;
        g.A = a;
        g.B = b;
        return g;
    }
    bool IsZero() const { return A == 0 && B == 0; }
    friend bool operator==(const GeoGuid& x, const GeoGuid& y) { return x.A == y.A && x.B == y.B; }
    friend bool operator!=(const GeoGuid& x, const GeoGuid& y) { return !(x == y); }
    friend bool operator<(const GeoGuid& x, const GeoGuid& y) { return x.A != y.A ? x.A < y.A : x.B < y.B; }
};
static_assert(sizeof(GeoGuid) == 16, "a GUID is stored as 16 bytes");

// Element-wise reads and writes; a reader checks IsOk once at the end.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Write(const void* data, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* data, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
    // The stream's whole length in bytes: readers check every count against what is left
    // before they allocate for it.
    virtual uint64_t GetLength() const = 0;
};

// Bytes between the position and the end (0 past the end).
inline uint64_t BytesLeft(const IGeoStream& stream)
{
    const uint64_t length = stream.GetLength();
    const uint64_t position = stream.GetPosition();
    return position < length ? length - position : 0;
}

// A stream over bytes in memory: the tools write through it and the tests read from it.
class MemoryStream : public IGeoStream
{
public:
    MemoryStream() = default;
    MemoryStream(const void* data, size_t size);
    size_t Write(const void* data, size_t elementSize, size_t count) override;
    size_t Read(void* data, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override;
    bool IsEof() const override { return m_Position >= m_Bytes.size(); }
    bool IsOk() const override { return m_Ok; }
    uint64_t GetLength() const override { return m_Bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};

// Where the kit's objects come from; the engine installs one at start-up.
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* label) = 0;
    virtual void Free(void* pointer) = 0;
};

// Plain aligned allocation from the C heap.
class AnsiAllocator : public IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* label) override;
    void Free(void* pointer) override;
};

// Null restores the built-in C heap allocator.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator* GetMemoryAllocator();
// Null for size 0 or when the heap refuses; alignment is a power of two.
void* AlignedMalloc(size_t size, size_t alignment, const char* label);
void AlignedFree(void* pointer);

// A single-producer, single-consumer byte ring of variable-sized records, 16-byte aligned.
// The writer asks for room, builds its record in place and commits; the reader sees records in
// commit order and releases each after use.
class RingBuffer
{
public:
    explicit RingBuffer(size_t capacity);
    ~RingBuffer();
    RingBuffer(const RingBuffer&) = delete;
    RingBuffer& operator=(const RingBuffer&) = delete;

    // Room for one record of `size` bytes, or null when the ring is full right now (the writer
    // waits and asks again) or the record can never fit.
    void* BeginWrite(size_t size);
    void EndWrite();
    // The oldest committed record, or null when there is none.
    void* BeginRead();
    void EndRead();
    bool IsEmpty() const;
    size_t Capacity() const { return m_Capacity; }
    // The largest record the ring ever takes.
    size_t MaxRecordSize() const { return m_Capacity / 2 - kHeaderSize; }

    class WriteContext
    {
    public:
        WriteContext(RingBuffer& ring, size_t size) : m_Ring(ring), m_Data(ring.BeginWrite(size)) {}
        ~WriteContext()
        {
            if (m_Data != nullptr)
                m_Ring.EndWrite();
        }
        WriteContext(const WriteContext&) = delete;
        WriteContext& operator=(const WriteContext&) = delete;
        void* GetData() const { return m_Data; }

    private:
        RingBuffer& m_Ring;
        void* m_Data;
    };

private:
    static constexpr size_t kHeaderSize = 16;
    uint8_t* m_Storage = nullptr;
    size_t m_Capacity = 0;
    // Monotonic byte counters; position = counter % capacity.
    std::atomic<uint64_t> m_Head{0}; // next byte the writer commits
    std::atomic<uint64_t> m_Tail{0}; // next byte the reader releases
    uint64_t m_PendingHead = 0;
    uint64_t m_ReadEnd = 0;
};

// An auto-reset event: Wait returns after a Signal that came after the last Wait.
class GeoEvent
{
public:
    void Signal();
    void Wait();
    void Reset();

private:
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    bool m_Signalled = false;
};

// A system's precomputed RGBX texture (4 bytes per texel, row by row).
class GeoRGBXTexture
{
public:
    static GeoRGBXTexture* Create();
    void Release();
    // Width, height (int32 each, at most 16384, both zero for an empty texture) then the
    // texels. False, keeping the old contents, on a bad size or a short stream.
    bool Load(IGeoStream& stream, int mip);
    bool Save(IGeoStream& stream) const;
    bool Resize(int width, int height);
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    uint8_t* GetData() { return m_Texels.data(); }
    const uint8_t* GetData() const { return m_Texels.data(); }

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture() = default;
    int m_Width = 0;
    int m_Height = 0;
    std::vector<uint8_t> m_Texels;
};

constexpr int kMaxTextureSide = 16384;
} // namespace Geo
