#pragma once
// What the audio fuzz targets share: the audio module's classes and a check that stops the run.
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

namespace FuzzAudio
{
inline void RegisterAudioClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

inline void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace FuzzAudio
