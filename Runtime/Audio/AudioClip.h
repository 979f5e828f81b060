#pragma once
// AudioClip: the asset holding one sound. A clip from player data keeps its encoded audio in a
// streamed resource and opens it through the sound manager when it is loaded (pre-loaded clips)
// or on first play; the stored description decides how the kit holds it (decoded, compressed in
// memory or streamed).
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class SoundChannel;
class WWW;
struct MonoDomain;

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
    // On the loading thread: a pre-loaded clip's sound is opened here, and handed to the sound
    // manager on the main thread by AwakeFromLoad.
    void AwakeFromLoadThreaded() override;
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
    int GetLoadType() const { return m_LoadType; }
    bool GetLoadInBackground() const { return m_LoadInBackground; }
    bool GetLegacy3D() const { return m_Legacy3D; }
    int GetPlayCount() const;
    void IncrementPlayCount();

    // ---- Clips made at run time ----
    // What a clip from a download or a movie holds beside the stored description.
    struct LegacyData
    {
        FMOD_SOUND_TYPE m_Type = FMOD_SOUND_TYPE_UNKNOWN;
        FMOD_SOUND_FORMAT m_Format = FMOD_SOUND_FORMAT_NONE;
        // Movie audio waiting for the kit, under s_AudioQueueMutex.
        std::vector<uint8_t> m_AudioQueue;
        WWW* m_WWW = nullptr; // retained
        void* m_Movie = nullptr;
        bool m_HasExternalSource = false;
        bool m_Stream = false;
        bool m_Compressed = false;
        // Not 0 while ReadyToPlay still has to try opening the sound.
        int m_PendingCreation = 3;
        // A sound whose samples a script makes (32-bit float, m_Format 5).
        bool m_IsUserSound = false;
        unsigned int m_UserLengthSamples = 0;
        bool m_UserStream = true;
        // Taken on the main thread; the kit's threads call through them.
        MonoDomain* m_ScriptDomain = nullptr;
        ScriptingObjectPtr m_ScriptObject = nullptr;
        ScriptingMethodMono m_PCMReaderCallback;
        ScriptingMethodMono m_PCMSetPositionCallback;
    };
    void EnableLegacyMode();
    // Binds a sound the kit records into (microphone clips).
    bool InitWSound(SoundHandle::Instance* instance);
    LegacyData* GetLegacyData() const { return m_LegacyData.get(); }
    // Attaches a download (its data opened once it allows) or a movie's audio track.
    bool InitStream(WWW* download, void* movie, bool stream, bool compressed, FMOD_SOUND_TYPE type);
    // A clip whose samples the script object's PCM reader callback makes (and whose position its
    // set-position callback hears), streamed or filled once at creation.
    bool CreateUserSound(const char* name, unsigned int lengthSamples, short channels, unsigned int frequency,
                         bool stream);
    // Binds the script object's two PCM callbacks (when the clip has one) and the domain the
    // kit's threads attach to before calling them.
    void CreateScriptCallback();
    void* GetMovie() const { return m_LegacyData != nullptr ? m_LegacyData->m_Movie : nullptr; }
    SoundHandle CreateSound();
    // Whether the clip can play; a download clip tries to open its sound again.
    bool ReadyToPlay();
    // The movie player's side of the queue, and the kit's: bytes taken only when all are there.
    void QueueAudioData(const void* data, unsigned int bytes);
    bool GetQueuedAudioData(void** destination, unsigned int bytes);
    // False, with the error naming the caller, for a clip without legacy data.
    bool HasLegacyData(const char* caller) const;

    // The kit's file callbacks over a download's partial data; the file name is the download.
    static FMOD_RESULT WWWOpen(const char* name, unsigned int* fileSize, void** handle);
    static FMOD_RESULT WWWClose(void* handle);
    static FMOD_RESULT WWWRead(void* handle, void* buffer, unsigned int size, unsigned int* read);
    static FMOD_RESULT WWWSeek(void* handle, unsigned int position);
    // The kit's reader of a movie clip's queued audio.
    static FMOD_RESULT moviepcmread(FMOD::Sound* sound, void* data, unsigned int bytes);
    // The kit's callbacks of a script-made sound (on the kit's threads).
    static FMOD_RESULT ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int bytes);
    static FMOD_RESULT ScriptPCMSetPositionCallback(FMOD::Sound* sound, int subsound, unsigned int position,
                                                    FMOD_TIMEUNIT unit);
    // The clip whose sound the kit calls back for, through the sound's user data; null when the
    // sound is not one of a clip's.
    static AudioClip* FromKitSound(FMOD::Sound* sound);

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

    // The resource as the kit opens it: a relative source names a file of the data folder.
    StreamedResource GetResolvedResource() const;
    SoundHandle::Instance* GetThreadedSoundInstance() const { return m_ThreadedSoundInstance; }

private:
    int EffectiveLoadType() const;

    std::unique_ptr<LegacyData> m_LegacyData;
    // Opened on the loading thread, not yet the sound manager's.
    SoundHandle::Instance* m_ThreadedSoundInstance = nullptr;
    int m_PlayCount = 0;
};

void RegisterClass_AudioClip();
