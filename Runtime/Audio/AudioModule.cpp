#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Video/BaseVideoTexture.h"

// ---- The audio manager's slots ----
// They reach the audio manager of context slot 3 (and the sound manager it owns). Until the
// manager's class is built nothing fills that slot, so they have nothing to do.

void AudioModule::SetListenerPause(bool) {}

void AudioModule::SetApplicationPause(bool) {}

void AudioModule::FixedUpdate() {}

void AudioModule::Update() {}

void AudioModule::StopVideoTextures()
{
    BaseVideoTexture::StopVideoTextures();
}

void AudioModule::UpdateVideoTextures()
{
    BaseVideoTexture::UpdateVideoTextures();
}

void AudioModule::PauseVideoTextures()
{
    BaseVideoTexture::PauseVideoTextures();
}

void AudioModule::SuspendVideoTextures()
{
    BaseVideoTexture::SuspendVideoTextures();
}

void AudioModule::ResumeVideoTextures()
{
    BaseVideoTexture::ResumeVideoTextures();
}

// No audio clip class yet: a download cannot become a clip.
Object* AudioModule::CreateAudioClipFromWWW(WWW&, bool, bool, int)
{
    return nullptr;
}

bool AudioModule::IsFormatSupportedByPlatform(const char*)
{
    return false;
}

// No custom filters and no effect units without the audio kit.
FMOD::DSP* AudioModule::GetOrCreateDSPFromCustomFilter(AudioCustomFilter*)
{
    return nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(MonoBehaviour*)
{
    return nullptr;
}

void AudioModule::DeleteAudioCustomFilter(AudioCustomFilter*) {}

FMOD::DSP* AudioModule::GetDSPFromAudioCustomFilter(AudioCustomFilter*)
{
    return nullptr;
}

void AudioModule::SetBypassOnDSP(FMOD::DSP*, bool) {}

void AudioModule::AudioManagerAwakeFromLoad(AwakeFromLoadMode) {}

void AudioModule::SetActiveOutputDriver(int) {}

void AudioModule::SetDefaultMicrophoneDriver(int) {}

// ---- Life ----

namespace
{
AudioModule* s_Module = nullptr;
}

void InitializeAudioModule()
{
    if (s_Module == nullptr)
        s_Module = ORVANE_NEW(AudioModule, kMemAudio)();
    SetIAudio(s_Module);
}

void CleanupAudioModule()
{
    if (s_Module == nullptr)
        return;
    SetIAudio(nullptr);
    ORVANE_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
}
