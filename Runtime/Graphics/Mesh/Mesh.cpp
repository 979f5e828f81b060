#include "Runtime/Graphics/Mesh/Mesh.h"

#include "Runtime/Graphics/Mesh/PositionFold.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/UniqueIDGenerator.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

ORVANE_IMPLEMENT_OBJECT(Mesh, true)

namespace
{
// The mesh IDs' table is engine memory, so the generator is held as every process-wide object
// is: run-time clean-up frees it while its allocator still exists, and the first mesh after a
// restart builds a new one. A generator kept in a plain static would outlive that allocator, and
// the first growth of its table after the clean-up would fail.
struct MeshIDs
{
    UniqueIDGenerator generator{kMemVertexData};
};
RuntimeStatic<MeshIDs> s_MeshIDs(kMemVertexData, alignof(MeshIDs), "Mesh", "s_MeshIDs",
                                 RuntimeStatic<MeshIDs>::kInitializeOnFirstUse, 0);

UniqueIDGenerator& MeshIDGenerator()
{
    if (!s_MeshIDs.IsInitialized())
        s_MeshIDs.Initialize();
    return s_MeshIDs->generator;
}

constexpr uint32_t Bit(int channel)
{
    return 1u << channel;
}

constexpr float kMeshInfinity = std::numeric_limits<float>::infinity();
} // namespace

void FoldPositions(const uint8_t* positions, uint32_t stride, uint32_t count, const uint16_t* indices,
                   uint32_t vertexCount, float lo[3], float hi[3])
{
#if defined(__SSE2__)
    // Each position is read as 16 bytes: the block's zero padding keeps the last one inside.
    // min(q, lo) and max(q, hi) pick as std::min(lo, q) and std::max(hi, q) do, so a NaN
    // component never enters the box. Four accumulator pairs: one pair would wait on the
    // latency of every min and max before the next.
    __m128 mn[4], mx[4];
    mn[0] = _mm_setr_ps(lo[0], lo[1], lo[2], 0.0f);
    mx[0] = _mm_setr_ps(hi[0], hi[1], hi[2], 0.0f);
    mn[1] = mn[2] = mn[3] = mn[0];
    mx[1] = mx[2] = mx[3] = mx[0];
    const auto at = [positions, stride](uint32_t v)
    { return _mm_loadu_ps(reinterpret_cast<const float*>(positions + size_t(v) * stride)); };
    const auto fold = [&mn, &mx](int k, __m128 q)
    {
        mn[k] = _mm_min_ps(q, mn[k]);
        mx[k] = _mm_max_ps(q, mx[k]);
    };
    uint32_t i = 0;
    if (indices == nullptr)
    {
        for (; i + 4 <= count; i += 4)
            for (int k = 0; k < 4; ++k)
                fold(k, at(i + k));
    }
    else
    {
        for (; i + 4 <= count; i += 4)
        {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2], d = indices[i + 3];
            if ((a >= vertexCount) | (b >= vertexCount) | (c >= vertexCount) | (d >= vertexCount))
                break;
            fold(0, at(a));
            fold(1, at(b));
            fold(2, at(c));
            fold(3, at(d));
        }
    }
    for (; i < count; ++i)
    {
        const uint32_t v = indices != nullptr ? indices[i] : i;
        if (v < vertexCount)
            fold(0, at(v));
    }
    StoreFoldedBox(mn, mx, lo, hi);
#else
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t v = indices != nullptr ? indices[i] : i;
        if (v >= vertexCount)
            continue;
        float q[3];
        std::memcpy(q, positions + size_t(v) * stride, sizeof(q));
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    }
#endif
}

void CopyPositionsFolding(const Vector3f* positions, uint32_t count, uint8_t* out, uint32_t stride, float lo[3],
                          float hi[3])
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Four packed positions are three vectors, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3: each
    // lane folds one coordinate, and the lanes of a coordinate meet at the end. The source has
    // no padding, so only whole groups of four are read this way.
    __m128 mnA = _mm_setr_ps(lo[0], lo[1], lo[2], lo[0]), mnB = _mm_setr_ps(lo[1], lo[2], lo[0], lo[1]),
           mnC = _mm_setr_ps(lo[2], lo[0], lo[1], lo[2]);
    __m128 mxA = _mm_setr_ps(hi[0], hi[1], hi[2], hi[0]), mxB = _mm_setr_ps(hi[1], hi[2], hi[0], hi[1]),
           mxC = _mm_setr_ps(hi[2], hi[0], hi[1], hi[2]);
    const float* f = &positions[0].x;
    for (; i + 4 <= count; i += 4, f += 12)
    {
        const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
        mnA = _mm_min_ps(a, mnA);
        mnB = _mm_min_ps(b, mnB);
        mnC = _mm_min_ps(c, mnC);
        mxA = _mm_max_ps(a, mxA);
        mxB = _mm_max_ps(b, mxB);
        mxC = _mm_max_ps(c, mxC);
        for (uint32_t k = 0; k < 4; ++k)
            std::memcpy(out + size_t(i + k) * stride, f + k * 3, sizeof(Vector3f));
    }
    float a[12], b[12];
    _mm_storeu_ps(a, mnA);
    _mm_storeu_ps(a + 4, mnB);
    _mm_storeu_ps(a + 8, mnC);
    _mm_storeu_ps(b, mxA);
    _mm_storeu_ps(b + 4, mxB);
    _mm_storeu_ps(b + 8, mxC);
    // Lane j of the three vectors holds coordinate j % 3.
    for (int j = 0; j < 12; ++j)
    {
        lo[j % 3] = std::min(lo[j % 3], a[j]);
        hi[j % 3] = std::max(hi[j % 3], b[j]);
    }
#endif
    for (; i < count; ++i)
    {
        const Vector3f& q = positions[i];
        std::memcpy(out + size_t(i) * stride, &q, sizeof(Vector3f));
        for (int k = 0; k < 3; ++k)
        {
            lo[k] = std::min(lo[k], q[k]);
            hi[k] = std::max(hi[k], q[k]);
        }
    }
}

// ---- Life cycle ----

Mesh::Mesh(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SharedData(SharedMeshData::Create()),
      m_RenderingData(SharedMeshRenderingData::Create())
{
    m_SharedData->m_SubMeshes.emplace_back();
}

Mesh::~Mesh()
{
    InvalidateGpuSkinSourceBuffers();
    m_RenderingData->Release();
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_SpareSharedData != nullptr)
        m_SpareSharedData->Release();
}

void Mesh::AwakeFromLoadThreaded()
{
    NamedObject::AwakeFromLoadThreaded();
    m_CollisionMesh.AwakeFromLoadThreaded(*this, m_MeshUsageFlags);
}

void Mesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    UploadMeshData(!m_IsReadable);
    if (m_MeshID == 0)
        m_MeshID = MeshIDGenerator().CreatePureIndex();
}

void Mesh::MainThreadCleanup()
{
    NotifyObjectUsers(kDidDeleteMesh);
    while (!m_ObjectUsers.empty())
        m_ObjectUsers.begin()->RemoveFromList();
    m_IntermediateUsers.NotifyAndClear(kImNotifyAssetDeleted);
    // Render nodes still drawing the mesh keep the buffers they hold.
    ReleaseGfxBuffers();
    m_CollisionMesh.Cleanup();
    // An ID handed out before a run-time clean-up went with that generator's table.
    if (m_MeshID != 0 && s_MeshIDs.IsInitialized())
        s_MeshIDs->generator.DestroyPureIndex(m_MeshID);
    m_MeshID = 0;
    NamedObject::MainThreadCleanup();
}

// ---- Sharing and users ----

void Mesh::UnshareMeshData()
{
    // Every change of the data unshares first.
    m_FreshSubMeshBounds = 0;
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = m_SharedData->Clone();
    m_SharedData->Release();
    m_SharedData = copy;
}

void Mesh::AssignSharedMeshData(const SharedMeshData& data)
{
    SharedMeshData* copy = data.Clone();
    m_SharedData->Release();
    m_SharedData = copy;
    SetChannelsDirty(GetAvailableChannels(), true);
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    MessageData data;
    data.SetObject(this, kClassID);
    // The successor is taken first: a user may unlink itself while it is told.
    ListNode<Object>* node = m_ObjectUsers.begin();
    while (node != m_ObjectUsers.end())
    {
        ListNode<Object>* next = node->GetNext();
        if (Object* user = node->GetData())
            Orvane::SendMessageDirect(*user, message, data);
        node = next;
    }
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indices)
{
    if (channels != 0)
        m_StateBits |= kVerticesDirty;
    if (indices)
        m_StateBits |= kIndicesDirty;
    if ((channels & Bit(kShaderChannelVertex)) != 0 || indices)
    {
        m_FreshSubMeshBounds = 0;
        m_CachedBonesAABB.clear();
        m_CollisionMesh.VertexDataHasChanged();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyBounds);
    m_IntermediateUsers.Notify(kImNotifyBoundsChanged);
}

Mesh* Mesh::GetInstantiatedMesh(Mesh* mesh, Object& owner)
{
    if (mesh != nullptr && mesh->m_Owner == owner.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        ErrorStringObject("Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
                          "Please use MeshFilter.sharedMesh instead.",
                          owner.GetInstanceID());
    if (mesh != nullptr && mesh->GetVertexData().GetDataPtr() != nullptr)
    {
        auto* copy = static_cast<Mesh*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Every stored field; the copy has data of its own.
        copy->m_SharedData->Release();
        copy->m_SharedData = mesh->m_SharedData->Clone();
        copy->m_MeshCompression = mesh->m_MeshCompression;
        copy->m_IsReadable = mesh->m_IsReadable;
        copy->m_KeepVertices = mesh->m_KeepVertices;
        copy->m_KeepIndices = mesh->m_KeepIndices;
        copy->m_LocalAABB = mesh->m_LocalAABB;
        copy->m_Shapes = mesh->m_Shapes;
        copy->m_BoneNameHashes = mesh->m_BoneNameHashes;
        copy->m_RootBoneNameHash = mesh->m_RootBoneNameHash;
        copy->m_MeshUsageFlags = mesh->m_MeshUsageFlags;
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->m_Owner = owner.GetInstanceID();
        return copy;
    }
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(Object::Produce(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetName(owner.GetName());
    mesh->m_Owner = owner.GetInstanceID();
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

// ---- Vertex layout ----

VertexStreamsLayout Mesh::CalculateStreamsLayout() const
{
    if (!m_SharedData->m_Skinning.skin.empty() || !m_Shapes.channels.empty())
        return VertexLayouts::kVertexStreamsSkinnedHotColdSplit;
    // Channels already in streams 1 to 3 stay there; everything else goes to stream 0.
    const VertexData& vertices = m_SharedData->m_VertexData;
    VertexStreamsLayout layout = {{0, 0, 0, 0}};
    uint32_t others = 0;
    for (int s = 1; s < kMaxVertexStreams; ++s)
    {
        layout.channelMasks[s] = vertices.GetStream(s).channelMask;
        others |= layout.channelMasks[s];
    }
    layout.channelMasks[0] = kAllShaderChannelsMask & ~others;
    return layout;
}

void Mesh::ResizeVertices(uint32_t count, uint32_t channels)
{
    ResizeVertices(count, channels, 0, VertexLayouts::kVertexChannelsDefault, CalculateStreamsLayout());
}

void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const VertexChannelsLayout& layout)
{
    ResizeVertices(count, channels, reformat, layout, CalculateStreamsLayout());
}

void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const VertexChannelsLayout& layout,
                          const VertexStreamsLayout& streams)
{
    ResizeVerticesAs(count, channels, reformat, layout, streams, false);
}

void Mesh::ResizeVerticesForOverwrite(uint32_t count, uint32_t channels, uint32_t reformat,
                                      const VertexChannelsLayout& layout)
{
    ResizeVerticesAs(count, channels, reformat, layout, CalculateStreamsLayout(), true);
}

void Mesh::ResizeVerticesAs(uint32_t count, uint32_t channels, uint32_t reformat, const VertexChannelsLayout& layout,
                            const VertexStreamsLayout& streams, bool overwrite)
{
    const uint32_t current = GetAvailableChannels();
    if (count == GetVertexCount() && reformat == 0 && channels == current)
        return;
    UnshareMeshData();
    if ((reformat & Bit(kShaderChannelColor)) != 0 && (current & Bit(kShaderChannelColor)) != 0 &&
        layout.channels[kShaderChannelColor].format != kChannelFormatColor)
        UnswizzleVertexColors(true);
    VertexData& vertices = m_SharedData->m_VertexData;
    if (overwrite)
        vertices.ResizeForOverwrite(count, reformat | (channels & ~current), current & ~channels, streams, layout);
    else
        vertices.Resize(count, reformat | (channels & ~current), current & ~channels, streams, layout);
    std::vector<BoneInfluence>& skin = m_SharedData->m_Skinning.skin;
    if (!skin.empty())
        skin.resize(count, BoneInfluence{});
    m_StateBits |= kVerticesDirty;
}

void Mesh::CreateCustomFormatChannel(ShaderChannel channel, uint8_t format, uint8_t dimension)
{
    m_FreshSubMeshBounds = 0;
    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    layout.channels[channel] = {format, dimension};
    VertexData& vertices = m_SharedData->m_VertexData;
    vertices.Resize(vertices.GetVertexCount(), Bit(channel), 0, CalculateStreamsLayout(), layout);
}

// ---- Setters ----

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count >= kMaxSupportedVertexCount)
    {
        ErrorStringObject("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.", GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount)
    {
        const std::vector<uint8_t>& bytes = m_SharedData->m_IndexBuffer;
        const size_t n = bytes.size() / 2;
        for (size_t i = 0; i < n; ++i)
        {
            uint16_t index;
            std::memcpy(&index, bytes.data() + i * 2, 2);
            if (index >= count)
            {
                ErrorStringObject("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                                  "referenced by the triangles array.",
                                  GetInstanceID());
                return;
            }
        }
    }
    UnshareMeshData();
    VertexData& vertices = m_SharedData->m_VertexData;
    if (count != oldCount)
    {
        const uint32_t others = GetAvailableChannels() & ~Bit(kShaderChannelVertex);
        ResizeVertices(count, GetAvailableChannels() | Bit(kShaderChannelVertex));
        if (oldCount != 0 && count > oldCount && others != 0)
            ClearVertexDataChannels(oldCount, count - oldCount, others, vertices);
    }
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    if (!vertices.HasChannel(kShaderChannelVertex) || position.format != kChannelFormatFloat || position.dimension != 3)
        CreateCustomFormatChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
    uint8_t* out = vertices.GetChannelDataPtr(kShaderChannelVertex);
    const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
    // A changed count recalculates the bounds: their box is folded while the positions are
    // copied, so the block is not read again, and stored only after the users heard of the new
    // positions. An unchanged count keeps the bounds, and a fold would be thrown away.
    float lo[3] = {kMeshInfinity, kMeshInfinity, kMeshInfinity}, hi[3] = {-kMeshInfinity, -kMeshInfinity, -kMeshInfinity};
    if (out != nullptr && count != oldCount)
        CopyPositionsFolding(positions, count, out, stride, lo, hi);
    else if (out != nullptr)
        CopyStridedElements(count, reinterpret_cast<const uint8_t*>(positions), sizeof(Vector3f), out, stride,
                            sizeof(Vector3f));
    SetChannelsDirty(Bit(kShaderChannelVertex), false);
    if (count != oldCount)
    {
        const PositionBox box = {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
        RecalculateBoundsInternal(out != nullptr ? &box : nullptr);
        NotifyBoundsChanged();
    }
}

namespace
{
// One vertex's channels at a time with sizes the compiler knows: every element is a plain load
// and store, and the run of the block stays in the cache.
template<uint32_t... kSizes>
void InterleaveFixed(uint32_t first, uint32_t count, const uint8_t* const* sources, const uint32_t* offsets,
                     uint8_t* block, uint32_t stride)
{
    uint8_t* out = block + size_t(first) * stride;
    for (uint32_t v = first; v < first + count; ++v, out += stride)
    {
        int i = 0;
        ((std::memcpy(out + offsets[i], sources[i] + size_t(v) * kSizes, kSizes), ++i), ...);
    }
}

// InterleaveFixed for the UI vertex's usual layout (offsets 0, 12, 24, 28, 36, 44, stride 60):
// every address a known multiple of the vertex number, so no pointer waits in memory.
void InterleaveUIVertex(uint32_t first, uint32_t count, const uint8_t* const* sources, uint8_t* block)
{
    const uint8_t *p = sources[0], *c = sources[1], *u0 = sources[2], *u1 = sources[3], *n = sources[4],
                  *t = sources[5];
    uint8_t* out = block + size_t(first) * 60;
    for (size_t v = first; v < first + count; ++v, out += 60)
    {
        std::memcpy(out + 0, p + v * 12, 12);
        std::memcpy(out + 12, n + v * 12, 12);
        std::memcpy(out + 24, c + v * 4, 4);
        std::memcpy(out + 28, u0 + v * 8, 8);
        std::memcpy(out + 36, u1 + v * 8, 8);
        std::memcpy(out + 44, t + v * 16, 16);
    }
}
#if defined(__SSE2__)
// InterleaveUIVertex followed by FoldPositions over the run, in one pass: each vertex goes in
// as four 16-byte stores (position with the normal's first float, which the next store writes
// again; normal and colour; both UV sets; tangent) instead of eight narrow ones, and its
// position is folded from the register it was stored from. The fold keeps FoldPositions'
// order (four accumulator pairs starting from lo and hi, vertex i of each group of four into
// pair i, the rest into pair 0, the pairs joined as it joins them), so the box has its bits.
// The 16-byte reads of a position and a normal take the next vertex's first float, so the
// mesh's last vertex (first + count == total) goes in through InterleaveUIVertex.
void InterleaveUIVertexFolding(uint32_t first, uint32_t count, uint32_t total, const uint8_t* const* sources,
                               uint8_t* block, float lo[3], float hi[3])
{
    const uint8_t *p = sources[0], *c = sources[1], *u0 = sources[2], *u1 = sources[3], *n = sources[4],
                  *t = sources[5];
    __m128 mn[4], mx[4];
    mn[0] = mn[1] = mn[2] = mn[3] = _mm_setr_ps(lo[0], lo[1], lo[2], 0.0f);
    mx[0] = mx[1] = mx[2] = mx[3] = _mm_setr_ps(hi[0], hi[1], hi[2], 0.0f);
    const auto load = [](const uint8_t* at) { return _mm_loadu_ps(reinterpret_cast<const float*>(at)); };
    const auto store = [](uint8_t* at, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(at), v); };
    // The sources walked as pointers in locals: held by reference, each store to the block
    // (bytes may alias anything) would make the compiler load them again.
    const uint8_t *pv = p + size_t(first) * 12, *nv = n + size_t(first) * 12, *cv = c + size_t(first) * 4,
                  *u0v = u0 + size_t(first) * 8, *u1v = u1 + size_t(first) * 8, *tv = t + size_t(first) * 16;
    const uint32_t groups = count / 4 * 4;
    uint8_t* out = block + size_t(first) * 60;
    uint32_t i = 0;
    for (; i < groups && first + i + 4 < total; i += 4)
        for (int k = 0; k < 4; ++k, out += 60, pv += 12, nv += 12, cv += 4, u0v += 8, u1v += 8, tv += 16)
        {
            const __m128 position = load(pv);
            const __m128 normal = load(nv);
            int32_t rgba;
            std::memcpy(&rgba, cv, 4);
            const __m128 colour = _mm_castsi128_ps(_mm_cvtsi32_si128(rgba));
            // Bit moves only (no arithmetic), so every float keeps its bits, NaNs included.
            const __m128 zc = _mm_shuffle_ps(normal, colour, _MM_SHUFFLE(0, 0, 2, 2));
            const __m128 normalColour = _mm_shuffle_ps(normal, zc, _MM_SHUFFLE(2, 0, 1, 0));
            const __m128 uvs = _mm_castpd_ps(
                _mm_loadh_pd(_mm_load_sd(reinterpret_cast<const double*>(u0v)), reinterpret_cast<const double*>(u1v)));
            store(out + 0, position);
            store(out + 12, normalColour);
            store(out + 28, uvs);
            store(out + 44, load(tv));
            mn[k] = _mm_min_ps(position, mn[k]);
            mx[k] = _mm_max_ps(position, mx[k]);
        }
    // The rest, and the group with the mesh's last vertex: the plain copy, folded from the block
    // (whose zero padding keeps the 16-byte read of the last position inside).
    InterleaveUIVertex(first + i, count - i, sources, block);
    for (uint32_t v = i; v < count; ++v, out += 60)
    {
        const __m128 q = load(out);
        const int k = v < groups ? int(v % 4) : 0;
        mn[k] = _mm_min_ps(q, mn[k]);
        mx[k] = _mm_max_ps(q, mx[k]);
    }
    StoreFoldedBox(mn, mx, lo, hi);
}
#endif
} // namespace

bool Mesh::SetVertexStreams(uint32_t count, const StreamSource* sources, int sourceCount, PositionBox& folded)
{
    if (count == 0 || count >= kMaxSupportedVertexCount || GetVertexCount() != 0 || sourceCount < 1 ||
        sources[0].channel != kShaderChannelVertex || sources[0].format != kChannelFormatFloat ||
        sources[0].dimension != 3)
        return false;
    const VertexData& layout = m_SharedData->m_VertexData;
    uint32_t given = 0;
    uint32_t givenBytes = 0;
    for (int i = 0; i < sourceCount; ++i)
    {
        const StreamSource& source = sources[i];
        if (source.channel < 0 || source.channel >= kShaderChannelCount || source.elements == nullptr)
            return false;
        const ChannelInfo& info = layout.GetChannel(source.channel);
        if (!layout.HasChannel(source.channel) || info.format != source.format || info.dimension != source.dimension ||
            (given & Bit(source.channel)) != 0)
            return false;
        given |= Bit(source.channel);
        givenBytes += info.CalcSize();
    }
    // As SetVertices from no vertices: the block of the kept layout, then each channel written.
    UnshareMeshData();
    ResizeVerticesForOverwrite(count, GetAvailableChannels() | Bit(kShaderChannelVertex), 0,
                               VertexLayouts::kVertexChannelsDefault);
    VertexData& vertices = m_SharedData->m_VertexData;
    uint8_t* block = vertices.GetDataPtr();
    if (block == nullptr)
        return false;
    bool singleStream = vertices.GetStream(0).offset == 0;
    for (int s = 1; s < kMaxVertexStreams; ++s)
        singleStream = singleStream && vertices.GetStream(s).channelMask == 0;
    const size_t used = size_t(count) * vertices.GetStream(0).stride;
    if (singleStream && given == vertices.GetChannelMask() && givenBytes == vertices.GetStream(0).stride)
    {
        // Every byte of every vertex is a given channel's; past them lies the stream's alignment.
        if (used < vertices.GetDataSize())
            std::memset(block + used, 0, vertices.GetDataSize() - used);
    }
    else
    {
        // Channels not given stay zero, as in the block SetVertices makes.
        std::memset(block, 0, vertices.GetDataSize());
    }
    float lo[3] = {kMeshInfinity, kMeshInfinity, kMeshInfinity}, hi[3] = {-kMeshInfinity, -kMeshInfinity, -kMeshInfinity};
    // A run of vertices at a time, every channel into it while its part of the block is in the
    // cache: one channel after the other over the whole block would fetch it once per channel.
    constexpr uint32_t kRun = 128;
    // The UI vertex's channels (position, colour, two UV sets, normal, tangent) in one stream.
    static constexpr uint32_t kUISizes[] = {12, 4, 8, 8, 12, 16};
    bool uiVertex = singleStream && sourceCount == 6;
    const uint8_t* in[6] = {};
    uint32_t offsets[6] = {};
    for (int i = 0; uiVertex && i < 6; ++i)
    {
        uiVertex = vertices.GetChannel(sources[i].channel).CalcSize() == kUISizes[i];
        in[i] = static_cast<const uint8_t*>(sources[i].elements);
        offsets[i] = vertices.GetChannel(sources[i].channel).offset;
    }
    static constexpr uint32_t kUsualOffsets[] = {0, 24, 28, 36, 12, 44};
    const bool usualOffsets =
        uiVertex && vertices.GetStream(0).stride == 60 && std::memcmp(offsets, kUsualOffsets, sizeof(offsets)) == 0;
    const uint8_t* positions = vertices.GetChannelDataPtr(kShaderChannelVertex);
    const uint32_t positionStride = vertices.GetChannelStride(kShaderChannelVertex);
    for (uint32_t first = 0; uiVertex && first < count; first += kRun)
    {
        const uint32_t n = std::min(kRun, count - first);
#if defined(__SSE2__)
        if (usualOffsets)
        {
            InterleaveUIVertexFolding(first, n, count, in, block, lo, hi);
            continue;
        }
#endif
        if (usualOffsets)
            InterleaveUIVertex(first, n, in, block);
        else
            InterleaveFixed<12, 4, 8, 8, 12, 16>(first, n, in, offsets, block, vertices.GetStream(0).stride);
        FoldPositions(positions + size_t(first) * positionStride, positionStride, n, nullptr, n, lo, hi);
    }
    for (uint32_t first = 0; !uiVertex && first < count; first += kRun)
    {
        const uint32_t n = std::min(kRun, count - first);
        for (int i = 0; i < sourceCount; ++i)
        {
            const ShaderChannel channel = sources[i].channel;
            uint8_t* out = vertices.GetChannelDataPtr(channel) + size_t(first) * vertices.GetChannelStride(channel);
            const uint32_t size = vertices.GetChannel(channel).CalcSize();
            const auto* in = static_cast<const uint8_t*>(sources[i].elements) + size_t(first) * size;
            if (i == 0)
                CopyPositionsFolding(reinterpret_cast<const Vector3f*>(in), n, out, vertices.GetChannelStride(channel),
                                     lo, hi);
            else
                CopyStridedElements(n, in, size, out, vertices.GetChannelStride(channel), size);
        }
    }
    std::memcpy(folded.lo, lo, sizeof(lo));
    std::memcpy(folded.hi, hi, sizeof(hi));
    // What the setters one by one leave: the state bits, and the users told in the same order.
    SetChannelsDirty(Bit(kShaderChannelVertex), false);
    RecalculateBoundsInternal(&folded);
    NotifyBoundsChanged();
    for (int i = 1; i < sourceCount; ++i)
    {
        if (sources[i].channel == kShaderChannelColor)
            m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
        SetChannelsDirty(Bit(sources[i].channel), false);
    }
    return true;
}

namespace
{
// The channels of a packed UI vertex in the order SetVertexStreams is given them, with their
// formats, dimensions and offsets in the 60-byte vertex.
struct PackedUIChannel
{
    ShaderChannel channel;
    uint8_t format;
    uint8_t dimension;
    uint32_t offset;
};
constexpr PackedUIChannel kPackedUIChannels[] = {
    {kShaderChannelVertex, kChannelFormatFloat, 3, 0},     {kShaderChannelColor, kChannelFormatColor, 4, 24},
    {kShaderChannelTexCoord0, kChannelFormatFloat, 2, 28}, {kShaderChannelTexCoord1, kChannelFormatFloat, 2, 36},
    {kShaderChannelNormal, kChannelFormatFloat, 3, 12},    {kShaderChannelTangent, kChannelFormatFloat, 4, 44},
};

bool HasPackedUILayout(const VertexData& layout)
{
    uint32_t mask = 0;
    for (const PackedUIChannel& c : kPackedUIChannels)
    {
        const ChannelInfo& info = layout.GetChannel(c.channel);
        if (!layout.HasChannel(c.channel) || info.format != c.format || info.dimension != c.dimension ||
            info.stream != 0 || info.offset != c.offset)
            return false;
        mask |= Bit(c.channel);
    }
    for (int s = 1; s < kMaxVertexStreams; ++s)
        if (layout.GetStream(s).channelMask != 0)
            return false;
    return layout.GetChannelMask() == mask && layout.GetStream(0).offset == 0 && layout.GetStream(0).stride == 60;
}
} // namespace

bool Mesh::SetPackedUIVertices(uint32_t count, const void* vertices, PositionBox& folded, bool given)
{
    if (vertices == nullptr)
        return false;
    struct Copy
    {
        const void* from;
        bool given;
    } copy{vertices, given};
    const PackedUIWriter write = [](void* context, uint8_t* to, uint32_t n, PositionBox& box)
    {
        const Copy& c = *static_cast<const Copy*>(context);
        std::memcpy(to, c.from, size_t(n) * 60);
        if (c.given)
            return;
        // Folded from the copy in the runs, and with the accumulators, SetVertexStreams folds
        // them: the same box to the bit, signed zeros included.
        float lo[3] = {kMeshInfinity, kMeshInfinity, kMeshInfinity}, hi[3] = {-kMeshInfinity, -kMeshInfinity, -kMeshInfinity};
        constexpr uint32_t kRun = 128;
        for (uint32_t first = 0; first < n; first += kRun)
        {
            const uint32_t run = std::min(kRun, n - first);
            FoldPositions(to + size_t(first) * 60, 60, run, nullptr, run, lo, hi);
        }
        std::memcpy(box.lo, lo, sizeof(lo));
        std::memcpy(box.hi, hi, sizeof(hi));
    };
    return SetPackedUIVertices(count, write, &copy, folded);
}

bool Mesh::SetPackedUIVertices(uint32_t count, PackedUIWriter write, void* context, PositionBox& folded)
{
    if (count == 0 || count >= kMaxSupportedVertexCount || GetVertexCount() != 0 || write == nullptr ||
        !HasPackedUILayout(m_SharedData->m_VertexData))
        return false;
    UnshareMeshData();
    ResizeVerticesForOverwrite(count, GetAvailableChannels() | Bit(kShaderChannelVertex), 0,
                               VertexLayouts::kVertexChannelsDefault);
    VertexData& data = m_SharedData->m_VertexData;
    uint8_t* block = data.GetDataPtr();
    if (block == nullptr)
        return false;
    PositionBox box = folded;
    if (HasPackedUILayout(data))
    {
        write(context, block, count, box);
        const size_t used = size_t(count) * 60;
        if (used < data.GetDataSize())
            std::memset(block + used, 0, data.GetDataSize() - used);
    }
    else
    {
        // The kept channels came out placed otherwise: each goes over on its own.
        std::vector<uint8_t> packed(size_t(count) * 60);
        write(context, packed.data(), count, box);
        std::memset(block, 0, data.GetDataSize());
        for (const PackedUIChannel& c : kPackedUIChannels)
            CopyStridedElements(count, packed.data() + c.offset, 60, data.GetChannelDataPtr(c.channel),
                                data.GetChannelStride(c.channel), data.GetChannel(c.channel).CalcSize());
    }
    std::memcpy(folded.lo, box.lo, sizeof(box.lo));
    std::memcpy(folded.hi, box.hi, sizeof(box.hi));
    // What SetVertexStreams leaves, in its order.
    SetChannelsDirty(Bit(kShaderChannelVertex), false);
    RecalculateBoundsInternal(&folded);
    NotifyBoundsChanged();
    for (size_t i = 1; i < std::size(kPackedUIChannels); ++i)
    {
        if (kPackedUIChannels[i].channel == kShaderChannelColor)
            m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
        SetChannelsDirty(Bit(kPackedUIChannels[i].channel), false);
    }
    return true;
}

bool Mesh::CheckSetterCount(uint32_t count, const char* name)
{
    if (count == GetVertexCount())
        return true;
    char message[192];
    std::snprintf(message, sizeof(message),
                  "Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                  name);
    ErrorStringObject(message, GetInstanceID());
    return false;
}

void Mesh::WriteChannel(ShaderChannel channel, uint8_t format, uint8_t dimension, const void* elements)
{
    VertexData& vertices = m_SharedData->m_VertexData;
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (!vertices.HasChannel(channel) || info.format != format || info.dimension != dimension)
    {
        VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
        layout.channels[channel] = {format, dimension};
        ResizeVertices(GetVertexCount(), GetAvailableChannels() | Bit(channel), Bit(channel), layout);
    }
    uint8_t* out = vertices.GetChannelDataPtr(channel);
    if (out == nullptr)
        return;
    const uint32_t size = vertices.GetChannel(channel).CalcSize();
    const uint32_t stride = vertices.GetChannelStride(channel);
    CopyStridedElements(GetVertexCount(), static_cast<const uint8_t*>(elements), size, out, stride, size);
}

bool Mesh::SetChannel(ShaderChannel channel, const void* elements, uint32_t count, const char* name, uint8_t format,
                      uint8_t dimension)
{
    UnshareMeshData();
    if (elements == nullptr || count == 0)
    {
        ResizeVertices(GetVertexCount(), GetAvailableChannels() & ~Bit(channel));
        return true;
    }
    if (!CheckSetterCount(count, name))
        return false;
    WriteChannel(channel, format, dimension, elements);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    if (!SetChannel(kShaderChannelNormal, normals, count, "normals", kChannelFormatFloat, 3))
        return;
    m_StateBits |= kVerticesDirty;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    if (!SetChannel(kShaderChannelTangent, tangents, count, "tangents", kChannelFormatFloat, 4))
        return;
    m_StateBits |= kVerticesDirty;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetUv(int uvIndex, const float* uvs, int components, uint32_t count)
{
    static const char* const kNames[4] = {"uv", "uv2", "uv3", "uv4"};
    if (uvIndex < 0 || uvIndex > 3 || components < 1 || components > 4)
        return;
    const auto channel = static_cast<ShaderChannel>(kShaderChannelTexCoord0 + uvIndex);
    if (SetChannel(channel, uvs, count, kNames[uvIndex], kChannelFormatFloat, static_cast<uint8_t>(components)))
        SetChannelsDirty(Bit(channel), false);
}

void Mesh::SetColors(const ColorRGBA32* colors, uint32_t count)
{
    // The devices here want colours in plain order: the swizzled-colour bit stays clear.
    if (!SetChannel(kShaderChannelColor, colors, count, "colors", kChannelFormatColor, 4))
        return;
    m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
    m_StateBits |= kVerticesDirty;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    if (!SetChannel(kShaderChannelColor, colors, count, "colors", kChannelFormatFloat, 4))
        return;
    m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
    m_StateBits |= kVerticesDirty;
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::SwizzleVertexColorsIfNeeded(bool)
{
    // The capability is off on every device here and the conversion is the identity; only the
    // bit follows the channel's format.
    const VertexData& vertices = m_SharedData->m_VertexData;
    if (!vertices.HasChannel(kShaderChannelColor) ||
        vertices.GetChannel(kShaderChannelColor).format != kChannelFormatColor)
        m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
}

void Mesh::UnswizzleVertexColors(bool)
{
    m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
}

// ---- Readers ----

void Mesh::ExtractChannel(ShaderChannel channel, ChannelFormatDimension format, void* out) const
{
    VertexDataInfo target;
    target.SetAsSingleChannel(out, GetVertexCount(), channel, format);
    CopyVertexDataChannels(GetVertexCount(), Bit(channel), m_SharedData->m_VertexData, target);
}

void Mesh::ExtractVertexArray(Vector3f* out) const
{
    ExtractChannel(kShaderChannelVertex, {kChannelFormatFloat, 3}, out);
}

void Mesh::ExtractColorArray(ColorRGBA32* out) const
{
    ExtractChannel(kShaderChannelColor, {kChannelFormatColor, 4}, out);
}

void Mesh::ExtractColorArray(ColorRGBAf* out) const
{
    ExtractChannel(kShaderChannelColor, {kChannelFormatFloat, 4}, out);
}

void Mesh::ExtractNormalArray(Vector3f* out) const
{
    ExtractChannel(kShaderChannelNormal, {kChannelFormatFloat, 3}, out);
}

void Mesh::ExtractTangentArray(Vector4f* out) const
{
    ExtractChannel(kShaderChannelTangent, {kChannelFormatFloat, 4}, out);
}

void Mesh::ExtractUvArray(int uvIndex, float* out, int components) const
{
    if (uvIndex < 0 || uvIndex > 3 || components < 1 || components > 4)
        return;
    ExtractChannel(static_cast<ShaderChannel>(kShaderChannelTexCoord0 + uvIndex),
                   {kChannelFormatFloat, static_cast<uint8_t>(components)}, out);
}

void Mesh::GetVertexBufferData(VertexBufferData& out) const
{
    ::GetVertexBufferData(GetVertexData(), out);
}

void Mesh::UpdateVertexFormat()
{
    const VertexData& v = GetVertexData();
    VertexChannelsLayout layout = v.GetChannelsLayout();
    uint32_t changed = 0;
    // Signed-byte channels stay: no device here lacks them.
    if (!GetGraphicsCaps().hasHalfVertexFormat)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if (!v.HasChannel(c) || layout.channels[c].format != kChannelFormatFloat16)
                continue;
            layout.channels[c].format = kChannelFormatFloat;
            if (c == kShaderChannelNormal)
                layout.channels[c].dimension = 3;
            changed |= Bit(c);
        }
    }
    if (changed != 0)
    {
        UnshareMeshData();
        m_SharedData->m_VertexData.Resize(GetVertexCount(), changed, 0, CalculateStreamsLayout(), layout);
    }
    SwizzleVertexColorsIfNeeded(true);
}

// ---- Bounds ----

void Mesh::RecalculateBoundsInternal(const PositionBox* folded, const PositionBox* subMeshes)
{
    // Sub-meshes whose boxes are still what a fold gives keep them (read before the unshare).
    const uint32_t fresh = subMeshes == nullptr ? m_FreshSubMeshBounds : 0;
    UnshareMeshData();
    const VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t count = vertices.GetVertexCount();
    const uint8_t* p = vertices.GetChannelDataPtr(kShaderChannelVertex);
    const ChannelInfo& info = vertices.GetChannel(kShaderChannelVertex);
    if (count == 0 || p == nullptr || info.format != kChannelFormatFloat || info.dimension < 3)
    {
        m_LocalAABB = AABB();
    }
    else
    {
        const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
        float lo[3] = {kMeshInfinity, kMeshInfinity, kMeshInfinity}, hi[3] = {-kMeshInfinity, -kMeshInfinity, -kMeshInfinity};
        if (folded != nullptr)
        {
            std::memcpy(lo, folded->lo, sizeof(lo));
            std::memcpy(hi, folded->hi, sizeof(hi));
        }
        else
        {
            FoldPositions(p, stride, count, nullptr, count, lo, hi);
        }
        const uint8_t* base = vertices.GetChannelDataPtr(kShaderChannelVertex);
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
        {
            if (shape.index >= count)
                continue;
            Vector3f q;
            std::memcpy(&q, base + static_cast<size_t>(shape.index) * stride, sizeof(q));
            q += shape.vertex;
            for (int k = 0; k < 3; ++k)
            {
                lo[k] = std::min(lo[k], q[k]);
                hi[k] = std::max(hi[k], q[k]);
            }
        }
        const Vector3f mn(lo[0], lo[1], lo[2]), mx(hi[0], hi[1], hi[2]);
        m_LocalAABB = AABB((mn + mx) * 0.5f, (mx - mn) * 0.5f);
    }
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        if (s < 32 && ((fresh >> s) & 1u) != 0)
            m_FreshSubMeshBounds |= 1u << s;
        else
            RecalculateSubmeshBoundsInternal(s, subMeshes != nullptr ? &subMeshes[s] : nullptr);
    }
}

void Mesh::RecalculateBounds()
{
    RecalculateBoundsInternal();
    NotifyBoundsChanged();
}

void Mesh::SetFoldedBounds(const PositionBox& whole, const PositionBox* subMeshes)
{
    RecalculateBoundsInternal(&whole, subMeshes);
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

// ---- Normals, transformed copies, clearing ----

void CalculateNormals(const Vector3f* positions, const uint32_t* triangles, uint32_t vertexCount,
                      uint32_t triangleCount, Vector3f* normals)
{
    std::fill(normals, normals + vertexCount, Vector3f(0, 0, 0));
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = triangles[t * 3], b = triangles[t * 3 + 1], c = triangles[t * 3 + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // Not normalised: larger triangles weigh more.
        const Vector3f n = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = NormalizeSafe(normals[v]);
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    if (count > 0)
    {
        const ChannelInfo& position = GetVertexData().GetChannel(kShaderChannelVertex);
        if (position.format != kChannelFormatFloat || position.dimension != 3)
            CreateCustomFormatChannel(kShaderChannelVertex, kChannelFormatFloat, 3);
        std::vector<uint32_t> triangles;
        GetTriangles(triangles);
        std::vector<Vector3f> positions(count), normals(count);
        ExtractVertexArray(positions.data());
        CalculateNormals(positions.data(), triangles.data(), count, static_cast<uint32_t>(triangles.size() / 3),
                         normals.data());
        WriteChannel(kShaderChannelNormal, kChannelFormatFloat, 3, normals.data());
    }
    m_StateBits |= kVerticesDirty;
    NotifyObjectUsers(kDidModifyMesh);
}

namespace
{
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
}
} // namespace

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    const uint32_t count = from.GetVertexCount();
    const uint32_t channels = from.GetChannelMask();
    ResizeVertices(count, channels, channels, from.GetChannelsLayout(), from.GetStreamsLayout());
    VertexData& to = m_SharedData->m_VertexData;
    if (to.GetDataPtr() != nullptr && from.GetDataPtr() != nullptr)
    {
        CopyVertexDataChannels(count, channels & 0x7C, from, to);
        if (from.HasChannel(kShaderChannelVertex))
        {
            std::vector<Vector3f> points(count);
            source.ExtractVertexArray(points.data());
            TransformPoints3x4(matrix, points.data(), sizeof(Vector3f), points.data(), sizeof(Vector3f),
                               static_cast<int>(count));
            VertexDataInfo view;
            view.SetAsSingleChannel(points.data(), count, kShaderChannelVertex, {kChannelFormatFloat, 3});
            CopyVertexDataChannels(count, Bit(kShaderChannelVertex), view, to);
        }
        const Matrix3x3f linear(matrix);
        Matrix3x3f inverseTranspose = linear;
        inverseTranspose.InvertTranspose();
        // Directions: turned by the 3 x 3 part (normals by its inverse transpose), normalised,
        // a length of 1e-5 or less becoming zero; a tangent's w is kept.
        const auto transformDirections = [&](ShaderChannel channel, uint8_t dimension, const Matrix3x3f& turn)
        {
            if (!from.HasChannel(channel))
                return;
            std::vector<float> values(static_cast<size_t>(count) * dimension);
            VertexDataInfo view;
            view.SetAsSingleChannel(values.data(), count, channel, {kChannelFormatFloat, dimension});
            CopyVertexDataChannels(count, Bit(channel), from, view);
            for (uint32_t v = 0; v < count; ++v)
            {
                float* d = &values[size_t(v) * dimension];
                const Vector3f r = NormalizeOrZero(turn.MultiplyVector3(Vector3f(d[0], d[1], d[2])));
                d[0] = r.x;
                d[1] = r.y;
                d[2] = r.z;
            }
            CopyVertexDataChannels(count, Bit(channel), view, to);
        };
        transformDirections(kShaderChannelNormal, 3, inverseTranspose);
        transformDirections(kShaderChannelTangent, 4, linear);
    }
    if (source.m_SharedData != m_SharedData)
    {
        m_SharedData->m_IndexBuffer = source.m_SharedData->m_IndexBuffer;
        m_SharedData->m_SubMeshes = source.m_SharedData->m_SubMeshes;
        m_SharedData->m_Skinning.skin = source.m_SharedData->m_Skinning.skin;
    }
    m_StateBits = static_cast<uint8_t>((m_StateBits & ~kColorsSwizzled) | (source.m_StateBits & kColorsSwizzled));
    // The caller transforms the bounds.
    m_LocalAABB = source.m_LocalAABB;
    SetChannelsDirty(channels, true);
    ClearSkinCache();
}

void Mesh::ClearSharedData()
{
    SharedMeshData* next = nullptr;
    if (m_SpareSharedData != nullptr && m_SpareSharedData->GetRefCount() == 1)
    {
        // Only this mesh holds it: no one can take a reference to it any more.
        next = m_SpareSharedData;
        m_SpareSharedData = nullptr;
    }
    else
    {
        next = SharedMeshData::Create();
    }
    m_FreshSubMeshBounds = 0;
    const SharedMeshData& old = *m_SharedData;
    next->m_VertexData.ResetToEmptyCopyOf(old.m_VertexData);
    next->m_IndexBuffer.clear();
    next->m_SubMeshes.assign(1, SubMesh());
    // What Clear keeps of the skin: the bind poses.
    next->m_Skinning.bindPoses = old.m_Skinning.bindPoses;
    next->m_Skinning.skin.clear();
    next->m_Skinning.skin2.clear();
    next->m_Skinning.skin1.clear();
    // This mesh's reference to the old data moves to the spare.
    if (m_SpareSharedData != nullptr)
        m_SpareSharedData->Release();
    m_SpareSharedData = m_SharedData;
    m_SharedData = next;
}

void Mesh::Clear(bool keepVertexLayout)
{
    const uint32_t oldChannels = GetAvailableChannels();
    if (keepVertexLayout && m_SharedData->GetRefCount() != 1)
    {
        ClearSharedData();
        ClearBlendShapes(m_Shapes);
        m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
        ClearSkinCache();
        SetChannelsDirty(oldChannels, true);
        return;
    }
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    data.m_SubMeshes.clear();
    data.m_SubMeshes.emplace_back();
    ClearBlendShapes(m_Shapes);
    data.m_IndexBuffer.clear();
    if (GetVertexCount() > 0)
    {
        if (keepVertexLayout)
        {
            const VertexData& vertices = data.m_VertexData;
            data.m_VertexData.Resize(0, 0, 0, vertices.GetStreamsLayout(), vertices.GetChannelsLayout());
        }
        else
        {
            VertexData empty;
            data.m_VertexData.Swap(empty);
            m_StateBits |= kVerticesDirty;
        }
    }
    data.m_Skinning.skin.clear();
    m_StateBits &= static_cast<uint8_t>(~kColorsSwizzled);
    ClearSkinCache();
    SetChannelsDirty(oldChannels, true);
}

void Mesh::SetSkin(const BoneInfluence* skin, uint32_t count)
{
    UnshareMeshData();
    m_SharedData->m_Skinning.skin.assign(skin, skin + count);
    ClearSkinCache();
}

void RegisterClass_Mesh()
{
    RegisterInitializeClassCallback(Mesh::kClassID, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
}
