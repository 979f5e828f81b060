/*
 * Turns a clip's stored settings, or a source given at run time, into a sound of the audio kit,
 * and answers queries about it. Stored clips open their resource on the loading thread, with
 * AwakeFromLoad taking the result over, or on the main thread through LoadSound, CreateSound and
 * LoadBaseSound. Clips fed by a download, a movie or script code carry a LegacyData record, whose
 * presence switches CreateSound, ReadyToPlay and the queries to other paths. The kit calls back
 * into static functions, which find their clip through the sound's user data. The loading paths
 * give up early while audio is disabled or not running.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/URLLoading/URLConnection.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioScriptBufferManager.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/File/DataPaths.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/ScopedThreadAttach.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unistd.h>

ORVANE_IMPLEMENT_OBJECT(AudioClip, false)

void RegisterClass_AudioClip()
{
    RegisterInitializeClassCallback(AudioClip::kClassID, &AudioClip::RegisterClass, nullptr, nullptr, nullptr);
}

namespace
{
// A missing manager counts as disabled, so code past this check can use GetAudioManager() without
// a null test.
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
    // Borrowed: WWWClose deletes the record and leaves the download alone.
    WWW* download;
    // Byte offset of the next read.
    unsigned int position;
    // Size estimated by WWWOpen; it limits seeks, while reads are limited by the bytes present.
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
    // The query goes first, so that its dots and slashes do not count: "music/Theme.WAV?v=1.2"
    // becomes "music/Theme.WAV" and gives "wav".
    const std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder or host name, so "a.b/song" has no
    // extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string extension = path.substr(dot + 1);
    // The lambda takes unsigned char because tolower is undefined for negative char values, which
    // non-ASCII bytes can be.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
} // namespace

AudioClip::AudioClip(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}

AudioClip::~AudioClip()
{
    // Opened on the loading thread and never handed over: the kit's sound is still ours.
    if (m_ThreadedSoundInstance != nullptr)
        DestroySoundHandleInstance(m_ThreadedSoundInstance);
    // Gives back the reference InitStream took. The back pointer is cleared first, so the download
    // does not keep naming a clip that is gone. After MainThreadCleanup m_WWW is null and nothing
    // happens here.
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
    // A stereo clip of 0.3 s set to stream is kept compressed in memory instead, while one of
    // exactly 0.5 s still streams. The stored m_LoadType is left as it is.
    if (m_Channels < 3 && m_Length < 0.5f && m_LoadType == kStreaming)
        return kCompressedInMemory;
    return m_LoadType;
}

// Used for opening on the loading thread as well as through the sound manager, and CalculateFlags
// reads the stream bit from it, so all three agree on how the clip is loaded.
FMOD_MODE AudioClip::CalculateFMODMode() const
{
    FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_3D;
    mode |= IsHardwareFormat(m_CompressionFormat) ? FMOD_HARDWARE : FMOD_SOFTWARE;
    if (m_IsTrackerFormat)
    {
        // Makes the kit work out an exact length for the song. Tracker clips do not get
        // FMOD_NONBLOCKING, so their open blocks even when background loading is set.
        mode |= FMOD_ACCURATETIME;
        if (m_LoadInBackground)
            ErrorStringObject("At present background loading of tracked music files is not supported and will "
                              "therefore block the system. Consider changing the load type of the AudioClip such that "
                              "it is loaded when the scene is initialized.",
                              GetInstanceID());
    }
    else if (m_LoadInBackground)
        mode |= FMOD_NONBLOCKING;
    // Switches on the effective load type, so the channel and length rules above decide between
    // stream and memory.
    switch (EffectiveLoadType())
    {
    case kStreaming:
        mode |= FMOD_CREATESTREAM;
        break;
    case kCompressedInMemory:
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
        break;
    // Also catches load type values outside the known ones, which stored data could hold; such a
    // clip is decoded whole.
    default:
        mode |= FMOD_CREATESAMPLE;
        break;
    }
    return mode;
}

// Streams get the flag, and so do tracker songs whose stored load type is compressed in memory;
// other clips get 0.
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
    // A clip that is not preloaded stays without a sound until LoadAudioData sets its run-time
    // flag.
    if (!m_PreloadAudioData && !m_AudioDataLoadedAtRunTime)
        return;
    if (m_Resource.m_Source.empty())
        return;
    m_Sound = GetAudioManager().GetSoundManager().GetHandle(GetResolvedResource(), m_SubsoundIndex, CalculateFMODMode(),
                                                            CalculateFlags(), this, false);
}

// Works on a copy, so m_Resource keeps the name as stored. An absolute name, or a relative one
// readable from the working directory, is used unchanged. If the file is not readable in the data
// folder either, the original name goes through and the open fails on it.
StreamedResource AudioClip::GetResolvedResource() const
{
    StreamedResource resource = m_Resource;
    const std::string source = m_Resource.m_Source.c_str();
    // Player data names its resource files relative to the data folder; the kit opens them
    // from disk.
    if (!source.empty() && source[0] != '/' && access(source.c_str(), R_OK) != 0)
    {
        const std::string inData = AppendPathName(GetAppDataPath(), source);
        if (access(inData.c_str(), R_OK) == 0)
            resource.m_Source = inData.c_str();
    }
    return resource;
}

// False means there is no sound yet, which for an unfinished download is a normal result.
bool AudioClip::LoadSound()
{
    if (AudioDisabled())
        return false;
    // Has to come before CreateSound, as several of its branches return m_Sound itself: an old
    // sound left there would pass for a newly created one.
    Cleanup();
    m_Sound = CreateSound();
    if (m_Sound.IsNull())
        return false;
    // Zero tells ReadyToPlay that the sound exists and need not be tried again.
    if (m_LegacyData != nullptr)
        m_LegacyData->m_PendingCreation = 0;
    return true;
}

// Picks the source in a fixed order: the stored resource when there is no legacy data, then a
// download, then a movie, then script callbacks. A clip that has both a download and a movie
// therefore plays the download. With no source the current m_Sound comes back unchanged.
SoundHandle AudioClip::CreateSound()
{
    if (AudioDisabled() || !IsAudioRunning())
        return SoundHandle();
    if (m_LegacyData == nullptr)
    {
        // Writes m_Sound itself, so a caller that assigns the result stores the same handle again.
        LoadBaseSound();
        return m_Sound;
    }
    LegacyData& legacy = *m_LegacyData;
    AudioManager& manager = GetAudioManager();
    if (legacy.m_HasExternalSource)
    {
        SoundHandle::Instance* instance = nullptr;
        if (legacy.m_WWW != nullptr)
        {
            // A download that is not streamed waits for the whole file. The kit reads a download
            // from memory, and the bytes of one still arriving may move: a streamed one waits too.
            if (legacy.m_WWW->GetProgress() < 1.0f)
                return SoundHandle();
            instance = manager.CreateFMODSoundFromWWW(legacy.m_WWW, legacy.m_Type, legacy.m_Format, m_Frequency,
                                                      m_Channels, legacy.m_Stream, legacy.m_Compressed, this);
        }
        else if (legacy.m_Movie != nullptr)
            instance = manager.CreateFMODSoundFromMovie(this);
        else
            return m_Sound;
        // The kit could not make a sound; the empty handle makes LoadSound fail and leaves
        // m_PendingCreation as it was.
        if (instance == nullptr)
            return SoundHandle();
        return manager.GetSoundManager().GetHandleFromFMODSound(instance, 0, this);
    }
    if (legacy.m_IsUserSound)
    {
        FMOD_CREATESOUNDEXINFO info;
        // Zeroed because the kit reads zero fields as "use the default"; cbsize tells it which
        // layout of the structure it has been given.
        std::memset(&info, 0, sizeof(info));
        info.cbsize = sizeof(info);
        info.suggestedsoundtype = legacy.m_Type;
        info.format = legacy.m_Format;
        info.defaultfrequency = m_Frequency;
        info.numchannels = m_Channels;
        // The kit counts an open-user sound's length in frames.
        info.length = legacy.m_UserLengthSamples;
        info.pcmreadcallback = &AudioClip::ScriptPCMReadCallback;
        info.pcmsetposcallback = &AudioClip::ScriptPCMSetPositionCallback;
        FMOD_MODE mode = FMOD_LOOP_NORMAL | FMOD_3D | FMOD_SOFTWARE | FMOD_OPENUSER;
        // A stream asks the callback for samples as it plays, while a plain sample is filled
        // through it when the sound is created.
        mode |= legacy.m_UserStream ? FMOD_CREATESTREAM : FMOD_CREATESAMPLE;
        CHECK_FMOD_CALL(manager.GetSoundManager().CreateSoundInternal(GetName(), mode, &info, m_Sound, 0, this));
        return m_Sound;
    }
    return m_Sound;
}

// Does nothing on a second call, so earlier legacy settings survive.
void AudioClip::EnableLegacyMode()
{
    if (m_LegacyData == nullptr)
        m_LegacyData = std::make_unique<LegacyData>();
}

// True means the source was accepted, not that a sound exists: the results of LoadSound are
// ignored here, and ReadyToPlay can try again later. The format checks come before the download is
// linked, so a refused one is neither retained nor given this clip.
bool AudioClip::InitStream(WWW* download, void* movie, bool stream, bool compressed, FMOD_SOUND_TYPE type)
{
    EnableLegacyMode();
    LegacyData& legacy = *m_LegacyData;
    if (download != nullptr)
    {
        const std::string url = download->GetUrl();
        const std::string extension = UrlExtension(url);
        // A type given by the caller wins; the URL's extension is used when the type is unknown.
        legacy.m_Type = type != FMOD_SOUND_TYPE_UNKNOWN ? type : GetFormatFromExtension(extension.c_str());
        if (legacy.m_Type == FMOD_SOUND_TYPE_UNKNOWN)
        {
            ErrorStringObject(Format("Unable to determine the audio type from the URL (%s) . Please specify the type.",
                                     URLLoading::URLForLog(url).c_str())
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
        // Refused whether or not streaming was asked for, in line with
        // IsFormatSupportedByPlatform.
        if (legacy.m_Type == FMOD_SOUND_TYPE_OGGVORBIS)
        {
            ErrorStringObject(Format("Streaming of '%s' on this platform is not supported", extension.c_str()).c_str(),
                              GetInstanceID());
            return false;
        }
        // Passing the same download again keeps the one reference already held. A different one is
        // retained in its place and the old reference is dropped, so the clip holds one reference
        // at a time.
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
        // While the download is still arriving this creates nothing.
        LoadSound();
    }
    // Assigned even when null, so a call with just a download drops an earlier movie.
    legacy.m_Movie = movie;
    if (movie != nullptr)
    {
        legacy.m_HasExternalSource = true;
        LoadSound();
    }
    return true;
}

// Wraps a kit sound that was made elsewhere. Pending creation is set to zero because there is
// nothing left to open, which makes the clip ready to play at once.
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

bool AudioClip::CreateUserSound(const char* name, unsigned int lengthSamples, short channels, unsigned int frequency,
                                bool stream)
{
    if (AudioDisabled() || !IsAudioRunning())
        return false;
    EnableLegacyMode();
    Cleanup();
    // Frequency, channels, length and format must be set before CreateSound, which copies them
    // into the kit's description of the sound.
    m_Frequency = static_cast<int>(frequency);
    m_Channels = channels;
    // Matches the float samples named by m_Format below.
    m_BitsPerSample = 32;
    LegacyData& legacy = *m_LegacyData;
    legacy.m_IsUserSound = true;
    legacy.m_UserLengthSamples = lengthSamples;
    legacy.m_UserStream = stream;
    legacy.m_Format = FMOD_SOUND_FORMAT_PCMFLOAT;
    if (name != nullptr)
        SetName(name);
    // Set before CreateSound, because that hands this clip to the sound manager.
    SampleClip::m_Name = NamedObject::GetName();
    SampleClip::m_InstanceID = Object::GetInstanceID();
    // Must precede CreateSound: the kit can ask for samples while it is still creating the sound,
    // and the read callback leaves the buffer alone when no script method is set.
    CreateScriptCallback();
    m_Sound = CreateSound();
    legacy.m_PendingCreation = 0;
    return true;
}

void AudioClip::CreateScriptCallback()
{
    if (AudioDisabled())
        return;
    EnableLegacyMode();
    LegacyData& legacy = *m_LegacyData;
    // Remembered so that the kit's callbacks can attach their thread to this domain later.
    legacy.m_ScriptDomain = scripting_domain_get();
    ScriptingObjectPtr object = GetCachedScriptingObject();
    // Without a script object the methods stay unset, and both script callbacks then return
    // FMOD_OK without calling anything.
    if (object == nullptr)
        return;
    legacy.m_ScriptObject = object;
    // Looked up once here, so the callbacks do not have to search by name while audio is running.
    legacy.m_PCMReaderCallback = ScriptingInvocation(object, "InvokePCMReaderCallback_Internal").method;
    legacy.m_PCMSetPositionCallback = ScriptingInvocation(object, "InvokePCMSetPositionCallback_Internal").method;
}

// Goes from the sound's user data to the sound instance, then to its parent sample clip. Null
// comes back when a step has nothing to offer or when the parent is some other kind of sample
// clip, so callers must test the result.
AudioClip* AudioClip::FromKitSound(FMOD::Sound* sound)
{
    if (sound == nullptr)
        return nullptr;
    void* userData = nullptr;
    if (sound->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return nullptr;
    // Only the engine's own tagged record names a sound instance.
    auto* instance = static_cast<SoundUserDataGeneric*>(userData)->Get<SoundHandle::Instance>();
    return instance != nullptr ? dynamic_cast<AudioClip*>(GetParentSampleClipFromInstance(instance)) : nullptr;
}

// The script and movie callbacks work only on a clip with legacy data; others are told which.
bool AudioClip::HasLegacyData(const char* caller) const
{
    if (m_LegacyData != nullptr)
        return true;
    ErrorStringObject(Format("Trying to call %s on non-legacy AudioClip!", caller).c_str(), GetInstanceID());
    return false;
}

FMOD_RESULT AudioClip::moviepcmread(FMOD::Sound* sound, void* data, unsigned int bytes)
{
    AudioClip* clip = FromKitSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    if (!clip->HasLegacyData("moviepcmread"))
        return FMOD_ERR_NOTREADY;
    // A block is delivered whole or not at all: with 3000 bytes queued and 4096 asked for, the kit
    // gets FMOD_ERR_NOTREADY and the 3000 stay queued.
    return clip->GetQueuedAudioData(&data, bytes) ? FMOD_OK : FMOD_ERR_NOTREADY;
}

FMOD_RESULT AudioClip::ScriptPCMReadCallback(FMOD::Sound* sound, void* data, unsigned int bytes)
{
    AudioClip* clip = FromKitSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_EOF;
    if (!clip->HasLegacyData("ScriptPCMReadCallback"))
        return FMOD_ERR_FILE_EOF;
    const LegacyData& legacy = *clip->m_LegacyData;
    AudioManager* manager = GetAudioManagerPtr();
    // With nothing to call, the kit gets FMOD_OK and the buffer is left as it came.
    if (data == nullptr || legacy.m_ScriptObject == nullptr || legacy.m_PCMReaderCallback.IsNull() ||
        manager == nullptr)
        return FMOD_OK;
    // The kit may call from a thread of its own, and managed code can run only on a thread
    // attached to the script domain.
    ScopedThreadAttach attach(legacy.m_ScriptDomain);
    AudioScriptBufferManager& buffers = manager->GetScriptBufferManager();
    // The read array comes from the manager rather than the clip, so the lock is held from
    // fetching the array until its samples are copied out.
    std::lock_guard<std::mutex> lock(buffers.GetPCMMutex());
    // The kit asks in blocks no larger than its decode buffer; a larger ask is served in parts.
    auto* out = static_cast<uint8_t*>(data);
    // Whole floats are counted: 4096 bytes make 1024 samples, and a remainder of fewer than four
    // bytes would not be written.
    unsigned int left = bytes / sizeof(float);
    while (left > 0)
    {
        const unsigned int count = std::min(left, AudioScriptBufferManager::kPCMReadArrayLength);
        ScriptingArrayPtr array = buffers.GetPCMReadArray(count);
        if (array == nullptr)
            return FMOD_OK;
        // The script fills this array in place; the pointer is read after the call.
        float* samples = static_cast<float*>(scripting_array_element_ptr(array, 0, sizeof(float)));
        ScriptingInvocation invocation(legacy.m_PCMReaderCallback);
        invocation.object = legacy.m_ScriptObject;
        invocation.arguments.AddArray(array);
        // Logging is turned off here because the exception is logged below with the clip's
        // instance ID.
        invocation.logException = false;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // A throwing script ends the request. Parts copied so far remain, the rest of the buffer
        // is untouched, and FMOD_OK keeps the kit from treating the sound as failed.
        if (exception != nullptr)
        {
            Scripting::LogException(exception, clip->GetInstanceID(), "");
            return FMOD_OK;
        }
        std::memcpy(out, samples, count * sizeof(float));
        out += count * sizeof(float);
        left -= count;
    }
    return FMOD_OK;
}

// The time unit is ignored and the position is passed to the script as an int. No buffer lock is
// needed, since no shared array is involved.
FMOD_RESULT AudioClip::ScriptPCMSetPositionCallback(FMOD::Sound* sound, int, unsigned int position, FMOD_TIMEUNIT)
{
    AudioClip* clip = FromKitSound(sound);
    if (clip == nullptr)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    if (!clip->HasLegacyData("ScriptPCMSetPositionCallback"))
        return FMOD_ERR_FILE_COULDNOTSEEK;
    const LegacyData& legacy = *clip->m_LegacyData;
    if (legacy.m_ScriptObject == nullptr || legacy.m_PCMSetPositionCallback.IsNull())
        return FMOD_OK;
    ScopedThreadAttach attach(legacy.m_ScriptDomain);
    ScriptingInvocation invocation(legacy.m_PCMSetPositionCallback);
    invocation.object = legacy.m_ScriptObject;
    invocation.arguments.AddInt(static_cast<int>(position));
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
        Scripting::LogException(exception, clip->GetInstanceID(), "");
    return FMOD_OK;
}

// Besides answering, this is where a clip waiting for its source gets another try. With a download
// at 0.4 progress CreateSound returns an empty handle and the answer is false; once progress
// reaches 1.0 the same call creates the sound and returns true.
bool AudioClip::ReadyToPlay()
{
    if (AudioDisabled())
        return false;
    if (m_LegacyData == nullptr)
        return !m_Sound.IsNull() && m_Sound.GetLoadState() == SoundHandleAPI::kLoaded;
    LegacyData& legacy = *m_LegacyData;
    // Script sounds, clips with neither download nor movie, and clips whose creation is done count
    // as ready without a look at the sound itself.
    if ((legacy.m_WWW == nullptr && legacy.m_Movie == nullptr) || legacy.m_IsUserSound || legacy.m_PendingCreation == 0)
        return true;
    if (LoadSound())
        return true;
    // Not zero, so the next call tries again; the test above looks just for zero.
    legacy.m_PendingCreation = 3;
    return false;
}

// Appends at the back while GetQueuedAudioData takes from the front, so bytes come out in the
// order they went in. Data for a clip without legacy data is dropped silently.
void AudioClip::QueueAudioData(const void* data, unsigned int bytes)
{
    if (m_LegacyData == nullptr || data == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_AudioQueueMutex);
    const auto* begin = static_cast<const uint8_t*>(data);
    m_LegacyData->m_AudioQueue.insert(m_LegacyData->m_AudioQueue.end(), begin, begin + bytes);
}

// Copies to the address destination points at and does not advance it. On false nothing has been
// copied or removed.
bool AudioClip::GetQueuedAudioData(void** destination, unsigned int bytes)
{
    if (!HasLegacyData("GetQueuedAudioData"))
        return false;
    if (destination == nullptr || *destination == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(s_AudioQueueMutex);
    std::vector<uint8_t>& queue = m_LegacyData->m_AudioQueue;
    if (queue.size() < bytes)
        return false;
    // Nothing asked: an empty queue has no bytes to copy from.
    if (bytes == 0)
        return true;
    std::memcpy(*destination, queue.data(), bytes);
    // Shifts the bytes that remain to the front, so the cost grows with what is still queued.
    queue.erase(queue.begin(), queue.begin() + bytes);
    return true;
}

// ---- Download file callbacks ----

FMOD_RESULT AudioClip::WWWOpen(const char* name, unsigned int* fileSize, void** handle)
{
    // The name is not a path here: the kit hands back the pointer it was given when the sound was
    // opened, and that is the download itself.
    WWW* download = reinterpret_cast<WWW*>(const_cast<char*>(name));
    if (download == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Size and progress are read under one lock, so the estimate below rests on values from the
    // same moment.
    download->LockPartialData();
    const size_t have = download->GetPartialSize();
    const float progress = download->GetProgress();
    download->UnlockPartialData();
    if (have == 0)
        return FMOD_ERR_NOTREADY;
    // The full size is estimated from the progress; a progress that cannot divide leaves it
    // unknown, and reads still stop at the bytes present.
    unsigned int size = std::numeric_limits<unsigned int>::max();
    // A NaN progress fails both comparisons and leaves the size unknown as well.
    if (progress > 0.0f && progress <= 1.0f)
    {
        // With 50000 bytes present at progress 0.25 the estimate is 200000. The sum is done in
        // double and compared before the cast, because converting a value too large for unsigned
        // int is undefined.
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
    // Tested before the subtraction below, which is unsigned and would wrap to a huge count.
    if (have < record->position)
    {
        download.UnlockPartialData();
        return FMOD_ERR_NOTREADY;
    }
    // With 12000 bytes present, position 10000 and 4096 asked for, 2000 are copied and the result
    // is FMOD_ERR_FILE_EOF. The copy happens under the lock, since arriving data may move the
    // buffer.
    const size_t count = std::min<size_t>(size, have - record->position);
    if (count > 0)
        std::memcpy(buffer, download.GetPartialData() + record->position, count);
    download.UnlockPartialData();
    record->position += static_cast<unsigned int>(count);
    *read = static_cast<unsigned int>(count);
    // A short read reports the end of file along with the bytes it did deliver. A read that ends
    // exactly at the last byte returns FMOD_OK, and the next one gets 0 bytes and the end.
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
    // A seek to exactly the end of the bytes present is allowed; the read after it delivers
    // nothing.
    if (position > have || position > record->size)
        return FMOD_ERR_FILE_COULDNOTSEEK;
    record->position = position;
    return FMOD_OK;
}

// Opens the sound ahead of time on the loading thread and parks it in m_ThreadedSoundInstance
// until AwakeFromLoad collects it. It does not touch m_Sound.
void AudioClip::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    // A clip that is not preloaded waits for LoadAudioData. An instance already parked is kept,
    // since overwriting the pointer would leak it.
    if (AudioDisabled() || !IsAudioRunning() || !m_PreloadAudioData || m_Resource.m_Source.empty() ||
        m_ThreadedSoundInstance != nullptr)
        return;
    const StreamedResource resource = GetResolvedResource();
    // The kit reads 32-bit lengths and offsets; the main thread's open reports larger ones.
    if (resource.m_Size > 0xFFFFFFFFu || resource.m_Offset > 0xFFFFFFFFu)
        return;
    // Set here too, because LoadFMODSound receives this clip before AwakeFromLoad has run.
    SampleClip::m_Name = NamedObject::GetName();
    SampleClip::m_InstanceID = Object::GetInstanceID();
    SoundHandle::Instance* instance = nullptr;
    if (LoadFMODSound(&instance, resource.m_Source.c_str(), CalculateFMODMode(), this,
                      static_cast<unsigned int>(resource.m_Size),
                      static_cast<unsigned int>(resource.m_Offset)) == FMOD_OK)
        m_ThreadedSoundInstance = instance;
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The sound manager names and reports the clip by these.
    SampleClip::m_Name = NamedObject::GetName();
    SampleClip::m_InstanceID = Object::GetInstanceID();
    if ((mode & kDidLoadThreaded) != 0)
    {
        // Ownership leaves the member at once, so the destructor cannot destroy the instance a
        // second time.
        SoundHandle::Instance* instance = m_ThreadedSoundInstance;
        m_ThreadedSoundInstance = nullptr;
        // With nothing opened in advance, m_Sound stays as it is, and AllocateChannel can still
        // open the resource later. If audio stopped in the meantime, no manager can take the
        // instance over, so it is destroyed here.
        if (instance == nullptr || !IsAudioRunning())
        {
            if (instance != nullptr)
                DestroySoundHandleInstance(instance);
            return;
        }
        // Loading the base: the sound manager's next update picks the sub-sound.
        m_Sound = GetAudioManager().GetSoundManager().IntegrateFMODSound(
            instance, GetResolvedResource(), CalculateFlags(), m_SubsoundIndex, SoundHandleAPI::kLoadingBase);
        return;
    }
    // Not loaded on a thread, so the sound is opened now; for a stored clip that is not preloaded,
    // LoadBaseSound returns without opening it.
    LoadSound();
}

// True while audio is disabled, so scripts carry on as if it had worked. False means there was
// nothing to do: the data is preloaded or was already requested.
bool AudioClip::LoadAudioData()
{
    if (AudioDisabled())
        return true;
    if (m_AudioDataLoadedAtRunTime || m_PreloadAudioData)
        return false;
    // Must be set before LoadBaseSound, which returns early for a clip that has neither this flag
    // nor preloading.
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
    // An unfinished load is warned about but still unloaded.
    if (!m_Sound.IsNull() && state != SoundHandleAPI::kLoaded && state != SoundHandleAPI::kFailed)
        DebugStringToFile("Dynamically unloading a sound that hasn't finished loading yet. If you see this message a "
                          "lot, some scripts may be doing too many dynamic load/unload operations which will "
                          "negatively affect performance.",
                          0, "", __LINE__, kLogModeScriptWarning, GetInstanceID());
    // Cleared so that a later AllocateChannel does not open the sound again through LoadBaseSound.
    m_AudioDataLoadedAtRunTime = false;
    // The manager is told before the clip lets go of its handle.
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
    // Opens a stored resource on first use if loading left no sound; a clip that is neither
    // preloaded nor requested still gets none.
    if (m_Sound.IsNull())
        LoadBaseSound();
    SoundChannel channel = m_Sound.CreateChannel(paused);
    // The kit takes its 64-bit DSP clock as two 32-bit halves, high one first: a tick of
    // 0x100000005 is passed as 1 and 5. Tick 0 sets no delay.
    if (channel && startTick != 0)
        CHECK_FMOD_CALL(channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(startTick >> 32),
                                          static_cast<unsigned int>(startTick)));
    return channel;
}

// Unlike AudioDisabled, a missing manager does not stop this: the handle is still released. With a
// manager present but audio disabled, it is left alone.
void AudioClip::Cleanup()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->IsAudioDisabled())
        return;
    m_Sound.Release();
}

// Leaves the modified-clips list before loading, so the clip is not still queued there while its
// sound is replaced.
void AudioClip::Reload()
{
    m_ModifiedClipsNode.RemoveFromList();
    LoadSound();
}

void AudioClip::MainThreadCleanup()
{
    // The sound goes before the download, because the kit reads a downloaded sound from the
    // download's memory.
    Cleanup();
    if (m_LegacyData != nullptr && m_LegacyData->m_WWW != nullptr)
    {
        m_LegacyData->m_WWW->SetAudioClip(nullptr);
        m_LegacyData->m_WWW->Release();
        // Keeps the destructor from releasing the same reference again.
        m_LegacyData->m_WWW = nullptr;
    }
    m_ModifiedClipsNode.RemoveFromList();
    Super::MainThreadCleanup();
}

// ---- Queries ----

unsigned int AudioClip::GetSampleCount() const
{
    // Legacy clips ask the kit, with 0 for movies and for clips without a sound yet. With audio
    // disabled they fall through to the stored fields like other clips.
    if (m_LegacyData != nullptr && !AudioDisabled())
    {
        const SoundHandle::Instance* instance = m_Sound.GetInstance();
        return m_LegacyData->m_Movie != nullptr || instance == nullptr ? 0 : instance->GetLengthPCM();
    }
    // For example, 2.5 s at 44100 Hz gives 110250. Writing the range test as a negated comparison
    // makes it catch NaN too, before a cast that would be undefined.
    const float samples = m_Length * static_cast<float>(m_Frequency);
    // Stored values are outside data: a negative or huge product counts nothing.
    if (!(samples >= 0.0f) || samples >= 4294967296.0f)
        return 0;
    return static_cast<unsigned int>(samples);
}

// A legacy clip's real channel count is known once the kit has opened it; until then, and for
// stored clips, the field answers.
int AudioClip::GetChannelCount() const
{
    const SoundHandle::Instance* instance = m_Sound.GetInstance();
    if (m_LegacyData != nullptr && !AudioDisabled() && instance != nullptr)
        return instance->GetNumChannels();
    return m_Channels;
}

int AudioClip::GetFrequency() const
{
    const SoundHandle::Instance* instance = m_Sound.GetInstance();
    if (m_LegacyData != nullptr && !AudioDisabled() && instance != nullptr)
        return static_cast<int>(instance->GetFrequency());
    return m_Frequency;
}

float AudioClip::GetLengthSec() const
{
    if (m_LegacyData != nullptr && !AudioDisabled())
    {
        const SoundHandle::Instance* instance = m_Sound.GetInstance();
        // The kit reports milliseconds, so 1500 becomes 1.5 s.
        return m_LegacyData->m_Movie != nullptr || instance == nullptr ? 0.0f : instance->GetLengthMS() * 0.001f;
    }
    return m_Length;
}

// After a successful write the clip is registered with the sound manager as modified; a refused
// write, or a clip without a sound, changes nothing.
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
    // The field is a plain int. Both accessors go through atomic_ref, so counting from several
    // threads loses nothing; direct access elsewhere would break that.
    return std::atomic_ref<const int>(m_PlayCount).load();
}

void AudioClip::IncrementPlayCount()
{
    std::atomic_ref<int>(m_PlayCount).fetch_add(1);
}

// Takes the extension without its dot and in either case: "MP3" gives FMOD_SOUND_TYPE_MPEG, while
// ".mp3" and null give unknown.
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

// Ogg is recognised by the table but not playable here, so it has to be excluded separately.
bool AudioClip::IsFormatSupportedByPlatform(const char* extension)
{
    const FMOD_SOUND_TYPE type = GetFormatFromExtension(extension);
    return type != FMOD_SOUND_TYPE_UNKNOWN && type != FMOD_SOUND_TYPE_OGGVORBIS;
}

// ---- Stored form ----

template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout, since streamed binary data carries no field
    // names; moving one would misread existing data.
    Super::Transfer(transfer);
    transfer.Transfer(m_LoadType, "m_LoadType");
    transfer.Transfer(m_Channels, "m_Channels");
    transfer.Transfer(m_Frequency, "m_Frequency");
    transfer.Transfer(m_BitsPerSample, "m_BitsPerSample");
    transfer.Transfer(m_Length, "m_Length");
    transfer.Transfer(m_IsTrackerFormat, "m_IsTrackerFormat");
    // The bool before it takes one byte, so padding brings the next integer back to an aligned
    // offset. The three bools further down share one such padding.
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
