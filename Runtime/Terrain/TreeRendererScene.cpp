// The tree renderer's scene renderers: one entry per tree instance telling which scene node draws
// it. A legacy mesh tree whose mesh resolves gets a renderer of its own, which the camera's
// culling sees only in the frames its tree is nearer than the mesh limit. An LOD-group tree gets
// one renderer per mesh renderer of its group and one for its billboard, chosen each frame by the
// tree renderer's own LOD manager, and shares one wind among them.
#include "Runtime/Terrain/TreeRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Graphics/LOD/LODGroup.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/Tree.h"
#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include <algorithm>

namespace
{
// The prototype's LOD group when it is a usable LOD-group tree whose group resolves.
LODGroup* TreeLODGroup(const TreeDatabase::Prototype* prototype)
{
    if (prototype == nullptr || prototype->kind != TreeDatabase::Prototype::kLODGroupTree)
        return nullptr;
    return prototype->lodGroup;
}

// The group's size in the world for one tree: the prototype's scale times the tree's.
float TreeLODWorldSize(const LODGroup& group, const TreeDatabase::Prototype& prototype, const TreeInstance& tree)
{
    // The width scale applies to the prototype's wider horizontal axis and the height scale to its
    // vertical one, and the larger product wins. For a group size of 10, a prototype scale of (1,
    // 2, 1), widthScale 1.5 and heightScale 0.8, that is max(1.5, 1.6) * 10 = 16.
    const Vector3f& p = prototype.scale;
    return group.GetSize() * std::max(std::max(p.x, p.z) * tree.widthScale, p.y * tree.heightScale);
}

// An instance ID of 0 means no asset is assigned and gives null without a lookup. A nonzero ID can
// still resolve to null, so callers test the pointer as well as the ID.
SpeedTreeWindAsset* ResolveWindAsset(const PPtr<SpeedTreeWindAsset>& id)
{
    return id.GetInstanceID() != 0 ? static_cast<SpeedTreeWindAsset*>(id) : nullptr;
}

BillboardAsset* ResolveBillboardAsset(const PPtr<BillboardAsset>& id)
{
    return id.GetInstanceID() != 0 ? static_cast<BillboardAsset*>(id) : nullptr;
}
} // namespace

// Resolves the mesh from the database at the time of the call, not from m_PrototypeInfos. Null
// covers a negative or out-of-range prototype index, an empty prototype slot, a prototype of
// another kind and a mesh that does not resolve, so callers need just this one test.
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

// Appends to the node, bounds and wind record arrays without clearing them, so it relies on
// ClearRenderers having emptied whatever an earlier population left behind.
void TreeRenderer::PopulateRenderers()
{
    if (m_Database == nullptr)
        return;
    // Has to run before the loop, because CreateLODRenderersForTree reads its prototype's entry in
    // m_PrototypeInfos.
    InitializePrototypeInfos();
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    m_LODGroupManager->ReserveInternalArrays(instances.size() + 1);
    // One slot per instance, with -1 for a tree that has no renderer. The slot's value counts into
    // m_LegacySceneNodes for a mesh tree and into m_LODSceneNodes for an LOD-group tree, so the
    // same number can mean two different nodes and a reader must know the tree's kind before using
    // it.
    m_InstanceSceneNodeIndex.assign(instances.size(), -1);
    m_LegacySceneNodes.reserve(instances.size());
    m_LegacyBounds.reserve(instances.size());
    const auto& prototypes = m_Database->GetPrototypes();
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const int p = instances[i].index;
        const TreeDatabase::Prototype* prototype =
            p >= 0 && size_t(p) < prototypes.size() ? prototypes[size_t(p)].get() : nullptr;
        // The LOD group is tested first. A tree whose group or mesh does not resolve matches
        // neither branch and keeps its -1.
        if (TreeLODGroup(prototype) != nullptr)
            CreateLODRenderersForTree(int(i));
        else if (LegacyMesh(instances[i]) != nullptr)
            CreateMeshTreeRendererForTree(int(i));
    }
    // Repeating this on a record is harmless, since PrepareWindProperties skips a sheet that
    // already holds properties.
    for (LODTreeInstanceData& record : m_LODTreeInstances)
        record.PrepareWindProperties();
}

// Caches per prototype what would be costly to work out per tree: the distinct mesh renderers of
// its group with their level masks, and the wind and billboard assets. The array runs parallel to
// the database's prototypes, so an unusable prototype still takes up an entry, left at its
// defaults.
void TreeRenderer::InitializePrototypeInfos()
{
    m_PrototypeInfos.clear();
    if (m_Database == nullptr)
        return;
    const auto& prototypes = m_Database->GetPrototypes();
    m_PrototypeInfos.resize(prototypes.size());
    for (size_t j = 0; j < prototypes.size(); ++j)
    {
        PrototypeInfo& info = m_PrototypeInfos[j];
        const TreeDatabase::Prototype* prototype = prototypes[j].get();
        LODGroup* group = TreeLODGroup(prototype);
        if (group == nullptr)
        {
            // The resolved pointer is kept so that UpdateLegacyMeshPointers can tell when it has
            // changed.
            if (prototype != nullptr && prototype->kind == TreeDatabase::Prototype::kMeshTree)
                info.legacyMesh = prototype->mesh;
            continue;
        }
        const std::vector<LODGroup::LOD>& levels = group->GetLODs();
        // lodMask has one bit per level in 32 bits, so levels from 32 on are left out; shifting 1u
        // by 32 would be undefined.
        for (size_t level = 0; level < levels.size() && level < 32; ++level)
            for (const LODGroup::LODRenderer& reference : levels[level].renderers)
            {
                Renderer* renderer = reference.renderer;
                // Other kinds of renderer get no entry here. The billboard comes from the
                // prototype's own reference further down.
                if (renderer == nullptr || dynamic_object_cast<MeshRenderer>(renderer) == nullptr)
                    continue;
                const int id = renderer->GetInstanceID();
                // A renderer listed in several levels must yield one entry, or it would be drawn
                // once for each listing. Listed in levels 0 and 1, it ends with the single mask 1
                // | 2 = 3.
                auto entry = std::find_if(info.renderers.begin(), info.renderers.end(),
                                          [id](const RendererLODInfo& e) { return e.rendererID == id; });
                if (entry == info.renderers.end())
                {
                    RendererLODInfo added;
                    added.rendererID = id;
                    added.localMatrix.SetIdentity();
                    // The local transform is relative to the renderer's parent.
                    // CreateLODRenderersForTree multiplies it after the tree's matrix, so a
                    // renderer without a transform sits exactly where the tree does.
                    if (const Transform* t = renderer->GetGameObject().QueryComponentTransform())
                        added.localMatrix.SetTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
                    info.renderers.push_back(added);
                    // push_back may move the vector's storage and leave the earlier iterator
                    // dangling, so the iterator is taken again from the end.
                    entry = info.renderers.end() - 1;
                }
                entry->lodMask |= 1u << level;
            }
        // The first level's first tree-carrying renderer with a wind asset names the tree's wind;
        // a tree component without one ends only its level's search.
        bool found = false;
        for (size_t level = 0; level < levels.size() && !found; ++level)
            for (const LODGroup::LODRenderer& reference : levels[level].renderers)
            {
                Renderer* renderer = reference.renderer;
                if (renderer == nullptr)
                    continue;
                const Tree* tree = renderer->GetGameObject().QueryComponent<Tree>();
                if (tree == nullptr)
                    continue;
                if (tree->GetSpeedTreeWindAsset().GetInstanceID() != 0)
                {
                    info.windAssetID = tree->GetSpeedTreeWindAsset();
                    found = true;
                }
                break;
            }
        // The ID is kept beside the resolved pointer, because the pointer can go stale when the
        // asset is unloaded or reloaded. UpdateWindAssetPointers resolves the ID again.
        info.windAsset = ResolveWindAsset(info.windAssetID);
        if (BillboardRenderer* billboard = prototype->billboardRenderer)
            info.billboardAssetID = billboard->GetBillboard();
        info.billboardAsset = ResolveBillboardAsset(info.billboardAssetID);
    }
}

// Adds the tree's nodes to the end of m_LODSceneNodes in one unbroken run, the mesh renderers
// first and the billboard last. TreeUpdated depends on that run. The caller must have checked that
// the instance's prototype has a resolving LOD group and an entry in m_PrototypeInfos, since both
// are used here without a test.
void TreeRenderer::CreateLODRenderersForTree(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& prototype = *m_Database->GetPrototypes()[size_t(tree.index)];
    const PrototypeInfo& info = m_PrototypeInfos[size_t(tree.index)];
    LODGroup& group = *TreeLODGroup(&prototype);
    const Vector3f w = m_TerrainPosition + Scale(tree.position, m_TerrainSize);
    // Taken with a zero position, so the box is relative to the tree's foot. The billboard uses it
    // as its local box, and the wind record adds w to the centre to get the world box.
    const AABB b = TreeBounds(m_Database->GetPrototypes(), tree, Vector3f(0.0f, 0.0f, 0.0f));
    // Points at the node about to be appended. If no renderer gets made, the slot names a node
    // that is absent or belongs to a later tree, which is why TreeUpdated compares the node's tree
    // index before touching it.
    m_InstanceSceneNodeIndex[size_t(instance)] = int(m_LODSceneNodes.size());

    BillboardRenderer* billboardSource = prototype.billboardRenderer;
    const bool billboard = billboardSource != nullptr && info.billboardAsset != nullptr;
    const int levelCount = group.GetLODCount();
    // k is the tree's index in m_LODTreeInstances, handed to its renderers so that they share one
    // wind record. It stays -1 for a tree without a wind asset, and ComputeWindProperties answers
    // -1 with an empty result.
    int k = -1;
    if (info.windAssetID.GetInstanceID() != 0)
    {
        // The billboard is counted as one level of the group. Four levels with a billboard leave
        // three mesh levels, while a group of just a billboard level leaves 0 and gets no mesh
        // wind sheet.
        const int meshLevels = levelCount - (billboardSource != nullptr ? 1 : 0);
        k = AppendLODTreeInstance(tree.index, AABB(b.GetCenter() + w, b.GetExtent()), info.windAsset, meshLevels > 0,
                                  billboard);
    }
    // The tree becomes a single group in the renderer's own manager, and its nodes carry the same
    // index, so their masks are tested against the same chosen level.
    const int groupIndex =
        m_LODGroupManager->AddLODGroup(group.Describe(), &group, w, TreeLODWorldSize(group, prototype, tree));
    Matrix4x4f M;
    prototype.GetTreeInstanceMatrix(M, w, tree);
    // A tree with zero width or height still gets its renderers and is merely switched off, so
    // TreeUpdated can switch it on again without creating anything.
    const bool disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    // Nodes and bounds are pushed together because m_LODBounds is read with the node's index. The
    // node holds the owning raw pointer, which ClearRenderers deletes.
    auto append = [&](TreeIntermediateRenderer* renderer, uint32_t lodMask)
    {
        renderer->AnchorLightProbe(m_ProbeSetOffset, m_ProbeSetCount);
        SceneNode node;
        node.renderer = renderer;
        node.layer = uint32_t(renderer->GetLayer());
        node.lodGroupManagerIndex = uint16_t(m_LODGroupManager->GetManagerIndex());
        node.lodGroupIndex = uint32_t(groupIndex);
        node.lodMask = lodMask;
        node.disable = disable;
        m_LODSceneNodes.push_back(node);
        AABB world;
        renderer->GetWorldAABB(world);
        m_LODBounds.push_back(world);
    };
    for (const RendererLODInfo& entry : info.renderers)
    {
        // Looked up again by ID, because the source may have been destroyed since the prototype
        // infos were built, for instance before a later InjectTree. A missing source costs the
        // tree that one renderer.
        MeshRenderer* source = dynamic_object_cast<MeshRenderer>(Object::IDToPointer(entry.rendererID));
        if (source == nullptr)
            continue;
        // The entry's local matrix applies first and the tree's matrix second, which carries the
        // part from its place in the prototype to its place in the world.
        auto* renderer = new LODTreeInstanceRenderer(*this, instance, *source, M * entry.localMatrix, k);
        renderer->SetLocalMatrix(entry.localMatrix);
        append(renderer, entry.lodMask);
    }
    if (billboard)
    {
        auto* renderer =
            new BillboardTreeInstanceRenderer(*this, instance, k, billboardSource->GetLightProbeUsage() == 1);
        // The billboard's matrix is a pure translation to the tree's foot. The instance matrix M
        // goes to the mesh renderers alone.
        Matrix4x4f at;
        at.SetTranslate(w);
        renderer->Initialize(at, b, info.billboardAsset->GetMaterial(), 0, billboardSource->GetShadowCastingMode(),
                             billboardSource->GetReceiveShadows());
        renderer->SetBillboardAsset(info.billboardAsset);
        // The billboard belongs to the last level: with four levels the mask is 1 << 3 = 8. The
        // test for zero levels avoids a negative shift.
        append(renderer, 1u << (levelCount > 0 ? levelCount - 1 : 0));
    }
}

// Needs an instance whose LegacyMesh is not null, as both callers check. It leaves the node's LOD
// fields at their defaults, since a mesh tree joins no LOD group.
void TreeRenderer::CreateMeshTreeRendererForTree(int instance)
{
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const TreeDatabase::Prototype& prototype = *m_Database->GetPrototypes()[size_t(tree.index)];
    const Vector3f w = m_TerrainPosition + Scale(tree.position, m_TerrainSize);
    Matrix4x4f matrix;
    matrix.SetTranslate(w);
    // Local to the tree's foot: scale and sway are the shader's, from the frame's properties.
    const AABB local = TreeBounds(m_Database->GetPrototypes(), tree, Vector3f(0.0f, 0.0f, 0.0f));
    auto* renderer =
        new LegacyTreeInstanceRenderer(*this, instance, LegacyMesh(tree), prototype.materials, matrix, local);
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

// Deletes the renderers through the nodes that own them, so node copies handed out by
// CollectTreeRenderers hold dangling pointers afterwards. Clearing m_PrototypeInfos means that
// InjectTree creates no LOD renderers until the infos are built again.
void TreeRenderer::ClearRenderers()
{
    m_InstanceSceneNodeIndex.clear();
    for (SceneNode& node : m_LegacySceneNodes)
        delete node.renderer;
    m_LegacySceneNodes.clear();
    m_LegacyBounds.clear();
    if (m_LODGroupManager != nullptr)
        m_LODGroupManager->ClearInternalArrays();
    for (SceneNode& node : m_LODSceneNodes)
        delete node.renderer;
    m_LODSceneNodes.clear();
    m_LODBounds.clear();
    // The local wind and the sheets are raw pointers held by the records, so they are given back
    // before the array is cleared; otherwise they would leak.
    for (LODTreeInstanceData& record : m_LODTreeInstances)
    {
        if (record.localWind != nullptr)
            SpeedTreeWindManager::GetInstance().DeleteLocalWind(record.localWind);
        record.ReleaseWindProperties();
    }
    m_LODTreeInstances.clear();
    m_PrototypeInfos.clear();
}

// Handles one tree that has just been added at the end of the database's instances, without
// rebuilding the renderers of the others. It has to be called once per added tree.
void TreeRenderer::InjectTree()
{
    if (m_Database == nullptr)
        return;
    // The slot is added before the other checks, so the index array keeps pace with the instances
    // even when the new tree gets no renderer.
    m_InstanceSceneNodeIndex.push_back(-1);
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    // A size mismatch means the array no longer matches the database tree for tree, so the last
    // slot cannot be taken as the new tree's.
    if (instances.empty() || m_InstanceSceneNodeIndex.size() != instances.size())
        return;
    const TreeInstance& tree = instances.back();
    const auto& prototypes = m_Database->GetPrototypes();
    if (tree.index < 0 || size_t(tree.index) >= prototypes.size() || prototypes[size_t(tree.index)] == nullptr)
        return;
    const int i = int(instances.size() - 1);
    // A prototype added after the infos were built has no entry to read. Such an LOD-group tree
    // falls through to the kind test below and returns without renderers.
    if (TreeLODGroup(prototypes[size_t(tree.index)].get()) != nullptr && size_t(tree.index) < m_PrototypeInfos.size())
    {
        CreateLODRenderersForTree(i);
        return;
    }
    if (prototypes[size_t(tree.index)]->kind != TreeDatabase::Prototype::kMeshTree)
        return;
    // The new tree is first added to the existing binary tree, with at most 500 trees per leaf. A
    // full rebuild follows only when there is no binary tree yet or the addition fails.
    if (m_TreeBinaryTree == nullptr ||
        !TreeBinaryTreeBuilder::AddLastTree(*m_TreeBinaryTree, m_TerrainPosition, m_TerrainSize, 500))
    {
        // The rebuilt tree's leaves are new: none of them is drawn yet.
        m_RenderedBatches.clear();
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_TerrainPosition, m_TerrainSize, 500);
    }
    // The binary tree takes the mesh tree whether or not its mesh resolves; a renderer is made
    // just when it does.
    if (LegacyMesh(tree) != nullptr)
        CreateMeshTreeRendererForTree(i);
}

// Rebuilds the binary tree and drops the lists derived from the old one. Scene nodes are left
// alone here, and m_NeedsReload records that a reload is due.
void TreeRenderer::ReloadTrees(int maxTreesPerLeaf)
{
    if (m_Database != nullptr)
    {
        // Positions are fractions of the terrain's size, which a height change may have changed.
        m_TerrainSize = m_Database->GetTerrainData().GetHeightmap().GetSize();
        m_RenderedBatches.clear();
        m_TreeBinaryTree = TreeBinaryTreeBuilder::Build(*m_Database, m_TerrainPosition, m_TerrainSize, maxTreesPerLeaf);
    }
    m_MeshTreeIndices.clear();
    m_NeedsReload = true;
}

// Brings an existing tree's renderers into line with its changed instance data, in place: nothing
// is created or deleted. A tree without a node is ignored.
void TreeRenderer::TreeUpdated(int instance)
{
    if (m_Database == nullptr || instance < 0 || size_t(instance) >= m_InstanceSceneNodeIndex.size() ||
        size_t(instance) >= m_Database->GetInstances().size())
        return;
    const int n = m_InstanceSceneNodeIndex[size_t(instance)];
    if (n < 0)
        return;
    const TreeInstance& tree = m_Database->GetInstances()[size_t(instance)];
    const bool disable = tree.widthScale == 0.0f || tree.heightScale == 0.0f;
    const AABB b = TreeBounds(m_Database->GetPrototypes(), tree, Vector3f(0.0f, 0.0f, 0.0f));
    const TreeDatabase::Prototype* prototype = m_Database->GetPrototypes()[size_t(tree.index)].get();
    LODGroup* group = TreeLODGroup(prototype);
    if (group == nullptr)
    {
        if (size_t(n) >= m_LegacySceneNodes.size() || LegacyMesh(tree) == nullptr)
            return;
        SceneNode& node = m_LegacySceneNodes[size_t(n)];
        auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
        // The slot may name a node that belongs to another tree, and updating that one would give
        // it the wrong box.
        if (renderer->GetTreeIndex() != instance)
            return;
        node.disable = disable;
        m_LegacyBounds[size_t(n)] = renderer->UpdateTransform(renderer->GetCachedTransformInfo().worldMatrix, b);
        return;
    }
    // True while the node exists and belongs to this tree. It validates the slot first and later
    // ends the walk over the tree's run: with nodes 5 to 8 owned, the loop stops at 9.
    auto owns = [&](size_t node)
    {
        return node < m_LODSceneNodes.size() &&
               static_cast<TreeIntermediateRenderer*>(m_LODSceneNodes[node].renderer)->GetTreeIndex() == instance;
    };
    if (!owns(size_t(n)))
        return;
    const Vector3f w = m_TerrainPosition + Scale(tree.position, m_TerrainSize);
    const auto* first = static_cast<TreeIntermediateRenderer*>(m_LODSceneNodes[size_t(n)].renderer);
    // The first node is the billboard when the tree has no mesh renderer, so its type decides the
    // cast. One node is enough, because the tree's renderers were created with the same k.
    const int k = first->GetTreeType() == TreeIntermediateRenderer::kBillboard
                      ? static_cast<const BillboardTreeInstanceRenderer*>(first)->GetLODInstanceIndex()
                      : static_cast<const LODTreeInstanceRenderer*>(first)->GetLODInstanceIndex();
    if (k >= 0 && size_t(k) < m_LODTreeInstances.size())
        m_LODTreeInstances[size_t(k)].bounds = AABB(b.GetCenter() + w, b.GetExtent());
    // The group is updated at its existing index, so the lodGroupIndex stored in the tree's nodes
    // stays valid.
    m_LODGroupManager->UpdateLODGroupParameters(int(m_LODSceneNodes[size_t(n)].lodGroupIndex), group->Describe(), group,
                                                w, TreeLODWorldSize(*group, *prototype, tree));
    Matrix4x4f M;
    prototype->GetTreeInstanceMatrix(M, w, tree);
    for (size_t node = size_t(n); owns(node); ++node)
    {
        m_LODSceneNodes[node].disable = disable;
        auto* renderer = static_cast<TreeIntermediateRenderer*>(m_LODSceneNodes[node].renderer);
        if (renderer->GetTreeType() == TreeIntermediateRenderer::kBillboard)
        {
            auto* board = static_cast<BillboardTreeInstanceRenderer*>(renderer);
            board->RefreshFromTree();
            // A billboard without a material is switched off even when the tree's scale is not
            // zero. The next update sets the flag afresh from the scale before testing the
            // material again.
            if (static_cast<Orvane::Material*>(board->GetMaterial(0)) == nullptr)
                m_LODSceneNodes[node].disable = true;
            m_LODBounds[node] = board->UpdateTransform(board->GetCachedTransformInfo().worldMatrix, b);
        }
        else
        {
            // Re-placed with its entry's local matrix, as at creation.
            auto* lod = static_cast<LODTreeInstanceRenderer*>(renderer);
            m_LODBounds[node] =
                lod->UpdateTransform(M * lod->GetLocalMatrix(), lod->GetCachedTransformInfo().localAABB);
        }
    }
}

// Remembers the values for renderers created later and anchors the existing ones again. Unchanged
// values return early, which spares a walk over both node arrays.
void TreeRenderer::UpdateProbeIndex(int probeSetOffset, int probeCount)
{
    if (probeSetOffset == m_ProbeSetOffset && probeCount == m_ProbeSetCount)
        return;
    m_ProbeSetOffset = probeSetOffset;
    m_ProbeSetCount = probeCount;
    for (SceneNode& node : m_LegacySceneNodes)
        static_cast<TreeIntermediateRenderer*>(node.renderer)->AnchorLightProbe(probeSetOffset, probeCount);
    for (SceneNode& node : m_LODSceneNodes)
        static_cast<TreeIntermediateRenderer*>(node.renderer)->AnchorLightProbe(probeSetOffset, probeCount);
}

void TreeRenderer::RenderLODTrees(const Camera&, int layer)
{
    if (m_LODGroupManager == nullptr)
        return;
    // The trees' groups live in a separate manager, so the global LOD bias, maximum level and
    // cross-fade duration are copied over; without that, trees would ignore the global settings.
    if (const LODGroupManager* global = GetLODGroupManagerPtr())
    {
        m_LODGroupManager->SetLODBias(global->GetLODBias());
        m_LODGroupManager->SetMaximumLODLevel(global->GetMaximumLODLevel());
        m_LODGroupManager->SetCrossFadeAnimationDuration(global->GetCrossFadeAnimationDuration());
    }
    if (layer == m_LastLayer)
        return;
    // Layers run from 0 to 31. A value outside that range, such as -1 or 32, becomes layer 0.
    for (SceneNode& node : m_LODSceneNodes)
        node.layer = uint32_t(layer < 0 || layer > 31 ? 0 : layer);
}

// visible holds indices into nodes, and processed needs nodeCount bytes. The marks outlast the
// call, so passing the same array again updates just the nodes not seen before. The nodes must all
// be tree nodes, because their renderers are cast without a check.
void TreeRenderer::WillRenderTrees(const int* visible, int visibleCount, const SceneNode* nodes, size_t nodeCount,
                                   uint8_t* processed)
{
    for (int i = 0; i < visibleCount; ++i)
    {
        const int v = visible[i];
        if (v < 0 || size_t(v) >= nodeCount || processed[v] != 0)
            continue;
        auto* renderer = static_cast<TreeIntermediateRenderer*>(nodes[v].renderer);
        if (renderer != nullptr && renderer->GetTreeType() == TreeIntermediateRenderer::kLOD)
            static_cast<LODTreeInstanceRenderer*>(renderer)->UpdateWind();
        else if (renderer != nullptr && renderer->GetTreeType() == TreeIntermediateRenderer::kBillboard)
            static_cast<BillboardTreeInstanceRenderer*>(renderer)->UpdateWind();
        // Set for mesh-tree nodes and null renderers too, although they have no wind to update
        // here.
        processed[v] = 1;
    }
}

// Resolves the stored IDs again and, when a pointer differs, copies the new ones into the wind
// records. A record left with a null asset makes ComputeWindProperties return an empty result.
void TreeRenderer::UpdateWindAssetPointers()
{
    bool changed = false;
    for (PrototypeInfo& info : m_PrototypeInfos)
    {
        SpeedTreeWindAsset* now = ResolveWindAsset(info.windAssetID);
        changed = changed || now != info.windAsset;
        info.windAsset = now;
    }
    if (!changed)
        return;
    for (LODTreeInstanceData& record : m_LODTreeInstances)
        record.windAsset = record.prototypeIndex < m_PrototypeInfos.size()
                               ? m_PrototypeInfos[record.prototypeIndex].windAsset
                               : nullptr;
}

// Swaps the asset on billboard renderers that already exist. It creates none for a tree whose
// asset did not resolve when its renderers were made.
void TreeRenderer::UpdateBillboardAssetPointers()
{
    bool changed = false;
    for (PrototypeInfo& info : m_PrototypeInfos)
    {
        BillboardAsset* now = ResolveBillboardAsset(info.billboardAssetID);
        changed = changed || now != info.billboardAsset;
        info.billboardAsset = now;
    }
    if (!changed)
        return;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (SceneNode& node : m_LODSceneNodes)
    {
        auto* renderer = static_cast<TreeIntermediateRenderer*>(node.renderer);
        const int i = renderer->GetTreeIndex();
        // A negative tree index turns into a huge size_t, so the one comparison rejects both ends
        // of the range.
        if (renderer->GetTreeType() != TreeIntermediateRenderer::kBillboard || size_t(i) >= instances.size())
            continue;
        const int p = instances[size_t(i)].index;
        static_cast<BillboardTreeInstanceRenderer*>(renderer)->SetBillboardAsset(
            p >= 0 && size_t(p) < m_PrototypeInfos.size() ? m_PrototypeInfos[size_t(p)].billboardAsset : nullptr);
    }
}

void TreeRenderer::UpdateLegacyMeshPointers()
{
    bool changed = false;
    const auto& prototypes = m_Database->GetPrototypes();
    for (size_t j = 0; j < m_PrototypeInfos.size() && j < prototypes.size(); ++j)
    {
        const TreeDatabase::Prototype* prototype = prototypes[j].get();
        Mesh* now = prototype != nullptr && prototype->kind == TreeDatabase::Prototype::kMeshTree
                        ? static_cast<Mesh*>(prototype->mesh)
                        : nullptr;
        changed = changed || now != m_PrototypeInfos[j].legacyMesh;
        m_PrototypeInfos[j].legacyMesh = now;
    }
    if (!changed)
        return;
    const dynamic_array<TreeInstance>& instances = m_Database->GetInstances();
    for (SceneNode& node : m_LegacySceneNodes)
    {
        auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
        const size_t i = size_t(renderer->GetTreeIndex());
        // A mesh that no longer resolves is passed on as null, which replaces the stale pointer in
        // the renderer.
        if (i < instances.size())
            renderer->SetMesh(LegacyMesh(instances[i]));
    }
}

// Appends to both arrays in step, so a node and its box share an index, and keeps what the caller
// already put there. Mesh trees come in through m_MeshTreeIndices, while the LOD nodes are added
// in full, with the choice of level left to their masks.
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
    nodes.reserve(nodes.size() + m_LODSceneNodes.size());
    boxes.reserve(boxes.size() + m_LODSceneNodes.size());
    for (size_t n = 0; n < m_LODSceneNodes.size(); ++n)
    {
        nodes.push_back(m_LODSceneNodes[n]);
        boxes.push_back(m_LODBounds[n]);
    }
    // The next culling's visible renderers tick each tree's wind afresh.
    for (LODTreeInstanceData& record : m_LODTreeInstances)
        record.flags = 0;
}

// Fills just the empty sheets, so further calls change nothing.
void TreeRenderer::LODTreeInstanceData::PrepareWindProperties()
{
    if (meshWindProperties != nullptr && meshWindProperties->GetPropertyCount() == 0)
        SpeedTreeWindManager::PrepareWindProperties(*meshWindProperties, false);
    if (billboardWindProperties != nullptr && billboardWindProperties->GetPropertyCount() == 0)
        SpeedTreeWindManager::PrepareWindProperties(*billboardWindProperties, true);
}

// Each sheet is released once: the pointers are nulled afterwards, which makes a second call do
// nothing.
void TreeRenderer::LODTreeInstanceData::ReleaseWindProperties()
{
    if (meshWindProperties != nullptr)
        meshWindProperties->Release(kMemShader);
    if (billboardWindProperties != nullptr)
        billboardWindProperties->Release(kMemShader);
    meshWindProperties = nullptr;
    billboardWindProperties = nullptr;
}

// Returns an index and not a pointer, because a later append may move the array's storage. A sheet
// that is not asked for stays null, and the functions that prepare, fill and release sheets test
// for that.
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

// Whichever of a tree's renderers asks first ticks the wind, and the rest reuse the result until
// CollectTreeRenderers clears the flags. With three mesh renderers and a billboard asking, the
// wind advances once and not four times.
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
        // Set even when the tick yields no wind, so a still tree is not ticked again for its next
        // renderer.
        record.flags |= LODTreeInstanceData::kTickedThisFrame;
        ++m_WindTickCount;
        // Both sheets are filled whatever the billboard argument says, since the tree's other
        // renderers will skip this block.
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

// Expects a mesh tree's instance: the slot is used as an index into m_LegacySceneNodes. A tree
// without a renderer is skipped.
void TreeRenderer::ApplyNearTreeProperties(uint32_t instance, const NearTreeProperties& properties, int layer)
{
    const int n = instance < m_InstanceSceneNodeIndex.size() ? m_InstanceSceneNodeIndex[instance] : -1;
    if (n < 0 || size_t(n) >= m_LegacySceneNodes.size())
        return;
    SceneNode& node = m_LegacySceneNodes[size_t(n)];
    node.layer = uint32_t(layer < 0 || layer > 31 ? 0 : layer);
    auto* renderer = static_cast<LegacyTreeInstanceRenderer*>(node.renderer);
    // The values go into the renderer's own sheet first, which is then set as its custom
    // properties, so each near tree carries its own values.
    WriteNearTreeProperties(*renderer->GetPropertySheet(), properties);
    renderer->SetCustomProperties(renderer->GetPropertySheet());
    renderer->Update(properties.fullyFadedIn);
}
