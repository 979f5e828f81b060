// What an audio source computes from the listener distance and its own motion: the volume
// attenuation the kit asks for through its rolloff callback, the 3D position and velocity, the
// spatial blend, spread and stereo pan, the reverb send and the cutoff of a low-pass filter on
// the same object.
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioNativeEffects.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/AudioKitCall.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// A low-pass level of 0 sets the cutoff to 22000 Hz and a level of 1 to 22000 - 21990 = 10 Hz, the
// two ends of the range that UpdateLowpassFilter interpolates over.
constexpr float kLowPassMaxCutoff = 22000.0f;
constexpr float kLowPassCutoffSpan = 21990.0f;
} // namespace

// ---- Distance attenuation ----

float AudioSource::ListenerDistance() const
{
    AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    // With no manager or no listener the distance is 0, so every curve is read at its start.
    if (listener == nullptr)
        return 0.0f;
    return Magnitude(GetPosition() - listener->GetPosition());
}

// The result starts at 1, so an unknown mode, or one whose distances give nothing to divide by,
// plays at full volume. The cases may leave values outside 0..1, which the clamp at the end
// corrects.
float AudioSource::EvaluateAttenuationCurve(float distance) const
{
    const float minDistance = m_MinDistance;
    const float maxDistance = m_MaxDistance;
    float result = 1.0f;
    switch (m_RolloffMode)
    {
    case kRolloffLogarithmic:
    {
        AudioManager* manager = GetAudioManagerPtr();
        const float scale = manager != nullptr ? manager->GetSettings().rolloffScale : 1.0f;
        // The scale stretches only the part of the distance beyond the minimum. With a minimum of
        // 1 and a scale of 2, a distance of 3 counts as 1 + 2 * 2 = 5, and the volume is 1/5
        // instead of 1/3.
        if (scale != 1.0f && distance > minDistance)
            distance = minDistance + scale * (distance - minDistance);
        // The floor avoids a division by zero when the listener sits on the source. Nearer than
        // the minimum the ratio exceeds 1 and is clamped to full volume.
        result = minDistance / std::max(distance, 0.000001f);
        break;
    }
    case kRolloffLinear:
        // With distances 1 and 5, a listener at 2 hears (5 - 2) / (5 - 1) = 0.75. Beyond the
        // maximum the quotient is negative and is clamped to silence.
        if (maxDistance - minDistance > 0.0f)
            result = (maxDistance - distance) / (maxDistance - minDistance);
        break;
    case kRolloffCustom:
        // The custom curve is read by the fraction of the maximum distance, the 0..1 time base
        // SetCustomCurve normalises to.
        if (maxDistance > 0.0f)
            result = const_cast<AnimationCurve&>(m_RolloffCustomCurve).Evaluate(distance / maxDistance);
        break;
    default:
        break;
    }
    // A NaN from stored curves or distances is heard as full volume, never passed on.
    if (!(result == result))
        return 1.0f;
    // The NaN test has to come before this clamp: comparisons with NaN are false, so std::clamp
    // would return it unchanged.
    return std::clamp(result, 0.0f, 1.0f);
}

// The source's own curve is evaluated first and stays the answer unless a spatializer plug-in with
// an attenuation callback supplies another. The plug-in receives both the distance and the
// source's own value, so it can adjust that value or ignore it.
float AudioSource::CalculateDistanceAttenuation() const
{
    const float distance = ListenerDistance();
    float attenuation = EvaluateAttenuationCurve(distance);
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr ||
        m_SpatializerData->distanceAttenuationCallback == nullptr)
        return attenuation;
    void* state = nullptr;
    if (m_SpatializerDSP->getUserData(&state) != FMOD_OK || state == nullptr)
        return attenuation;
    // Starting from the source's own value means that a callback which reports success without
    // writing anything changes nothing. A non-zero return discards whatever it wrote.
    float replaced = attenuation;
    if (m_SpatializerData->distanceAttenuationCallback(static_cast<OrvaneAudioEffectState*>(state), distance,
                                                       attenuation, &replaced) == 0)
        // A plug-in's value is outside data: only a finite one within 0..1 is heard.
        attenuation = std::isfinite(replaced) ? std::clamp(replaced, 0.0f, 1.0f) : attenuation;
    return attenuation;
}

// The kit hands over only its channel, so the source is found through the channel's user data, its
// channel instance and that instance's owner. A break anywhere in that chain answers 1, which
// leaves the sound unattenuated. The kit's own distance argument is ignored, because
// CalculateDistanceAttenuation measures the distance itself.
float AudioSource::rolloffCallback(FMOD::Channel* channel, float)
{
    if (channel == nullptr)
        return 1.0f;
    void* userData = nullptr;
    if (channel->getUserData(&userData) != FMOD_OK || userData == nullptr)
        return 1.0f;
    // Only the engine's own tagged record names a channel instance.
    SoundChannelInstance* instance = static_cast<SoundUserDataGeneric*>(userData)->Get<SoundChannelInstance>();
    if (instance == nullptr)
        return 1.0f;
    // The owner may be null or something other than an audio source. The cast yields null in both
    // cases.
    auto* source = dynamic_cast<AudioSource*>(instance->GetOwner());
    if (source == nullptr)
        return 1.0f;
    return source->CalculateDistanceAttenuation();
}

// Each channel's cone orientation is read and written back unchanged: the set call is what counts,
// not the vector. SetCustomRolloffCurve calls this after it has stored a new curve.
void AudioSource::ForceRolloffCurveEvaluation()
{
    ForEachChannel(
        [](SoundChannelInstance& channel, bool)
        {
            FMOD_VECTOR orientation = {0, 0, 0};
            if (channel.get3DConeOrientation(&orientation) == FMOD_OK)
                CHECK_FMOD_CALL(channel.set3DConeOrientation(&orientation));
        });
}

// ---- Curves ----

float AudioSource::EvaluateCurve(const AnimationCurve& curve, float distance) const
{
    if (curve.GetKeyCount() == 0)
        return 0.0f;
    // A single key is a constant at any distance. Without a positive maximum distance there is no
    // fraction to evaluate, so the first key stands for the whole curve.
    if (m_MaxDistance <= 0.0f || curve.GetKeyCount() == 1)
        return curve.GetKey(0).value;
    return const_cast<AnimationCurve&>(curve).Evaluate(distance / m_MaxDistance);
}

// Key times are divided by the last key's time, so the curve ends at 1 whatever unit the caller
// used: keys at 0, 10 and 40 become 0, 0.25 and 1. The readers divide the distance by the maximum
// distance, which places the last key exactly there.
void AudioSource::SetCustomCurve(AnimationCurve& target, const AnimationCurve& curve)
{
    target = curve;
    const int count = target.GetKeyCount();
    const float end = count > 0 ? target.GetRange().second : 0.0f;
    // A curve ending at 0 (or at no finite time) has nothing to stretch.
    if (end > 0.0f && std::isfinite(end))
    {
        for (AnimationCurve::Keyframe& key : target.GetKeys())
            key.time /= end;
    }
    target.StripInvalidKeys();
    // The keys were changed in place through GetKeys, so anything cached from the earlier ones
    // must be dropped before the next evaluation.
    target.InvalidateCache();
}

void AudioSource::SetCustomRolloffCurve(const AnimationCurve& curve)
{
    // The comparison is with the stored, normalised curve. A curve ending at 40 therefore never
    // equals its own stored form and is simply stored again with the same result.
    if (curve == m_RolloffCustomCurve)
        return;
    SetCustomCurve(m_RolloffCustomCurve, curve);
    ForceRolloffCurveEvaluation();
}

void AudioSource::SetCustomSpatialBlendCurve(const AnimationCurve& curve)
{
    // Nothing is sent to the kit here: Update3DPanParameters reads the blend curve at each channel
    // update. The spread and reverb curves below work the same way.
    if (curve != m_PanLevelCustomCurve)
        SetCustomCurve(m_PanLevelCustomCurve, curve);
}

void AudioSource::SetCustomSpreadCurve(const AnimationCurve& curve)
{
    if (curve != m_SpreadCustomCurve)
        SetCustomCurve(m_SpreadCustomCurve, curve);
}

void AudioSource::SetCustomReverbZoneMixCurve(const AnimationCurve& curve)
{
    if (curve != m_ReverbZoneMixCustomCurve)
        SetCustomCurve(m_ReverbZoneMixCustomCurve, curve);
}

// An inverse-distance gain is sampled into keys that replace the custom rolloff curve. The
// source's volume and the two volume limits are baked into the key values.
void AudioSource::CreateOpenALRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    auto gain = [&](float x)
    {
        // The reference distance is 1. With a factor of 1, a distance of 4 gives 1 / (1 + 3) =
        // 0.25. With a factor of 2, a distance of 0 gives a denominator of -1, and the gain falls
        // back to 1 instead of turning negative.
        const float denominator = 1.0f + rolloffFactor * (x - 1.0f);
        float value = m_Volume * (denominator > 0.0f ? 1.0f / denominator : 1.0f);
        value = std::min(value, maxVolume);
        // The minimum is applied last, so it wins if the two limits cross.
        value = std::max(value, minVolume);
        return value;
    };
    dynamic_array<AnimationCurve::Keyframe> keys;
    auto add = [&](float time, float value, float in, float out)
    {
        AnimationCurve::Keyframe key(time, value);
        key.inSlope = in;
        key.outSlope = out;
        keys.push_back(key);
    };
    add(0.0f, gain(0.0f), 0.0f, 0.0f);
    // Old data is outside data: a NaN or huge MaxDistance must not make this loop endless.
    const float maxDistance = std::isfinite(m_MaxDistance) ? std::min(m_MaxDistance, 1.0e7f) : 500.0f;
    // Doubling the step puts most keys near the source, where the gain changes fastest. A maximum
    // of 500 gives 13 keys from 0.1 to 409.6, besides the two end keys.
    for (float x = 0.1f; x < maxDistance; x *= 2.0f)
    {
        const float h = x / 10.0f;
        // The slopes are differences taken separately on each side, a tenth of the distance wide,
        // so a key near the point where a volume limit sets in can have different slopes before
        // and after it.
        add(x, gain(x), (gain(x) - gain(x - h)) / h, (gain(x + h) - gain(x)) / h);
    }
    add(maxDistance, gain(maxDistance), 0.0f, 0.0f);
    m_RolloffCustomCurve.Assign(keys.begin(), keys.end());
    m_RolloffCustomCurve.InvalidateCache();
}

// ---- Per-channel update ----

Vector3f AudioSource::ComputeVelocity(const Vector3f& position) const
{
    const TimeManager* time = GetTimeManagerPtr();
    const float invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
    return (position - m_LastPosition) * invDeltaTime;
}

void AudioSource::UpdateParameters()
{
    if (!AudioRunningForSource())
        return;
    const Vector3f position = GetPosition();
    // One velocity for every channel of the pass.
    const Vector3f velocity = ComputeVelocity(position);
    // The loop runs over a copy, so a change to the list of one-shots during the updates cannot
    // invalidate the iteration.
    std::vector<SoundChannel> shots = m_OneShots;
    for (SoundChannel& shot : shots)
        UpdateChannelParameters(shot, position, velocity);
    UpdateChannelParameters(m_Channel, position, velocity);
    // Stored only after the velocity is computed; the other way round, the difference would always
    // be zero.
    m_LastPosition = position;
    SetVolume(m_Volume);
}

void AudioSource::UpdateParameters(SoundChannel& channel)
{
    if (!AudioRunningForSource())
        return;
    const Vector3f position = GetPosition();
    UpdateChannelParameters(channel, position, ComputeVelocity(position));
    // Both overloads share this position, so a velocity is measured from whichever of them ran
    // last.
    m_LastPosition = position;
    SetVolume(m_Volume);
}

bool AudioSource::AudioRunningForSource() const
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && !manager->IsAudioDisabled() && manager->GetFMODSystem() != nullptr;
}

void AudioSource::UpdateChannelParameters(SoundChannel& channel, const Vector3f& position, const Vector3f& velocity)
{
    SoundChannelInstance* instance = channel.GetInstance();
    if (instance == nullptr)
        return;
    // A channel the kit freed answers with an invalid handle; one that ended and is not freed yet
    // (until the kit's next update) answers not playing, and refuses every setter. An instance
    // whose kit channel is not made yet keeps the values for it.
    bool playing = false;
    const FMOD_RESULT state = instance->isPlaying(&playing);
    if (state == FMOD_ERR_INVALID_HANDLE || (instance->GetFMODChannel() != nullptr && state == FMOD_OK && !playing))
        return;
    const FMOD_VECTOR kitPosition = {position.x, position.y, position.z};
    const FMOD_VECTOR kitVelocity = {velocity.x, velocity.y, velocity.z};
    CHECK_FMOD_CALL(instance->set3DAttributes(&kitPosition, &kitVelocity));
    // Measured once, so that the filter, the panning and the reverb of this channel agree on one
    // distance.
    const float distance = ListenerDistance();
    UpdateLowpassFilter(distance);
    Update3DPanParameters(*instance, distance);
    UpdateReverbZoneMix(*instance, distance);
    UpdateSpatializer();
}

void AudioSource::UpdateLowpassFilter(float distance)
{
    Orvane::GameObject* go = GetGameObjectPtr();
    auto* lowPass = go != nullptr ? go->QueryComponent<AudioLowPassFilter>() : nullptr;
    if (lowPass == nullptr || lowPass->GetDSPIfCreated() == nullptr)
        return;
    // The curve belongs to the filter component but is read over this source's maximum distance.
    float level = EvaluateCurve(lowPass->GetCustomLowpassLevelCurve(), distance);
    level = level == level ? std::clamp(level, 0.0f, 1.0f) : 0.0f;
    // A level of 0.5 gives 22000 - 10995 = 11005 Hz. A NaN level has already become 0, which
    // leaves the filter fully open.
    CHECK_FMOD_CALL(lowPass->GetDSPIfCreated()->setParameter(0, kLowPassMaxCutoff - level * kLowPassCutoffSpan));
}

void AudioSource::Update3DPanParameters(SoundChannelInstance& channel, float distance)
{
    float blend = EvaluateCurve(m_PanLevelCustomCurve, distance);
    blend = blend == blend ? std::clamp(blend, 0.0f, 1.0f) : 0.0f;
    const float value = EvaluateCurve(m_SpreadCustomCurve, distance);
    float spread = value * 360.0f;
    // The curve value is a fraction of a full circle, so 0.25 means 90 degrees. Negative and NaN
    // values collapse to a spread of 0.
    if (value < 0.0f || !(value == value))
        spread = 0.0f;
    else if (value > 1.0f)
        spread = 360.0f;
    const float pan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    // The spatializer data receives the real blend, spread and pan, although the kit is given
    // neutral values below when a spatializer is present.
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->spatialBlend = blend;
        m_SpatializerData->spread = spread;
        m_SpatializerData->stereoPan = pan;
    }
    // A spatializer places the sound itself: the kit mixes it plain.
    const bool spatialized = m_SpatializerDSP != nullptr;
    CHECK_FMOD_CALL(channel.set3DPanLevel(spatialized ? 0.0f : blend));
    CHECK_FMOD_CALL(channel.set3DSpread(spatialized ? 180.0f : spread));
    CHECK_FMOD_CALL(channel.setPan(spatialized ? 0.0f : pan));
}

void AudioSource::UpdateSpatializer()
{
    if (m_SpatializerDSP == nullptr || m_SpatializerData == nullptr)
        return;
    // The source matrix leads from the source's space to the world and the listener's from the
    // world to its own space, so their product takes a point of the source into listener space.
    const Matrix4x4f sourceMatrix = GetGameObject().GetComponentTransform().GetLocalToWorldMatrix();
    AudioManager* manager = GetAudioManagerPtr();
    const AudioListener* listener = manager != nullptr ? manager->GetAudioListener() : nullptr;
    const Matrix4x4f& listenerMatrix = listener != nullptr ? listener->GetWorldToLocalMatrix() : sourceMatrix;
    for (int i = 0; i < 16; ++i)
    {
        m_SpatializerData->sourceMatrix[i] = sourceMatrix.m_Data[i];
        m_SpatializerData->listenerMatrix[i] = listenerMatrix.m_Data[i];
    }
}

// Converts a linear mix to the kit's room level in hundredths of a decibel: 0.1 gives -2000 and 1
// gives 0. Above 1 the scale is linear instead, up to 1000 at the limit of 1.1.
int AudioSource::ReverbRoomLevel(float mix)
{
    // The negated comparison also sends NaN to silence.
    if (!(mix > 0.0f))
        return -10000;
    // Below a mix of 1e-5 the level would pass the kit's floor of -10000 (silence).
    if (mix <= 1.0f)
        return static_cast<int>(std::max(2000.0f * std::log10(mix), -10000.0f));
    return static_cast<int>((std::min(mix, 1.1f) - 1.0f) * 10000.0f);
}

void AudioSource::UpdateReverbZoneMix(SoundChannelInstance& channel, float distance)
{
    // A source that bypasses reverb zones keeps this 0, which becomes a room level of -10000.
    float mix = 0.0f;
    if (!m_BypassReverbZones)
    {
        mix = EvaluateCurve(m_ReverbZoneMixCustomCurve, distance);
        mix = mix == mix ? std::clamp(mix, 0.0f, 1.1f) : 0.0f;
    }
    FMOD_REVERB_CHANNELPROPERTIES properties{};
    // The current properties are read first, so that only the room level changes when they are
    // written back.
    CHECK_FMOD_CALL(channel.getReverbProperties(&properties));
    properties.Room = ReverbRoomLevel(mix);
    CHECK_FMOD_CALL(channel.setReverbProperties(&properties));
    if (m_SpatializerData != nullptr)
        m_SpatializerData->reverbZoneMix = mix;
}
