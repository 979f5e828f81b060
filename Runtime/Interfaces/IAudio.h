#pragma once
// The audio module as the engine core reaches it. The module installs the one instance when
// it initialises and removes it when it cleans up; every caller skips its audio work while
// none is installed.
class Object;
class WWW;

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
    // cannot be set up. A module without streaming makes none.
    virtual Object* CreateAudioClipFromWWW(WWW& download, bool stream, bool compressed, int audioType)
    {
        return nullptr;
    }
};

IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
