#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <vector>

// ---- The audio manager's slots ----
// They reach the audio manager (and the sound manager it owns); without one they do nothing.

void AudioModule::SetListenerPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(pause);
}

void AudioModule::SetApplicationPause(bool pause)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetApplicationPause(pause);
}

void AudioModule::FixedUpdate()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->FixedUpdate();
}

// The kit's update first: finished loads and channel ends arrive there, and the sound
// manager then starts what waited for a load and frees what was disposed.
void AudioModule::Update()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    manager->Update();
    // Disabled audio has no kit and no sound manager.
    if (manager->GetFMODSystem() != nullptr)
        manager->GetSoundManager().Update();
}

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

// A legacy clip streamed over the download; a download the clip cannot take (an unknown type,
// a refused kind) leaves nothing behind.
Object* AudioModule::CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int audioType)
{
    auto* clip = static_cast<AudioClip*>(Object::Produce(AudioClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    // A download without the cross-domain grant must not hand its samples to scripts.
    if (download.GetSecurityPolicy() != 1)
        clip->m_ReadAllowed = false;
    clip->EnableLegacyMode();
    clip->Reset();
    if (!clip->InitStream(&download, nullptr, stream, compressed, static_cast<FMOD_SOUND_TYPE>(audioType)))
    {
        DestroySingleObject(clip);
        return nullptr;
    }
    return clip;
}

bool AudioModule::IsFormatSupportedByPlatform(const char* name)
{
    return AudioClip::IsFormatSupportedByPlatform(name);
}

// ---- Script filters ----

namespace
{
// Every filter the module made and has not deleted yet, oldest first. A behaviour deletes its
// filter through the module; once the module is gone it cannot, so the module's clean-up deletes
// them and their behaviours forget them, instead of leaving a filter on the live list that points
// at a behaviour destroyed later.
std::vector<AudioCustomFilter*> s_MadeFilters;
} // namespace

FMOD::DSP* AudioModule::GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
}

AudioCustomFilter* AudioModule::CreateAudioCustomFilter(MonoBehaviour* behaviour)
{
    if (behaviour == nullptr)
        return nullptr;
    AudioCustomFilter* filter = ORVANE_NEW(AudioCustomFilter, kMemAudio)(behaviour);
    s_MadeFilters.push_back(filter);
    return filter;
}

void AudioModule::DeleteAudioCustomFilter(AudioCustomFilter* filter)
{
    if (filter == nullptr)
        return;
    s_MadeFilters.erase(std::remove(s_MadeFilters.begin(), s_MadeFilters.end(), filter), s_MadeFilters.end());
    ORVANE_DELETE(filter, kMemAudio);
}

FMOD::DSP* AudioModule::GetDSPFromAudioCustomFilter(AudioCustomFilter* filter)
{
    return filter != nullptr ? filter->GetDSP() : nullptr;
}

// The DSPs switched here are script filters': the filter learns its behaviour's state too, so
// that a block already under way sees it.
void AudioModule::SetBypassOnDSP(FMOD::DSP* dsp, bool bypass)
{
    if (dsp == nullptr)
        return;
    void* userData = nullptr;
    if (dsp->getUserData(&userData) == FMOD_OK && userData != nullptr)
        static_cast<AudioCustomFilter*>(userData)->SetBehaviourEnabled(!bypass);
    dsp->setBypass(bypass);
}

void AudioModule::AudioManagerAwakeFromLoad(AwakeFromLoadMode)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->AwakeFromLoad();
}

// The index names a driver of the kit's list; the manager selects drivers by their GUID.
void AudioModule::SetActiveOutputDriver(int driver)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    FMOD_GUID guid = {};
    if (manager->GetFMODSystem()->getDriverInfo(driver, nullptr, 0, &guid) == FMOD_OK)
        manager->SetActiveOutputDriver(&guid);
}

// Like the output driver: the index names a recording driver of the kit's list, kept by GUID.
void AudioModule::SetDefaultMicrophoneDriver(int driver)
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    FMOD_GUID guid = {};
    if (manager->GetFMODSystem()->getRecordDriverInfo(driver, nullptr, 0, &guid) == FMOD_OK)
        manager->SetDefaultMicrophoneDriver(&guid);
}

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
    while (!s_MadeFilters.empty())
    {
        AudioCustomFilter* filter = s_MadeFilters.back();
        s_MadeFilters.pop_back();
        if (MonoBehaviour* behaviour = filter->GetBehaviour())
            behaviour->ForgetAudioCustomFilter(filter);
        ORVANE_DELETE(filter, kMemAudio);
    }
    ORVANE_DELETE(s_Module, kMemAudio);
    s_Module = nullptr;
}
