#pragma once
// The two physics meshes that mesh colliders share while they use a mesh unscaled: one convex,
// one triangle mesh, made by the physics module on demand, at a threaded load, or from cooked
// bytes stored with the mesh. Once geometry changes while one exists, the changed flag tells
// colliders to stop trusting the shared copies.
#include <cstdint>

class Mesh;
struct PhysicsModuleMesh;

class CollisionMeshData
{
public:
    CollisionMeshData() = default;
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;
    ~CollisionMeshData() { Cleanup(); }

    // The shared mesh, made first when there is none (null without a physics module, or when
    // cooking fails; a later call tries again).
    PhysicsModuleMesh* GetSharedNxConvexMesh(Mesh& mesh);
    PhysicsModuleMesh* GetSharedNxMesh(Mesh& mesh);
    PhysicsModuleMesh* PeekSharedConvexMesh() const { return m_SharedConvexMesh; }
    PhysicsModuleMesh* PeekSharedTriangleMesh() const { return m_SharedTriangleMesh; }

    // Set when vertices or indices change while a shared mesh exists; never cleared.
    void VertexDataHasChanged();
    bool HasVertexDataChanged() const { return m_VertexDataChanged; }

    // Releases the triangle mesh, then the convex mesh.
    void Cleanup();
    // Makes the shared meshes the usage flags ask for: bit 2 triangle, bit 1 convex.
    void AwakeFromLoadThreaded(Mesh& mesh, int32_t usageFlags);
    void AwakeFromLoad() {}

    // The two cooked byte vectors, last in the mesh's stored form. A writer stores both empty.
    // A reader drops the bytes (their format is the physics module's, and it cooks on demand
    // from the mesh) and releases the shared meshes made from the data the read replaced.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    PhysicsModuleMesh* m_SharedConvexMesh = nullptr;
    PhysicsModuleMesh* m_SharedTriangleMesh = nullptr;
    bool m_VertexDataChanged = false;
};
