#pragma once
// The 3D physics module as the engine core reaches it (installed by the physics module).
namespace Orvane
{
class Component;
}
class Mesh;
class Matrix4x4f;
// A cooked physics mesh, opaque to everything but the physics module.
struct PhysicsCookedMesh;

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Built-in primitives give their capsule collider the height of the mesh.
    virtual void CapsuleColliderSetHeight(Orvane::Component& collider, float height) = 0;
    // Cooks a convex or triangle physics mesh from the mesh's data (null when it cannot).
    virtual PhysicsCookedMesh* CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                          int transformType) = 0;
    virtual void ReleaseNxTriangleMesh(PhysicsCookedMesh* mesh) = 0;
    virtual void ReleaseNxConvexMesh(PhysicsCookedMesh* mesh) = 0;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
