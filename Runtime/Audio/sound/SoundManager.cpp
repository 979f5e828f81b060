/*
 * Opens sounds, starts plays on them and frees them once they are no longer needed. A sound joins
 * the loading or loaded list when it is integrated and moves to the disposed list later; it has a
 * single list node, so it is in one of them at a time. Handles count references on a shared record
 * of which the instance itself holds one, so a count of one means no handle is left. Update drives
 * the rest: it polls loads, starts waiting plays and frees queued sounds, which is why disposal
 * only queues.
 */
#include "Runtime/Audio/sound/SoundManager.h"

#include "Platform/Audio/AudioDecoders.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/SampleClip.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstring>

namespace
{
int ClipContext(SampleClip* clip)
{
    // An ID of 0 stands for no clip, so messages can be logged for sounds that have none.
    return clip != nullptr ? clip->GetInstanceID() : 0;
}

void ErrorForClip(const std::string& message, SampleClip* clip)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, ClipContext(clip));
}

void WarningForClip(const std::string& message, SampleClip* clip)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeScriptWarning, ClipContext(clip));
}

// The callback registered for leaving play mode is a plain function without an argument, so it
// reaches the manager through this pointer. The manager built last is the one called.
SoundManager* s_ExitPlayModeManager = nullptr;

void OnExitPlayModeCallback()
{
    if (s_ExitPlayModeManager != nullptr)
        s_ExitPlayModeManager->OnExitPlayMode();
}
} // namespace

// ---- SoundHandle ----

SoundHandle::SoundHandle(Instance* instance)
{
    if (instance == nullptr)
        return;
    // The instance may have given up its shared record already, as it does in Dispose; the handle
    // then stays null.
    m_Data = instance->GetWeakData();
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

SoundHandle::SoundHandle(SoundHandle&& other) noexcept : m_Data(other.m_Data)
{
    // The reference moves along with the pointer, so the count is unchanged and the source must be
    // emptied, or its destructor would drop a reference it no longer owns.
    other.m_Data = nullptr;
}

SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    SharedData* data = other.m_Data;
    // The new reference is taken before the old one is dropped. On self-assignment of the only
    // handle, the other order would bring the count from 2 to 1 and queue the sound for disposal.
    if (data != nullptr)
        data->AddRef();
    Reset();
    m_Data = data;
    return *this;
}

SoundHandle& SoundHandle::operator=(SoundHandle&& other) noexcept
{
    // Without this test a self-move would reset the handle first and then read back its own null.
    if (this != &other)
    {
        Reset();
        m_Data = other.m_Data;
        other.m_Data = nullptr;
    }
    return *this;
}

SoundHandle::~SoundHandle()
{
    Reset();
}

void SoundHandle::Reset()
{
    if (m_Data == nullptr)
        return;
    // The instance keeps a reference of its own, so the record outlives this release while
    // the instance exists.
    Instance* instance = m_Data->GetTarget();
    // The member is emptied before the release, so this handle no longer counts or points anywhere
    // when the instance checks for remaining references. With one handle the count goes from 2 to
    // 1, and the sound may be queued.
    SharedData* data = m_Data;
    m_Data = nullptr;
    data->Release();
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

void SoundHandle::Release()
{
    Reset();
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadStateRaw() == SoundHandleAPI::kFailed)
        return SoundChannel();
    // The handle passes itself by reference because the instance may repoint it at a newly opened
    // sibling.
    return instance->CreateChannel(*this, paused);
}

// ---- SoundHandle::Instance ----

SoundHandle::Instance::Instance(FMOD_MODE mode, SampleClip* clip, int loadState)
    : m_ListNode(this), m_LoadState(loadState), m_Mode(mode), m_Clip(clip), m_PrevSibling(this), m_NextSibling(this)
{
    // The initializers make a ring of one, both sibling pointers naming this instance, so linking
    // and unlinking need no null checks. The shared record made here carries the instance's own
    // reference.
    m_UserData.Init(this);
    m_WeakData = SharedData::Create(this, kMemAudio);
}

SoundHandle::Instance::~Instance()
{
    ClearWeakData();
}

void SoundHandle::Instance::ClearWeakData()
{
    // Dispose, DestroyInstance and the destructor all come here, so a second call must do nothing.
    // Clearing the target makes the remaining handles read null while they still hold the record.
    if (m_WeakData == nullptr)
        return;
    m_WeakData->ClearTarget();
    SharedData* data = m_WeakData;
    m_WeakData = nullptr;
    data->Release();
}

void SoundHandle::Instance::LinkSibling(Instance* other)
{
    // other joins this ring, after this instance.
    other->UnlinkSibling();
    // The new member takes over the old successor before that link is overwritten. With a ring A,
    // B, linking C to A gives A, C, B and back to A.
    other->m_NextSibling = m_NextSibling;
    other->m_PrevSibling = this;
    m_NextSibling->m_PrevSibling = other;
    m_NextSibling = other;
}

void SoundHandle::Instance::UnlinkSibling()
{
    m_PrevSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PrevSibling = m_PrevSibling;
    // Pointing both links at itself restores a ring of one, so unlinking twice is harmless to the
    // former neighbours.
    m_PrevSibling = this;
    m_NextSibling = this;
}

void SoundHandle::Instance::StopAllChannels()
{
    // Stopping may delete a channel that never started, so step before stopping.
    for (ListNode<SoundChannelInstance>* n = m_Channels.begin(); n != m_Channels.end();)
    {
        SoundChannelInstance* channel = n->GetData();
        n = n->GetNext();
        channel->Stop();
    }
}

void SoundHandle::Instance::UpdateLoadState()
{
    FMOD_OPENSTATE openState = FMOD_OPENSTATE_READY;
    // The load moves at most one stage per call. The container is polled first; if it has a
    // sub-sound, that must become ready too, so such a sound needs at least two polls. A failed
    // query leaves the state alone, to be polled again.
    if (m_LoadState == kLoadingBase)
    {
        if (m_BaseSound == nullptr || m_BaseSound->getOpenState(&openState, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (openState == FMOD_OPENSTATE_READY)
        {
            FMOD::Sound* sub = GetFMODSubSound(m_BaseSound, m_SubSoundIndex);
            if (sub != nullptr)
            {
                // The container stays in m_BaseSound because the sub-sound belongs to it; freeing
                // the sound later goes through the container.
                m_Sound = sub;
                m_LoadState = kLoadingSub;
            }
            else
            {
                // With no sub-sound to take, the opened sound is itself the playable one.
                // m_BaseSound is emptied so that it is set only when there is a separate container
                // to release.
                m_Sound = m_BaseSound;
                m_BaseSound = nullptr;
                m_LoadState = kLoaded;
            }
        }
        else if (openState == FMOD_OPENSTATE_ERROR)
            m_LoadState = kFailed;
        return;
    }
    if (m_LoadState == kLoadingSub)
    {
        if (m_Sound == nullptr || m_Sound->getOpenState(&openState, nullptr, nullptr, nullptr) != FMOD_OK)
            return;
        if (openState == FMOD_OPENSTATE_READY)
        {
            // The user data given at opening went to the container, so the sub-sound gets its own
            // link to this instance.
            CHECK_FMOD_CALL(m_Sound->setUserData(&m_UserData));
            m_LoadState = kLoaded;
        }
        else if (openState == FMOD_OPENSTATE_ERROR)
            m_LoadState = kFailed;
    }
}

SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    AUDIO_MAINTHREAD_CHECK();
    if (m_LoadState == kFailed)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorForClip("Error: Trying to play disposed sound!\n", m_Clip);
        return SoundChannel();
    }
    SoundManager& manager = GetSoundManager();
    // With this flag an instance carries one play at a time. The first play uses this instance; a
    // further one opens the same resource again and runs on the new instance.
    if ((m_Flags & kInstancePerChannel) != 0 && !m_Channels.empty())
    {
        SoundHandle fresh = manager.GetHandle(m_Resource, m_SubSoundIndex, m_Mode, m_Flags, m_Clip, true);
        Instance* other = fresh.GetInstance();
        if (other == nullptr)
            return SoundChannel();
        // Joining the ring lets DynamicUnload find every instance opened for the same clip. It
        // comes before the failure check, and Dispose takes a failed one out again.
        LinkSibling(other);
        if (other->m_LoadState == kFailed)
        {
            other->Dispose();
            return SoundChannel();
        }
        // The caller's handle is repointed before the channel is made, because the channel copies
        // it and must hold a reference on the sound it will play.
        handle = fresh;
        if (other->m_LoadState == kLoaded)
            return other->CreateChannel(handle, paused);
        SoundChannelInstance* channel = ORVANE_NEW(SoundChannelInstance, kMemAudio)(handle, paused);
        other->m_PendingChannels.push_back(channel->m_PendingNode);
        other->m_Channels.push_back(channel->m_SoundChannelsNode);
        return SoundChannel(channel);
    }

    // The channel is linked to the sound only when its fate is known: started, deferred or waiting
    // for the load. After any other failure it is deleted and the caller gets a null channel.
    SoundChannelInstance* channel = ORVANE_NEW(SoundChannelInstance, kMemAudio)(handle, paused);
    if (m_LoadState == kLoaded)
    {
        FMOD_RESULT result = manager.StartChannel(this, channel);
        if (result == FMOD_OK)
        {
            m_Channels.push_back(channel->m_SoundChannelsNode);
            return SoundChannel(channel);
        }
        if (result == FMOD_ERR_NOTREADY)
        {
            // A busy streaming system is not a failure. The record stays in both lists, and Update
            // tries to start it again while the caller already holds a valid channel.
            m_PendingChannels.push_back(channel->m_PendingNode);
            m_Channels.push_back(channel->m_SoundChannelsNode);
            return SoundChannel(channel);
        }
        ORVANE_DELETE(channel, kMemAudio);
        return SoundChannel();
    }
    // Still loading: the channel starts in the Update that sees the load finish.
    m_PendingChannels.push_back(channel->m_PendingNode);
    m_Channels.push_back(channel->m_SoundChannelsNode);
    return SoundChannel(channel);
}

void SoundHandle::Instance::Dispose()
{
    // Stopped channels may drop their handles on this sound; the extra reference keeps the count
    // above one, so that none of them queues it midway. ClearWeakData then empties the target, so
    // this handle's own release does nothing to the instance.
    SoundHandle hold(this);
    StopAllChannels();
    ClearWeakData();
    UnlinkSibling();
    // This only queues the instance; Update deletes it later, so it can still be touched when
    // Dispose returns.
    GetSoundManager().DisposeSound(this);
}

void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    // One remaining reference is the instance's own. A null record means that disposal has already
    // cut the handles off.
    if (m_WeakData == nullptr || m_WeakData->GetRefCount() != 1)
        return;
    // A sound still loading is left in its list even with no handle on it; the pass of Update that
    // ends its load looks again.
    if (m_LoadState == kLoaded || m_LoadState == kFailed)
        GetSoundManager().DisposeSound(this);
}

// ---- SoundHandleAPI ----

namespace
{
const SoundHandle::Instance* LoadedInstance(const SoundHandleAPI* api)
{
    const SoundHandle::Instance* instance = static_cast<const SoundHandle::Instance*>(api);
    // One gate for the readers below: a sound that is not loaded yields null, and they then answer
    // 0 without calling the kit.
    if (instance == nullptr || instance->GetLoadStateRaw() != SoundHandleAPI::kLoaded ||
        instance->GetFMODSound() == nullptr)
        return nullptr;
    return instance;
}
} // namespace

int SoundHandleAPI::GetLoadState() const
{
    AUDIO_MAINTHREAD_CHECK();
    return static_cast<const SoundHandle::Instance*>(this)->GetLoadStateRaw();
}

unsigned int SoundHandleAPI::GetLengthPCM() const
{
    AUDIO_MAINTHREAD_CHECK();
    const SoundHandle::Instance* instance = LoadedInstance(this);
    unsigned int length = 0;
    if (instance != nullptr)
        CHECK_FMOD_CALL(instance->GetFMODSound()->getLength(&length, FMOD_TIMEUNIT_PCM));
    return length;
}

float SoundHandleAPI::GetLengthMS() const
{
    AUDIO_MAINTHREAD_CHECK();
    const SoundHandle::Instance* instance = LoadedInstance(this);
    unsigned int length = 0;
    if (instance != nullptr)
        CHECK_FMOD_CALL(instance->GetFMODSound()->getLength(&length, FMOD_TIMEUNIT_MS));
    // The kit reports whole milliseconds, so the float carries no finer fraction.
    return static_cast<float>(length);
}

int SoundHandleAPI::GetNumChannels() const
{
    AUDIO_MAINTHREAD_CHECK();
    const SoundHandle::Instance* instance = LoadedInstance(this);
    int channels = 0;
    if (instance != nullptr)
        CHECK_FMOD_CALL(instance->GetFMODSound()->getFormat(nullptr, nullptr, &channels, nullptr));
    return channels;
}

float SoundHandleAPI::GetFrequency() const
{
    AUDIO_MAINTHREAD_CHECK();
    const SoundHandle::Instance* instance = LoadedInstance(this);
    float frequency = 0;
    if (instance != nullptr)
        CHECK_FMOD_CALL(instance->GetFMODSound()->getDefaults(&frequency, nullptr, nullptr, nullptr));
    return frequency;
}

namespace
{
const char* const kStreamedWrite =
    "Cannot set data on streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
    "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load type "
    "to DecompressOnLoad on the AudioClip will allow modification of the data.";
const char* const kStreamedRead =
    "Cannot get data from streamed samples. If the AudioClip was created via AudioClip.Create and no PCM read "
    "callback was provided, the 'stream' argument must be false. For a disk-based AudioClip changing the load type "
    "to DecompressOnLoad on the AudioClip will allow modification of the data.";
const char* const kCompressedWrite =
    "Cannot set data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix "
    "this.";
const char* const kCompressedRead =
    "Cannot get data on compressed samples. Changing the load type to DecompressOnLoad on the AudioClip will fix "
    "this.";

// A float sample scaled to an integer width: toward zero, and held inside the width so that a
// full-scale 1.0 does not wrap to the most negative value.
int32_t ToInteger(float sample, float scale, int32_t maximum)
{
    float scaled = sample * scale;
    // Only NaN differs from itself. It has to be caught here because it passes both range tests,
    // and converting it to an integer is undefined.
    if (!(scaled == scaled))
        return 0;
    // The range is not symmetric. With scale 128 and maximum 127, 1.0 scales to 128 and is held at
    // 127, while -1.0 gives -128 and fits; 0.5 gives 64.
    if (scaled >= static_cast<float>(maximum))
        return maximum;
    if (scaled <= -static_cast<float>(maximum) - 1.0f)
        return -maximum - 1;
    return static_cast<int32_t>(scaled);
}

void WriteSample(uint8_t* at, FMOD_SOUND_FORMAT format, float sample)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
        *reinterpret_cast<int8_t*>(at) = static_cast<int8_t>(ToInteger(sample, 128.0f, 127));
        break;
    case FMOD_SOUND_FORMAT_PCM16:
    {
        // The value goes through memcpy because the byte pointer need not be aligned for a 16-bit
        // store.
        int16_t v = static_cast<int16_t>(ToInteger(sample, 32768.0f, 32767));
        std::memcpy(at, &v, 2);
        break;
    }
    case FMOD_SOUND_FORMAT_PCM24:
    {
        int32_t v = ToInteger(sample, 8388608.0f, 8388607);
        // Three bytes are stored, lowest first: 0.5 scales to 4194304, which is 0x400000, so the
        // bytes are 00, 00 and 40.
        at[0] = static_cast<uint8_t>(v);
        at[1] = static_cast<uint8_t>(v >> 8);
        at[2] = static_cast<uint8_t>(v >> 16);
        break;
    }
    // TransferPCM turns away formats without a known sample size, so what arrives here is float
    // and is copied unscaled.
    default:
        std::memcpy(at, &sample, 4);
        break;
    }
}

// The PCM formats sound data can be written to and read from; 0 bytes for any other.
int BytesPerSample(FMOD_SOUND_FORMAT format)
{
    switch (format)
    {
    case FMOD_SOUND_FORMAT_PCM8:
    case FMOD_SOUND_FORMAT_PCM16:
    case FMOD_SOUND_FORMAT_PCM24:
    case FMOD_SOUND_FORMAT_PCMFLOAT:
        return audiokit::BytesPerSample(format);
    default:
        return 0;
    }
}

// The shared road of SetData and GetData; write chooses the direction.
bool TransferPCM(const SoundHandle::Instance* instance, float* samples, unsigned int count, unsigned int offset,
                 bool write)
{
    if (instance == nullptr || instance->GetFMODSound() == nullptr)
        return false;
    FMOD::Sound* sound = instance->GetFMODSound();
    SampleClip* clip = instance->GetClip();
    // The stream flag is tested on the mode the sound was opened with, before the kit is asked
    // anything, so the message can name streaming as the reason.
    if ((instance->GetMode() & FMOD_CREATESTREAM) != 0)
    {
        ErrorForClip(write ? kStreamedWrite : kStreamedRead, clip);
        return false;
    }
    FMOD_SOUND_FORMAT format = FMOD_SOUND_FORMAT_NONE;
    int channels = 0;
    int bits = 0;
    if (CHECK_FMOD_CALL(sound->getFormat(nullptr, &format, &channels, &bits)) != FMOD_OK)
        return false;
    int bytes = BytesPerSample(format);
    // A size of 0 means the data is not held as plain PCM, so single samples cannot be addressed.
    if (bytes == 0 || channels <= 0)
    {
        ErrorForClip(write ? kCompressedWrite : kCompressedRead, clip);
        return false;
    }
    unsigned int length = 0;
    CHECK_FMOD_CALL(sound->getLength(&length, FMOD_TIMEUNIT_PCM));
    const char* clipName = clip != nullptr ? clip->GetName() : "";
    // The count is in frames, one sample for each channel, as is the length it is compared with. A
    // longer request is shortened with a warning and still succeeds.
    if (count > length)
    {
        if (write)
            WarningForClip(Format("Data too long to fit the audioclip: %s. %i sample(s) discarded", clipName,
                                  static_cast<int>(count - length)),
                           clip);
        else
            WarningForClip(
                Format("Data longer than the AudioClip: %s. %i sample(s) copied", clipName, static_cast<int>(length)),
                clip);
        count = length;
    }
    // Offsets and lengths become bytes here: 16-bit stereo has 4 bytes a frame, so offset 100
    // locks from byte 400. The products are 64-bit because the kit takes 32-bit values; 1100000000
    // such frames make 4400000000 bytes and are refused instead of wrapping round.
    const uint64_t frameBytes = static_cast<uint64_t>(channels) * bytes;
    const uint64_t lockOffset = static_cast<uint64_t>(offset) * frameBytes;
    const uint64_t lockLength = static_cast<uint64_t>(count) * frameBytes;
    if (lockOffset > 0xFFFFFFFFu || lockLength > 0xFFFFFFFFu)
    {
        ErrorForClip(Format("%s(%d) : Error executing %s (%s)", __FILE__, __LINE__, "sound->lock",
                            FMOD_ErrorString(FMOD_ERR_INVALID_PARAM)),
                     clip);
        return false;
    }
    void* regions[2] = {nullptr, nullptr};
    unsigned int regionBytes[2] = {0, 0};
    if (CHECK_FMOD_CALL(sound->lock(static_cast<unsigned int>(lockOffset), static_cast<unsigned int>(lockLength),
                                    &regions[0], &regions[1], &regionBytes[0], &regionBytes[1])) != FMOD_OK)
        return false;
    // From here on the count is in single samples, not frames: 1000 stereo frames are 2000 values.
    uint64_t remaining = static_cast<uint64_t>(count) * channels;
    float* cursor = samples;
    bool nonFinite = false;
    // The kit may return the locked range in two pieces. The cursor runs on across them, so the
    // caller's array stays one continuous run.
    for (int r = 0; r < 2 && remaining > 0; ++r)
    {
        if (regions[r] == nullptr)
            continue;
        uint8_t* at = static_cast<uint8_t*>(regions[r]);
        uint64_t n = regionBytes[r] / bytes;
        // A region may be larger than what is left to copy; this bound keeps the cursor inside the
        // caller's array.
        if (n > remaining)
            n = remaining;
        for (uint64_t i = 0; i < n; ++i, at += bytes, ++cursor)
        {
            if (write)
            {
                // A script's NaN or infinity would poison every mix this sound joins.
                float sample = *cursor;
                if (!std::isfinite(sample))
                {
                    sample = 0.0f;
                    nonFinite = true;
                }
                WriteSample(at, format, sample);
            }
            else
                audiokit::PcmToFloat(format, at, cursor, 1);
        }
        remaining -= n;
    }
    // The regions go back exactly as lock returned them, with their byte counts. No path leaves
    // the function between the lock and this call.
    CHECK_FMOD_CALL(sound->unlock(regions[0], regions[1], regionBytes[0], regionBytes[1]));
    if (nonFinite)
        WarningForClip(Format("Non-finite samples written to the audioclip %s were stored as silence", clipName), clip);
    return true;
}
} // namespace

bool SoundHandleAPI::SetData(const float* samples, unsigned int count, unsigned int offset)
{
    AUDIO_MAINTHREAD_CHECK();
    // The const is cast away only to share one routine for both directions; when writing to the
    // sound, the array is just read.
    return TransferPCM(static_cast<const SoundHandle::Instance*>(this), const_cast<float*>(samples), count, offset,
                       true);
}

bool SoundHandleAPI::GetData(float* samples, unsigned int count, unsigned int offset) const
{
    AUDIO_MAINTHREAD_CHECK();
    return TransferPCM(static_cast<const SoundHandle::Instance*>(this), samples, count, offset, false);
}

// ---- Loading ----

FMOD_RESULT LoadFMODSound(SoundHandle::Instance** out, const char* path, FMOD_MODE mode, SampleClip* clip,
                          unsigned int length, unsigned int offset, FMOD_CREATESOUNDEXINFO* exinfo)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *out = nullptr;
    FMOD_CREATESOUNDEXINFO defaults;
    if (exinfo == nullptr)
    {
        std::memset(&defaults, 0, sizeof(defaults));
        defaults.cbsize = sizeof(defaults);
        defaults.length = length;
        defaults.fileoffset = offset;
        // The type hint is given only to a blocking open, which reports a wrong format at once and
        // can be retried below. A non-blocking one would report it later through its open state.
        if ((mode & FMOD_NONBLOCKING) == 0)
            defaults.suggestedsoundtype = FMOD_SOUND_TYPE_BANK;
        exinfo = &defaults;
    }
    const bool nonBlocking = (mode & FMOD_NONBLOCKING) != 0;
    SoundHandle::Instance* instance = ORVANE_NEW(SoundHandle::Instance, kMemAudio)(
        mode, clip, nonBlocking ? SoundHandleAPI::kLoadingBase : SoundHandleAPI::kLoadingSub);
    // The link to the instance is set before the kit opens the sound, so the sound carries it from
    // the start.
    exinfo->userdata = &instance->m_UserData;
    // Also called on the loading thread (pre-loaded clips): opening touches no sound list.
    FMOD::System* system = GetAudioManager().GetSoundManager().GetSystem();
    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = system->createSound(path, mode, exinfo, &sound);
    // If the hinted type does not match, the kit is asked once more to detect the format itself.
    // Other errors are not retried.
    if (result == FMOD_ERR_FORMAT)
    {
        exinfo->suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        result = system->createSound(path, mode, exinfo, &sound);
    }
    if (result != FMOD_OK)
    {
        ErrorForClip(
            Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)", path, FMOD_ErrorString(result)),
            clip);
        ORVANE_DELETE(instance, kMemAudio);
        return result;
    }
    // Whether the opened sound is a container or playable itself is not decided here, so it is
    // always stored as the base. The instance is in no list until IntegrateFMODSound gets it.
    instance->m_BaseSound = sound;
    instance->m_Sound = nullptr;
    *out = instance;
    return FMOD_OK;
}

FMOD::Sound* GetFMODSubSound(FMOD::Sound* sound, int index)
{
    if (sound == nullptr)
        return nullptr;
    int count = 0;
    CHECK_FMOD_CALL(sound->getNumSubSounds(&count));
    // Null is an ordinary answer meaning that there is no sub-sound; callers then play the sound
    // itself.
    if (count < 1)
        return nullptr;
    FMOD::Sound* sub = nullptr;
    if (sound->getSubSound(index, &sub) != FMOD_OK)
        return nullptr;
    return sub;
}

FMOD_RESULT StartFMODRecord(FMOD::System* system, int driver, SoundHandle::Instance* instance, bool loop)
{
    AUDIO_MAINTHREAD_CHECK();
    if (system == nullptr || instance == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // The base sound is preferred because a freshly opened instance has only that; after
    // integration it may have moved to m_Sound.
    FMOD::Sound* target = instance->GetBaseSound() != nullptr ? instance->GetBaseSound() : instance->GetFMODSound();
    return CHECK_FMOD_CALL(system->recordStart(driver, target, loop));
}

void DestroySoundHandleInstance(SoundHandle::Instance* instance)
{
    if (instance == nullptr)
        return;
    // Only one sound is released: the container takes its sub-sound with it, so releasing m_Sound
    // as well would free the same sound twice.
    if (instance->GetBaseSound() != nullptr)
        CHECK_FMOD_CALL(instance->GetBaseSound()->release());
    else if (instance->GetFMODSound() != nullptr)
        CHECK_FMOD_CALL(instance->GetFMODSound()->release());
    ORVANE_DELETE(instance, kMemAudio);
}

SampleClip* GetParentSampleClipFromInstance(SoundHandle::Instance* instance)
{
    return instance != nullptr ? instance->GetClip() : nullptr;
}

// ---- SoundManager ----

SoundManager::SoundManager(FMOD::System* system) : m_System(system)
{
    s_ExitPlayModeManager = this;
    GlobalCallbacks::Get().exitPlayMode.Register(&OnExitPlayModeCallback);
}

SoundManager::~SoundManager()
{
    GlobalCallbacks::Get().exitPlayMode.Unregister(&OnExitPlayModeCallback);
    // The pointer is cleared only if it still names this manager, as a later one may have taken it
    // over.
    if (s_ExitPlayModeManager == this)
        s_ExitPlayModeManager = nullptr;
    // A sound in mid-load cannot be freed, so the destructor first waits for all loads to end. The
    // kit is updated as well in each round.
    while (!m_Loading.empty())
    {
        Update();
        CHECK_FMOD_CALL(m_System->update());
    }
    // Each Dispose moves the first sound to the disposed list, so taking the front again walks
    // through all of them. The flush then frees the queue before the lists go away.
    while (!m_Loaded.empty())
        m_Loaded.begin()->GetData()->Dispose();
    FlushDisposedSounds();
    m_Channels.clear();
    m_ModifiedClips.clear();
}

SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode,
                                    unsigned int flags, SampleClip* clip, bool /*forceNew*/)
{
    AUDIO_MAINTHREAD_CHECK();
    SoundHandle::Instance* instance = nullptr;
    // The kit reads 32-bit lengths and offsets; larger resources cannot be opened.
    if (resource.m_Size > 0xFFFFFFFFu || resource.m_Offset > 0xFFFFFFFFu)
    {
        ErrorForClip(Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                            resource.m_Source.c_str(), FMOD_ErrorString(FMOD_ERR_INVALID_PARAM)),
                     clip);
        return SoundHandle();
    }
    if (LoadFMODSound(&instance, resource.m_Source.c_str(), mode, clip, static_cast<unsigned int>(resource.m_Size),
                      static_cast<unsigned int>(resource.m_Offset)) != FMOD_OK)
        return SoundHandle();
    // A handle is reachable through the sub-sound index before the load state is known.
    instance->m_SubSoundIndex = subSoundIndex;
    int state = SoundHandleAPI::kLoadingBase;
    if ((mode & FMOD_NONBLOCKING) == 0)
    {
        // After a blocking open the choice between sub-sound and whole sound can be made at once,
        // by the same rule as in UpdateLoadState, and the sound starts out loaded.
        FMOD::Sound* sub = GetFMODSubSound(instance->m_BaseSound, subSoundIndex);
        if (sub != nullptr)
            instance->m_Sound = sub;
        else
        {
            instance->m_Sound = instance->m_BaseSound;
            instance->m_BaseSound = nullptr;
        }
        state = SoundHandleAPI::kLoaded;
    }
    return IntegrateFMODSound(instance, resource, flags, subSoundIndex, state);
}

SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                             unsigned int flags, int subSoundIndex, int loadState)
{
    AUDIO_MAINTHREAD_CHECK();
    instance->m_Flags = flags;
    instance->m_SubSoundIndex = subSoundIndex;
    instance->m_LoadState = loadState;
    // The resource is kept so that CreateChannel can open it again for a further instance.
    instance->m_Resource = resource;
    // The list decides how Update treats the sound: loading ones are polled, loaded ones only have
    // their deferred plays retried.
    if (loadState == SoundHandleAPI::kLoaded)
        m_Loaded.push_back(instance->m_ListNode);
    else
        m_Loading.push_back(instance->m_ListNode);
    if (instance->m_BaseSound != nullptr)
        SetLoopPointsForClip(instance->m_Clip, instance->m_BaseSound);
    else if (instance->m_Sound != nullptr)
        SetLoopPointsForClip(instance->m_Clip, instance->m_Sound);
    // This is the first outside reference. If the caller lets a loaded sound's handle go without
    // storing it, the sound is queued for disposal straight away.
    return SoundHandle(instance);
}

FMOD_RESULT SoundManager::CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                              SoundHandle& handle, unsigned int flags, SampleClip* clip)
{
    AUDIO_MAINTHREAD_CHECK();
    SoundHandle::Instance* instance = nullptr;
    FMOD_RESULT result = LoadFMODSound(&instance, name, mode, clip, 0, 0, exinfo);
    if (result != FMOD_OK)
    {
        handle = SoundHandle();
        return result;
    }
    // The created sound is played as a whole, with no search for sub-sounds; hence the index of -1
    // and an empty resource.
    instance->m_Sound = instance->m_BaseSound;
    instance->m_BaseSound = nullptr;
    handle = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandleAPI::kLoaded);
    return result;
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, unsigned int flags, SampleClip* clip)
{
    AUDIO_MAINTHREAD_CHECK();
    if (instance == nullptr || (instance->m_BaseSound == nullptr && instance->m_Sound == nullptr))
        return SoundHandle();
    FMOD::Sound* playable = instance->m_BaseSound != nullptr ? instance->m_BaseSound : instance->m_Sound;
    // The kit sound may already belong to a loaded instance. Returning a handle to that one keeps
    // a single owner, so the sound is not released twice.
    for (ListNode<SoundHandle::Instance>* n = m_Loaded.begin(); n != m_Loaded.end(); n = n->GetNext())
    {
        if (n->GetData()->m_Sound == playable)
            return SoundHandle(n->GetData());
    }
    instance->m_Sound = playable;
    instance->m_BaseSound = nullptr;
    instance->m_Clip = clip;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandleAPI::kLoaded);
}

FMOD_RESULT SoundManager::StartChannel(SoundHandle::Instance* instance, SoundChannelInstance* channel)
{
    FMOD::Channel* kitChannel = nullptr;
    // The channel is started paused, which leaves SetFMODChannel time to apply volume, pitch and
    // the buffered values before it releases or keeps the pause.
    FMOD_RESULT result = m_System->playSound(FMOD_CHANNEL_FREE, instance->m_Sound, true, &kitChannel);
    if (result == FMOD_OK)
    {
        channel->SetFMODChannel(kitChannel);
        return result;
    }
    // The failure is only reported here; the channel and the lists stay untouched, because callers
    // treat the results differently.
    SampleClip* clip = instance->m_Clip;
    if (result == FMOD_ERR_CHANNEL_ALLOC)
        WarningForClip("Ran out of virtual channels. Sound will not be played.", clip);
    else if (result == FMOD_ERR_NOTREADY)
        WarningForClip(
            Format("Streaming system overload -- deferring playback. FMOD Error: %s", FMOD_ErrorString(result)), clip);
    else
        ErrorForClip(Format("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)), clip);
    return result;
}

void SoundManager::Update()
{
    AUDIO_MAINTHREAD_CHECK();
    Statistics stats;
    // A position retry does not change this list, so the walk can go straight on.
    for (ListNode<SoundChannelInstance>* n = m_Channels.begin(); n != m_Channels.end(); n = n->GetNext())
        n->GetData()->Update();

    // Plays deferred on a loaded sound (the kit's streams were busy) would otherwise never start:
    // they are retried here like those of a sound that just finished loading.
    for (ListNode<SoundHandle::Instance>* n = m_Loaded.begin(); n != m_Loaded.end(); n = n->GetNext())
    {
        SoundHandle::Instance* instance = n->GetData();
        List<SoundChannelInstance>& pending = instance->m_PendingChannels;
        for (ListNode<SoundChannelInstance>* p = pending.begin(); p != pending.end();)
        {
            SoundChannelInstance* channel = p->GetData();
            p = p->GetNext();
            // The stop mark is tested first, so a play stopped while waiting leaves the list
            // without being started. Any result other than FMOD_OK keeps it for the next pass.
            if (channel->m_StoppedBeforeStart || StartChannel(instance, channel) == FMOD_OK)
                channel->m_PendingNode.RemoveFromList();
        }
    }

    // Loading sounds come after the loaded ones, so a play deferred here is not tried a second
    // time in the same pass.
    for (ListNode<SoundHandle::Instance>* n = m_Loading.begin(); n != m_Loading.end();)
    {
        SoundHandle::Instance* instance = n->GetData();
        n = n->GetNext();
        ++stats.loadingPolled;
        ++instance->m_LoadPolls;
        instance->UpdateLoadState();
        if (instance->m_LoadState == SoundHandleAPI::kLoaded)
        {
            // Hold the sound while its pending plays start: a stopped play dropping its
            // handle must not queue the sound under this walk.
            SoundHandle hold(instance);
            const bool hadPending = !instance->m_PendingChannels.empty();
            // This starts true only if plays were waiting, and one that is not stopped turns it
            // false. Two stopped plays out of two dispose of the sound; one out of two, or none
            // waiting at all, keeps it.
            bool allStopped = hadPending;
            List<SoundChannelInstance>& pending = instance->m_PendingChannels;
            for (ListNode<SoundChannelInstance>* p = pending.begin(); p != pending.end();)
            {
                SoundChannelInstance* channel = p->GetData();
                p = p->GetNext();
                if (channel->m_StoppedBeforeStart)
                {
                    channel->m_PendingNode.RemoveFromList();
                    continue;
                }
                allStopped = false;
                if (StartChannel(instance, channel) == FMOD_OK)
                    channel->m_PendingNode.RemoveFromList();
            }
            if (hadPending && allStopped)
            {
                instance->m_ListNode.RemoveFromList();
                instance->Dispose();
            }
            else
                m_Loaded.push_back(instance->m_ListNode);
        }
        else if (instance->m_LoadState == SoundHandleAPI::kFailed)
        {
            // A failed sound is disposed of like an unwanted one: its waiting plays are marked as
            // stopped and its handles read null afterwards.
            instance->m_ListNode.RemoveFromList();
            instance->Dispose();
        }
    }

    // A sound still loading stays queued and is freed by a later pass once its load ends.
    for (ListNode<SoundHandle::Instance>* n = m_Disposed.begin(); n != m_Disposed.end();)
    {
        SoundHandle::Instance* instance = n->GetData();
        n = n->GetNext();
        ++stats.disposedExamined;
        // Both end states can be freed. Other sounds are polled here, since they have left the
        // loading list and nothing else would advance them.
        if (instance->m_LoadState == SoundHandleAPI::kLoaded || instance->m_LoadState == SoundHandleAPI::kFailed)
            DestroyInstance(instance);
        else
        {
            instance->UpdateLoadState();
            ++stats.disposedStillLoading;
        }
    }
    stats.loaded = 0;
    for (ListNode<SoundHandle::Instance>* n = m_Loaded.begin(); n != m_Loaded.end(); n = n->GetNext())
        ++stats.loaded;
    m_Statistics = stats;
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    for (ListNode<SoundChannelInstance>* n = instance->m_Channels.begin(); n != instance->m_Channels.end();)
    {
        SoundChannelInstance* channel = n->GetData();
        n = n->GetNext();
        // A record without a kit channel gets no end callback, so it is deleted here; one that has
        // a channel is stopped and left to that callback.
        if (channel->m_StoppedBeforeStart || channel->m_FMODChannel == nullptr)
            ORVANE_DELETE(channel, kMemAudio);
        else
            channel->Stop();
    }
    instance->ClearWeakData();
    instance->UnlinkSibling();
    // Release follows the stopping of the channels, so no play is still using the data.
    if (instance->m_BaseSound != nullptr)
        CHECK_FMOD_CALL(instance->m_BaseSound->release());
    else if (instance->m_Sound != nullptr)
        CHECK_FMOD_CALL(instance->m_Sound->release());
    instance->m_ListNode.RemoveFromList();
    // Channel records that still wait for their end callback are detached, so their nodes do not
    // point into lists about to be deleted.
    instance->m_Channels.clear();
    instance->m_PendingChannels.clear();
    ORVANE_DELETE(instance, kMemAudio);
}

void SoundManager::FlushDisposedSounds()
{
    AUDIO_MAINTHREAD_CHECK();
    if (m_Disposed.empty())
        return;
    // The first round runs without a sleep, because sounds that have finished loading are freed in
    // it. Only those still loading make the loop below wait.
    Update();
    CHECK_FMOD_CALL(m_System->update());
    while (!m_Disposed.empty())
    {
        Thread::Sleep(0.01);
        Update();
        CHECK_FMOD_CALL(m_System->update());
    }
}

void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    AUDIO_MAINTHREAD_CHECK();
    // A sound is queued once only, however many paths ask for it. The flag also makes
    // CreateChannel refuse further plays.
    if (instance == nullptr || instance->m_Disposed)
        return;
    instance->m_Disposed = true;
    // Nothing is freed at this point, so callers in the middle of a walk or inside the instance's
    // own methods can carry on.
    m_Disposed.push_back(instance->m_ListNode);
}

void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    AUDIO_MAINTHREAD_CHECK();
    m_ModifiedClips.push_back(clip->m_ModifiedClipsNode);
}

void SoundManager::UnloadDynamicClip(SampleClip* clip)
{
    AUDIO_MAINTHREAD_CHECK();
    if (clip == nullptr)
        return;
    // Disposal cuts the clip's handle off, so it reads null afterwards; a clip without a sound
    // only leaves the list of modified clips.
    if (SoundHandle::Instance* instance = clip->m_Sound.GetInstance())
        DynamicUnload(instance);
    clip->m_ModifiedClipsNode.RemoveFromList();
}

void SoundManager::DynamicUnload(SoundHandle::Instance* instance)
{
    AUDIO_MAINTHREAD_CHECK();
    if (instance == nullptr)
        return;
    // Dispose unlinks each instance from the ring, so take the next one first.
    while (instance->m_NextSibling != instance)
        instance->m_NextSibling->Dispose();
    instance->Dispose();
}

void SoundManager::OnExitPlayMode()
{
    AUDIO_MAINTHREAD_CHECK();
    for (ListNode<SampleClip>* n = m_ModifiedClips.begin(); n != m_ModifiedClips.end();)
    {
        SampleClip* clip = n->GetData();
        // The next node is taken first because reloading or unloading may take the clip out of
        // this list.
        n = n->GetNext();
        // Only a clip that is not preloaded and got its data at run time is unloaded; the others
        // are reloaded, which replaces changed samples.
        if (clip->m_PreloadAudioData || !clip->m_AudioDataLoadedAtRunTime)
            clip->Reload();
        else
            clip->UnloadAudioData();
    }
}

void SoundManager::SetLoopPointsForClip(SampleClip* clip, FMOD::Sound* sound)
{
    if (clip == nullptr || sound == nullptr || clip->m_CompressionFormat != SampleClip::kAAC)
        return;
    // The encoder's priming frames come first; the loop covers the clip's own samples.
    const unsigned int start = 2112;
    // The end is counted from the same offset: 44100 Hz for 2 seconds is 88200 frames, so the loop
    // runs from 2112 to 90312.
    const unsigned int end = start + static_cast<unsigned int>(static_cast<float>(clip->m_Frequency) * clip->m_Length);
    CHECK_FMOD_CALL(sound->setLoopPoints(start, FMOD_TIMEUNIT_PCM, end, FMOD_TIMEUNIT_PCM));
}

int SoundHandle::GetLoadState() const
{
    Instance* instance = GetInstance();
    // A handle whose sound is gone answers kNone, which differs from the failed state of a sound
    // that still exists.
    return instance != nullptr ? instance->GetLoadState() : SoundHandleAPI::kNone;
}
