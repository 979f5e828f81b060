#pragma once
// The scene renderers a terrain's tree renderer gives its trees: the camera's ordinary culling
// and render loop draw them like any other renderer. A legacy mesh tree near the camera is one
// renderer that draws the prototype's mesh with the per-tree bend, tint, scale and squash the
// tree renderer writes onto its sheet each frame.
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

#include <vector>

class Mesh;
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

    TreeIntermediateRenderer(TreeType type, const TreeRenderer& owner, int treeIndex);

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
    int GetTreeIndex() const { return m_TreeIndex; }

protected:
    TreeType m_TreeType;
    const TreeRenderer* m_TreeRenderer;
    int m_TreeIndex;
    Mesh* m_Mesh = nullptr;
};

class LegacyTreeInstanceRenderer final : public TreeIntermediateRenderer
{
public:
    // Placed at the matrix with the tree's bounds; casts and receives shadows until the first
    // frame says otherwise. The materials are the prepared prototype's copies, one per sub-mesh.
    LegacyTreeInstanceRenderer(const TreeRenderer& owner, int treeIndex, Mesh* mesh,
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
