#pragma once
// What the sound manager knows of an audio clip: the fields it reads, the handle of the clip's
// sound and its node in the manager's modified-clips list. The asset (AudioClip.h) derives from
// it beside its object base; the sound layer's own tests use it alone.
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Utilities/LinkedList.h"

#include <string>

class SampleClip
{
public:
    enum CompressionFormat
    {
        kPCM = 0,
        kVorbis = 1,
        kADPCM = 2,
        kMP3 = 3,
        kAAC = 7,
    };

    SampleClip() : m_ModifiedClipsNode(this) {}
    virtual ~SampleClip() = default;

    virtual const char* GetName() const { return m_Name.c_str(); }
    // The context object of the clip's log entries.
    virtual int GetInstanceID() const { return m_InstanceID; }

    virtual bool UnloadAudioData()
    {
        m_Sound.Release();
        return true;
    }
    virtual void Reload() {}

    std::string m_Name;
    int m_InstanceID = 0;
    int m_Frequency = 0;
    float m_Length = 0;
    int m_CompressionFormat = kPCM;
    bool m_PreloadAudioData = true;
    bool m_AudioDataLoadedAtRunTime = false;
    bool m_ReadAllowed = true;
    SoundHandle m_Sound;
    ListNode<SampleClip> m_ModifiedClipsNode;
};
