#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>

ORVANE_IMPLEMENT_OBJECT(AudioClip, false)

void RegisterClass_AudioClip()
{
    RegisterInitializeClassCallback(AudioClip::kClassID, &AudioClip::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
bool AudioDisabled()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager == nullptr || manager->IsAudioDisabled();
}

// Compression formats the kit decodes on its hardware path.
bool IsHardwareFormat(int format)
{
    return format == 4 || format == 5 || format == 8;
}

constexpr unsigned int kStreamedFlag = 2;
} // namespace

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioClip::~AudioClip() = default;

// ---- Mode ----

int AudioClip::EffectiveLoadType() const
{
    // Multichannel compressed audio is too heavy to decode whole; very short stereo clips are
    // cheaper to keep compressed than to stream.
    if (m_Channels >= 3 && m_CompressionFormat != kPCM && m_LoadType == kCompressedInMemory)
        return kStreaming;
    if (m_Channels < 3 && m_Length < 0.5f && m_LoadType == kStreaming)
        return kCompressedInMemory;
    return m_LoadType;
}

FMOD_MODE AudioClip::CalculateFMODMode() const
{
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_3D;
    mode |= IsHardwareFormat(m_CompressionFormat) ? FMOD_HARDWARE : FMOD_SOFTWARE;
    if (m_IsTrackerFormat)
    {
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will "
                              "therefore block the system. Consider changing the load type of the AudioClip such that "
                              "it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    switch (EffectiveLoadType())
    {
    case kStreaming:
        mode |= FMOD_CREATESTREAM;
        break;
    case kCompressedInMemory:
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
        break;
    default:
        mode |= FMOD_CREATESAMPLE;
        break;
    }
    return mode;
}

unsigned int AudioClip::CalculateFlags() const
{
    const bool streamed = (CalculateFMODMode() & FMOD_CREATESTREAM) != 0;
    return streamed || (m_IsTrackerFormat && m_LoadType == kCompressedInMemory) ? kStreamedFlag : 0;
}

// ---- Loading ----

void AudioClip::LoadBaseSound()
{
    if (AudioDisabled() || !IsAudioRunning())
        return;
    if (!m_PreloadAudioData && !m_AudioDataLoadedAtRunTime)
        return;
    if (m_Resource.m_Source.empty())
        return;
    m_Sound = GetAudioManager().GetSoundManager().GetHandle(m_Resource, m_SubsoundIndex, CalculateFMODMode(),
                                                            CalculateFlags(), this, false);
}

bool AudioClip::LoadSound()
{
    if (AudioDisabled())
        return false;
    Cleanup();
    LoadBaseSound();
    return !m_Sound.IsNull();
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The sound manager names and reports the clip by these.
    SampleClip::m_Name = NamedObject::GetName();
    SampleClip::m_InstanceID = Object::GetInstanceID();
    LoadSound();
}

bool AudioClip::LoadAudioData()
{
    if (AudioDisabled())
        return true;
    if (m_AudioDataLoadedAtRunTime || m_PreloadAudioData)
        return false;
    m_AudioDataLoadedAtRunTime = true;
    LoadBaseSound();
    if (IsAudioRunning())
        GetAudioManager().GetSoundManager().RegisterModifiedClip(this);
    return true;
}

bool AudioClip::UnloadAudioData()
{
    if (AudioDisabled())
        return true;
    if (m_PreloadAudioData)
    {
        ErrorStringObject("Currently only clips that are not pre-loaded can be unloaded via UnloadAudioData().",
                          GetInstanceID());
        return false;
    }
    if (!m_AudioDataLoadedAtRunTime)
        return false;
    const int state = m_Sound.GetLoadState();
    if (!m_Sound.IsNull() && state != SoundHandleAPI::kLoaded && state != SoundHandleAPI::kFailed)
        DebugStringToFile("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                          "lot, some scripts may be doing too many dynamic load/unload operations which will "
                          "negatively affect performance.",
                          0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    m_AudioDataLoadedAtRunTime = false;
    if (IsAudioRunning())
        GetAudioManager().GetSoundManager().UnloadDynamicClip(this);
    m_Sound.Release();
    return true;
}

int AudioClip::GetLoadState() const
{
    if (AudioDisabled())
        return 0;
    return m_Sound.GetLoadState();
}

SoundChannel AudioClip::AllocateChannel(bool paused, uint64_t startTick)
{
    if (AudioDisabled() || !IsAudioRunning())
        return SoundChannel();
    if (m_Sound.IsNull())
        LoadBaseSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    if (channel && startTick != 0)
        CHECK_FMOD_CALL(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(startTick >> 32),
                                          static_cast<unsigned int>(startTick)));
    return channel;
}

void AudioClip::Cleanup()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->IsAudioDisabled())
        return;
    m_Sound.Release();
}

void AudioClip::Reload()
{
    m_ModifiedClipsNode.RemoveFromList();
    LoadSound();
}

void AudioClip::MainThreadCleanup()
{
    Cleanup();
    m_ModifiedClipsNode.RemoveFromList();
    Super::MainThreadCleanup();
}

// ---- Queries ----

unsigned int AudioClip::GetSampleCount() const
{
    const float samples = m_Length * static_cast<float>(m_Frequency);
    // Stored values are outside data: a negative or huge product counts nothing.
    if (!(samples >= 0.0f) || samples >= 4294967296.0f)
        return 0;
    return static_cast<unsigned int>(samples);
}

int AudioClip::GetChannelCount() const
{
    return m_Channels;
}

int AudioClip::GetFrequency() const
{
    return m_Frequency;
}

float AudioClip::GetLengthSec() const
{
    return m_Length;
}

bool AudioClip::SetData(const float* samples, unsigned int count, unsigned int offset)
{
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    if (instance == nullptr || !instance->SetData(samples, count, offset))
        return false;
    if (IsAudioRunning())
        GetAudioManager().GetSoundManager().RegisterModifiedClip(this);
    return true;
}

bool AudioClip::GetData(float* samples, unsigned int count, unsigned int offset) const
{
    SoundHandle::Instance* instance = m_Sound.GetInstance();
    return instance != nullptr && instance->GetData(samples, count, offset);
}

int AudioClip::GetPlayCount() const
{
    return std::atomic_ref<const int>(m_PlayCount).load();
}

void AudioClip::IncrementPlayCount()
{
    std::atomic_ref<int>(m_PlayCount).fetch_add(1);
}

FMOD_SOUND_TYPE AudioClip::GetFormatFromExtension(const char* extension)
{
    if (extension == nullptr)
        return FMOD_SOUND_TYPE_UNKNOWN;
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct Entry
    {
        const char* extension;
        FMOD_SOUND_TYPE type;
    };
    static constexpr Entry kTable[] = {
        {"ogg", FMOD_SOUND_TYPE_OGGVORBIS}, {"mp2", FMOD_SOUND_TYPE_MPEG}, {"mp3", FMOD_SOUND_TYPE_MPEG},
        {"wav", FMOD_SOUND_TYPE_WAV},       {"it", FMOD_SOUND_TYPE_IT},    {"xm", FMOD_SOUND_TYPE_XM},
        {"s3m", FMOD_SOUND_TYPE_S3M},       {"mod", FMOD_SOUND_TYPE_MOD},
    };
    for (const Entry& entry : kTable)
        if (lower == entry.extension)
            return entry.type;
    return FMOD_SOUND_TYPE_UNKNOWN;
}

bool AudioClip::IsFormatSupportedByPlatform(const char* extension)
{
    const FMOD_SOUND_TYPE type = GetFormatFromExtension(extension);
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_OGGVORBIS;
}

// ---- Stored form ----

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    transfer.Align();
    transfer.Transfer(m_SubsoundIndex, "m_SubsoundIndex");
    transfer.Transfer(m_PreloadAudioData, "m_PreloadAudioData");
    transfer.Transfer(m_LoadInBackground, "m_LoadInBackground");
    transfer.Transfer(m_Legacy3D, "m_Legacy3D");
    transfer.Align();
    transfer.Transfer(m_Resource, "m_Resource");
    transfer.Transfer(m_CompressionFormat, "m_CompressionFormat");
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
