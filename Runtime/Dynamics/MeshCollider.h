#pragma once
// A mesh collider: a mesh's triangles (concave, for static geometry and kinematic bodies) or
// their convex hull. Most of the time it shares the kit meshes the mesh caches for all its users
// and puts the object's scale in the geometry; when the scale cannot be put there (shear, a
// mirrored axis) or the mesh changed since its shared meshes were made, it bakes the transform
// into a kit mesh of its own. Set-up problems wait on the physics manager's list until the next
// fixed step reports them.
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Utilities/LinkedList.h"

namespace physx
{
class PxRefCounted;
}
class Mesh;

class MeshCollider : public Collider
{
    ORVANE_DECLARE_OBJECT(MeshCollider, Collider, 64, "MeshCollider")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    MeshCollider(MemLabelIdentifier label, ObjectCreationMode mode);
    ~MeshCollider() override;
    static void InitializeClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(int changeMask) override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }

    // The kit mesh for the current transform, its scale in meshScale; null for no shape. A
    // shared mesh belongs to the mesh; a baked one comes with a reference for the caller, which
    // the collider lets go once its shape holds the mesh (UsesSharedPxMesh tells which).
    physx::PxRefCounted* ExtractMeshGeometry(Vector3f& meshScale);
    // Whether the transform's scale and shear cannot be a geometry scale.
    bool IsScaleBakingRequired();
    void CreateShape(physx::PxRefCounted* mesh, const Rigidbody* ignore, const Vector3f& meshScale);
    bool UsesSharedPxMesh() const { return m_UsesSharedPxMesh; }
    bool IsMeshDirty() const { return m_MeshDirty; }
    bool HasPendingSetupError() const { return m_SetupErrorNode.IsInList(); }

    // The mesh's messages.
    void DidModifyMesh() { m_MeshDirty = true; }
    void DidDeleteMesh() { Cleanup(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool ScaleBakingRequired(const Matrix4x4f& scaleDelta, TransformType type) const;
    // A baked mesh's own reference, once a shape holds the mesh or nothing will.
    void ReleaseIfBaked(physx::PxRefCounted* mesh) const;
    void QueueSetupError(const char* message);

    bool m_Convex = false;
    bool m_UsesSharedPxMesh = false;
    PPtr<Mesh> m_Mesh;
    PPtr<Mesh> m_BuiltFromMesh;
    ListNode<Object> m_MeshUserNode;
    ListNode<SetupError> m_SetupErrorNode;
    SetupError m_SetupError;
    bool m_MeshDirty = true;
};

void RegisterClass_MeshCollider();
