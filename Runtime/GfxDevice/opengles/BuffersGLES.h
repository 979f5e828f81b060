#pragma once
// Every GL buffer object of the device comes from one pool. A buffer the GPU may still read
// is never overwritten: the writer takes another buffer of a fitting size and the old one
// returns to the pool, reusable once the GPU has finished the frames that used it (tracked
// with fences, or with a fixed lag of frames where fences do not exist). Idle buffers are
// freed, sooner the larger they are.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/opengles/ApiConstantsGLES.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <type_traits>
#include <vector>

class BufferManagerGLES;

class DataBufferGLES
{
public:
    enum BufferUsage : int
    {
        kUsageStaticVertex = 0,
        kUsageDynamicVertex = 1,
        kUsageStreamVertex = 2,
        kUsageStaticCopyVertex = 3,
        kUsageStaticIndex = 4,
        kUsageDynamicIndex = 5,
        kUsageStreamIndex = 6,
        kUsageStaticCopy = 7,
        kUsageUniform = 8,
        kUsageCompute = 9,
        kUsageAtomicCounterStaging = 10,
        kUsageCount = 11,
    };

    // With `clear` the storage is created at once and zero-filled.
    DataBufferGLES(BufferManagerGLES& manager, size_t size, BufferUsage usage, bool clear);
    ~DataBufferGLES();
    DataBufferGLES(const DataBufferGLES&) = delete;
    DataBufferGLES& operator=(const DataBufferGLES&) = delete;

    void RecreateWithData(size_t size, const void* data);
    // Recreates (without data) unless storage of at least `size` bytes exists.
    void EnsureStorage(size_t size);
    void Upload(size_t offset, size_t size, const void* data);
    void* Map(size_t offset, size_t size, uint32_t access);
    void FlushMappedRange(size_t offset, size_t size);
    void Unmap();
    void CopySubData(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset, size_t size);
    void RecordUpdate();
    void RecordRender();
    // Back to the pool; the pointer must not be used afterwards.
    void Release();

    uint32_t GetBuffer() const { return m_Buffer; }
    size_t GetSize() const { return m_Size; }
    BufferUsage GetUsage() const { return m_Usage; }
    bool HasStorage() const { return m_HasStorage; }
    uint32_t GetStorageFrame() const { return m_StorageFrame; }
    uint32_t GetLastUpdateFrame() const { return m_LastUpdateFrame; }
    uint32_t GetLastRenderFrame() const { return m_LastRenderFrame; }
    // False for a usage outside the table: such a buffer never reaches GL.
    bool IsValid() const { return m_Target != kInvalidTarget; }

private:
    friend class BufferManagerGLES;
    enum : int
    {
        kInvalidTarget = -1
    };

    BufferManagerGLES* m_Manager;
    uint32_t m_Buffer = 0;
    size_t m_Size;
    BufferUsage m_Usage;
    uint32_t m_Hint;
    int m_Target; // gl::BufferTarget, or kInvalidTarget
    bool m_HasStorage = false;
    bool m_MappedReadOnly = false;
    uint32_t m_StorageFrame = 0;
    uint32_t m_LastUpdateFrame = 0;
    uint32_t m_LastRenderFrame = 0;
};

// The GL usage hint and binding target of a usage; false (with a logged error, hint
// GL_DYNAMIC_DRAW) for a usage outside the table.
bool GetBufferUsageGLES(int usage, uint32_t* hint, gl::BufferTarget* target);

class BufferManagerGLES
{
public:
    enum : uint32_t
    {
        kFirstFrame = 4,
        kPruneInterval = 10,
    };

    struct SyncFence
    {
        void* sync;
        uint32_t frame;
    };

    BufferManagerGLES() = default;
    ~BufferManagerGLES();
    BufferManagerGLES(const BufferManagerGLES&) = delete;
    BufferManagerGLES& operator=(const BufferManagerGLES&) = delete;

    DataBufferGLES* AcquireBuffer(size_t size, DataBufferGLES::BufferUsage usage, bool clear);
    void ReleaseBuffer(DataBufferGLES* buffer);
    // Once per frame, from the device's end of frame.
    void AdvanceFrame();
    void UpdateLiveSetFromPending();
    void PruneFreeBuffers();
    // After a context loss: every record is freed, the GL names are not deleted.
    void InvalidateAll();
    // Every record is freed with its GL buffer.
    void Clear();

    // The GPU may still read the buffer.
    bool IsInFlight(const DataBufferGLES& buffer) const;
    uint32_t GetFrame() const { return m_CurrentFrame; }
    uint32_t GetCompletedFrame() const { return m_CompletedFrame; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    size_t GetFreeCount() const;
    size_t GetFenceCount() const { return m_Fences.size(); }

private:
    void FreeAll(bool deleteNames);
    void PutFree(DataBufferGLES* buffer);

    uint32_t m_CurrentFrame = kFirstFrame;
    std::vector<DataBufferGLES*> m_Pending;
    std::multimap<size_t, DataBufferGLES*> m_Free[DataBufferGLES::kUsageCount];
    std::list<SyncFence> m_Fences;
    uint32_t m_CompletedFrame = 0;
};

// The process-wide pool, created on first use.
BufferManagerGLES& GetBufferManagerGLES();
void ReleaseBufferManagerGLES();
// Whether writing the buffer now would wait for the GPU.
bool BufferUpdateCausesStallGLES(const DataBufferGLES* buffer);

// ---- The device's index and vertex buffers ----

struct IndexBufferUsageMapperGLES
{
    static DataBufferGLES::BufferUsage Usage(int mode)
    {
        return mode < 3 ? static_cast<DataBufferGLES::BufferUsage>(mode + 4) : DataBufferGLES::kUsageDynamicIndex;
    }
};

struct VertexBufferUsageMapperGLES
{
    static DataBufferGLES::BufferUsage Usage(int mode)
    {
        return mode < 4 ? static_cast<DataBufferGLES::BufferUsage>(mode) : DataBufferGLES::kUsageDynamicVertex;
    }
};

// The write paths shared by both kinds; the kind only chooses the usage of a mode.
class DrawBufferBaseGLES : public GfxBuffer
{
public:
    ~DrawBufferBaseGLES() override;

    void Update(GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data);
    // Size 0 means to the end of the buffer; null when the mode cannot be mapped.
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite(size_t written);
    void EnsureBuffer(size_t size);

    DataBufferGLES* GetDataBuffer() const { return m_Data; }
    DataBufferGLES::BufferUsage GetUsage() const { return m_Usage; }
    // The device records each draw that reads the buffer.
    void RecordRender();

protected:
    using UsageMapper = DataBufferGLES::BufferUsage (*)(int mode);
    DrawBufferBaseGLES(GfxBufferTarget target, UsageMapper mapper);

private:
    void ReleaseData();

    UsageMapper m_Mapper;
    DataBufferGLES* m_Data = nullptr;
    DataBufferGLES::BufferUsage m_Usage;
    std::vector<uint8_t> m_Staging;
    bool m_Mapped = false;
    size_t m_WriteOffset = 0;
};

template<typename Mapper>
class DrawBufferGLES : public DrawBufferBaseGLES
{
public:
    DrawBufferGLES()
        : DrawBufferBaseGLES(std::is_same_v<Mapper, IndexBufferUsageMapperGLES> ? kGfxBufferTargetIndex
                                                                                : kGfxBufferTargetVertex,
                             &Mapper::Usage)
    {
    }
};

using IndexBufferGLES = DrawBufferGLES<IndexBufferUsageMapperGLES>;
using VertexBufferGLES = DrawBufferGLES<VertexBufferUsageMapperGLES>;
