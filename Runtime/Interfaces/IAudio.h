#pragma once
// The audio module as the engine core reaches it. The module installs the one instance when
// it initialises and removes it when it cleans up; every caller skips its audio work while
// none is installed. The slots are in the module's order.
class AudioCustomFilter;
class MonoBehaviour;
class Object;
class WWW;
enum AwakeFromLoadMode : int;
namespace FMOD
{
class DSP;
}

class IAudio
{
public:
    virtual ~IAudio() = default;
    virtual void SetListenerPause(bool pause) = 0;
    virtual void SetApplicationPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    virtual void SuspendVideoTextures() = 0;
    virtual void ResumeVideoTextures() = 0;
    // A clip streamed from the download (holding a reference on it), or null when the stream
    // cannot be set up.
    virtual Object* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int audioType) = 0;
    // Whether clips of the named format ("ogg", "mp3", ...) play here.
    virtual bool IsFormatSupportedByPlatform(const char* type) = 0;
    // The scripted filter's effect unit, made on first use; null where none can be made.
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    // Null is allowed.
    virtual void DeleteAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) = 0;
    virtual void AudioManagerAwakeFromLoad(AwakeFromLoadMode mode) = 0;
    // Driver indices in the audio kit's lists.
    virtual void SetActiveOutputDriver(int driver) = 0;
    virtual void SetDefaultMicrophoneDriver(int driver) = 0;
};

IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
