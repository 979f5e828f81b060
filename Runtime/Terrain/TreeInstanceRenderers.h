#pragma once
// The scene renderers a terrain's tree renderer gives its trees: the camera's ordinary culling
// and render loop draw them like any other renderer. A legacy mesh tree near the camera is one
// renderer that draws the prototype's mesh with the per-tree bend, tint, scale and squash the
// tree renderer writes onto its sheet each frame.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <vector>

class BillboardAsset;
class Mesh;
class MeshRenderer;
class TreeRenderer;
namespace Orvane
{
class Material;
}

class TreeIntermediateRenderer : public IntermediateRenderer
{
public:
    enum TreeType : int
    {
        kLegacy = 0,
        kLOD = 1,
        kBillboard = 2,
    };

    TreeIntermediateRenderer(TreeType type, TreeRenderer& owner, int treeIndex);

    // Stores the matrix, its transform type and the local bounds; the new world box.
    AABB UpdateTransform(const Matrix4x4f& matrix, const AABB& localBounds);

    // A renderer that uses light probes takes the terrain's baked probe of its tree (offset +
    // tree index) when the set holds one, else blends probes; one that uses none stays so.
    void AnchorLightProbe(int probeSetOffset, int probeCount);

    // The owner's layer of the frame, not one of the renderer's own.
    int GetLayer() const override;
    uint32_t GetLayerMask() const override;
    Mesh* GetMesh() const override { return m_Mesh; }

    TreeType GetTreeType() const { return m_TreeType; }
    // Draws another mesh from now on (or none), leaving the old one's users.
    void SetMesh(Mesh* mesh);
    int GetTreeIndex() const { return m_TreeIndex; }

protected:
    TreeType m_TreeType;
    TreeRenderer* m_TreeRenderer;
    int m_TreeIndex;
    Mesh* m_Mesh = nullptr;
};

class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // Placed at the matrix with the tree's bounds; casts and receives shadows until the first
    // frame says otherwise. The materials are the prepared prototype's copies, one per sub-mesh.
    LegacyTreeInstanceRenderer(TreeRenderer& owner, int treeIndex, Mesh* mesh,
                               const std::vector<Orvane::Material*>& materials, const Matrix4x4f& matrix,
                               const AABB& localBounds);

    // Shadows both ways only for a tree fully faded in.
    void Update(bool castAndReceiveShadows);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Without a mesh no node is added.
    void AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID) override;
    bool AllowsBatching() const override { return m_Mesh != nullptr; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    int GetMaterialCount() const override { return int(m_Materials->size()); }
    PPtr<Orvane::Material> GetMaterial(int i) const override;
    int GetSubsetIndex(int i) const override { return i; }
    // The mesh is gone: the renderer draws nothing rather than name it.
    void OnAssetDeleted() override { m_Mesh = nullptr; }

private:
    // The prototype's array, owned by the database, which outlives the tree renderer.
    const std::vector<Orvane::Material*>* m_Materials;
};

// One mesh renderer of an LOD-group tree's prefab, placed at the tree. The renderers of one tree
// share its wind sheet, which the tree renderer ticks once a frame.
class LODTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // Takes the source's materials, probe usages, shadow settings and mesh. Whether it draws with
    // wind is decided here, once, from the first material's "_WindQuality".
    LODTreeInstanceRenderer(TreeRenderer& owner, int treeIndex, const MeshRenderer& source, const Matrix4x4f& matrix,
                            int lodInstanceIndex);

    // The tree's wind sheet of this frame as the custom properties (none without wind).
    void UpdateWind();

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    void AddAsRenderNode(RenderNodeQueue& queue, int a, int b, int tagID) override;
    // Its properties are shared with the tree's other renderers, not the batch's.
    bool AllowsBatching() const override { return false; }
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    int GetMaterialCount() const override { return int(m_Materials.size()); }
    PPtr<Orvane::Material> GetMaterial(int i) const override;
    int GetSubsetIndex(int i) const override { return i; }
    void OnAssetDeleted() override { m_Mesh = nullptr; }

    int GetLODInstanceIndex() const { return m_LODInstanceIndex; }
    // Where its source sits in the prefab: kept so that a re-placed tree keeps the offset.
    void SetLocalMatrix(const Matrix4x4f& local) { m_LocalMatrix = local; }
    const Matrix4x4f& GetLocalMatrix() const { return m_LocalMatrix; }
    bool IsWindActive() const { return m_WindActive; }
    bool IsWindDisabled() const { return m_WindDisabled; }

private:
    // Copied at creation: the prefab's renderer may change or go while the tree draws.
    std::vector<PPtr<Orvane::Material>> m_Materials;
    Matrix4x4f m_LocalMatrix = Matrix4x4f::identity;
    int m_LODInstanceIndex;
    bool m_WindActive = false;
    bool m_WindDisabled = true;
};

// The billboard level of an LOD-group tree, drawn from the prototype's billboard asset alone or
// batched with the other trees' billboards.
class BillboardTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // Width, height and rotation from the instance and its prototype's scale; the creator then
    // places it and gives it the asset.
    BillboardTreeInstanceRenderer(TreeRenderer& owner, int treeIndex, int lodInstanceIndex, bool blendLightProbes);

    void SetBillboardAsset(BillboardAsset* asset) { m_BillboardAsset = asset; }
    // Width, height and rotation again from the tree and its prototype, after they changed.
    void RefreshFromTree();
    BillboardAsset* GetBillboardAsset() const { return m_BillboardAsset; }
    // Re-read from the material every frame, so a changed "_WindQuality" counts on the next one.
    void UpdateWind();
    // One billboard at the object matrix already set.
    void RenderInstance(const ChannelAssigns& channels);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return true; }
    // Every instance of a batch draws with this renderer's asset.
    void RenderMultiple(const RenderMultipleMeshData& data, const ChannelAssigns& channels) override;
    void OnAssetDeleted() override { m_BillboardAsset = nullptr; }

    int GetLODInstanceIndex() const { return m_LODInstanceIndex; }
    float GetWidth() const { return m_Width; }
    float GetHeight() const { return m_Height; }
    float GetRotation() const { return m_Rotation; }
    float GetWindTime() const { return m_WindTime; }
    bool IsWindDisabled() const { return m_WindDisabled; }

private:
    BillboardAsset* m_BillboardAsset = nullptr;
    int m_LODInstanceIndex;
    float m_Width = 0.0f;
    float m_Height = 0.0f;
    float m_Rotation = 0.0f;
    float m_WindTime = 0.0f;
    bool m_WindDisabled = true;
};
