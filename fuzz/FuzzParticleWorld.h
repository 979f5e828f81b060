#pragma once
// The object model the particle fuzz targets run in, started once per process: the particle
// classes, logs silenced, and a time manager stepping fixed 0.02 s steps (playback, prewarm and
// sub-emitter catch-up read it).
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzParticleWorld
{
inline void StartOnce()
{
    static const bool started = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(&RegisterClass_ParticleSystem);
        auto* time =
            static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        time->Reset();
        time->SetFixedDeltaTime(0.02f);
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        return true;
    }();
    (void)started;
}
} // namespace FuzzParticleWorld
