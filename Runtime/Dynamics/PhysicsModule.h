#pragma once
// The 3D physics module as the rest of the engine reaches it through IPhysics, installed while
// the module is initialised; the script form of a collision record; and the texture coordinate
// under a ray hit.
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Vector2.h"

struct Collision;
struct MonoObject;

class PhysicsModule : public IPhysics
{
public:
    void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) override;
    void GetRigidBodyState(const Rigidbody& body, RigidBodyState* state) override;
    Vector3f GetRigidBodyVelocity(const Rigidbody& body) override;
    Vector3f GetGravity() override;
    void CapsuleColliderSetHeight(Orvane::Component& collider, float height) override;
    MonoObject* ConvertContactToMono(Collision* collision) override;
    Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                      unsigned faceIndex, int texcoordChannel) override;
    int GetColliderMaterialInstanceID(Collider& collider) override;
    int GetColliderSharedMeshInstanceID(MeshCollider& collider) override;
    PhysicsModuleMesh* CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                  int transformType) override;
    void BakeNxMeshStreamFromOrvaneMesh(Mesh& mesh, bool convex, bool byteSwappedTarget,
                                        std::vector<uint8_t>& out) override;
    void SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component& cloth, void* vertices, void* normals, void* tangents,
                                           size_t stride, bool flag) override;
    void ReleaseHeightField(void* heightField) override;
    void* CreateNxHeightField(void* heightFieldDesc) override;
    void ReleaseNxTriangleMesh(PhysicsModuleMesh* mesh) override;
    void ReleaseNxConvexMesh(PhysicsModuleMesh* mesh) override;
    PhysicsModuleMesh* CreateNxMeshFromNxStream(bool convex, const void* data, size_t size) override;
    void DeleteMemoryStream(PhysicsModuleStream* stream) override;
    AABB GetClothWorldBounds(const Orvane::Component& cloth) override;
};

void InitializePhysicsModule();
void CleanupPhysicsModule();

// The collision as the side receiving it sees it: the other side's body and collider, the
// relative velocity from this side, the contacts' normals pointing at this side's collider;
// the impulse as recorded. A new script object.
MonoObject* ConvertContactToMono(Collision* collision);

class Collider;
// The texture coordinate at a ray hit: on a mesh collider the triangle's coordinates of the given
// channel (1: the second set when the mesh has it, else the first) weighted by the barycentric
// place; on a terrain collider the hit's place across the terrain; (0, 0) otherwise.
Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  unsigned faceIndex, int texcoordChannel);
