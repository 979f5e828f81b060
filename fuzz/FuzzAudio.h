#pragma once
// What the audio fuzz targets share: the audio module's classes, a start on manual output, and a
// check that stops the run.
#include "FuzzRequire.h"
#include "Platform/Audio/Testing/ManualSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Utilities/LogAssert.h"

namespace FuzzAudio
{
inline void RegisterAudioClasses()
{
    ClassRegistrationContext context;
    RegisterModuleClasses_Audio(context);
}

// The shared check, so a unit that also names FuzzRequire's finds one function, not two.
using FuzzRequire::Require;

// Logs silenced, the object model with the audio classes, and an audio manager on manual output.
inline AudioManager* StartManualAudio()
{
    SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
    InitializeObjectModel(&RegisterAudioClasses);
    auto* manager = new AudioManager(AudioSettings(), &audiokit::CreateManualSystem);
    manager->AwakeFromLoad();
    return manager;
}
} // namespace FuzzAudio
