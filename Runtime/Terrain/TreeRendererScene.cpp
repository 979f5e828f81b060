// The tree renderer's scene renderers: one entry per tree instance telling which scene node draws
// it. Until mesh trees and LOD-group trees get scene renderers of their own, no instance has one,
// so near mesh trees are left to their billboards' distance rules only.
#include "Runtime/Terrain/TreeRenderer.h"

void TreeRenderer::PopulateRenderers()
{
    if (m_Database == nullptr)
        return;
    m_InstanceSceneNodeIndex.assign(m_Database->GetInstances().size(), -1);
}

void TreeRenderer::ClearRenderers()
{
    m_InstanceSceneNodeIndex.clear();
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

void TreeRenderer::ApplyNearTreeProperties(uint32_t, const NearTreeProperties&, int) {}
