/*
 * Supplies the shared part of a graphics device: it interns state objects, hands out IDs, tracks
 * live buffers and bound render targets, and keeps statistics. The dynamic VBO, immediate-mode
 * helper, batch state and default vertex buffers are made on first use, so a getter may allocate.
 * Dynamic batching has a fixed order: the begin call reserves a chunk, mesh calls append
 * transformed vertices and indices, and the end call draws the result. Two process-wide pointers
 * name the current and the real device; neither owns its device, and the destructor clears
 * whichever still points at the object being destroyed.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GPUSkinPoseBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/GenericDynamicVBO.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Plugins.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/SubProgram.h"
#include "Runtime/Threads/HostClock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ThreadSharedObject.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pthread.h>
#include <set>
#include <vector>

namespace
{
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
// Goes up when a device is destroyed, not when the current pointer is switched, so a holder can
// compare a remembered value to learn that a device has died since.
std::atomic<uint32_t> s_GfxDeviceGeneration{0};
} // namespace

// A named namespace: the state objects, declared in the header, hold sets of these.
namespace GfxDeviceStateDetail
{
// Orders state objects by the bytes of their description.
template<typename T>
struct SourceStateLess
{
    bool operator()(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) const
    {
        // The raw bytes are the key, so the description must be plain data with no pointers to
        // compare by content, and any padding counts as part of it.
        return std::memcmp(&a->sourceState, &b->sourceState, sizeof(a->sourceState)) < 0;
    }
};

// Owns its elements through unique_ptr, so a state's address stays the same while the set grows
// and callers may keep the raw pointer.
template<typename T>
using StateSet = std::set<std::unique_ptr<T>, SourceStateLess<T>>;

// Returns one shared object per distinct description: a second request with the same bytes gets
// the pointer from the first. The result belongs to the set and must not be deleted by the caller.
template<typename T, typename Desc>
const T* InternState(StateSet<T>& set, const Desc& desc)
{
    // The comparator works on owning pointers, so even a lookup needs a full candidate object.
    // When a match exists the candidate is freed on return.
    auto candidate = std::make_unique<T>();
    candidate->sourceState = desc;
    auto found = set.find(candidate);
    if (found != set.end())
        return found->get();
    // The raw pointer has to be taken before the move, which leaves the candidate empty.
    const T* result = candidate.get();
    set.insert(std::move(candidate));
    return result;
}
} // namespace GfxDeviceStateDetail

// The state objects of devices that keep no translation of their own.
struct DeviceStateObjects
{
    GfxDeviceStateDetail::StateSet<DeviceBlendState> blend;
    GfxDeviceStateDetail::StateSet<DeviceDepthState> depth;
    GfxDeviceStateDetail::StateSet<DeviceStencilState> stencil;
    GfxDeviceStateDetail::StateSet<DeviceRasterState> raster;
};

// Only the helpers needed from the start are built here. The ID generator and the job table are
// separate objects that PutGeometryJobFence and EndGeometryJobFrame must keep in step.
GfxDevice::GfxDevice(GfxDeviceRenderer renderer)
    : m_Renderer(renderer), m_BuiltinParamValues(std::make_unique<BuiltinShaderParamValues>()),
      m_GeometryJobIDs(std::make_unique<UniqueIDGenerator>(kMemGfxDevice)),
      m_GeometryJobs(std::make_unique<GeometryJobTasks>()), m_StateObjects(std::make_unique<DeviceStateObjects>())
{
}

// The returned state lives as long as this device's state sets do, so it must not be used after
// the device is gone. The depth, stencil and raster versions follow the same rule.
const DeviceBlendState* GfxDevice::CreateBlendState(const GfxBlendState& state)
{
    return GfxDeviceStateDetail::InternState(m_StateObjects->blend, state);
}

const DeviceDepthState* GfxDevice::CreateDepthState(const GfxDepthState& state)
{
    return GfxDeviceStateDetail::InternState(m_StateObjects->depth, state);
}

const DeviceStencilState* GfxDevice::CreateStencilState(const GfxStencilState& state)
{
    return GfxDeviceStateDetail::InternState(m_StateObjects->stencil, state);
}

const DeviceRasterState* GfxDevice::CreateRasterState(const GfxRasterState& state)
{
    return GfxDeviceStateDetail::InternState(m_StateObjects->raster, state);
}

// The derived part is already gone when this body runs, so any virtual call made from here reaches
// this class's version. A derived device must release what needs its own overrides in its own
// destructor.
GfxDevice::~GfxDevice()
{
    // Jobs still in flight write into buffers that die with the device.
    PutAllGeometryJobFences();
    DeleteDynamicVBO();
    // Deletes through DeleteBuffer, which still needs the live-buffer lists, so this belongs in
    // the body, before the members are destroyed.
    ReleaseDefaultVertexBuffers();
    // DestroyRenderSurface refuses back buffer surfaces, so these two descriptions are freed here.
    // Either may be null if it was never set.
    delete m_BackBufferColor;
    delete m_BackBufferDepth;
    // Objects that outlive the device (textures freeing their IDs) must not reach it.
    if (s_GfxDevice == this)
        s_GfxDevice = nullptr;
    if (s_RealGfxDevice == this)
        s_RealGfxDevice = nullptr;
    // Relaxed order is enough for a bare counter, but it publishes no other data: a thread that
    // sees the new value can't conclude anything about other memory from it.
    s_GfxDeviceGeneration.fetch_add(1, std::memory_order_relaxed);
}

void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* poseBuffer)
{
    delete poseBuffer;
}

// The counter is shared by all devices, so an ID stays unique across a device swap. The increment
// comes first: the first ID is 1, and 0 does not appear unless the 32-bit counter wraps.
TextureID GfxDevice::NextTextureID()
{
    static std::atomic<uint32_t> s_Next{0};
    return TextureID(++s_Next);
}

TextureID GfxDevice::CreateTextureID()
{
    return NextTextureID();
}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension)
{
    TextureIdMap::UpdateTexture(texture, nativeTexture);
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureIdMap::RemoveTexture(texture);
}

// Drops one reference rather than deleting, so the data may live on with other holders. Null is
// accepted.
void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data)
{
    if (data)
        data->Release();
}

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    if (data)
        data->Release();
}

// Counts separately from textures, so a texture and a compute buffer can both carry the number 7.
// Numbering starts at 1 here too.
ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    static std::atomic<uint32_t> s_Next{0};
    return ComputeBufferID(++s_Next);
}

namespace
{
// Hooks filled in through the setters below, which lets the device trigger reloads without
// depending on the code that owns the textures. Null means nothing is registered.
void (*s_ReloadAllTextures)() = nullptr;
void (*s_ReleaseAllRenderTextures)() = nullptr;
} // namespace

void GfxDevice::SetReloadAllTexturesFunction(void (*reload)())
{
    s_ReloadAllTextures = reload;
}

void GfxDevice::SetReleaseAllRenderTexturesFunction(void (*release)())
{
    s_ReleaseAllRenderTextures = release;
}

// The flags are independent and several may be set at once; textures are reloaded before render
// textures are released. A flag whose hook is not registered is skipped silently, while the shader
// flag just logs an error.
void GfxDevice::CommonReloadResources(unsigned flags)
{
    if ((flags & kReloadTextures) && s_ReloadAllTextures)
        s_ReloadAllTextures();
    if (flags & kReloadShaders)
        ErrorString("Cannot reload shaders on this platform");
    if ((flags & kReloadReleaseRenderTextures) && s_ReleaseAllRenderTextures)
        s_ReleaseAllRenderTextures();
}

// The reference stays good until DeleteDynamicVBO or ResetDynamicResources runs; after that the
// next call builds a fresh object. Fetch it again instead of storing it.
DynamicVBO& GfxDevice::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = CreateDynamicVBO();
    return *m_DynamicVBO;
}

void GfxDevice::DeleteDynamicVBO()
{
    m_DynamicVBO.reset();
}

std::unique_ptr<DynamicVBO> GfxDevice::CreateDynamicVBO()
{
    return std::make_unique<GenericDynamicVBO>(*this, kGfxBufferModeDynamic, 0, 0);
}

// Goes through the getter, so swapping also creates the dynamic VBO if nothing has used it yet.
// The mask makes the frame number wrap: frame 65537 is passed on as 1.
void GfxDevice::SwapDynamicVBOBuffers(uint32_t frame)
{
    // Chunk tables are chosen by the low bits of the frame; 16 bits are plenty.
    GetDynamicVBO().SwapBuffers(frame & 0xFFFFu);
}

// Returns a shared buffer of constant data holding at least vertexCount vertices, with two 32-bit
// words per vertex. It grows on demand and never shrinks until released. An unknown kind or an
// oversized count gives null, which callers must handle.
GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int kind, uint32_t vertexCount)
{
    // The upper bound also keeps the doubling below finite: count can reach exactly 1 << 30,
    // whereas a larger request could shift it past 32 bits to zero and loop forever.
    if (kind < 0 || kind > 1 || vertexCount > (1u << 30))
        return nullptr;
    if (m_DefaultVertexBuffers[kind] && m_DefaultVertexCounts[kind] >= vertexCount)
        return m_DefaultVertexBuffers[kind];
    // Rounds up to a power of two so that slowly rising requests don't rebuild the buffer each
    // time. A request for 5 gives 8 vertices, 16 words and 64 bytes; a first request for 0 still
    // gives one vertex.
    uint32_t count = 1;
    while (count < vertexCount)
        count <<= 1;
    const uint32_t pattern[2][2] = {{0xFFFFFFFFu, 0u}, {0x00FF0000u, 0x000000FFu}};
    std::vector<uint32_t> words(static_cast<size_t>(count) * 2);
    // Even positions take the first word of the pair and odd positions the second, so every vertex
    // holds the same two words.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = pattern[kind][i & 1];
    // Growing refills the existing buffer object, so pointers returned earlier still name the
    // right buffer.
    if (!m_DefaultVertexBuffers[kind])
        m_DefaultVertexBuffers[kind] = CreateVertexBuffer();
    UpdateBuffer(m_DefaultVertexBuffers[kind], kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                 words.size() * sizeof(uint32_t), words.data(), 0);
    m_DefaultVertexCounts[kind] = count;
    return m_DefaultVertexBuffers[kind];
}

// Resetting pointer and count together lets GetDefaultVertexBuffer start again afterwards. The
// immediate-mode helper goes too and is rebuilt by GetImmediate, so calling this between
// ImmediateBegin and ImmediateEnd loses the shape in progress.
void GfxDevice::ReleaseDefaultVertexBuffers()
{
    m_Imm.reset();
    for (int kind = 0; kind < 2; ++kind)
    {
        if (m_DefaultVertexBuffers[kind])
            DeleteBuffer(m_DefaultVertexBuffers[kind]);
        m_DefaultVertexBuffers[kind] = nullptr;
        m_DefaultVertexCounts[kind] = 0;
    }
}

void GfxDevice::PutAllGeometryJobFences()
{
    // The qualified name switches off virtual dispatch, so this class's version runs whatever a
    // derived device does in its own.
    GfxDevice::EndGeometryJobFrame();
}

void GfxDevice::ResetDynamicResources()
{
    // The callbacks run while the dynamic VBO still exists, so they can let go of anything tied to
    // it before it is deleted.
    ResetGfxDeviceDynamicResourcesCallbacks().Invoke();
    DeleteDynamicVBO();
}

// A function-local static is built on first call, so code may register from its own static
// initialisers without depending on their order. The list is shared by all devices, as are the two
// below.
CallbackArray& GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks()
{
    static CallbackArray s_Callbacks;
    return s_Callbacks;
}

CallbackArray& GfxDevice::InitializeGfxDeviceResourcesCallbacks()
{
    static CallbackArray s_Callbacks;
    return s_Callbacks;
}

CallbackArray& GfxDevice::CleanupGfxDeviceResourcesCallbacks()
{
    static CallbackArray s_Callbacks;
    return s_Callbacks;
}

// The new buffer has no contents until UpdateBuffer is called. It is linked into the live list, so
// it has to be freed with DeleteBuffer and not with a plain delete.
GfxBuffer* GfxDevice::CreateVertexBuffer()
{
    GfxBuffer* buffer = new GfxBuffer(kGfxBufferTargetVertex);
    OnCreateBuffer(buffer);
    return buffer;
}

GfxBuffer* GfxDevice::CreateIndexBuffer()
{
    GfxBuffer* buffer = new GfxBuffer(kGfxBufferTargetIndex);
    OnCreateBuffer(buffer);
    return buffer;
}

// Puts the buffer at the front of the list for its target, using links stored in the buffer
// itself, so no memory is allocated. The live flag makes a second call for the same buffer
// harmless; linking it twice would corrupt the list.
void GfxDevice::OnCreateBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr || buffer->m_Live)
        return;
    // A reference to the list head, so assigning to it below changes the member array.
    GfxBuffer*& head = m_LiveBuffers[ListOf(buffer->GetTarget())];
    buffer->m_PrevLive = nullptr;
    buffer->m_NextLive = head;
    if (head != nullptr)
        head->m_PrevLive = buffer;
    head = buffer;
    buffer->m_Live = true;
    ++m_LiveBufferCounts[ListOf(buffer->GetTarget())];
}

// Unlinks in constant time. The list is chosen by target again, so a buffer's target must not
// change while it is live. Null or an already unlinked buffer is ignored, which keeps the count
// right.
void GfxDevice::OnDeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr || !buffer->m_Live)
        return;
    GfxBuffer*& head = m_LiveBuffers[ListOf(buffer->GetTarget())];
    // Without a predecessor the buffer is the head, so the head moves on. Taking B out of A, B, C
    // joins A and C; taking out A makes B the head.
    if (buffer->m_PrevLive != nullptr)
        buffer->m_PrevLive->m_NextLive = buffer->m_NextLive;
    else
        head = buffer->m_NextLive;
    if (buffer->m_NextLive != nullptr)
        buffer->m_NextLive->m_PrevLive = buffer->m_PrevLive;
    buffer->m_PrevLive = buffer->m_NextLive = nullptr;
    buffer->m_Live = false;
    --m_LiveBufferCounts[ListOf(buffer->GetTarget())];
}

// Records just the mode, label and size. The data pointer and flags are not read here, so this
// version stores no contents.
void GfxDevice::UpdateBuffer(GfxBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                             uint32_t flags)
{
    if (buffer == nullptr)
        return;
    buffer->m_Mode = mode;
    buffer->m_Label = label;
    buffer->m_Size = size;
}

// Unlinking comes first because the neighbours in the list still point at this buffer. Null passes
// through both steps without effect.
void GfxDevice::DeleteBuffer(GfxBuffer* buffer)
{
    OnDeleteBuffer(buffer);
    delete buffer;
}

// Recomputed on each call, so it follows the latest view and world matrices. The reference is to a
// member that the next call overwrites; copy it to keep a value. The world matrix is applied
// first, then the view.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    m_WorldViewMatrix = m_ViewMatrix * m_WorldMatrix;
    return m_WorldViewMatrix;
}

// Derives the result from the stored projection and the inversion flag without changing either, so
// repeated calls don't flip twice.
Matrix4x4f GfxDevice::GetDeviceProjectionMatrix() const
{
    return CalculateDeviceProjectionMatrix(m_ProjectionMatrix, GetGraphicsCaps().usesOpenGLClipSpace,
                                           m_InvertProjectionMatrix);
}

void GfxDevice::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB)
{
    GetAsyncUploadManager().AsyncResourceUpload(*this, timeSliceMs, bufferSizeMB);
}

void GfxDevice::SyncAsyncResourceUpload(const AsyncFence& fence, int bufferSizeMB)
{
    GetAsyncUploadManager().SyncAsyncResourceUpload(*this, fence, bufferSizeMB);
}

// The ID made here is the whole fence value. PutGeometryJobFence later checks it with the same
// generator and takes the job slot from its low 24 bits.
GeometryJobFence GfxDevice::CreateGeometryJobFence()
{
    return m_GeometryJobIDs->CreateID().value;
}

void GfxDevice::ScheduleGeometryJobsInternal(GeometryJobFunc* function, const GeometryJobInstruction* instructions,
                                             uint32_t count)
{
    m_GeometryJobs->ScheduleGeometryJobs(*this, function, instructions, count, false);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobsInternal(GeometryJobFunc* function,
                                                       const GeometryJobInstruction* instructions, uint32_t count,
                                                       GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk)
{
    m_GeometryJobs->ScheduleDynamicVBOGeometryJobs(*this, function, instructions, count, primitive, chunk);
}

// Zero means no fence. Destroying the ID makes a second put of the same fence stop at the Exists
// check, so the job table is told once.
void GfxDevice::PutGeometryJobFence(GeometryJobFence fence)
{
    if (fence == 0 || !m_GeometryJobIDs->Exists(UniqueSmallID(fence)))
        return;
    m_GeometryJobIDs->DestroyID(UniqueSmallID(fence));
    // Only the low 24 bits select the slot: fence 0x02000005 refers to slot 5. The upper bits
    // matter just to the ID check above.
    m_GeometryJobs->PutGeometryJobFence(*this, fence & 0xFFFFFFu);
}

// For callers that hold a bare slot number. It neither checks nor frees an ID, so it must not
// stand in for PutGeometryJobFence where the ID is still held.
void GfxDevice::PutGeometryJobSlot(uint32_t slot)
{
    m_GeometryJobs->PutGeometryJobFence(*this, slot & 0xFFFFFFu);
}

// The jobs are finished off before their IDs are wiped, so no ID is free for reuse while its jobs
// are still being dealt with. Fences from this frame must not be relied on afterwards.
void GfxDevice::EndGeometryJobFrame()
{
    m_GeometryJobs->EndGeometryJobFrame(*this);
    m_GeometryJobIDs->DestroyAllIndices();
}

// ---- Immediate mode ----

DrawImmediate& GfxDevice::GetImmediate()
{
    // Built on first use, so a device that never draws this way pays nothing for it. The immediate
    // calls below share this one helper and its state.
    if (!m_Imm)
        m_Imm = std::make_unique<DrawImmediate>(*this);
    return *m_Imm;
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    GetImmediate().Vertex(x, y, z);
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    GetImmediate().Normal(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    GetImmediate().Color(r, g, b, a);
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    GetImmediate().TexCoordAll(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int unit, float x, float y, float z)
{
    GetImmediate().TexCoord(unit, x, y, z);
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    GetImmediate().Begin(type, channels);
}

void GfxDevice::ImmediateEnd()
{
    GetImmediate().End();
}

namespace
{
// Corner sign triples of the cube's six faces, four corners each.
constexpr int8_t kCubeCorners[24][3] = {
    {1, -1, -1},  {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1},  {-1, -1, 1}, {1, -1, 1},  {1, 1, 1},  {-1, 1, 1},
    {-1, 1, -1},  {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1},  {1, -1, -1}, {1, 1, -1},  {1, 1, 1},  {1, -1, 1},
    {-1, -1, -1}, {1, -1, -1},  {1, -1, 1},  {-1, -1, 1}, {1, 1, -1},  {-1, 1, -1}, {-1, 1, 1}, {1, 1, 1},
};

// Unit vectors from the centre to the 20 corners; the first, for example, has 0.607² + 0.795² ≈ 1.
// The triangle table refers to them by position, so their order can't change alone.
constexpr float kDodecahedronDirections[20][3] = {
    {0.607f, 0.0f, 0.795f},      {0.188f, 0.577f, 0.795f},  {-0.491f, 0.357f, 0.795f},   {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f},   {0.982f, 0.0f, 0.188f},    {0.795f, 0.577f, -0.188f},   {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f},  {-0.795f, 0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f},    {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f},  {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f},  {-0.607f, 0.0f, -0.795f},  {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

// Three consecutive triangles make one pentagon, fanned out from their shared first corner:
// (0,1,2), (0,2,3), (0,3,4) cover corners 0 to 4. Twelve faces give the 36 rows.
constexpr uint8_t kDodecahedronTriangles[36][3] = {
    {0, 1, 2},    {0, 2, 3},    {0, 3, 4},    {0, 5, 6},    {0, 6, 7},    {0, 7, 1},    {1, 7, 8},   {1, 8, 9},
    {1, 9, 2},    {2, 9, 10},   {2, 10, 11},  {2, 11, 3},   {3, 11, 12},  {3, 12, 13},  {3, 13, 4},  {4, 13, 14},
    {4, 14, 5},   {4, 5, 0},    {15, 16, 8},  {15, 8, 7},   {15, 7, 6},   {16, 17, 10}, {16, 10, 9}, {16, 9, 8},
    {17, 18, 12}, {17, 12, 11}, {17, 11, 10}, {18, 19, 14}, {18, 14, 13}, {18, 13, 12}, {19, 15, 6}, {19, 6, 5},
    {19, 5, 14},  {15, 19, 18}, {15, 18, 17}, {15, 17, 16},
};
} // namespace

// Issues its own begin and end, so it must not be called inside another immediate-mode pair. An
// unknown shape logs an error and draws nothing.
void GfxDevice::ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape)
{
    if (shape == kShapeCube)
    {
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // Size is half the edge length: with x = 10 and size = 2 the corners lie at x = 8 and x =
        // 12.
        for (const auto& corner : kCubeCorners)
            ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmediateEnd();
        return;
    }
    if (shape == kShapeDodecahedron)
    {
        // The scale puts the faces, not the corners, at distance size from the centre. The first
        // face has z = 0.795, and 0.795 * 1.258408 is about 1, so the solid just encloses a sphere
        // of radius size.
        const float r = size * 1.258408f;
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& triangle : kDodecahedronTriangles)
            for (uint8_t corner : triangle)
            {
                const float* d = kDodecahedronDirections[corner];
                ImmediateVertex(x + r * d[0], y + r * d[1], z + r * d[2]);
            }
        ImmediateEnd();
        return;
    }
    ErrorString("Unknown ImmediateShape");
}

// ---- Dynamic batching ----

struct GfxDevice::DynamicBatchState
{
    uint64_t startTicks = 0;
    // The settings up to the budgets come from the begin call and stay fixed for the batch. The
    // written counts and the two write pointers advance together as meshes are added.
    ChannelAssigns channels;
    uint32_t availableChannels = 0;
    uint32_t vertexBudget = 0;
    uint32_t indexBudget = 0;
    // Besides being checked against the budget, this is the position in the chunk where the next
    // mesh's vertices start, so its indices are based on it.
    uint32_t verticesWritten = 0;
    uint32_t indicesWritten = 0;
    uint32_t meshesBatched = 0;
    GfxPrimitiveType primitive = kPrimitiveTriangles;
    uint32_t stride = 0;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::vector<uint16_t> quadTriangles; // a quad mesh's indices as triangles, reused
};

// Opens a batch; vertexCount and indexCount are totals for all the meshes to come. Indices are
// 16-bit, so the vertex total must stay within what they can address. The declaration is only
// stored, so it must stay alive until EndDynamicBatching.
void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t availableChannels, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t vertexCount, uint32_t indexCount,
                                     GfxPrimitiveType primitive)
{
    // The state object is kept between batches, which also keeps the memory of its quad conversion
    // buffer. That is why the fields are reset one by one below.
    if (!m_Batch)
        m_Batch = std::make_unique<DynamicBatchState>();
    DynamicBatchState& batch = *m_Batch;
    batch.startTicks = GetHostClockTicks();
    batch.channels = channels;
    batch.availableChannels = availableChannels;
    batch.stride = stride;
    batch.declaration = declaration;
    batch.primitive = primitive;
    batch.vertexBudget = vertexCount;
    // Quads are written as triangles: six indices for every four.
    batch.indexBudget = primitive == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    batch.verticesWritten = batch.indicesWritten = batch.meshesBatched = 0;
    batch.chunk = DynamicVBOChunkHandle();
    const GfxPrimitiveType chunkPrimitive = primitive == kPrimitiveQuads ? kPrimitiveTriangles : primitive;
    // If no chunk can be had, the flag stays false and the mesh and end calls return at once, so
    // callers need no check and the write pointers below go unused.
    m_BatchActive = GetDynamicVBO().GetChunk(stride, vertexCount, batch.indexBudget, chunkPrimitive, batch.chunk);
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vbPtr);
    batch.indexWrite = batch.chunk.ibPtr;
}

// Appends one mesh to the open batch, taking it whole or not at all. The matrix is applied to the
// vertices on the CPU, which is what lets meshes with different transforms share one draw.
void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexBufferData& vertexData, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t transformFlags)
{
    if (!m_BatchActive)
        return;
    DynamicBatchState& batch = *m_Batch;
    if (batch.primitive == kPrimitiveQuads)
    {
        // (a, b, c, d) becomes (a, b, c, a, c, d); a partial quad at the end is dropped.
        const uint32_t quads = indexCount / 4;
        // Ten indices, for example, give two quads and twelve triangle indices; the last two are
        // ignored. From here on indices and indexCount describe the converted list, so the budget
        // check sees the final size.
        batch.quadTriangles.resize(size_t(quads) * 6);
        TranslateQuadIndexBufferToTriangleList(batch.quadTriangles.data(), indices, quads * 4);
        indices = batch.quadTriangles.data();
        indexCount = quads * 6;
    }
    // Never past the chunk: a mesh that would outgrow the budgets given at the start is left out.
    // A strip may add a repeated last index, and after the first two joining ones.
    const bool strip = batch.primitive == kPrimitiveTriangleStrip;
    // The allowance is the worst case: a first strip of 5 indices is checked as 6, a later one as
    // 8. What was really written comes back from TransformIndices.
    const uint32_t stripExtra = strip ? (batch.verticesWritten != 0 ? 3 : 1) : 0;
    // Checked before anything is written, so a mesh that doesn't fit leaves no partial data
    // behind, and a smaller one after it may still be accepted.
    if (batch.verticesWritten + vertexCount > batch.vertexBudget ||
        batch.indicesWritten + indexCount + stripExtra > batch.indexBudget)
        return;
    // The vertex count passed in must still exclude this mesh. With firstVertex 100 and 40
    // vertices already in the chunk, source index 102 has to end up as 42 to meet its copied
    // vertex.
    const uint32_t written =
        TransformIndices(batch.indexWrite, indices, 0, indexCount, firstVertex, batch.verticesWritten, strip);
    batch.indexWrite += written;
    batch.indicesWritten += written;
    TransformVertices(batch.vertexWrite, matrix, vertexData, firstVertex, vertexCount, batch.availableChannels,
                      transformFlags);
    // Stepping by the stride given at the start means it has to match the size TransformVertices
    // produces for the available channels, or the next mesh starts in the wrong place.
    batch.vertexWrite += size_t(vertexCount) * batch.stride;
    batch.verticesWritten += vertexCount;
    ++batch.meshesBatched;
}

// Hands back the chunk with the counts really used, then draws it in one call. Does nothing if the
// begin call got no chunk.
void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!m_BatchActive)
        return;
    DynamicBatchState& batch = *m_Batch;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.chunk, batch.verticesWritten, batch.indicesWritten);
    // The vertices already carry their own transforms, so the world matrix must be identity for
    // the draw or they would be moved twice.
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    vbo.DrawChunk(batch.chunk, batch.channels, batch.availableChannels, batch.declaration, nullptr, 0);
    // Clearing the handle after the draw keeps a finished chunk from being used by a later batch.
    batch.chunk = DynamicVBOChunkHandle();
    // Quads were written as triangles, two per quad.
    const GfxPrimitiveType drawn = batch.primitive == kPrimitiveQuads ? kPrimitiveTriangles : batch.primitive;
    // Counts what was drawn: two quads became 12 indices and are reported as 4 triangles. Meshes
    // that were left out are not included.
    AddBatchingStats(static_cast<int>(GetPrimitiveCount(drawn, batch.indicesWritten)),
                     static_cast<int>(batch.verticesWritten), static_cast<int>(batch.meshesBatched));
    m_Stats.dynamicBatchingTicks += GetHostClockTicks() - batch.startTicks;
    m_BatchActive = false;
}

// Runs the function on the calling thread, after waiting for the fence it depends on, so the work
// is complete when this returns and data need not outlive the call.
void GfxDevice::ExecuteAsync(void (*function)(void* data), void* data, JobFence& dependsOn)
{
    if (dependsOn.IsSet())
        CompleteFenceInternal(dependsOn);
    function(data);
}

void GfxDevice::ReleaseAsyncCommandHeader(const ThreadSharedObject* object)
{
    if (object != nullptr)
        object->Release(kMemTempJobAlloc);
}

// The callback runs between the two plugin hooks, which must stay paired. A null callback returns
// before either of them.
void GfxDevice::InsertCustomMarkerCallback(void (*callback)(int), int eventId)
{
    if (!callback)
        return;
    BeforePluginRender();
    callback(eventId);
    AfterPluginRender();
}

// Turns a projection written for OpenGL clip space into the one the device needs. Where the device
// uses OpenGL clip space itself, the matrix comes back unchanged and invertY has no effect.
Matrix4x4f GfxDevice::CalculateDeviceProjectionMatrix(const Matrix4x4f& m, bool usesOpenGLClipSpace, bool invertY) const
{
    if (usesOpenGLClipSpace)
        return m;
    Matrix4x4f out = m;
    // Elements are stored column by column, so 1 + 4 * j walks along the second row, the one that
    // produces y.
    if (invertY)
        for (int j = 0; j < 4; ++j)
            out[1 + 4 * j] = -out[1 + 4 * j];
    // Replaces z by (z + w) / 2, which maps depth from -1..1 to 0..1: with w = 1, z = -1 gives 0,
    // z = 0 gives 0.5 and z = 1 gives 1. The w row is left as it was.
    for (int j = 0; j < 4; ++j)
        out[2 + 4 * j] = 0.5f * out[2 + 4 * j] + 0.5f * out[3 + 4 * j];
    return out;
}

// Changes between rectangles measured from the bottom and from the top. With a height of 100, y =
// 10 and a rect height of 20, a is 90 and b is 70, so the result starts at 70 and is 20 high.
RectInt GfxDevice::FlipRectForViewport(const RectInt& rect, int height)
{
    const int a = height - rect.y;
    const int b = a - rect.height;
    RectInt out = rect;
    // Taking the smaller edge as the start also straightens a negative height. A start below zero
    // is cut off: y = 90 with height 20 gives edges 10 and -10, so the result is y = 0 and height
    // 10.
    out.y = std::max(std::min(a, b), 0);
    out.height = std::max(std::max(a, b) - out.y, 0);
    return out;
}

void GfxDevice::CopyContextDataFrom(const GfxDevice& other)
{
    *m_BuiltinParamValues = *other.m_BuiltinParamValues;
}

// A negative byte size or sample count means keep the earlier value; width and height are taken as
// given.
void GfxDevice::SetScreenParams(int width, int height, int backBytes, int frontBytes, int depthBytes, int samples)
{
    Stats& stats = m_Stats;
    stats.screenWidth = width;
    stats.screenHeight = height;
    if (backBytes >= 0)
        stats.backBufferBytesPerPixel = backBytes;
    if (frontBytes >= 0)
        stats.frontBufferBytesPerPixel = frontBytes;
    if (depthBytes >= 0)
        stats.depthBytesPerPixel = depthBytes;
    if (samples >= 0)
        stats.antiAliasingSamples = samples;
    // Only the back and depth buffers are multiplied by the samples, and 0 samples counts as 1.
    // With 4 bytes for each buffer and 4 samples a pixel takes 4 + 4 * 8 = 36 bytes. The 64-bit
    // cast comes first so that the product can't overflow an int.
    stats.screenBytes =
        int64_t(width) * height *
        (stats.frontBufferBytesPerPixel +
         std::max(stats.antiAliasingSamples, 1) * (stats.backBufferBytesPerPixel + stats.depthBytesPerPixel));
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The matrix change below is a negation, so running it twice for the same setting would undo
    // it. This check is what keeps flag and matrix in step.
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    // Shaders that flip what they sample read the sign; the built-in projection's second row
    // (its y scale, element 5, and translation, element 13) turns the picture over.
    int params = -1;
    if (IsVectorBuiltinParam("_ProjectionParams", &params) && params >= 0)
        m_BuiltinParamValues->GetWritableVectorParam(params).x = enable ? -1.0f : 1.0f;
    int projection = -1;
    if (IsMatrixBuiltinParam("glstate_matrix_projection", &projection) && projection >= 0)
    {
        // Edits the built-in copy in place and leaves m_ProjectionMatrix alone;
        // GetDeviceProjectionMatrix applies the flag to that one itself.
        float* m = m_BuiltinParamValues->GetWritableMatrixParam(projection).GetPtr();
        m[5] = -m[5];
        m[13] = -m[13];
    }
}

void GfxDevice::SetLODFade(float fade)
{
    // The index is looked up once and then shared by all devices. A failed lookup leaves it
    // negative, so the next call tries again and this one changes nothing.
    static int s_LODFade = -1;
    if (s_LODFade < 0 && !IsVectorBuiltinParam("orvane_LODFade", &s_LODFade))
        return;
    // Rounds down to sixteenths and stops at 15/16: a fade of 0.5 stays 0.5, while 0.99 and 1.0
    // both give 0.9375. The exact fade goes in x and the stepped one in y.
    const float steps = std::floor(fade * 16.0f);
    const float quantised = steps > 15.0f ? 0.9375f : steps / 16.0f;
    m_BuiltinParamValues->GetWritableVectorParam(s_LODFade) = Vector4f(fade, quantised, 0.0f, 0.0f);
}

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const std::vector<uint8_t>& data,
                                        CreateGpuProgramOutput& output)
{
    // The leading :: picks the free function. Without it the name would find this member, which
    // would call itself without end.
    return ::CreateGpuProgram(programType, data, output);
}

void GfxDevice::DestroySubProgram(Prismel::SubProgram* subProgram)
{
    delete subProgram;
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

// One call stands for one finished batch, and calls is the number of meshes merged into it: three
// merged meshes add 1 to the batches and 3 to the draw calls.
void GfxDevice::AddBatchingStats(int primitives, int vertices, int calls)
{
    ++m_Stats.dynamicBatches;
    m_Stats.dynamicBatchedPrimitives += primitives;
    m_Stats.dynamicBatchedVertices += vertices;
    m_Stats.dynamicBatchedDrawCalls += calls;
}

void GfxDevice::AddStaticBatchStats(int primitives, int vertices, int calls)
{
    ++m_Stats.staticBatches;
    m_Stats.staticBatchedPrimitives += primitives;
    m_Stats.staticBatchedVertices += vertices;
    m_Stats.staticBatchedDrawCalls += calls;
}

void GfxThreadableDevice::SetShadersMainThread(Prismel::SubProgram* const[kShaderTypeCount], const ShaderPropertySheet*,
                                               const ShaderPropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxDevice::InsertCustomMarker(int eventId)
{
    PluginsRenderMarker(eventId);
}

bool IsGfxDevice()
{
    return s_GfxDevice != nullptr;
}

GfxDevice& GetGfxDevice()
{
    // Drawing without a device is a start-up fault, not a condition to recover from.
    if (s_GfxDevice == nullptr)
        std::abort();
    return *s_GfxDevice;
}

// For callers that can cope without a device, such as code that may run before start-up or after
// shutdown; the result can be null, whereas GetGfxDevice aborts.
GfxDevice* GetUncheckedGfxDevice()
{
    return s_GfxDevice;
}

uint32_t GetGfxDeviceGeneration()
{
    return s_GfxDeviceGeneration.load(std::memory_order_relaxed);
}

// Just switches the pointer: the previous device is neither deleted nor told, and the generation
// does not change. Null is allowed.
void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
}

GfxDevice& GetRealGfxDevice()
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        std::abort();
    return *device;
}

// Falls back to the current device, so a setup with a single device needs just SetGfxDevice. The
// result is null when neither pointer is set.
GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : s_GfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
}

namespace
{
// Keeps its own copy of the channel layout and nothing tied to a device, which is what allows one
// cache to serve several devices.
class LayoutVertexDeclaration : public VertexDeclaration
{
public:
    explicit LayoutVertexDeclaration(const VertexChannelsInfo& channels) : m_Channels(channels) {}
    VertexChannelsInfo m_Channels;
};

class LayoutVertexDeclarationCache : public VertexDeclarationCache
{
public:
    // Clearing has to happen in this destructor: once the base destructor runs, the override of
    // DestroyVertexDeclaration can no longer be reached.
    ~LayoutVertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        return new LayoutVertexDeclaration(channels);
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
};
} // namespace

// Shared by every such device: the declarations carry nothing device-made, and tests swap
// devices while batches keep the declaration they were given.
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    // The declarations belong to this cache, so callers must not delete the pointer they get.
    static LayoutVertexDeclarationCache s_Cache;
    return s_Cache.GetVertexDecl(channels);
}

namespace
{
std::atomic<pthread_t> s_RealGfxDeviceOwner{};
// A separate flag is needed because pthread_t has no portable value that means no thread.
std::atomic<bool> s_RealGfxDeviceOwnerSet{false};
} // namespace

// Makes the calling thread the owner, replacing any earlier one. The ID is written before the flag
// is released, so a thread that sees the flag set also sees an ID.
void SetRealGfxDeviceThreadOwnership()
{
    s_RealGfxDeviceOwner.store(pthread_self(), std::memory_order_relaxed);
    s_RealGfxDeviceOwnerSet.store(true, std::memory_order_release);
}

bool IsRealGfxDeviceThreadOwner()
{
    // The flag is read first, with acquire order, to pair with the release above; the ID is looked
    // at only if it is set. Until some thread has claimed ownership, the answer is false for all
    // of them.
    return s_RealGfxDeviceOwnerSet.load(std::memory_order_acquire) &&
           pthread_equal(s_RealGfxDeviceOwner.load(std::memory_order_relaxed), pthread_self()) != 0;
}

// ---- Render surfaces and targets ----

void GfxDevice::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    // Copies the setup, but the surfaces in it are still referred to by pointer, so they must stay
    // alive while they are bound.
    m_ActiveTargets = setup;
}

RenderSurfaceBase* GfxDevice::GetActiveRenderColorSurface(int index) const
{
    // The count comes unchecked from the caller's setup, so the index is also tested against the
    // array's fixed size.
    if (index < 0 || index >= m_ActiveTargets.colorCount || index >= GfxRenderTargetSetup::kMaxColor)
        return nullptr;
    return m_ActiveTargets.color[index];
}

RenderSurfaceBase* GfxDevice::GetActiveRenderDepthSurface() const
{
    return m_ActiveTargets.depth;
}

int GfxDevice::GetActiveRenderTargetCount() const
{
    return m_ActiveTargets.colorCount;
}

// Size is taken from the first colour surface alone, so with just a depth surface bound both width
// and height are 0.
int GfxDevice::GetActiveRenderSurfaceWidth() const
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    return color ? color->width : 0;
}

int GfxDevice::GetActiveRenderSurfaceHeight() const
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    return color ? color->height : 0;
}

// Pairs with DeallocRenderSurface. A device that allocates a larger surface type has to replace
// both, along with the size reported below.
RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    auto* surface = new RenderSurfaceBase();
    surface->colorSurface = color;
    surface->samples = 1;
    return surface;
}

size_t GfxDevice::RenderSurfaceStructMemorySize(bool color) const
{
    return sizeof(RenderSurfaceBase);
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    delete surface;
}

// Copies just the fields listed, so anything a derived surface type adds stays as it was in the
// destination. The backBuffer flag is copied too, which SetBackBufferColorDepthSurface has to
// correct.
void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source)
{
    if (!destination || !source)
        return;
    destination->textureID = source->textureID;
    destination->dimension = source->dimension;
    destination->flags = source->flags;
    destination->loadAction = source->loadAction;
    destination->discardRequested = source->discardRequested;
    destination->width = source->width;
    destination->height = source->height;
    destination->samples = source->samples;
    destination->colorSurface = source->colorSurface;
    destination->backBuffer = source->backBuffer;
    destination->dummy = source->dummy;
}

namespace
{
void DescribeSurface(RenderSurfaceBase& surface, TextureID texture, int width, int height, int samples,
                     TextureDimension dimension, uint32_t flags)
{
    surface.textureID = texture;
    surface.width = width;
    surface.height = height;
    surface.samples = samples;
    surface.flags = flags;
    surface.dimension = dimension;
    surface.backBuffer = false;
    surface.dummy = (flags & kSurfaceDummy) != 0;
}

// Sets the flag bit and the bool together, because DescribeSurface keeps the two equal and readers
// may test either.
void MarkSurfaceFailed(RenderSurfaceBase& surface)
{
    surface.flags |= kSurfaceDummy;
    surface.dummy = true;
}
} // namespace

// Failure on the platform side does not give null: the surface comes back marked as a dummy, so
// callers must test for that. It still has to be freed with DestroyRenderSurface.
RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                       TextureDimension dimension, RenderTextureFormat format,
                                                       uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    DescribeSurface(*surface, texture, width, height, samples, dimension, flags);
    // Set before the platform call, which receives the surface already described. A depth of 0 or
    // less becomes 1.
    surface->depth = std::max(depth, 1);
    if (!CreateColorRenderSurfacePlatform(surface, format))
        MarkSurfaceFailed(*surface);
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                       TextureDimension dimension, DepthBufferFormat format,
                                                       uint32_t flags)
{
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    DescribeSurface(*surface, texture, width, height, samples, dimension, flags);
    surface->depth = 1;
    if (!CreateDepthRenderSurfacePlatform(surface, format))
        MarkSurfaceFailed(*surface);
    return surface;
}

// Takes the pointer by reference and nulls it, so a repeated call does nothing. Back buffer
// surfaces belong to the device and are left alone, with the caller's pointer unchanged.
void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (!surface || surface->backBuffer)
        return;
    // The platform part goes first because it still needs the surface's fields.
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

// Copies the descriptions into surfaces the device owns, so the caller keeps its own objects and
// the device's pointers stay the same across updates. A null argument leaves that side as it was.
void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color)
    {
        if (!m_BackBufferColor)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        // Must follow the copy, which overwrites the flag with the source's value. Without it
        // DestroyRenderSurface would free a surface the device still holds.
        m_BackBufferColor->backBuffer = true;
    }
    if (depth)
    {
        if (!m_BackBufferDepth)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = true;
    }
}

// Tests only the upper size limit, which is itself allowed; the formats play no part here.
bool GfxDevice::IsRenderTargetConfigValid(int width, int height, RenderTextureFormat, DepthBufferFormat)
{
    const int maximum = GetGraphicsCaps().maxRenderTextureSize;
    return width <= maximum && height <= maximum;
}
