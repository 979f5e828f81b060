#pragma once
// AudioSource: plays sound at its game object's position. One main clip on one channel, any
// number of one-shots on further channels, all routed through the source's own dry and wet
// groups into the audio manager's groups. Each update it hands the kit its position and
// velocity and the values it computes from its four distance curves; the volume attenuation by
// distance is the source's own (AudioSource3D.cpp), which the kit asks for through its rolloff
// callback.
#include "Runtime/Audio/AudioBehaviour.h"
#include "Runtime/Audio/AudioChannelOwner.h"
#include "Runtime/Audio/sound/SoundChannel.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>
#include <vector>

class AudioClip;
class AudioMixerGroup;
struct OrvaneAudioSpatializerData;

class AudioSource : public AudioBehaviour, public IAudioChannelOwner
{
    ORVANE_DECLARE_OBJECT(AudioSource, AudioBehaviour, 82, "AudioSource")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    enum RolloffMode
    {
        kRolloffLogarithmic = 0,
        kRolloffLinear = 1,
        kRolloffCustom = 2,
    };

    AudioSource(MemLabelIdentifier label, ObjectCreationMode mode);
    ~AudioSource() override;

    // Lets go of the channels and the manager's lists: the destructor may run on the batch-delete
    // thread, where neither may be touched.
    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Update() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // ---- Properties ----
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume);
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch);
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop);
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute);
    int GetPriority() const { return m_Priority; }
    void SetPriority(int priority);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetDopplerLevel(float level);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMinDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetMaxDistance(float distance);
    float GetStereoPan() const { return m_Pan2D; }
    void SetStereoPan(float pan);
    int GetRolloffMode() const { return m_RolloffMode; }
    void SetRolloffMode(int mode) { m_RolloffMode = mode; }
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassEffects(bool bypass);
    bool GetBypassListenerEffects() const { return m_BypassListenerEffects; }
    void SetBypassListenerEffects(bool bypass);
    bool GetBypassReverbZones() const { return m_BypassReverbZones; }
    void SetBypassReverbZones(bool bypass);
    bool GetSpatialize() const { return m_Spatialize; }
    // Makes or releases the source's spatializer plug-in instance when its presence differs.
    void SetSpatialize(bool spatialize);
    // A parameter of the spatializer instance; false without one or when it refuses.
    bool SetSpatializerFloat(int index, float value);
    bool GetSpatializerFloat(int index, float* value) const;
    FMOD::DSP* GetSpatializerDSP() const { return m_SpatializerDSP; }
    const OrvaneAudioSpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
    bool GetIgnoreListenerPause() const { return m_IgnoreListenerPause; }
    void SetIgnoreListenerPause(bool ignore);
    bool GetIgnoreListenerVolume() const { return m_IgnoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore);
    AudioClip* GetAudioClip() const;
    void SetAudioClip(AudioClip* clip);
    float GetSpatialBlendMix() const { return FirstKeyValue(m_PanLevelCustomCurve); }
    void SetSpatialBlendMix(float blend);
    float GetReverbZoneMix() const { return FirstKeyValue(m_ReverbZoneMixCustomCurve); }
    // Degrees.
    float GetSpread() const { return FirstKeyValue(m_SpreadCustomCurve) * 360.0f; }

    const AnimationCurve& GetCustomRolloffCurve() const { return m_RolloffCustomCurve; }
    const AnimationCurve& GetCustomSpatialBlendCurve() const { return m_PanLevelCustomCurve; }
    const AnimationCurve& GetCustomSpreadCurve() const { return m_SpreadCustomCurve; }
    const AnimationCurve& GetCustomReverbZoneMixCurve() const { return m_ReverbZoneMixCustomCurve; }
    // Each new curve's key times are scaled so that its last key lands at 1; an equal curve
    // changes nothing.
    void SetCustomRolloffCurve(const AnimationCurve& curve);
    void SetCustomSpatialBlendCurve(const AnimationCurve& curve);
    void SetCustomSpreadCurve(const AnimationCurve& curve);
    void SetCustomReverbZoneMixCurve(const AnimationCurve& curve);

    // ---- Playback ----
    // time 0 plays now, a positive time at that DSP time, a negative one -time seconds later.
    void Play(double time = 0.0);
    void PlayOneShot(AudioClip& clip, float volumeScale = 1.0f);
    void Stop(bool stopOneShots);
    void Pause();
    void UnPause();
    bool IsPlaying() const;
    void SetScheduledStartTime(double time);
    void SetScheduledEndTime(double time);
    float GetSecPosition() const;
    void SetSecPosition(float seconds);
    unsigned int GetSamplePosition() const;
    void SetSamplePosition(unsigned int position);
    // What the source's channels mixed last: samples, or spectrum magnitudes. Zeros while the
    // source has no groups.
    void GetOutputData(float* samples, int numSamples, int channelOffset);
    void GetSpectrumData(float* samples, int numSamples, int channelOffset, FMOD_DSP_FFT_WINDOW window);

    // ---- Called by the audio manager and the channel layer ----
    void UpdateParameters();
    void UpdateParameters(SoundChannel& channel);
    void UpdatePauseState();
    void CorrectScheduledTimeAfterUnpause(uint64_t ticks);
    void UnbindFromChannelInstance(SoundChannelInstance* channel) override;
    // Puts the DSPs of the game object's filters at the head of the wet group.
    void ApplyFilters();
    // The manager started a scheduled play: the start (when time is not 0) goes on the channel.
    void StartScheduled(double time, uint64_t tick);

    // ---- Distance and 3D ----
    float EvaluateAttenuationCurve(float distance) const;
    float CalculateDistanceAttenuation() const;
    static float rolloffCallback(FMOD::Channel* channel, float distance);
    void ForceRolloffCurveEvaluation();
    void CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume);
    // The curve rule of every distance-driven value: the first key's value when the curve has
    // one key or MaxDistance is not positive, else the curve at distance / MaxDistance.
    float EvaluateCurve(const AnimationCurve& curve, float distance) const;
    // The reverb send in millibels for a mix of 0 to 1.1 (above 1 boosts).
    static int ReverbRoomLevel(float mix);

    SoundChannel& GetChannel() { return m_Channel; }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    SoundChannel& GetOneShot(size_t index) { return m_OneShots[index]; }
    FMOD::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    FMOD::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    bool HasScheduledStart() const { return m_HasScheduledStart; }
    bool IsUpgradedFromOldVersion() const { return m_UpgradedFromOldVersion; }
    int GetUpdateMode() const { return m_UpdateMode; }
    // 0 automatic (chosen again at the next update), 1 fixed steps, 2 every frame.
    void SetUpdateMode(int mode) { m_UpdateMode = mode; }

    // The mixer group the source plays into (null: the audio manager's groups).
    PPtr<AudioMixerGroup> GetOutputAudioMixerGroup() const { return m_OutputAudioMixerGroup; }
    void SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group);
    // Routes the source's groups into their target again (mixers call it when routing changes).
    void ConfigureFMODGroups();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static float FirstKeyValue(const AnimationCurve& curve)
    {
        return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f;
    }
    bool IsActiveAndEnabled() const;
    bool AudioRunningForSource() const;
    Vector3f GetPosition() const;
    float ListenerDistance() const;
    // The source's groups made when missing; then routing and parameters.
    void CreateFMODGroups();
    // Wakes the output group's mixer chain before something plays into it.
    void ResumeOutputMixer();
    // Every live channel: one-shots first, then the main channel.
    template<class Visit>
    void ForEachChannel(Visit visit);
    void AssignProps();
    // The DSPs of the game object's built-in filters, in component order; with scripts, those of
    // its script filters too (made when missing).
    // Plays the first script filter on the object in place of a clip; null when there is none
    // to play (a built-in filter first, one the listener holds, or the kit refused).
    SoundChannelInstance* PlayScriptFilter();
    // Script filters a listener already hangs are left out unless listenerOwned is set.
    void GetFilterDSPs(std::vector<FMOD::DSP*>& dsps, bool scripts = false, bool listenerOwned = false);
    void PrepareForPlay();
    void Cleanup();
    void ApplyVolume(SoundChannelInstance& instance);
    void UpdateChannelParameters(SoundChannel& channel, const Vector3f& position, const Vector3f& velocity);
    Vector3f ComputeVelocity(const Vector3f& position) const;
    void Update3DPanParameters(SoundChannelInstance& channel, float distance);
    void UpdateReverbZoneMix(SoundChannelInstance& channel, float distance);
    void UpdateLowpassFilter(float distance);
    void UpdateSpatializer();
    // Without "Spatialize" the instance goes; with it, one is made when missing (or the lack of a
    // plug-in is reported).
    void UpdateSpatializerPresence();
    void ReleaseSpatializer();
    void SetScheduledDelay(FMOD_DELAYTYPE type, double time);
    void SetCustomCurve(AnimationCurve& target, const AnimationCurve& curve);

    // ---- Stored ----
    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    int m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    // ---- Run time ----
    SoundChannel m_Channel;
    std::vector<SoundChannel> m_OneShots;
    FMOD::ChannelGroup* m_DryGroup = nullptr;
    FMOD::ChannelGroup* m_WetGroup = nullptr;
    // The spatializer plug-in's instance in the dry group, and the block it reads.
    FMOD::DSP* m_SpatializerDSP = nullptr;
    OrvaneAudioSpatializerData* m_SpatializerData = nullptr;
    // The script filter played in place of a clip, out of the wet chain while it plays.
    FMOD::DSP* m_PlayingDSP = nullptr;
    bool m_Paused = true;
    uint64_t m_PauseStartDSPClock = 0;
    bool m_PausedByListener = false;
    unsigned int m_SamplePosition = 0;
    bool m_HasScheduledStart = false;
    bool m_HasScheduledEnd = false;
    int m_UpdateMode = 0;
    Vector3f m_LastPosition{0.0f, 0.0f, 0.0f};
    bool m_UpgradedFromOldVersion = false;
    bool m_IgnoreListenerVolume = false;
    bool m_IgnoreListenerPause = false;
};

template<class Visit>
void AudioSource::ForEachChannel(Visit visit)
{
    // A visit may end a channel: walk a copy.
    std::vector<SoundChannel> shots = m_OneShots;
    for (SoundChannel& shot : shots)
        if (SoundChannelInstance* instance = shot.GetInstance())
            visit(*instance, true);
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        visit(*instance, false);
}

void RegisterClass_AudioSource();
