// The audio module's entry: its classes, in the module's order, and its life-cycle hooks.
// The listener, source and clip classes join their places in the list as they are built.
#include "PlatformDependent/iPhonePlayer/ModuleSupport/WebCamTexture.h"
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioChorusFilter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioDistortionFilter.h"
#include "Runtime/Audio/AudioEchoFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioHighPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioMixerSnapshot.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Video/BaseVideoTexture.h"

// The context parameter is unnamed because the registration calls take no arguments. The calls run
// strictly in the order written, so moving a line changes the registration order; a new class of
// this module needs its own call here.
void RegisterModuleClasses_Audio(ClassRegistrationContext&)
{
    RegisterClass_AudioManager();
    RegisterClass_AudioFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_BaseVideoTexture();
    RegisterClass_WebCamTexture();
    RegisterClass_AudioMixer();
    RegisterClass_AudioMixerSnapshot();
    RegisterClass_AudioMixerGroup();
    RegisterClass_AudioClip();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
}

// Empty because the module has no script calls, yet it must exist: its address is one of the four
// hooks handed to the module manager.
void RegisterModuleICalls_Audio() {}

// Hands over function addresses and does none of the work itself: no class is registered and no
// module object is created by this body.
void RegisterModule_Audio()
{
    // The last three hooks share one signature, so their types do not guard against swapping them.
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_Audio, &RegisterModuleICalls_Audio,
                                        &InitializeAudioModule, &CleanupAudioModule);
}
