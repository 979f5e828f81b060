#pragma once
// The 3D physics module as the engine core reaches it (installed by the physics module).
namespace Orvane
{
class Component;
}

class IPhysics
{
public:
    virtual ~IPhysics() = default;
    // Built-in primitives give their capsule collider the height of the mesh.
    virtual void CapsuleColliderSetHeight(Orvane::Component& collider, float height) = 0;
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* physics);
