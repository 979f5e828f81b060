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
    node.drawCallback = &DrawUtil::DrawMeshRawFromNodeQueue;
    node.drawMultipleCallback = &RenderMultipleMeshes;
    node.cleanupCallback = &DrawUtil::CleanupDrawMeshRawFromNodeQueue;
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
    RenderMultipleMeshes(data, channels, true);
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
