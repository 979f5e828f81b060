#include "scripting-api/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Audio/AudioAnalysis.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace OrvaneEngine
{
namespace
{
::AnimationCurve ConstantCurve(float value)
{
    ::AnimationCurve curve;
    curve.AddKey(::AnimationCurve::Keyframe(0.0f, value));
    return curve;
}

// A script's NaN or infinity changes nothing, with a line naming the property.
bool FiniteOrLogged(float value, const char* property)
{
    if (std::isfinite(value))
        return true;
    WarningString((std::string("AudioSource: a ") + property + " that is not finite was ignored").c_str());
    return false;
}
} // namespace

::AudioSource& AudioSource::Native() const
{
    return static_cast<::AudioSource&>(NativeObjectOrRaise(GetWrapper()));
}

AudioClip* AudioSource::get_clip() const
{
    return AudioClip::From(Native().GetAudioClip());
}

void AudioSource::set_clip(AudioClip* value) const
{
    ::AudioSource& source = Native();
    source.SetAudioClip(value != nullptr ? &value->Native() : nullptr);
}

float AudioSource::get_volume() const
{
    return Native().GetVolume();
}

void AudioSource::set_volume(float value) const
{
    ::AudioSource& source = Native();
    if (FiniteOrLogged(value, "volume"))
        source.SetVolume(value);
}

float AudioSource::get_spread() const
{
    return Native().GetSpread();
}

void AudioSource::set_spread(float value) const
{
    ::AudioSource& source = Native();
    if (FiniteOrLogged(value, "spread"))
        source.SetCustomSpreadCurve(ConstantCurve(std::clamp(value, 0.0f, 360.0f) / 360.0f));
}

float AudioSource::get_reverbZoneMix() const
{
    return Native().GetReverbZoneMix();
}

void AudioSource::set_reverbZoneMix(float value) const
{
    ::AudioSource& source = Native();
    if (FiniteOrLogged(value, "reverb zone mix"))
        source.SetCustomReverbZoneMixCurve(ConstantCurve(std::clamp(value, 0.0f, 1.1f)));
}

float AudioSource::get_spatialBlend() const
{
    return Native().GetSpatialBlendMix();
}

void AudioSource::set_spatialBlend(float value) const
{
    ::AudioSource& source = Native();
    if (FiniteOrLogged(value, "spatial blend"))
        source.SetSpatialBlendMix(value);
}

bool AudioSource::get_loop() const
{
    return Native().GetLoop();
}

void AudioSource::set_loop(bool value) const
{
    Native().SetLoop(value);
}

int AudioSource::get_priority() const
{
    return Native().GetPriority();
}

void AudioSource::set_priority(int value) const
{
    Native().SetPriority(value);
}

bool AudioSource::get_isPlaying() const
{
    return Native().IsPlaying();
}

void AudioSource::PlayDelayed(float seconds) const
{
    // The engine source reads a negative start time as "this many seconds from now".
    ::AudioSource& source = Native();
    if (std::isnan(seconds) || std::isinf(seconds))
        WarningString("AudioSource.PlayDelayed: a delay that is not finite plays at once");
    const bool delayed = std::isfinite(seconds) && seconds > 0.0f;
    source.Play(delayed ? -static_cast<double>(seconds) : 0.0);
}

void AudioSource::Stop() const
{
    Native().Stop(true);
}

float AudioSource::get_pitch() const
{
    return Native().GetPitch();
}

void AudioSource::set_pitch(float value) const
{
    ::AudioSource& source = Native();
    if (std::isinf(value))
    {
        WarningString("Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    if (std::isnan(value))
    {
        WarningString("Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    source.SetPitch(value);
}

void AudioSource::Play(uint64_t delay) const
{
    ::AudioSource& source = Native();
    if (delay != 0)
        WarningString("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    // The engine source reads a negative start time as "this many seconds from now".
    source.Play(delay != 0 ? -static_cast<double>(delay) / 44100.0 : 0.0);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) const
{
    ::AudioSource& source = Native();
    if (clip == nullptr || !ObjectRefBase::IsNativeObjectAlive(clip))
        return;
    if (!std::isfinite(volumeScale))
    {
        WarningString("AudioSource.PlayOneShot: a volume scale that is not finite was ignored");
        return;
    }
    source.PlayOneShot(clip->Native(), volumeScale);
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume)
{
    const GameObjectRef go = GameObjectRef::New("One shot audio");
    TransformRef(go.get_transform()).set_position(position);
    const AudioSource source(go.AddComponent("AudioSource").GetWrapper());
    if (clip == nullptr)
    {
        ObjectRefBase::Destroy(go);
        RaiseNullReference();
    }
    source.set_clip(clip);
    source.set_spatialBlend(1.0f);
    source.set_volume(volume);
    source.Play();
    const double scale = std::max(static_cast<double>(Time::get_timeScale()), 0.01);
    ObjectRefBase::Destroy(go, static_cast<float>(clip->get_length() * scale));
}

void AudioSource::GetOutputData(MonoArray* samples, int channel) const
{
    ::AudioSource& source = Native();
    int count = 0;
    if (float* values = AudioAnalysis::FloatElements(samples, count))
        source.GetOutputData(values, count, channel);
}

ScriptRef<MonoArray> AudioSource::GetOutputData(int numSamples, int channel) const
{
    ScriptRef<MonoArray> samples = AudioAnalysis::NewFloatArray(numSamples, "AudioSource.GetOutputData");
    GetOutputData(samples.Get(), channel);
    return samples;
}

void AudioSource::GetSpectrumData(MonoArray* samples, int channel, int window) const
{
    ::AudioSource& source = Native();
    int count = 0;
    float* values = AudioAnalysis::FloatElements(samples, count);
    if (values == nullptr)
        return;
    if (!AudioAnalysis::IsKitWindow(window))
        std::fill(values, values + count, 0.0f);
    else
        source.GetSpectrumData(values, count, channel, static_cast<FMOD_DSP_FFT_WINDOW>(window));
}

ScriptRef<MonoArray> AudioSource::GetSpectrumData(int numSamples, int channel, int window) const
{
    ScriptRef<MonoArray> samples = AudioAnalysis::NewFloatArray(numSamples, "AudioSource.GetSpectrumData");
    GetSpectrumData(samples.Get(), channel, window);
    return samples;
}

void AudioSource::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "AudioSource").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
