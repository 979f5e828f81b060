/*
 * Picks, balances and submits terrain patches in three passes that run in order. RenderStep1
 * writes a state into the node tree from the root down, RenderStep2 splits patches that are too
 * coarse beside a finer one, and RenderStep3 turns the states into meshes and per-frame renderers.
 * The passes share m_Nodes: state is the current choice, while meshState is what the last
 * RenderStep3 left, and comparing them shows which meshes to drop. Linked terrains need each pass
 * finished on all of them before the next begins, because the later passes read, and RenderStep2
 * also changes, the neighbours' states.
 */
#include "Runtime/Terrain/TerrainRenderer.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr float kTerrainPi = 3.14159265358979323846f;

// One vertex of the patch stream; the layout BuildPatchMeshStreams describes.
struct PatchVertex
{
    Vector3f position;
    Vector3f normal;
    Vector2f uv;
};
// The stride handed out comes from the channel sizes while uploads use sizeof(PatchVertex), so
// padding or an extra member would make the two disagree.
static_assert(sizeof(PatchVertex) == 32, "the patch vertex is 32 bytes");

AABB MovedBounds(const AABB& box, const Vector3f& by)
{
    return AABB(box.GetCenter() + by, box.GetExtent());
}
} // namespace

// With null data the node array stays empty, and the three render steps then do nothing.
TerrainRenderer::TerrainRenderer(TerrainData* data, const Vector3f& position)
    : m_Position(position), m_TerrainData(data)
{
    if (data != nullptr)
    {
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    BuildPatchMeshStreams(m_PatchStream, m_PatchChannels);
    RebuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    // RemoveMesh pushes each node's vertex buffer onto the free list, so it must come before
    // DeleteDeviceBuffers, which deletes only what that list and the index cache hold.
    for (QuadTreeNode& node : m_Nodes)
        RemoveMesh(node);
    DeleteDeviceBuffers();
}

void TerrainRenderer::DeleteDeviceBuffers()
{
    // The device may already be gone at shutdown. The lists are emptied even then, so no stale
    // buffer pointer remains.
    GfxDevice* device = GetUncheckedGfxDevice();
    for (GfxBuffer* buffer : m_FreeVertexBuffers)
        if (device != nullptr)
            device->DeleteBuffer(buffer);
    m_FreeVertexBuffers.clear();
    for (PatchIndexBuffer& entry : m_IndexBuffers)
    {
        if (entry.buffer != nullptr && device != nullptr)
            device->DeleteBuffer(entry.buffer);
        entry = PatchIndexBuffer();
    }
}

// ---- The node tree ----

void TerrainRenderer::RebuildNodes()
{
    m_Nodes.clear();
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    // The root has the highest index, so its index plus one is the node count, and Root() relies
    // on it being the last element. With m_Levels 2 the loops below fill 16 + 4 + 1 = 21 nodes.
    m_Nodes.resize_initialized(static_cast<size_t>(GetPatchIndex(0, 0, m_Levels, m_Levels)) + 1, QuadTreeNode());
    for (int level = 0; level <= m_Levels; ++level)
    {
        // Patches per side double with each finer level: with m_Levels 3, level 3 has 1 and level
        // 0 has 8.
        const int size = 1 << (m_Levels - level);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                QuadTreeNode& node = m_Nodes[static_cast<size_t>(GetPatchIndex(x, y, level, m_Levels))];
                node.x = x;
                node.y = y;
                node.level = level;
                node.maxHeightError = heightmap.GetMaximumHeightError(x, y, level);
                node.worldBounds = MovedBounds(heightmap.GetBounds(x, y, level), m_Position);
            }
    }
}

// Resolves a grid coordinate here or one step over the border in a linked neighbour. The renderer
// output is set exactly when a node is returned, so callers must test the node before using it.
QuadTreeNode* TerrainRenderer::GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& renderer)
{
    renderer = nullptr;
    if (level < 0 || level > m_Levels || m_Nodes.empty())
        return nullptr;
    const int size = 1 << (m_Levels - level);
    if (x >= 0 && y >= 0 && x < size && y < size)
    {
        renderer = this;
        return &m_Nodes[static_cast<size_t>(GetPatchIndex(x, y, level, m_Levels))];
    }
    // The coordinate continues in a neighbour with this renderer's grid size.
    TerrainRenderer* next = nullptr;
    int nx = x, ny = y;
    // Only one axis is carried over. A diagonal step such as (-1, -1) picks the left neighbour but
    // keeps ny at -1, which the range test below turns into null.
    if (x == -1)
        next = m_LeftNeighbor, nx = size - 1;
    else if (x == size)
        next = m_RightNeighbor, nx = 0;
    else if (y == size)
        next = m_TopNeighbor, ny = 0;
    else if (y == -1)
        next = m_BottomNeighbor, ny = size - 1;
    // A neighbour with fewer levels may have no node at this level at all, and one without data
    // has no nodes.
    if (next == nullptr || next->m_Levels < level || next->m_Nodes.empty())
        return nullptr;
    const int nsize = 1 << (next->m_Levels - level);
    if (nx < 0 || ny < 0 || nx >= nsize || ny >= nsize)
        return nullptr;
    renderer = next;
    return &next->m_Nodes[static_cast<size_t>(GetPatchIndex(nx, ny, level, next->m_Levels))];
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level)
{
    TerrainRenderer* renderer = nullptr;
    return GetNodeAndRenderer(x, y, level, renderer);
}

namespace
{
// Indexed by direction: -x, +x, +z, -z, where grid y runs along world z. CalculateEdgeMask uses
// the same order for its bits, so the order cannot change on its own.
constexpr int kNeighborDx[4] = {-1, 1, 0, 0};
constexpr int kNeighborDy[4] = {0, 0, 1, -1};
} // namespace

QuadTreeNode* TerrainRenderer::FindNeighbor(const QuadTreeNode& node, int direction)
{
    return GetNode(node.x + kNeighborDx[direction & 3], node.y + kNeighborDy[direction & 3], node.level);
}

QuadTreeNode* TerrainRenderer::FindNeighborAndRenderer(const QuadTreeNode& node, int direction,
                                                       TerrainRenderer*& renderer)
{
    return GetNodeAndRenderer(node.x + kNeighborDx[direction & 3], node.y + kNeighborDy[direction & 3], node.level,
                              renderer);
}

// Bit 0 of k selects the x half and bit 1 the y half: node (3, 1) at level 2 with k = 2 gives (6,
// 3) at level 1. A level 0 node yields null, as level -1 is rejected.
QuadTreeNode* TerrainRenderer::FindChild(const QuadTreeNode& node, int k)
{
    return GetNode(2 * node.x + (k & 1), 2 * node.y + (k >> 1), node.level - 1);
}

// A bit stays clear only where the same-level neighbour is covered, meaning a coarser patch is
// drawn there. If only the +x side is coarser, the mask is 15 - 2 = 13. A missing neighbour sets
// its bit like an equal or finer one. The result is final only after the transitions are enforced.
int TerrainRenderer::CalculateEdgeMask(const QuadTreeNode& node)
{
    int mask = 0;
    for (int d = 0; d < 4; ++d)
    {
        const QuadTreeNode* neighbor = FindNeighbor(node, d);
        if (neighbor == nullptr || neighbor->state != QuadTreeNode::kCovered)
            mask |= 1 << d;
    }
    return mask;
}

// ---- Level choice ----

void TerrainRenderer::RenderStep1(const Camera& camera, int maximumLOD, float pixelError, float baseMapDistance)
{
    RenderStep1(camera.GetPosition(), camera.GetNear(), camera.GetFov(), camera.GetCameraRect().height, maximumLOD,
                pixelError, baseMapDistance);
}

void TerrainRenderer::RenderStep1(const Vector3f& cameraPosition, float nearPlane, float fovDegrees, float pixelHeight,
                                  int maximumLOD, float pixelError, float baseMapDistance)
{
    // Clamping to 0..m_Levels guarantees that the descent from the root meets this level and ends
    // there.
    m_FinestLevel = maximumLOD < 0 ? 0 : std::min(maximumLOD, m_Levels);
    const float halfAngle = fovDegrees * 0.5f / 360.0f * 2.0f * kTerrainPi;
    // The near plane cancels out, leaving pixelHeight / (2 * pixelError * tan(halfAngle)). For 90
    // degrees, 1000 pixels and an error of 5 pixels this is 100, so a patch with a height error of
    // 0.5 is split up to a distance of 50.
    m_DistanceFactor = nearPlane / std::fabs(nearPlane * std::tan(halfAngle)) / (2.0f * pixelError / pixelHeight);
    m_CameraPosition = cameraPosition;
    // Kept squared so that it compares directly with squared distances.
    m_BaseMapDistanceSqr = baseMapDistance * baseMapDistance;
    if (!m_Nodes.empty())
        RecursiveCalculateLod(Root());
}

// Stops at a child that already has the state. This works for kCovered, the value passed here,
// because everything below a covered node is covered too, so an unchanged tree costs only one look
// at the four children.
void TerrainRenderer::MarkChildVisibilityRecurse(const QuadTreeNode& node, int state)
{
    if (node.level == 0)
        return;
    for (int k = 0; k < 4; ++k)
    {
        QuadTreeNode* child = FindChild(node, k);
        if (child != nullptr && child->state != state)
        {
            child->state = state;
            MarkChildVisibilityRecurse(*child, state);
        }
    }
}

// Makes a node the drawn one for its area and covers its whole subtree. The near flag is cleared
// as well as set, since nodes live across frames and would otherwise keep an old answer.
void TerrainRenderer::SetDrawnWithNearFlag(QuadTreeNode& node)
{
    const float d2 = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    node.state = QuadTreeNode::kDrawn;
    if (d2 < m_BaseMapDistanceSqr)
        node.flags |= QuadTreeNode::kNear;
    else
        node.flags &= ~QuadTreeNode::kNear;
    MarkChildVisibilityRecurse(node, QuadTreeNode::kCovered);
}

void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float d2 = CalculateSqrDistance(m_CameraPosition, node.worldBounds);
    const float reach = node.maxHeightError * m_DistanceFactor;
    // Comparing squares avoids a square root. An infinite height error never passes the distance
    // test, so such a node splits down to the finest level; a distance of 0 does the same.
    if (d2 > reach * reach || node.level == m_FinestLevel)
    {
        SetDrawnWithNearFlag(node);
        return;
    }
    node.state = QuadTreeNode::kSplit;
    for (int k = 0; k < 4; ++k)
        if (QuadTreeNode* child = FindChild(node, k))
            RecursiveCalculateLod(*child);
}

// ---- Transitions ----

void TerrainRenderer::RenderStep2()
{
    // Needs RenderStep1 to have run on the linked neighbours too. A neighbour running it later
    // would choose again from its root and undo the splits forced here.
    if (!m_Nodes.empty())
        EnforceLodTransitions(Root());
}

// Descends to the drawn nodes and checks their four sides. Only coarser neighbours are handled; a
// finer one is dealt with when its own drawn nodes are visited.
void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.state == QuadTreeNode::kCovered)
        return;
    if (node.state == QuadTreeNode::kSplit)
    {
        for (int k = 0; k < 4; ++k)
            if (QuadTreeNode* child = FindChild(node, k))
                EnforceLodTransitions(*child);
        return;
    }
    for (int d = 0; d < 4; ++d)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbor = FindNeighborAndRenderer(node, d, owner);
        // A neighbour that is itself drawn or split is not coarser than this node, and a root has
        // no parent to look at.
        if (neighbor == nullptr || neighbor->state != QuadTreeNode::kCovered || neighbor->level == owner->m_Levels)
            continue;
        QuadTreeNode* parent = owner->GetNode(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
        // A covered parent means the patch drawn there is at least two levels coarser. A drawn
        // level 0 patch beside a drawn level 2 patch finds both the level 0 neighbour and its
        // level 1 parent covered, so the level 1 node is made drawn.
        if (parent != nullptr && parent->state == QuadTreeNode::kCovered)
            owner->ForceSplitParent(*parent);
    }
}

// Makes a covered node drawn by splitting the drawn ancestor above it, one level per call. With
// level 3 drawn and a level 1 node passed in, the recursion first splits level 3 so that level 2
// is drawn, then level 2 is split. It runs on the renderer that owns the node, which may be a
// neighbour of the one that asked.
void TerrainRenderer::ForceSplitParent(QuadTreeNode& node)
{
    QuadTreeNode* parent = GetNode(node.x / 2, node.y / 2, node.level + 1);
    if (parent == nullptr)
        return;
    if (parent->state == QuadTreeNode::kCovered)
        ForceSplitParent(*parent);
    if (parent->state != QuadTreeNode::kDrawn)
        return;
    QuadTreeNode* children[4];
    for (int k = 0; k < 4; ++k)
    {
        children[k] = FindChild(*parent, k);
        if (children[k] != nullptr)
            SetDrawnWithNearFlag(*children[k]);
    }
    // The new, finer children may now sit beside patches two levels coarser, so the rule spreads
    // outward from them.
    for (QuadTreeNode* child : children)
        if (child != nullptr)
            EnforceLodTransitions(*child);
    parent->state = QuadTreeNode::kSplit;
}

// ---- Meshes ----

void TerrainRenderer::RenderStep3(Camera* camera, int layer, bool castShadows, int probeUsage, Transform* probeAnchor,
                                  const dynamic_array<Orvane::Material*>& splatMaterials,
                                  Orvane::Material* baseMapMaterial)
{
    // The asset can be destroyed while this renderer lives, so it is fetched again on each call.
    TerrainData* data = m_TerrainData;
    if (data == nullptr || m_Nodes.empty())
        return;
    const RenderParameters parameters{camera,      layer,           castShadows,    probeUsage,
                                      probeAnchor, &splatMaterials, baseMapMaterial};
    RecursiveRenderMeshes(Root(), data->GetHeightmap(), parameters);
}

// Brings meshes in line with the states chosen this frame, comparing each node's state with its
// meshState. Renderers are submitted anew for every drawn node, while vertex data is kept as long
// as the node stays drawn.
void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node, const Heightmap& heightmap,
                                            const RenderParameters& parameters)
{
    const int previous = node.meshState;
    if (node.state == QuadTreeNode::kDrawn)
    {
        // Vertices are normally requested only when a node becomes drawn; one with infinite height
        // error requests them on every pass.
        const bool rebuild =
            previous != QuadTreeNode::kDrawn || node.maxHeightError == std::numeric_limits<float>::infinity();
        BuildRenderer(node, rebuild, CalculateEdgeMask(node), heightmap);
        Matrix4x4f matrix;
        matrix.SetTranslate(m_Position);
        if ((node.flags & QuadTreeNode::kNear) == 0)
            CreateQuadTreeNodeRenderer(node, matrix, parameters.baseMapMaterial, parameters);
        else
            for (Orvane::Material* material : *parameters.splatMaterials)
                CreateQuadTreeNodeRenderer(node, matrix, material, parameters);
        // The node was split last time, so its descendants may still hold meshes that this patch
        // now replaces.
        if (previous == QuadTreeNode::kSplit)
            for (int k = 0; k < 4; ++k)
                if (QuadTreeNode* child = FindChild(node, k))
                    RecursiveRemoveMeshes(*child);
    }
    else if (node.state == QuadTreeNode::kSplit)
    {
        if (previous == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        for (int k = 0; k < 4; ++k)
            if (QuadTreeNode* child = FindChild(node, k))
                RecursiveRenderMeshes(*child, heightmap, parameters);
    }
    else
    {
        if (previous == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        else if (previous == QuadTreeNode::kSplit)
            for (int k = 0; k < 4; ++k)
                if (QuadTreeNode* child = FindChild(node, k))
                    RecursiveRemoveMeshes(*child);
    }
    node.meshState = node.state;
}

void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    // Follows meshState, not state: the descendants are already marked covered for this frame, and
    // only meshState still tells where meshes exist.
    if (node.meshState == QuadTreeNode::kSplit)
    {
        for (int k = 0; k < 4; ++k)
            if (QuadTreeNode* child = FindChild(node, k))
                RecursiveRemoveMeshes(*child);
    }
    else if (node.meshState == QuadTreeNode::kDrawn)
        RemoveMesh(node);
    node.meshState = QuadTreeNode::kCovered;
}

// Builds no geometry, only raises dirty flags. The bounds stored here are terrain-local, because
// m_Position reaches the renderer through the matrix instead.
void TerrainRenderer::BuildRenderer(QuadTreeNode& node, bool rebuildVertices, int edgeMask, const Heightmap& heightmap)
{
    if (rebuildVertices)
    {
        node.localBounds = heightmap.GetBounds(node.x, node.y, node.level);
        node.flags |= QuadTreeNode::kVerticesDirty;
    }
    if (edgeMask != node.edgeMask)
    {
        node.edgeMask = edgeMask;
        node.flags |= QuadTreeNode::kIndicesDirty;
    }
}

// Creates one renderer per call, so a near patch gets as many as there are splat materials, all
// referring to the same node. The raw pointer goes to AddIntermediateRenderer and is not kept
// here.
void TerrainRenderer::CreateQuadTreeNodeRenderer(QuadTreeNode& node, const Matrix4x4f& matrix,
                                                 Orvane::Material* material, const RenderParameters& parameters)
{
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer();
    renderer->Initialize(matrix, node.localBounds, PPtr<Orvane::Material>(material), parameters.layer,
                         parameters.castShadows ? 2 : 0, true);
    renderer->Setup(this, &node, parameters.probeUsage, parameters.probeAnchor);
    renderer->SetLightmapParams(m_LightmapIndices[0], m_LightmapST[0], 0);
    renderer->SetLightmapParams(m_LightmapIndices[1], m_LightmapST[1], 1);
    AddIntermediateRenderer(renderer, parameters.camera);
}

// Returns the vertex buffer to the free list but merely forgets the index buffer, which other
// nodes with the same edge mask may be using.
void TerrainRenderer::RemoveMesh(QuadTreeNode& node)
{
    if (node.vertexBuffer != nullptr)
    {
        ReclaimPatchVertexBuffer(node.vertexBuffer);
        node.indexBuffer = nullptr;
        node.vertexBuffer = nullptr;
        node.vertexStride = 0;
    }
    node.flags &= ~(QuadTreeNode::kVerticesDirty | QuadTreeNode::kIndicesDirty);
}

void TerrainRenderer::CleanupMeshes()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        if (node.state == QuadTreeNode::kDrawn)
            RemoveMesh(node);
        node.state = QuadTreeNode::kCovered;
        node.meshState = QuadTreeNode::kCovered;
    }
}

// ---- Reloads ----

void TerrainRenderer::ReloadAll()
{
    // Vertex buffers of drawn nodes go back to the free list here, before RebuildNodes clears the
    // nodes that point to them.
    CleanupMeshes();
    if (TerrainData* data = m_TerrainData)
    {
        // The level count must be refreshed first, since it sizes the new tree.
        m_Scale = data->GetHeightmap().GetScale();
        m_Levels = data->GetHeightmap().GetLevels();
    }
    RebuildNodes();
}

void TerrainRenderer::ReloadPrecomputedError()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    for (QuadTreeNode& node : m_Nodes)
    {
        node.maxHeightError = data->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
        // An already drawn patch would otherwise keep its vertices, because its unchanged
        // meshState asks for no rebuild.
        node.flags |= QuadTreeNode::kVerticesDirty;
    }
}

void TerrainRenderer::ReloadBounds()
{
    TerrainData* data = m_TerrainData;
    if (data == nullptr)
        return;
    // Only the world bounds used for distances change here; localBounds is refreshed when
    // BuildRenderer is asked for new vertices.
    for (QuadTreeNode& node : m_Nodes)
        node.worldBounds = MovedBounds(data->GetHeightmap().GetBounds(node.x, node.y, node.level), m_Position);
}

void TerrainRenderer::UnloadFromGfxDevice()
{
    for (QuadTreeNode& node : m_Nodes)
    {
        RemoveMesh(node);
        // Set after RemoveMesh, which clears both flags. The states are kept, so a patch that
        // stays drawn does not count as new, and these flags are what request its buffers again.
        node.flags |= QuadTreeNode::kVerticesDirty | QuadTreeNode::kIndicesDirty;
    }
    DeleteDeviceBuffers();
    m_PatchVertexFormat = nullptr;
}

// ---- Patch geometry ----

void TerrainRenderer::BuildPatchMeshStreams(StreamInfo& stream, VertexChannelsInfo& channels)
{
    // Offsets accumulate in the member order of PatchVertex and must match it: position at 0,
    // normal at 12, uv at 24, stride 32.
    channels = VertexChannelsInfo();
    const ChannelFormatDimension* defaults = VertexLayouts::kVertexChannelsDefault.channels;
    uint32_t offset = 0;
    for (int channel : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord0})
    {
        ChannelInfo& info = channels.channels[channel];
        info.stream = 0;
        info.offset = static_cast<uint8_t>(offset);
        info.format = defaults[channel].format;
        info.dimension = defaults[channel].dimension;
        offset += GetChannelByteSize(defaults[channel]);
    }
    // Lightmap coordinates are the patch coordinates.
    channels.channels[kShaderChannelTexCoord1] = channels.channels[kShaderChannelTexCoord0];
    // The second texture coordinate is listed as a channel but adds nothing to the stride, since
    // it reads the same bytes as the first.
    stream.channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0) |
                         (1u << kShaderChannelTexCoord1);
    stream.offset = 0;
    stream.stride = static_cast<uint8_t>(offset);
}

MeshVertexFormat* TerrainRenderer::GetPatchMeshVertexFormat()
{
    if (m_PatchVertexFormat == nullptr)
        m_PatchVertexFormat = GetMeshVertexFormatManager().GetMeshVertexFormat(m_PatchChannels);
    return m_PatchVertexFormat;
}

GfxBuffer* TerrainRenderer::GetPatchIndexBuffer(int mask, uint32_t* indexCount)
{
    // One index buffer per edge mask, created on first use and then shared. The cache owns it, so
    // callers must not delete or reclaim it.
    PatchIndexBuffer& entry = m_IndexBuffers[mask & (TerrainIndexGenerator::kMaskCount - 1)];
    if (entry.buffer == nullptr)
    {
        uint32_t count = 0;
        const uint16_t* list = TerrainIndexGenerator::GetPatchTriangleList(mask, count);
        GfxDevice& device = GetGfxDevice();
        entry.buffer = device.CreateIndexBuffer();
        entry.indexCount = count;
        device.UpdateBuffer(entry.buffer, kGfxBufferModeImmutable, kGfxBufferLabelDefault,
                            size_t(count) * sizeof(uint16_t), list, 0);
    }
    if (indexCount != nullptr)
        *indexCount = entry.indexCount;
    return entry.buffer;
}

GfxBuffer* TerrainRenderer::GetPatchVertexStream(int x, int y, int level, int& stride, int* vertexCount)
{
    // The caller holds the returned buffer until it gives it back through
    // ReclaimPatchVertexBuffer.
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = nullptr;
    if (!m_FreeVertexBuffers.empty())
    {
        buffer = m_FreeVertexBuffers[0];
        m_FreeVertexBuffers.erase(m_FreeVertexBuffers.begin());
    }
    else
        buffer = device.CreateVertexBuffer();
    stride = m_PatchStream.stride;
    // Zeroed so that defined values are uploaded even when the terrain data is gone. For 17 x 17
    // vertices this takes 289 * 32 = 9248 bytes of stack.
    alignas(32) PatchVertex vertices[kPatchVertexCount] = {};
    if (TerrainData* data = m_TerrainData)
        data->GetHeightmap().FillPatchVertices(StrideIterator<Vector3f>(&vertices[0].position, sizeof(PatchVertex)),
                                               StrideIterator<Vector3f>(&vertices[0].normal, sizeof(PatchVertex)),
                                               StrideIterator<Vector2f>(&vertices[0].uv, sizeof(PatchVertex)), x, y,
                                               level, this);
    device.UpdateBuffer(buffer, kGfxBufferModeDynamic, kGfxBufferLabelDefault, sizeof(vertices), vertices, 0);
    if (vertexCount != nullptr)
        *vertexCount = kPatchVertexCount;
    return buffer;
}

// Appends at the back while reuse takes from the front. Duplicates are not detected: a buffer
// reclaimed twice would later be handed to two patches.
void TerrainRenderer::ReclaimPatchVertexBuffer(GfxBuffer* buffer)
{
    if (buffer != nullptr)
        m_FreeVertexBuffers.push_back(buffer);
}
