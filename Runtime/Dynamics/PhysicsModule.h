#pragma once
// The 3D physics module as the rest of the engine reaches it through IPhysics, installed while
// the module is initialised; and the script form of a collision record.
#include "Runtime/Interfaces/IPhysics.h"

struct Collision;
struct MonoObject;

class PhysicsModule : public IPhysics
{
public:
    void CapsuleColliderSetHeight(Orvane::Component& collider, float height) override;
    MonoObject* ConvertContactToMono(Collision* collision) override;
    PhysicsCookedMesh* CreateNxMeshFromOrvaneMesh(Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                  int transformType) override;
    void ReleaseNxTriangleMesh(PhysicsCookedMesh* mesh) override;
    void ReleaseNxConvexMesh(PhysicsCookedMesh* mesh) override;
    void SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component& cloth, void* vertices, void* normals, void* tangents,
                                           size_t stride, bool flag) override;
    AABB GetClothWorldBounds(const Orvane::Component& cloth) override;
    Vector3f GetGravity() override;
};

void InitializePhysicsModule();
void CleanupPhysicsModule();

// The collision as the side receiving it sees it: the other side's body and collider, the
// relative velocity from this side, the contacts' normals pointing at this side's collider;
// the impulse as recorded. A new script object.
MonoObject* ConvertContactToMono(Collision* collision);
