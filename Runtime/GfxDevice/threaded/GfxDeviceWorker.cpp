/*
 * Runs the commands that client devices recorded, one at a time, on the real device. Run keeps
 * calling RunCommand with the current stream; RunCommand reads a command number and its record,
 * swaps the client's objects for the real ones they hold, and makes the call. Display lists and
 * secondary queues work by changing m_CurrentStream between two commands. Creation commands store
 * the real object in the client's object, so they must come earlier in the queue than the commands
 * that use it. Commands with a reply store it, release the stream and then call Signal.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceThreadedClientManager.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Gives the real state behind a client's state object, or null for null. It is called when the
// command runs, not when it is recorded, because internalState may be filled in by the worker's
// own create command.
template<typename T>
auto* RealOf(T* object)
{
    return object != nullptr ? object->internalState : nullptr;
}

// The buffer a client holds is a wrapper, and realBuffer is set when the worker runs its create
// command. A null wrapper gives a null real buffer instead of being read through.
GfxBuffer* RealBuffer(ThreadedBuffer* buffer)
{
    return buffer != nullptr ? buffer->realBuffer : nullptr;
}

ComputeProgramHandle RealOfProgram(const ClientComputeProgram* program)
{
    return program != nullptr ? program->real : ComputeProgramHandle();
}

// A list the client wrote as its count and its entries in one item, copied out of the stream.
template<typename T>
void ReadList(ThreadedStreamBuffer& stream, std::vector<T>& out)
{
    uint32_t count = 0;
    stream.ReadValueType(count);
    const T* items = GfxCmd::ReadArray<T>(stream, count);
    // A refused read leaves the list empty instead of holding count default entries that the
    // client did not write. The entries are copied as bytes because the stream keeps 4-byte
    // alignment, which is less than a T with pointers or 64-bit fields may need.
    out.resize(items != nullptr ? count : 0);
    if (!out.empty())
        std::memcpy(static_cast<void*>(out.data()), items, sizeof(T) * out.size());
}

GPUSkinPoseBuffer* RealOfPose(ThreadedGPUSkinPoseBuffer* poseBuffer)
{
    return poseBuffer != nullptr ? poseBuffer->realPoseBuffer : nullptr;
}

// A reply is stored before this, and read by the client after its wait.
void PublishReply()
{
    // The fence keeps the writes of the reply ahead of the release of m_Signal that follows in
    // Signal, so a woken client sees them complete.
    std::atomic_thread_fence(std::memory_order_release);
}
} // namespace

// Starts on the main stream with no list open. The call streams and the list slots are sized once
// from maxCallDepth, one pair per nesting level, so a pointer into m_CallStreams stays valid
// however the lists nest. A depth of zero or less gives none, and every display list is then
// refused.
GfxDeviceWorker::GfxDeviceWorker(int maxCallDepth, ThreadedStreamBuffer* mainStream)
    : m_CopiedProperties(std::make_unique<ShaderPropertySheet>()), m_CurrentStream(mainStream),
      m_MainStream(mainStream), m_MaxCallDepth(maxCallDepth)
{
    m_CallStreams = std::make_unique<ThreadedStreamBuffer[]>(maxCallDepth > 0 ? maxCallDepth : 0);
    m_CalledLists.assign(maxCallDepth > 0 ? maxCallDepth : 0, nullptr);
    m_Events[kEventCreated].release();
}

// Joins the thread first, then destroys the device from the calling thread. Run returns only after
// m_Quit is set, so something must have ended the loop, normally the quit command, or the wait
// does not end.
GfxDeviceWorker::~GfxDeviceWorker()
{
    // Kept in a local because m_Thread is already reset when the answer is needed. Without a
    // thread the device was not handed over, or Startup took it back, so there is nothing to
    // acquire.
    const bool hadThread = m_Thread != nullptr;
    if (m_Thread)
        m_Thread->WaitForExit(false);
    m_Thread.reset();
    if (m_Device != nullptr)
    {
        // The worker thread gave the device up when it ended; this thread destroys it.
        if (hadThread)
            m_Device->AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        // The global pointer is cleared only when it still names this device, so a device
        // registered since then stays in place.
        if (GetUncheckedRealGfxDevice() == m_Device)
            SetRealGfxDevice(nullptr);
        DestroyRealGfxDevice(m_Device);
        m_Device = nullptr;
    }
}

// Creates the real device, registers it and, if asked, starts the thread that will own it. Null
// means that no device was made or that it is not a GfxThreadableDevice. A thread that fails to
// start is not an error here: the device is returned with the calling thread as its owner and
// m_Thread empty.
GfxThreadableDevice* GfxDeviceWorker::Startup(GfxDeviceRenderer renderer, bool startThread, bool flag)
{
    GfxDevice* device = CreateRealGfxDevice(renderer, flag);
    if (device == nullptr)
        return nullptr;
    m_Device = dynamic_cast<GfxThreadableDevice*>(device);
    if (m_Device == nullptr)
    {
        ErrorString("GfxDeviceWorker: the real device cannot run on a worker thread");
        DestroyRealGfxDevice(device);
        return nullptr;
    }
    SetRealGfxDevice(m_Device);
    if (startThread)
    {
        m_Thread = std::make_unique<Thread>();
        m_Thread->SetName("OrvaneGfxDeviceWorker");
        m_Thread->SetPriority(static_cast<ThreadPriority>(GetDeviceWorkerPriority()));
        // Ownership is given up before the thread starts, because the thread's first act is to
        // acquire it. When Run fails, the calling thread takes it back.
        m_Device->ReleaseThreadOwnership();
        if (!m_Thread->Run(&RunGfxDeviceWorker, this, 0, GetDeviceWorkerProcessor()))
        {
            m_Thread.reset();
            m_Device->AcquireThreadOwnership();
        }
    }
    return m_Device;
}

// Thread entry point; data is the worker itself. The device has to belong to this thread before
// OnDeviceCreated and the first command use it. When a client holds the device as the loop ends,
// m_OwnsDevice is false and the final release is skipped, because this thread has nothing to give
// up.
void* GfxDeviceWorker::RunGfxDeviceWorker(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_Device->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    worker->m_Device->OnDeviceCreated(true);
    worker->Run();
    // The destroying thread takes the device back.
    if (worker->m_OwnsDevice)
        worker->m_Device->ReleaseThreadOwnership();
    return nullptr;
}

void GfxDeviceWorker::Run()
{
    // m_CurrentStream is read again for each command, since a list call, a list end or a queue
    // switch may have changed it during the last one.
    while (!m_Quit)
        RunCommand(*m_CurrentStream);
}

void GfxDeviceWorker::RunCommandExt(int lastCommand, int command, ThreadedStreamBuffer&)
{
    // The previous command is reported too, because a record read with the wrong length tends to
    // show up as an unknown number at the next read.
    ErrorString(Format("Gfx command not handled: %d (Last command: %d)", command, lastCommand).c_str());
}

// Wakes the client that waits for a synchronous command. Such records can carry pointers to the
// client's own variables, so a command must have written its last result before it calls this:
// afterwards the client may return and those variables may be gone.
void GfxDeviceWorker::Signal()
{
    PublishReply();
    m_Signal.release();
}

// Runs on the waiting thread. The signed difference keeps the order right when the counter wraps:
// for fence 2 and a completed count of 0xFFFFFFFF it is 3, so the thread waits; for fence 2 and a
// count of 3 it is -1 and the call returns at once. An event may be left over from a fence nobody
// waited for, so the counter is checked again after every wake.
void GfxDeviceWorker::WaitOnCPUFence(uint32_t fence)
{
    while (static_cast<int32_t>(fence - m_CompletedCPUFences.load(std::memory_order_acquire)) > 0)
        m_Events[kEventCPUFence].acquire();
}

void GfxDeviceWorker::GetLastFrameStats(GfxDevice::Stats& out)
{
    std::lock_guard<std::mutex> lock(m_StatsMutex);
    out = m_PublishedStats;
}

// Finds the data block behind a record in one of three ways. A shared block is just the address of
// the caller's memory. A block above the stream's limit is streamed into m_Scratch and lasts until
// that is reused. A smaller one is returned in place and lasts until the stream is released at the
// end of RunCommand.
const void* GfxDeviceWorker::ReadBufferData(ThreadedStreamBuffer& stream, uint32_t size, bool shared)
{
    if (shared)
    {
        const void* address = nullptr;
        stream.ReadValueType(address);
        stream.ReadReleaseData();
        return address;
    }
    // A called list is a read-only view of bytes that are all there, so at any depth above zero
    // even a large block can be read in place.
    if (size > stream.GetMaxNonStreamSize() && m_CallDepth == 0)
    {
        m_Scratch.resize(size);
        stream.ReadStreamingData(m_Scratch.data(), size);
        return m_Scratch.data();
    }
    stream.ReadReleaseData();
    return stream.ReserveRead(size);
}

// Copies a streamed block into m_Scratch whatever its size, unlike ReadBufferData. Null stands for
// both a refused read and a block of zero bytes, so callers cannot tell them apart. The next
// streamed block overwrites the bytes.
const void* GfxDeviceWorker::ReadStreamedBlock(ThreadedStreamBuffer& stream, uint32_t size)
{
    m_Scratch.resize(size);
    if (!stream.ReadStreamingData(m_Scratch.data(), size))
        m_Scratch.clear();
    return m_Scratch.empty() ? nullptr : m_Scratch.data();
}

// Leaves the instructions of a schedule command in m_JobInstructions, which both geometry job
// commands then pass to the device. A count of zero or a refused read leaves it empty rather than
// with the last command's entries.
void GfxDeviceWorker::ReadJobInstructions(ThreadedStreamBuffer& stream, uint32_t count)
{
    const void* given =
        count != 0 ? stream.ReserveRead(static_cast<uint32_t>(sizeof(GeometryJobInstruction) * count)) : nullptr;
    // Copied out of the stream (which keeps only 4-byte alignment) with the real buffers.
    m_JobInstructions.resize(given != nullptr ? count : 0);
    if (!m_JobInstructions.empty())
        std::memcpy(static_cast<void*>(m_JobInstructions.data()), given,
                    sizeof(GeometryJobInstruction) * m_JobInstructions.size());
    for (GeometryJobInstruction& instruction : m_JobInstructions)
    {
        // The fields arrive holding the client's wrappers. They are swapped in the copy and not in
        // the stream, because a display list's bytes are read again at the next replay.
        instruction.vertexBuffer = RealBuffer(static_cast<ThreadedBuffer*>(instruction.vertexBuffer));
        instruction.indexBuffer = RealBuffer(static_cast<ThreadedBuffer*>(instruction.indexBuffer));
    }
}

// ---- Display lists ----

void GfxDeviceWorker::PushDisplayList(ThreadedDisplayList* list)
{
    // Takes over one reference to the list, dropped here when the list is refused and otherwise by
    // PopDisplayList. With a maximum of 2, lists can start at depths 0 and 1, and a call made
    // while two are open is refused.
    if (m_CallDepth >= m_MaxCallDepth)
    {
        ErrorString(
            Format("GfxDevice: display lists nest deeper than %d; the list is not run", m_MaxCallDepth).c_str());
        list->Release();
        return;
    }
    ThreadedStreamBuffer& callStream = m_CallStreams[m_CallDepth];
    // The reference held in m_CalledLists keeps the list's bytes alive while this stream reads
    // them.
    callStream.CreateReadOnly(list->GetBytes(), list->GetSize());
    m_CalledLists[m_CallDepth] = list;
    // Nothing is run here: the loop in Run or CallImmediate picks up the new current stream at its
    // next command.
    m_CurrentStream = &callStream;
    ++m_CallDepth;
}

void GfxDeviceWorker::PopDisplayList()
{
    if (m_CallDepth == 0)
    {
        ErrorString("GfxDevice: the end of a display list outside any list");
        return;
    }
    // The level is closed and the current stream moved before the list is released, since the
    // release may free its bytes. From depth 2 the worker goes back to m_CallStreams[0], from
    // depth 1 to the main stream.
    --m_CallDepth;
    ThreadedDisplayList* list = m_CalledLists[m_CallDepth];
    m_CalledLists[m_CallDepth] = nullptr;
    m_CurrentStream = m_CallDepth > 0 ? &m_CallStreams[m_CallDepth - 1] : m_MainStream;
    if (list != nullptr)
        list->Release();
}

// Runs a list to its end on the calling thread before returning, nested lists included. It takes a
// reference of its own because PushDisplayList consumes one, so the caller's stays untouched.
void GfxDeviceWorker::CallImmediate(ThreadedDisplayList* list)
{
    if (list == nullptr)
        return;
    list->AddRef();
    const int depth = m_CallDepth;
    ThreadedStreamBuffer* const resume = m_CurrentStream;
    PushDisplayList(list);
    // The depth falls back to its starting value when the list's end command pops it. A list
    // refused for its depth does not raise it, so the loop is skipped.
    while (m_CallDepth > depth && !m_Quit)
        RunCommand(*m_CurrentStream);
    // m_Quit on a stream other than the main one is taken as a refused read in RunCommand, not as
    // a request to stop the worker.
    if (m_Quit && m_CurrentStream != m_MainStream)
    {
        // A list cut short (no end command): unwind to where the call began.
        m_Quit = false;
        while (m_CallDepth > depth)
            PopDisplayList();
    }
    // PopDisplayList at the outermost level goes back to the main stream, which need not be the
    // stream this call came from, so the saved one is put back.
    m_CurrentStream = resume;
}

// ---- Dynamic vertex buffer ----

void GfxDeviceWorker::RunDynamicVBOCommand(int command, ThreadedStreamBuffer& stream)
{
    using namespace GfxCmd;
    // Both commands work on the real device's dynamic buffer: one copies a chunk that the client
    // filled into it, the other draws a chunk written earlier. The client's handle ties the two
    // together.
    DynamicVBO& vbo = m_Device->GetDynamicVBO();
    if (command == kGfxCmd_DynVBO_ReleaseChunk)
    {
        auto [args] = DynamicVBOReleaseChunk::Read(stream);
        // Multiplied in 64 bits because 32 would wrap: 65536 vertices with a stride of 65536 make
        // 4294967296 bytes, which would come out as 0. Such a size is refused by the check below.
        const uint64_t vertexBytes = uint64_t(args.vertexCount) * args.stride;
        const bool sizeOk = vertexBytes <= std::numeric_limits<uint32_t>::max();
        const void* vertices = sizeOk ? ReadStreamedBlock(stream, static_cast<uint32_t>(vertexBytes)) : nullptr;
        const uint16_t* indices = nullptr;
        if (args.indexCount != 0)
        {
            // The indices get a buffer of their own because m_Scratch still holds the vertices,
            // and both are needed for the copies below. Each index takes two bytes, so 6 indices
            // make 12.
            m_IndexScratch.resize(size_t(args.indexCount) * 2);
            if (stream.ReadStreamingData(m_IndexScratch.data(), args.indexCount * 2))
                indices = reinterpret_cast<const uint16_t*>(m_IndexScratch.data());
        }
        DynamicVBOChunkHandle handle = args.chunk;
        // The pointers in the handle came from the client's side. They are cleared so that the
        // copies below write just where GetChunk points them.
        handle.vbPtr = nullptr;
        handle.ibPtr = nullptr;
        // A chunk without vertices stops here too, since ReadStreamedBlock gives null for zero
        // bytes. No chunk has been taken from the real buffer yet, so there is nothing to hand
        // back.
        if (vertices == nullptr || (args.indexCount != 0 && indices == nullptr))
            return;
        if (!vbo.GetChunk(args.stride, args.vertexCount, args.indexCount, static_cast<GfxPrimitiveType>(args.primitive),
                          handle))
            return;
        if (handle.vbPtr != nullptr)
            std::memcpy(handle.vbPtr, vertices, size_t(vertexBytes));
        if (handle.ibPtr != nullptr && indices != nullptr)
            std::memcpy(handle.ibPtr, indices, size_t(args.indexCount) * 2);
        vbo.ReleaseChunk(handle, args.vertexCount, args.indexCount);
        return;
    }
    auto [args] = DynamicVBODrawChunk::Read(stream);
    const uint32_t count = args.paramsCount > 0 ? static_cast<uint32_t>(args.paramsCount) : 0;
    const DynamicVBO::DrawParams* given = ReadArray<DynamicVBO::DrawParams>(stream, count);
    // Copied out of the stream, which keeps only 4-byte alignment.
    std::vector<DynamicVBO::DrawParams> params(given != nullptr ? count : 0);
    if (!params.empty())
        std::memcpy(static_cast<void*>(params.data()), given, sizeof(DynamicVBO::DrawParams) * params.size());
    vbo.DrawChunk(args.chunk, args.channels, args.channelMask,
                  args.declaration != nullptr ? args.declaration->realDeclaration : nullptr,
                  params.empty() ? nullptr : params.data(), static_cast<int>(params.size()));
}

void GfxDeviceWorker::RunComputeCommand(int command, ThreadedStreamBuffer& stream)
{
    using namespace GfxCmd;
    // Every record is read whole, also when the device has no compute operations.
    GfxComputeDevice* compute = m_Device->GetComputeDevice();
    // The commands with a reply release the stream and signal even when compute is null, because
    // the client would otherwise stay in its wait.
    switch (command)
    {
    case kGfxCmd_CreateComputeProgram:
    {
        auto [program, size] = CreateComputeProgram::Read(stream);
        const void* code = ReadStreamedBlock(stream, size);
        // The real handle is kept in the client's object, where RealOfProgram finds it for later
        // commands. Code that did not arrive is passed with size 0.
        if (compute != nullptr && program != nullptr)
            program->real = compute->CreateComputeProgram(static_cast<const uint8_t*>(code), code ? size : 0);
        break;
    }
    case kGfxCmd_DestroyComputeProgram:
        if (ClientComputeProgram* program = std::get<0>(DestroyComputeProgram::Read(stream)))
        {
            if (compute != nullptr && program->real)
                compute->DestroyComputeProgram(program->real);
            // The client's object is deleted here and not by the client, because commands queued
            // before this one still refer to it. That happens with or without a compute device.
            delete program;
        }
        break;
    case kGfxCmd_ResolveComputeProgramResources:
    {
        auto [a] = ResolveComputeProgramResources::Read(stream);
        // The kernel, the constant buffers and the uniforms are the client's own objects, which
        // stay valid because the client waits until Signal.
        if (compute != nullptr && a.kernel != nullptr && a.constantBuffers != nullptr && a.uniforms != nullptr)
            compute->ResolveComputeProgramResources(RealOfProgram(a.program), *a.kernel, *a.constantBuffers,
                                                    *a.uniforms, a.resolved != 0);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_SetComputeUniform:
    {
        auto [program, param, size] = SetComputeUniform::Read(stream);
        const void* data = ReadBufferData(stream, size, false);
        if (compute != nullptr && data != nullptr)
            compute->SetComputeUniform(RealOfProgram(program), param, size, data);
        break;
    }
    case kGfxCmd_DispatchComputeProgram:
    {
        auto [a] = DispatchComputeProgram::Read(stream);
        if (compute != nullptr)
            compute->DispatchComputeProgram(RealOfProgram(a.program), static_cast<int>(a.x), static_cast<int>(a.y),
                                            static_cast<int>(a.z));
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
    {
        // Both records are a count and the client handles.
        auto [count] = CreateComputeConstantBuffers::Read(stream);
        std::vector<ClientComputeConstantBuffer*> cells(count);
        if (const void* items = ReadArray<ClientComputeConstantBuffer*>(stream, count))
            std::memcpy(static_cast<void*>(cells.data()), items, sizeof(ClientComputeConstantBuffer*) * count);
        else
            cells.clear();
        std::vector<ComputeBufferID> real(cells.size());
        if (command == kGfxCmd_CreateComputeConstantBuffers)
        {
            std::vector<uint32_t> sizes(cells.size());
            // A null wrapper keeps its place with size 0, so that index i means the same buffer in
            // cells, sizes and real.
            for (size_t i = 0; i < cells.size(); ++i)
                sizes[i] = cells[i] != nullptr ? cells[i]->size : 0;
            if (compute != nullptr && !cells.empty())
                compute->CreateComputeConstantBuffers(static_cast<int>(cells.size()), sizes.data(), real.data());
            for (size_t i = 0; i < cells.size(); ++i)
                if (cells[i] != nullptr)
                    cells[i]->real = real[i];
            break;
        }
        for (size_t i = 0; i < cells.size(); ++i)
            real[i] = cells[i] != nullptr ? cells[i]->real : ComputeBufferID();
        if (compute != nullptr && !cells.empty())
            compute->DestroyComputeConstantBuffers(static_cast<int>(cells.size()), real.data());
        for (ClientComputeConstantBuffer* cell : cells)
            delete cell;
        break;
    }
    case kGfxCmd_UpdateComputeConstantBuffers:
    {
        // The record is followed by the array of updates, then the size of the data and the data
        // itself, and has to be read in that order. One data block serves all the updates, which
        // find their part by offset.
        auto [count, dirtyMask] = UpdateComputeConstantBuffers::Read(stream);
        std::vector<ComputeConstantBufferUpdate> updates(count);
        if (const void* items = ReadArray<ComputeConstantBufferUpdate>(stream, count))
            std::memcpy(static_cast<void*>(updates.data()), items, sizeof(ComputeConstantBufferUpdate) * count);
        else
            updates.clear();
        uint32_t dataSize = 0;
        stream.ReadValueType(dataSize);
        const uint8_t* data = static_cast<const uint8_t*>(ReadStreamedBlock(stream, dataSize));
        std::vector<ComputeBufferID> handles(updates.size());
        std::vector<uint32_t> sizes(updates.size());
        std::vector<uint32_t> offsets(updates.size());
        std::vector<int> bindPoints(updates.size());
        for (size_t i = 0; i < updates.size(); ++i)
        {
            handles[i] = updates[i].buffer != nullptr ? updates[i].buffer->real : ComputeBufferID();
            // A range outside the bytes that came is bound but not filled.
            const bool inside = uint64_t(updates[i].offset) + updates[i].size <= dataSize;
            // With 256 bytes of data, offset 192 and size 64 end at 256 and fit; offset 224 and
            // size 64 end at 288, so size and offset become 0. The sum is made in 64 bits so that
            // a large offset cannot wrap round to a small one.
            sizes[i] = inside ? updates[i].size : 0;
            offsets[i] = inside ? updates[i].offset : 0;
            bindPoints[i] = updates[i].bindPoint;
        }
        if (compute != nullptr)
            compute->UpdateComputeConstantBuffers(static_cast<int>(updates.size()), handles.data(), dirtyMask, data,
                                                  sizes.data(), offsets.data(), bindPoints.data());
        break;
    }
    case kGfxCmd_UpdateComputeResources:
    {
        std::vector<ComputeTextureBinding> textureItems;
        std::vector<uint32_t> samplers;
        std::vector<ComputeBufferBinding> bufferItems;
        std::vector<ComputeTargetBinding> targetItems;
        ReadList(stream, textureItems);
        ReadList(stream, samplers);
        ReadList(stream, bufferItems);
        ReadList(stream, targetItems);
        // The device gets one count for textures and samplers together, so the sampler list is
        // made as long as the texture list: missing entries become 0 and surplus ones are dropped.
        samplers.resize(textureItems.size());
        std::vector<TextureID> textures;
        std::vector<int> textureBindPoints;
        // The device takes parallel arrays, so the lists of bindings are split by field. Entries
        // with the same index belong to the same binding.
        for (const ComputeTextureBinding& item : textureItems)
        {
            textures.emplace_back(item.texture);
            textureBindPoints.push_back(item.bindPoint);
        }
        std::vector<ComputeBufferID> buffers;
        std::vector<int> bufferBindPoints;
        std::vector<ComputeBufferCounter> bufferCounters(bufferItems.size());
        for (size_t i = 0; i < bufferItems.size(); ++i)
        {
            buffers.emplace_back(bufferItems[i].buffer);
            bufferBindPoints.push_back(bufferItems[i].bindPoint);
            bufferCounters[i].bindpoint = bufferItems[i].counterBindPoint;
            bufferCounters[i].offset = bufferItems[i].counterOffset;
        }
        std::vector<ComputeBufferID> targetBuffers;
        std::vector<TextureID> targetTextures;
        std::vector<uint32_t> targetBindPoints;
        std::vector<ComputeBufferCounter> targetCounters(targetItems.size());
        for (size_t i = 0; i < targetItems.size(); ++i)
        {
            targetBuffers.emplace_back(targetItems[i].buffer);
            targetTextures.emplace_back(targetItems[i].texture);
            targetBindPoints.push_back(targetItems[i].bindPoint);
            targetCounters[i].bindpoint = targetItems[i].counterBindPoint;
            targetCounters[i].offset = targetItems[i].counterOffset;
        }
        if (compute != nullptr)
            compute->UpdateComputeResources(static_cast<int>(textures.size()), textures.data(),
                                            textureBindPoints.data(), samplers.data(), static_cast<int>(buffers.size()),
                                            buffers.data(), bufferBindPoints.data(), bufferCounters.data(),
                                            static_cast<int>(targetBuffers.size()), targetBuffers.data(),
                                            targetTextures.data(), targetBindPoints.data(), targetCounters.data());
        break;
    }
    case kGfxCmd_CreateComputeBuffer:
    {
        // The ID comes in the record and not from the device, so the client can name the buffer in
        // later commands without waiting for this one to run.
        auto [id, count, stride, flags] = CreateComputeBuffer::Read(stream);
        if (compute != nullptr)
            compute->CreateComputeBuffer(ComputeBufferID(id), count, stride, flags);
        break;
    }
    case kGfxCmd_DestroyComputeBuffer:
    {
        auto [id] = DestroyComputeBuffer::Read(stream);
        if (compute != nullptr)
            compute->DestroyComputeBuffer(ComputeBufferID(id));
        break;
    }
    case kGfxCmd_SetComputeBufferData:
    {
        auto [id, size] = SetComputeBufferData::Read(stream);
        const void* data = ReadStreamedBlock(stream, size);
        if (compute != nullptr && data != nullptr)
            compute->SetComputeBufferData(ComputeBufferID(id), data, size);
        break;
    }
    case kGfxCmd_GetComputeBufferData:
    {
        auto [id, size, destination, result] = GetComputeBufferData::Read(stream);
        // The destination is the client's memory, filled while the client waits. Without a compute
        // device or a destination the result is false, and the client is still woken.
        const bool read = compute != nullptr && destination != nullptr &&
                          compute->GetComputeBufferData(ComputeBufferID(id), destination, size);
        if (result != nullptr)
            *result = read;
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_CopyComputeBufferCount:
    {
        auto [source, destination, offset] = CopyComputeBufferCount::Read(stream);
        if (compute != nullptr)
            compute->CopyComputeBufferCount(ComputeBufferID(source), ComputeBufferID(destination), offset);
        break;
    }
    default:
        break;
    }
    // The data block, if there was one, has been passed on by now. Clearing keeps the vector's
    // capacity, so the next block of that size needs no allocation.
    m_Scratch.clear();
}

// Reads one command and carries it out. Nothing in the stream tells how long a record is before it
// is read, so a case has to read exactly what the client wrote, even when the object it names is
// null; otherwise the next command number would be taken from the middle of a record.
void GfxDeviceWorker::RunCommand(ThreadedStreamBuffer& stream)
{
    int32_t command = 0;
    if (!stream.ReadValueType(command))
    {
        // A refused read (the end of a view): nothing more will come from this stream.
        m_Quit = true;
        return;
    }
    GfxThreadableDevice& device = *m_Device;
    using namespace GfxCmd;
    switch (command)
    {
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        break;
    case kGfxCmd_Clear:
    {
        auto [args] = Clear::Read(stream);
        const ColorRGBAf color(args.color[0], args.color[1], args.color[2], args.color[3]);
        device.Clear(args.clearFlags, color, args.depth, static_cast<int>(args.stencil));
        break;
    }
    case kGfxCmd_SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(std::get<0>(SetInvertProjectionMatrix::Read(stream)) != 0);
        break;
    case kGfxCmd_CreateBlendState:
    {
        // The client made this object and may already have recorded commands that use it. They
        // come later in the queue, so internalState is set by the time they run.
        ClientDeviceBlendState* state = std::get<0>(CreateBlendState::Read(stream));
        state->internalState = device.CreateBlendState(state->sourceState);
        break;
    }
    case kGfxCmd_CreateDepthState:
    {
        ClientDeviceDepthState* state = std::get<0>(CreateDepthState::Read(stream));
        state->internalState = device.CreateDepthState(state->sourceState);
        break;
    }
    case kGfxCmd_CreateStencilState:
    {
        ClientDeviceStencilState* state = std::get<0>(CreateStencilState::Read(stream));
        state->internalState = device.CreateStencilState(state->sourceState);
        break;
    }
    case kGfxCmd_CreateRasterState:
    {
        ClientDeviceRasterState* state = std::get<0>(CreateRasterState::Read(stream));
        state->internalState = device.CreateRasterState(state->sourceState);
        break;
    }
    case kGfxCmd_SetBlendState:
        device.SetBlendState(RealOf(std::get<0>(SetBlendState::Read(stream))));
        break;
    case kGfxCmd_SetDepthState:
        device.SetDepthState(RealOf(std::get<0>(SetDepthState::Read(stream))));
        break;
    case kGfxCmd_SetStencilState:
    {
        auto [state, stencilRef] = SetStencilState::Read(stream);
        device.SetStencilState(RealOf(state), stencilRef);
        break;
    }
    case kGfxCmd_SetRasterState:
        device.SetRasterState(RealOf(std::get<0>(SetRasterState::Read(stream))));
        break;
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(std::get<0>(SetSRGBWrite::Read(stream)) != 0);
        break;
    case kGfxCmd_SetWorldMatrix:
        device.SetWorldMatrix(std::get<0>(SetWorldMatrix::Read(stream)));
        break;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(std::get<0>(SetViewMatrix::Read(stream)));
        break;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(std::get<0>(SetProjectionMatrix::Read(stream)));
        break;
    case kGfxCmd_SetLODFade:
        device.SetLODFade(std::get<0>(SetLODFade::Read(stream)));
        break;
    case kGfxCmd_SetViewport:
        device.SetViewport(std::get<0>(SetViewport::Read(stream)));
        break;
    case kGfxCmd_SetScissorRect:
        device.SetScissorRect(std::get<0>(SetScissorRect::Read(stream)));
        break;
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        break;
    case kGfxCmd_SetTextures:
    {
        auto [header] = SetTextures::Read(stream);
        const GfxTextureParam* textures = ReadArray<GfxTextureParam>(stream, static_cast<uint32_t>(header.count));
        device.SetTextures(static_cast<ShaderType>(header.shaderType), header.count, textures);
        break;
    }
    case kGfxCmd_SetShaderPropertiesCopied:
    {
        auto [size] = SetShaderPropertiesCopied::Read(stream);
        const uint8_t* bytes = static_cast<const uint8_t*>(stream.ReserveRead(size));
        // One sheet serves every copied record: it adopts the bytes in place and forgets them
        // before they are released, so a draw costs no sheet construction or allocation.
        ShaderPropertySheet& sheet = *m_CopiedProperties;
        if (bytes != nullptr && sheet.SerializeFromExternal(bytes, size))
            device.SetShaderPropertiesCopied(sheet);
        sheet.Clear(false);
        break;
    }
    case kGfxCmd_SetShaderPropertiesShared:
        if (const ShaderPropertySheet* sheet = std::get<0>(SetShaderPropertiesShared::Read(stream)))
        {
            device.SetShaderPropertiesShared(*sheet);
            // Sheets are made under the shader label.
            sheet->Release(kMemShader);
        }
        break;
    case kGfxCmd_CreateGpuProgram:
    {
        auto [args] = CreateGpuProgram::Read(stream);
        // The record carries the address of the source and not its bytes. That works because the
        // client waits for the reply, which also keeps output and result valid.
        std::vector<uint8_t> source(args.source, args.source + args.sourceLength);
        GpuProgram* program = device.CreateGpuProgram(static_cast<int>(args.programType), source, *args.output);
        *args.result = program;
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_SetShadersMainThread:
    {
        auto [args] = SetShadersMainThread::Read(stream);
        const uint8_t* values[kShaderTypeCount] = {};
        // Property values follow the record in stage order, as a size and its bytes, for the
        // stages that have a program. A stage without one has no values in the stream, so it is
        // skipped before anything is read and its entry stays null. The values are used in place.
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (args.programs[stage] == nullptr)
                continue;
            uint32_t size = 0;
            stream.ReadValueType(size);
            values[stage] = static_cast<const uint8_t*>(stream.ReserveRead(size));
        }
        device.SetShadersThreadable(args.programs, args.params, values);
        break;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(std::get<0>(DestroySubProgram::Read(stream)));
        break;
    case kGfxCmd_DestroyGpuProgram:
        device.DestroyGpuProgram(std::get<0>(DestroyGpuProgram::Read(stream)));
        break;
    case kGfxCmd_SetConstantBufferInfo:
    {
        auto [nameId, size] = SetConstantBufferInfo::Read(stream);
        device.SetConstantBufferInfo(nameId, size);
        break;
    }
    case kGfxCmd_EndGeometryJobFrame:
        device.EndGeometryJobFrame();
        break;
    case kGfxCmd_PutGeometryJobFence:
        device.PutGeometryJobSlot(std::get<0>(PutGeometryJobFence::Read(stream)));
        break;
    case kGfxCmd_ScheduleGeometryJobs:
    {
        auto [function, count] = ScheduleGeometryJobs::Read(stream);
        ReadJobInstructions(stream, count);
        device.ScheduleGeometryJobsInternal(function, m_JobInstructions.data(),
                                            static_cast<uint32_t>(m_JobInstructions.size()));
        break;
    }
    case kGfxCmd_ScheduleDynamicVBOGeometryJobs:
    {
        auto [args] = ScheduleDynamicVBOGeometryJobs::Read(stream);
        ReadJobInstructions(stream, args.count);
        // The jobs write into the real chunk of the client's handle, which later draws name.
        DynamicVBOChunkHandle chunk = args.chunk;
        device.ScheduleDynamicVBOGeometryJobsInternal(args.function, m_JobInstructions.data(),
                                                      static_cast<uint32_t>(m_JobInstructions.size()),
                                                      static_cast<GfxPrimitiveType>(args.primitive), &chunk);
        break;
    }
    case kGfxCmd_DynVBO_ReleaseChunk:
    case kGfxCmd_DynVBO_DrawChunk:
        RunDynamicVBOCommand(command, stream);
        break;
    case kGfxCmd_DisplayList_Call:
    {
        auto [list] = DisplayListCall::Read(stream);
        if (list == nullptr)
            break;
        // Patch is given the calling stream, so it has to run before that stream is released and
        // the list's own stream takes over.
        list->Patch(stream);
        stream.ReadReleaseData();
        // A call inside a list: the reference written with it is that list's, so this replay
        // takes its own, which the end command drops.
        if (m_CallDepth > 0)
            list->AddRef();
        // This changes the current stream and returns; the list's commands run one by one from the
        // loop that called this method.
        PushDisplayList(list);
        break;
    }
    case kGfxCmd_DisplayList_End:
        PopDisplayList();
        break;
    case kGfxCmd_BeginDynamicBatching:
    {
        auto [a] = BeginDynamicBatching::Read(stream);
        device.BeginDynamicBatching(a.channels, a.availableChannels, a.stride,
                                    a.declaration != nullptr ? a.declaration->realDeclaration : nullptr, a.vertexCount,
                                    a.indexCount, static_cast<GfxPrimitiveType>(a.primitive));
        break;
    }
    case kGfxCmd_DynamicBatchMesh:
    {
        auto [a] = DynamicBatchMesh::Read(stream);
        device.DynamicBatchMesh(a.matrix, a.vertexData, a.firstVertex, a.vertexCount, a.indices, a.indexCount,
                                a.transformFlags);
        break;
    }
    case kGfxCmd_EndDynamicBatching:
        device.EndDynamicBatching(static_cast<int>(std::get<0>(EndDynamicBatching::Read(stream))));
        break;
    case kGfxCmd_ImmediateVertex:
    {
        auto [v] = GfxCmd::ImmediateVertex::Read(stream);
        device.ImmediateVertex(v.x, v.y, v.z);
        break;
    }
    case kGfxCmd_ImmediateNormal:
    {
        auto [v] = ImmediateNormal::Read(stream);
        device.ImmediateNormal(v.x, v.y, v.z);
        break;
    }
    case kGfxCmd_ImmediateColor:
    {
        auto [c] = ImmediateColor::Read(stream);
        device.ImmediateColor(c.x, c.y, c.z, c.w);
        break;
    }
    case kGfxCmd_ImmediateTexCoordAll:
    {
        auto [v] = ImmediateTexCoordAll::Read(stream);
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        break;
    }
    case kGfxCmd_ImmediateTexCoord:
    {
        auto [a] = ImmediateTexCoord::Read(stream);
        device.ImmediateTexCoord(a.unit, a.x, a.y, a.z);
        break;
    }
    case kGfxCmd_ImmediateBegin:
    {
        auto [a] = ImmediateBegin::Read(stream);
        ChannelAssigns channels;
        // The channels follow the record if hasChannels says so. They are copied to an aligned
        // local, and the device gets null when there are none.
        const ChannelAssigns* given = a.hasChannels != 0 ? ReadArray<ChannelAssigns>(stream, 1) : nullptr;
        if (given != nullptr)
            std::memcpy(&channels, given, sizeof(channels));
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(a.primitive), given != nullptr ? &channels : nullptr);
        break;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        break;
    case kGfxCmd_SetWireframe:
        device.SetWireframe(std::get<0>(SetWireframe::Read(stream)) != 0);
        break;
    case kGfxCmd_DrawNullGeometry:
    {
        auto [topology, vertexCount, instanceCount] = DrawNullGeometry::Read(stream);
        device.DrawNullGeometry(static_cast<GfxPrimitiveType>(topology), vertexCount, instanceCount);
        break;
    }
    case kGfxCmd_DrawNullGeometryIndirect:
    {
        auto [topology, buffer, offset] = DrawNullGeometryIndirect::Read(stream);
        device.DrawNullGeometryIndirect(static_cast<GfxPrimitiveType>(topology), ComputeBufferID(buffer), offset);
        break;
    }
    case kGfxCmd_InsertCustomMarkerCallback:
    {
        auto [callback, eventId] = InsertCustomMarkerCallback::Read(stream);
        device.InsertCustomMarkerCallback(callback, eventId);
        break;
    }
    case kGfxCmd_SetActiveContext:
        device.SetActiveContext(std::get<0>(SetActiveContext::Read(stream)));
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_SynchronizeStats:
    {
        std::lock_guard<std::mutex> lock(m_StatsMutex);
        m_PublishedStats = device.GetStats();
        break;
    }
    case kGfxCmd_UploadTextureCube:
    {
        auto [a] = UploadTextureCube::Read(stream);
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(a.dataSize), false);
        device.UploadTextureCube(TextureID(a.texture), static_cast<const uint8_t*>(data), a.dataSize, a.faceDataSize,
                                 a.size, static_cast<TextureFormat>(a.format), a.mipCount, a.uploadFlags,
                                 static_cast<TextureColorSpace>(a.colorSpace));
        // Cleared after the upload, because data may point into m_Scratch when the block was too
        // large to be read in place. The other texture uploads below keep the same order.
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_AddStaticBatchStats:
    {
        auto [s] = AddStaticBatchStats::Read(stream);
        device.AddStaticBatchStats(static_cast<int>(s.a), static_cast<int>(s.b), static_cast<int>(s.c));
        break;
    }
    case kGfxCmd_AddBatchingStats:
    {
        auto [s] = AddBatchingStats::Read(stream);
        device.AddBatchingStats(s.a, s.b, s.c);
        break;
    }
    case kGfxCmd_AddSetPassStat:
        device.AddSetPassStat();
        break;
    case kGfxCmd_UploadTextureSubData2D:
    {
        auto [a] = UploadTextureSubData2D::Read(stream);
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(a.dataSize), false);
        device.UploadTextureSubData2D(TextureID(a.texture), static_cast<const uint8_t*>(data), a.dataSize, a.mipLevel,
                                      a.x, a.y, a.width, a.height, static_cast<TextureFormat>(a.format),
                                      static_cast<int>(a.colorSpace));
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_UploadTexture2D:
    {
        auto [a] = UploadTexture2D::Read(stream);
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(a.dataSize), false);
        device.UploadTexture2D(TextureID(a.texture), static_cast<TextureDimension>(a.dimension),
                               static_cast<const uint8_t*>(data), a.dataSize, a.width, a.height,
                               static_cast<TextureFormat>(a.format), a.mipCount, a.uploadFlags,
                               static_cast<TextureColorSpace>(a.colorSpace));
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_SetTextureParams:
    {
        auto [a] = SetTextureParams::Read(stream);
        device.SetTextureParams(TextureID(a.texture), static_cast<TextureDimension>(a.dimension),
                                static_cast<TextureFilterMode>(a.filter), static_cast<TextureWrapMode>(a.wrap),
                                a.anisotropy, a.mipBias, a.hasMipMap != 0, static_cast<TextureColorSpace>(a.colorSpace),
                                static_cast<ShadowSamplingMode>(a.shadow));
        break;
    }
    case kGfxCmd_DeleteTexture:
    {
        auto [texture] = DeleteTexture::Read(stream);
        device.DeleteTexture(TextureID(texture));
        break;
    }
    case kGfxCmd_FreeTextureID:
    {
        auto [texture] = FreeTextureID::Read(stream);
        device.FreeTextureID(TextureID(texture));
        break;
    }
    case kGfxCmd_ReadbackImage:
    {
        auto [a] = ReadbackImage::Read(stream);
        *a.result = device.ReadbackImage(*a.image, a.x, a.y, a.width, a.height, a.destX, a.destY);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        break;
    case kGfxCmd_PresentFrame:
    {
        auto [args] = PresentFrame::Read(stream);
        const ChannelAssigns* given = (args.hasChannels & 1) != 0 ? ReadArray<ChannelAssigns>(stream, 1) : nullptr;
        if (given != nullptr)
        {
            ChannelAssigns channels;
            std::memcpy(&channels, given, sizeof(channels));
            device.PresentFrame(&channels);
        }
        else
            device.PresentFrame();
        if (args.signal & 1)
            m_Events[kEventPresented].release();
        // Stored after the present call, so a thread that reads this number knows that
        // PresentFrame has returned for that frame.
        m_LastPresentedFrame.store(args.presentCounter, std::memory_order_release);
        break;
    }
    case kGfxCmd_HandleInvalidState:
    {
        bool* result = std::get<0>(HandleInvalidState::Read(stream));
        *result = device.HandleInvalidState();
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_InsertCPUFence:
        stream.ReadReleaseData();
        // The count goes up before the event is raised. In the other order a woken thread could
        // still read the old count in WaitOnCPUFence, go back to sleep, and miss the one wake this
        // fence gives.
        m_CompletedCPUFences.fetch_add(1, std::memory_order_release);
        m_Events[kEventCPUFence].release();
        break;
    case kGfxCmd_CaptureScreenshot:
    {
        auto [a] = CaptureScreenshot::Read(stream);
        *a.result = device.CaptureScreenshot(a.x, a.y, a.width, a.height, a.pixels);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCmd_BeginFrameStats:
        device.BeginFrameStats();
        // The stream's wait time is counted from the start of the frame, so it is reset together
        // with the beginning of the device's statistics.
        stream.ResetReadWaitTime();
        break;
    case kGfxCmd_EndFrameStats:
        device.EndFrameStats();
        break;
    case kGfxCmd_SaveDrawStats:
        device.SaveDrawStats();
        break;
    case kGfxCmd_RestoreDrawStats:
        device.RestoreDrawStats();
        break;
    case kGfxCmd_Quit:
        // Ends the loop in Run once this command is done. The signal tells the waiting client that
        // the commands queued before this one have been run.
        m_Quit = true;
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_CreateIndexBuffer:
    {
        ThreadedBuffer* buffer = std::get<0>(CreateIndexBuffer::Read(stream));
        buffer->realBuffer = device.CreateIndexBuffer();
        break;
    }
    case kGfxCmd_CreateVertexBuffer:
    {
        ThreadedBuffer* buffer = std::get<0>(CreateVertexBuffer::Read(stream));
        buffer->realBuffer = device.CreateVertexBuffer();
        break;
    }
    case kGfxCmd_DeleteBuffer:
    {
        ThreadedBuffer* buffer = std::get<0>(DeleteBuffer::Read(stream));
        // The real buffer goes first, then the wrapper. The wrapper is deleted on this side
        // because earlier commands in the queue still pointed at it; the client must not record it
        // again after this command.
        if (buffer->realBuffer != nullptr)
            device.DeleteBuffer(buffer->realBuffer);
        delete buffer;
        break;
    }
    case kGfxCmd_UpdateBuffer:
    {
        auto [a] = UpdateBuffer::Read(stream);
        // Without data the device is still called, with the size and a null pointer. Bit 0 of
        // flags means that the bytes were not copied into the queue: ReadBufferData then returns
        // the address of the caller's memory, which must stay unchanged until this command has
        // run.
        const void* data = a.hasData != 0 ? ReadBufferData(stream, a.size, (a.flags & 1) != 0) : nullptr;
        device.UpdateBuffer(RealBuffer(a.buffer), static_cast<GfxBufferMode>(a.mode),
                            static_cast<GfxBufferLabel>(a.label), a.size, data, a.flags);
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_EndBufferWrite:
    {
        // A client's begin and end of a write arrive as this single command, with the written
        // bytes after the record. Here they are copied into the real buffer between a begin and an
        // end of its own.
        auto [a] = EndBufferWrite::Read(stream);
        const void* data = ReadBufferData(stream, a.size, false);
        GfxBuffer* real = RealBuffer(a.buffer);
        const size_t bufferSize = real != nullptr ? real->GetBufferSize() : 0;
        // For a buffer of 1024 bytes, offset 1000 with size 24 ends at 1024 and is written; size
        // 25 is refused with the error. A missing real buffer counts as 0 bytes, so a write with
        // bytes in it is refused.
        if (a.offset > bufferSize || a.size > bufferSize || size_t(a.offset) + a.size > bufferSize)
        {
            ErrorString("Illegal offset/size in BeginBufferWrite()");
            break;
        }
        if (void* mapped = device.BeginBufferWrite(real, a.offset, a.size))
        {
            std::memcpy(mapped, data, a.size);
            device.EndBufferWrite(real, a.size);
        }
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_GetVertexDeclaration:
    {
        auto [declaration, channels] = GetVertexDeclaration::Read(stream);
        declaration->realDeclaration = device.GetVertexDeclaration(channels);
        break;
    }
    case kGfxCmd_DrawBuffers:
    {
        auto [a] = DrawBuffers::Read(stream);
        const uint32_t streamCount = a.streamCount > 0 ? static_cast<uint32_t>(a.streamCount) : 0;
        const uint32_t rangeCount = a.rangeCount > 0 ? static_cast<uint32_t>(a.rangeCount) : 0;
        // Kept across draws so a draw allocates nothing.
        std::vector<VertexStreamSource>& streams = m_DrawStreams;
        // Resets the entries left from the previous draw, so if the read below is refused the
        // device gets empty sources and not old buffers.
        streams.assign(streamCount, VertexStreamSource());
        if (const void* items = stream.ReserveRead(static_cast<uint32_t>(sizeof(StreamSource) * streamCount)))
        {
            for (uint32_t i = 0; i < streamCount; ++i)
            {
                // Each source is copied out on its own, since the stream may hold it at an address
                // not aligned for the pointer in it. The wrapper is replaced by the real buffer on
                // the way.
                StreamSource source;
                std::memcpy(&source, static_cast<const uint8_t*>(items) + i * sizeof(StreamSource), sizeof(source));
                streams[i].buffer = RealBuffer(source.buffer);
                streams[i].stride = source.stride;
            }
        }
        const DrawBuffersRange* ranges = ReadArray<DrawBuffersRange>(stream, rangeCount);
        ThreadedVertexDeclaration* declaration = a.declaration;
        const ChannelAssigns channels = a.channels;
        device.DrawBuffers(RealBuffer(a.indexBuffer), streams.data(), static_cast<int>(streamCount), ranges,
                           static_cast<int>(rangeCount),
                           declaration != nullptr ? declaration->realDeclaration : nullptr, channels);
        break;
    }
    case kGfxCmd_SwapDynamicVBOBuffers:
        device.SwapDynamicVBOBuffers(std::get<0>(SwapDynamicVBOBuffers::Read(stream)));
        break;
    case kGfxCmd_AcquireThreadOwnership:
        // The client takes the device: this thread gives it up and idles in the stream.
        device.ReleaseThreadOwnership();
        // Tells RunGfxDeviceWorker that there is nothing to release if the loop ends in this
        // state.
        m_OwnsDevice = false;
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_ReleaseThreadOwnership:
        // The counterpart of the command above: the client must have given the device up before
        // the worker acquires it here. The client is woken after the worker owns the device again,
        // so what it records next runs on the owning thread.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        m_OwnsDevice = true;
        stream.ReadReleaseData();
        Signal();
        break;
    case kGfxCmd_InsertCustomMarker:
        device.InsertCustomMarker(std::get<0>(InsertCustomMarker::Read(stream)));
        break;
    case kGfxCmd_SetStereoTarget:
        device.SetStereoTarget(static_cast<int>(std::get<0>(SetStereoTarget::Read(stream))));
        break;
    case kGfxCmd_SetDisplayTarget:
        device.SetDisplayTarget(std::get<0>(SetDisplayTarget::Read(stream)));
        break;
    case kGfxCmd_AsyncResourceUpload:
    {
        const auto [timeSliceMs, bufferSizeMB] = AsyncResourceUpload::Read(stream);
        device.AsyncResourceUpload(timeSliceMs, bufferSizeMB);
        break;
    }
    case kGfxCmd_SyncAsyncResourceUpload:
    {
        const auto [fence, bufferSizeMB] = SyncAsyncResourceUpload::Read(stream);
        device.SyncAsyncResourceUpload(fence, bufferSizeMB);
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_SetTextureName:
    {
        auto [texture, length] = SetTextureName::Read(stream);
        const char* name = static_cast<const char*>(stream.ReserveRead(length));
        // The length counts the terminator: "abc" arrives with length 4 and name[3] is 0. The
        // device takes a C string, so a name that does not end in a zero is left out. The other
        // name commands check the same way.
        if (name != nullptr && length > 0 && name[length - 1] == '\0')
            device.SetTextureName(TextureID(texture), name);
        break;
    }
    case kGfxCmd_SetBufferName:
    {
        auto [buffer, length] = SetBufferName::Read(stream);
        const char* name = static_cast<const char*>(stream.ReserveRead(length));
        if (name != nullptr && length > 0 && name[length - 1] == '\0')
            device.SetBufferName(RealBuffer(buffer), name);
        break;
    }
    case kGfxCmd_CreateGPUSkinPoseBuffer:
        if (ThreadedGPUSkinPoseBuffer* poseBuffer = std::get<0>(CreateGPUSkinPoseBuffer::Read(stream)))
            poseBuffer->realPoseBuffer = device.CreateGPUSkinPoseBuffer();
        break;
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
        if (ThreadedGPUSkinPoseBuffer* poseBuffer = std::get<0>(DeleteGPUSkinPoseBuffer::Read(stream)))
        {
            if (poseBuffer->realPoseBuffer != nullptr)
                device.DeleteGPUSkinPoseBuffer(poseBuffer->realPoseBuffer);
            delete poseBuffer;
        }
        break;
    case kGfxCmd_UpdateSkinPoseBuffer:
    {
        auto [poseBuffer, count] = UpdateSkinPoseBuffer::Read(stream);
        // A negative count becomes 0, and the device is then given a null pointer. The block is
        // read even when poseBuffer is null, so that the stream stays in step.
        const int bones = std::max(count, 0);
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(bones * sizeof(Matrix4x4f)), false);
        // The stream's bytes keep only 4-byte alignment.
        std::vector<Matrix4x4f> matrices(static_cast<size_t>(bones));
        if (data != nullptr && bones > 0)
            std::memcpy(matrices.data(), data, matrices.size() * sizeof(Matrix4x4f));
        if (poseBuffer != nullptr)
            device.UpdateSkinPoseBuffer(poseBuffer->realPoseBuffer, bones > 0 ? matrices.data() : nullptr, bones);
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_SkinOnGPU:
    {
        auto [args] = SkinOnGPU::Read(stream);
        VertexStreamSource source = args.source;
        source.buffer = RealBuffer(static_cast<ThreadedBuffer*>(args.source.buffer));
        device.SkinOnGPU(source, RealBuffer(args.skin), RealOfPose(args.poseBuffer), RealBuffer(args.destination),
                         args.vertexCount, args.bonesPerVertex, args.channelMask, args.last != 0);
        break;
    }
    case kGfxCmd_RegisterNativeTexture:
    {
        auto [args] = RegisterNativeTexture::Read(stream);
        device.RegisterNativeTexture(TextureID(args.texture), args.nativeTexture,
                                     static_cast<TextureDimension>(args.dimension));
        break;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(TextureID(std::get<0>(UnregisterNativeTexture::Read(stream))));
        break;
    case kGfxCmd_ReleaseSharedTextureData:
        device.ReleaseSharedTextureData(std::get<0>(ReleaseSharedTextureData::Read(stream)));
        break;
    case kGfxCmd_ReleaseSharedMeshData:
        device.ReleaseSharedMeshData(std::get<0>(ReleaseSharedMeshData::Read(stream)));
        break;
    case kGfxCmd_ReleaseAsyncCommandHeader:
        device.ReleaseAsyncCommandHeader(std::get<0>(ReleaseAsyncCommandHeader::Read(stream)));
        break;
    case kGfxCmd_AllocRenderSurface:
    {
        auto [surface, color] = AllocRenderSurface::Read(stream);
        if (surface != nullptr)
            surface->realSurface = device.AllocRenderSurface(color != 0);
        break;
    }
    case kGfxCmd_CreateColorRenderSurfacePlatform:
    case kGfxCmd_CreateDepthRenderSurfacePlatform:
    {
        // Both records have the same layout.
        auto [surface, format] = CreateColorRenderSurfacePlatform::Read(stream);
        // The two commands share this code; the command number says whether a colour or a depth
        // surface is made, and so how format is to be understood.
        if (surface != nullptr)
            CreateRealRenderSurface(device, *surface, command == kGfxCmd_CreateColorRenderSurfacePlatform,
                                    static_cast<int>(format));
        break;
    }
    case kGfxCmd_DestroyRenderSurfacePlatform:
        if (RenderSurfaceBase* real = RealSurface(std::get<0>(DestroyRenderSurfacePlatform::Read(stream))))
            device.DestroyRenderSurfacePlatform(real);
        break;
    case kGfxCmd_DeallocRenderSurface:
        if (ClientDeviceRenderSurface* surface = std::get<0>(DeallocRenderSurface::Read(stream)))
        {
            if (surface->realSurface != nullptr)
                device.DeallocRenderSurface(surface->realSurface);
            delete surface;
        }
        break;
    case kGfxCmd_CopyRenderSurfaceDesc:
    {
        auto [destination, source] = CopyRenderSurfaceDesc::Read(stream);
        // Both sides need a real surface; otherwise the copy is skipped and the real descriptions
        // stay as they are.
        if (RealSurface(destination) && source != nullptr && source->realSurface != nullptr)
            device.CopyRenderSurfaceDesc(destination->realSurface, source->realSurface);
        break;
    }
    case kGfxCmd_SetRenderTargets:
        // The setup was recorded with client surfaces. It is translated here because the real ones
        // may not have existed when it was recorded.
        device.SetRenderTargets(RealRenderTargetSetup(device, std::get<0>(SetRenderTargets::Read(stream))));
        break;
    case kGfxCmd_DiscardContents:
        if (RenderSurfaceBase* real = RealSurface(std::get<0>(DiscardContents::Read(stream))))
            device.DiscardContents(real);
        break;
    case kGfxCmd_ResolveColorSurface:
    {
        auto [source, destination] = ResolveColorSurface::Read(stream);
        device.ResolveColorSurface(RealSurface(source), RealSurface(destination));
        break;
    }
    case kGfxCmd_ResolveDepthIntoTexture:
    {
        auto [args] = ResolveDepthIntoTexture::Read(stream);
        device.ResolveDepthIntoTexture(RealSurface(args.source), RealSurface(args.destination));
        break;
    }
    case kGfxCmd_SetSurfaceFlags:
    {
        auto [args] = SetSurfaceFlags::Read(stream);
        device.SetSurfaceFlags(RealSurface(args.surface), args.flags, args.keepMask);
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture:
    {
        auto [args] = GrabIntoRenderTexture::Read(stream);
        device.GrabIntoRenderTexture(RealSurface(args.color), RealSurface(args.depth), args.x, args.y, args.width,
                                     args.height);
        break;
    }
    case kGfxCmd_SetRenderSurfaceName:
    {
        auto [surface, length] = SetRenderSurfaceName::Read(stream);
        const char* name = static_cast<const char*>(stream.ReserveRead(length));
        if (name != nullptr && length > 0 && name[length - 1] == '\0')
            device.SetRenderSurfaceName(RealSurface(surface), name);
        break;
    }
    case kGfxCmd_SetBackBufferColorDepthSurface:
    {
        auto [color, depth] = SetBackBufferColorDepthSurface::Read(stream);
        device.SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
        break;
    }
    // These are handed on with the command number already read but their records still in the
    // stream, so RunComputeCommand has to read them. The release at the end of this method then
    // covers them too.
    case kGfxCmd_CreateComputeProgram:
    case kGfxCmd_DestroyComputeProgram:
    case kGfxCmd_ResolveComputeProgramResources:
    case kGfxCmd_SetComputeUniform:
    case kGfxCmd_DispatchComputeProgram:
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
    case kGfxCmd_UpdateComputeConstantBuffers:
    case kGfxCmd_UpdateComputeResources:
    case kGfxCmd_CreateComputeBuffer:
    case kGfxCmd_DestroyComputeBuffer:
    case kGfxCmd_SetComputeBufferData:
    case kGfxCmd_GetComputeBufferData:
    case kGfxCmd_CopyComputeBufferCount:
        RunComputeCommand(command, stream);
        break;
    case kGfxCmd_SetRandomWriteTargetTexture:
    {
        auto [index, texture] = SetRandomWriteTargetTexture::Read(stream);
        device.SetRandomWriteTargetTexture(index, TextureID(texture));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetBuffer:
    {
        auto [index, buffer] = SetRandomWriteTargetBuffer::Read(stream);
        device.SetRandomWriteTargetBuffer(index, ComputeBufferID(buffer));
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCmd_SetMaxBufferedFrames:
        device.SetMaxBufferedFrames(std::get<0>(SetMaxBufferedFrames::Read(stream)));
        break;
    case kGfxCmd_RenderTargetBarrier:
        device.RenderTargetBarrier();
        break;
    case kGfxCmd_SetUserBackfaceMode:
        device.SetUserBackfaceMode(std::get<0>(SetUserBackfaceMode::Read(stream)) != 0);
        break;
    case kGfxCmd_SetForceCullMode:
        device.SetForceCullMode(static_cast<CullMode>(std::get<0>(SetForceCullMode::Read(stream))));
        break;
    case kGfxCmd_SetBackfaceMode:
        device.SetBackfaceMode(std::get<0>(SetBackfaceMode::Read(stream)).value);
        break;
    case kGfxCmd_SetGlobalDepthBias:
    {
        auto [factor, units] = SetGlobalDepthBias::Read(stream);
        device.SetGlobalDepthBias(factor, units);
        break;
    }
    case kGfxCmd_BeginFrameVR:
        device.BeginFrameVR(std::get<0>(BeginFrameVR::Read(stream)));
        break;
    case kGfxCmd_EndFrameVR:
        device.EndFrameVR(std::get<0>(EndFrameVR::Read(stream)));
        break;
    case kGfxCmd_EndEyeVR:
        device.EndEyeVR(std::get<0>(EndEyeVR::Read(stream)));
        break;
    case kGfxCmd_SetGpuProgramName:
    {
        auto [program, length] = SetGpuProgramName::Read(stream);
        const char* name = static_cast<const char*>(stream.ReserveRead(length));
        if (name != nullptr && length > 0 && name[length - 1] == '\0')
            device.SetGpuProgramName(program, name);
        break;
    }
    case kGfxCmd_CreateSparseTexture:
    {
        auto [a] = CreateSparseTexture::Read(stream);
        const GfxDevice::SparseTileSize info =
            device.CreateSparseTexture(TextureID(a.texture), a.width, a.height, static_cast<TextureFormat>(a.format),
                                       a.mipCount, static_cast<TextureColorSpace>(a.colorSpace));
        if (a.tileSize != nullptr)
        {
            a.tileSize[0] = info.width;
            a.tileSize[1] = info.height;
        }
        stream.ReadReleaseData();
        Signal();
        break;
    }
    case kGfxCmd_UploadSparseTextureTile:
    {
        auto [a] = UploadSparseTextureTile::Read(stream);
        // With a size of zero or less no block is read, and the device gets a null pointer with
        // size 0.
        const void* data = a.dataSize > 0 ? ReadBufferData(stream, static_cast<uint32_t>(a.dataSize), false) : nullptr;
        device.UploadSparseTextureTile(TextureID(a.texture), a.tileX, a.tileY, a.mipLevel,
                                       static_cast<const uint8_t*>(data), data != nullptr ? a.dataSize : 0, a.rowBytes);
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_UploadTexture3D:
    {
        auto [a] = UploadTexture3D::Read(stream);
        const void* data = ReadBufferData(stream, static_cast<uint32_t>(a.dataSize), false);
        device.UploadTexture3D(TextureID(a.texture), static_cast<const uint8_t*>(data), a.dataSize, a.width, a.height,
                               a.depth, static_cast<TextureFormat>(a.format), a.mipCount, a.uploadFlags);
        m_Scratch.clear();
        break;
    }
    case kGfxCmd_SetComputeBuffer:
    {
        auto [buffer, binding, counterBinding, counterOffset] = SetComputeBuffer::Read(stream);
        device.SetComputeBuffer(ComputeBufferID(buffer), binding, counterBinding, counterOffset);
        break;
    }
    case kGfxCmd_SwitchCommandQueue:
        if (ThreadedStreamBuffer* next = std::get<0>(SwitchCommandQueue::Read(stream)))
        {
            // The old stream is released before the switch, and the method returns instead of
            // going on to the release at the end. From the next command on the worker reads the
            // other queue, and kGfxCmd_ReleaseClientDevice in it leads back to the main one. A
            // null queue changes nothing.
            stream.ReadReleaseData();
            m_CurrentStream = next;
            m_LastCommand = command;
            return;
        }
        break;
    case kGfxCmd_ReleaseClientDevice:
        // A secondary client has written its last command: the manager hands it back to its
        // owner, and reading goes back to the main queue.
        GfxDeviceThreadedClientManager::Get().ReleaseClientDevice(std::get<0>(ReleaseClientDevice::Read(stream)));
        stream.ReadReleaseData();
        m_CurrentStream = m_MainStream;
        m_LastCommand = command;
        return;
    default:
        RunCommandExt(m_LastCommand, command, stream);
        break;
    }
    // The release goes to the stream the command came from, even if the command changed
    // m_CurrentStream. Up to this point data read in place, such as arrays and names, could still
    // be used. For cases that released before Signal there is nothing left to give back.
    stream.ReadReleaseData();
    m_LastCommand = command;
}
