/*
 * Draws the particles of the ParticleSystem on the same game object, either as billboard quads or
 * as up to kMaxParticleMeshes meshes. UpdateCachedMesh checks the assigned meshes and packs the
 * usable ones into m_Data. For each camera, PrepareForRender and PrepareForMeshRender turn the
 * settings and that cache into plain data for the geometry work. RenderMultiple then only reads
 * each renderer's m_Draw and submits ranges of vertices that are already in the dynamic buffer.
 * World bounds arrive through Update, and a mesh's deletion arrives as a message that clears its
 * cache entries.
 */
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/TriStripper.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Rand.h"

#include <algorithm>
#include <cmath>
#include <vector>

ORVANE_IMPLEMENT_OBJECT(ParticleSystemRenderer, false)

namespace
{
// Billboard draws hold at most this many quads: 65536 vertices under 16-bit indices.
constexpr uint32_t kMaxBillboardsPerDraw = 16384;

// Looked up afresh on each call, so no pointer to the system can go stale here. The result is null
// without a game object or without a ParticleSystem on it, and callers must test for that.
ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    Orvane::GameObject* go = renderer.GetGameObjectPtr();
    return go != nullptr ? go->QueryComponent<ParticleSystem>() : nullptr;
}

// The void pointer is turned back into an Object before the downcast. The cast of the payload to
// Mesh relies on the class filter given at registration in InitializeClass.
void OnDidDeleteMeshMessage(void* receiver, int, MessageData& data)
{
    auto* renderer = static_cast<ParticleSystemRenderer*>(static_cast<Object*>(receiver));
    renderer->OnDidDeleteMesh(static_cast<Mesh*>(data.GetObject()));
}
} // namespace

// Copies the settings and the cached mesh pointers but not m_MeshUserNodes: a list node stands for
// one renderer in one mesh's user list and cannot be shared. A copy is therefore not entered in
// the user list of any mesh it points to.
void ParticleSystemRendererData::CopySettings(const ParticleSystemRendererData& other)
{
    m_RenderMode = other.m_RenderMode;
    m_SortMode = other.m_SortMode;
    m_MinParticleSize = other.m_MinParticleSize;
    m_MaxParticleSize = other.m_MaxParticleSize;
    m_CameraVelocityScale = other.m_CameraVelocityScale;
    m_VelocityScale = other.m_VelocityScale;
    m_LengthScale = other.m_LengthScale;
    m_SortingFudge = other.m_SortingFudge;
    m_NormalDirection = other.m_NormalDirection;
    m_RenderAlignment = other.m_RenderAlignment;
    m_Pivot = other.m_Pivot;
    m_CachedMeshMaxExtent = other.m_CachedMeshMaxExtent;
    for (int i = 0; i < kMaxParticleMeshes; ++i)
        m_CachedMeshes[i] = other.m_CachedMeshes[i];
}

ParticleSystemRenderer::ParticleSystemRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererParticleSystem, label, mode)
{
    // Each node carries this renderer, so a mesh that walks its user list gets back to the object
    // that caches it.
    for (ListNode<Object>& node : m_Data.m_MeshUserNodes)
        node.SetData(this);
    SetReflectionProbeUsage(0);
    // Drawn only once a particle system on the game object has handed over its bounds.
    SetVisible(false);
}

ParticleSystemRenderer::~ParticleSystemRenderer() = default;

void ParticleSystemRenderer::InitializeClass()
{
    // The last argument limits the handler to messages about meshes.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &OnDidDeleteMeshMessage, Mesh::kClassID);
}

void ParticleSystemRenderer::Reset()
{
    Super::Reset();
    // Done while the nodes still belong to the old cache, before m_Data is overwritten with
    // defaults below.
    UnlinkMeshUsers();
    for (dynamic_array<uint16_t>& indices : m_CachedMeshIndices)
        indices.clear();
    const ParticleSystemRendererData defaults;
    m_Data = defaults;
    for (PPtr<Mesh>& mesh : m_Mesh)
        mesh = PPtr<Mesh>();
    m_Data.m_CachedMeshMaxExtent = 0.0f;
    m_WorldBounds = AABB();
}

void ParticleSystemRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    ParticleSystemRendererData& d = m_Data;
    // The negated comparison also catches NaN, which fails every comparison and so becomes 0, just
    // like a negative size.
    if (!(d.m_MinParticleSize > 0.0f))
        d.m_MinParticleSize = 0.0f;
    // Keeps the maximum at or above the minimum: with 0.5 and 0.2 the maximum becomes 0.5. A NaN
    // maximum is replaced by the minimum too.
    if (!(d.m_MinParticleSize < d.m_MaxParticleSize))
        d.m_MaxParticleSize = d.m_MinParticleSize;
    // Clamps to 0..1. The argument order of std::min matters for NaN: it is not below 1.0, so the
    // first argument, 1.0, is returned.
    d.m_NormalDirection = d.m_NormalDirection < 0.0f ? 0.0f : std::min(1.0f, d.m_NormalDirection);
}

void ParticleSystemRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The cache is not part of the stored form, so it is rebuilt from the m_Mesh references once
    // they are loaded.
    UpdateCachedMesh();
}

void ParticleSystemRenderer::MainThreadCleanup()
{
    UnlinkMeshUsers();
    Super::MainThreadCleanup();
}

// Takes the nodes out of the lists and nothing more. The cached pointers and index arrays keep
// their contents, so a caller that goes on using the renderer has to reset them itself.
void ParticleSystemRenderer::UnlinkMeshUsers()
{
    for (ListNode<Object>& node : m_Data.m_MeshUserNodes)
        node.RemoveFromList();
}

// ---- meshes ------------------------------------------------------------------------

void ParticleSystemRenderer::SetMesh(int slot, PPtr<Mesh> mesh)
{
    if (slot < 0 || slot >= kMaxParticleMeshes)
        return;
    m_Mesh[slot] = mesh;
    // The whole cache is rebuilt for one slot, because accepting or dropping a mesh shifts the
    // entries of the slots after it.
    UpdateCachedMesh();
}

// Fills the cache from m_Mesh, with accepted meshes packed to the front whatever slot they came
// from. With slot 0 empty, A in slot 1, a mesh of two submeshes in slot 2 and B in slot 3, the
// cache becomes A, B, null, null. PrepareForMeshRender depends on this packing, as it stops at the
// first null.
void ParticleSystemRenderer::UpdateCachedMesh()
{
    m_Data.m_CachedMeshMaxExtent = 0.0f;
    // Every array is emptied first: an entry without an accepted mesh keeps no old indices.
    for (int j = 0; j < kMaxParticleMeshes; ++j)
    {
        m_Data.m_CachedMeshes[j] = nullptr;
        m_Data.m_MeshUserNodes[j].RemoveFromList();
        m_CachedMeshIndices[j].clear();
    }
    int accepted = 0;
    std::vector<uint16_t> triangles;
    for (int j = 0; j < kMaxParticleMeshes; ++j)
    {
        Mesh* mesh = m_Mesh[j];
        if (mesh == nullptr || mesh->GetSubMeshCount() != 1)
            continue;
        const SubMesh& subMesh = mesh->GetSubMesh(0);
        const SharedMeshData& data = mesh->GetSharedMeshData();
        const size_t bytes = size_t(subMesh.indexCount) * sizeof(uint16_t);
        // The start is tested first so that the subtraction cannot wrap around. With 600 index
        // bytes and a start at 588, 6 indices (12 bytes) just fit, while 9 indices (18 bytes)
        // reject the mesh.
        if (subMesh.firstByte > data.GetIndexByteCount() || bytes > data.GetIndexByteCount() - subMesh.firstByte)
            continue;
        const auto* source = reinterpret_cast<const uint16_t*>(data.GetIndexBytes() + subMesh.firstByte);
        triangles.clear();
        // Any other topology leaves the list empty. Such a mesh is still accepted and takes an
        // entry, but has no indices to draw.
        if (subMesh.topology == kPrimitiveTriangles)
            triangles.assign(source, source + subMesh.indexCount);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            Destripify(source, subMesh.indexCount, triangles);
        // An index past the vertices would make a job read outside the mesh.
        const uint32_t vertexCount = mesh->GetVertexCount();
        // The sum is made in 64 bits, so a negative or very large base vertex is judged by its
        // true value instead of a wrapped one. One bad index rejects the whole mesh.
        bool inRange = true;
        for (uint16_t index : triangles)
            inRange = inRange && int64_t(index) + subMesh.baseVertex >= 0 &&
                      int64_t(index) + subMesh.baseVertex < int64_t(vertexCount);
        if (!inRange)
            continue;
        dynamic_array<uint16_t>& out = m_CachedMeshIndices[accepted];
        // Keeps whole triangles only: 8 indices are cut to 6.
        out.resize_uninitialized(triangles.size() - triangles.size() % 3);
        // The base vertex is folded in here, so the stored indices count from the mesh's own
        // vertex 0.
        for (size_t k = 0; k < out.size(); ++k)
            out[k] = static_cast<uint16_t>(triangles[k] + subMesh.baseVertex);
        m_Data.m_CachedMeshes[accepted] = mesh;
        if (!m_Data.m_MeshUserNodes[accepted].IsInList())
            mesh->AddObjectUser(m_Data.m_MeshUserNodes[accepted]);
        // The largest length of an extent vector among the accepted meshes; an extent of (3, 4, 0)
        // counts as 5.
        m_Data.m_CachedMeshMaxExtent = std::max(m_Data.m_CachedMeshMaxExtent, Magnitude(mesh->GetLocalAABB().GetExtent()));
        ++accepted;
    }
}

void ParticleSystemRenderer::OnDidDeleteMesh(Mesh* mesh)
{
    if (mesh == nullptr)
        return;
    // Jobs in flight read the mesh's shared data through their own references; waiting keeps
    // the cache and the jobs agreeing on what was drawn.
    ParticleSystem::SyncRenderJobs();
    // The loop goes on after a match because one mesh may be assigned to several slots. Entries
    // are not packed again here, and the index arrays and maximum extent keep their values until
    // the next UpdateCachedMesh.
    for (int k = 0; k < kMaxParticleMeshes; ++k)
        if (m_Data.m_CachedMeshes[k] == mesh)
        {
            m_Data.m_CachedMeshes[k] = nullptr;
            m_Data.m_MeshUserNodes[k].RemoveFromList();
        }
}

// ---- scene -------------------------------------------------------------------------

void ParticleSystemRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameVisible();
}

void ParticleSystemRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (ParticleSystem* system = SystemOf(*this))
        system->RendererBecameInvisible();
}

void ParticleSystemRenderer::UpdateRenderer()
{
    if (SystemOf(*this) != nullptr)
    {
        // Undoes the SetVisible(false) of the constructor, or of an earlier pass through the other
        // branch.
        SetVisible(true);
        BoundsChanged();
    }
    else
    {
        // Nothing to draw: the renderer leaves the scene (even one made visible before).
        UpdateManagerState(false);
        SetVisible(false);
    }
    Super::UpdateRenderer();
}

void ParticleSystemRenderer::Update(const AABB& worldBounds)
{
    // The box has to be stored before the renderer is put into the scene, since
    // UpdateTransformInfo hands out m_WorldBounds as the world box.
    m_WorldBounds = worldBounds;
    UpdateManagerState(true);
}

// The system's bounds are in world space already: the transform does not move them again.
void ParticleSystemRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
        m_TransformInfo.transformType =
            static_cast<uint32_t>(GetTransform().CalculateTransformMatrix(m_TransformInfo.worldMatrix));
    if (m_BoundsDirty)
        UpdateLocalAABB();
    m_TransformInfo.worldAABB = m_WorldBounds;
}

// Works backwards from most renderers: the world box is the given one and the local box is derived
// from it. Without a game object there is no transform to undo, so both boxes are the same.
void ParticleSystemRenderer::UpdateLocalAABB()
{
    if (GetGameObjectPtr() == nullptr)
    {
        m_TransformInfo.localAABB = m_WorldBounds;
        return;
    }
    TransformAABB(m_WorldBounds, GetWorldToLocalMatrix(), m_TransformInfo.localAABB);
}

// Warns at most once per kind for each renderer, as the two flags are set here and a bad value
// would otherwise be reported on every call.
void ParticleSystemRenderer::WarnAboutOutOfRangeModes()
{
    if (m_Data.m_SortMode > kParticleSortModeYoungestInFront && !m_WarnedSortMode)
    {
        m_WarnedSortMode = true;
        DebugStringToFile("ParticleSystemRenderer sort mode is out of range; particles are drawn unsorted", 0, "",
                          __LINE__, kLogModeScriptWarning, GetInstanceID());
    }
    if (m_Data.m_RenderMode > kParticleSystemRenderModeMesh && !m_WarnedRenderMode)
    {
        m_WarnedRenderMode = true;
        DebugStringToFile("ParticleSystemRenderer render mode is out of range; particles are drawn as billboards", 0,
                          "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    }
}

// ---- per camera --------------------------------------------------------------------

void ParticleSystemRenderer::PrepareForRender(ParticleSystem& system, const Camera& camera, float farPlaneWidth,
                                              ParticleSystemParticles& particles, ParticleSystemTempData& temp) const
{
    // Switches the optional axis stream on before mesh particles are built; the call changes the
    // particle buffer, though this method is const for the renderer.
    if (m_Data.m_RenderMode == kParticleSystemRenderModeMesh)
        particles.SetUsesAxisOfRotation();
    // The size limits are linear in depth: a slope for perspective cameras and an offset for
    // orthographic ones. All four are cleared so that the pair not in use adds nothing.
    temp.minSizeSlope = temp.maxSizeSlope = temp.minSizeOffset = temp.maxSizeOffset = 0.0f;
    if (camera.GetOrthographic())
    {
        // An orthographic view is equally wide at every depth, so the limit is a fixed size: 0.01
        // of a width of 200 is 2.
        temp.minSizeOffset = m_Data.m_MinParticleSize * farPlaneWidth;
        temp.maxSizeOffset = m_Data.m_MaxParticleSize * farPlaneWidth;
    }
    else
    {
        const float far = camera.GetFar();
        // The view narrows in proportion to depth. With a far width of 200, a far distance of 100
        // and a minimum of 0.01 the slope is -0.02; at a camera-space z of -50 it gives 1, which
        // is 0.01 of the 100-wide view there.
        temp.minSizeSlope = -(farPlaneWidth * m_Data.m_MinParticleSize) / far;
        temp.maxSizeSlope = -(farPlaneWidth * m_Data.m_MaxParticleSize) / far;
    }
    temp.worldToCamera = camera.GetWorldToCameraMatrix();
    const ParticleSystemState& state = system.GetState();
    // Particles simulated in local space still need the system's matrix; the others are in world
    // space already and must not be moved twice.
    if (system.GetReadOnlyState().useLocalSpace)
        temp.particleToWorld = state.localToWorld;
    else
        temp.particleToWorld.SetIdentity();
    temp.systemRotation.SetIdentity();
    if (Orvane::GameObject* go = system.GetGameObjectPtr())
        if (Transform* transform = go->QueryComponentTransform())
            QuaternionToMatrix(transform->GetRotation(), temp.systemRotation);
    temp.cameraVelocity = camera.GetVelocity();
    temp.particleScale = state.systemScale;
    int tilesX = 1, tilesY = 1;
    UVModule& uv = system.GetUVModule();
    if (uv.GetEnabled())
    {
        // At least one tile, and at most what the 16-bit field holds. The Y count gets one bit
        // less, because its field also carries a flag.
        tilesX = std::clamp(uv.GetTilesX(), 1, 0xFFFF);
        tilesY = std::clamp(uv.GetTilesY(), 1, 0x7FFF);
    }
    temp.numTilesX = static_cast<uint16_t>(tilesX);
    // The flag is taken from the value already in temp, so numTilesY must be initialised before
    // this call; only the tile count is replaced.
    temp.numTilesY = static_cast<uint16_t>((temp.numTilesY & ParticleSystemTempData::kHasSheetIndexBit) | tilesY);
}

namespace
{
// The mesh a particle draws, from its seed; PrepareForMeshRender and the job agree on it.
int ChooseMesh(uint32_t randomSeed, int meshCount)
{
    if (meshCount <= 1)
        return 0;
    // The offset and the order of draws decide which mesh a seed gives, so changing either changes
    // the mesh of existing particles.
    Rand random(randomSeed - 1135456673u);
    // The low 23 bits divided by their largest value give a number from 0 to 1, both ends
    // included.
    const float r = static_cast<float>(random.Get() & 0x7FFFFFu) / 8388607.0f;
    const float count = static_cast<float>(meshCount);
    // Splits 0..1 into equal bands, one per mesh. A value on a border goes to the lower band: with
    // four meshes 0.5 picks mesh 1 and 0.6 picks mesh 2.
    for (int k = 0; k < meshCount; ++k)
        if (static_cast<float>(k) / count <= r && r <= static_cast<float>(k + 1) / count)
            return k;
    return 0;
}
} // namespace

// Gives code outside this file the same choice. The vertex and index totals of
// PrepareForMeshRender hold only if whoever writes the particles picks the same mesh for each
// seed.
int ChooseParticleMesh(uint32_t randomSeed, int meshCount)
{
    return ChooseMesh(randomSeed, meshCount);
}

// Plans the mesh geometry without writing any: it counts the usable meshes, takes references to
// their data, cuts the particles into chunks and settles one vertex layout for all meshes.
void ParticleSystemRenderer::PrepareForMeshRender(ParticleSystemTempMeshData& meshData,
                                                  const ParticleSystem& system) const
{
    // Everything below accumulates with maxima and running counts, so it must start from a fresh
    // value. This also drops what the last call left in meshData.
    meshData = ParticleSystemTempMeshData();
    int meshCount = 0;
    // Stops at the first entry that is null or has no vertices; later entries are not used even if
    // they hold a mesh.
    while (meshCount < kMaxParticleMeshes && m_Data.m_CachedMeshes[meshCount] != nullptr &&
           m_Data.m_CachedMeshes[meshCount]->GetVertexCount() > 0)
        ++meshCount;
    meshData.meshCount = static_cast<uint16_t>(meshCount);

    VertexChannelsLayout layout = VertexLayouts::kVertexChannelsDefault;
    for (int k = 0; k < meshCount; ++k)
    {
        const Mesh& mesh = *m_Data.m_CachedMeshes[k];
        ParticleMeshData& out = meshData.meshes[k];
        out.shared = mesh.AcquireSharedMeshData();
        const VertexData& vertexData = out.shared->GetVertexData();
        for (int c = 0; c < 4; ++c)
        {
            const int channel = kShaderChannelTexCoord0 + c;
            if (!vertexData.HasChannel(channel))
                continue;
            const uint8_t dimension = std::min<uint8_t>(vertexData.GetChannel(channel).dimension, 4);
            out.texCoordDimensions[c] = dimension;
            // All meshes share one layout, so each coordinate set is as wide as its widest mesh
            // needs: sets of 2 and 4 components give at least 4 for both.
            layout.channels[channel].dimension = std::max(layout.channels[channel].dimension, dimension);
            // The highest set in use plus one, not the number of sets: a mesh with sets 0 and 2
            // gives 3, and set 1 then gets room in the layout too.
            meshData.texCoordCount = std::max<uint16_t>(meshData.texCoordCount, static_cast<uint16_t>(c + 1));
        }
        // A borrowed pointer into this renderer's index array. It holds until that array is
        // cleared or resized, which UpdateCachedMesh and Reset do.
        out.indices = m_CachedMeshIndices[k].data();
        out.indexCount = static_cast<uint32_t>(m_CachedMeshIndices[k].size());
        meshData.maxMeshVertexCount = std::max(meshData.maxMeshVertexCount, static_cast<int>(out.shared->GetVertexCount()));
    }

    // Chunks: a chunk closes before the particle that would take it to 32768 vertices.
    const ParticleSystemParticles& particles = system.GetParticles();
    const size_t count = particles.array_size();
    int chunkVertices = 0, totalVertices = 0, totalIndices = 0;
    bool cut = false;
    if (meshCount > 0)
        for (size_t j = 0; j < count; ++j)
        {
            const ParticleMeshData& mesh = meshData.meshes[ChooseMesh(particles.randomSeed[j], meshCount)];
            const int vertices = static_cast<int>(mesh.shared->GetVertexCount());
            // With a mesh of 1000 vertices, 32 particles make 32000 and the next would make 33000,
            // so the chunk closes after 32. A mesh of 32768 vertices or more closes an empty chunk
            // first and then gets a chunk for each particle.
            if (chunkVertices + vertices >= 32768)
            {
                const int c = meshData.chunkCount++;
                // Ends are exclusive and counted from the first particle, not from the chunk's
                // start; a chunk begins where the one before it ended.
                meshData.chunkEndParticle[c] = static_cast<int>(j);
                meshData.chunkEndVertex[c] = totalVertices;
                meshData.chunkEndIndex[c] = totalIndices;
                chunkVertices = 0;
                // The last chunk slot has just been used, so particle j and all after it are left
                // out.
                if (meshData.chunkCount == kMaxParticleMeshChunks)
                {
                    WarningString("Mesh particle system has too many vertices - some particles will be ignored");
                    cut = true;
                    break;
                }
            }
            chunkVertices += vertices;
            totalVertices += vertices;
            totalIndices += static_cast<int>(mesh.indexCount);
        }
    // Closes the chunk still open. After a cut there is no slot left to write to; otherwise at
    // least one is free. With no particles this makes a single empty chunk.
    if (!cut && meshCount > 0)
    {
        const int c = meshData.chunkCount++;
        meshData.chunkEndParticle[c] = static_cast<int>(count);
        meshData.chunkEndVertex[c] = totalVertices;
        meshData.chunkEndIndex[c] = totalIndices;
    }

    if (meshCount > 0)
    {
        // The first mesh alone decides whether normals and tangents are written for all. The
        // tangent value 130 contains the 2 of the normal-only case, so tangents never come without
        // normals.
        const uint32_t first = m_Data.m_CachedMeshes[0]->GetAvailableChannels();
        if ((first & (1u << kShaderChannelTangent)) != 0)
            meshData.normalTangentMask = 130;
        else if ((first & (1u << kShaderChannelNormal)) != 0)
            meshData.normalTangentMask = 2;
    }
    uint32_t texBits = 0;
    for (int c = 0; c < meshData.texCoordCount; ++c)
        texBits |= 1u << (kShaderChannelTexCoord0 + c);
    meshData.channelMask = static_cast<uint32_t>(meshData.normalTangentMask) | texBits | (1u << kShaderChannelVertex) |
                           (1u << kShaderChannelColor);
    VertexChannelsInfo info;
    // Must follow the loop over the meshes, because the offsets and the stride depend on the
    // widened coordinate sets. The same info also selects the vertex format below, which keeps the
    // written bytes and the declared format in step.
    meshData.vertexStride = static_cast<uint16_t>(BuildSingleStreamChannelInfo(meshData.channelMask, layout, info));
    meshData.layout.stride = meshData.vertexStride;
    meshData.layout.normalOffset = info.channels[kShaderChannelNormal].offset;
    meshData.layout.colorOffset = info.channels[kShaderChannelColor].offset;
    for (int c = 0; c < 4; ++c)
    {
        meshData.layout.texCoordOffset[c] = info.channels[kShaderChannelTexCoord0 + c].offset;
        meshData.layout.texCoordDimension[c] = info.channels[kShaderChannelTexCoord0 + c].dimension;
    }
    meshData.layout.tangentOffset = info.channels[kShaderChannelTangent].offset;
    meshData.vertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(info);
}

// ---- drawing -----------------------------------------------------------------------

void ParticleSystemRenderer::Render(int, const ChannelAssigns& channels)
{
    BaseRenderer* self = this;
    // Invoked before RenderMultiple, so listeners have run by the time m_Draw is read.
    GlobalCallbacks::Get().afterCullingOfRendererType[kRendererParticleSystem].Invoke(
        &self, 1, GetRenderManager().GetCurrentCamera());
    // A single renderer is drawn as a batch of one, which keeps all the drawing code in
    // RenderMultiple.
    BatchInstanceData instance;
    instance.renderer = this;
    RenderMultipleMeshData data;
    data.instances = &instance;
    data.instanceCount = 1;
    RenderMultiple(data, channels);
}

void ParticleSystemRenderer::RenderMultiple(const RenderMultipleMeshData& batch, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    std::vector<ParticleSystemRenderer*> renderers;
    renderers.reserve(batch.instanceCount);
    // Null entries are skipped. The cast is unchecked, so a batch may hold particle system
    // renderers only.
    for (uint32_t i = 0; i < batch.instanceCount; ++i)
        if (batch.instances[i].renderer != nullptr)
            renderers.push_back(static_cast<ParticleSystemRenderer*>(batch.instances[i].renderer));

    // Mesh particles: one draw per chunk, in the particles' own space.
    for (ParticleSystemRenderer* r : renderers)
    {
        const ParticleSystemDrawState& d = r->m_Draw;
        const ParticleSystemTempMeshData& m = d.meshData;
        if (r->m_Data.m_RenderMode != kParticleSystemRenderModeMesh || d.particleCount == 0 || m.meshCount == 0 ||
            m.vertexFormat == nullptr)
            continue;
        device.SetWorldMatrixAndType(d.particleToWorld, 0);
        if (const ShaderPropertySheet* properties = r->GetCustomProperties())
            device.SetShaderPropertiesShared(*properties);
        VertexDeclaration* declaration = m.vertexFormat->GetVertexDeclaration(channels.sourceMask);
        for (int k = 0; k < m.chunkCount; ++k)
        {
            // Turns the running ends into a range: with ends at 32000 and 50000, chunk 1 starts at
            // vertex 32000 and has 18000 vertices.
            const int v0 = k == 0 ? 0 : m.chunkEndVertex[k - 1];
            const int i0 = k == 0 ? 0 : m.chunkEndIndex[k - 1];
            DynamicVBO::DrawParams params;
            params.stride = m.vertexStride;
            params.vertexOffset = d.vertexByteOffset + m.vertexStride * static_cast<uint32_t>(v0);
            params.vertexCount = static_cast<uint32_t>(m.chunkEndVertex[k] - v0);
            // Indices are 16 bits wide, hence two bytes each.
            params.indexOffset = d.indexByteOffset + 2u * static_cast<uint32_t>(i0);
            params.indexCount = static_cast<uint32_t>(m.chunkEndIndex[k] - i0);
            // Covers empty chunks and meshes without indices, as well as a buffer chunk that is no
            // longer valid.
            if (params.indexCount == 0 || !vbo.IsHandleValid(d.chunk))
                continue;
            vbo.DrawChunk(d.chunk, channels, m.channelMask, declaration, &params, 1);
        }
    }

    // Every billboard-like renderer of one camera shares one chunk: one draw of many ranges.
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    std::vector<DynamicVBO::DrawParams> ranges;
    const DynamicVBOChunkHandle* chunk = nullptr;
    for (ParticleSystemRenderer* r : renderers)
    {
        const ParticleSystemDrawState& d = r->m_Draw;
        if (r->m_Data.m_RenderMode == kParticleSystemRenderModeMesh || d.particleCount <= 0)
            continue;
        if (chunk == nullptr)
            chunk = &d.chunk;
        if (const ShaderPropertySheet* properties = r->GetCustomProperties())
            device.SetShaderPropertiesShared(*properties);
        uint32_t offset = d.vertexByteOffset;
        // Splits what 16-bit indices cannot reach in one draw: 40000 particles become ranges of
        // 16384, 16384 and 7232 quads.
        for (uint32_t left = static_cast<uint32_t>(d.particleCount); left > 0;)
        {
            const uint32_t n = std::min(left, kMaxBillboardsPerDraw);
            DynamicVBO::DrawParams params;
            params.stride = sizeof(ParticleSystemVertex);
            params.vertexOffset = offset;
            params.vertexCount = 4 * n;
            // Every range starts at index 0 again, since its vertex offset already points at its
            // own first quad.
            params.indexOffset = 0;
            params.indexCount = 6 * n;
            ranges.push_back(params);
            offset += static_cast<uint32_t>(sizeof(ParticleSystemVertex)) * 4 * n;
            left -= n;
        }
    }
    if (chunk == nullptr || ranges.empty() || !vbo.IsHandleValid(*chunk))
        return;
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetDefault(kParticleVertexChannelMask);
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels.sourceMask) : nullptr;
    vbo.DrawChunk(*chunk, channels, kParticleVertexChannelMask, declaration, ranges.data(),
                  static_cast<int>(ranges.size()));
}

// ---- stored form -------------------------------------------------------------------

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// The strings are the keys of the stored data, so renaming one loses that value in existing files;
// the first mesh has no number in its key. The cache, bounds and draw state are left out because
// they are worked out at run time.
template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data.m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Data.m_SortMode, "m_SortMode");
    transfer.Transfer(m_Data.m_MinParticleSize, "m_MinParticleSize");
    transfer.Transfer(m_Data.m_MaxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Data.m_CameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Data.m_VelocityScale, "m_VelocityScale");
    transfer.Transfer(m_Data.m_LengthScale, "m_LengthScale");
    transfer.Transfer(m_Data.m_SortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Data.m_NormalDirection, "m_NormalDirection");
    transfer.Transfer(m_Data.m_RenderAlignment, "m_RenderAlignment");
    transfer.Transfer(m_Data.m_Pivot, "m_Pivot");
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(ParticleSystemRenderer)

void RegisterClass_ParticleSystemRenderer()
{
    // InitializeClass is passed along as a callback; through it the mesh deletion handler gets
    // registered.
    RegisterInitializeClassCallback(ParticleSystemRenderer::kClassID, &ParticleSystemRenderer::RegisterClass,
                                    &ParticleSystemRenderer::InitializeClass, nullptr,
                                    &ParticleSystemRenderer::CleanupClass);
}
