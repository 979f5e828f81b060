#pragma once
// The 3D physics module as the engine core reaches it (installed by the physics module).
#include <cstddef>

namespace Orvane
{
class Component;
}
class AABB;
class Mesh;
struct Collision;
struct MonoObject;
class Matrix4x4f;
struct Vector3f;
// A cooked physics mesh, opaque to everything but the physics module.
struct PhysicsCookedMesh;

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Built-in primitives give their capsule collider the height of the mesh.
    virtual void CapsuleColliderSetHeight(Orvane::Component& collider, float height) = 0;
    // A collision record as the script receiving it sees it (the other side's body and
    // collider, its contacts from its own side); null without a script runtime.
    virtual MonoObject* ConvertContactToMono(Collision* collision) = 0;
    // Cooks a convex or triangle physics mesh from the mesh's data (null when it cannot).
    virtual PhysicsCookedMesh* CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                          int transformType) = 0;
    virtual void ReleaseNxTriangleMesh(PhysicsCookedMesh* mesh) = 0;
    virtual void ReleaseNxConvexMesh(PhysicsCookedMesh* mesh) = 0;
    // Hands a skinned cloth its renderer's deformed vertices, their normals and tangents (null
    // when the mesh has none) at the given stride; `flag` is set for the set-up after a change
    // of mesh. The pointers stay valid only during the call.
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component& cloth, void* vertices, void* normals,
                                                   void* tangents, size_t stride, bool flag) = 0;
    // The simulated cloth's bounds in world space.
    virtual AABB GetClothWorldBounds(const Orvane::Component& cloth) = 0;
    // The 3D world's gravity acceleration.
    virtual Vector3f GetGravity() = 0;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
