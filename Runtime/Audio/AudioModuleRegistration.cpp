// The audio module's entry: its classes, in the module's order, and its life-cycle hooks.
// The audio classes (manager, listener, source, clips, filters, reverb zone, mixer) join
// their places in the list as they are built.
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Video/BaseVideoTexture.h"

void RegisterModuleClasses_Audio(ClassRegistrationContext&)
{
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
}

void RegisterModuleICalls_Audio() {}

void RegisterModule_Audio()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Audio, &RegisterModuleICalls_Audio,
                                        &InitializeAudioModule, &CleanupAudioModule);
}
