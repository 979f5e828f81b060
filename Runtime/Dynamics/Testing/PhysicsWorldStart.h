#pragma once
// The 3D physics world as benchmarks and fuzz targets run it: logs silenced, the dynamics
// classes (and any a caller adds) in the object model, a time manager and the physics manager
// made and awoken.
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

// Classes a caller adds beside the dynamics classes (another module's, for a mixed scene).
inline void (*s_PhysicsWorldExtraClasses)() = nullptr;

inline void RegisterPhysicsWorldClasses()
{
    RegisterDynamicsClasses();
    if (s_PhysicsWorldExtraClasses != nullptr)
        s_PhysicsWorldExtraClasses();
}

inline void StartPhysicsWorld(void (*extraRegistration)() = nullptr)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    s_PhysicsWorldExtraClasses = extraRegistration;
    InitializeObjectModel(&RegisterPhysicsWorldClasses);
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
