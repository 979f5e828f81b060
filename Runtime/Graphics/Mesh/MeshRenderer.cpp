#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
MeshRenderer& AsMeshRenderer(void* receiver)
{
    return *static_cast<MeshRenderer*>(static_cast<Object*>(receiver));
}

void RendererDidModifyMesh(void* receiver, int, MessageData&)
{
    AsMeshRenderer(receiver).DidModifyMesh();
}

void RendererDidDeleteMesh(void* receiver, int, MessageData&)
{
    AsMeshRenderer(receiver).DidDeleteMesh();
}

const MeshRenderingData& NodeMeshData(const RenderNodeQueue& queue, int nodeIndex)
{
    return *reinterpret_cast<const MeshRenderingData*>(queue.additionalData.data() +
                                                       queue.nodes[nodeIndex].rendererDataOffset);
}

// Draws from the references the node holds, so a mesh changed or destroyed since the node was
// made still draws what it held then.
void DrawMeshFromNode(const RenderNodeQueue& queue, int nodeIndex, const ChannelAssigns& channels, int subset)
{
    const MeshRenderingData& data = NodeMeshData(queue, nodeIndex);
    const RenderNodeQueue::Node& node = queue.nodes[nodeIndex];
    GfxDevice& device = GetGfxDevice();
    if (node.customProperties != nullptr)
        device.SetShaderPropertiesShared(*node.customProperties);
    MeshBuffers buffers;
    if (!data.ExtractMeshBuffers(channels.sourceMask, buffers))
        return;
    const std::vector<SubMesh>& subMeshes = data.sharedMeshData->GetSubMeshes();
    if (subMeshes.empty())
        return;
    const int last = static_cast<int>(subMeshes.size()) - 1;
    const bool tessellated = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    const DrawBuffersRange range =
        SubMeshDrawBuffersRange(subMeshes[static_cast<size_t>(std::clamp(subset, 0, last))], tessellated);
    if (range.vertexCount == 0)
        return;
    device.DrawBuffers(buffers.indexBuffer, buffers.vertexStreams, buffers.vertexStreamCount, &range, 1,
                       buffers.vertexDecl, channels);
}

void CleanupMeshNode(RenderNodeQueue& queue, int nodeIndex)
{
    const int offset = queue.nodes[nodeIndex].rendererDataOffset;
    if (offset < 0)
        return;
    reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + offset)->Release();
}

// The batch draws take each instance's mesh from its renderer.
void RenderMultipleMeshRenderers(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    // Kept between frames so a batch draw allocates nothing once it has grown.
    thread_local std::vector<BatchInstanceData> instances;
    instances.assign(data.instances, data.instances + data.instanceCount);
    for (BatchInstanceData& instance : instances)
        if (instance.mesh == nullptr && instance.renderer != nullptr &&
            instance.renderer->GetRendererType() == Renderer::kRendererMesh)
            instance.mesh = static_cast<MeshRenderer*>(instance.renderer)->GetMeshUsedForRendering();
    RenderMultipleMeshData filled = data;
    filled.instances = instances.data();
    RenderMultipleMeshes(filled, channels, true);
}

void DrawMultipleMeshNodes(const RenderNodeQueue&, const RenderMultipleMeshData& data, const ChannelAssigns& channels,
                           bool)
{
    RenderMultipleMeshRenderers(data, channels);
}
} // namespace

ORVANE_IMPLEMENT_OBJECT(MeshRenderer, false)

MeshRenderer::MeshRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Renderer(kRendererMesh, label, mode), m_MeshNode(this)
{
}

MeshRenderer::~MeshRenderer()
{
    m_MeshNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyBounds, &RendererDidModifyMesh,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidModifyMesh, &RendererDidModifyMesh,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kDidDeleteMesh, &RendererDidDeleteMesh, 43);
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A stored reference to a streams mesh that is gone (or is no mesh) counts as none.
    if (!m_AdditionalVertexStreams.IsNull() && GetAdditionalVertexStreams() == nullptr)
        m_AdditionalVertexStreams = PPtr<Mesh>();
    UpdateCachedMesh();
}

void MeshRenderer::MainThreadCleanup()
{
    m_MeshNode.RemoveFromList();
    m_CachedMesh = nullptr;
    Super::MainThreadCleanup();
}

// ---- The mesh ----

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    // Subset indices address the sub-meshes of the mesh they were made for.
    if (m_CachedMesh != nullptr)
        ClearSubsetIndices();
    m_CachedMesh = mesh;
    SetTransformDirty();
    BoundsChanged();
    m_MeshNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->AddObjectUser(m_MeshNode);
}

void MeshRenderer::DidModifyMesh()
{
    SetTransformDirty();
    BoundsChanged();
}

void MeshRenderer::SetAdditionalVertexStreams(Mesh* mesh)
{
    m_AdditionalVertexStreams = mesh;
}

Mesh* MeshRenderer::GetAdditionalVertexStreams() const
{
    return m_AdditionalVertexStreams;
}

// ---- Bounds and identifiers ----

void MeshRenderer::CalculateLocalAABB(AABB& out, const Renderer& renderer, const Mesh& mesh)
{
    if (!renderer.IsPartOfStaticBatch() || mesh.GetSubMeshCount() == 0)
    {
        out = mesh.GetLocalAABB();
        return;
    }
    // Subset indices beyond the combined mesh's sub-meshes (a stale batch) take the last one.
    const int materials = renderer.GetMaterialCount();
    if (materials == 1)
    {
        out = mesh.GetSubMesh(mesh.GetSubMeshIndex(renderer.GetSubsetIndex(0))).localAABB;
        return;
    }
    MinMaxAABB box;
    for (int i = 0; i < materials; ++i)
        box.Encapsulate(MinMaxAABB(mesh.GetSubMesh(mesh.GetSubMeshIndex(renderer.GetSubsetIndex(i))).localAABB));
    out = AABB(box);
}

void MeshRenderer::UpdateLocalAABB()
{
    if (m_CachedMesh == nullptr)
    {
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return;
    }
    CalculateLocalAABB(m_TransformInfo.localAABB, *this, *m_CachedMesh);
}

int MeshRenderer::GetMeshStaticBatchIndex() const
{
    return m_CachedMesh != nullptr && IsPartOfStaticBatch() ? m_CachedMesh->GetInstanceID() : 0;
}

uint32_t MeshRenderer::GetMeshIDSmall() const
{
    return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0;
}

// ---- Drawing ----

void MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
{
    m_LastNodeIndex = -1;
    if (m_CachedMesh == nullptr)
        return;
    if ((m_CachedMesh->GetStateBits() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0)
        m_CachedMesh->CreateMesh();
    const int index = FlattenToRenderQueue(queue, *this, a, b, tagID);
    const int offset = queue.ReserveAdditionalData(sizeof(MeshRenderingData));
    auto* data = reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + offset);
    data->Init(*m_CachedMesh, GetAdditionalVertexStreams(), GetInstanceID(), nullptr);
    RenderNodeQueue::Node& node = queue.nodes[index];
    node.rendererData[0] = GetMeshIDSmall();
    node.rendererData[1] = static_cast<uint32_t>(GetMeshStaticBatchIndex());
    node.rendererDataOffset = offset;
    node.drawCallback = &DrawMeshFromNode;
    node.drawMultipleCallback = &DrawMultipleMeshNodes;
    node.cleanupCallback = &CleanupMeshNode;
    m_LastNodeIndex = index;
}

void MeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_CachedMesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderPropertiesShared(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *m_CachedMesh, subsetIndex, GetAdditionalVertexStreams());
}

void MeshRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshRenderers(data, channels);
}

// ---- Serialised form ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AdditionalVertexStreams, "m_AdditionalVertexStreams", 1);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)

void RegisterClass_MeshRenderer()
{
    RegisterInitializeClassCallback(MeshRenderer::kClassID, &MeshRenderer::RegisterClass,
                                    &MeshRenderer::InitializeClass, nullptr, &MeshRenderer::CleanupClass);
}
