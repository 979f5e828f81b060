#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <limits>
#include <mutex>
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
constexpr size_t kDownloadQueueReserve = 65536;

// Guards every clip's movie audio queue.
std::mutex s_AudioQueueMutex;

// A download read through the kit's file callbacks.
struct WWWReadRecord
{
    WWW* download;
    unsigned int position;
    unsigned int size;
};

bool IsTrackerType(FMOD_SOUND_TYPE type)
{
    return type == FMOD_SOUND_TYPE_IT || type == FMOD_SOUND_TYPE_MOD || type == FMOD_SOUND_TYPE_S3M ||
           type == FMOD_SOUND_TYPE_XM;
}

// The extension of a URL's path in lower case: after its last dot, before any query.
std::string UrlExtension(const std::string& url)
{
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
} // namespace

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioClip::~AudioClip()
{
    if (m_LegacyData != nullptr && m_LegacyData->m_WWW != nullptr)
    {
        m_LegacyData->m_WWW->SetAudioClip(nullptr);
        m_LegacyData->m_WWW->Release();
    }
}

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
    m_Sound = CreateSound();
    if (m_Sound.IsNull())
        return false;
    if (m_LegacyData != nullptr)
        m_LegacyData->m_PendingCreation = 0;
    return true;
}

SoundHandle AudioClip::CreateSound()
{
    if (AudioDisabled() || !IsAudioRunning())
        return SoundHandle();
    if (m_LegacyData == nullptr || !m_LegacyData->m_HasExternalSource || m_LegacyData->m_WWW == nullptr)
    {
        if (m_LegacyData == nullptr)
            LoadBaseSound();
        return m_Sound;
    }
    LegacyData& legacy = *m_LegacyData;
    // A download that is not streamed waits for the whole file. The kit reads a download from
    // memory, and the bytes of one still arriving may move: a streamed one waits as well.
    if (legacy.m_WWW->GetProgress() < 1.0f)
        return SoundHandle();
    SoundHandle::Instance* instance =
        GetAudioManager().CreateFMODSoundFromWWW(legacy.m_WWW, legacy.m_Type, legacy.m_Format, m_Frequency, m_Channels,
                                                 legacy.m_Stream, legacy.m_Compressed, this);
    if (instance == nullptr)
        return SoundHandle();
    return GetAudioManager().GetSoundManager().GetHandleFromFMODSound(instance, 0, this);
}

void AudioClip::EnableLegacyMode()
{
    if (m_LegacyData == nullptr)
        m_LegacyData = std::make_unique<LegacyData>();
}

bool AudioClip::InitStream(WWW* download, void* movie, bool stream, bool compressed, FMOD_SOUND_TYPE type)
{
    EnableLegacyMode();
    LegacyData& legacy = *m_LegacyData;
    if (download != nullptr)
    {
        const std::string url = download->GetUrl();
        const std::string extension = UrlExtension(url);
        legacy.m_Type = type != FMOD_SOUND_TYPE_UNKNOWN ? type : GetFormatFromExtension(extension.c_str());
        if (legacy.m_Type == FMOD_SOUND_TYPE_UNKNOWN)
        {
            ErrorStringObject(
                Format("Unable to determine the audio type from the URL (%s) . Please specify the type.", url.c_str())
                    .c_str(),
                GetInstanceID());
            return false;
        }
        if (stream && IsTrackerType(legacy.m_Type))
        {
            ErrorStringObject("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                              "downloaded before they can play.",
                              GetInstanceID());
            return false;
        }
        if (legacy.m_Type == FMOD_SOUND_TYPE_OGGVORBIS)
        {
            ErrorStringObject(Format("Streaming of '%s' on this platform is not supported", extension.c_str()).c_str(),
                              GetInstanceID());
            return false;
        }
        if (legacy.m_WWW != download)
        {
            if (legacy.m_WWW != nullptr)
                legacy.m_WWW->Release();
            legacy.m_WWW = download;
            download->Retain();
        }
        download->SetAudioClip(this);
        legacy.m_HasExternalSource = true;
        legacy.m_Stream = stream;
        legacy.m_Compressed = compressed;
        {
            std::lock_guard<std::mutex> lock(s_AudioQueueMutex);
            legacy.m_AudioQueue.reserve(kDownloadQueueReserve);
        }
        LoadSound();
    }
    legacy.m_Movie = movie;
    if (movie != nullptr)
    {
        legacy.m_HasExternalSource = true;
        LoadSound();
    }
    return true;
}

bool AudioClip::InitWSound(SoundHandle::Instance* instance)
{
    if (AudioDisabled() || !IsAudioRunning())
        return false;
    EnableLegacyMode();
    Cleanup();
    m_Sound = GetAudioManager().GetSoundManager().GetHandleFromFMODSound(instance, 0, this);
    m_LegacyData->m_PendingCreation = 0;
    return true;
}

bool AudioClip::ReadyToPlay()
{
    if (AudioDisabled())
        return false;
    if (m_LegacyData == nullptr)
        return !m_Sound.IsNull() && m_Sound.GetLoadState() == SoundHandleAPI::kLoaded;
    LegacyData& legacy = *m_LegacyData;
    if ((legacy.m_WWW == nullptr && legacy.m_Movie == nullptr) || legacy.m_PendingCreation == 0)
        return true;
    if (LoadSound())
        return true;
    legacy.m_PendingCreation = 3;
    return false;
}

void AudioClip::QueueAudioData(const void* data, unsigned int bytes)
{
    if (m_LegacyData == nullptr || data == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_AudioQueueMutex);
    const auto* begin = static_cast<const uint8_t*>(data);
    m_LegacyData->m_AudioQueue.insert(m_LegacyData->m_AudioQueue.end(), begin, begin + bytes);
}

bool AudioClip::GetQueuedAudioData(void** destination, unsigned int bytes)
{
    if (m_LegacyData == nullptr)
    {
        ErrorStringObject(Format("Trying to call %s on non-legacy AudioClip!", "GetQueuedAudioData").c_str(),
                          GetInstanceID());
        return false;
    }
    if (destination == nullptr || *destination == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_AudioQueueMutex);
    std::vector<uint8_t>& queue = m_LegacyData->m_AudioQueue;
    if (queue.size() < bytes)
        return false;
    std::memcpy(*destination, queue.data(), bytes);
    queue.erase(queue.begin(), queue.begin() + bytes);
    return true;
}

// ---- Download file callbacks ----

FMOD_RESULT AudioClip::WWWOpen(const char* name, unsigned int* fileSize, void** handle)
{
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    download->LockPartialData();
    const size_t have = download->GetPartialSize();
    const float progress = download->GetProgress();
    download->UnlockPartialData();
    if (have == 0)
        return FMOD_ERR_NOTREADY;
    // The full size is estimated from the progress; a progress that cannot divide leaves it
    // unknown, and reads still stop at the bytes present.
    unsigned int size = std::numeric_limits<unsigned int>::max();
    if (progress > 0.0f && progress <= 1.0f)
    {
        const double estimate = static_cast<double>(have) / static_cast<double>(progress);
        if (estimate < static_cast<double>(size))
            size = static_cast<unsigned int>(estimate);
    }
    *fileSize = size;
    *handle = new WWWReadRecord{download, 0, size};
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWClose(void* handle)
{
    if (handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    delete static_cast<WWWReadRecord*>(handle);
    return FMOD_OK;
}

FMOD_RESULT AudioClip::WWWRead(void* handle, void* buffer, unsigned int size, unsigned int* read)
{
    auto* record = static_cast<WWWReadRecord*>(handle);
    if (record == nullptr || record->download == nullptr || buffer == nullptr || read == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *read = 0;
    WWW& download = *record->download;
    download.LockPartialData();
    const size_t have = download.GetPartialSize();
    if (have < record->position)
    {
        download.UnlockPartialData();
        return FMOD_ERR_NOTREADY;
    }
    const size_t count = std::min<size_t>(size, have - record->position);
    if (count > 0)
        std::memcpy(buffer, download.GetPartialData() + record->position, count);
    download.UnlockPartialData();
    record->position += static_cast<unsigned int>(count);
    *read = static_cast<unsigned int>(count);
    return count < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT AudioClip::WWWSeek(void* handle, unsigned int position)
{
    auto* record = static_cast<WWWReadRecord*>(handle);
    if (record == nullptr || record->download == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    WWW& download = *record->download;
    download.LockPartialData();
    const size_t have = download.GetPartialSize();
    download.UnlockPartialData();
    if (position > have || position > record->size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    record->position = position;
    return FMOD_OK;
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
    if (m_LegacyData != nullptr && m_LegacyData->m_WWW != nullptr)
    {
        m_LegacyData->m_WWW->SetAudioClip(nullptr);
        m_LegacyData->m_WWW->Release();
        m_LegacyData->m_WWW = nullptr;
    }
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
