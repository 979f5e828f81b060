#pragma once
// The 3D physics module as the engine core reaches it (installed by the physics module).
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvane
{
class Component;
}
class AABB;
class Mesh;
class Rigidbody;
class Collider;
class MeshCollider;
struct Collision;
struct MonoObject;
class Matrix4x4f;
// A kit mesh (convex or triangle) and a cooking stream, opaque to everything but the module.
struct PhysicsModuleMesh;
struct PhysicsModuleStream;

class IPhysics
{
public:
    struct RigidBodyState
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f velocity;
        Vector3f angularVelocity;
    };

    virtual ~IPhysics() = default;
    // Position, rotation, velocity and angular velocity, set in that order.
    virtual void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) = 0;
    virtual void GetRigidBodyState(const Rigidbody& body, RigidBodyState* state) = 0;
    virtual Vector3f GetRigidBodyVelocity(const Rigidbody& body) = 0;
    // The 3D world's gravity acceleration.
    virtual Vector3f GetGravity() = 0;
    // Built-in primitives give their capsule collider the height of the mesh.
    virtual void CapsuleColliderSetHeight(Orvane::Component& collider, float height) = 0;
    // A collision record as the script receiving it sees it (the other side's body and
    // collider, its contacts from its own side); null without a script runtime.
    virtual MonoObject* ConvertContactToMono(Collision* collision) = 0;
    // The texture coordinate of the channel (0 the first set, 1 the second) under a ray hit on
    // the collider, from the hit's barycentric place in its triangle; (0, 0) for null and for
    // shapes without coordinates.
    virtual Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                              unsigned faceIndex, int texcoordChannel) = 0;
    // Instance ids of the collider's material and of the mesh collider's mesh references.
    virtual int GetColliderMaterialInstanceID(Collider& collider) = 0;
    virtual int GetColliderSharedMeshInstanceID(MeshCollider& collider) = 0;
    // Cooks a convex or triangle physics mesh from the mesh's data (null when it cannot).
    virtual PhysicsModuleMesh* CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                          int transformType) = 0;
    // The cooked bytes for storing (empty when cooking failed).
    virtual void BakeNxMeshStreamFromOrvaneMesh(Mesh& mesh, bool convex, bool byteSwappedTarget,
                                                std::vector<uint8_t>& out) = 0;
    // Hands a skinned cloth its renderer's deformed vertices, their normals and tangents (null
    // when the mesh has none) at the given stride; `flag` is set for the set-up after a change
    // of mesh. The pointers stay valid only during the call.
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component& cloth, void* vertices, void* normals,
                                                   void* tangents, size_t stride, bool flag) = 0;
    // Height fields for the terrain: made from a kit height-field descriptor, released by the
    // maker (null in, nothing done).
    virtual void ReleaseHeightField(void* heightField) = 0;
    virtual void* CreateNxHeightField(void* heightFieldDesc) = 0;
    virtual void ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh) = 0;
    virtual void ReleaseNxConvexMesh(PhysicsModuleMesh* mesh) = 0;
    // A mesh from cooked bytes (stored with a mesh, say); null, with a log line, when the bytes
    // are refused.
    virtual PhysicsModuleMesh* CreateNxMeshFromNxStream(bool convex, const void* data, size_t size) = 0;
    virtual void DeleteMemoryStream(PhysicsModuleStream* stream) = 0;
    // The simulated cloth's bounds in world space.
    virtual AABB GetClothWorldBounds(const Orvane::Component& cloth) = 0;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
