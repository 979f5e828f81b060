/*
 * Builds a mesh's convex and triangle collision forms on first request through the physics module
 * and keeps one handle of each for later callers. Loading can build them ahead of use, while
 * reading serialized data or an explicit cleanup releases them, so the next request builds again.
 */
#include "Runtime/Dynamics/CollisionMeshData.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"

#include <vector>

namespace
{
PhysicsModuleMesh* MakeShared(Mesh& mesh, bool convex)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return nullptr;
    return physics->CreateNxMeshFromOrvaneMesh(mesh, convex, Matrix4x4f::identity, 0);
}
} // namespace

PhysicsModuleMesh* CollisionMeshData::GetSharedNxConvexMesh(Mesh& mesh)
{
    // A null result, as when no physics module is present, is not remembered: the next call tries
    // again.
    if (m_SharedConvexMesh == nullptr)
        m_SharedConvexMesh = MakeShared(mesh, true);
    return m_SharedConvexMesh;
}

PhysicsModuleMesh* CollisionMeshData::GetSharedNxMesh(Mesh& mesh)
{
    if (m_SharedTriangleMesh == nullptr)
        m_SharedTriangleMesh = MakeShared(mesh, false);
    return m_SharedTriangleMesh;
}

void CollisionMeshData::VertexDataHasChanged()
{
    // With neither handle built nothing can be stale, since the first build reads the mesh as it
    // is then.
    if (m_SharedConvexMesh != nullptr || m_SharedTriangleMesh != nullptr)
        m_VertexDataChanged = true;
}

void CollisionMeshData::Cleanup()
{
    // Handles only exist while a physics module made them; it is asked again for the release.
    IPhysics* physics = GetIPhysics();
    if (m_SharedTriangleMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseNxTriangleMesh(m_SharedTriangleMesh);
        // Cleared even without a module, so a repeated cleanup releases nothing twice.
        m_SharedTriangleMesh = nullptr;
    }
    if (m_SharedConvexMesh != nullptr)
    {
        if (physics != nullptr)
            physics->ReleaseNxConvexMesh(m_SharedConvexMesh);
        m_SharedConvexMesh = nullptr;
    }
}

void CollisionMeshData::AwakeFromLoadThreaded(Mesh& mesh, int32_t usageFlags)
{
    // The bits are independent: 6 builds both forms, 4 only the triangle one.
    if ((usageFlags & 4) != 0)
        GetSharedNxMesh(mesh);
    if ((usageFlags & 2) != 0)
        GetSharedNxConvexMesh(mesh);
}

template<class TransferFunction>
void CollisionMeshData::Transfer(TransferFunction& transfer)
{
    // These locals only keep the stream layout: bytes read are dropped, and writing emits empty
    // arrays.
    std::vector<uint8_t> convex, triangles;
    transfer.Transfer(convex, "m_BakedConvexCollisionMesh", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(triangles, "m_BakedTriangleCollisionMesh", kHideInEditorMask);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        Cleanup();
}
INSTANTIATE_TEMPLATE_TRANSFER(CollisionMeshData)
