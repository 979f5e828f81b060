/*
 * Takes graphics device calls on the caller's side and either writes each as a command record into
 * a stream or passes it straight to the real device. m_Serialize picks the way for many calls: it
 * is on in threaded use and while a display list is recorded, and off while this thread holds
 * ownership outside a recording. Objects handed out are client shells; the real object behind a
 * shell is filled in later when its creation is queued, so queued commands carry the shell. Calls
 * that need an answer write their record, submit it and then wait for the worker, in that order. A
 * recording swaps in a second context with its own growable queue, and ending it plays the list at
 * once.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedComputeDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4NEON.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace
{
// Used only for the threaded main queue; a client that is not threaded makes no main queue, and
// its recordings use a growable queue instead.
constexpr uint32_t kMainQueueSize = 0x800000;
// One entry for each value of a four-bit write mask, 0 to 15. CreateBlendState uses the mask
// itself as the index, so this count and the constructor's fill loop must stay in step.
constexpr int kFastBlendCount = 16;
constexpr int kDepthFuncCount = 9;
// Both depth-write settings times the nine compare functions, 18 entries. The index is write * 9 +
// func, so depth write on with function 4 is entry 13. The constructor and CreateDepthState both
// compute it and must agree.
constexpr int kFastDepthCount = 2 * kDepthFuncCount;
constexpr int kFastRasterCount = 3;
constexpr int kWorkerMaxCallDepth = 4;

// Only the write mask departs from the defaults of GfxBlendState. CreateBlendState compares a
// requested state with these byte by byte, so a field changed here would stop plain requests from
// hitting the table.
GfxBlendState BlendingOff(uint32_t writeMask)
{
    GfxBlendState state;
    state.renderTargetWriteMask = writeMask;
    return state;
}

// For the direct path only. When a buffer's creation was queued, realBuffer is not filled until
// that command has run; by the time a threaded client calls the real device directly,
// AcquireThreadOwnership has waited for the worker. A null buffer stays null, so optional buffers
// can be passed through.
GfxBuffer* RealBuffer(GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->realBuffer : nullptr;
}

// Gives the real state behind a client state, or null for a null client state. As with RealBuffer,
// it belongs on the direct path; the queued path sends the client pointer and leaves this lookup
// to the time the command runs.
template<typename T>
auto* RealState(const T* clientState)
{
    return clientState != nullptr ? clientState->internalState : nullptr;
}

// Usage marks live on the client surface and are changed at once on the calling thread, never
// through the queue. In this code 0 is set by present and discard, 1 by Clear, 2 by
// BeforeDrawCall, and 3 by SetRenderTargets when a used surface is left. The surface must be a
// client surface, since the cast is not checked.
void MarkUsage(RenderSurfaceBase* surface, int32_t state)
{
    if (surface != nullptr)
        static_cast<ClientDeviceRenderSurface*>(surface)->usageState = state;
}

// A missing surface reads as 0, the same as an unused one, so SetRenderTargets can ask about empty
// target slots without a check of its own.
int32_t UsageOf(const RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<const ClientDeviceRenderSurface*>(surface)->usageState : 0;
}

// Makes a shell with no real surface yet; SetRealGfxDevice connects it to the real device's back
// buffer. Until then it only answers questions about the back buffer.
RenderSurfaceBase* NewClientSurfaceForBackBuffer(bool color)
{
    auto* surface = new ClientDeviceRenderSurface();
    surface->colorSurface = color;
    surface->backBuffer = true;
    return surface;
}
} // namespace

// Points at the main queue of the client that was constructed on the main thread. The destructor
// clears it only if it still points at its own queue, so destroying one client does not drop the
// pointer set by another.
ThreadedStreamBuffer* GfxDeviceClient::m_MainThreadCommandQueue = nullptr;

// ---- Creation ----

GfxDevice* CreateClientGfxDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    // In this mode the caller gets the real device itself and none of the code below runs. Bit 1
    // of the flags is handed on as a bool: flags with that bit set give true, whatever the other
    // bits are.
    if (flags & kGfxCreateNoClient)
        return CreateRealGfxDevice(renderer, ((flags >> 1) & 1) != 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    printf_console("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeNonThreaded);
    auto client = std::make_unique<GfxDeviceClient>(threaded, flags);
    // A client with no device behind it is still a usable object: the direct path checks
    // m_RealDevice before calling it, and queries fall back to the base class or a fixed answer.
    if (flags & kGfxCreateNoRealDevice)
    {
        client->SetRealGfxDevice(nullptr);
        return client.release();
    }
    // Both flags are masked together and compared with the threaded one alone, so a thread is
    // started only when threading is asked for and the no-worker-thread flag is clear. Threaded
    // with no worker thread still serializes, but Startup is told not to start the thread.
    const bool startThread = (flags & (kGfxCreateThreaded | kGfxCreateNoWorkerThread)) == kGfxCreateThreaded;
    GfxThreadableDevice* real =
        client->GetWorker() != nullptr
            ? client->GetWorker()->Startup(renderer, startThread, (flags & kGfxCreateRealDeviceFlag) != 0)
            : nullptr;
    // Also reached when the constructor made no worker, as for a secondary client. The client is
    // destroyed on return; its destructor writes no Quit because m_RealDevice was never set.
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        return nullptr;
    }
    // The real device is set before ownership is taken, because AcquireThreadOwnership also tells
    // that device about the change of thread. OnDeviceCreated then runs on this thread between the
    // two ownership calls, while the worker has given the device up.
    client->SetRealGfxDevice(real);
    client->AcquireThreadOwnership();
    real->OnDeviceCreated(false);
    client->ReleaseThreadOwnership();
    return client.release();
}

// Fills the tables of common states, makes the back-buffer shells, and then builds the queue, the
// contexts and the worker. The order of the last three matters: context 0 and the worker both take
// the main queue's pointer, so the queue has to exist first. The real halves of the table entries
// are created later, in SetRealGfxDevice.
GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t flags)
    : GfxDevice(kGfxRendererNull), m_FastBlendStates(new ClientDeviceBlendState[kFastBlendCount]),
      m_FastDepthStates(new ClientDeviceDepthState[kFastDepthCount]),
      m_FastRasterStates(new ClientDeviceRasterState[kFastRasterCount]), m_Flags(flags), m_Threaded(threaded),
      m_Serialize(threaded), m_VertexDeclarationCache(std::make_unique<ThreadedVertexDeclarationCache>())
{
    for (int mask = 0; mask < kFastBlendCount; ++mask)
        m_FastBlendStates[mask].sourceState = BlendingOff(static_cast<uint32_t>(mask));
    // Lays the entries out as write * 9 + func: entries 0 to 8 have depth writes off, 9 to 17 have
    // them on. CreateDepthState computes the same index.
    for (int write = 0; write < 2; ++write)
        for (int func = 0; func < kDepthFuncCount; ++func)
        {
            GfxDepthState& state = m_FastDepthStates[write * kDepthFuncCount + func].sourceState;
            state.depthWrite = static_cast<uint8_t>(write);
            state.depthFunc = static_cast<int8_t>(func);
        }
    // Entry index and cull mode are the same number, and both biases are zero; CreateRasterState
    // checks exactly these fields before it returns an entry.
    for (int cull = 0; cull < kFastRasterCount; ++cull)
    {
        GfxRasterState& state = m_FastRasterStates[cull].sourceState;
        state.cullMode = cull;
        state.depthBias = 0;
        state.slopeScaledDepthBias = 0.0f;
    }
    // The back buffer, answered from these; their real surfaces are the real device's.
    m_BackBufferColor = NewClientSurfaceForBackBuffer(true);
    m_BackBufferDepth = NewClientSurfaceForBackBuffer(false);
    AllocCommandQueue();
    // Context 0 is normal operation and context 1 is a recording; m_RecordingDepth is the index.
    // Context 0 borrows the main queue, which is null when not threaded, while context 1 owns a
    // growable queue in either mode so that display lists can also be recorded without threading.
    m_Contexts[0] = std::make_unique<DisplayListContext>();
    m_Contexts[0]->queue = m_MainQueue.get();
    m_Contexts[1] = std::make_unique<DisplayListContext>();
    m_Contexts[1]->ownQueue = std::make_unique<ThreadedStreamBuffer>(ThreadedStreamBuffer::kModeGrowable, 0);
    m_Contexts[1]->queue = m_Contexts[1]->ownQueue.get();
    if (m_MainQueue && Thread::CurrentThreadIsMainThread())
        m_MainThreadCommandQueue = m_MainQueue.get();
    // A secondary client makes no worker here and, to match, neither deletes one in the destructor
    // nor waits for it there.
    if (!(flags & (kGfxCreateNoRealDevice | kGfxCreateSecondaryClient)))
        m_Worker = new GfxDeviceWorker(kWorkerMaxCallDepth, m_MainQueue.get());
}

// Shuts down in dependency order: the dynamic buffer while commands still reach the real device,
// then the worker, then the queues. The worker was given the main queue's pointer, so it must be
// gone before that queue is freed.
GfxDeviceClient::~GfxDeviceClient()
{
    // The client's own dynamic buffer gives its buffers back while they still reach the real
    // device.
    DeleteDynamicVBO();
    // Quit is sent only if a worker thread is running to read it; with no thread nothing would
    // answer, and the wait would not end. It is submitted before the wait, otherwise it would stay
    // unseen in the queue.
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr && m_Worker->HasThread())
    {
        GfxCmd::Quit::Write(*m_CommandQueue);
        SubmitCommands();
        if (!(m_Flags & kGfxCreateSecondaryClient))
            WaitForWorker();
    }
    m_VertexDeclarationCache.reset();
    if (!(m_Flags & kGfxCreateSecondaryClient))
        delete m_Worker;
    m_Worker = nullptr;
    m_ComputeDevice.reset();
    // Compared before m_MainQueue is reset, because afterwards there would be no pointer left to
    // compare with.
    if (m_MainThreadCommandQueue == m_MainQueue.get())
        m_MainThreadCommandQueue = nullptr;
    m_CommandQueue = nullptr;
    m_Contexts[0].reset();
    m_Contexts[1].reset();
    m_MainQueue.reset();
}

// ---- Display lists ----

bool GfxDeviceClient::BeginRecording()
{
    // There is one recording context, so depth can only go from 0 to 1. A refused call changes
    // nothing, and the recording already in progress goes on.
    if (m_RecordingDepth != 0)
    {
        ErrorString("GfxDevice: a display list is already being recorded; recordings do not nest");
        return false;
    }
    // Taken before the depth changes, because CurrentContext follows the depth. The new context
    // inherits the active stages so that IsShaderActive keeps answering as before until the
    // recording sets shaders; the stencil reference and the shaders-set flag start afresh.
    const DisplayListContext& previous = CurrentContext();
    ++m_RecordingDepth;
    DisplayListContext& context = CurrentContext();
    std::memcpy(context.activeStages, previous.activeStages, sizeof(context.activeStages));
    context.hasSetShaders = false;
    context.stencilRef = 0;
    // From here on, calls that test m_Serialize land in the recording's queue. It is switched on
    // even for a client that is not threaded, which otherwise calls the real device directly.
    m_CommandQueue = context.queue;
    m_Serialize = true;
    return true;
}

// Turns the recorded commands into a list, returns to the normal queue and plays the list once.
// Returns true only if the list can be replayed; otherwise the caller gets false and a null list,
// although the commands have been played. With a null outList the list is played and released.
bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const ShaderPropertySheet& properties)
{
    if (outList != nullptr)
        *outList = nullptr;
    if (m_RecordingDepth == 0)
    {
        ErrorString("GfxDevice: EndRecording without BeginRecording");
        return false;
    }
    DisplayListContext& context = CurrentContext();
    ThreadedStreamBuffer& queue = *context.queue;
    // The end command is written before the size is read below, so that it is part of what the
    // list receives.
    GfxCmd::DisplayListEnd::Write(queue);
    auto* list =
        ORVANE_NEW(ThreadedDisplayList, kMemGfxThread)(*this, queue.GetBuffer(), queue.GetCurrentSize(), context);
    // Read before Reset, since the flag belongs to the recording that is being closed.
    const bool replayable = !context.notReplayable;
    context.Reset();
    // Depth goes down first, because the two lines after it depend on it. Serializing resumes only
    // for a threaded client that does not hold ownership: with ownership count 1 after the
    // recording, m_Serialize becomes false and calls go directly to the real device again.
    --m_RecordingDepth;
    m_Serialize = m_RecordingDepth != 0 || (m_Threaded && m_ThreadOwnershipCount == 0);
    m_CommandQueue = CurrentContext().queue;
    // The recorded calls have not reached the real device yet, so this call is what makes them
    // take effect. It comes after the queue has been switched back, or the list would be played
    // into the context it was just recorded from.
    list->Call(properties);
    if (!replayable)
    {
        list->Release();
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release();
    return true;
}

// Replaces the shadow that IsShaderActive reads, for the current context only. It writes no
// command and does not touch the real device.
void GfxDeviceClient::UpdateShadersActive(const bool stages[kShaderTypeCount])
{
    std::memcpy(CurrentContext().activeStages, stages, sizeof(bool) * kShaderTypeCount);
}

// Inside a recording, notes that the list being recorded refers to another list; the note sits in
// the context that EndRecording hands to the new list. Outside a recording there is nothing to
// note.
void GfxDeviceClient::KeepCalledList(ThreadedDisplayList* list)
{
    if (m_RecordingDepth != 0)
        CurrentContext().calledLists.push_back(list);
}

// Called by operations that must not be repeated by a replay, such as deletes, uploads and naming.
// EndRecording then plays the list once and releases it instead of giving it out. It has no effect
// outside a recording.
void GfxDeviceClient::MarkNotReplayable()
{
    if (m_RecordingDepth != 0)
        CurrentContext().notReplayable = true;
}

// ---- Dynamic vertex buffer ----

std::unique_ptr<DynamicVBO> GfxDeviceClient::CreateDynamicVBO()
{
    return std::make_unique<ThreadedDynamicVBO>(*this);
}

// Leaves m_CommandQueue null when not threaded. This is why SubmitCommands, WakeRenderThread and
// BeginFrameStats check it, while code under m_Serialize may use it directly: serializing implies
// either a threaded client or an active recording.
void GfxDeviceClient::AllocCommandQueue()
{
    if (m_Threaded)
        m_MainQueue = std::make_unique<ThreadedStreamBuffer>(ThreadedStreamBuffer::kModeThreaded, kMainQueueSize);
    m_CommandQueue = m_MainQueue.get();
}

// Connects the client to its device: renderer, back-buffer surfaces, and the real halves of the
// common states. The states are created by direct calls under ownership, not by commands, so the
// Create functions can return a table entry without sending anything.
void GfxDeviceClient::SetRealGfxDevice(GfxThreadableDevice* device)
{
    m_RealDevice = device;
    if (device == nullptr)
    {
        m_Renderer = kGfxRendererNull;
        return;
    }
    m_Renderer = device->GetRenderer();
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferColor)->realSurface = device->GetBackBufferColorSurface();
    static_cast<ClientDeviceRenderSurface*>(m_BackBufferDepth)->realSurface = device->GetBackBufferDepthSurface();
    AcquireThreadOwnership();
    for (int i = 0; i < kFastRasterCount; ++i)
        m_FastRasterStates[i].internalState = device->CreateRasterState(m_FastRasterStates[i].sourceState);
    for (int i = 0; i < kFastDepthCount; ++i)
        m_FastDepthStates[i].internalState = device->CreateDepthState(m_FastDepthStates[i].sourceState);
    for (int i = 0; i < kFastBlendCount; ++i)
        m_FastBlendStates[i].internalState = device->CreateBlendState(m_FastBlendStates[i].sourceState);
    ReleaseThreadOwnership();
}

// Makes the commands written so far visible to the reader. Many small state calls do not submit on
// their own; they wait in the queue until a later draw, upload or present submits.
void GfxDeviceClient::SubmitCommands()
{
    if (m_CommandQueue != nullptr)
        m_CommandQueue->WriteSubmitData();
}

void GfxDeviceClient::WakeRenderThread()
{
    if (m_CommandQueue != nullptr)
        m_CommandQueue->SendWriteSignal();
}

// Blocks until the worker signals. The awaited command must be submitted first, or the worker
// never gets to it and this does not return. The acquire fence lets this thread see what the
// worker wrote before signalling, such as a result flag on the caller's stack.
void GfxDeviceClient::WaitForWorker()
{
    m_Worker->WaitForSignal();
    std::atomic_thread_fence(std::memory_order_acquire);
}

// Writes the bytes that follow a command record in one of three forms: a bare pointer, a streamed
// transfer, or an inline copy. The reader has to expect the same form, so a changed condition here
// needs the same change on the reading side. Callers submit after this returns.
void GfxDeviceClient::WriteBufferData(const void* data, uint32_t size, bool shared)
{
    ThreadedStreamBuffer& queue = *m_CommandQueue;
    // Only the address goes into the stream, so the caller has to keep the bytes alive and
    // unchanged until the worker has used them. UpdateBuffer asks for this with bit 0 of its
    // flags; the other callers pass false.
    if (shared)
    {
        queue.WriteValueType<const void*>(data);
        return;
    }
    // Data above the queue's limit goes through the streaming path. A recording takes the inline
    // path whatever the size, because the bytes have to be part of the list that is played later.
    if (size > queue.GetMaxNonStreamSize() && m_RecordingDepth == 0)
    {
        queue.WriteStreamingData(data, size);
        return;
    }
    // Submits the record that was just written, so the reader can see it while the payload is
    // still being copied. The payload itself needs the caller's submit. A size of zero still goes
    // through the reservation but copies nothing.
    queue.WriteSubmitData();
    if (void* at = queue.ReserveWrite(size))
        if (size != 0)
            std::memcpy(at, data, size);
}

// ---- State ----

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_WorldMatrix.SetIdentity();
    m_ViewMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    // All three dirty bits: 1 for world, 2 for view, 4 for projection. The cached world-view
    // product is computed again the next time it is asked for.
    m_MatrixDirty = 7;
    if (m_Serialize)
        GfxCmd::InvalidateState::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->InvalidateState();
}

// Repeating the current value sends nothing. The base call has to store the new value, since the
// next comparison reads it.
void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (m_Serialize)
        GfxCmd::SetInvertProjectionMatrix::Write(*m_CommandQueue, enable ? 1u : 0u);
    else if (m_RealDevice)
        m_RealDevice->SetInvertProjectionMatrix(enable);
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serialize)
        GfxCmd::SetSRGBWrite::Write(*m_CommandQueue, enable ? 1u : 0u);
    else if (m_RealDevice)
        m_RealDevice->SetSRGBWrite(enable);
}

// Looks in three places: the table of states with blending off, the map of states made earlier,
// and then a new one. Equal descriptions give the same pointer, so callers may compare pointers. A
// state with blending off and write mask 15 matches table entry 15 and never reaches the map.
const DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    if (state.renderTargetWriteMask < kFastBlendCount)
    {
        ClientDeviceBlendState& fast = m_FastBlendStates[state.renderTargetWriteMask];
        // The whole struct is compared, because the index only proves that the write mask matches.
        // Any other difference, such as blending switched on, falls through to the map.
        if (std::memcmp(&fast.sourceState, &state, sizeof(state)) == 0)
            return &fast;
    }
    auto found = m_BlendStateMap.find(state);
    if (found != m_BlendStateMap.end())
        return found->second.get();
    // The map owns the object and nothing here erases from it, so a returned pointer stays valid
    // as long as the client does.
    ClientDeviceBlendState* created = new ClientDeviceBlendState();
    created->sourceState = state;
    m_BlendStateMap.emplace(state, std::unique_ptr<ClientDeviceBlendState>(created));
    // The pointer is returned before the real state exists. That works because the set command
    // that uses it is written later into the same stream, so the creation runs first.
    if (CreatesThroughQueue())
    {
        GfxCmd::CreateBlendState::Write(*m_CommandQueue, created);
        SubmitCommands();
    }
    else if (m_RealDevice)
        created->internalState = m_RealDevice->CreateBlendState(state);
    return created;
}

// The same three-step search as for blend states. The range checks come before the index is
// computed because depthFunc is signed and a value outside 0 to 8 would land outside its row.
// Depth write 1 with function 3 looks at entry 12.
const DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    if (state.depthWrite < 2 && state.depthFunc >= 0 && state.depthFunc < kDepthFuncCount)
    {
        ClientDeviceDepthState& fast = m_FastDepthStates[state.depthWrite * kDepthFuncCount + state.depthFunc];
        if (std::memcmp(&fast.sourceState, &state, sizeof(state)) == 0)
            return &fast;
    }
    auto found = m_DepthStateMap.find(state);
    if (found != m_DepthStateMap.end())
        return found->second.get();
    ClientDeviceDepthState* created = new ClientDeviceDepthState();
    created->sourceState = state;
    m_DepthStateMap.emplace(state, std::unique_ptr<ClientDeviceDepthState>(created));
    if (CreatesThroughQueue())
    {
        GfxCmd::CreateDepthState::Write(*m_CommandQueue, created);
        SubmitCommands();
    }
    else if (m_RealDevice)
        created->internalState = m_RealDevice->CreateDepthState(state);
    return created;
}

// Stencil states have no ready-made table: each distinct description is created once, on first
// request, and found in the map afterwards.
const DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    auto found = m_StencilStateMap.find(state);
    if (found != m_StencilStateMap.end())
        return found->second.get();
    ClientDeviceStencilState* created = new ClientDeviceStencilState();
    created->sourceState = state;
    m_StencilStateMap.emplace(state, std::unique_ptr<ClientDeviceStencilState>(created));
    if (CreatesThroughQueue())
    {
        GfxCmd::CreateStencilState::Write(*m_CommandQueue, created);
        SubmitCommands();
    }
    else if (m_RealDevice)
        created->internalState = m_RealDevice->CreateStencilState(state);
    return created;
}

// With both biases zero, the cull mode is all that tells these states apart, so cull mode 2
// returns entry 2 without a full comparison. Any bias, or a cull mode outside 0 to 2, goes through
// the map.
const DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    if (state.depthBias == 0 && state.slopeScaledDepthBias == 0.0f && state.cullMode >= 0 &&
        state.cullMode < kFastRasterCount)
        return &m_FastRasterStates[state.cullMode];
    auto found = m_RasterStateMap.find(state);
    if (found != m_RasterStateMap.end())
        return found->second.get();
    ClientDeviceRasterState* created = new ClientDeviceRasterState();
    created->sourceState = state;
    m_RasterStateMap.emplace(state, std::unique_ptr<ClientDeviceRasterState>(created));
    if (CreatesThroughQueue())
    {
        GfxCmd::CreateRasterState::Write(*m_CommandQueue, created);
        SubmitCommands();
    }
    else if (m_RealDevice)
        created->internalState = m_RealDevice->CreateRasterState(state);
    return created;
}

// The queued form sends the client state, not the real one, because internalState may still be
// empty on this thread if the creation has not run. The direct form can look it up now. The depth,
// stencil and raster setters follow the same rule.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const auto* client = static_cast<const ClientDeviceBlendState*>(state);
    if (m_Serialize)
        GfxCmd::SetBlendState::Write(*m_CommandQueue, client);
    else if (m_RealDevice)
        m_RealDevice->SetBlendState(RealState(client));
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const auto* client = static_cast<const ClientDeviceDepthState*>(state);
    if (m_Serialize)
        GfxCmd::SetDepthState::Write(*m_CommandQueue, client);
    else if (m_RealDevice)
        m_RealDevice->SetDepthState(RealState(client));
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const auto* client = static_cast<const ClientDeviceStencilState*>(state);
    if (m_Serialize)
        GfxCmd::SetStencilState::Write(*m_CommandQueue, client, stencilRef);
    else if (m_RealDevice)
        m_RealDevice->SetStencilState(RealState(client), stencilRef);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const auto* client = static_cast<const ClientDeviceRasterState*>(state);
    if (m_Serialize)
        GfxCmd::SetRasterState::Write(*m_CommandQueue, client);
    else if (m_RealDevice)
        m_RealDevice->SetRasterState(RealState(client));
}

// Sends nothing; it only updates the base class and the current context, so a recording keeps a
// value separate from the one outside it.
void GfxDeviceClient::SetStencilRefWhenStencilWasSkipped(int stencilRef)
{
    // A shadow only: the next stencil command carries the value.
    GfxDevice::SetStencilRefWhenStencilWasSkipped(stencilRef);
    CurrentContext().stencilRef = stencilRef;
}

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    if (m_Serialize)
        GfxCmd::SetLODFade::Write(*m_CommandQueue, fade);
    else if (m_RealDevice)
        m_RealDevice->SetLODFade(fade);
}

// ---- GPU programs ----

GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                              CreateGpuProgramOutput& output)
{
    // Goes directly to the real device both without threading and while this thread holds
    // ownership outside a recording.
    if (!m_Threaded || !m_Serialize)
        return m_RealDevice ? m_RealDevice->CreateGpuProgram(programType, data, output) : nullptr;
    GpuProgram* result = nullptr;
    // The record holds pointers to the caller's data and output and to the local result. They stay
    // valid only because this function does not return before the worker is done, so the wait
    // below must not be removed.
    GfxCmd::CreateGpuProgramArgs args{static_cast<uint32_t>(programType), data.data(),
                                      static_cast<uint32_t>(data.size()), &output, &result};
    // Always through the main queue: the program is needed at once.
    GfxCmd::CreateGpuProgram::Write(*m_MainQueue, args);
    m_MainQueue->WriteSubmitData();
    WaitForWorker();
    return result;
}

void GfxDeviceClient::SetShadersMainThread(Prismel::SubProgram* const programs[kShaderTypeCount],
                                           const ShaderPropertySheet* localProperties,
                                           const ShaderPropertySheet* globalProperties)
{
    // Zeroed, so a stage with no program has null pointers. The loops below and the record's
    // reader can tell from that which stages carry values.
    GfxCmd::ShadersArgs args{};
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        // Every stage is first marked inactive, then those with a program are switched on below,
        // so nothing is left over from the previous shaders.
        CurrentContext().activeStages[stage] = false;
        Prismel::SubProgram* subProgram = programs[stage];
        if (subProgram == nullptr || subProgram->GetGpuProgram() == nullptr)
            continue;
        // Parameters are made ready here on the calling thread, before their address goes into the
        // record and before their packed size is asked for.
        GpuProgramParameters& params = subProgram->GetParams();
        if (params.GetStatus() != 2)
            params.MakeReady();
        args.programs[stage] = subProgram->GetGpuProgram();
        args.params[stage] = &params;
    }
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        if (args.programs[stage] == nullptr)
            continue;
        CurrentContext().activeStages[stage] = true;
        // One program holds both the vertex and the fragment stage.
        if (args.programs[stage]->GetKind() == GpuProgram::kGpuProgramGLSL)
            CurrentContext().activeStages[kShaderVertex] = CurrentContext().activeStages[kShaderFragment] = true;
    }
    DisplayListContext& context = CurrentContext();
    context.hasSetShaders = true;
    if (m_Serialize)
    {
        // After the fixed record, each stage with a program adds a size word and then its packed
        // values, in stage order. Stages with no program add nothing. With only the vertex and
        // fragment stages filled, the stream holds the record, size, values, size, values.
        GfxCmd::SetShadersMainThread::Write(*m_CommandQueue, args);
        std::vector<unsigned char> values;
        for (int stage = 0; stage < kShaderTypeCount; ++stage)
        {
            if (args.programs[stage] == nullptr)
                continue;
            values.clear();
            auto* params = const_cast<GpuProgramParameters*>(args.params[stage]);
            const uint32_t size = static_cast<uint32_t>(params->GetPackedValuesSize());
            m_CommandQueue->WriteValueType(size);
            if (m_RecordingDepth > 0)
            {
                // Values that are not the material's own become patches at the place the
                // bytes take in the recording, right after their size.
                bool missing = false;
                params->PrepareValues(localProperties, globalProperties, values,
                                      static_cast<int>(m_CommandQueue->GetCurrentSize()), &context.patchInfo, &missing);
                // The list will then be played once by EndRecording and not be given to the
                // caller, since a replay could not fill this value in.
                if (missing)
                    context.notReplayable = true;
            }
            else
                params->PrepareValues(localProperties, globalProperties, values);
            GfxCmd::WriteArray(*m_CommandQueue, values.data(), static_cast<uint32_t>(values.size()));
        }
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // A threadable device takes values that are already packed, as the worker path does; any other
    // device resolves the property sheets itself. The local buffer has to outlive the call, so it
    // is declared in this block and not inside the helper.
    if (m_RealDevice->IsThreadable())
    {
        std::vector<uint8_t> buffer;
        GpuProgram* gpuPrograms[kShaderTypeCount];
        const GpuProgramParameters* params[kShaderTypeCount];
        const uint8_t* data[kShaderTypeCount];
        GraphicsHelper::PrepareShaderParameterBuffer(buffer, gpuPrograms, params, data, programs, localProperties,
                                                     globalProperties);
        m_RealDevice->SetShadersThreadable(gpuPrograms, params, data);
    }
    else
        m_RealDevice->SetShadersMainThread(programs, localProperties, globalProperties);
}

// Answers from the shadow of the current context, so while recording it reflects the shaders set
// in the recording. A stage out of range is reported as inactive.
bool GfxDeviceClient::IsShaderActive(ShaderType stage) const
{
    return stage >= 0 && stage < kShaderTypeCount && m_Contexts[m_RecordingDepth]->activeStages[stage];
}

// Destroying is marked as not replayable, because a second run of the list would destroy the same
// object again.
void GfxDeviceClient::DestroySubProgram(Prismel::SubProgram* subProgram)
{
    MarkNotReplayable();
    if (m_Serialize)
        GfxCmd::DestroySubProgram::Write(*m_CommandQueue, subProgram);
    else if (m_RealDevice)
        m_RealDevice->DestroySubProgram(subProgram);
}

// Decides by who owns the real device, not by m_Serialize: an owner destroys the program at once
// even while recording. Otherwise the command goes into the stream behind those that still use the
// program.
void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!m_Threaded || IsRealGfxDeviceThreadOwner())
    {
        if (m_RealDevice)
            m_RealDevice->DestroyGpuProgram(program);
        return;
    }
    GfxCmd::DestroyGpuProgram::Write(*m_CommandQueue, program);
}

void GfxDeviceClient::SetConstantBufferInfo(int nameId, int size)
{
    if (m_Serialize)
        GfxCmd::SetConstantBufferInfo::Write(*m_CommandQueue, nameId, size);
    else if (m_RealDevice)
        m_RealDevice->SetConstantBufferInfo(nameId, size);
}

void GfxDeviceClient::SetTextures(ShaderType stage, int count, const GfxTextureParam* textures)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetTextures(stage, count, textures);
        return;
    }
    // A negative count becomes zero so that the header and the array agree: with -1 the header
    // says 0 and WriteArray writes nothing. The reader takes the count from the header to know how
    // much follows.
    const int safeCount = count > 0 ? count : 0;
    GfxCmd::SetTextures::Write(*m_CommandQueue, GfxCmd::TexturesHeader{stage, safeCount});
    GfxCmd::WriteArray(*m_CommandQueue, textures, static_cast<uint32_t>(safeCount));
}

// ---- Frame ----

GfxDevice::PresentMode GfxDeviceClient::GetPresentMode()
{
    // Threaded, the answer is fixed and the real device is not asked, so no wait for the worker is
    // needed.
    if (m_Threaded)
        return kPresentAfterDraw;
    return m_RealDevice ? m_RealDevice->GetPresentMode() : kPresentAfterDraw;
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize)
    {
        // At most one presented frame runs ahead of this thread.
        if (m_PresentPending)
            m_Worker->WaitForEvent(GfxDeviceWorker::kEventPresented);
        // Cleared after the wait, so the next present asks for a signal again. BeginFrame then has
        // exactly one signal to wait for, and none if nothing was presented since the last one.
        m_PresentPending = false;
        GfxCmd::BeginFrame::Write(*m_CommandQueue);
    }
    else if (m_RealDevice)
        m_RealDevice->BeginFrame();
}

void GfxDeviceClient::EndFrame()
{
    // An EndFrame with no open frame is ignored. HandleInvalidState reads the same flag to find
    // out whether it has to close and reopen a frame.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serialize)
        GfxCmd::EndFrame::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->EndFrame();
}

void GfxDeviceClient::PresentFrame()
{
    PresentFrame(nullptr);
}

void GfxDeviceClient::PresentFrame(const ChannelAssigns* channels)
{
    // Once presented, the back buffer counts as unused, so a later change of targets does not mark
    // it as left with contents.
    MarkUsage(m_BackBufferColor, 0);
    MarkUsage(m_BackBufferDepth, 0);
    if (!m_Serialize)
    {
        if (m_RealDevice == nullptr)
            return;
        if (channels != nullptr)
            m_RealDevice->PresentFrame(channels);
        else
            m_RealDevice->PresentFrame();
        return;
    }
    // Only a present with nothing pending is waited for, by the next BeginFrame.
    const bool signal = !m_PresentPending;
    // Keeps signals and waits paired. The first present finds nothing pending and sends signal 1;
    // a second one before any BeginFrame sends signal 0; the next BeginFrame waits once and clears
    // the flag. Sending a signal every time would leave one over, and a later wait would return
    // too early.
    m_PresentPending = true;
    ++m_PresentCounter;
    GfxCmd::PresentFrame::Write(*m_CommandQueue, GfxCmd::PresentArgs{static_cast<uint8_t>(signal ? 1 : 0),
                                                                     static_cast<uint8_t>(channels != nullptr ? 1 : 0),
                                                                     {0, 0},
                                                                     m_PresentCounter});
    // The record has already said whether channel assignments follow, so the reader knows to take
    // this extra item.
    if (channels != nullptr)
        GfxCmd::WriteArray(*m_CommandQueue, channels, 1);
    SubmitCommands();
}

void GfxDeviceClient::EndGeometryJobFrame()
{
    // Fences not yet put are ended here together. PutGeometryJobFence checks that a fence still
    // exists, so putting one of them after this does nothing.
    m_GeometryJobIDs->DestroyAllIndices();
    if (m_Threaded)
    {
        GfxCmd::EndGeometryJobFrame::Write(*m_CommandQueue);
        SubmitCommands();
    }
    else if (m_RealDevice)
        m_RealDevice->EndGeometryJobFrame();
}

void GfxDeviceClient::SwapDynamicVBOBuffers(uint32_t frame)
{
    // Chunks taken through the client's own buffer (over client buffers) end their frame here
    // too, or its buffers would be taken afresh every frame.
    if (HasDynamicVBO())
        GetDynamicVBO().SwapBuffers(frame & 0xFFFFu);
    // Only the client's own buffer above takes the low 16 bits, where frame 65537 becomes 1; the
    // real device receives the full frame number.
    if (m_Threaded)
    {
        GfxCmd::SwapDynamicVBOBuffers::Write(*m_CommandQueue, frame);
        SubmitCommands();
    }
    else if (m_RealDevice)
        m_RealDevice->SwapDynamicVBOBuffers(frame);
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (m_Serialize)
        GfxCmd::SetStereoTarget::Write(*m_CommandQueue, static_cast<uint32_t>(eye));
    else if (m_RealDevice)
        m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::SetDisplayTarget(uint32_t display)
{
    if (m_Serialize)
    {
        GfxCmd::SetDisplayTarget::Write(*m_CommandQueue, display);
        SubmitCommands();
    }
    else if (m_RealDevice)
        m_RealDevice->SetDisplayTarget(display);
}

// The uploads run where the real device is: on the worker, in stream order with the draws.
void GfxDeviceClient::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB)
{
    if (m_Serialize)
    {
        GfxCmd::AsyncResourceUpload::Write(*m_CommandQueue, timeSliceMs, bufferSizeMB);
        SubmitCommands();
    }
    else if (m_RealDevice)
        m_RealDevice->AsyncResourceUpload(timeSliceMs, bufferSizeMB);
}

// The caller needs the texture uploaded when this returns, so it waits for the worker.
void GfxDeviceClient::SyncAsyncResourceUpload(const AsyncFence& fence, int bufferSizeMB)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SyncAsyncResourceUpload(fence, bufferSizeMB);
        return;
    }
    GfxCmd::SyncAsyncResourceUpload::Write(*m_CommandQueue, fence, bufferSizeMB);
    SubmitCommands();
    WaitForWorker();
}

bool GfxDeviceClient::IsValidState()
{
    // A client with no real device counts as valid. HandleInvalidState therefore returns early in
    // that case and may use m_RealDevice below without a check.
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

// Recovers a lost device in a fixed order: end the geometry jobs, release render textures, close
// the open frame, then let the real device recover while this thread owns it. The frame is
// reopened only after a successful recovery, and the result tells the caller whether rendering can
// go on.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    EndGeometryJobFrame();
    CommonReloadResources(kReloadReleaseRenderTextures);
    // Saved first, because EndFrame clears m_InsideFrame.
    const bool wasInsideFrame = m_InsideFrame;
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool recovered = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInsideFrame && recovered)
        BeginFrame();
    return recovered;
}

void GfxDeviceClient::FinishRendering()
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->FinishRendering();
        return;
    }
    GfxCmd::FinishRendering::Write(*m_CommandQueue);
    SubmitCommands();
    WaitForWorker();
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int stencil)
{
    // A clear gives a surface contents, so the cleared targets get a nonzero mark.
    // SetRenderTargets looks at that mark when the surface is left. Only the parts named in
    // clearFlags are marked: a depth-only clear leaves the color targets as they were.
    if (m_TrackRenderTargetUsage)
    {
        if (clearFlags & kGfxClearColor)
            for (int i = 0; i < GetActiveRenderTargetCount(); ++i)
                MarkUsage(GetActiveRenderColorSurface(i), 1);
        if (clearFlags & kGfxClearDepthStencil)
            MarkUsage(GetActiveRenderDepthSurface(), 1);
    }
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCmd::Clear::Write(
        *m_CommandQueue,
        GfxCmd::ClearArgs{clearFlags, {color.r, color.g, color.b, color.a}, depth, static_cast<uint32_t>(stencil)});
    SubmitCommands();
}

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshot(x, y, width, height, rgba);
    // The worker writes this local through the pointer in the record, so the function has to wait
    // before it returns. Starting at false gives failure as the answer if nothing is written.
    // ReadbackImage works the same way.
    bool result = false;
    GfxCmd::CaptureScreenshot::Write(*m_CommandQueue,
                                     GfxCmd::CaptureScreenshotArgs{x, y, width, height, rgba, &result});
    SubmitCommands();
    WaitForWorker();
    return result;
}

// ---- Statistics ----

void GfxDeviceClient::AddSetPassStat()
{
    // Tests m_Threaded, not m_Serialize, so the count goes through the stream even while this
    // thread owns the device. The two batching counters below do the same.
    if (m_Threaded)
        GfxCmd::AddSetPassStat::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->AddSetPassStat();
}

void GfxDeviceClient::AddBatchingStats(int primitives, int vertices, int calls)
{
    if (m_Threaded)
        GfxCmd::AddBatchingStats::Write(*m_CommandQueue, GfxCmd::StatsI32{primitives, vertices, calls});
    else if (m_RealDevice)
        m_RealDevice->AddBatchingStats(primitives, vertices, calls);
}

void GfxDeviceClient::AddStaticBatchStats(int primitives, int vertices, int calls)
{
    if (m_Threaded)
        GfxCmd::AddStaticBatchStats::Write(*m_CommandQueue, GfxCmd::StatsU32{static_cast<uint32_t>(primitives),
                                                                             static_cast<uint32_t>(vertices),
                                                                             static_cast<uint32_t>(calls)});
    else if (m_RealDevice)
        m_RealDevice->AddStaticBatchStats(primitives, vertices, calls);
}

void GfxDeviceClient::SaveDrawStats()
{
    GfxDevice::SaveDrawStats();
    if (m_Serialize)
        GfxCmd::SaveDrawStats::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->SaveDrawStats();
}

void GfxDeviceClient::RestoreDrawStats()
{
    GfxDevice::RestoreDrawStats();
    if (m_Serialize)
        GfxCmd::RestoreDrawStats::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->RestoreDrawStats();
}

void GfxDeviceClient::ResetFrameStats()
{
    // Clears the client's own copy at once; the real device's counters are reset when the command
    // runs.
    m_Stats = Stats();
    if (m_Serialize)
        GfxCmd::ResetFrameStats::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    MarkUsage(m_BackBufferColor, 0);
    MarkUsage(m_BackBufferDepth, 0);
    // Restarts the measure of how long this thread waited for room in the queue, so the figure
    // covers one frame. The queue is null for a client without threading outside a recording.
    if (m_CommandQueue != nullptr)
        m_CommandQueue->ResetWriteWaitTime();
    if (m_Serialize)
        GfxCmd::BeginFrameStats::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    if (m_Serialize)
        GfxCmd::EndFrameStats::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->EndFrameStats();
}

void GfxDeviceClient::InsertCustomMarker(int eventId)
{
    if (m_Serialize)
        GfxCmd::InsertCustomMarker::Write(*m_CommandQueue, eventId);
    else if (m_RealDevice)
        m_RealDevice->InsertCustomMarker(eventId);
}

// ---- Matrices, viewport, scissor ----

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    CopyMatrix_NEON(matrix.GetPtr(), m_WorldMatrix.GetPtr());
    // Marks only the world bit. GetWorldViewMatrix recomputes when bit 1 or 2 is set, so setting
    // several world matrices in a row costs no multiplication until one is read.
    m_MatrixDirty |= 1;
    if (m_Serialize)
        GfxCmd::SetWorldMatrix::Write(*m_CommandQueue, matrix);
    else if (m_RealDevice)
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    CopyMatrix_NEON(matrix.GetPtr(), m_ViewMatrix.GetPtr());
    // Setting a view also resets the client's world shadow to identity, so callers set the view
    // first and the world after it. The value 3 marks both as changed.
    m_WorldMatrix.SetIdentity();
    m_MatrixDirty |= 3;
    if (m_Serialize)
        GfxCmd::SetViewMatrix::Write(*m_CommandQueue, matrix);
    else if (m_RealDevice)
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    CopyMatrix_NEON(matrix.GetPtr(), m_ProjectionMatrix.GetPtr());
    m_MatrixDirty |= 4;
    if (m_Serialize)
        GfxCmd::SetProjectionMatrix::Write(*m_CommandQueue, matrix);
    else if (m_RealDevice)
        m_RealDevice->SetProjectionMatrix(matrix);
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix()
{
    // Computes view times world only when one of them changed, and keeps the result. Clearing bits
    // 1 and 2 leaves the projection bit alone: a dirty value of 7 becomes 4.
    if (m_MatrixDirty & 3)
    {
        MultiplyMatrices4x4_NEON(&m_ViewMatrix, &m_WorldMatrix, &m_WorldViewMatrix);
        m_MatrixDirty &= ~3u;
    }
    return m_WorldViewMatrix;
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_Serialize)
        GfxCmd::SetViewport::Write(*m_CommandQueue, rect);
    else if (m_RealDevice)
        m_RealDevice->SetViewport(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    // The shadow records that scissoring is on; DisableScissor turns it off but leaves the last
    // rectangle in m_Scissor.
    m_ScissorState = 1;
    if (m_Serialize)
        GfxCmd::SetScissorRect::Write(*m_CommandQueue, rect);
    else if (m_RealDevice)
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (m_Serialize)
        GfxCmd::DisableScissor::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->DisableScissor();
}

// ---- Properties, buffers and draws ----

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    // The sheet's contents are written into the stream, so the caller may change or free the sheet
    // after this returns. The size goes first because the reader needs it to take the bytes.
    const uint32_t size = static_cast<uint32_t>(properties.GetSerializeSize());
    GfxCmd::SetShaderPropertiesCopied::Write(*m_CommandQueue, size);
    if (void* at = m_CommandQueue->ReserveWrite(size))
        properties.SerializeTo(static_cast<uint8_t*>(at));
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetShaderPropertiesShared(properties);
        return;
    }
    // Only the pointer is sent, so the reference taken here keeps the sheet alive until the
    // command has run. It must be taken before the record is written. The caller should not change
    // the sheet meanwhile, since the reader sees the same object.
    properties.AddRef();
    GfxCmd::SetShaderPropertiesShared::Write(*m_CommandQueue, &properties);
}

// Returns a shell at once; with a queued creation its real buffer is filled in later. Commands
// that use the buffer carry the shell and come after this one in the stream, so they find the real
// buffer in place. CreateIndexBuffer differs only in the target.
GfxBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedBuffer* buffer = new ThreadedBuffer(kGfxBufferTargetVertex);
    if (CreatesThroughQueue())
    {
        GfxCmd::CreateVertexBuffer::Write(*m_CommandQueue, buffer);
        SubmitCommands();
    }
    else if (m_RealDevice)
        buffer->realBuffer = m_RealDevice->CreateVertexBuffer();
    return buffer;
}

GfxBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    ThreadedBuffer* buffer = new ThreadedBuffer(kGfxBufferTargetIndex);
    if (CreatesThroughQueue())
    {
        GfxCmd::CreateIndexBuffer::Write(*m_CommandQueue, buffer);
        SubmitCommands();
    }
    else if (m_RealDevice)
        buffer->realBuffer = m_RealDevice->CreateIndexBuffer();
    return buffer;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size,
                                   const void* data, uint32_t flags)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* client = static_cast<ThreadedBuffer*>(buffer);
    // The description is stored on the client object right away, before the worker has handled the
    // update, so that BeginBufferWrite can ask for the buffer size without waiting.
    client->SetDescription(mode, label, size);
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->UpdateBuffer(client->realBuffer, mode, label, size, data, flags);
        return;
    }
    // Null data means the mode, label and size are sent with no contents. The record's last word
    // tells the reader whether a payload follows. Without one nothing is submitted here, and the
    // record goes out with the next submit.
    const bool hasData = data != nullptr;
    GfxCmd::UpdateBuffer::Write(
        *m_CommandQueue, GfxCmd::UpdateBufferArgs{client, static_cast<uint32_t>(mode), static_cast<uint32_t>(label),
                                                  static_cast<uint32_t>(size), flags, hasData ? 1u : 0u});
    if (hasData)
    {
        WriteBufferData(data, static_cast<uint32_t>(size), (flags & 1) != 0);
        SubmitCommands();
    }
}

// Queued, both halves are deleted by the worker, because commands already in the stream may still
// point at the client object. The caller must not use the buffer after this in either mode.
void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* client = static_cast<ThreadedBuffer*>(buffer);
    if (CreatesThroughQueue())
    {
        MarkNotReplayable();
        // The worker deletes the real buffer and then the client object.
        GfxCmd::DeleteBuffer::Write(*m_CommandQueue, client);
        SubmitCommands();
        return;
    }
    // On the direct path no command refers to the buffer any more, so the real buffer and then the
    // shell are deleted here.
    if (m_RealDevice && client->realBuffer)
        m_RealDevice->DeleteBuffer(client->realBuffer);
    delete client;
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    auto* declaration = static_cast<ThreadedVertexDeclaration*>(m_VertexDeclarationCache->GetVertexDecl(channels));
    // The cache gives one object per channel layout, and this flag makes sure its creation is
    // asked for once. It is set when the request is made, not when the real declaration exists, so
    // it does not mean that realDeclaration can be read on this thread.
    if (declaration->created)
        return declaration;
    if (m_Threaded)
    {
        GfxCmd::GetVertexDeclaration::Write(*m_CommandQueue, declaration, channels);
        SubmitCommands();
    }
    else if (m_RealDevice)
        declaration->realDeclaration = m_RealDevice->GetVertexDeclaration(channels);
    declaration->created = true;
    return declaration;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                  const DrawBuffersRange* drawRanges, int drawRangeCount,
                                  VertexDeclaration* vertexDeclaration, const ChannelAssigns& channels)
{
    auto* declaration = static_cast<ThreadedVertexDeclaration*>(vertexDeclaration);
    // Negative counts are treated as zero, both for the copy on the direct path and for the counts
    // written to the stream, which must match the items that follow.
    const int streams = streamCount > 0 ? streamCount : 0;
    const int ranges = drawRangeCount > 0 ? drawRangeCount : 0;
    if (!RecordsDraws())
    {
        if (m_RealDevice == nullptr)
            return;
        // The caller's array holds client buffers, so a copy is made and the real buffers are put
        // into the copy. The caller's array stays unchanged and can be used for the next draw.
        std::vector<VertexStreamSource> real(vertexStreams, vertexStreams + streams);
        for (VertexStreamSource& source : real)
            source.buffer = RealBuffer(source.buffer);
        m_RealDevice->DrawBuffers(RealBuffer(indexBuffer), real.data(), streams, drawRanges, ranges,
                                  declaration ? declaration->realDeclaration : nullptr, channels);
        return;
    }
    // The stream holds this record, then all vertex streams as one item, then all ranges as one
    // item. With 2 streams and 1 range, one item of two StreamSource entries is followed by one
    // item with a single range. An empty array takes no item, and the zero count tells the reader
    // so.
    GfxCmd::DrawBuffers::Write(*m_CommandQueue, GfxCmd::DrawBuffersArgs{static_cast<ThreadedBuffer*>(indexBuffer),
                                                                        streams, ranges, declaration, channels});
    if (streams > 0)
    {
        auto* items = static_cast<uint8_t*>(
            m_CommandQueue->ReserveWrite(static_cast<uint32_t>(sizeof(GfxCmd::StreamSource) * streams)));
        for (int i = 0; items != nullptr && i < streams; ++i)
        {
            const GfxCmd::StreamSource source{static_cast<ThreadedBuffer*>(vertexStreams[i].buffer),
                                              vertexStreams[i].stride};
            // Copied as bytes because the entries are packed and the stream only aligns items to 4
            // bytes, so a pointer inside an entry may not sit at its natural alignment.
            std::memcpy(items + i * sizeof(source), &source, sizeof(source));
        }
    }
    GfxCmd::WriteArray(*m_CommandQueue, drawRanges, static_cast<uint32_t>(ranges));
    SubmitCommands();
}

// Queued, the caller writes into a staging block held by the client object, and EndBufferWrite
// sends it. Offset 0 with size 0 means the whole buffer: for a 4096-byte buffer the block has 4096
// bytes, while offset 64 with size 256 gives 256 bytes and remembers the 64. The buffer has one
// staging block, so each write must be ended before the next begins.
void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    ThreadedBuffer* client = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
        return m_RealDevice ? m_RealDevice->BeginBufferWrite(client->realBuffer, offset, size) : nullptr;
    client->AllocateStaging(offset == 0 && size == 0 ? client->GetBufferSize() : size);
    client->stagingOffset = offset;
    return client->stagingBlock;
}

// Sends what was written to the staging block and frees the block. Without a preceding
// BeginBufferWrite there is no block and nothing happens. A count of zero sends no command but
// still frees the block.
void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* client = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->EndBufferWrite(client->realBuffer, bytesWritten);
        return;
    }
    if (client->stagingBlock == nullptr)
        return;
    // Never more than the staging block holds.
    const size_t bytes = bytesWritten < client->stagingSize ? bytesWritten : client->stagingSize;
    if (bytes != 0)
    {
        GfxCmd::EndBufferWrite::Write(*m_CommandQueue,
                                      GfxCmd::EndBufferWriteArgs{client, static_cast<uint32_t>(client->stagingOffset),
                                                                 static_cast<uint32_t>(bytes)});
        // Passed as not shared, so the bytes go into the stream and the staging block can be freed
        // directly afterwards. Passing only the pointer would leave the reader with freed memory.
        WriteBufferData(client->stagingBlock, static_cast<uint32_t>(bytes), false);
        SubmitCommands();
    }
    client->FreeStaging();
}

// ---- Textures and names ----

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int dataSize, int mipLevel, int x,
                                             int y, int width, int height, TextureFormat format, int colorSpace)
{
    MarkNotReplayable();
    // A threaded client queues uploads even while this thread owns the device; only an unthreaded
    // client that is not recording takes the direct path. The 2D, cube and 3D uploads use the same
    // test.
    if (!m_Threaded && !m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                 colorSpace);
        return;
    }
    // Null data or a negative size becomes a size of 0, so the record never announces bytes that
    // are not there.
    const int size = data != nullptr && dataSize > 0 ? dataSize : 0;
    GfxCmd::UploadTextureSubData2D::Write(*m_CommandQueue,
                                          GfxCmd::UploadTextureSubData2DArgs{texture.m_ID, size, mipLevel, x, y, width,
                                                                             height, static_cast<uint32_t>(format),
                                                                             static_cast<uint32_t>(colorSpace)});
    WriteBufferData(data, static_cast<uint32_t>(size), false);
    SubmitCommands();
}

TextureID GfxDeviceClient::CreateTextureID()
{
    // Asked directly and not through the queue, because the caller needs the id now to name the
    // texture in the commands that follow.
    return m_RealDevice ? m_RealDevice->CreateTextureID() : GfxDevice::CreateTextureID();
}

void GfxDeviceClient::FreeTextureID(TextureID texture)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->FreeTextureID(texture);
        return;
    }
    GfxCmd::FreeTextureID::Write(*m_CommandQueue, texture.m_ID);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->DeleteTexture(texture);
        return;
    }
    GfxCmd::DeleteTexture::Write(*m_CommandQueue, texture.m_ID);
}

bool GfxDeviceClient::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, int dataSize,
                                      int width, int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      TextureColorSpace colorSpace)
{
    MarkNotReplayable();
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice != nullptr &&
               m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                             uploadFlags, colorSpace);
    const int size = data != nullptr && dataSize > 0 ? dataSize : 0;
    GfxCmd::UploadTexture2D::Write(*m_CommandQueue,
                                   GfxCmd::UploadTexture2DArgs{texture.m_ID, static_cast<uint32_t>(dimension), size,
                                                               width, height, static_cast<uint32_t>(format), mipCount,
                                                               uploadFlags, static_cast<uint32_t>(colorSpace)});
    // Copied: the caller may free or change the bytes once this returns.
    WriteBufferData(data, static_cast<uint32_t>(size), false);
    SubmitCommands();
    // Queued, true means that there were bytes to send, not that the upload has succeeded; this
    // thread does not wait to find out. The cube and 3D uploads report in the same way.
    return size > 0;
}

void GfxDeviceClient::SetTextureParams(TextureID texture, TextureDimension dimension, TextureFilterMode filter,
                                       TextureWrapMode wrap, int anisotropy, float mipBias, bool hasMipMap,
                                       TextureColorSpace colorSpace, ShadowSamplingMode shadow)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisotropy, mipBias, hasMipMap, colorSpace,
                                           shadow);
        return;
    }
    GfxCmd::SetTextureParams::Write(
        *m_CommandQueue,
        GfxCmd::SetTextureParamsArgs{texture.m_ID, static_cast<uint32_t>(dimension), static_cast<uint32_t>(filter),
                                     static_cast<uint32_t>(wrap), anisotropy, mipBias, hasMipMap ? 1u : 0u,
                                     static_cast<uint32_t>(colorSpace), static_cast<uint32_t>(shadow)});
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
        return;
    }
    GfxCmd::RegisterNativeTexture::Write(
        *m_CommandQueue,
        GfxCmd::RegisterNativeTextureArgs{texture.m_ID, nativeTexture, static_cast<uint32_t>(dimension), 0});
    SubmitCommands();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->UnregisterNativeTexture(texture);
        return;
    }
    GfxCmd::UnregisterNativeTexture::Write(*m_CommandQueue, texture.m_ID);
    SubmitCommands();
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return 0;
    // Taking ownership waits until the worker has reached that point of the main queue, so uploads
    // and registrations submitted before this call have been handled when the pointer is read.
    AcquireThreadOwnership();
    const intptr_t pointer = m_RealDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return pointer;
}

void GfxDeviceClient::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (data == nullptr)
        return;
    if (!m_Threaded)
    {
        if (m_RealDevice)
            m_RealDevice->ReleaseSharedTextureData(data);
        else
            GfxDevice::ReleaseSharedTextureData(data);
        return;
    }
    // The release travels behind the commands that read the data, so the data is not given up
    // while an earlier upload still needs it. Shared mesh data and async command headers are
    // released the same way.
    GfxCmd::ReleaseSharedTextureData::Write(*m_CommandQueue, data);
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int x, int y, int width, int height, int destX, int destY)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->ReadbackImage(image, x, y, width, height, destX, destY);
    bool result = false;
    GfxCmd::ReadbackImage::Write(*m_CommandQueue,
                                 GfxCmd::ReadbackImageArgs{&image, x, y, width, height, destX, destY, &result});
    SubmitCommands();
    WaitForWorker();
    return result;
}

namespace
{
// Writes the characters after a record that already holds the length. Callers count the
// terminating zero, so the name abc has length 4 and the reader can use the bytes in place as a C
// string.
void WriteName(ThreadedStreamBuffer& queue, const char* name, uint32_t length)
{
    if (void* at = queue.ReserveWrite(length))
        std::memcpy(at, name, length);
}
} // namespace

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    MarkNotReplayable();
    if (name == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetTextureName(texture, name);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(std::strlen(name) + 1);
    GfxCmd::SetTextureName::Write(*m_CommandQueue, texture.m_ID, length);
    WriteName(*m_CommandQueue, name, length);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    MarkNotReplayable();
    if (name == nullptr)
        return;
    ThreadedBuffer* client = static_cast<ThreadedBuffer*>(buffer);
    if (!m_Serialize)
    {
        // The real buffer is looked up only here, on the direct path; the queued record below
        // carries the client buffer.
        if (m_RealDevice)
            m_RealDevice->SetBufferName(RealBuffer(client), name);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(std::strlen(name) + 1);
    GfxCmd::SetBufferName::Write(*m_CommandQueue, client, length);
    WriteName(*m_CommandQueue, name, length);
}

void GfxDeviceClient::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data == nullptr)
        return;
    if (!m_Threaded)
    {
        if (m_RealDevice)
            m_RealDevice->ReleaseSharedMeshData(data);
        else
            GfxDevice::ReleaseSharedMeshData(data);
        return;
    }
    GfxCmd::ReleaseSharedMeshData::Write(*m_CommandQueue, data);
}

void GfxDeviceClient::ReleaseAsyncCommandHeader(const ThreadSharedObject* object)
{
    if (object == nullptr)
        return;
    if (!m_Threaded)
    {
        if (m_RealDevice)
            m_RealDevice->ReleaseAsyncCommandHeader(object);
        else
            GfxDevice::ReleaseAsyncCommandHeader(object);
        return;
    }
    GfxCmd::ReleaseAsyncCommandHeader::Write(*m_CommandQueue, object);
}

// ---- GPU skinning ----

namespace
{
ThreadedGPUSkinPoseBuffer* AsClientPose(GPUSkinPoseBuffer* poseBuffer)
{
    return static_cast<ThreadedGPUSkinPoseBuffer*>(poseBuffer);
}

GPUSkinPoseBuffer* RealPose(GPUSkinPoseBuffer* poseBuffer)
{
    return poseBuffer != nullptr ? AsClientPose(poseBuffer)->realPoseBuffer : nullptr;
}
} // namespace

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // The shell is returned at once, and its real pose buffer is filled in by the queued command.
    // Later update and skinning commands carry the shell and follow it in the stream.
    auto* poseBuffer = new ThreadedGPUSkinPoseBuffer();
    if (!m_Threaded)
    {
        if (m_RealDevice)
            poseBuffer->realPoseBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
        return poseBuffer;
    }
    GfxCmd::CreateGPUSkinPoseBuffer::Write(*m_CommandQueue, poseBuffer);
    SubmitCommands();
    return poseBuffer;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    if (poseBuffer == nullptr)
        return;
    if (!m_Threaded)
    {
        if (m_RealDevice && RealPose(poseBuffer))
            m_RealDevice->DeleteGPUSkinPoseBuffer(RealPose(poseBuffer));
        delete poseBuffer;
        return;
    }
    // The worker deletes both, after the commands that still use it.
    GfxCmd::DeleteGPUSkinPoseBuffer::Write(*m_CommandQueue, AsClientPose(poseBuffer));
    SubmitCommands();
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer, const Matrix4x4f* matrices, int count)
{
    if (poseBuffer == nullptr)
        return;
    // Null matrices or a negative count become 0, so the count on the client object, the count in
    // the record and the number of bytes written agree.
    count = matrices != nullptr ? std::max(count, 0) : 0;
    AsClientPose(poseBuffer)->boneCount = count;
    if (!RecordsDraws())
    {
        if (m_RealDevice)
            m_RealDevice->UpdateSkinPoseBuffer(RealPose(poseBuffer), matrices, count);
        return;
    }
    GfxCmd::UpdateSkinPoseBuffer::Write(*m_CommandQueue, AsClientPose(poseBuffer), count);
    // The matrices are copied, so the caller may reuse the array for the next pose. A Matrix4x4f
    // has 16 floats, so 50 bones take 3200 bytes.
    WriteBufferData(matrices, static_cast<uint32_t>(count) * sizeof(Matrix4x4f), false);
    SubmitCommands();
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* skin, GPUSkinPoseBuffer* poseBuffer,
                                GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelMask,
                                bool last)
{
    if (!RecordsDraws())
    {
        if (m_RealDevice)
        {
            // The source is copied so that its buffer can be replaced by the real one without
            // changing the caller's struct. The queued record keeps the client buffer in it.
            VertexStreamSource real = source;
            real.buffer = RealBuffer(source.buffer);
            m_RealDevice->SkinOnGPU(real, RealBuffer(skin), RealPose(poseBuffer), RealBuffer(destination), vertexCount,
                                    bonesPerVertex, channelMask, last);
        }
        return;
    }
    GfxCmd::SkinOnGPU::Write(*m_CommandQueue, GfxCmd::SkinOnGPUArgs{source,
                                                                    static_cast<ThreadedBuffer*>(skin),
                                                                    AsClientPose(poseBuffer),
                                                                    static_cast<ThreadedBuffer*>(destination),
                                                                    vertexCount,
                                                                    bonesPerVertex,
                                                                    channelMask,
                                                                    static_cast<uint8_t>(last ? 1 : 0),
                                                                    {0, 0, 0}});
    SubmitCommands();
}

// ---- Render surfaces and targets ----

namespace
{
ClientDeviceRenderSurface* AsClient(RenderSurfaceBase* surface)
{
    return static_cast<ClientDeviceRenderSurface*>(surface);
}

ClientDeviceRenderSurface* NewClientSurface(bool color)
{
    auto* surface = new ClientDeviceRenderSurface();
    surface->samples = 1;
    surface->dimension = kTexDim2D;
    surface->colorSurface = color;
    surface->backBuffer = false;
    return surface;
}
} // namespace

// Both kinds of surface use the same client struct, so the argument does not matter.
size_t GfxDeviceClient::RenderSurfaceStructMemorySize(bool) const
{
    return sizeof(ClientDeviceRenderSurface);
}

// The client surface is complete enough to be passed to other calls at once. Its real surface is
// made now on the direct path, or when the command runs.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientDeviceRenderSurface* surface = NewClientSurface(color);
    if (!m_Serialize)
    {
        if (m_RealDevice)
            surface->realSurface = m_RealDevice->AllocRenderSurface(color);
        return surface;
    }
    GfxCmd::AllocRenderSurface::Write(*m_CommandQueue, surface, color ? 1 : 0);
    return surface;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    ClientDeviceRenderSurface* client = AsClient(surface);
    if (!m_Serialize)
    {
        if (m_RealDevice && client->realSurface)
            m_RealDevice->DeallocRenderSurface(client->realSurface);
        delete client;
        return;
    }
    // The worker frees both: the real surface may still be in use by commands before this.
    GfxCmd::DeallocRenderSurface::Write(*m_CommandQueue, client);
}

bool GfxDeviceClient::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, RenderTextureFormat format)
{
    if (!m_Serialize)
        return m_RealDevice == nullptr || CreateRealRenderSurface(*m_RealDevice, *AsClient(surface), true, format);
    // Success at once; a failure shows later in the surface's flags.
    GfxCmd::CreateColorRenderSurfacePlatform::Write(*m_CommandQueue, AsClient(surface), static_cast<uint32_t>(format));
    return true;
}

bool GfxDeviceClient::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format)
{
    if (!m_Serialize)
        return m_RealDevice == nullptr || CreateRealRenderSurface(*m_RealDevice, *AsClient(surface), false, format);
    GfxCmd::CreateDepthRenderSurfacePlatform::Write(*m_CommandQueue, AsClient(surface), static_cast<uint32_t>(format));
    return true;
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // The shadows never answer with a surface that is gone.
    for (RenderSurfaceBase*& color : m_ActiveTargets.color)
        color = color == surface ? nullptr : color;
    // Depth is cleared like the color slots, and at once on this thread, not when the command
    // runs. Code that asks for the active targets right after this call then gets null.
    if (m_ActiveTargets.depth == surface)
        m_ActiveTargets.depth = nullptr;
    if (!m_Serialize)
    {
        if (m_RealDevice && RealSurface(surface))
            m_RealDevice->DestroyRenderSurfacePlatform(RealSurface(surface));
        return;
    }
    GfxCmd::DestroyRenderSurfacePlatform::Write(*m_CommandQueue, AsClient(surface));
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (!destination || !source)
        return;
    // The description only: each client surface keeps its own real surface.
    GfxDevice::CopyRenderSurfaceDesc(destination, source);
    auto* client = AsClient(destination);
    const auto* from = static_cast<const ClientDeviceRenderSurface*>(source);
    if (!m_Serialize)
    {
        // Skipped when either real surface is missing; the client description has been copied
        // above in any case.
        if (m_RealDevice && client->realSurface && from->realSurface)
            m_RealDevice->CopyRenderSurfaceDesc(client->realSurface, from->realSurface);
        return;
    }
    GfxCmd::CopyRenderSurfaceDesc::Write(*m_CommandQueue, client, from);
}

void GfxDeviceClient::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Runs before the base call, which replaces the active targets that are compared here. If
    // surface A was drawn to in slot 0 and the new setup has B there, A goes from 2 to 3; if A
    // stays in slot 0 its mark is unchanged. A surface that moves to another slot also counts as
    // left.
    if (m_TrackRenderTargetUsage)
    {
        // Surfaces used and now left are marked, so that their contents count as finished.
        for (int i = 0; i < GetActiveRenderTargetCount(); ++i)
        {
            RenderSurfaceBase* active = GetActiveRenderColorSurface(i);
            if (UsageOf(active) != 0 && (i >= setup.colorCount || setup.color[i] != active))
                MarkUsage(active, 3);
        }
        RenderSurfaceBase* activeDepth = GetActiveRenderDepthSurface();
        if (UsageOf(activeDepth) != 0 && setup.depth != activeDepth)
            MarkUsage(activeDepth, 3);
    }
    // Updates the active targets that the client answers from. The size check below reads slot 0
    // through them, so it has to come after this.
    GfxDevice::SetRenderTargets(setup);
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    const RenderSurfaceBase* depth = setup.depth;
    // Reports the mismatch but still sets the targets. A back-buffer color surface is left out of
    // the check, and so is a setup without depth.
    if (color && !color->backBuffer && depth && (depth->width != color->width || depth->height != color->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (!m_Serialize)
    {
        // The setup names client surfaces, so the direct path translates it first. The queued
        // record keeps them as they are.
        if (m_RealDevice)
            m_RealDevice->SetRenderTargets(RealRenderTargetSetup(*m_RealDevice, setup));
        return;
    }
    GfxCmd::SetRenderTargets::Write(*m_CommandQueue, setup);
    SubmitCommands();
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ResolveColorSurface(RealSurface(source), RealSurface(destination));
        return;
    }
    GfxCmd::ResolveColorSurface::Write(*m_CommandQueue, AsClient(source), AsClient(destination));
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ResolveDepthIntoTexture(RealSurface(source), RealSurface(destination));
        return;
    }
    GfxCmd::ResolveDepthIntoTexture::Write(*m_CommandQueue,
                                           GfxCmd::SurfacePairArgs{AsClient(source), AsClient(destination)});
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Back to 0 at once, so a later SetRenderTargets does not mark the surface as left with
    // contents.
    AsClient(surface)->usageState = 0;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->DiscardContents(RealSurface(surface));
        return;
    }
    GfxCmd::DiscardContents::Write(*m_CommandQueue, AsClient(surface));
}

void GfxDeviceClient::IgnoreNextUnresolveOnCurrentRenderTarget()
{
    // Usage only: nothing reaches the real device.
    for (int i = 0; i < GetActiveRenderTargetCount(); ++i)
        if (RenderSurfaceBase* color = GetActiveRenderColorSurface(i))
            AsClient(color)->usageState = 0;
    if (RenderSurfaceBase* depth = GetActiveRenderDepthSurface())
        AsClient(depth)->usageState = 0;
}

void GfxDeviceClient::IgnoreNextUnresolveOnRS(RenderSurfaceBase* surface)
{
    // With the mark at 0, SetRenderTargets treats the surface as not used when it is left.
    if (surface != nullptr)
        AsClient(surface)->usageState = 0;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetBackBufferColorDepthSurface(RealSurface(color), RealSurface(depth));
    }
    else
    {
        GfxCmd::SetBackBufferColorDepthSurface::Write(*m_CommandQueue, AsClient(color), AsClient(depth));
        SubmitCommands();
    }
    // The client's own back-buffer surfaces take the descriptions (the real device's already
    // did): the base update, without sending the copies again.
    if (color && m_BackBufferColor)
        GfxDevice::CopyRenderSurfaceDesc(m_BackBufferColor, color);
    if (depth && m_BackBufferDepth)
        GfxDevice::CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
    // Set again after the copies, so that both stay marked as back buffer whatever the source
    // descriptions say. The size check in SetRenderTargets depends on this flag.
    for (RenderSurfaceBase* surface : {m_BackBufferColor, m_BackBufferDepth})
        if (surface)
            surface->backBuffer = true;
}

bool GfxDeviceClient::IsRenderTargetConfigValid(int width, int height, RenderTextureFormat color,
                                                DepthBufferFormat depth)
{
    return m_RealDevice ? m_RealDevice->IsRenderTargetConfigValid(width, height, color, depth)
                        : GfxDevice::IsRenderTargetConfigValid(width, height, color, depth);
}

RenderTextureFormat GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

RenderTextureFormat GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags, uint32_t keepMask)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetSurfaceFlags(RealSurface(surface), flags, keepMask);
        return;
    }
    GfxCmd::SetSurfaceFlags::Write(*m_CommandQueue, GfxCmd::SetSurfaceFlagsArgs{AsClient(surface), flags, keepMask});
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int x, int y, int width,
                                            int height)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->GrabIntoRenderTexture(RealSurface(color), RealSurface(depth), x, y, width, height);
        return;
    }
    GfxCmd::GrabIntoRenderTexture::Write(
        *m_CommandQueue, GfxCmd::GrabIntoRenderTextureArgs{AsClient(color), AsClient(depth), x, y, width, height});
    SubmitCommands();
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    MarkNotReplayable();
    if (name == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetRenderSurfaceName(RealSurface(surface), name);
        return;
    }
    const uint32_t length = static_cast<uint32_t>(std::strlen(name) + 1);
    GfxCmd::SetRenderSurfaceName::Write(*m_CommandQueue, AsClient(surface), length);
    WriteName(*m_CommandQueue, name, length);
}

// ---- CPU fences and thread ownership ----

uint32_t GfxDeviceClient::InsertCPUFence()
{
    // Returns a number for this point in the stream. The numbers are counted on this side, one per
    // fence command written, so the counter must go up with every such command and at no other
    // time. Without threading there is nothing to wait for, and 0 is returned.
    if (!m_Threaded)
        return 0;
    GfxCmd::InsertCPUFence::Write(*m_CommandQueue);
    SubmitCommands();
    return ++m_CurrentCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    // The number that the next InsertCPUFence will return, given out before the fence exists. With
    // the current fence at 7 this is 8; waiting on 8 is valid only once that fence has been
    // inserted.
    return m_Threaded ? m_CurrentCPUFence + 1 : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_Threaded)
        return;
    // The signed difference keeps the order right when the counter wraps. With the current fence
    // at 2, fence 0xFFFFFFFF gives -3 and counts as older, so it is waited for. Fence 3 gives 1:
    // it was not inserted yet, and waiting could block for good, so it is an error.
    if (static_cast<int32_t>(fence - m_CurrentCPUFence) < 1)
    {
        m_Worker->WaitOnCPUFence(fence);
        return;
    }
    ErrorString("CPU fence is invalid or very old!");
}

// Lets this thread call the real device directly. Calls may nest, and only the first does any
// work. The order is strict: the worker gives the device up and signals, then the device is taken
// on this thread, and only then is serializing switched off. Each call needs a matching
// ReleaseThreadOwnership.
void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_Threaded || ++m_ThreadOwnershipCount != 1)
        return;
    // Through the main queue also while recording: the worker must give the device up now.
    GfxCmd::AcquireThreadOwnership::Write(*m_MainQueue);
    m_MainQueue->WriteSubmitData();
    if (!(m_Flags & kGfxCreateSecondaryClient))
        WaitForWorker();
    if (m_RealDevice)
        m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // During a recording calls must still be written to the list, so serializing stays on.
    // EndRecording works the value out again when the recording closes.
    m_Serialize = m_RecordingDepth != 0;
}

// Undoes AcquireThreadOwnership in reverse: this thread lets the device go before the worker is
// told to take it, so that both never hold it together. With a count of 2 it only drops to 1 and
// nothing else happens. A release with no matching acquire is ignored.
void GfxDeviceClient::ReleaseThreadOwnership()
{
    if (!m_Threaded || m_ThreadOwnershipCount <= 0 || --m_ThreadOwnershipCount != 0)
        return;
    if (m_RealDevice)
        m_RealDevice->ReleaseThreadOwnership();
    // Switched on before the worker takes the device back, so calls made after this go through the
    // stream again.
    m_Serialize = true;
    GfxCmd::ReleaseThreadOwnership::Write(*m_MainQueue);
    m_MainQueue->WriteSubmitData();
    if (!(m_Flags & kGfxCreateSecondaryClient))
        WaitForWorker();
}

// ---- Geometry jobs ----

namespace
{
// Returns a copy in which client buffers are replaced by real ones, leaving the caller's array
// untouched. It is for the direct path only, where the real buffers already exist. With a count of
// 0 the result is empty.
std::vector<GeometryJobInstruction> WithRealBuffers(const GeometryJobInstruction* instructions, uint32_t count)
{
    std::vector<GeometryJobInstruction> real(instructions, instructions + count);
    for (GeometryJobInstruction& instruction : real)
    {
        instruction.vertexBuffer = RealBuffer(instruction.vertexBuffer);
        instruction.indexBuffer = RealBuffer(instruction.indexBuffer);
    }
    return real;
}
} // namespace

void GfxDeviceClient::ScheduleGeometryJobsInternal(GeometryJobFunc* function,
                                                   const GeometryJobInstruction* instructions, uint32_t count)
{
    // Null instructions force the count to 0, so the record never promises an array that is not
    // written.
    if (instructions == nullptr)
        count = 0;
    if (!RecordsDraws())
    {
        if (m_RealDevice)
            m_RealDevice->ScheduleGeometryJobsInternal(function, WithRealBuffers(instructions, count).data(), count);
        return;
    }
    GfxCmd::ScheduleGeometryJobs::Write(*m_CommandQueue, function, count);
    GfxCmd::WriteArray(*m_CommandQueue, instructions, count);
    SubmitCommands();
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobsInternal(GeometryJobFunc* function,
                                                             const GeometryJobInstruction* instructions, uint32_t count,
                                                             GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk)
{
    if (instructions == nullptr)
        count = 0;
    if (!RecordsDraws())
    {
        if (m_RealDevice)
            m_RealDevice->ScheduleDynamicVBOGeometryJobsInternal(function, WithRealBuffers(instructions, count).data(),
                                                                 count, primitive, chunk);
        return;
    }
    // The handle is this device's, made now, so the caller can draw the chunk before the
    // worker has run the jobs that fill it.
    DynamicVBOChunkHandle handle = GetDynamicVBO().AllocateHandle();
    // The same handle goes to the caller and into the record, so that a later draw of the chunk
    // and the jobs that fill it name the same thing.
    if (chunk != nullptr)
        *chunk = handle;
    GfxCmd::ScheduleDynamicVBOGeometryJobs::Write(
        *m_CommandQueue, GfxCmd::ScheduleDynamicVBOJobsArgs{function, count, static_cast<uint32_t>(primitive), handle});
    GfxCmd::WriteArray(*m_CommandQueue, instructions, count);
    SubmitCommands();
}

void GfxDeviceClient::PutGeometryJobFence(GeometryJobFence fence)
{
    // The fences are this device's: the real device knows only the task slots.
    if (fence == 0 || !m_GeometryJobIDs->Exists(UniqueSmallID(fence)))
        return;
    // Destroyed before the slot is passed on, so putting the same fence twice does nothing the
    // second time.
    m_GeometryJobIDs->DestroyID(UniqueSmallID(fence));
    // The low 24 bits are the slot; the rest only tells fences apart on this side. Fence
    // 0x05000012 gives slot 0x12.
    const uint32_t slot = fence & 0xFFFFFFu;
    if (RecordsDraws())
        GfxCmd::PutGeometryJobFence::Write(*m_CommandQueue, slot);
    else if (m_RealDevice)
        m_RealDevice->PutGeometryJobSlot(slot);
}

// ---- Immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateVertex(x, y, z);
        return;
    }
    GfxCmd::ImmediateVertex::Write(*m_CommandQueue, GfxCmd::Float3{x, y, z});
    // Normals, colors and texture coordinates are written without a submit of their own. They
    // precede their vertex in the stream and become visible together with it here.
    SubmitCommands();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateNormal(x, y, z);
        return;
    }
    GfxCmd::ImmediateNormal::Write(*m_CommandQueue, GfxCmd::Float3{x, y, z});
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateColor(r, g, b, a);
        return;
    }
    GfxCmd::ImmediateColor::Write(*m_CommandQueue, GfxCmd::Float4{r, g, b, a});
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateTexCoordAll(x, y, z);
        return;
    }
    GfxCmd::ImmediateTexCoordAll::Write(*m_CommandQueue, GfxCmd::Float3{x, y, z});
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateTexCoord(unit, x, y, z);
        return;
    }
    GfxCmd::ImmediateTexCoord::Write(*m_CommandQueue, GfxCmd::ImmediateTexCoordArgs{unit, x, y, z});
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateBegin(type, channels);
        return;
    }
    // The second field tells the reader whether a ChannelAssigns item follows, so null channels
    // need no placeholder in the stream.
    GfxCmd::ImmediateBegin::Write(
        *m_CommandQueue, GfxCmd::ImmediateBeginArgs{static_cast<uint32_t>(type), channels != nullptr ? 1u : 0u});
    if (channels != nullptr)
        GfxCmd::WriteArray(*m_CommandQueue, channels, 1);
    SubmitCommands();
}

void GfxDeviceClient::ImmediateEnd()
{
    // Marks the active targets as drawn to, in both modes, before the draw is sent or made.
    BeforeDrawCall();
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ImmediateEnd();
        return;
    }
    GfxCmd::ImmediateEnd::Write(*m_CommandQueue);
    SubmitCommands();
}

// ---- Dynamic batching ----

void GfxDeviceClient::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t availableChannels, uint32_t stride,
                                           VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                           GfxPrimitiveType primitive)
{
    // The direct path may read the real declaration; the queued record carries the client one.
    // Nothing is submitted here, and the first mesh of the batch sends this record along with its
    // own.
    auto* client = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (!RecordsDraws())
    {
        if (m_RealDevice)
            m_RealDevice->BeginDynamicBatching(channels, availableChannels, stride,
                                               client ? client->realDeclaration : nullptr, vertexCount, indexCount,
                                               primitive);
        return;
    }
    GfxCmd::BeginDynamicBatching::Write(
        *m_CommandQueue, GfxCmd::BeginDynamicBatchingArgs{channels, availableChannels, stride, client, vertexCount,
                                                          indexCount, static_cast<uint32_t>(primitive)});
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertexData,
                                       uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                       uint32_t indexCount, uint32_t transformFlags)
{
    if (!RecordsDraws())
    {
        if (m_RealDevice)
            m_RealDevice->DynamicBatchMesh(matrix, vertexData, firstVertex, vertexCount, indices, indexCount,
                                           transformFlags);
        return;
    }
    // The index pointer goes into the record, not the indices. The caller has to keep that memory
    // alive and unchanged until the worker has handled the command.
    GfxCmd::DynamicBatchMesh::Write(*m_CommandQueue,
                                    GfxCmd::DynamicBatchMeshArgs{matrix, vertexData, firstVertex, vertexCount, indices,
                                                                 indexCount, transformFlags});
    SubmitCommands();
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (!RecordsDraws())
    {
        if (m_RealDevice)
            m_RealDevice->EndDynamicBatching(transformType);
        return;
    }
    GfxCmd::EndDynamicBatching::Write(*m_CommandQueue, static_cast<uint32_t>(transformType));
    SubmitCommands();
}

// ---- Draws without vertex data, plug-in callbacks, wireframe, cube uploads ----

void GfxDeviceClient::DrawNullGeometry(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->DrawNullGeometry(topology, vertexCount, instanceCount);
        return;
    }
    // Not submitted here; the draw becomes visible to the worker with the next call that submits.
    GfxCmd::DrawNullGeometry::Write(*m_CommandQueue, static_cast<uint32_t>(topology), vertexCount, instanceCount);
}

void GfxDeviceClient::DrawNullGeometryIndirect(GfxPrimitiveType topology, ComputeBufferID bufferHandle,
                                               uint32_t bufferOffset)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->DrawNullGeometryIndirect(topology, bufferHandle, bufferOffset);
        return;
    }
    GfxCmd::DrawNullGeometryIndirect::Write(*m_CommandQueue, static_cast<uint32_t>(topology), bufferHandle.m_ID,
                                            bufferOffset);
}

void GfxDeviceClient::InsertCustomMarkerCallback(void (*callback)(int), int eventId)
{
    // Threaded, the callback runs on the worker's thread, with the device between the plug-in
    // brackets there.
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->InsertCustomMarkerCallback(callback, eventId);
        return;
    }
    GfxCmd::InsertCustomMarkerCallback::Write(*m_CommandQueue, callback, eventId);
}

void GfxDeviceClient::SetWireframe(bool wireframe)
{
    m_Wireframe = wireframe;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetWireframe(wireframe);
        return;
    }
    GfxCmd::SetWireframe::Write(*m_CommandQueue, wireframe ? 1u : 0u);
}

bool GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, int dataSize, int faceDataSize,
                                        int size, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                        TextureColorSpace colorSpace)
{
    MarkNotReplayable();
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size,
                                                                          format, mipCount, uploadFlags, colorSpace);
    const int bytes = data != nullptr && dataSize > 0 ? dataSize : 0;
    GfxCmd::UploadTextureCube::Write(*m_CommandQueue,
                                     GfxCmd::UploadTextureCubeArgs{texture.m_ID, bytes, faceDataSize, size,
                                                                   static_cast<uint32_t>(format), mipCount, uploadFlags,
                                                                   static_cast<uint32_t>(colorSpace)});
    // Copied, as the 2D upload: the caller may free or change the bytes once this returns.
    WriteBufferData(data, static_cast<uint32_t>(bytes), false);
    SubmitCommands();
    return bytes > 0;
}

// ---- Contexts, statistics, draw brackets ----

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetActiveContext(context);
        return;
    }
    // Waits for the worker, so the new context is in place when this returns.
    GfxCmd::SetActiveContext::Write(*m_CommandQueue, context);
    SubmitCommands();
    WaitForWorker();
}

void GfxDeviceClient::SynchronizeStats()
{
    if (!m_Threaded)
    {
        if (m_RealDevice)
            m_Stats = m_RealDevice->GetStats();
        return;
    }
    // Takes the figures the worker stored last and only then asks for new ones. Threaded, the
    // statistics seen here are therefore behind the commands being written, but this thread does
    // not wait for them.
    if (m_Worker != nullptr)
        m_Worker->GetLastFrameStats(m_Stats);
    GfxCmd::SynchronizeStats::Write(*m_CommandQueue);
}

// Gives the active targets mark 2, which SetRenderTargets later turns into 3 when they are left.
// With tracking switched off no mark changes.
void GfxDeviceClient::BeforeDrawCall()
{
    if (!m_TrackRenderTargetUsage)
        return;
    for (int i = 0; i < GetActiveRenderTargetCount(); ++i)
        MarkUsage(GetActiveRenderColorSurface(i), 2);
    MarkUsage(GetActiveRenderDepthSurface(), 2);
}

// ---- Compute ----

GfxComputeDevice* GfxDeviceClient::GetComputeDevice()
{
    // The real device is asked once and a null answer is remembered too, so a device without
    // compute is not asked on every call. While there is no real device the question stays open.
    // The call is made under ownership because it runs on this thread.
    if (!m_ComputeDeviceAsked && m_RealDevice != nullptr)
    {
        m_ComputeDeviceAsked = true;
        AcquireThreadOwnership();
        GfxComputeDevice* real = m_RealDevice->GetComputeDevice();
        ReleaseThreadOwnership();
        if (real != nullptr)
            m_ComputeDevice = std::make_unique<ThreadedComputeDevice>(*this, *real);
    }
    return m_ComputeDevice.get();
}

void GfxDeviceClient::SetComputeBuffer(ComputeBufferID buffer, int binding, int counterBinding, int counterOffset)
{
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetComputeBuffer(buffer, binding, counterBinding, counterOffset);
        return;
    }
    GfxCmd::SetComputeBuffer::Write(*m_CommandQueue, buffer.m_ID, binding, counterBinding, counterOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Kept on this side so that HasActiveRandomWriteTarget can answer without the worker. It is
    // set by texture and buffer targets alike, and only ClearRandomWriteTargets resets it.
    m_RandomWriteTargetActive = true;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetRandomWriteTargetTexture(index, texture);
        return;
    }
    GfxCmd::SetRandomWriteTargetTexture::Write(*m_CommandQueue, index, texture.m_ID);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_RandomWriteTargetActive = true;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
        return;
    }
    GfxCmd::SetRandomWriteTargetBuffer::Write(*m_CommandQueue, index, buffer.m_ID);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_RandomWriteTargetActive = false;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->ClearRandomWriteTargets();
        return;
    }
    GfxCmd::ClearRandomWriteTargets::Write(*m_CommandQueue);
}

bool GfxDeviceClient::HasActiveRandomWriteTarget() const
{
    // Random writes into targets come with compute in the OpenGL ES family.
    return m_RandomWriteTargetActive && GetGraphicsCaps().hasComputeShaders;
}

// ---- Frames, barriers, culling, depth bias, VR frames, names, 3D and sparse textures ----

void GfxDeviceClient::SetMaxBufferedFrames(int frames)
{
    GfxDevice::SetMaxBufferedFrames(frames);
    if (m_Serialize)
        GfxCmd::SetMaxBufferedFrames::Write(*m_CommandQueue, frames);
    else if (m_RealDevice)
        m_RealDevice->SetMaxBufferedFrames(frames);
}

void GfxDeviceClient::RenderTargetBarrier()
{
    if (m_Serialize)
        GfxCmd::RenderTargetBarrier::Write(*m_CommandQueue);
    else if (m_RealDevice)
        m_RealDevice->RenderTargetBarrier();
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    GfxDevice::SetUserBackfaceMode(enable);
    if (m_Serialize)
        GfxCmd::SetUserBackfaceMode::Write(*m_CommandQueue, enable ? 1u : 0u);
    else if (m_RealDevice)
        m_RealDevice->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetForceCullMode(CullMode cullMode)
{
    if (m_Serialize)
        GfxCmd::SetForceCullMode::Write(*m_CommandQueue, static_cast<int32_t>(cullMode));
    else if (m_RealDevice)
        m_RealDevice->SetForceCullMode(cullMode);
}

void GfxDeviceClient::SetBackfaceMode(bool backface)
{
    // Sent as GfxCmdB8, with the flag in the first byte, unlike the other switches here, which
    // send a full 32-bit 0 or 1. The reader must use the same type.
    if (m_Serialize)
        GfxCmd::SetBackfaceMode::Write(*m_CommandQueue, GfxCmdB8{backface});
    else if (m_RealDevice)
        m_RealDevice->SetBackfaceMode(backface);
}

void GfxDeviceClient::SetGlobalDepthBias(float factor, float units)
{
    if (m_Serialize)
        GfxCmd::SetGlobalDepthBias::Write(*m_CommandQueue, factor, units);
    else if (m_RealDevice)
        m_RealDevice->SetGlobalDepthBias(factor, units);
}

void GfxDeviceClient::BeginFrameVR(uint32_t frame)
{
    if (m_Serialize)
        GfxCmd::BeginFrameVR::Write(*m_CommandQueue, frame);
    else if (m_RealDevice)
        m_RealDevice->BeginFrameVR(frame);
}

void GfxDeviceClient::EndFrameVR(uint32_t frame)
{
    if (m_Serialize)
        GfxCmd::EndFrameVR::Write(*m_CommandQueue, frame);
    else if (m_RealDevice)
        m_RealDevice->EndFrameVR(frame);
}

void GfxDeviceClient::EndEyeVR(uint32_t eye)
{
    if (m_Serialize)
        GfxCmd::EndEyeVR::Write(*m_CommandQueue, eye);
    else if (m_RealDevice)
        m_RealDevice->EndEyeVR(eye);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    MarkNotReplayable();
    if (name == nullptr)
        return;
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->SetGpuProgramName(program, name);
        return;
    }
    // The terminating zero is counted, and the length in the record must equal the bytes that
    // WriteName adds next.
    const uint32_t length = static_cast<uint32_t>(std::strlen(name) + 1);
    GfxCmd::SetGpuProgramName::Write(*m_CommandQueue, program, length);
    WriteName(*m_CommandQueue, name, length);
}

bool GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height,
                                      int depth, TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    MarkNotReplayable();
    if (!m_Threaded && !m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth,
                                                                        format, mipCount, uploadFlags);
    const int bytes = data != nullptr && dataSize > 0 ? dataSize : 0;
    GfxCmd::UploadTexture3D::Write(*m_CommandQueue,
                                   GfxCmd::UploadTexture3DArgs{texture.m_ID, bytes, width, height, depth,
                                                               static_cast<uint32_t>(format), mipCount, uploadFlags});
    WriteBufferData(data, static_cast<uint32_t>(bytes), false);
    SubmitCommands();
    return bytes > 0;
}

GfxDevice::SparseTileSize GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height,
                                                               TextureFormat format, int mipCount,
                                                               TextureColorSpace colorSpace)
{
    MarkNotReplayable();
    if (!m_Serialize)
        return m_RealDevice ? m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace)
                            : SparseTileSize();
    // The worker writes the tile size here through the pointer in the record, so the function
    // waits before reading it. If nothing is written, the caller gets a tile of 1 by 1.
    int32_t tileSize[2] = {1, 1};
    GfxCmd::CreateSparseTexture::Write(
        *m_CommandQueue, GfxCmd::CreateSparseTextureArgs{texture.m_ID, width, height, static_cast<uint32_t>(format),
                                                         mipCount, static_cast<uint32_t>(colorSpace), tileSize});
    SubmitCommands();
    WaitForWorker();
    SparseTileSize info;
    info.width = tileSize[0];
    info.height = tileSize[1];
    return info;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mipLevel,
                                              const uint8_t* data, int dataSize, int rowBytes)
{
    MarkNotReplayable();
    if (!m_Serialize)
    {
        if (m_RealDevice)
            m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mipLevel, data, dataSize, rowBytes);
        return;
    }
    const int bytes = data != nullptr && dataSize > 0 ? dataSize : 0;
    GfxCmd::UploadSparseTextureTile::Write(
        *m_CommandQueue, GfxCmd::UploadSparseTextureTileArgs{texture.m_ID, tileX, tileY, mipLevel, bytes, rowBytes});
    // With no data the record is still written with a size of 0 and no payload follows. It is not
    // submitted here and goes out with the next submit.
    if (bytes == 0)
        return;
    WriteBufferData(data, static_cast<uint32_t>(bytes), false);
    SubmitCommands();
}
