// The 3D physics settings come from the global settings file. Any bytes are read into a fresh
// manager (streamed, byte-swapped or through the safe reader against its own type tree,
// optionally marked as version 1) without leaving the data; what is kept must obey the
// setters' rules (iterations 1 to 100, a positive finite contact offset, finite gravity and
// bounce threshold, a 32-row layer matrix), and the loaded manager then steps a body one frame.
// Input: one selector byte (bits 0-1 the read, bit 2 version 1), then the manager's data.
#include "FuzzObjectReads.h"
#include "Platform/Physics3D/PxPhysics.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace PhysicsSettingsFuzz
{
void RequirePhysics(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace PhysicsSettingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PhysicsSettingsFuzz;
    static physx::PxRigidDynamic* body = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterDynamicsClasses);
        physx::PxRigidDynamic* actor = GetDynamicsSDK()->createRigidDynamic(physx::PxTransform(physx::PxVec3(0, 5, 0)));
        actor->createShape(physx::PxBoxGeometry(0.5f, 0.5f, 0.5f), *GetDefaultPxMaterial());
        GetDynamicsScene()->addActor(*actor);
        return actor;
    }();
    if (size < 1)
        return 0;
    static dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    auto* manager = static_cast<PhysicsManager*>(
        Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    FuzzObjectReads::Read(*manager, bytes, data[0] & 3, (data[0] & 4) != 0);
    const Vector3f& gravity = manager->GetGravity();
    RequirePhysics(std::isfinite(gravity.x) && std::isfinite(gravity.y) && std::isfinite(gravity.z));
    RequirePhysics(std::isfinite(manager->GetBounceThreshold()));
    RequirePhysics(manager->GetDefaultContactOffset() > 0.0f && std::isfinite(manager->GetDefaultContactOffset()));
    RequirePhysics(manager->GetSolverIterationCount() >= 1 && manager->GetSolverIterationCount() <= 100);
    RequirePhysics(manager->GetLayerCollisionMatrix().size() == PhysicsManager::kLayerCount);
    manager->AwakeFromLoad();
    body->setGlobalPose(physx::PxTransform(physx::PxVec3(0, 5, 0)));
    body->setLinearVelocity(physx::PxVec3(0, 0, 0));
    manager->FixedUpdate();
    manager->Update();
    const physx::PxVec3 p = body->getGlobalPose().p;
    RequirePhysics(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    FuzzObjectReads::WriteBack(*manager);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    delete_object_internal(manager);
    return 0;
}
