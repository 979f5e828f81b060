// The game's music and sound effects: one music source that cross-fades between tracks and a
// bank of 30 effect voices, over clips looked up by audio-table id in a pool that evicts the
// least recently used clip. Two switches turn music and effects on and off for the process.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioListener.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

struct MonoImage;
struct MonoClass;

// The engine has a sound manager of its own (the mixer's voices); the game's lives in a namespace
// of its own in C++ and is the script class "SoundManager" of the game's image.
namespace GameAudio
{
// One pooled clip with the audio table's settings for it.
class SoundClip
{
public:
    const OrvaneEngine::ObjectRef<OrvaneEngine::AudioClip>& get_Audioclip() const { return m_Audioclip; }
    void set_Audioclip(const OrvaneEngine::ObjectRef<OrvaneEngine::AudioClip>& clip) { m_Audioclip = clip; }

    std::string firstText;
    // An effect plays only with this text set.
    std::string secondText;
    uint32_t maxPlays = 1;
    float delay = 0.0f;
    bool loop = false;
    float lastUsed = 0.0f;
    int16_t id = -1;
    float volume = 1.0f;

private:
    OrvaneEngine::ObjectRef<OrvaneEngine::AudioClip> m_Audioclip;
};

class SoundClipPools
{
public:
    struct SoundClipParam
    {
        explicit SoundClipParam(float volume) : volume(volume) {}
        SoundClipParam(int16_t id, float fadeOutSeconds, float fadeInSeconds)
            : id(id), fadeInSeconds(fadeInSeconds), fadeOutSeconds(fadeOutSeconds)
        {
        }
        int16_t id = -1;
        float fadeInSeconds = 0.0f;
        float fadeOutSeconds = 0.0f;
        float volume = 1.0f;
    };
    // The clip is null when none can be had.
    using GetSoundClipDelegate = std::function<void(const std::shared_ptr<SoundClip>&, const SoundClipParam&)>;
    // Loads a clip asset by its table name; null when it does not load.
    using ClipLoader = std::function<OrvaneEngine::ObjectRef<OrvaneEngine::AudioClip>(const std::string&)>;
    static constexpr size_t kMaxPooledClips = 30;

    SoundClipPools();
    // A negative id calls nothing back; the flag is not read.
    void GetSoundClip(int id, const GetSoundClipDelegate& onReady, const SoundClipParam& param, bool flag = false);
    void RemoveLastUnUsedClip();
    void ForceRemoveClipByID(int16_t id);

    size_t Count() const { return m_Clips.size(); }
    bool Holds(int id) const { return m_Clips.count(id) != 0; }
    // Seams for tests: where clips come from and what time it is (real seconds since start-up).
    void SetLoaderForTests(ClipLoader loader) { m_Loader = std::move(loader); }
    void SetClockForTests(std::function<float()> now) { m_Now = std::move(now); }

private:
    std::shared_ptr<SoundClip> Load(int id);

    std::map<int32_t, std::shared_ptr<SoundClip>> m_Clips;
    ClipLoader m_Loader;
    std::function<float()> m_Now;
    // Each asset that failed to load is logged once, not on every request.
    std::set<std::string> m_Unloadable;
};

class SoundManager : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr int kEffectSourceCount = 30;
    // The audio table's interface sounds: a button's tone, a dialog's chime as it opens or closes.
    static constexpr int kButtonSound = 2;
    static constexpr int kDialogSound = 3;
    struct VqAudioSource
    {
        OrvaneEngine::AudioSource source;
        int16_t id = -1;
    };
    enum MusicState : int
    {
        kSteady = 0,
        kFadingIn = 1,
        kFadingOut = 2,
    };

    void Awake();
    void Start();
    void FixedUpdate();
    void OnDestroy();

    void PlayBGMusic(int id, float fadeOutSeconds, float fadeInSeconds, bool flag = true);
    void PlayBGMWithFade(int id, float fadeOutSeconds, float fadeInSeconds, bool flag);
    void StopBGM(float seconds = 0.0f);
    void PlaySoundEffect(int id, float volume);
    void PlaySoundEffect(const std::shared_ptr<SoundClip>& clip, float volume);
    void PlaySoundEffectAtPos(int id, const OrvaneEngine::Vector3& a, const OrvaneEngine::Vector3& b);
    void PlaySoundEffectAtPos2(int id, const OrvaneEngine::Vector3& a, const OrvaneEngine::Vector3& b);
    void StopAllSoundEffect();
    void StopSoundEffect(int id);

    static bool get_EnableBGM() { return s_EnableBGM; }
    static void set_EnableBGM(bool value);
    static bool get_EnableSFX() { return s_EnableSFX; }
    static void set_EnableSFX(bool value) { s_EnableSFX = value; }
    // The manager that awoke last and still lives; null before.
    static SoundManager* Instance() { return s_Instance; }
    // An interface effect at full volume on that manager; nothing without one (a tool, a test).
    static void PlayInterfaceSound(int id);

    // What tests read.
    SoundClipPools& Pool() { return *m_Pool; }
    const VqAudioSource& MusicSource() const { return m_MusicSource; }
    const VqAudioSource& EffectSource(int index) const { return m_EffectSources[static_cast<size_t>(index)]; }
    int State() const { return m_MusicState; }
    float musicVolume = 1.0f;
    float volumeFactor = 1.0f;

    static MonoClass* Register(MonoImage* image);

private:
    void OnPlayBGMWithFade(const std::shared_ptr<SoundClip>& clip, const SoundClipPools::SoundClipParam& param);
    void SetAudioSource(VqAudioSource& source, const std::shared_ptr<SoundClip>& clip, float factor) const;
    // Puts the clip on the music source, drops the one it replaces from the pool and starts it,
    // silent when a fade-in follows.
    void SwitchMusic(const std::shared_ptr<SoundClip>& clip, bool updateClipVolume);
    void PlayAtVolume(int id, float volume, float threshold);

    VqAudioSource m_MusicSource;
    std::shared_ptr<SoundClip> m_SwitchClip;
    std::array<VqAudioSource, kEffectSourceCount> m_EffectSources;
    std::unique_ptr<SoundClipPools> m_Pool;
    float m_ClipVolume = 0.0f;
    float m_FadeInSeconds = 0.0f;
    float m_FadeInElapsed = 0.0f;
    int m_MusicState = kSteady;
    float m_FadeOutSeconds = 0.0f;
    float m_FadeOutElapsed = 0.0f;
    int16_t m_CurrentMusicId = -1;

    static bool s_EnableBGM;
    static bool s_EnableSFX;
    static SoundManager* s_Instance;
};
} // namespace GameAudio
