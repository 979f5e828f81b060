/*
 * Pools GL buffer objects by usage and size, and builds the engine's index and vertex buffers on
 * top of that pool. A draw buffer acquires a DataBufferGLES, writes it by upload or mapping, and
 * gives it back when it is too small or still read by the GPU. Returned buffers wait in a pending
 * list until their last drawing frame has completed, then move to a free list for reuse or
 * pruning. This rests on frame numbers: draws must be recorded through RecordRender, and
 * AdvanceFrame must run once per frame to move the completed frame forward.
 */
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

// ---- Usages ----

bool GetBufferUsageGLES(int usage, uint32_t* hint, gl::BufferTarget* target)
{
    // With bufferTargetsAsRequested, vertex and index buffers use their natural targets. Otherwise
    // they go through the copy-write target where it exists, which leaves the array and element
    // bindings alone. Without copy buffers, index data falls back to the element array target and
    // everything else to the array target.
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const gl::BufferTarget copyOr = [&](gl::BufferTarget fallback)
    { return gles.hasCopyBuffer ? gl::kCopyWriteBuffer : fallback; }(gl::kArrayBuffer);
    const gl::BufferTarget vertex = gles.bufferTargetsAsRequested ? gl::kArrayBuffer : copyOr;
    const gl::BufferTarget index = gles.bufferTargetsAsRequested ? gl::kElementArrayBuffer
                                   : gles.hasCopyBuffer          ? gl::kCopyWriteBuffer
                                                                 : gl::kElementArrayBuffer;
    struct Entry
    {
        uint32_t hint;
        gl::BufferTarget target;
    };
    // Indexed by BufferUsage, so the rows must stay in the order of that enum.
    const Entry table[DataBufferGLES::kUsageCount] = {
        {GL_STATIC_DRAW, vertex},  {GL_DYNAMIC_DRAW, vertex}, {GL_STREAM_DRAW, vertex},  {GL_STATIC_COPY, copyOr},
        {GL_STATIC_DRAW, index},   {GL_DYNAMIC_DRAW, index},  {GL_STREAM_DRAW, index},   {GL_STATIC_DRAW, copyOr},
        {GL_DYNAMIC_DRAW, copyOr}, {GL_DYNAMIC_DRAW, copyOr}, {GL_DYNAMIC_DRAW, copyOr},
    };
    if (usage < 0 || usage >= DataBufferGLES::kUsageCount)
    {
        // Refused: a target the GL layer cannot translate would index past its tables.
        printf_console("ERROR: Invalid DataBufferGLES usage: %d\n", usage);
        *hint = GL_DYNAMIC_DRAW;
        // The target is left unwritten; the DataBufferGLES constructor then keeps kInvalidTarget,
        // and IsValid() turns the buffer's GL operations into no-ops.
        return false;
    }
    *hint = table[usage].hint;
    *target = table[usage].target;
    return true;
}

// ---- One buffer ----

DataBufferGLES::DataBufferGLES(BufferManagerGLES& manager, size_t size, BufferUsage usage, bool clear)
    : m_Manager(&manager), m_Size(size), m_Usage(usage), m_Hint(GL_DYNAMIC_DRAW), m_Target(kInvalidTarget)
{
    gl::BufferTarget target = gl::kArrayBuffer;
    if (GetBufferUsageGLES(usage, &m_Hint, &target))
        m_Target = target;
    // Without clear no GL call is made: the buffer has a size but no name or storage until the
    // first upload, map or copy.
    if (!clear || !IsValid())
        return;
    RecreateWithData(size, nullptr);
    if (GetGraphicsCaps().gles.hasClearBufferData)
        gGL->ClearBuffer(m_Buffer, static_cast<gl::BufferTarget>(m_Target));
    else
        gGL->ClearBufferSubData(m_Buffer, static_cast<gl::BufferTarget>(m_Target), 0, m_Size);
}

DataBufferGLES::~DataBufferGLES() = default;

void DataBufferGLES::RecreateWithData(size_t size, const void* data)
{
    if (!IsValid())
        return;
    const gl::BufferTarget target = static_cast<gl::BufferTarget>(m_Target);
    // An existing name is kept and only its storage is replaced; the first call creates the name.
    if (m_Buffer != 0 && m_Buffer != gl::kInvalidName)
        gGL->RecreateBuffer(m_Buffer, target, size, data, m_Hint);
    else
        m_Buffer = gGL->CreateBuffer(target, size, data, m_Hint);
    m_Size = size;
    // From here m_Size is the allocated size, which the pool later uses as the key of its free
    // list.
    m_StorageFrame = m_Manager->GetFrame();
    m_HasStorage = true;
}

void DataBufferGLES::EnsureStorage(size_t size)
{
    if (m_HasStorage && m_Size >= size)
        return;
    RecreateWithData(size, nullptr);
}

void DataBufferGLES::Upload(size_t offset, size_t size, const void* data)
{
    if (!IsValid())
        return;
    if (!m_HasStorage)
    {
        // A first upload that covers the whole buffer creates the storage and fills it in one
        // call. A partial one needs the full storage allocated before a sub-range can be written.
        if (offset == 0 && size == m_Size)
        {
            RecreateWithData(m_Size, data);
            RecordUpdate();
            return;
        }
        RecreateWithData(m_Size, nullptr);
    }
    if (data)
        gGL->UploadBufferSubData(m_Buffer, static_cast<gl::BufferTarget>(m_Target), offset, size, data);
    RecordUpdate();
}

void* DataBufferGLES::Map(size_t offset, size_t size, uint32_t access)
{
    if (!IsValid())
        return nullptr;
    if (!m_HasStorage)
        RecreateWithData(m_Size, nullptr);
    // Remembered until Unmap, so that a mapping made purely for reading does not count as an
    // update. Read and write access together does count.
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return gGL->MapBuffer(m_Buffer, static_cast<gl::BufferTarget>(m_Target), offset, size, access);
}

void DataBufferGLES::FlushMappedRange(size_t offset, size_t size)
{
    if (IsValid() && GetGraphicsCaps().gles.hasMapBufferRange)
        gGL->FlushBuffer(m_Buffer, static_cast<gl::BufferTarget>(m_Target), offset, size);
}

void DataBufferGLES::Unmap()
{
    if (!IsValid())
        return;
    gGL->UnmapBuffer(m_Buffer, static_cast<gl::BufferTarget>(m_Target));
    if (!m_MappedReadOnly)
        RecordUpdate();
}

void DataBufferGLES::CopySubData(const DataBufferGLES& source, size_t sourceOffset, size_t destinationOffset,
                                 size_t size)
{
    if (!IsValid())
        return;
    // A copy writes into existing storage, so the destination's must be allocated first.
    if (!m_HasStorage)
        RecreateWithData(m_Size, nullptr);
    gGL->CopyBufferSubData(m_Buffer, source.m_Buffer, sourceOffset, destinationOffset, size);
    RecordUpdate();
}

void DataBufferGLES::RecordUpdate()
{
    m_LastUpdateFrame = m_Manager->GetFrame();
}

void DataBufferGLES::RecordRender()
{
    m_LastRenderFrame = m_Manager->GetFrame();
}

void DataBufferGLES::Release()
{
    m_Manager->ReleaseBuffer(this);
}

// ---- The pool ----

BufferManagerGLES::~BufferManagerGLES()
{
    Clear();
}

bool BufferManagerGLES::IsInFlight(const DataBufferGLES& buffer) const
{
    // A buffer last drawn in frame 6 is in flight while the completed frame is 5 or less. One that
    // was never drawn has frame 0, which is never greater than the completed frame, so it can be
    // reused at once.
    return buffer.m_LastRenderFrame <= m_CurrentFrame && m_CompletedFrame < buffer.m_LastRenderFrame;
}

DataBufferGLES* BufferManagerGLES::AcquireBuffer(size_t size, DataBufferGLES::BufferUsage usage, bool clear)
{
    if (usage >= 0 && usage < DataBufferGLES::kUsageCount)
    {
        std::multimap<size_t, DataBufferGLES*>& free = m_Free[usage];
        // For a request of 100 bytes a free buffer of 100 to 149 bytes is taken, while one of 150
        // is refused. The buffer keeps its own size, so GetSize() may exceed the request.
        auto found = free.lower_bound(size);
        // The smallest that fits, unless it wastes half as much again.
        if (found != free.end() && found->first < (3 * size) / 2)
        {
            DataBufferGLES* buffer = found->second;
            // Once off the free list, the buffer belongs to the caller until it is released.
            free.erase(found);
            if (clear && buffer->IsValid())
            {
                // A buffer given back before its first upload has no storage to clear yet.
                buffer->EnsureStorage(buffer->m_Size);
                gGL->ClearBufferSubData(buffer->m_Buffer, static_cast<gl::BufferTarget>(buffer->m_Target), 0,
                                        buffer->m_Size);
            }
            return buffer;
        }
    }
    return new DataBufferGLES(*this, size, usage, clear);
}

void BufferManagerGLES::PutFree(DataBufferGLES* buffer)
{
    // The usage indexes m_Free, so an out-of-range value must not get past this point.
    if (buffer->m_Usage < 0 || buffer->m_Usage >= DataBufferGLES::kUsageCount)
    {
        delete buffer; // never reached GL, so there is nothing to reuse
        return;
    }
    m_Free[buffer->m_Usage].emplace(buffer->m_Size, buffer);
}

void BufferManagerGLES::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (!buffer)
        return;
    // A buffer the GPU may still read cannot be handed out again yet; UpdateLiveSetFromPending
    // moves it on later.
    if (IsInFlight(*buffer))
        m_Pending.push_back(buffer);
    else
        PutFree(buffer);
}

void BufferManagerGLES::AdvanceFrame()
{
    if (GetGraphicsCaps().gles.hasFenceSync)
    {
        while (!m_Fences.empty())
        {
            SyncFence& fence = m_Fences.front();
            GLsync sync = static_cast<GLsync>(fence.sync);
            // The zero timeout polls without waiting. Fences are queued in frame order, so the
            // first unsignalled one ends the search: later frames cannot be complete either.
            if (gGL->glClientWaitSync(sync, 0, 0) != GL_ALREADY_SIGNALED)
                break;
            m_CompletedFrame = fence.frame;
            gGL->glDeleteSync(sync);
            m_Fences.pop_front();
        }
        // Inserted before the frame number advances, so the fence follows the commands of the
        // frame it is labelled with.
        m_Fences.push_back({gGL->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_CompletedFrame; // starts 4 behind: a buffer counts as finished 4 frames after its last draw
    ++m_CurrentFrame;
    // Runs after the completed frame was updated, so buffers finished by now become reusable in
    // this same call.
    UpdateLiveSetFromPending();
    if (m_CurrentFrame % kPruneInterval == 0)
        PruneFreeBuffers();
}

void BufferManagerGLES::UpdateLiveSetFromPending()
{
    for (size_t i = 0; i < m_Pending.size();)
    {
        if (IsInFlight(*m_Pending[i]))
        {
            ++i;
            continue;
        }
        PutFree(m_Pending[i]);
        // The last entry fills the gap and i stays put, so the moved entry is examined next. Order
        // in the pending list does not matter.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }
}

void BufferManagerGLES::PruneFreeBuffers()
{
    for (std::multimap<size_t, DataBufferGLES*>& free : m_Free)
    {
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            const float idle = static_cast<float>(m_CurrentFrame - buffer->m_LastRenderFrame);
            // Size adds one point per 6000 bytes, up to 50. A 6000-byte buffer goes after 58 idle
            // frames, while one of 300000 bytes or more goes after 9. Pruning runs every
            // kPruneInterval frames, so the actual deletion can come a little later.
            const float score = idle + std::min(static_cast<float>(buffer->m_Size) * (1.0f / 6000.0f), 50.0f);
            if (score >= 59.0f && !IsInFlight(*buffer))
            {
                gGL->DeleteBuffer(buffer->m_Buffer);
                delete buffer;
                it = free.erase(it);
            }
            else
                ++it;
        }
    }
}

void BufferManagerGLES::FreeAll(bool deleteNames)
{
    // Covers the pending and free lists. Buffers currently acquired are in neither, so they remain
    // with their holders.
    auto drop = [deleteNames](DataBufferGLES* buffer)
    {
        if (deleteNames)
            gGL->DeleteBuffer(buffer->m_Buffer);
        buffer->m_Buffer = 0;
        delete buffer;
    };
    for (DataBufferGLES* buffer : m_Pending)
        drop(buffer);
    m_Pending.clear();
    for (std::multimap<size_t, DataBufferGLES*>& free : m_Free)
    {
        for (auto& entry : free)
            drop(entry.second);
        free.clear();
    }
}

void BufferManagerGLES::InvalidateAll()
{
    FreeAll(false);
}

void BufferManagerGLES::Clear()
{
    // Without a GL interface the records are still freed, but no GL names or fences can be
    // deleted.
    FreeAll(gGL != nullptr);
    if (gGL && GetGraphicsCaps().gles.hasFenceSync)
        for (SyncFence& fence : m_Fences)
            gGL->glDeleteSync(static_cast<GLsync>(fence.sync));
    m_Fences.clear();
}

size_t BufferManagerGLES::GetFreeCount() const
{
    size_t count = 0;
    for (const std::multimap<size_t, DataBufferGLES*>& free : m_Free)
        count += free.size();
    return count;
}

namespace
{
BufferManagerGLES* s_BufferManagerGLES = nullptr;
}

BufferManagerGLES& GetBufferManagerGLES()
{
    // Creation is not synchronized, so the first call must not race with another.
    if (!s_BufferManagerGLES)
        s_BufferManagerGLES = new BufferManagerGLES();
    return *s_BufferManagerGLES;
}

void ReleaseBufferManagerGLES()
{
    // Every DataBufferGLES keeps a raw pointer to its manager, so holders must release theirs
    // before this. Clearing the pointer lets a later GetBufferManagerGLES() start a new pool.
    delete s_BufferManagerGLES;
    s_BufferManagerGLES = nullptr;
}

bool BufferUpdateCausesStallGLES(const DataBufferGLES* buffer)
{
    // Null means there is nothing to wait for, so the answer is false.
    return buffer && GetBufferManagerGLES().IsInFlight(*buffer);
}

// ---- Draw buffers ----

DrawBufferBaseGLES::DrawBufferBaseGLES(GfxBufferTarget target, UsageMapper mapper)
    : GfxBuffer(target), m_Mapper(mapper), m_Usage(mapper(kGfxBufferModeImmutable))
{
}

DrawBufferBaseGLES::~DrawBufferBaseGLES()
{
    ReleaseData();
}

void DrawBufferBaseGLES::ReleaseData()
{
    if (m_Data)
        m_Data->Release();
    m_Data = nullptr;
}

void DrawBufferBaseGLES::RecordRender()
{
    // Marks the underlying buffer as used by the current frame; this is what makes EnsureBuffer
    // avoid overwriting it.
    if (m_Data)
        m_Data->RecordRender();
}

void DrawBufferBaseGLES::Update(GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data)
{
    m_Label = label;
    // The mode determines the usage, and the pool is divided by usage, so a buffer acquired for
    // the old mode cannot be kept.
    if (mode != m_Mode)
    {
        m_Mode = mode;
        m_Usage = m_Mapper(mode);
        ReleaseData();
    }
    m_Size = size;
    EnsureBuffer(size);
    if (data && m_Data)
        m_Data->Upload(0, size, data);
}

void DrawBufferBaseGLES::EnsureBuffer(size_t size)
{
    // The buffer is swapped instead of waiting for the GPU. The replacement does not receive the
    // old contents.
    if (m_Data && (m_Data->GetSize() < size || BufferUpdateCausesStallGLES(m_Data)))
        ReleaseData();
    if (!m_Data)
        m_Data = GetBufferManagerGLES().AcquireBuffer(size, m_Usage, false);
    // This usage gets its storage immediately; the others can wait for the first upload or map.
    if (m_Usage == DataBufferGLES::kUsageStaticCopyVertex)
        m_Data->EnsureStorage(size);
}

void* DrawBufferBaseGLES::BeginWrite(size_t offset, size_t size)
{
    // Checked first so that m_Size - offset below cannot wrap around. With 100 bytes and offset
    // 40, size 0 means 60 and a size of 61 is refused.
    if (offset > m_Size)
        return nullptr;
    if (size == 0)
        size = m_Size - offset;
    if (size > m_Size - offset)
        return nullptr; // a range past the end would map or write outside the buffer
    m_WriteOffset = offset;
    if (GetGraphicsCaps().gles.hasMapBufferRange)
    {
        void* mapped = nullptr;
        if (m_Mode == kGfxBufferModeDynamic)
        {
            // Unsynchronized mapping skips the driver's wait for the GPU, so the buffer must first
            // be one that is not in flight. The whole previous content is invalidated, not just
            // the mapped range.
            EnsureBuffer(offset + size);
            mapped = m_Data->Map(offset, size,
                                 GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_FLUSH_EXPLICIT_BIT |
                                     GL_MAP_UNSYNCHRONIZED_BIT);
        }
        else if (m_Mode == kGfxBufferModeCircular)
        {
            // Only a write at offset 0 may switch buffers. Later writes append to the same one,
            // and the map flags omit invalidation so that the data written earlier survives.
            if (offset == 0)
                EnsureBuffer(m_Size);
            if (!m_Data)
                return nullptr;
            mapped =
                m_Data->Map(offset, size, GL_MAP_WRITE_BIT | GL_MAP_FLUSH_EXPLICIT_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
        }
        else
            return nullptr;
        m_Mapped = mapped != nullptr;
        return mapped;
    }
    // Where ranges cannot be mapped, the caller writes into CPU memory sized for the whole buffer,
    // and EndWrite uploads the written part.
    m_Staging.resize(m_Size);
    return m_Staging.data() + offset;
}

void DrawBufferBaseGLES::EndWrite(size_t written)
{
    if (m_Mapped)
    {
        // The flush offset counts from the start of the mapped range, not of the buffer, hence 0
        // even when BeginWrite had an offset. The mapping asked for explicit flushing, so it must
        // happen before Unmap.
        m_Data->FlushMappedRange(0, written);
        m_Data->Unmap();
        m_Mapped = false;
        return;
    }
    if (m_Staging.empty())
        return;
    // Clamps to what is left after the write offset: with 100 staged bytes and offset 40, at most
    // 60 are uploaded. The inner min keeps the subtraction from wrapping.
    written = std::min(written, m_Staging.size() - std::min(m_WriteOffset, m_Staging.size()));
    EnsureBuffer(m_WriteOffset + written);
    m_Data->Upload(m_WriteOffset, written, m_Staging.data() + m_WriteOffset);
    // Immutable buffers give the staging memory back, while other modes keep it for the next
    // write.
    if (m_Mode == kGfxBufferModeImmutable)
    {
        m_Staging.clear();
        m_Staging.shrink_to_fit();
    }
}
