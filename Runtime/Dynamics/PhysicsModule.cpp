#include "Runtime/Dynamics/PhysicsModule.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/PhysXRaycast.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <memory>

namespace PhysicsModuleDetail
{
namespace
{
std::unique_ptr<PhysicsModule> gPhysicsModule;

OrvaneEngine::Layout::Vector3 ContactVectorToScript(const Vector3f& v)
{
    return OrvaneEngine::Layout::Vector3{v.x, v.y, v.z};
}

int ContactColliderID(const Collider* collider)
{
    return collider != nullptr ? collider->GetInstanceID() : 0;
}
} // namespace
} // namespace PhysicsModuleDetail
using namespace PhysicsModuleDetail;

void PhysicsModule::CapsuleColliderSetHeight(Orvane::Component& collider, float height)
{
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(&collider))
        capsule->SetHeight(height);
}

MonoObject* PhysicsModule::ConvertContactToMono(Collision* collision)
{
    return ::ConvertContactToMono(collision);
}

PhysicsCookedMesh* PhysicsModule::CreateNxMeshFromOrvaneMesh(Mesh&, bool, const Matrix4x4f&, int)
{
    return nullptr;
}

void PhysicsModule::ReleaseNxTriangleMesh(PhysicsCookedMesh*) {}
void PhysicsModule::ReleaseNxConvexMesh(PhysicsCookedMesh*) {}
void PhysicsModule::SetUpSkinnedBuffersOnSkinnedCloth(Orvane::Component&, void*, void*, void*, size_t, bool) {}

AABB PhysicsModule::GetClothWorldBounds(const Orvane::Component&)
{
    return AABB();
}

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f);
}

void InitializePhysicsModule()
{
    gPhysicsModule = std::make_unique<PhysicsModule>();
    SetIPhysics(gPhysicsModule.get());
    PhysXRaycast::InitializeClass();
}

void CleanupPhysicsModule()
{
    PhysXRaycast::CleanupClass();
    SetIPhysics(nullptr);
    gPhysicsModule.reset();
}

MonoObject* ConvertContactToMono(Collision* collision)
{
    if (collision == nullptr)
        return nullptr;
    // The other side is side 0 while the record is delivered to the second side.
    const int other = collision->flipped ? 0 : 1;
    const int self = 1 - other;
    ScriptRef<OrvaneEngine::Collision> result = Scripting::New<OrvaneEngine::Collision>();
    result->m_Impulse = ContactVectorToScript(collision->impulse);
    result->m_RelativeVelocity =
        ContactVectorToScript(collision->flipped ? collision->relativeVelocity : -collision->relativeVelocity);
    result->m_Rigidbody = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(collision->rigidbodies[other]));
    result->m_Collider = ScriptRef<MonoObject>(Scripting::ScriptingWrapperFor(collision->colliders[other]));
    result->m_Contacts.reserve(collision->contacts.size());
    for (const ContactPoint& contact : collision->contacts)
    {
        OrvaneEngine::ContactPoint point;
        point.m_Point = ContactVectorToScript(contact.point);
        point.m_Normal = ContactVectorToScript(collision->flipped ? -contact.normal : contact.normal);
        point.m_ThisColliderInstanceID = ContactColliderID(contact.collider[self]);
        point.m_OtherColliderInstanceID = ContactColliderID(contact.collider[other]);
        result->m_Contacts.push_back(point);
    }
    return mono_orvane_object_register_new(result.Get());
}
