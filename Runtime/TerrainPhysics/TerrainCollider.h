#pragma once
// The terrain's collider: a terrain asset's heightmap as a kit height field, and, in play mode,
// static colliders for the placed trees made from the box, sphere and capsule colliders of the
// tree prototypes' prefabs. The trees are grouped into a square grid of cells, one static actor
// per cell, so a large forest is a few actors with many shapes. The collider links itself into
// the heightmap's collider list while it has a shape; every height, size, thickness or
// resolution change re-creates it from there.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class TerrainData;

class TerrainCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(TerrainCollider, Collider, 154, "TerrainCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    TerrainCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~TerrainCollider() override;
    static void InitializeClass();
    static void CleanupClass() {}

    void MainThreadCleanup() override;
    bool SupportsTrigger() const override { return false; }
    void SetIsTrigger(bool trigger) override;
    bool GetIsTrigger() const override { return false; }
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;

    void SetTerrainData(PPtr<TerrainData> data);
    TerrainData* GetTerrainData() const;
    void SetEnableTreeColliders(bool enable) { m_EnableTreeColliders = enable; }
    bool GetEnableTreeColliders() const { return m_EnableTreeColliders; }

    // The cell grid's side for a tree count: the ceiling of sqrt(n / 64).
    static int TreeGridSize(size_t treeCount);
    const dynamic_array<physx::PxRigidActor*>& GetTreeActors() const { return m_TreeActors; }
    // 1 / the terrain's size per axis: a ray hit's texture coordinate is its offset from the
    // terrain's position times this, in x and z.
    const Vector3f& GetInvSize() const { return m_InvSize; }
    bool IsLinkedToHeightmap() const { return m_HeightmapNode.IsInList(); }

    void CreateTrees();
    void CleanupTreeColliders();
    // The trees moved, came or went: their colliders are built again from the tree store.
    void RebuildTreeColliders();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    PPtr<TerrainData> m_TerrainData;
    bool m_EnableTreeColliders = true;
    ListNode<Collider> m_HeightmapNode;
    dynamic_array<physx::PxRigidActor*> m_TreeActors;
    Vector3f m_InvSize{1.0f, 1.0f, 1.0f};
};

void RegisterClass_TerrainCollider();
