/*
 * Draws single terrain patches and allocates their renderer objects from one shared pool. Setup
 * ties a renderer to a quadtree node, and Render passes on to RenderWithSecondaryMesh, which does
 * the drawing. Vertex and index buffers are fetched from the TerrainRenderer only when the node's
 * dirty flags ask for it or a buffer is absent, and are kept on the node between draws. The pool
 * outlives StaticDestroy for as long as renderers are still allocated.
 */
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainRenderer.h"

#include <new>

namespace
{
constexpr int kPoolChunkSize = 6400;

// Destruction is put off while blocks are live. If StaticDestroy comes with two renderers left, it
// only sets destroyRequested; the first delete brings live to 1, and the second brings it to 0 and
// destroys the pool.
struct NodeRendererPool
{
    MemoryPool* pool = nullptr;
    size_t live = 0;
    bool destroyRequested = false;

    void Create()
    {
        // Cancels a pending destruction, so a pool that still has live blocks is kept and used
        // again.
        destroyRequested = false;
        if (pool == nullptr)
            pool = ORVANE_NEW(MemoryPool, kMemTerrain)(true, "QuadTreeNodeRenderer",
                                                       static_cast<int>(sizeof(QuadTreeNodeRenderer)), kPoolChunkSize,
                                                       kMemTerrain, 16);
    }
    void Destroy()
    {
        ORVANE_DELETE(pool, kMemTerrain);
        pool = nullptr;
        destroyRequested = false;
    }
};

NodeRendererPool s_NodeRendererPool;

RegisterRuntimeInitializeAndCleanup s_NodeRendererPoolCallbacks([](void*) { QuadTreeNodeRenderer::StaticInitialize(); },
                                                                [](void*) { QuadTreeNodeRenderer::StaticDestroy(); });
} // namespace

// The size argument is ignored because the pool's blocks are exactly sizeof(QuadTreeNodeRenderer);
// a larger derived class would not fit.
void* QuadTreeNodeRenderer::operator new(size_t)
{
    s_NodeRendererPool.Create();
    void* block = s_NodeRendererPool.pool->Allocate();
    // This form of operator new must not return null, so failure throws, before live is raised.
    if (block == nullptr)
        throw std::bad_alloc();
    ++s_NodeRendererPool.live;
    return block;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (block == nullptr || s_NodeRendererPool.pool == nullptr)
        return;
    // The block goes back first, because the last delete may destroy the pool just below.
    s_NodeRendererPool.pool->Deallocate(block);
    --s_NodeRendererPool.live;
    if (s_NodeRendererPool.destroyRequested && s_NodeRendererPool.live == 0)
        s_NodeRendererPool.Destroy();
}

void QuadTreeNodeRenderer::StaticInitialize()
{
    s_NodeRendererPool.Create();
}

void QuadTreeNodeRenderer::StaticDestroy()
{
    s_NodeRendererPool.destroyRequested = true;
    if (s_NodeRendererPool.live == 0)
        s_NodeRendererPool.Destroy();
}

size_t QuadTreeNodeRenderer::GetLiveCountForTests()
{
    return s_NodeRendererPool.live;
}

void QuadTreeNodeRenderer::Setup(TerrainRenderer* renderer, QuadTreeNode* node, int probeUsage, Transform* probeAnchor)
{
    m_TerrainRenderer = renderer;
    m_Node = node;
    m_ReflectionProbeUsage = probeUsage;
    SetProbeAnchorReference(PPtr<Transform>(probeAnchor));
}

void QuadTreeNodeRenderer::SetLightmapParams(uint16_t index, const Vector4f& scaleOffset, int lightmapType)
{
    // Any value other than kDynamicLightmap counts as static.
    const LightmapType type = lightmapType == kDynamicLightmap ? kDynamicLightmap : kStaticLightmap;
    SetLightmapIndexIntNoDirty(index, type);
    SetLightmapSTNoDirty(scaleOffset, type);
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    RenderWithSecondaryMesh(channels, nullptr);
}

void QuadTreeNodeRenderer::RenderWithSecondaryMesh(const ChannelAssigns& channels, Mesh* secondary)
{
    if (m_TerrainRenderer == nullptr || m_Node == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties != nullptr)
        device.SetShaderPropertiesCopied(*m_CustomProperties);

    QuadTreeNode& node = *m_Node;
    // The null test also covers a fetch that gave no buffer: the flag is cleared regardless, and
    // the next draw tries again.
    if ((node.flags & QuadTreeNode::kVerticesDirty) || node.vertexBuffer == nullptr)
    {
        // The old buffer is handed back before its pointer is overwritten, as the node keeps no
        // other reference to it.
        if (node.vertexBuffer != nullptr)
            m_TerrainRenderer->ReclaimPatchVertexBuffer(node.vertexBuffer);
        int stride = 0;
        node.vertexBuffer = m_TerrainRenderer->GetPatchVertexStream(node.x, node.y, node.level, stride);
        node.vertexStride = stride;
        node.drawRange.firstVertex = 0;
        node.flags &= ~QuadTreeNode::kVerticesDirty;
    }
    if ((node.flags & QuadTreeNode::kIndicesDirty) || node.indexBuffer == nullptr)
    {
        uint32_t count = 0;
        // Chosen by edgeMask alone, so the patch's position and level play no part.
        node.indexBuffer = m_TerrainRenderer->GetPatchIndexBuffer(node.edgeMask, &count);
        node.drawRange.indexCount = count;
        node.drawRange.topology = kPrimitiveTriangles;
        node.drawRange.firstIndexByte = 0;
        node.flags &= ~QuadTreeNode::kIndicesDirty;
    }
    if (node.vertexBuffer == nullptr || node.indexBuffer == nullptr)
        return;

    MeshVertexFormat* format = m_TerrainRenderer->GetPatchMeshVertexFormat();
    MeshBuffers buffers;
    buffers.indexBuffer = node.indexBuffer;
    buffers.vertexStreamCount = 1;
    buffers.vertexStreams[0].buffer = node.vertexBuffer;
    buffers.vertexStreams[0].stride = static_cast<uint32_t>(node.vertexStride);
    node.drawRange.baseVertex = 0;
    node.drawRange.vertexCount = TerrainRenderer::kPatchVertexCount;
    uint32_t available = format->GetChannelMask();
    const MeshVertexFormat* secondFormat = nullptr;
    // The draw covers kPatchVertexCount vertices in every stream, so a secondary mesh with fewer
    // would be read past its end. It is ignored and the patch is drawn alone.
    if (secondary != nullptr && secondary->GetVertexCount() >= uint32_t(TerrainRenderer::kPatchVertexCount))
    {
        // GetMeshBuffers writes into buffers, so this copy brings back the patch's own setup if
        // the call fails or adds no stream beyond the first.
        const MeshBuffers patchOnly = buffers;
        if (secondary->GetMeshBuffers(buffers, channels.sourceMask, nullptr, true) &&
            buffers.vertexStreamCount > patchOnly.vertexStreamCount)
        {
            available |= secondary->GetAvailableChannels();
            secondFormat = secondary->GetSharedMeshRenderingData().GetVertexFormat();
        }
        else
            buffers = patchOnly;
        // The patch's indices must drive the draw, whatever index buffer the secondary mesh has
        // put here.
        buffers.indexBuffer = node.indexBuffer;
    }
    // Needs the final channel mask, so it runs after the secondary mesh has added its channels.
    if (!AddDefaultStreamsToMeshBuffers(device, buffers, node.drawRange, channels.sourceMask, available))
        return;
    buffers.vertexDecl = format->GetVertexDeclaration(channels.sourceMask, secondFormat);
    if (buffers.vertexDecl == nullptr)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &node.drawRange, 1,
                       buffers.vertexDecl, channels);
}
