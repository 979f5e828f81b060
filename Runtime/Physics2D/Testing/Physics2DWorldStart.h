#pragma once
// The 2D physics world as benchmarks and fuzz targets run it: logs silenced, the module
// registered and its object model initialised, a time manager with a 0.02 s fixed step and
// the 2D settings reset and installed. The settings are returned unawoken: a caller that reads
// them from outside bytes awakes them itself.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Modules/Testing/ModuleObjectModel.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Utilities/LogAssert.h"

inline Physics2DSettings& StartPhysics2DWorld(void (*extraClasses)() = nullptr)
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    RegisterModule_Physics2D();
    ModuleObjectModel::Initialize(extraClasses);
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    time->SetFixedDeltaTime(0.02f);
    time->ResetTime(true);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    auto* settings = static_cast<Physics2DSettings*>(
        Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
    return *settings;
}
