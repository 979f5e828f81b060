/*
 * Wraps a terrain tree as a scene renderer in one of three forms: a mesh drawn with the
 * prototype's prepared materials, a copy of one prefab mesh renderer, or a billboard. The shared
 * base keeps the transform, the light probe choice and the link into the mesh's list of
 * intermediate users, and asks the owning tree renderer for the layer. Wind reaches the prefab and
 * billboard forms through UpdateWind, which fetches a property sheet from the owner and has to run
 * before the frame's draw to count in it. Batched billboards share one asset and one sheet, so
 * whatever differs between trees travels as per-instance values.
 */
#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Geometry/AABBUtility.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Shared by the LOD and billboard renderers, so both judge wind by the same material property.
const Prismel::KeptPropertyName kTreeWindQualityName("_WindQuality");

// The material's saved "_WindQuality", or false when it has none.
bool SavedWindQuality(Orvane::Material* material, float& quality)
{
    // A material without the property is reported apart from one that stores 0. On false, quality
    // keeps the caller's value; both callers treat that case as wind disabled.
    if (material == nullptr || !material->HasProperty(kTreeWindQualityName.Get()))
        return false;
    quality = material->GetFloat(kTreeWindQualityName.Get());
    return true;
}
} // namespace

TreeIntermediateRenderer::TreeIntermediateRenderer(TreeType type, TreeRenderer& owner, int treeIndex)
    : m_TreeType(type), m_TreeRenderer(&owner), m_TreeIndex(treeIndex)
{
}

// The world box is derived from the matrix and the local box, so these fields are replaced
// together; changing one alone would leave the box out of step with where the tree is drawn.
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
    // 0 means the renderer uses no probes and must stay that way. Values 1 and 2 may change into
    // each other when this is called again with another probe set.
    if (m_UseLightProbes == 0)
        return;
    // With offset 100 and 50 probes, tree 7 gets usage 2 and index 107. With only 5 probes, or a
    // negative offset, it gets usage 1 and index -1.
    const bool baked = probeSetOffset >= 0 && m_TreeIndex < probeCount;
    m_UseLightProbes = baked ? 2 : 1;
    SetLightProbeIndex(baked ? probeSetOffset + m_TreeIndex : -1);
}

int TreeIntermediateRenderer::GetLayer() const
{
    const int layer = m_TreeRenderer->GetLastLayer();
    // Anything outside 0 to 31 becomes layer 0, which also keeps the shift in GetLayerMask within
    // 32 bits: layer 8 gives mask 256, layer 40 gives mask 1.
    return layer < 0 || layer > 31 ? 0 : layer;
}

uint32_t TreeIntermediateRenderer::GetLayerMask() const
{
    return 1u << GetLayer();
}

void TreeIntermediateRenderer::SetMesh(Mesh* mesh)
{
    // Setting the same mesh again leaves the list link untouched.
    if (mesh == m_Mesh)
        return;
    // The node can sit in one list at a time, so it leaves the old mesh's users before joining the
    // new one's. It is in no list when the renderer had no mesh so far.
    if (m_UserNode.IsInList())
        m_UserNode.Unlink();
    m_Mesh = mesh;
    if (mesh != nullptr)
        mesh->GetIntermediateUsers().Add(m_UserNode);
}

LegacyTreeInstanceRenderer::LegacyTreeInstanceRenderer(TreeRenderer& owner, int treeIndex, Mesh* mesh,
                                                       const std::vector<Orvane::Material*>& materials,
                                                       const Matrix4x4f& matrix, const AABB& localBounds)
    : TreeIntermediateRenderer(kLegacy, owner, treeIndex), m_Materials(&materials)
{
    // The material argument is empty because GetMaterial answers from the prototype's array
    // instead.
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
    // An index outside the array yields an empty pointer. The prototype's array is read at the
    // time of the call, so material copies replaced there show up without touching this renderer.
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

// ---- LOD-group trees ----

LODTreeInstanceRenderer::LODTreeInstanceRenderer(TreeRenderer& owner, int treeIndex, const MeshRenderer& source,
                                                 const Matrix4x4f& matrix, int lodInstanceIndex)
    : TreeIntermediateRenderer(kLOD, owner, treeIndex), m_LODInstanceIndex(lodInstanceIndex)
{
    const int count = source.GetMaterialCount();
    // A negative count is raised to 0 first, since casting it to size_t would ask for an enormous
    // reservation.
    m_Materials.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
        m_Materials.push_back(source.GetMaterial(i));
    // This is the prefab's own setting; AnchorLightProbe may later switch a nonzero value between
    // 1 and 2, but leaves 0 alone.
    m_UseLightProbes = source.GetLightProbeUsage();
    m_ReflectionProbeUsage = source.GetReflectionProbeUsage();
    Mesh* mesh = source.GetSharedMesh();
    // A source without a mesh still gives a valid renderer, only with an empty box at the matrix.
    Initialize(matrix, mesh != nullptr ? mesh->GetLocalAABB() : AABB::zero, PPtr<Orvane::Material>(), 0,
               source.GetShadowCastingMode(), source.GetReceiveShadows());
    m_Mesh = mesh;
    if (mesh != nullptr)
        mesh->GetIntermediateUsers().Add(m_UserNode);
    float quality = 0.0f;
    // The empty test comes first because it guards the access to material 0. No materials, no
    // "_WindQuality" or a stored 0 each disable wind for this renderer's lifetime.
    m_WindDisabled = m_Materials.empty() || !SavedWindQuality(m_Materials[0], quality) || quality == 0.0f;
}

PPtr<Orvane::Material> LODTreeInstanceRenderer::GetMaterial(int i) const
{
    if (i < 0 || size_t(i) >= m_Materials.size())
        return PPtr<Orvane::Material>();
    return m_Materials[size_t(i)];
}

void LODTreeInstanceRenderer::UpdateWind()
{
    // A renderer with wind disabled passes -1 in place of its LOD instance index. The answer is
    // applied on both paths, so the properties follow the current frame either way.
    const TreeRenderer::WindProperties wind =
        m_TreeRenderer->ComputeWindProperties(m_WindDisabled ? -1 : m_LODInstanceIndex, false);
    SetCustomProperties(wind.properties);
    m_WindActive = wind.windActive;
}

void LODTreeInstanceRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    RenderMesh(m_Mesh, subsetIndex, channels, true);
}

void LODTreeInstanceRenderer::AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID)
{
    AddMeshAsRenderNode(m_Mesh, queue, a, b, tagID);
}

void LODTreeInstanceRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    RenderMultipleMeshes(data, channels, true);
}

// ---- Billboards of LOD-group trees ----

BillboardTreeInstanceRenderer::BillboardTreeInstanceRenderer(TreeRenderer& owner, int treeIndex,
                                                             int lodInstanceIndex, bool blendLightProbes)
    : TreeIntermediateRenderer(kBillboard, owner, treeIndex), m_LODInstanceIndex(lodInstanceIndex)
{
    // Starts at 1 or 0 only; a baked probe can be chosen afterwards through AnchorLightProbe.
    m_UseLightProbes = blendLightProbes ? 1 : 0;
    RefreshFromTree();
}

void BillboardTreeInstanceRenderer::RefreshFromTree()
{
    const TreeDatabase* database = m_TreeRenderer->GetDatabase();
    const int treeIndex = m_TreeIndex;
    // When the tree can't be found the sizes stay as they were, which for a new renderer means
    // width and height 0.
    if (database == nullptr || treeIndex < 0 || size_t(treeIndex) >= database->GetInstances().size())
        return;
    const TreeInstance& tree = database->GetInstances()[size_t(treeIndex)];
    const auto& prototypes = database->GetPrototypes();
    // An index that names no prototype falls back to a scale of 1, so the instance's own scales
    // are used unchanged.
    const TreeDatabase::Prototype* prototype =
        tree.index >= 0 && size_t(tree.index) < prototypes.size() ? prototypes[size_t(tree.index)].get() : nullptr;
    const Vector3f scale = prototype != nullptr ? prototype->scale : Vector3f(1.0f, 1.0f, 1.0f);
    // A widthScale of 1.5 on a prototype with scale.x 2 gives a width of 3. Height does the same
    // with scale.y.
    m_Width = tree.widthScale * scale.x;
    m_Height = tree.heightScale * scale.y;
    m_Rotation = tree.rotation;
}

void BillboardTreeInstanceRenderer::UpdateWind()
{
    float quality = 0.0f;
    int index = -1;
    // Both members are rewritten on each call, so a material that gains or loses the property
    // changes the outcome the next time.
    if (SavedWindQuality(m_Material, quality))
    {
        m_WindDisabled = quality == 0.0f;
        index = m_WindDisabled ? -1 : m_LODInstanceIndex;
    }
    else
        m_WindDisabled = true;
    const TreeRenderer::WindProperties wind = m_TreeRenderer->ComputeWindProperties(index, true);
    SetCustomProperties(wind.properties);
    // The time is kept per renderer because a batch binds only its first instance's sheet, while
    // the billboards in it sway at their own times.
    m_WindTime = wind.firstOscillationTime;
}

void BillboardTreeInstanceRenderer::RenderInstance(const ChannelAssigns& channels)
{
    // The asset is cleared when it is deleted, and the creator sets it only after construction, so
    // null is a normal state here.
    if (m_BillboardAsset == nullptr)
        return;
    BillboardBatchManager::Get().DrawSingleBillboard(channels, m_BillboardAsset->GetData(), m_Width, m_Height,
                                                     m_Rotation, m_WindTime);
}

void BillboardTreeInstanceRenderer::Render(int, const ChannelAssigns& channels)
{
    // The sheet has to be bound before the billboard is submitted.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetShaderPropertiesShared(*m_CustomProperties);
    RenderInstance(channels);
}

void BillboardTreeInstanceRenderer::RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels)
{
    // The next step reads instance 0, so an empty batch must end here.
    if (data.instanceCount == 0)
        return;
    // The first instance's sheet serves the whole batch.
    if (const ShaderPropertySheet* properties = data.instances[0].renderer->GetCustomProperties())
        GetGfxDevice().SetShaderPropertiesShared(*properties);
    if (!data.dynamicBatchingAllowed)
    {
        for (uint32_t i = 0; i < data.instanceCount; ++i)
        {
            // RenderInstance relies on the object matrix already being set, so this comes before
            // each draw. On this path an instance draws with its own asset.
            SetupObjectMatrix(data.instances[i].matrix, data.instances[i].transformType);
            static_cast<BillboardTreeInstanceRenderer*>(data.instances[i].renderer)->RenderInstance(channels);
        }
        return;
    }
    // Checked before BeginBatch, so a batch that is opened is also submitted.
    if (m_BillboardAsset == nullptr)
        return;
    BillboardBatchManager& manager = BillboardBatchManager::Get();
    manager.BeginBatch(data.instanceCount);
    for (uint32_t i = 0; i < data.instanceCount; ++i)
    {
        const auto& entry = *static_cast<const BillboardTreeInstanceRenderer*>(data.instances[i].renderer);
        // Only the translation column is taken from the matrix; size and turn come from the
        // entry's width, height and rotation.
        const Matrix4x4f& m = data.instances[i].matrix;
        manager.AddBatchInstance(m_BillboardAsset->GetData(), Vector3f(m(0, 3), m(1, 3), m(2, 3)), entry.m_Width,
                                 entry.m_Height, entry.m_Rotation, entry.m_WindTime);
    }
    manager.EndBatchAndSubmit(channels);
}
