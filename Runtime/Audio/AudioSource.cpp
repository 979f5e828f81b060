// The audio source as a component: its stored form, its setters, playback, routing and pause.
// Everything that depends on the listener distance is in AudioSource3D.cpp.
#include "Runtime/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioFilter.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixer.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(AudioSource, false)

namespace
{
// The handler is registered for this class's ID only, so the receiver can be cast straight to
// AudioSource. ApplyFilters returns at once if the source has no wet group yet.
void SourceDidAddComponent(void* receiver, int, MessageData&)
{
    // A filter added to the object joins the source's wet group at once.
    static_cast<AudioSource*>(static_cast<Object*>(receiver))->ApplyFilters();
}

// Handed to the low-pass filter as a callback; an object without a source reports 0.
float SourceMaxDistance(Orvane::GameObject& go)
{
    auto* source = go.QueryComponent<AudioSource>();
    return source != nullptr ? source->GetMaxDistance() : 0.0f;
}

void StopPlayingSource(AudioSource* source)
{
    source->Stop(true);
}

void SourceWarning(const char* message, int instanceID)
{
    DebugStringToFile(message, 0, "", __LINE__, kLogModeScriptWarning, instanceID);
}

// One key with flat slopes makes the curve a constant, so the value holds at any distance.
void SetSingleKey(AnimationCurve& curve, float value)
{
    AnimationCurve::Keyframe key(0.0f, value);
    key.inSlope = 0.0f;
    key.outSlope = 0.0f;
    curve.Assign(&key, &key + 1);
}

// Limits a curve only when it is a constant; a curve with several keys is left untouched. The key
// is changed in place through a reference, so the curve's cache has to be dropped afterwards.
void ClampSingleKey(AnimationCurve& curve, float max)
{
    if (curve.GetKeyCount() != 1)
        return;
    float& value = curve.GetKey(0).value;
    value = std::isfinite(value) ? std::clamp(value, 0.0f, max) : 0.0f;
    curve.InvalidateCache();
}
} // namespace

void RegisterClass_AudioSource()
{
    RegisterInitializeClassCallback(
        AudioSource::kClassID, &AudioSource::RegisterClass,
        []
        {
            // Class setup installs the hooks once: the message that reports a new component, and
            // the two functions through which the filters reach a source.
            Orvane::GameObject::RegisterMessageHandler(AudioSource::kClassID, kDidAddComponent, &SourceDidAddComponent,
                                                       0);
            AudioLowPassFilter::SetSourceMaxDistanceFunction(&SourceMaxDistance);
            AudioCustomFilter::SetStopPlayingSourceFunction(&StopPlayingSource);
        },
        nullptr, nullptr);
}

AudioSource::AudioSource(MemLabelIdentifier label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
    // A new source is 3D, hears no spread and the full reverb mix; the rolloff curve is filled
    // by CheckConsistency.
    SetSingleKey(m_PanLevelCustomCurve, 1.0f);
    SetSingleKey(m_SpreadCustomCurve, 0.0f);
    SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
}

AudioSource::~AudioSource() = default;

// Unregisters first, so the manager no longer holds a pointer to this source, then cuts the link
// from the channels back to it.
void AudioSource::MainThreadCleanup()
{
    if (AudioManager* manager = GetAudioManagerPtr())
    {
        manager->UnScheduleSource(this);
        manager->RemoveAudioSource(this);
    }
    // The channels outlive the source; they must not call back into it.
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        instance->SetOwner(nullptr);
    for (SoundChannel& shot : m_OneShots)
        if (SoundChannelInstance* instance = shot.GetInstance())
            instance->SetOwner(nullptr);
    m_Channel = SoundChannel();
    // Dropping the handles does not stop the sounds; Stop is the method that ends them.
    m_OneShots.clear();
    Super::MainThreadCleanup();
}

// ---- Stored form ----

void AudioSource::Reset()
{
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_Priority = 128;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Pan2D = 0.0f;
    m_RolloffMode = kRolloffLogarithmic;
    m_BypassEffects = m_BypassListenerEffects = m_BypassReverbZones = false;
    m_RolloffCustomCurve = AnimationCurve();
    m_PanLevelCustomCurve = AnimationCurve();
    m_SpreadCustomCurve = AnimationCurve();
    m_ReverbZoneMixCustomCurve = AnimationCurve();
    // The curves were emptied above, and this call fills them with their defaults.
    CheckConsistency();
}

// Brings loaded or reset values into range and makes sure no curve is left empty. The setters
// apply their own limits, so this mainly serves data that did not pass through them.
void AudioSource::CheckConsistency()
{
    Super::CheckConsistency();
    // Stored values are outside data: what is not a number takes its default.
    auto finite = [](float value, float fallback) { return std::isfinite(value) ? value : fallback; };
    m_Volume = std::clamp(finite(m_Volume, 1.0f), 0.0f, 1.0f);
    m_Pitch = std::clamp(finite(m_Pitch, 1.0f), -3.0f, 3.0f);
    m_Priority = std::clamp(m_Priority, 0, 256);
    m_DopplerLevel = std::clamp(finite(m_DopplerLevel, 1.0f), 0.0f, 5.0f);
    m_MinDistance = std::max(finite(m_MinDistance, 1.0f), 0.0f);
    // The minimum must be settled first because the maximum is held against it: a minimum of 10
    // with a maximum of 4 gives a maximum of about 10.
    m_MaxDistance = std::max(finite(m_MaxDistance, 500.0f), m_MinDistance + 0.000001f);
    // Only the finite test happens here; AssignProps clamps the pan to -1 to 1.
    m_Pan2D = finite(m_Pan2D, 0.0f);

    AnimationCurve* curves[] = {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve,
                                &m_ReverbZoneMixCustomCurve};
    // Has to run before the key counts are tested, since a curve may lose its last key here and
    // then need the default.
    for (AnimationCurve* curve : curves)
        curve->StripInvalidKeys();
    // Curve time is a fraction of the maximum distance, so the default falls from full volume at
    // the source to silence at that distance.
    if (m_RolloffCustomCurve.GetKeyCount() == 0)
    {
        AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, 1.0f), AnimationCurve::Keyframe(1.0f, 0.0f)};
        for (auto& key : keys)
            key.inSlope = key.outSlope = 0.0f;
        m_RolloffCustomCurve.Assign(keys, keys + 2);
    }
    // An emptied blend curve becomes 0, which is plain 2D, whereas the constructor starts at 1.
    if (m_PanLevelCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
    if (m_SpreadCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_SpreadCustomCurve, 0.0f);
    if (m_ReverbZoneMixCustomCurve.GetKeyCount() == 0)
        SetSingleKey(m_ReverbZoneMixCustomCurve, 1.0f);
    ClampSingleKey(m_RolloffCustomCurve, 1.0f);
    ClampSingleKey(m_PanLevelCustomCurve, 1.0f);
    ClampSingleKey(m_SpreadCustomCurve, 1.0f);
    // The reverb mix may go slightly above 1, up to 1.1, unlike the other three curves.
    ClampSingleKey(m_ReverbZoneMixCustomCurve, 1.1f);

    // Old data of a 2D clip: no 3D and no reverb.
    AudioClip* clip = GetAudioClip();
    // A blend curve with several keys is left as it is. Only a constant one is turned into 2D, and
    // the reverb mix is then silenced with it.
    if (m_UpgradedFromOldVersion && clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->GetLegacy3D())
    {
        SetSingleKey(m_PanLevelCustomCurve, 0.0f);
        SetSingleKey(m_ReverbZoneMixCustomCurve, 0.0f);
    }
}

// Reads and writes the stored form, and converts older layouts while reading. The order, the names
// and the Align calls after runs of bools together define the layout, so new fields need a new
// version rather than a quiet insertion.
template<class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsReading())
    {
        // CheckConsistency looks at this flag later, when the clip can be asked whether it was a
        // 2D one.
        if (!transfer.IsCurrentVersion())
            m_UpgradedFromOldVersion = true;
        if (transfer.IsOldVersion(1))
        {
            // Version 1 described its rolloff with three numbers. They are read into locals and
            // turned into a custom curve, so they have no fields of their own.
            float minVolume = 0.0f, maxVolume = 1.0f, rolloffFactor = 1.0f;
            transfer.Transfer(m_AudioClip, "m_audioClip");
            transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
            transfer.Align();
            transfer.Transfer(m_Volume, "m_Volume");
            transfer.Transfer(m_Pitch, "m_Pitch");
            transfer.Transfer(minVolume, "m_MinVolume");
            transfer.Transfer(maxVolume, "m_MaxVolume");
            transfer.Transfer(rolloffFactor, "m_RolloffFactor");
            transfer.Transfer(m_Loop, "Loop");
            transfer.Align();
            CreateOpenALRolloff(rolloffFactor, minVolume, maxVolume);
            m_RolloffMode = kRolloffCustom;
            // The old layout ends here. Reading on would look for fields that version 1 did not
            // have, so those keep the values they already hold.
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (TransferFunction::IsReading())
    {
        // Version 2 kept its key times in distance units.
        if (transfer.IsOldVersion(2) && m_MaxDistance > 0.0f && std::isfinite(m_MaxDistance))
        {
            // Key times become fractions of the maximum distance: with 500, a key at 250 moves to
            // 0.5. The maximum has been read by now, and a zero or non-finite one skips the step
            // so that no time turns infinite.
            const float scale = 1.0f / m_MaxDistance;
            for (AnimationCurve* curve : {&m_RolloffCustomCurve, &m_PanLevelCustomCurve, &m_SpreadCustomCurve})
            {
                for (AnimationCurve::Keyframe& key : curve->GetKeys())
                    key.time *= scale;
                // The keys were edited in place, so cached curve data would still describe the old
                // times.
                curve->InvalidateCache();
            }
        }
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

// ---- Life cycle ----

bool AudioSource::IsActiveAndEnabled() const
{
    return GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive();
}

// A source without an object or transform counts as being at the origin.
Vector3f AudioSource::GetPosition() const
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return go->GetComponentTransform().GetPosition();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (IsActiveAndEnabled())
        AssignProps();
    // Only these modes restart the last position from the present one. After any other awake the
    // earlier position stays, so movement since then is still visible as a difference.
    if ((mode & (kDidLoadFromDisk | kInstantiateOrCreateFromCodeAwakeFromLoad | kActivateAwakeFromLoad)) != 0)
        m_LastPosition = GetPosition();
    Super::AwakeFromLoad(mode);
}

void AudioSource::AddToManager()
{
    // The start time 0 means no delay: StartScheduled sets a clock start only for a time other
    // than 0.
    if (m_PlayOnAwake && IsWorldPlaying() && AudioRunningForSource())
        Play(0.0);
}

void AudioSource::RemoveFromManager()
{
    Cleanup();
}

// Undoes what playing built up: sounds first, then the filters' units, the spatializer and finally
// the groups they hung in. Play and PlayOneShot create the groups again through CreateFMODGroups,
// so the source can be re-enabled afterwards.
void AudioSource::Cleanup()
{
    Stop(true);
    if (Orvane::GameObject* go = GetGameObjectPtr())
        for (int i = 0; i < go->GetComponentCount(); ++i)
            if (auto* filter = dynamic_object_cast<AudioFilter>(&go->GetComponentAtIndex(i)))
                filter->Cleanup();
    ReleaseSpatializer();
    if (m_DryGroup != nullptr)
        CHECK_FMOD_CALL(m_DryGroup->release());
    if (m_WetGroup != nullptr)
        CHECK_FMOD_CALL(m_WetGroup->release());
    // Null groups are what CreateFMODGroups, ApplyFilters and the data getters test for, so stale
    // pointers must not stay here.
    m_DryGroup = nullptr;
    m_WetGroup = nullptr;
}

void AudioSource::Update()
{
    // Mode 0 means not decided yet. The manager is asked once for a mode that fits the object, and
    // after that either Update or FixedUpdate does the work, but not both.
    if (m_UpdateMode == 0 && GetAudioManagerPtr() != nullptr && GetGameObjectPtr() != nullptr)
        m_UpdateMode = GetAudioManager().GetAutomaticUpdateMode(GetGameObject());
    if (m_UpdateMode == AudioManager::kUpdateEveryFrame && IsActiveAndEnabled())
        UpdateParameters();
}

void AudioSource::FixedUpdate()
{
    if (m_UpdateMode == 0 && GetAudioManagerPtr() != nullptr && GetGameObjectPtr() != nullptr)
        m_UpdateMode = GetAudioManager().GetAutomaticUpdateMode(GetGameObject());
    if (m_UpdateMode == AudioManager::kUpdateInFixedStep && IsActiveAndEnabled())
        UpdateParameters();
}

// ---- Channels ----

void AudioSource::UnbindFromChannelInstance(SoundChannelInstance* channel)
{
    if (channel != m_Channel.GetInstance())
    {
        m_OneShots.erase(std::remove_if(m_OneShots.begin(), m_OneShots.end(),
                                        [&](const SoundChannel& shot)
                                        { return shot.GetInstance() == channel || shot.IsNull(); }),
                         m_OneShots.end());
        return;
    }
    m_Channel = SoundChannel();
    // The scheduled times belonged to the ended channel. Left set, they would make
    // UpdatePauseState shift the delay of a later channel.
    m_HasScheduledStart = m_HasScheduledEnd = false;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnScheduleSource(this);
}

// Pushes the stored settings to the source's channels, mostly through the public setters so that
// their checks apply again. Play and PlayOneShot call it after the channel is attached, because a
// channel that is not yet attached would not be reached.
void AudioSource::AssignProps()
{
    if (!AudioRunningForSource())
        return;
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            CHECK_FMOD_CALL(channel.setPriority(m_Priority));
            CHECK_FMOD_CALL(channel.set3DDopplerLevel(m_DopplerLevel));
            CHECK_FMOD_CALL(channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance));
        });
    SetPitch(m_Pitch);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    UpdateParameters();
    SetVolume(m_Volume);
    SetLoop(m_Loop);
    SetMute(m_Mute);
    SetSpatialize(m_Spatialize);
}

// Creates whichever group is missing and then wires them up, so calling it before each play is
// cheap. The caller must have checked that audio is running, since the manager is used without a
// test.
void AudioSource::CreateFMODGroups()
{
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    if (m_DryGroup == nullptr && CHECK_FMOD_CALL(system->createChannelGroup("ASrcDryGroup", &m_DryGroup)) != FMOD_OK)
        m_DryGroup = nullptr;
    if (m_WetGroup == nullptr && CHECK_FMOD_CALL(system->createChannelGroup("ASrcWetGroup", &m_WetGroup)) != FMOD_OK)
        m_WetGroup = nullptr;
    // Comes after the dry group is made, because the spatializer's unit is inserted there at
    // creation.
    UpdateSpatializerPresence();
    ConfigureFMODGroups();
    UpdateParameters();
}

// Makes the spatializer's unit exist exactly when the flag asks for it, as far as audio and a
// selected plugin allow. It can be called again without effect once the two agree.
void AudioSource::UpdateSpatializerPresence()
{
    if (!m_Spatialize)
    {
        ReleaseSpatializer();
        return;
    }
    if (m_SpatializerDSP != nullptr || !AudioRunningForSource())
        return;
    AudioManager& manager = GetAudioManager();
    AudioEffectInternalDefinition* definition = manager.GetCurrentSpatializerDefinition();
    if (definition == nullptr)
    {
        SourceWarning("Failed to initialize spatializer. No plugin has been selected. Please check that the project "
                      "audio settings and the plugin importer settings have been set up correctly.",
                      GetInstanceID());
        return;
    }
    // CreateDSP also fills m_SpatializerData, the block through which SetVolume reads the spatial
    // blend.
    m_SpatializerDSP = definition->CreateDSP(manager.GetFMODSystem(), nullptr, nullptr, &m_SpatializerData);
    if (m_SpatializerDSP == nullptr)
    {
        m_SpatializerData = nullptr;
        return;
    }
    if (m_DryGroup != nullptr)
        CHECK_FMOD_CALL(m_DryGroup->addDSP(m_SpatializerDSP, nullptr));
}

void AudioSource::ReleaseSpatializer()
{
    // The block belongs to the instance: it goes with it.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP == nullptr)
        return;
    FMOD::DSP* dsp = m_SpatializerDSP;
    // The member is cleared before the release, so nothing can reach the unit through the source
    // afterwards. If audio is no longer running, the pointer is dropped without a call into FMOD.
    m_SpatializerDSP = nullptr;
    if (AudioRunningForSource())
        CHECK_FMOD_CALL(dsp->release());
}

void AudioSource::SetSpatialize(bool spatialize)
{
    m_Spatialize = spatialize;
    // Before the source's groups exist the instance is made with them, in the dry group.
    if ((m_SpatializerDSP != nullptr) == spatialize || !AudioRunningForSource() || m_DryGroup == nullptr)
        return;
    UpdateSpatializerPresence();
    // The new unit sits in the dry group, so the routing and the distance-dependent values are
    // refreshed right away rather than at the next update.
    ConfigureFMODGroups();
    UpdateParameters();
}

bool AudioSource::SetSpatializerFloat(int index, float value)
{
    return m_SpatializerDSP != nullptr && m_SpatializerDSP->setParameter(index, value) == FMOD_OK;
}

bool AudioSource::GetSpatializerFloat(int index, float* value) const
{
    return m_SpatializerDSP != nullptr && value != nullptr &&
           m_SpatializerDSP->getParameter(index, value, nullptr) == FMOD_OK;
}

// Builds the path dry group, wet group, target. With effects bypassed the dry group goes straight
// to the target, so the filters in the wet group are no longer on the path.
void AudioSource::ConfigureFMODGroups()
{
    if (m_DryGroup == nullptr || m_WetGroup == nullptr || !AudioRunningForSource())
        return;
    AudioManager& manager = GetAudioManager();
    // The target is the mixer group's channel group if there is one. Otherwise the manager offers
    // four groups, chosen by whether the listener's effects and the listener's volume apply. The
    // listener bypass therefore has no influence while a mixer group is in use.
    FMOD::ChannelGroup* target = nullptr;
    if (AudioMixerGroup* output = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = output->GetAudioMixer())
            target = mixer->GetFMODChannelGroup(output->GetGroupID());
    if (target == nullptr && m_BypassListenerEffects)
        target = m_IgnoreListenerVolume ? manager.GetChannelGroup_NoFX_IgnoreVolume()
                                        : manager.GetChannelGroup_NoFX_UseVolume();
    else if (target == nullptr)
        target =
            m_IgnoreListenerVolume ? manager.GetChannelGroup_FX_IgnoreVolume() : manager.GetChannelGroup_FX_UseVolume();
    if (target == nullptr)
        return;
    FMOD::ChannelGroup* parent = nullptr;
    if (!m_BypassEffects)
    {
        // Groups are attached only when the parent differs, so repeated calls do not rebuild the
        // mixing graph. FMOD gives a group a single parent, so addGroup also detaches it from the
        // old one.
        CHECK_FMOD_CALL(m_DryGroup->getParentGroup(&parent));
        if (parent != m_WetGroup)
            CHECK_FMOD_CALL(m_WetGroup->addGroup(m_DryGroup));
        CHECK_FMOD_CALL(m_WetGroup->getParentGroup(&parent));
        if (parent != target)
            CHECK_FMOD_CALL(target->addGroup(m_WetGroup));
    }
    else
    {
        CHECK_FMOD_CALL(m_DryGroup->getParentGroup(&parent));
        if (parent != target)
            CHECK_FMOD_CALL(target->addGroup(m_DryGroup));
    }
    // Routing alone does not stop the units, so the built-in filters, and script filters if
    // collected, are switched along with the bypass.
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(dsps);
    for (FMOD::DSP* dsp : dsps)
        CHECK_FMOD_CALL(dsp->setActive(!m_BypassEffects));
}

void AudioSource::SetOutputAudioMixerGroup(const PPtr<AudioMixerGroup>& group)
{
    // Compares instance IDs, so the check does not need the group object itself.
    if (group.GetInstanceID() == m_OutputAudioMixerGroup.GetInstanceID())
        return;
    m_OutputAudioMixerGroup = group;
    ConfigureFMODGroups();
}

void AudioSource::ResumeOutputMixer()
{
    if (AudioMixerGroup* output = m_OutputAudioMixerGroup)
        if (AudioMixer* mixer = output->GetAudioMixer())
            mixer->ResumeProcessing();
}

// Collects the units of the object's filters in component order. It is not a pure query: for
// script behaviours it can create the unit and set its bypass. Components without a unit are left
// out of the list, which may therefore be empty.
void AudioSource::GetFilterDSPs(std::vector<FMOD::DSP*>& dsps, bool scripts, bool listenerOwned)
{
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        Orvane::Component& component = go->GetComponentAtIndex(i);
        FMOD::DSP* dsp = nullptr;
        if (auto* filter = dynamic_object_cast<AudioFilter>(&component))
            dsp = filter->GetDSP();
        else if (auto* behaviour = dynamic_object_cast<MonoBehaviour>(&component); behaviour != nullptr && scripts)
        {
            dsp = behaviour->GetOrCreateDSP();
            // The user data of a script unit points to its AudioCustomFilter; a unit without it is
            // passed on without the listener check.
            void* userData = nullptr;
            if (dsp != nullptr && dsp->getUserData(&userData) == FMOD_OK && userData != nullptr)
            {
                // A filter the listener already hangs stays there; any other made here runs from
                // now on while its behaviour is updated.
                if (static_cast<AudioCustomFilter*>(userData)->m_Listener != nullptr)
                {
                    if (!listenerOwned)
                        dsp = nullptr;
                }
                else
                    behaviour->SetByPassOnDSP(!behaviour->IsAddedToManager());
            }
        }
        if (dsp != nullptr)
            dsps.push_back(dsp);
    }
}

// Hangs the object's filters in the wet group. It runs on each start because Stop takes the
// built-in filters out once the source falls silent.
void AudioSource::ApplyFilters()
{
    if (m_WetGroup == nullptr)
        return;
    std::vector<FMOD::DSP*> dsps;
    GetFilterDSPs(dsps, true);
    // The first filter on the object is nearest the channels: add in reverse, each at the head.
    for (auto it = dsps.rbegin(); it != dsps.rend(); ++it)
    {
        // The filter played in place of a clip is the source itself, not an effect on it.
        if (*it == m_PlayingDSP)
            continue;
        // Taking the unit out first means it is moved, not linked a second time, when it already
        // hangs in a group.
        CHECK_FMOD_CALL((*it)->remove());
        CHECK_FMOD_CALL(m_WetGroup->addDSP(*it, nullptr));
        CHECK_FMOD_CALL((*it)->setActive(!m_BypassEffects));
    }
}

// ---- Playback ----

void AudioSource::PrepareForPlay()
{
    CreateFMODGroups();
    ResumeOutputMixer();
    AudioClip* clip = GetAudioClip();
    if (clip != nullptr && clip->GetLoadState() == SoundHandleAPI::kNone)
        clip->LoadAudioData();
}

// Starts or resumes the main sound. A paused channel continues, a running one is stopped and
// replaced, and without a clip the object's first filter is played as the source. A new sound is
// only handed to the manager's schedule; StartScheduled later registers the source and lets the
// channel run.
void AudioSource::Play(double time)
{
    if (!AudioRunningForSource())
        return;
    if (!IsActiveAndEnabled())
    {
        SourceWarning("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    PrepareForPlay();
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
    {
        // The groups may have been released and made again since the channel started, so a
        // surviving channel is routed anew.
        CHECK_FMOD_CALL(instance->setChannelGroup(m_DryGroup));
        if (instance->IsPaused())
        {
            // A paused play resumes where it was.
            AssignProps();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        // One-shots keep sounding: only the main channel is replaced.
        Stop(false);
    }
    AudioClip* clip = GetAudioClip();
    SoundChannelInstance* instance = nullptr;
    if (clip == nullptr)
    {
        instance = PlayScriptFilter();
        if (instance == nullptr)
            return;
    }
    else
    {
        // Kept in m_Channel at once, because AssignProps and the position call below work on the
        // attached channel.
        m_Channel = clip->AllocateChannel(true, 0);
        instance = m_Channel.GetInstance();
        if (instance == nullptr)
            return;
        clip->IncrementPlayCount();
        instance->SetOwner(this);
    }
    CHECK_FMOD_CALL(instance->setChannelGroup(m_DryGroup));
    // Has to come after the Stop above, which may have removed the filters from the graph, and
    // after PlayScriptFilter, which sets the unit to be skipped.
    ApplyFilters();
    AssignProps();
    m_Paused = false;
    // A position set while nothing played takes effect here, since the position setters store it
    // even without a channel.
    CHECK_FMOD_CALL(instance->SetPositionPCM(m_SamplePosition));
    GetAudioManager().ScheduleSource(this, time);
}

// Plays a script filter as if it were a clip, and returns the new channel or null. Null is also
// the quiet result when the object has no filter at all.
SoundChannelInstance* AudioSource::PlayScriptFilter()
{
    std::vector<FMOD::DSP*> dsps;
    // Units held by the listener are asked for as well, so that this conflict can be reported
    // below instead of looking like a missing filter.
    GetFilterDSPs(dsps, true, true);
    if (dsps.empty())
        return nullptr;
    // Only the first filter in component order is considered. If that is a built-in one, it has no
    // custom filter as user data and the warning follows.
    FMOD::DSP* dsp = dsps.front();
    void* userData = nullptr;
    CHECK_FMOD_CALL(dsp->getUserData(&userData));
    auto* filter = static_cast<AudioCustomFilter*>(userData);
    if (filter == nullptr)
    {
        SourceWarning(Format("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                             "audiosource (%s).",
                             GetGameObject().GetName())
                          .c_str(),
                      GetInstanceID());
        return nullptr;
    }
    if (filter->m_Listener != nullptr)
    {
        SourceWarning("GameObject has both an AudioSource and an AudioListener attached. While built-in filters like "
                      "lowpass are instantiated separately, the custom script DSP filter components may only be used "
                      "by either the AudioSource or AudioListener at a time. In this case it was attached to the "
                      "AudioListener first, so it remains connected to this.",
                      GetInstanceID());
        return nullptr;
    }
    // Both directions are recorded: the filter knows its source, and m_PlayingDSP lets
    // ApplyFilters skip the unit and Stop find it again.
    filter->m_PlayingSource = this;
    m_PlayingDSP = dsp;
    // The unit may still hang in the wet group from an earlier ApplyFilters; it must leave there
    // before it becomes the input of a channel.
    CHECK_FMOD_CALL(dsp->remove());
    FMOD::System* system = GetAudioManager().GetFMODSystem();
    FMOD::Channel* kitChannel = nullptr;
    // Started paused, so that routing, volume and any delay are in place before the first sample
    // is heard.
    const FMOD_RESULT result = system->playDSP(FMOD_CHANNEL_FREE, dsp, true, &kitChannel);
    if (result != FMOD_OK)
    {
        if (result == FMOD_ERR_CHANNEL_ALLOC)
            SourceWarning("Ran out of virtual channels. Sound will not be played.", GetInstanceID());
        else
            DebugStringToFile(Format("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)).c_str(), 0,
                              "", __LINE__, kLogModeScriptError, GetInstanceID());
        return nullptr;
    }
    // The 3D mode lets the distance settings apply to generated sound as they do to a clip.
    CHECK_FMOD_CALL(kitChannel->setMode(FMOD_SOFTWARE | FMOD_3D | FMOD_LOOP_NORMAL));
    int rate = 0;
    CHECK_FMOD_CALL(system->getSoftwareFormat(&rate, nullptr, nullptr));
    // Running at the mixer's own rate means the script's samples are not resampled at a pitch of
    // 1.
    CHECK_FMOD_CALL(kitChannel->setFrequency(static_cast<float>(rate)));
    auto* instance = ORVANE_NEW(SoundChannelInstance, kMemAudio)(SoundHandle(), true);
    m_Channel = SoundChannel(instance);
    instance->SetFMODChannel(kitChannel);
    instance->SetOwner(this);
    return instance;
}

// Second half of Play, with the start already converted to a DSP clock tick. The order matters:
// the delay is set before UpdatePauseState releases the channel, or the sound could begin ahead of
// its tick.
void AudioSource::StartScheduled(double time, uint64_t tick)
{
    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance != nullptr && time != 0.0)
    {
        // FMOD takes the 64-bit tick as two 32-bit halves, high part first.
        CHECK_FMOD_CALL(instance->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<unsigned int>(tick >> 32),
                                           static_cast<unsigned int>(tick)));
        m_HasScheduledStart = true;
    }
    GetAudioManager().AddAudioSource(this);
    UpdateParameters();
    UpdatePauseState();
}

// Plays a clip on a channel of its own beside the main sound. The channel has its own volume scale
// and does not loop, but shares the source's groups, filters and remaining settings.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    if (!AudioRunningForSource())
        return;
    if (!IsActiveAndEnabled())
    {
        SourceWarning("Can not play a disabled audio source", GetInstanceID());
        return;
    }
    if (!std::isfinite(volumeScale))
    {
        SourceWarning("A one-shot volume scale that is not finite was ignored", GetInstanceID());
        // The sound still plays, at its unscaled volume, instead of being dropped.
        volumeScale = 1.0f;
    }
    CreateFMODGroups();
    ResumeOutputMixer();
    if (clip.GetLoadState() == SoundHandleAPI::kNone)
        clip.LoadAudioData();
    SoundChannel channel = clip.AllocateChannel(true, 0);
    SoundChannelInstance* instance = channel.GetInstance();
    if (instance == nullptr)
        return;
    clip.IncrementPlayCount();
    // Marked as a one-shot before its volume is computed, so that the scale can take part in it.
    instance->SetOneShot(true);
    instance->SetOneShotVolume(volumeScale);
    instance->UpdateVolume();
    CHECK_FMOD_CALL(instance->SetLoop(false));
    instance->SetOwner(this);
    ApplyFilters();
    if (m_DryGroup != nullptr)
        CHECK_FMOD_CALL(instance->setChannelGroup(m_DryGroup));
    const Vector3f position = GetPosition();
    const FMOD_VECTOR kitPosition = {position.x, position.y, position.z};
    // The position is given at once, because the source's regular updates may only come later.
    CHECK_FMOD_CALL(instance->set3DAttributes(&kitPosition, nullptr));
    // Must precede AssignProps, which reaches one-shots through this list.
    m_OneShots.push_back(channel);
    AssignProps();
    UpdateParameters(channel);
    GetAudioManager().AddAudioSource(this);
    // There is one pause flag for the whole source, so a one-shot also resumes a main sound that
    // Pause had halted.
    m_Paused = false;
    UpdatePauseState();
}

// Ends the main sound and, if asked, the one-shots. The source leaves the manager's list and the
// filters leave the graph only when no one-shot remains, so Stop(false) does not cut the effects
// off sounds that continue.
void AudioSource::Stop(bool stopOneShots)
{
    m_HasScheduledStart = m_HasScheduledEnd = false;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnScheduleSource(this);
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
    {
        // The handle and the owner are cleared before the instance stops, so that its ending does
        // not come back to this source as an unbind.
        m_Channel = SoundChannel();
        instance->SetOwner(nullptr);
        instance->Stop();
    }
    if (stopOneShots)
    {
        // Works on a copy because stopping a one-shot can call UnbindFromChannelInstance, which
        // erases from m_OneShots during the loop.
        std::vector<SoundChannel> shots = m_OneShots;
        for (SoundChannel& shot : shots)
            if (SoundChannelInstance* instance = shot.GetInstance())
                instance->Stop();
        // Channels still waiting for the kit unbind on the spot; the others when the kit ends them.
    }
    if (m_PlayingDSP != nullptr)
    {
        CHECK_FMOD_CALL(m_PlayingDSP->remove());
        void* userData = nullptr;
        if (m_PlayingDSP->getUserData(&userData) == FMOD_OK && userData != nullptr)
        {
            auto* filter = static_cast<AudioCustomFilter*>(userData);
            // The filter may meanwhile belong to another source; only this source's own claim is
            // withdrawn.
            if (filter->m_PlayingSource == this)
                filter->m_PlayingSource = nullptr;
        }
        m_PlayingDSP = nullptr;
    }
    m_OneShots.erase(
        std::remove_if(m_OneShots.begin(), m_OneShots.end(), [](const SoundChannel& shot) { return shot.IsNull(); }),
        m_OneShots.end());
    // One-shots stopped just now may still be in the list until FMOD ends them, and the clean-up
    // then waits with them.
    if (m_OneShots.empty())
    {
        std::vector<FMOD::DSP*> dsps;
        Orvane::GameObject* go = GetGameObjectPtr();
        if (go != nullptr)
            for (int i = 0; i < go->GetComponentCount(); ++i)
                if (auto* filter = dynamic_object_cast<AudioFilter>(&go->GetComponentAtIndex(i)))
                    if (FMOD::DSP* dsp = filter->GetDSPIfCreated())
                        CHECK_FMOD_CALL(dsp->remove());
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(this);
    }
}

// Sets the source's own pause, which is separate from the listener's. UnPause clears only this
// one, so a source halted by the listener stays silent until that pause ends too.
void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UnPause()
{
    m_Paused = false;
    UpdatePauseState();
}

// Combines the two reasons for a pause and pushes the result to the channels. It also measures how
// long the listener's pause lasted, so that scheduled times can be moved by that length.
void AudioSource::UpdatePauseState()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    const bool shouldPause = manager->ShouldSourcePause(m_IgnoreListenerPause);
    // A pause may begin at clock 0: whether one runs is its own flag.
    if (shouldPause && !m_PausedByListener)
    {
        m_PauseStartDSPClock = manager->GetRealDSPTime();
        m_PausedByListener = true;
    }
    else if (!shouldPause && m_PausedByListener)
    {
        // A pause from tick 1000 to tick 5000 moves the scheduled start and end by 4000. Without
        // this the clock would have run past them during the pause.
        if (m_HasScheduledStart || m_HasScheduledEnd)
            CorrectScheduledTimeAfterUnpause(manager->GetRealDSPTime() - m_PauseStartDSPClock);
        m_PauseStartDSPClock = 0;
        m_PausedByListener = false;
    }
    const bool paused = shouldPause || m_Paused;
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            // The wanted state is stored on the channel first; the second call then applies it.
            channel.SetPaused(paused);
            channel.UpdatePauseState();
        });
}

void AudioSource::CorrectScheduledTimeAfterUnpause(uint64_t ticks)
{
    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance == nullptr)
        return;
    auto move = [&](FMOD_DELAYTYPE type)
    {
        unsigned int high = 0, low = 0;
        if (CHECK_FMOD_CALL(instance->getDelay(type, &high, &low)) != FMOD_OK)
            return;
        // The halves are joined before adding so that a carry is kept: high 0 and low 4294967290
        // plus 10 ticks gives high 1 and low 4.
        const uint64_t moved = ((static_cast<uint64_t>(high) << 32) | low) + ticks;
        CHECK_FMOD_CALL(
            instance->setDelay(type, static_cast<unsigned int>(moved >> 32), static_cast<unsigned int>(moved)));
    };
    // Only times that were really set are moved; an unset delay would otherwise turn into a real
    // one.
    if (m_HasScheduledStart)
        move(FMOD_DELAYTYPE_DSPCLOCK_START);
    if (m_HasScheduledEnd)
        move(FMOD_DELAYTYPE_DSPCLOCK_END);
}

// Converts seconds into a tick of the DSP clock and sets it as the channel's start or end. It
// needs an existing channel, so a call before Play has no effect.
void AudioSource::SetScheduledDelay(FMOD_DELAYTYPE type, double time)
{
    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance == nullptr || !AudioRunningForSource())
        return;
    if (!std::isfinite(time))
    {
        SourceWarning("A scheduled time that is not finite was ignored", GetInstanceID());
        return;
    }
    int rate = 0;
    CHECK_FMOD_CALL(GetAudioManager().GetFMODSystem()->getSoftwareFormat(&rate, nullptr, nullptr));
    // At 48000 Hz a time of 2.5 seconds becomes 120000 samples, to which the clock offset is
    // added. A negative time counts as 0.
    const double samples = std::max(0.0, static_cast<double>(rate) * time);
    // The cap of 1.8e19 lies just below 2 to the power of 64, since converting a larger double to
    // a 64-bit integer is undefined.
    const uint64_t tick = static_cast<uint64_t>(std::min(samples, 1.8e19)) + GetAudioManager().GetDSPClockOffset();
    if (type == FMOD_DELAYTYPE_DSPCLOCK_START)
        m_HasScheduledStart = true;
    else
        m_HasScheduledEnd = true;
    CHECK_FMOD_CALL(instance->setDelay(type, static_cast<unsigned int>(tick >> 32), static_cast<unsigned int>(tick)));
}

void AudioSource::SetScheduledStartTime(double time)
{
    SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_START, time);
}

void AudioSource::SetScheduledEndTime(double time)
{
    SetScheduledDelay(FMOD_DELAYTYPE_DSPCLOCK_END, time);
}

// A source that waits in the schedule or has one-shots counts as playing, unless it is paused by
// its own flag. A pause by the listener does not change that, as m_Paused stays false then.
bool AudioSource::IsPlaying() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (manager != nullptr && manager->IsSourceScheduled(this) && !m_Paused)
        return true;
    if (!m_OneShots.empty() && !m_Paused)
        return true;
    SoundChannelInstance* instance = m_Channel.GetInstance();
    if (instance == nullptr)
        return false;
    bool playing = false;
    if (instance->isPlaying(&playing) != FMOD_OK)
        return false;
    if (!m_Paused)
        return true;
    return playing && !instance->IsPaused();
}

// ---- Positions ----

float AudioSource::GetSecPosition() const
{
    AudioClip* clip = GetAudioClip();
    // Without a clip, as with a script filter, there is no sample rate to divide by and the answer
    // is 0.
    if (clip == nullptr || clip->GetFrequency() <= 0)
        return 0.0f;
    return static_cast<float>(GetSamplePosition()) / static_cast<float>(clip->GetFrequency());
}

void AudioSource::SetSecPosition(float seconds)
{
    AudioClip* clip = GetAudioClip();
    unsigned int position = 0;
    if (clip != nullptr)
    {
        const float samples = static_cast<float>(clip->GetFrequency()) * seconds;
        // Times that are negative, not a number or beyond 32 bits start from 0, since casting them
        // would be undefined. At 44100 Hz, 2 seconds becomes sample 88200.
        position = samples > 0.0f && samples < 4294967296.0f ? static_cast<unsigned int>(samples) : 0u;
        if (SoundChannelInstance* instance = m_Channel.GetInstance())
            CHECK_FMOD_CALL(instance->SetPositionPCM(position));
    }
    // Also stored for the next Play, which seeks to it. Without a clip the stored position becomes
    // 0.
    m_SamplePosition = position;
}

unsigned int AudioSource::GetSamplePosition() const
{
    // The stored start position is the answer while no channel exists.
    unsigned int position = m_SamplePosition;
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        instance->GetPositionPCM(&position);
    return position;
}

void AudioSource::SetSamplePosition(unsigned int position)
{
    if (SoundChannelInstance* instance = m_Channel.GetInstance())
        CHECK_FMOD_CALL(instance->SetPositionPCM(position));
    m_SamplePosition = position;
}

// Reads the samples mixed in the dry group, before the filters in the wet group. The buffer is
// filled with silence when no group exists or the read fails, so the caller does not see old
// contents.
void AudioSource::GetOutputData(float* samples, int numSamples, int channelOffset)
{
    if (samples == nullptr || numSamples <= 0)
        return;
    if (m_DryGroup == nullptr ||
        CHECK_FMOD_CALL(m_DryGroup->getWaveData(samples, numSamples, channelOffset)) != FMOD_OK)
        std::fill(samples, samples + numSamples, 0.0f);
}

void AudioSource::GetSpectrumData(float* samples, int numSamples, int channelOffset, FMOD_DSP_FFT_WINDOW window)
{
    if (samples == nullptr || numSamples <= 0)
        return;
    if (m_DryGroup == nullptr ||
        CHECK_FMOD_CALL(m_DryGroup->getSpectrum(samples, numSamples, channelOffset, window)) != FMOD_OK)
        std::fill(samples, samples + numSamples, 0.0f);
}

// ---- Setters ----

void AudioSource::SetVolume(float volume)
{
    if (!std::isfinite(volume))
    {
        SourceWarning("Attempt to set volume to a value that is not finite in AudioSource::SetVolume ignored!",
                      GetInstanceID());
        return;
    }
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    // A spatializer pans but does not attenuate: the distance factor is ours, blended as 3D.
    float sent = m_Volume;
    // With volume 0.8, a distance factor of 0.25 and a blend of 0.5, the result is 0.8 * (1 - 0.75
    // * 0.5) = 0.5. A blend of 0 leaves the volume unchanged and a blend of 1 applies the full
    // factor.
    if (m_SpatializerData != nullptr)
        sent = m_Volume * (1.0f + (CalculateDistanceAttenuation() - 1.0f) * m_SpatializerData->spatialBlend);
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            channel.SetSourceVolume(sent);
            // An ended channel the kit has not freed yet refuses settings: it keeps the value only.
            bool playing = false;
            if (channel.isPlaying(&playing) == FMOD_OK && playing)
                channel.UpdateVolume();
        });
}

// Refused values leave the previous pitch in place. The limit of 3 in either direction belongs to
// CheckConsistency; here only movie clips are limited.
void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch))
    {
        SourceWarning("Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    if (std::isnan(pitch))
    {
        SourceWarning("Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!", GetInstanceID());
        return;
    }
    AudioClip* clip = GetAudioClip();
    // Playing backwards needs samples that can be read in any order, which holds for PCM data or a
    // clip decompressed at load.
    if (clip != nullptr && pitch < 0.0f && clip->GetCompressionFormat() != SampleClip::kPCM &&
        clip->m_LoadType != AudioClip::kDecompressOnLoad)
    {
        SourceWarning("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                      "supported for AudioClips which are stored in an uncompressed format or will be decompressed at "
                      "load time.",
                      GetInstanceID());
        return;
    }
    // A movie's sound follows the movie: it cannot run backwards or far ahead.
    if (clip != nullptr && clip->GetMovie() != nullptr)
        pitch = std::clamp(pitch, 0.0f, 3.0f);
    m_Pitch = pitch;
    ForEachChannel(
        [&](SoundChannelInstance& channel, bool)
        {
            // Stored on the channel first, then applied by UpdatePitch, which works from the
            // stored value.
            channel.SetPitch(m_Pitch);
            channel.UpdatePitch();
        });
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    // A one-shot never loops.
    ForEachChannel([&](SoundChannelInstance& channel, bool oneShot)
                   { CHECK_FMOD_CALL(channel.SetLoop(oneShot ? false : loop)); });
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ForEachChannel([&](SoundChannelInstance& channel, bool) { CHECK_FMOD_CALL(channel.setMute(mute)); });
}

void AudioSource::SetPriority(int priority)
{
    // In FMOD 0 is the most important priority and 256 the least, so high numbers lose their voice
    // first.
    m_Priority = std::clamp(priority, 0, 256);
    ForEachChannel([&](SoundChannelInstance& channel, bool) { CHECK_FMOD_CALL(channel.setPriority(m_Priority)); });
}

void AudioSource::SetDopplerLevel(float level)
{
    if (!std::isfinite(level))
        return;
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
    ForEachChannel([&](SoundChannelInstance& channel, bool)
                   { CHECK_FMOD_CALL(channel.set3DDopplerLevel(m_DopplerLevel)); });
}

void AudioSource::SetMinDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    // Both distances go to FMOD in one call, so the unchanged maximum is sent along.
    m_MinDistance = std::max(distance, 0.0f);
    ForEachChannel([&](SoundChannelInstance& channel, bool)
                   { CHECK_FMOD_CALL(channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance)); });
}

void AudioSource::SetMaxDistance(float distance)
{
    if (!std::isfinite(distance))
        return;
    // Limited by the current minimum, so when both are to grow, the order of the two setters does
    // not matter, but a maximum below the minimum is raised to it.
    m_MaxDistance = std::max(distance, m_MinDistance);
    ForEachChannel([&](SoundChannelInstance& channel, bool)
                   { CHECK_FMOD_CALL(channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance)); });
}

void AudioSource::SetStereoPan(float pan)
{
    if (!std::isfinite(pan))
        return;
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
    // The pan is not sent by itself; UpdateParameters takes it up together with the
    // distance-dependent values.
    UpdateParameters();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    m_BypassEffects = bypass;
    // Takes effect on sounds already playing, since whole groups are rerouted and not single
    // channels.
    ConfigureFMODGroups();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    m_BypassListenerEffects = bypass;
    ConfigureFMODGroups();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    ConfigureFMODGroups();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (m_IgnoreListenerVolume == ignore)
        return;
    m_IgnoreListenerVolume = ignore;
    ConfigureFMODGroups();
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    if (m_IgnoreListenerPause == ignore)
        return;
    m_IgnoreListenerPause = ignore;
    // Changing the flag during a listener pause may begin or end this source's pause at once,
    // including the shift of scheduled times.
    UpdatePauseState();
}

AudioClip* AudioSource::GetAudioClip() const
{
    return m_AudioClip;
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    const int id = clip != nullptr ? clip->GetInstanceID() : 0;
    // Setting the same clip again does not interrupt it. A different clip, or null, stops the main
    // sound and the one-shots before the change.
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip = clip;
}

void AudioSource::SetSpatialBlendMix(float blend)
{
    if (!std::isfinite(blend))
        return;
    // Replaces the whole blend curve, including one with several keys, by a constant: 0 is plain
    // 2D and 1 fully 3D. Only the curve changes here; no channel is touched.
    SetSingleKey(m_PanLevelCustomCurve, std::clamp(blend, 0.0f, 1.0f));
}
