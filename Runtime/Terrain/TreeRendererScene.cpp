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

void TreeRenderer::ApplyNearTreeProperties(uint32_t, const NearTreeProperties&, int) {}
