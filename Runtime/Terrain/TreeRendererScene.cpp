// The tree renderer's scene renderers: one entry per tree instance telling which scene node draws
// it. A legacy mesh tree whose mesh resolves gets a renderer of its own, which the camera's
// culling sees only in the frames its tree is nearer than the mesh limit. LOD-group trees get
// none yet.
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"

Mesh* TreeRenderer::LegacyMesh(const TreeInstance& tree) const
{
    const auto& prototypes = m_Database->GetPrototypes();
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
        return nullptr;
    const TreeDatabase::Prototype& prototype = *prototypes[size_t(tree.index)];
    if (prototype.kind != TreeDatabase::Prototype::kMeshTree)
        return nullptr;
    return prototype.mesh;
}

void TreeRenderer::PopulateRenderers()
{
    if (m_Database == nullptr)
        return;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    m_InstanceSceneNodeIndex.assign(instances.size(), -1);
    m_LegacySceneNodes.reserve(instances.size());
    m_LegacyBounds.reserve(instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
        if (LegacyMesh(instances[i]) != nullptr)
            CreateMeshTreeRendererForTree(int(i));
}

void TreeRenderer::CreateMeshTreeRendererForTree(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& prototype = *m_Database->GetPrototypes()[size_t(tree.index)];
    const Vector3f w = m_TerrainPosition + Scale(tree.position, m_TerrainSize);
    Matrix4x4f matrix;
    matrix.SetTranslate(w);
    // Local to the tree's foot: scale and sway are the shader's, from the frame's properties.
    const AABB local = TreeBounds(m_Database->GetPrototypes(), tree, Vector3f(0.0f, 0.0f, 0.0f));
    auto* renderer = new LegacyTreeInstanceRenderer(*this, instance, LegacyMesh(tree), prototype.materials, matrix,
                                                    local);
    renderer->AnchorLightProbe(m_ProbeSetOffset, m_ProbeSetCount);
    m_InstanceSceneNodeIndex[size_t(instance)] = int(m_LegacySceneNodes.size());
    SceneNode node;
    node.renderer = renderer;
    node.layer = uint32_t(renderer->GetLayer());
    node.disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    m_LegacySceneNodes.push_back(node);
    AABB world;
    renderer->GetWorldAABB(world);
    m_LegacyBounds.push_back(world);
}

void TreeRenderer::ClearRenderers()
{
    m_InstanceSceneNodeIndex.clear();
    for (SceneNode& node : m_LegacySceneNodes)
        delete node.renderer;
    m_LegacySceneNodes.clear();
    m_LegacyBounds.clear();
    for (LODTreeInstanceData& record : m_LODTreeInstances)
    {
        if (record.localWind != nullptr)
            SpeedTreeWindManager::GetInstance().DeleteLocalWind(record.localWind);
        record.ReleaseWindProperties();
    }
    m_LODTreeInstances.clear();
}

void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr)
        return;
    m_InstanceSceneNodeIndex.push_back(-1);
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    if (instances.empty())
        return;
    const TreeInstance& tree = instances.back();
    const auto& prototypes = m_Database->GetPrototypes();
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr ||
        prototypes[size_t(tree.index)]->kind != TreeDatabase::Prototype::kMeshTree)
        return;
    if (m_TreeBinaryTree == nullptr ||
        !TreeBinaryTreeBuilder::AddLastTree(*m_TreeBinaryTree, m_TerrainPosition, m_TerrainSize, 500))
    {
        // The rebuilt tree's leaves are new: none of them is drawn yet.
        m_RenderedBatches.clear();
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_TerrainPosition, m_TerrainSize, 500);
    }
    if (LegacyMesh(tree) != nullptr && m_InstanceSceneNodeIndex.size() == instances.size())
        CreateMeshTreeRendererForTree(int(instances.size() - 1));
}

void TreeRenderer::ReloadTrees(int maxTreesPerLeaf)
{
    if (m_Database != nullptr)
    {
        m_RenderedBatches.clear();
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_TerrainPosition, m_TerrainSize, maxTreesPerLeaf);
    }
    m_MeshTreeIndices.clear();
    m_NeedsReload = true;
}

void TreeRenderer::TreeUpdated(int instance)
{
    if (m_Database == nullptr || instance < 0 || size_t(instance) >= m_InstanceSceneNodeIndex.size() ||
        size_t(instance) >= m_Database->GetInstances().size())
        return;
    const int n = m_InstanceSceneNodeIndex[size_t(instance)];
    if (n < 0 || size_t(n) >= m_LegacySceneNodes.size())
        return;
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    if (LegacyMesh(tree) == nullptr)
        return;
    SceneNode& node = m_LegacySceneNodes[size_t(n)];
    auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
    if (renderer->GetTreeIndex() != instance)
        return;
    node.disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    const AABB local = TreeBounds(m_Database->GetPrototypes(), tree, Vector3f(0.0f, 0.0f, 0.0f));
    m_LegacyBounds[size_t(n)] = renderer->UpdateTransform(renderer->GetCachedTransformInfo().worldMatrix, local);
}

void TreeRenderer::UpdateProbeIndex(int probeSetOffset, int probeCount)
{
    if (probeSetOffset == m_ProbeSetOffset && probeCount == m_ProbeSetCount)
        return;
    m_ProbeSetOffset = probeSetOffset;
    m_ProbeSetCount = probeCount;
    for (SceneNode& node : m_LegacySceneNodes)
        static_cast<LegacyTreeInstanceRenderer*>(node.renderer)->AnchorLightProbe(probeSetOffset, probeCount);
}

void TreeRenderer::CollectTreeRenderers(dynamic_array<SceneNode>& nodes, dynamic_array<AABB>& boxes)
{
    nodes.reserve(nodes.size() + m_MeshTreeIndices.size());
    boxes.reserve(boxes.size() + m_MeshTreeIndices.size());
    for (uint32_t i : m_MeshTreeIndices)
    {
        const int n = i < m_InstanceSceneNodeIndex.size() ? m_InstanceSceneNodeIndex[i] : -1;
        if (n < 0 || size_t(n) >= m_LegacySceneNodes.size())
            continue;
        nodes.push_back(m_LegacySceneNodes[size_t(n)]);
        boxes.push_back(m_LegacyBounds[size_t(n)]);
    }
    // The next culling's visible renderers tick each tree's wind afresh.
    for (LODTreeInstanceData& record : m_LODTreeInstances)
        record.flags = 0;
}

void TreeRenderer::LODTreeInstanceData::PrepareWindProperties()
{
    if (meshWindProperties != nullptr && meshWindProperties->GetPropertyCount() == 0)
        SpeedTreeWindManager::PrepareWindProperties(*meshWindProperties, false);
    if (billboardWindProperties != nullptr && billboardWindProperties->GetPropertyCount() == 0)
        SpeedTreeWindManager::PrepareWindProperties(*billboardWindProperties, true);
}

void TreeRenderer::LODTreeInstanceData::ReleaseWindProperties()
{
    if (meshWindProperties != nullptr)
        meshWindProperties->Release(kMemShader);
    if (billboardWindProperties != nullptr)
        billboardWindProperties->Release(kMemShader);
    meshWindProperties = nullptr;
    billboardWindProperties = nullptr;
}

int TreeRenderer::AppendLODTreeInstance(int prototypeIndex, const AABB& worldBounds, SpeedTreeWindAsset* windAsset,
                                        bool meshSheet, bool billboardSheet)
{
    LODTreeInstanceData& record = m_LODTreeInstances.push_back();
    record = LODTreeInstanceData();
    record.prototypeIndex = uint16_t(prototypeIndex);
    record.bounds = worldBounds;
    record.windAsset = windAsset;
    if (meshSheet)
        record.meshWindProperties = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemTerrain);
    if (billboardSheet)
        record.billboardWindProperties = ORVANE_NEW(ShaderPropertySheet, kMemShader)(kMemTerrain);
    // Prepared at once: every path that makes a record (population, injection) prepares it next.
    record.PrepareWindProperties();
    return int(m_LODTreeInstances.size()) - 1;
}

TreeRenderer::WindProperties TreeRenderer::ComputeWindProperties(int k, bool billboard)
{
    if (k < 0 || size_t(k) >= m_LODTreeInstances.size() || m_LODTreeInstances[size_t(k)].windAsset == nullptr)
        return WindProperties();
    LODTreeInstanceData& record = m_LODTreeInstances[size_t(k)];
    if ((record.flags & LODTreeInstanceData::kTickedThisFrame) == 0)
    {
        const SpeedTreeWind* wind = SpeedTreeWindManager::GetInstance().TickWind(record.windTimes, record.localWind,
                                                                                 record.bounds, *record.windAsset);
        if (wind != nullptr)
            record.flags |= LODTreeInstanceData::kWindActive;
        record.flags |= LODTreeInstanceData::kTickedThisFrame;
        ++m_WindTickCount;
        if (record.meshWindProperties != nullptr)
            SpeedTreeWindManager::FillWindProperties(*record.meshWindProperties, false, wind, record.windTimes);
        if (record.billboardWindProperties != nullptr)
            SpeedTreeWindManager::FillWindProperties(*record.billboardWindProperties, true, wind, record.windTimes);
    }
    WindProperties result;
    result.properties = billboard ? record.billboardWindProperties : record.meshWindProperties;
    result.windActive = (record.flags & LODTreeInstanceData::kWindActive) != 0;
    result.firstOscillationTime = record.windTimes.m_Times[0];
    return result;
}

void TreeRenderer::ApplyNearTreeProperties(uint32_t instance, const NearTreeProperties& properties, int layer)
{
    const int n = instance < m_InstanceSceneNodeIndex.size() ? m_InstanceSceneNodeIndex[instance] : -1;
    if (n < 0 || size_t(n) >= m_LegacySceneNodes.size())
        return;
    SceneNode& node = m_LegacySceneNodes[size_t(n)];
    node.layer = uint32_t(layer < 0 || layer > 31 ? 0 : layer);
    auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
    WriteNearTreeProperties(*renderer->GetPropertySheet(), properties);
    renderer->SetCustomProperties(renderer->GetPropertySheet());
    renderer->Update(properties.fullyFadedIn);
}
