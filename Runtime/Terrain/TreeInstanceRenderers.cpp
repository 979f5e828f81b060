#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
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
    RenderMesh(m_Mesh, subsetIndex, channels);
}

void LegacyTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
{
    AddMeshAsRenderNode(m_Mesh, queue, a, b, tagID);
}

void LegacyTreeInstanceRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels, false);
}
