// The audio module's entry: its classes, in the module's order, and its life-cycle hooks.
// The audio classes (manager, listener, source, clips, filters, reverb zone, mixer) join
// their places in the list as they are built.
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Video/BaseVideoTexture.h"

void RegisterModuleClasses_Audio(ClassRegistrationContext&)
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
    RegisterClass_AudioMixer();
    RegisterClass_AudioMixerSnapshot();
    RegisterClass_AudioMixerGroup();
}

void RegisterModuleICalls_Audio() {}

void RegisterModule_Audio()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Audio, &RegisterModuleICalls_Audio,
                                        &InitializeAudioModule, &CleanupAudioModule);
}
