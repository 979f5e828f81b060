#pragma once
// AudioCustomFilter: a script behaviour with "OnAudioFilterRead" as a kit DSP. Each block the
// kit mixes is copied into the shared script array, handed to the script on the mixer thread
// (attached to the scripting runtime for the call) and copied back unless the script threw.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <vector>

class MonoBehaviour;
class AudioSource;
class AudioListener;
struct MonoDomain;

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour* behaviour);
    virtual ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Makes the DSP (bypassed until a source or listener activates it) unless audio is off.
    void Init();
    FMOD::DSP* GetOrCreateDSP();
    FMOD::DSP* GetDSP() const { return m_DSP; }
    // Releases the DSP, first stopping a source that plays this filter.
    void Cleanup();

    static FMOD_RESULT readCallback(FMOD_DSP_STATE* state, float* inBuffer, float* outBuffer, unsigned int length,
                                    int inChannels, int outChannels);

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    bool IsInCallback() const { return m_InCallback.load(std::memory_order_relaxed); }
    // The behaviour's enabled state as the mixer thread reads it; the owner keeps it current.
    void SetBehaviourEnabled(bool enabled) { m_BehaviourEnabled.store(enabled, std::memory_order_relaxed); }

    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;
    bool m_SavedBypassState = false;

    // Every filter alive, oldest first (main thread): a kit restart reaches them all.
    static const std::vector<AudioCustomFilter*>& GetLiveFilters();

    // Stops a source that plays a released filter; set by the audio source's module.
    using StopPlayingSourceFunction = void (*)(AudioSource* source);
    static void SetStopPlayingSourceFunction(StopPlayingSourceFunction function);

private:
    MonoDomain* m_ScriptDomain = nullptr;
    // Taken on the main thread when the DSP is made, used on the mixer thread.
    ScriptingMethodMono m_Method;
    ScriptingObjectPtr m_Instance = nullptr;
    int m_InstanceID = 0;
    FMOD::DSP* m_DSP = nullptr;
    MonoBehaviour* m_Behaviour;
    std::atomic<bool> m_InCallback{false};
    std::atomic<bool> m_BehaviourEnabled{false};
    std::atomic<bool> m_WarnedOversize{false};
};
