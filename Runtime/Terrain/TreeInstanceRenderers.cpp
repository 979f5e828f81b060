#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderingData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/TreeRenderer.h"

TreeIntermediateRenderer::TreeIntermediateRenderer(TreeType type, const TreeRenderer& owner, int treeIndex)
    : m_TreeType(type), m_TreeRenderer(&owner), m_TreeIndex(treeIndex)
{
}

AABB TreeIntermediateRenderer::UpdateTransform(const Matrix4x4f& matrix, const AABB& localBounds)
{
    m_TransformInfo.worldMatrix = matrix;
    m_TransformInfo.transformType = ComputeTransformType(matrix, Vector3f::epsilon);
    m_TransformInfo.localAABB = localBounds;
    TransformAABB(localBounds, matrix, m_TransformInfo.worldAABB);
    return m_TransformInfo.worldAABB;
}

void TreeIntermediateRenderer::AnchorLightProbe(int probeSetOffset, int probeCount)
{
    if (m_UseLightProbes == 0)
        return;
    const bool baked = probeSetOffset >= 0 && m_TreeIndex < probeCount;
    m_UseLightProbes = baked ? 2 : 1;
    SetLightProbeIndex(baked ? probeSetOffset + m_TreeIndex : -1);
}

int TreeIntermediateRenderer::GetLayer() const
{
    const int layer = m_TreeRenderer->GetLastLayer();
    return layer < 0 || layer > 31 ? 0 : layer;
}

uint32_t TreeIntermediateRenderer::GetLayerMask() const
{
    return 1u << GetLayer();
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(const TreeRenderer& owner, int treeIndex, Mesh* mesh,
                                                       const std::vector<Orvane::Material*>& materials,
                                                       const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(kLegacy, owner, treeIndex), m_Materials(&materials)
{
    Initialize(matrix, localBounds, PPtr<Orvane::Material>(), 0, kShadowCastingOn, true);
    m_Mesh = mesh;
    if (mesh != nullptr)
        mesh->GetIntermediateUsers().Add(m_UserNode);
}

void LegacyTreeInstanceRenderer::Update(bool castAndReceiveShadows)
{
    m_CastShadows = castAndReceiveShadows ? kShadowCastingOn : kShadowCastingOff;
    m_ReceiveShadows = castAndReceiveShadows;
}

PPtr<Orvane::Material> LegacyTreeInstanceRenderer::GetMaterial(int i) const
{
    if (i < 0 || size_t(i) >= m_Materials->size())
        return PPtr<Orvane::Material>();
    return PPtr<Orvane::Material>((*m_Materials)[size_t(i)]);
}

void LegacyTreeInstanceRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_Mesh == nullptr)
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderPropertiesCopied(*m_CustomProperties);
    DrawUtil::DrawMeshRaw(channels, *m_Mesh, subsetIndex);
}

void LegacyTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
{
    if (m_Mesh == nullptr)
        return;
    if (m_Mesh->GetStateBits() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty))
        m_Mesh->CreateMesh();
    // The record holds the mesh's data as it is now; the node draws from it, not from the mesh.
    const int index = FlattenToRenderQueue(queue, *this, a, b, tagID);
    const int recordOffset = queue.ReserveAdditionalData(sizeof(MeshRenderingData));
    MeshRenderingData* record = reinterpret_cast<MeshRenderingData*>(queue.additionalData.data() + recordOffset);
    record->Init(*m_Mesh, nullptr, 0, nullptr);
    RenderNodeQueue::Node& node = queue.nodes[index];
    node.rendererDataOffset = recordOffset;
    node.drawCallback = &DrawUtil::DrawMeshRawFromNodeQueue;
    node.drawMultipleCallback = &RenderMultipleMeshes;
    node.cleanupCallback = &DrawUtil::CleanupDrawMeshRawFromNodeQueue;
}

void LegacyTreeInstanceRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels, false);
}
