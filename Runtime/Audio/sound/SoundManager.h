#pragma once
// The sound manager: the registry of every sound loaded into the audio kit and of every
// playing channel. Clips ask it for a sound handle; sources ask a handle for a channel. A sound
// lives exactly as long as handles or channels refer to it, and is freed at a safe point of the
// frame (the next Update) rather than where its last reference goes.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/sound/SoundUserDataGeneric.h"
#include "Runtime/File/StreamedResource.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/WeakPtr.h"

class SampleClip;
class SoundChannel;
class SoundChannelInstance;
class SoundManager;

// A counted reference to a loaded sound (a null handle holds nothing).
class SoundHandle
{
public:
    class Instance;
    using SharedData = WeakPtr<Instance>::SharedData;

    SoundHandle() = default;
    explicit SoundHandle(Instance* instance);
    SoundHandle(const SoundHandle& other);
    SoundHandle(SoundHandle&& other) noexcept;
    SoundHandle& operator=(const SoundHandle& other);
    SoundHandle& operator=(SoundHandle&& other) noexcept;
    ~SoundHandle();

    // The instance, or null once it is gone.
    Instance* GetInstance() const { return m_Data != nullptr ? m_Data->GetTarget() : nullptr; }
    Instance* operator->() const { return GetInstance(); }
    bool IsNull() const { return GetInstance() == nullptr; }
    explicit operator bool() const { return !IsNull(); }
    void Release();
    // The instance's load state; 0 (none) for a null handle.
    int GetLoadState() const;

    SoundChannel CreateChannel(bool paused);

private:
    void Reset();
    SharedData* m_Data = nullptr;
};

// The read operations of a loaded sound.
class SoundHandleAPI
{
public:
    enum LoadState
    {
        kNone = 0,
        kLoadingBase = 1,
        kLoadingSub = 2,
        kLoaded = 3,
        kFailed = 4,
    };

    int GetLoadState() const;
    unsigned int GetLengthPCM() const;
    float GetLengthMS() const;
    int GetNumChannels() const;
    float GetFrequency() const;
    // Interleaved floats; count and offset in sample frames.
    bool SetData(const float* samples, unsigned int count, unsigned int offset);
    bool GetData(float* samples, unsigned int count, unsigned int offset) const;

protected:
    SoundHandleAPI() = default;
    ~SoundHandleAPI() = default;
};

template<>
struct SoundUserDataType<SoundHandle::Instance>
{
    static constexpr const char* kText =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]";
};

class SoundHandle::Instance : public SoundHandleAPI
{
public:
    Instance(FMOD_MODE mode, SampleClip* clip, int loadState);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void UpdateLoadState();
    // May reassign handle to a new instance (one instance per play, flags bit 1).
    SoundChannel CreateChannel(SoundHandle& handle, bool paused);
    // Stops the sound now and queues it for freeing.
    void Dispose();
    void ReleaseIfNotReferenced();

    int GetLoadStateRaw() const { return m_LoadState; }
    FMOD::Sound* GetFMODSound() const { return m_Sound; }
    FMOD::Sound* GetBaseSound() const { return m_BaseSound; }
    FMOD_MODE GetMode() const { return m_Mode; }
    SampleClip* GetClip() const { return m_Clip; }
    unsigned int GetFlags() const { return m_Flags; }
    int GetSubSoundIndex() const { return m_SubSoundIndex; }
    const StreamedResource& GetResource() const { return m_Resource; }
    int GetLoadPolls() const { return m_LoadPolls; }
    bool IsDisposed() const { return m_Disposed; }
    List<SoundChannelInstance>& GetChannels() { return m_Channels; }
    List<SoundChannelInstance>& GetPendingChannels() { return m_PendingChannels; }
    // Siblings: instances made from one resource for concurrent plays (a ring; alone: itself).
    Instance* GetNextSibling() const { return m_NextSibling; }
    SharedData* GetWeakData() const { return m_WeakData; }

    enum Flags : unsigned int
    {
        kInstancePerChannel = 1u << 1,
    };

private:
    friend class SoundManager;
    friend class SoundHandleAPI;
    friend FMOD_RESULT LoadFMODSound(Instance** out, const char* path, FMOD_MODE mode, SampleClip* clip,
                                     unsigned int length, unsigned int offset, FMOD_CREATESOUNDEXINFO* exinfo);

    void LinkSibling(Instance* other);
    void UnlinkSibling();
    // Clears and releases the weak record: handles see no instance from now on.
    void ClearWeakData();
    void StopAllChannels();

    ListNode<Instance> m_ListNode;
    SoundUserDataGeneric m_UserData;
    int m_SubSoundIndex = -1;
    List<SoundChannelInstance> m_Channels;
    FMOD::Sound* m_BaseSound = nullptr;
    FMOD::Sound* m_Sound = nullptr;
    int m_LoadState;
    FMOD_MODE m_Mode;
    SampleClip* m_Clip;
    unsigned int m_Flags = 0;
    StreamedResource m_Resource;
    List<SoundChannelInstance> m_PendingChannels;
    Instance* m_PrevSibling;
    Instance* m_NextSibling;
    int m_LoadPolls = 0;
    bool m_Disposed = false;
    SharedData* m_WeakData;
};

FMOD_RESULT LoadFMODSound(SoundHandle::Instance** out, const char* path, FMOD_MODE mode, SampleClip* clip,
                          unsigned int length, unsigned int offset, FMOD_CREATESOUNDEXINFO* exinfo = nullptr);
FMOD_RESULT StartFMODRecord(FMOD::System* system, int driver, SoundHandle::Instance* instance, bool loop);
void DestroySoundHandleInstance(SoundHandle::Instance* instance);
SampleClip* GetParentSampleClipFromInstance(SoundHandle::Instance* instance);
FMOD::Sound* GetFMODSubSound(FMOD::Sound* sound, int index);

class SoundManager
{
public:
    explicit SoundManager(FMOD::System* system);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    SoundHandle GetHandle(const StreamedResource& resource, int subSoundIndex, FMOD_MODE mode, unsigned int flags,
                          SampleClip* clip, bool forceNew);
    SoundHandle IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                   unsigned int flags, int subSoundIndex, int loadState);
    FMOD_RESULT CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                    SoundHandle& handle, unsigned int flags, SampleClip* clip);
    SoundHandle GetHandleFromFMODSound(SoundHandle::Instance* instance, unsigned int flags, SampleClip* clip);

    void Update();
    void FlushDisposedSounds();
    void DisposeSound(SoundHandle::Instance* instance);
    void RegisterModifiedClip(SampleClip* clip);
    void UnloadDynamicClip(SampleClip* clip);
    void DynamicUnload(SoundHandle::Instance* instance);
    void OnExitPlayMode();

    static void SetLoopPointsForClip(SampleClip* clip, FMOD::Sound* sound);

    FMOD::System* GetSystem() const { return m_System; }
    List<SoundChannelInstance>& GetChannels() { return m_Channels; }
    List<SoundHandle::Instance>& GetLoading() { return m_Loading; }
    List<SoundHandle::Instance>& GetLoaded() { return m_Loaded; }
    List<SoundHandle::Instance>& GetDisposed() { return m_Disposed; }
    List<SampleClip>& GetModifiedClips() { return m_ModifiedClips; }

    struct Statistics
    {
        int loadingPolled = 0;
        int loaded = 0;
        int disposedExamined = 0;
        int disposedStillLoading = 0;
    };
    const Statistics& GetStatistics() const { return m_Statistics; }

private:
    friend class SoundHandle;
    friend class SoundChannelInstance;

    void DestroyInstance(SoundHandle::Instance* instance);
    // Plays a channel whose sound is loaded: attaches the kit channel or logs why not.
    // Returns the kit's result.
    FMOD_RESULT StartChannel(SoundHandle::Instance* instance, SoundChannelInstance* channel);

    FMOD::System* m_System;
    List<SoundChannelInstance> m_Channels;
    List<SoundHandle::Instance> m_Loading;
    List<SoundHandle::Instance> m_Loaded;
    List<SoundHandle::Instance> m_Disposed;
    Statistics m_Statistics;
    List<SampleClip> m_ModifiedClips;
};

// The sound manager of the audio manager (after the main-thread check).
SoundManager& GetSoundManager();
