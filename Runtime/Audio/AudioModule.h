#pragma once
// AudioModule: the engine core's audio interface as the module implements it. Each slot
// forwards to the audio manager, its sound manager, the audio clip class, the script filters
// or the list of video textures. Without an audio manager the slots that would reach it do
// nothing.
#include "Runtime/Interfaces/IAudio.h"

class ClassRegistrationContext;

class AudioModule : public IAudio
{
public:
    void SetListenerPause(bool pause) override;
    void SetApplicationPause(bool pause) override;
    void FixedUpdate() override;
    void Update() override;
    void StopVideoTextures() override;
    void UpdateVideoTextures() override;
    void PauseVideoTextures() override;
    void SuspendVideoTextures() override;
    void ResumeVideoTextures() override;
    Object* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int audioType) override;
    bool IsFormatSupportedByPlatform(const char* type) override;
    FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override;
    AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) override;
    void DeleteAudioCustomFilter(AudioCustomFilter* filter) override;
    FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override;
    void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) override;
    void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) override;
    void SetActiveOutputDriver(int driver) override;
    void SetDefaultMicrophoneDriver(int driver) override;
};

// Module registration: class registration, script calls (none), initialisation and clean-up.
void RegisterModule_Audio();
void RegisterModuleClasses_Audio(ClassRegistrationContext& context);
void RegisterModuleICalls_Audio();
// Creates the module and installs it (SetIAudio); the clean-up frees it and installs null.
void InitializeAudioModule();
void CleanupAudioModule();
