#pragma once
// A sound channel: the engine's record of one play of a sound. It exists before the kit has a
// channel for it (the sound still loads, or the kit's streams are busy), so what an audio source
// sets is buffered and applied in one pass when the kit channel is attached; after that,
// parameters go straight to the kit. The kit's end callback deletes the record.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Audio/sound/SoundUserDataGeneric.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/WeakPtr.h"

#include <cstdint>

class IAudioChannelOwner;
class SoundChannelInstance;

template<>
struct SoundUserDataType<SoundChannelInstance>
{
    static constexpr const char* kText =
        "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";
};

class SoundChannelInstance
{
public:
    // Parameters waiting for a kit channel. Dirty bits name what Apply sends.
    struct ParameterBuffer
    {
        enum DirtyBit : uint32_t
        {
            kPosition = 1u << 0,
            kVelocity = 1u << 1,
            kConeOrientation = 1u << 2,
            kDopplerLevel = 1u << 6,
            kMinDistance = 1u << 7,
            kMaxDistance = 1u << 8,
            kPanLevel = 1u << 9,
            kSpread = 1u << 10,
            kChannelGroup = 1u << 12,
            kDelayHigh0 = 1u << 13, // + type
            kDelayLow0 = 1u << 17,  // + type
            kPan = 1u << 21,
            kPositionPCM = 1u << 22,
            kPriority = 1u << 24,
            kReverb = 1u << 25,
            kMute = 1u << 26,
            kLoop = 1u << 27,
            kAnyBuffered = 1u << 28,
        };

        FMOD_VECTOR position = {0, 0, 0};
        FMOD_VECTOR velocity = {0, 0, 0};
        FMOD_VECTOR coneOrientation = {0, 0, 0};
        float dopplerLevel = 0;
        float minDistance = 0;
        float maxDistance = 0;
        float panLevel = 0;
        float spread = 0;
        FMOD::ChannelGroup* channelGroup = nullptr;
        unsigned int delayHigh[4] = {};
        unsigned int delayLow[4] = {};
        float pan = 0;
        unsigned int positionPCM = 0;
        int priority = 0;
        FMOD_REVERB_CHANNELPROPERTIES reverb = {};
        bool mute = false;
        bool loop = false;
        uint32_t dirty = 0;

        static uint32_t DelayBits(int type) { return (kDelayHigh0 << type) | (kDelayLow0 << type); }
        // Sends every buffered parameter, in a fixed order, and clears what it sent.
        void Apply(FMOD::Channel* channel);
    };

    SoundChannelInstance(const SoundHandle& sound, bool paused);
    ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // ---- Buffered setters: stored, then sent now or at attachment ----
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT set3DDopplerLevel(float level);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT set3DPanLevel(float level);
    FMOD_RESULT set3DSpread(float angle);
    FMOD_RESULT setChannelGroup(FMOD::ChannelGroup* group);
    FMOD_RESULT setDelay(FMOD_DELAYTYPE type, unsigned int high, unsigned int low);
    FMOD_RESULT setMute(bool mute);
    FMOD_RESULT setPan(float pan);
    FMOD_RESULT setPriority(int priority);
    FMOD_RESULT setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT SetPositionPCM(unsigned int position);
    FMOD_RESULT SetLoop(bool loop);

    // ---- Readers ----
    FMOD_RESULT getDelay(FMOD_DELAYTYPE type, unsigned int* high, unsigned int* low);
    FMOD_RESULT get3DConeOrientation(FMOD_VECTOR* orientation);
    FMOD_RESULT getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties);
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT GetPositionPCM(unsigned int* position);

    // ---- Kit channel ----
    void SetFMODChannel(FMOD::Channel* channel);
    FMOD::Channel* GetFMODChannel() const { return m_FMODChannel; }
    void ApplyBufferedParameters();
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();
    void Stop();
    // Retries a PCM position the kit was not ready for.
    void Update();

    // ---- Set by the owning audio source ----
    void SetSourceVolume(float volume) { m_SourceVolume = volume; }
    void SetOneShotVolume(float volume) { m_OneShotVolume = volume; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    void SetPaused(bool paused) { m_Paused = paused; }
    void SetOneShot(bool oneShot) { m_OneShot = oneShot; }
    void SetOwner(IAudioChannelOwner* owner) { m_Owner = owner; }
    IAudioChannelOwner* GetOwner() const { return m_Owner; }
    bool IsPaused() const { return m_Paused; }
    float GetBaseFrequency() const { return m_BaseFrequency; }

    bool IsPending() const { return m_PendingNode.IsInList(); }
    bool WasStoppedBeforeStart() const { return m_StoppedBeforeStart; }
    const ParameterBuffer& GetParameterBuffer() const { return m_Parameters; }
    const SoundHandle& GetSoundHandle() const { return m_Sound; }
    WeakPtr<SoundChannelInstance>::SharedData* GetWeakData() const { return m_WeakData; }

    static FMOD_RESULT FMODChannelCallback(FMOD::Channel* channel, FMOD_CHANNEL_CALLBACKTYPE type, void* data1,
                                           void* data2);

private:
    friend class SoundHandle;
    friend class SoundManager;

    // Stores through set, then either flags the bits (no kit channel) or clears them and calls.
    template<class Store, class Call>
    FMOD_RESULT SetBuffered(uint32_t bits, Store store, Call call);

    ParameterBuffer m_Parameters;
    SoundUserDataGeneric m_UserData;
    FMOD::Channel* m_FMODChannel = nullptr;
    SoundHandle m_Sound;
    ListNode<SoundChannelInstance> m_SoundChannelsNode;
    ListNode<SoundChannelInstance> m_PendingNode;
    ListNode<SoundChannelInstance> m_ManagerNode;
    float m_SourceVolume = 1.0f;
    float m_OneShotVolume = 1.0f;
    float m_Pitch = 1.0f;
    float m_BaseFrequency = 1.0f;
    bool m_Paused;
    bool m_StoppedBeforeStart = false;
    IAudioChannelOwner* m_Owner = nullptr;
    bool m_OneShot = false;
    WeakPtr<SoundChannelInstance>::SharedData* m_WeakData;
};

// A weak handle to a channel: reads as null once the play has ended.
class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance* instance);
    SoundChannelInstance* GetInstance() const;
    SoundChannelInstance* operator->() const { return GetInstance(); }
    bool IsNull() const { return GetInstance() == nullptr; }
    explicit operator bool() const { return !IsNull(); }

private:
    WeakPtr<SoundChannelInstance> m_Weak;
};
