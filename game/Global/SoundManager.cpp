/*
 * Plays table sounds by id through engine audio sources on one persistent object. A request goes
 * to the pool, which finds or loads the clip and calls back before returning; the callback then
 * starts music or picks an effect voice. Music changes run as a small state machine: a request
 * sets the fade times and state, and FixedUpdate steps the volume and swaps the clip when the
 * fade-out ends. Awake must come first, since it creates the sources and the pool.
 */
#include "game/Global/SoundManager.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameContent/Config/AudioConfig.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "game/Global/Singleton.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace GameAudio
{
bool SoundManager::s_EnableBGM = true;
bool SoundManager::s_EnableSFX = true;
SoundManager* SoundManager::s_Instance = nullptr;

namespace
{
// Fades shorter than this would never step to their end; they switch at once instead.
constexpr float kShortestFade = 0.001f;

float FadeSeconds(float seconds)
{
    return std::isfinite(seconds) && seconds >= kShortestFade ? seconds : 0.0f;
}

const DataConfig::Audio* AudioRow(int id)
{
    GameContents* contents = Singleton<GameContents>::Get();
    if (contents == nullptr || contents->audio == nullptr)
        return nullptr;
    return contents->audio->GetAudioByID(id);
}
} // namespace

// ---- Pool ----

SoundClipPools::SoundClipPools()
    : m_Loader([](const std::string& name) { return ResManager::LoadAsset<OrvaneEngine::AudioClip>(name); }),
      m_Now([] { return OrvaneEngine::Time::get_realtimeSinceStartup(); })
{
}

void SoundClipPools::GetSoundClip(int id, const GetSoundClipDelegate& onReady, const SoundClipParam& param, bool)
{
    if (id < 0)
        return;
    if (auto found = m_Clips.find(id); found != m_Clips.end())
    {
        found->second->lastUsed = m_Now();
        onReady(found->second, param);
        return;
    }
    if (m_Clips.size() > kMaxPooledClips)
        RemoveLastUnUsedClip();
    onReady(Load(id), param);
}

std::shared_ptr<SoundClip> SoundClipPools::Load(int id)
{
    const DataConfig::Audio* row = AudioRow(id);
    // A missing row and a row without a path both end as an empty name, so past the next check row
    // is not null.
    const std::string asset = row != nullptr ? row->path.value_or(std::string()) : std::string();
    if (asset.empty())
        return nullptr;
    OrvaneEngine::ObjectRef<OrvaneEngine::AudioClip> sound = m_Loader(asset);
    if (!sound)
    {
        // A failed clip is not pooled, so later requests try the load again, silently.
        if (m_Unloadable.insert(asset).second)
            LogModule::Error("SoundClipPools: the clip \"{0}\" of sound {1} does not load", asset, id);
        return nullptr;
    }
    auto clip = std::make_shared<SoundClip>();
    clip->set_Audioclip(sound);
    clip->id = static_cast<int16_t>(id);
    clip->volume = row->volume;
    clip->loop = row->isLoop != 0;
    clip->maxPlays = row->curMaxPlayCount;
    clip->delay = row->delay;
    clip->firstText = row->name.value_or(std::string());
    clip->secondText = asset;
    clip->lastUsed = m_Now();
    m_Clips[id] = clip;
    return clip;
}

// Scans for the smallest lastUsed: of 12.0, 3.5 and 9.1 the clip at 3.5 goes. On a tie the lowest
// id goes, as the map is ordered and the comparison strict.
void SoundClipPools::RemoveLastUnUsedClip()
{
    auto oldest = m_Clips.end();
    for (auto it = m_Clips.begin(); it != m_Clips.end(); ++it)
        if (oldest == m_Clips.end() || it->second->lastUsed < oldest->second->lastUsed)
            oldest = it;
    if (oldest == m_Clips.end())
        return;
    LogModule::Info("SoundClipPools: clip {0} left the pool", oldest->first);
    m_Clips.erase(oldest);
}

void SoundClipPools::ForceRemoveClipByID(int16_t id)
{
    // -1 marks a source that has held no clip yet. Erasing drops only the pool's reference; a
    // shared pointer held elsewhere, such as m_SwitchClip, keeps its clip.
    if (id != -1)
        m_Clips.erase(id);
}

// ---- Manager ----

void SoundManager::Awake()
{
    const OrvaneEngine::GameObjectRef go = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(go);
    for (VqAudioSource& effect : m_EffectSources)
        effect.source = OrvaneEngine::AudioSource(go.AddComponent("AudioSource").GetWrapper());
    m_MusicSource.source = OrvaneEngine::AudioSource(go.AddComponent("AudioSource").GetWrapper());
    m_Pool = std::make_unique<SoundClipPools>();
    // Published last, so static callers never reach a manager without its sources and pool.
    s_Instance = this;
}

void SoundManager::Start()
{
    // Both switches are static and go back on with each manager's start. If music was off, this
    // also requests m_CurrentMusicId; with the initial -1 the pool ignores the request.
    set_EnableBGM(true);
    s_EnableSFX = true;
}

void SoundManager::PlayInterfaceSound(int id)
{
    if (s_Instance != nullptr)
        s_Instance->PlaySoundEffect(id, 1.0f);
}

void SoundManager::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void SoundManager::set_EnableBGM(bool value)
{
    const bool was = s_EnableBGM;
    s_EnableBGM = value;
    SoundManager* manager = s_Instance;
    // Setting the same value again returns here, so the running track is not restarted.
    if (manager == nullptr || was == value)
        return;
    if (!value)
    {
        if (manager->m_MusicSource.source && manager->m_MusicSource.source.get_isPlaying())
            manager->m_MusicSource.source.Stop();
        return;
    }
    // Turning music off stopped the source, so normally the 0.1 second fade-out is skipped and the
    // track starts at once.
    manager->PlayBGMWithFade(manager->m_CurrentMusicId, 0.1f, 0.0f, true);
}

void SoundManager::SetAudioSource(VqAudioSource& source, const std::shared_ptr<SoundClip>& clip, float factor) const
{
    if (clip == nullptr || !source.source)
        return;
    source.source.set_clip(clip->get_Audioclip().GetWrapper());
    source.source.set_volume(clip->volume * factor * volumeFactor);
    source.source.set_loop(clip->loop);
    source.id = clip->id;
}

void SoundManager::PlayBGMusic(int id, float fadeOutSeconds, float fadeInSeconds, bool)
{
    if (OrvaneEngine::AudioListener::get_volume() == 0.0f)
        return;
    if (id < 0)
    {
        LogModule::Error("SoundManager: music {0} is not a sound of the table", id);
        return;
    }
    // Recorded even while music is off, so that set_EnableBGM(true) starts the track asked for
    // last. With the listener at volume 0 the request has already returned and is not remembered.
    m_CurrentMusicId = static_cast<int16_t>(id);
    if (s_EnableBGM)
        PlayBGMWithFade(id, fadeOutSeconds, fadeInSeconds, true);
}

void SoundManager::PlayBGMWithFade(int id, float fadeOutSeconds, float fadeInSeconds, bool flag)
{
    if (m_Pool == nullptr)
        return;
    // The callback captures this and runs inside this call, so it cannot outlive the manager. A
    // pool that deferred it would break that.
    m_Pool->GetSoundClip(
        id,
        [this](const std::shared_ptr<SoundClip>& clip, const SoundClipPools::SoundClipParam& param)
        { OnPlayBGMWithFade(clip, param); },
        SoundClipPools::SoundClipParam(static_cast<int16_t>(id), fadeOutSeconds, fadeInSeconds), flag);
}

void SoundManager::OnPlayBGMWithFade(const std::shared_ptr<SoundClip>& clip,
                                     const SoundClipPools::SoundClipParam& param)
{
    if (!m_MusicSource.source || clip == nullptr)
        return;
    m_CurrentMusicId = param.id;
    if (m_MusicSource.source.get_isPlaying())
    {
        if (m_SwitchClip != nullptr && m_SwitchClip->id == clip->id)
            return; // the same music goes on
        m_FadeOutSeconds = FadeSeconds(param.fadeOutSeconds);
        m_FadeInSeconds = FadeSeconds(param.fadeInSeconds);
        m_FadeOutElapsed = 0.0f;
        m_FadeInElapsed = 0.0f;
        if (m_FadeOutSeconds > 0.0f)
        {
            // The new clip waits here while the old one fades; FixedUpdate puts it on the source
            // later. Another fading request arriving meanwhile replaces it.
            m_SwitchClip = clip;
            m_MusicState = kFadingOut;
            return;
        }
    }
    else
    {
        m_FadeInSeconds = FadeSeconds(param.fadeInSeconds);
        m_FadeInElapsed = 0.0f;
    }
    SwitchMusic(clip, true);
}

void SoundManager::SwitchMusic(const std::shared_ptr<SoundClip>& clip, bool updateClipVolume)
{
    // Read before SetAudioSource overwrites the id, or the replaced clip could not be found in the
    // pool.
    const int16_t oldId = m_MusicSource.id;
    SetAudioSource(m_MusicSource, clip, 1.0f);
    // The clip that was playing is no longer needed; the one now playing stays pooled.
    if (oldId != clip->id)
        m_Pool->ForceRemoveClipByID(oldId);
    if (updateClipVolume)
        m_ClipVolume = clip->volume;
    if (m_FadeInSeconds > 0.0f)
    {
        // Silenced before Play, so the track does not sound at its full volume until the first
        // FixedUpdate step.
        m_MusicSource.source.set_volume(0.0f);
        m_MusicState = kFadingIn;
    }
    else
    {
        m_MusicState = kSteady;
    }
    m_MusicSource.source.Play();
}

void SoundManager::FixedUpdate()
{
    if (!m_MusicSource.source)
        return;
    const float step = OrvaneEngine::Time::get_deltaTime();
    if (m_MusicState == kFadingOut && m_FadeOutSeconds >= kShortestFade)
    {
        m_FadeOutElapsed += step;
        // Falls linearly: 0.5 seconds into a 2 second fade gives 0.75 of musicVolume.
        m_MusicSource.source.set_volume((1.0f - m_FadeOutElapsed / m_FadeOutSeconds) * musicVolume);
        if (m_FadeOutElapsed >= m_FadeOutSeconds && m_SwitchClip != nullptr)
        {
            m_FadeOutElapsed = 0.0f;
            // The fade-in that follows settles at the new clip's own volume, not the old one's.
            SwitchMusic(m_SwitchClip, true);
        }
    }
    else if (m_MusicState == kFadingIn && m_FadeInSeconds >= kShortestFade)
    {
        m_FadeInElapsed += step;
        m_MusicSource.source.set_volume(m_FadeInElapsed / m_FadeInSeconds * musicVolume);
        if (m_FadeInElapsed >= m_FadeInSeconds)
        {
            m_MusicState = kSteady;
            m_FadeInElapsed = 0.0f;
            m_MusicSource.source.set_volume(m_ClipVolume);
        }
    }
}

void SoundManager::StopBGM(float)
{
    if (s_EnableBGM && m_MusicSource.source)
        m_MusicSource.source.Stop();
}

void SoundManager::PlaySoundEffect(int id, float volume)
{
    if (OrvaneEngine::AudioListener::get_volume() == 0.0f || !s_EnableSFX || m_Pool == nullptr)
        return;
    m_Pool->GetSoundClip(
        id,
        [this, id](const std::shared_ptr<SoundClip>& clip, const SoundClipPools::SoundClipParam& param)
        {
            if (clip != nullptr)
                PlaySoundEffect(clip, param.volume);
            else
                LogModule::Error("SoundManager: sound effect {0} has no clip", id);
        },
        SoundClipPools::SoundClipParam(volume));
}

// Chooses a voice in one pass: an idle voice that last held this clip, else the first idle one,
// else the one whose priority number is highest, which is cut off. With maxPlays 2 and two copies
// playing, a third request is dropped; with maxPlays 0 none ever plays.
void SoundManager::PlaySoundEffect(const std::shared_ptr<SoundClip>& clip, float volume)
{
    if (!s_EnableSFX || clip == nullptr || clip->secondText.empty() || !clip->get_Audioclip())
        return;
    int free = -1;
    int sameFree = -1;
    int lowest = 0;
    uint32_t playing = 0;
    for (int i = 0; i < kEffectSourceCount; ++i)
    {
        const VqAudioSource& effect = m_EffectSources[static_cast<size_t>(i)];
        if (!effect.source)
            continue;
        const bool isPlaying = effect.source.get_isPlaying();
        if (free == -1 && !isPlaying)
            free = i;
        if (effect.id == -1)
            continue; // no clip was ever put on it
        if (effect.id == clip->id)
        {
            if (sameFree == -1 && !isPlaying)
                sameFree = i;
            // Reaching the limit ends the scan early; the check after the loop then returns, so
            // the unfinished voice choice is never used.
            if (isPlaying && ++playing >= clip->maxPlays)
                break;
        }
        // The engine's priority numbers grow as a voice matters less.
        if (m_EffectSources[static_cast<size_t>(lowest)].source.get_priority() < effect.source.get_priority())
            lowest = i;
    }
    if (playing >= clip->maxPlays)
        return;
    const int target = sameFree != -1 ? sameFree : free != -1 ? free : lowest;
    VqAudioSource& voice = m_EffectSources[static_cast<size_t>(target)];
    voice.source.Stop();
    SetAudioSource(voice, clip, volume);
    voice.source.PlayDelayed(clip->delay);
}

// Shared end of the positional effects: drops negative ids, NaN or infinite volumes and those not
// above the threshold, and caps the rest at 1.
void SoundManager::PlayAtVolume(int id, float volume, float threshold)
{
    // A volume within rounding of the threshold counts as below it, so the audible edge is a
    // distance and not a rounding accident.
    if (id < 0 || !std::isfinite(volume) || volume < threshold + 1.0e-6f)
        return;
    PlaySoundEffect(id, std::min(volume, 1.0f));
}

void SoundManager::PlaySoundEffectAtPos(int id, const OrvaneEngine::Vector3& a, const OrvaneEngine::Vector3& b)
{
    const float d = OrvaneEngine::Vector3::Distance(a, b);
    // Full volume at distance 0, 0.5 at 2 and 0 at 4; the 0.01 threshold cuts the sound from about
    // 3.96.
    PlayAtVolume(id, (0.4f - d / 10.0f) * 2.5f, 0.01f);
}

void SoundManager::PlaySoundEffectAtPos2(int id, const OrvaneEngine::Vector3& a, const OrvaneEngine::Vector3& b)
{
    const float d = OrvaneEngine::Vector3::Distance(a, b);
    // A wider reach: distance 0 gives 1.002, capped to 1, distance 3 gives about 0.5, and the 0.05
    // threshold cuts the sound from about 5.7.
    PlayAtVolume(id, (0.6f - d / 10.0f) * 1.67f, 0.05f);
}

void SoundManager::StopAllSoundEffect()
{
    for (VqAudioSource& effect : m_EffectSources)
        if (effect.source)
            effect.source.Stop();
}

void SoundManager::StopSoundEffect(int id)
{
    // The id stays on a stopped voice, so the next play of that sound prefers it over other idle
    // voices.
    for (VqAudioSource& effect : m_EffectSources)
        if (effect.source && effect.id == id)
            effect.source.Stop();
}

MonoClass* SoundManager::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "SoundManager")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<SoundManager>()
        .Method<&SoundManager::Awake>("Awake")
        .Method<&SoundManager::Start>("Start")
        .Method<&SoundManager::FixedUpdate>("FixedUpdate")
        .Method<&SoundManager::OnDestroy>("OnDestroy");
}
} // namespace GameAudio
