#pragma once
// The 3D physics world as benchmarks and fuzz targets run it: logs silenced, the dynamics
// classes in the object model, a time manager and the physics manager made and awoken.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

inline void StartPhysicsWorld()
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel(&RegisterDynamicsClasses);
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    time->ResetTime(true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    auto* manager = static_cast<PhysicsManager*>(
        Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad();
}
