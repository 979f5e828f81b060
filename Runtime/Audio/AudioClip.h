#pragma once
// AudioClip: the asset holding one sound. A clip from player data keeps its encoded audio in a
// streamed resource and opens it through the sound manager when it is loaded (pre-loaded clips)
// or on first play; the stored description decides how the kit holds it (decoded, compressed in
// memory or streamed).
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"

class SoundChannel;

class AudioClip : public NamedObject, public SampleClip
{
    ORVANE_DECLARE_OBJECT(AudioClip, NamedObject, 83, "AudioClip")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum LoadType
    {
        kDecompressOnLoad = 0,
        kCompressedInMemory = 1,
        kStreaming = 2,
    };

    AudioClip(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioClip() override;

    const char* GetName() const override { return NamedObject::GetName(); }
    int GetInstanceID() const override { return Object::GetInstanceID(); }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void MainThreadCleanup() override;

    // ---- Loading ----
    // Opens the sound when audio runs, the clip is pre-loaded or loaded on request and has data.
    void LoadBaseSound();
    bool LoadSound();
    bool LoadAudioData();
    bool UnloadAudioData() override;
    // The sound handle's load state; 0 while audio is disabled.
    int GetLoadState() const;
    // A channel of the clip's sound (opening it first), its start put on the DSP clock when
    // startTick is not 0.
    SoundChannel AllocateChannel(bool paused, uint64_t startTick);
    void Cleanup();
    void Reload() override;

    FMOD_MODE CalculateFMODMode() const;
    unsigned int CalculateFlags() const;

    // ---- Queries ----
    unsigned int GetSampleCount() const;
    int GetChannelCount() const;
    int GetFrequency() const;
    float GetLengthSec() const;
    bool SetData(const float* samples, unsigned int count, unsigned int offset);
    bool GetData(float* samples, unsigned int count, unsigned int offset) const;
    int GetCompressionFormat() const { return m_CompressionFormat; }
    bool GetPreloadAudioData() const { return m_PreloadAudioData; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    int GetPlayCount() const;
    void IncrementPlayCount();

    // Extension (any case) to the kit's container type; 0 when not one we know.
    static FMOD_SOUND_TYPE GetFormatFromExtension(const char* extension);
    static bool IsFormatSupportedByPlatform(const char* extension);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // ---- The stored description ----
    int m_LoadType = kDecompressOnLoad;
    int m_Channels = 0;
    int m_BitsPerSample = 0;
    bool m_IsTrackerFormat = false;
    int m_SubsoundIndex = 0;
    bool m_LoadInBackground = false;
    bool m_Legacy3D = false;
    StreamedResource m_Resource;

private:
    int EffectiveLoadType() const;

    int m_PlayCount = 0;
};

void RegisterClass_AudioClip();
