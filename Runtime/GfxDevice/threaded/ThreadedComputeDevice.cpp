/*
 * Passes compute work on to the real compute device, at once when the client does not serialize,
 * and otherwise as commands in the client's queue for the worker. Programs and constant buffers
 * are handed out before their real counterparts need exist: the caller's handle leads to a
 * client-side cell, commands carry the cell, and its `real` member is filled in when the real
 * object is made. Textures and compute buffers keep the ids the caller gave. Calls that hand
 * results back submit their command and wait for the worker, as it writes straight into the
 * caller's memory.
 */
#include "Runtime/GfxDevice/threaded/ThreadedComputeDevice.h"

#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// The object in a client handle is the cell and not the real program. An empty handle gives a null
// cell.
ClientComputeProgram* CellOf(ComputeProgramHandle handle)
{
    return static_cast<ClientComputeProgram*>(handle.object);
}

// Used just on the direct paths. When commands are queued, the cell itself travels, because its
// real handle may not be filled in yet.
ComputeProgramHandle RealOf(ComputeProgramHandle handle)
{
    return handle ? CellOf(handle)->real : ComputeProgramHandle();
}

// A negative count becomes 0. Converted as it is, -1 would turn into 4294967295 and the loops
// would run far past the caller's arrays.
uint32_t Count(int count)
{
    return count > 0 ? static_cast<uint32_t>(count) : 0u;
}

// Sizes past 4 GiB cannot travel in a record; nothing this large is ever a compute buffer.
uint32_t Bytes(const void* data, size_t size)
{
    // Null data counts as 0 bytes whatever size was passed, so a record does not announce a
    // payload that cannot be read.
    if (data == nullptr)
        return 0;
    // Clamps instead of truncating: a size of 4 GiB + 16 becomes 4294967295, where a plain cast
    // would give 16.
    return static_cast<uint32_t>(std::min<size_t>(size, std::numeric_limits<uint32_t>::max()));
}

template<typename T>
void WriteItems(ThreadedStreamBuffer& queue, const std::vector<T>& items)
{
    // The count goes first so that the reader knows how many items follow. An empty list still
    // writes its 0, which keeps later lists in their expected place.
    queue.WriteValueType(static_cast<GfxCmd::ComputeListCount>(items.size()));
    GfxCmd::WriteArray(queue, items.data(), static_cast<uint32_t>(items.size()));
}
} // namespace

// Keeps references to both and owns neither, so they must outlive this object.
ThreadedComputeDevice::ThreadedComputeDevice(GfxDeviceClient& client, GfxComputeDevice& real)
    : m_Client(client), m_Real(real)
{
}

// Deletes the cells of constant buffers that are still registered. Destroyed ones have left the
// map already and so are not freed twice. No queued command may still name one of the remaining
// cells by now.
ThreadedComputeDevice::~ThreadedComputeDevice()
{
    for (auto& entry : m_ConstantBuffers)
        delete entry.second;
}

ClientComputeConstantBuffer* ThreadedComputeDevice::FindConstantBuffer(ComputeBufferID handle) const
{
    // An id that was not created here, or was destroyed since, gives null, and callers have to
    // cope with that.
    auto found = m_ConstantBuffers.find(handle.m_ID);
    return found != m_ConstantBuffers.end() ? found->second : nullptr;
}

// ---- Programs ----

ComputeProgramHandle ThreadedComputeDevice::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // Comes before the branch, so a recording is marked in both modes. The program's code is a
    // one-time upload that a list could not repeat.
    m_Client.MarkNotReplayable();
    auto* cell = new ClientComputeProgram();
    if (!m_Client.IsSerializing())
    {
        cell->real = m_Real.CreateComputeProgram(code, size);
        // A failure can be reported on this path alone. When queued, the caller gets a non-empty
        // handle before the worker has tried the code.
        if (!cell->real)
        {
            delete cell;
            return ComputeProgramHandle();
        }
        return ComputeProgramHandle{cell};
    }
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    const uint32_t bytes = Bytes(code, size);
    // The record announces the size and the code follows directly. Both use the same clamped
    // `bytes`, since a mismatch would make the worker read the next command from the wrong place.
    GfxCmd::CreateComputeProgram::Write(queue, cell, bytes);
    queue.WriteStreamingData(code, bytes);
    m_Client.SubmitCommands();
    return ComputeProgramHandle{cell};
}

void ThreadedComputeDevice::DestroyComputeProgram(ComputeProgramHandle& program)
{
    ClientComputeProgram* cell = CellOf(program);
    // The caller's handle is emptied before any return, so destroying it a second time finds a
    // null cell and does nothing.
    program = ComputeProgramHandle();
    if (cell == nullptr)
        return;
    if (!m_Client.IsSerializing())
    {
        if (cell->real)
            m_Real.DestroyComputeProgram(cell->real);
        delete cell;
        return;
    }
    // The worker destroys the real program and then the cell, after the commands using it.
    GfxCmd::DestroyComputeProgram::Write(*m_Client.GetCommandQueue(), cell);
}

void ThreadedComputeDevice::ResolveComputeProgramResources(ComputeProgramHandle program, ComputeShaderKernel& kernel,
                                                           std::vector<ComputeShaderCB>& constantBuffers,
                                                           std::vector<ComputeShaderParam>& uniforms, bool resolved)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.ResolveComputeProgramResources(RealOf(program), kernel, constantBuffers, uniforms, resolved);
        return;
    }
    // The record holds the addresses of the caller's kernel and vectors and not copies of them.
    // The three zeros fill up the bytes after the one-byte flag, leaving none of them undefined.
    GfxCmd::ResolveComputeProgramResources::Write(
        *m_Client.GetCommandQueue(),
        GfxCmd::ResolveComputeArgs{
            CellOf(program), &kernel, &constantBuffers, &uniforms, static_cast<uint8_t>(resolved ? 1 : 0), {0, 0, 0}});
    // Submitted and then waited for, because the worker uses the caller's objects. Returning
    // earlier would let the caller change or destroy them in the middle of that.
    m_Client.SubmitCommands();
    m_Client.WaitForWorker();
}

void ThreadedComputeDevice::SetComputeUniform(ComputeProgramHandle program, const ComputeShaderParam& param,
                                              size_t byteSize, const void* data)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.SetComputeUniform(RealOf(program), param, byteSize, data);
        return;
    }
    // Used for the record and for the data behind it, so the two agree even for null or oversized
    // input.
    const uint32_t bytes = Bytes(data, byteSize);
    GfxCmd::SetComputeUniform::Write(*m_Client.GetCommandQueue(), CellOf(program), param, bytes);
    m_Client.WriteBufferData(data, bytes, false);
    m_Client.SubmitCommands();
}

void ThreadedComputeDevice::DispatchComputeProgram(ComputeProgramHandle program, int x, int y, int z)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.DispatchComputeProgram(RealOf(program), x, y, z);
        return;
    }
    GfxCmd::DispatchComputeProgram::Write(
        *m_Client.GetCommandQueue(), GfxCmd::ComputeDispatchArgs{CellOf(program), static_cast<uint32_t>(x),
                                                                 static_cast<uint32_t>(y), static_cast<uint32_t>(z)});
    // Also hands over what was written earlier without a submit of its own, such as new constant
    // buffers and resource bindings.
    m_Client.SubmitCommands();
}

// ---- Constant buffers ----

void ThreadedComputeDevice::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* handles)
{
    // A missing array or a count of 0 or less gives n = 0; then no cell is made and no command
    // written.
    const uint32_t n = handles != nullptr && sizes != nullptr ? Count(count) : 0;
    std::vector<ClientComputeConstantBuffer*> cells(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        cells[i] = new ClientComputeConstantBuffer();
        // The size stays in the cell, so the command below needs to carry nothing but cell
        // pointers.
        cells[i]->size = sizes[i];
        // Client handles are never 0, the id of no buffer.
        if (++m_NextConstantBuffer == 0)
            ++m_NextConstantBuffer;
        // The caller gets this id at once, whatever the state of the real buffer. If the counter
        // wraps to 0 it is raised again, so the id after the wrap is 1.
        handles[i] = ComputeBufferID(m_NextConstantBuffer);
        m_ConstantBuffers[m_NextConstantBuffer] = cells[i];
    }
    if (n == 0)
        return;
    if (!m_Client.IsSerializing())
    {
        std::vector<ComputeBufferID> real(n);
        m_Real.CreateComputeConstantBuffers(static_cast<int>(n), sizes, real.data());
        // Both arrays share one index, which is how each cell gets the real buffer made with its
        // size.
        for (uint32_t i = 0; i < n; ++i)
            cells[i]->real = real[i];
        return;
    }
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    GfxCmd::CreateComputeConstantBuffers::Write(queue, n);
    // The worker gets the cells themselves, so that later commands naming the same cell find the
    // real buffer there.
    GfxCmd::WriteArray(queue, cells.data(), n);
}

void ThreadedComputeDevice::DestroyComputeConstantBuffers(int count, ComputeBufferID* handles)
{
    std::vector<ClientComputeConstantBuffer*> cells;
    for (uint32_t i = 0; handles != nullptr && i < Count(count); ++i)
    {
        auto found = m_ConstantBuffers.find(handles[i].m_ID);
        if (found == m_ConstantBuffers.end())
            continue;
        cells.push_back(found->second);
        // Erased at once, so an id listed twice is collected once: for {5, 5} the second 5 is not
        // found and is skipped. From here on the cell belongs to this call or to the worker, and
        // the destructor no longer sees it.
        m_ConstantBuffers.erase(found);
    }
    if (cells.empty())
        return;
    if (!m_Client.IsSerializing())
    {
        std::vector<ComputeBufferID> real;
        for (ClientComputeConstantBuffer* cell : cells)
            real.push_back(cell->real);
        // The real buffers go in one batch and the cells after them, the same order the worker
        // keeps.
        m_Real.DestroyComputeConstantBuffers(static_cast<int>(real.size()), real.data());
        for (ClientComputeConstantBuffer* cell : cells)
            delete cell;
        return;
    }
    // The worker frees the cells once the real buffers are gone.
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    GfxCmd::DestroyComputeConstantBuffers::Write(queue, static_cast<uint32_t>(cells.size()));
    GfxCmd::WriteArray(queue, cells.data(), static_cast<uint32_t>(cells.size()));
}

void ThreadedComputeDevice::UpdateComputeConstantBuffers(int count, const ComputeBufferID* handles, uint32_t dirtyMask,
                                                         const uint8_t* data, const uint32_t* sizes,
                                                         const uint32_t* offsets, const int* bindPoints)
{
    m_Client.MarkNotReplayable();
    const uint32_t n =
        handles != nullptr && sizes != nullptr && offsets != nullptr && bindPoints != nullptr ? Count(count) : 0;
    if (!m_Client.IsSerializing())
    {
        // Starts with n default ids, and an unknown handle keeps its default. Skipping it would
        // shift later buffers against their sizes, offsets and bind points.
        std::vector<ComputeBufferID> real(n);
        for (uint32_t i = 0; i < n; ++i)
            if (ClientComputeConstantBuffer* cell = FindConstantBuffer(handles[i]))
                real[i] = cell->real;
        m_Real.UpdateComputeConstantBuffers(static_cast<int>(n), real.data(), dirtyMask, data, sizes, offsets,
                                            bindPoints);
        return;
    }
    std::vector<GfxCmd::ComputeConstantBufferUpdate> updates(n);
    // The number of bytes to send is the furthest end of any range. Offsets 0 and 256 with sizes
    // 64 and 128 end at 64 and 384, so 384 bytes go. The sum is taken in 64 bits because offset
    // plus size may not fit in 32.
    uint64_t dataSize = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        // The cell is null for an unknown handle; the entry stays so that positions still match
        // the caller's arrays.
        updates[i] =
            GfxCmd::ComputeConstantBufferUpdate{FindConstantBuffer(handles[i]), sizes[i], offsets[i], bindPoints[i]};
        dataSize = std::max<uint64_t>(dataSize, uint64_t(offsets[i]) + sizes[i]);
    }
    const uint32_t bytes =
        data != nullptr ? static_cast<uint32_t>(std::min<uint64_t>(dataSize, std::numeric_limits<uint32_t>::max())) : 0;
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    // The reader depends on this order: count and mask, then n entries, then the byte count, then
    // the data itself.
    GfxCmd::UpdateComputeConstantBuffers::Write(queue, n, dirtyMask);
    GfxCmd::WriteArray(queue, updates.data(), n);
    queue.WriteValueType(bytes);
    queue.WriteStreamingData(data, bytes);
    m_Client.SubmitCommands();
}

// ---- Resources ----

void ThreadedComputeDevice::UpdateComputeResources(
    int textureCount, const TextureID* textures, const int* textureBindPoints, const uint32_t* samplers,
    int bufferCount, const ComputeBufferID* buffers, const int* bufferBindPoints,
    const ComputeBufferCounter* bufferCounters, int targetCount, const ComputeBufferID* targetBuffers,
    const TextureID* targetTextures, const uint32_t* targetBindPoints, const ComputeBufferCounter* targetCounters)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.UpdateComputeResources(textureCount, textures, textureBindPoints, samplers, bufferCount, buffers,
                                      bufferBindPoints, bufferCounters, targetCount, targetBuffers, targetTextures,
                                      targetBindPoints, targetCounters);
        return;
    }
    // The caller's parallel arrays are gathered into lists of whole items, so nothing in the queue
    // points back at them.
    std::vector<GfxCmd::ComputeTextureBinding> textureItems;
    std::vector<uint32_t> samplerItems;
    if (textures != nullptr && textureBindPoints != nullptr && samplers != nullptr)
        for (uint32_t i = 0; i < Count(textureCount); ++i)
        {
            // Textures and samplers grow together, so both lists have the same length and item i
            // of one belongs to item i of the other.
            textureItems.push_back({textures[i].m_ID, textureBindPoints[i]});
            samplerItems.push_back(samplers[i]);
        }
    std::vector<GfxCmd::ComputeBufferBinding> bufferItems;
    if (buffers != nullptr && bufferBindPoints != nullptr && bufferCounters != nullptr)
        for (uint32_t i = 0; i < Count(bufferCount); ++i)
            bufferItems.push_back(
                {buffers[i].m_ID, bufferBindPoints[i], bufferCounters[i].bindpoint, bufferCounters[i].offset});
    std::vector<GfxCmd::ComputeTargetBinding> targetItems;
    // A group counts just when all of its arrays are present. One missing array makes the group
    // empty, while the other groups still go through.
    if (targetBuffers != nullptr && targetTextures != nullptr && targetBindPoints != nullptr &&
        targetCounters != nullptr)
        for (uint32_t i = 0; i < Count(targetCount); ++i)
            targetItems.push_back({targetBuffers[i].m_ID, targetTextures[i].m_ID, targetBindPoints[i],
                                   targetCounters[i].bindpoint, targetCounters[i].offset});
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    // The record itself holds no counts. The four lists follow in this fixed order, each with its
    // own, even when empty.
    GfxCmd::UpdateComputeResources::Write(queue);
    WriteItems(queue, textureItems);
    WriteItems(queue, samplerItems);
    WriteItems(queue, bufferItems);
    WriteItems(queue, targetItems);
}

// ---- Buffers ----

void ThreadedComputeDevice::CreateComputeBuffer(ComputeBufferID id, uint32_t count, uint32_t stride, uint32_t flags)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.CreateComputeBuffer(id, count, stride, flags);
        return;
    }
    // The id comes from the caller, so it can be sent as it is and needs no cell to stand for a
    // buffer made later.
    GfxCmd::CreateComputeBuffer::Write(*m_Client.GetCommandQueue(), id.m_ID, count, stride, flags);
}

void ThreadedComputeDevice::DestroyComputeBuffer(ComputeBufferID id)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.DestroyComputeBuffer(id);
        return;
    }
    GfxCmd::DestroyComputeBuffer::Write(*m_Client.GetCommandQueue(), id.m_ID);
}

void ThreadedComputeDevice::SetComputeBufferData(ComputeBufferID id, const void* data, size_t size)
{
    // Set in both modes: the contents are uploaded once and a list could not bring them back at a
    // later replay.
    m_Client.MarkNotReplayable();
    if (!m_Client.IsSerializing())
    {
        m_Real.SetComputeBufferData(id, data, size);
        return;
    }
    ThreadedStreamBuffer& queue = *m_Client.GetCommandQueue();
    const uint32_t bytes = Bytes(data, size);
    GfxCmd::SetComputeBufferData::Write(queue, id.m_ID, bytes);
    queue.WriteStreamingData(data, bytes);
    m_Client.SubmitCommands();
}

bool ThreadedComputeDevice::GetComputeBufferData(ComputeBufferID id, void* out, size_t size)
{
    if (!m_Client.IsSerializing())
        return m_Real.GetComputeBufferData(id, out, size);
    // Stays false unless the worker reports success through the address sent below.
    bool result = false;
    // Sends the addresses of the caller's memory and of the local `result`. A null `out` travels
    // with size 0.
    GfxCmd::GetComputeBufferData::Write(*m_Client.GetCommandQueue(), id.m_ID, Bytes(out, size), out, &result);
    m_Client.SubmitCommands();
    // `result` lives on this stack frame and `out` belongs to the caller, so the function must not
    // return while the worker may still write to them.
    m_Client.WaitForWorker();
    return result;
}

void ThreadedComputeDevice::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination,
                                                   uint32_t destinationOffset)
{
    if (!m_Client.IsSerializing())
    {
        m_Real.CopyComputeBufferCount(source, destination, destinationOffset);
        return;
    }
    // The count goes from one buffer to another and nothing comes back to the caller, so unlike
    // GetComputeBufferData this does not wait.
    GfxCmd::CopyComputeBufferCount::Write(*m_Client.GetCommandQueue(), source.m_ID, destination.m_ID,
                                          destinationOffset);
}
