/*
 * Gives scripts control of an engine audio source: its properties, playback, distance curves and
 * sample data. Calls on a source go through Native(), which finds the engine object behind the
 * wrapper, before arguments are judged. Float setters drop a NaN or infinity and keep the old
 * value. Playback start is passed as one signed number, where negative means a delay, zero means
 * now and positive means a time on the audio clock. Spread and reverb zone mix are stored as
 * curves, so their setters and SetCustomCurve write to the same place.
 */
#include "scripting-api/Audio/AudioSource.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioMixerGroup.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/AnimationCurve.h"
#include "scripting-api/Audio/AudioAnalysis.h"
#include "scripting-api/Audio/AudioClip.h"
#include "scripting-api/Audio/AudioMixer.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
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
    // A curve with a single key has the same value everywhere, so one number can stand where the
    // source expects a curve over distance.
    curve.AddKey(::AnimationCurve::Keyframe(0.0f, value));
    return curve;
}

// A script's NaN or infinity changes nothing, with a line naming the property.
bool FiniteOrLogged(float value, const char* property)
{
    // Setters that clamp depend on this test coming first: std::clamp returns NaN unchanged,
    // because NaN is neither below the low end nor above the high end. The property text goes into
    // the middle of the message, as in "AudioSource: a spread that is not finite was ignored".
    if (std::isfinite(value))
        return true;
    WarningString((std::string("AudioSource: a ") + property + " that is not finite was ignored").c_str());
    return false;
}
} // namespace

::AudioSource& AudioSource::Native() const
{
    // The cast is unchecked, so the wrapper has to belong to an audio source. The leading :: picks
    // the engine's class; without it the name would mean this script class.
    return static_cast<::AudioSource&>(NativeObjectOrRaise(GetWrapper()));
}

AudioClip* AudioSource::get_clip() const
{
    return AudioClip::From(Native().GetAudioClip());
}

void AudioSource::set_clip(AudioClip* value) const
{
    ::AudioSource& source = Native();
    // Null is passed on as no clip. A non-null clip goes through its own Native() with no test
    // that it is alive, unlike the group in set_outputAudioMixerGroup.
    source.SetAudioClip(value != nullptr ? &value->Native() : nullptr);
}

float AudioSource::get_volume() const
{
    return Native().GetVolume();
}

void AudioSource::set_volume(float value) const
{
    ::AudioSource& source = Native();
    // No range is applied here; a finite volume reaches the engine's setter as the script gave it.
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
    // The script's 0 to 360 becomes 0 to 1 on the curve: 90 is stored as 0.25, and 400 is clamped
    // to 360 and stored as 1. The flat curve replaces the whole spread curve, including one given
    // through SetCustomCurve with type 3.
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
    // Here the number is stored unscaled and the upper end is 1.1, so 2 becomes 1.1 and 0.5 stays
    // 0.5. It replaces a curve set through SetCustomCurve with type 2.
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
    // Goes through the engine's mix setter and not through a flat curve built here, so no clamp is
    // applied on this side.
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
    // Passed on as given; a range, if one applies, is the engine's to keep.
    Native().SetPriority(value);
}

// Plain properties: a float that is not finite is refused with a line naming the property.
#define ORVANE_SOURCE_FLOAT(name, Getter, Setter)                                                                      \
    float AudioSource::get_##name() const                                                                              \
    {                                                                                                                  \
        return Native().Getter();                                                                                      \
    }                                                                                                                  \
    void AudioSource::set_##name(float value) const                                                                    \
    {                                                                                                                  \
        ::AudioSource& source = Native();                                                                              \
        if (FiniteOrLogged(value, #name))                                                                              \
            source.Setter(value);                                                                                      \
    }
// For bool and int properties, which cannot hold NaN or infinity, so the value goes to the
// engine's setter without a test. The mode properties travel as plain ints, and a number outside
// the known modes is not caught here.
#define ORVANE_SOURCE_VALUE(Type, name, Getter, Setter)                                                                \
    Type AudioSource::get_##name() const                                                                               \
    {                                                                                                                  \
        return Native().Getter();                                                                                      \
    }                                                                                                                  \
    void AudioSource::set_##name(Type value) const                                                                     \
    {                                                                                                                  \
        Native().Setter(value);                                                                                        \
    }
// The first name is what scripts see and the other two are engine methods, and they do not have to
// match: time uses GetSecPosition and SetSecPosition, and velocityUpdateMode uses GetUpdateMode
// and SetUpdateMode. The float form also puts the script name into its warning.
ORVANE_SOURCE_FLOAT(dopplerLevel, GetDopplerLevel, SetDopplerLevel)
ORVANE_SOURCE_FLOAT(minDistance, GetMinDistance, SetMinDistance)
ORVANE_SOURCE_FLOAT(maxDistance, GetMaxDistance, SetMaxDistance)
ORVANE_SOURCE_FLOAT(panStereo, GetStereoPan, SetStereoPan)
ORVANE_SOURCE_FLOAT(time, GetSecPosition, SetSecPosition)
ORVANE_SOURCE_VALUE(bool, mute, GetMute, SetMute)
ORVANE_SOURCE_VALUE(bool, playOnAwake, GetPlayOnAwake, SetPlayOnAwake)
ORVANE_SOURCE_VALUE(bool, ignoreListenerVolume, GetIgnoreListenerVolume, SetIgnoreListenerVolume)
ORVANE_SOURCE_VALUE(bool, ignoreListenerPause, GetIgnoreListenerPause, SetIgnoreListenerPause)
ORVANE_SOURCE_VALUE(bool, spatialize, GetSpatialize, SetSpatialize)
ORVANE_SOURCE_VALUE(bool, bypassEffects, GetBypassEffects, SetBypassEffects)
ORVANE_SOURCE_VALUE(bool, bypassListenerEffects, GetBypassListenerEffects, SetBypassListenerEffects)
ORVANE_SOURCE_VALUE(bool, bypassReverbZones, GetBypassReverbZones, SetBypassReverbZones)
ORVANE_SOURCE_VALUE(int, velocityUpdateMode, GetUpdateMode, SetUpdateMode)
ORVANE_SOURCE_VALUE(int, rolloffMode, GetRolloffMode, SetRolloffMode)
#undef ORVANE_SOURCE_VALUE
#undef ORVANE_SOURCE_FLOAT

int AudioSource::get_timeSamples() const
{
    // The engine's position is narrowed to the script's signed int, so a position above 2147483647
    // comes out negative.
    return static_cast<int>(Native().GetSamplePosition());
}

// The conversion wraps: a script's -1 reaches the engine as 4294967295. No clip length is compared
// here.
void AudioSource::set_timeSamples(int value) const
{
    // Passed on as unsigned, as the script's value always was.
    Native().SetSamplePosition(static_cast<unsigned int>(value));
}

// Retired properties: the source still answers, with the line that says what replaced them.
#define ORVANE_SOURCE_RETIRED(name)                                                                                    \
    float AudioSource::get_##name() const                                                                              \
    {                                                                                                                  \
        Native();                                                                                                      \
        WarningString(#name " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");              \
        return 0.0f;                                                                                                   \
    }                                                                                                                  \
    void AudioSource::set_##name(float) const                                                                          \
    {                                                                                                                  \
        Native();                                                                                                      \
        WarningString(#name " is not supported anymore. Use min-, maxDistance and rolloffMode instead.");              \
    }
// The result of Native() is dropped on purpose: the call is there so that a wrapper without a
// native object is reported as it is for the other properties. After the warning, the getter gives
// 0 and the setter discards its value.
ORVANE_SOURCE_RETIRED(minVolume)
ORVANE_SOURCE_RETIRED(maxVolume)
ORVANE_SOURCE_RETIRED(rolloffFactor)
#undef ORVANE_SOURCE_RETIRED

Audio::AudioMixerGroup* AudioSource::get_outputAudioMixerGroup() const
{
    return Audio::AudioMixerGroup::From(Native().GetOutputAudioMixerGroup());
}

// A null group and a group whose native object is gone are treated alike: both clear the output.
// The alive test must come before group->Native(), which would otherwise be asked for an object
// that no longer exists.
void AudioSource::set_outputAudioMixerGroup(Audio::AudioMixerGroup* group) const
{
    ::AudioSource& source = Native();
    ::AudioMixerGroup* native =
        group != nullptr && ObjectRefBase::IsNativeObjectAlive(group) ? &group->Native() : nullptr;
    source.SetOutputAudioMixerGroup(PPtr<::AudioMixerGroup>(native));
}

bool AudioSource::get_isPlaying() const
{
    return Native().IsPlaying();
}

void AudioSource::PlayDelayed(float seconds) const
{
    // The engine source reads a negative start time as "this many seconds from now".
    ::AudioSource& source = Native();
    // The warning does not end the call: a NaN or infinite delay still starts the source, at once.
    // PlayScheduled differs, since it does not start the source for such a time.
    if (std::isnan(seconds) || std::isinf(seconds))
        WarningString("AudioSource.PlayDelayed: a delay that is not finite plays at once");
    // A delay of 1.5 is sent as -1.5. Zero, negative and non-finite delays are sent as 0; if -2
    // were simply negated, it would become 2 and be read as a time on the audio clock.
    const bool delayed = std::isfinite(seconds) && seconds > 0.0f;
    source.Play(delayed ? -static_cast<double>(seconds) : 0.0);
}

void AudioSource::PlayScheduled(double time) const
{
    ::AudioSource& source = Native();
    // Returns before Play, so the source keeps doing what it did. The test must come before
    // std::max, which would let positive infinity through.
    if (!std::isfinite(time))
    {
        WarningString("AudioSource.PlayScheduled: a time that is not finite was ignored");
        return;
    }
    // A positive start time is a time of the audio clock; 0 is now.
    source.Play(std::max(time, 0.0));
}

void AudioSource::SetScheduledStartTime(double time) const
{
    ::AudioSource& source = Native();
    // The time is passed on without the clamp PlayScheduled uses, so a negative number reaches the
    // engine as it is.
    if (std::isfinite(time))
        source.SetScheduledStartTime(time);
    else
        WarningString("AudioSource.SetScheduledStartTime: a time that is not finite was ignored");
}

void AudioSource::SetScheduledEndTime(double time) const
{
    ::AudioSource& source = Native();
    // Same handling as the start time: a refused value leaves an earlier end time in place. The
    // two times are not compared with each other here.
    if (std::isfinite(time))
        source.SetScheduledEndTime(time);
    else
        WarningString("AudioSource.SetScheduledEndTime: a time that is not finite was ignored");
}

void AudioSource::Stop() const
{
    Native().Stop(true);
}

void AudioSource::Pause() const
{
    Native().Pause();
}

void AudioSource::UnPause() const
{
    Native().UnPause();
}

void AudioSource::SetCustomCurve(int type, AnimationCurve* curve) const
{
    ::AudioSource& source = Native();
    // The null test guards the key count. This check also comes before the type is looked at, so a
    // call with an empty curve and an unknown type logs the curve error alone.
    if (curve == nullptr || curve->NativeCurve().GetKeyCount() < 1)
    {
        ErrorString("AudioSource.SetCustomCurve must be passed an AnimationCurve with at least 1 element.");
        return;
    }
    const ::AnimationCurve& native = curve->NativeCurve();
    // These numbers are the script's curve types and must agree with the switch in GetCustomCurve,
    // or a script would read back a different curve from the one it set.
    switch (type)
    {
    case 0:
        source.SetCustomRolloffCurve(native);
        break;
    case 1:
        source.SetCustomSpatialBlendCurve(native);
        break;
    case 2:
        source.SetCustomReverbZoneMixCurve(native);
        break;
    case 3:
        // Curve values here are on the 0 to 1 scale that set_spread stores, so a key of 0.25
        // matches a spread of 90.
        source.SetCustomSpreadCurve(native);
        break;
    default:
        ErrorString("Unknown AudioSourceCurveType passed to AudioSource.SetCustomCurve.");
        break;
    }
}

ScriptRef<AnimationCurve> AudioSource::GetCustomCurve(int type) const
{
    ::AudioSource& source = Native();
    // Points into the source itself and is set by each known type; the default case returns, so it
    // is not null when the copy is made.
    const ::AnimationCurve* native = nullptr;
    switch (type)
    {
    case 0:
        native = &source.GetCustomRolloffCurve();
        break;
    case 1:
        native = &source.GetCustomSpatialBlendCurve();
        break;
    case 2:
        native = &source.GetCustomReverbZoneMixCurve();
        break;
    case 3:
        native = &source.GetCustomSpreadCurve();
        break;
    default:
        ErrorString("Unknown AudioSourceCurveType passed to AudioSource.GetCustomCurve.");
        // An unknown type logs an error and gives the script an empty reference, so no curve
        // object is made for it.
        return ScriptRef<AnimationCurve>();
    }
    // The script gets a curve of its own. Editing its keys leaves the source as it was until the
    // curve is handed back through SetCustomCurve. After set_spread(90), type 3 gives a curve with
    // one key of value 0.25.
    ScriptRef<AnimationCurve> copy = Scripting::New<AnimationCurve>();
    copy->NativeCurve() = *native;
    return copy;
}

bool AudioSource::SetSpatializerFloat(int index, float value) const
{
    // The engine's answer is returned as it is, so a script learns of a failure from false and not
    // from a log line here.
    return Native().SetSpatializerFloat(index, value);
}

bool AudioSource::GetSpatializerFloat(int index, float& value) const
{
    return Native().GetSpatializerFloat(index, &value);
}

float AudioSource::get_pitch() const
{
    return Native().GetPitch();
}

void AudioSource::set_pitch(float value) const
{
    ::AudioSource& source = Native();
    // Infinity and NaN have a message each, which is why FiniteOrLogged is not used. Both leave
    // the old pitch in place, while zero and negative values go on to the engine.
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
    // A null or destroyed clip ends the call silently, and before the scale is tested, so a bad
    // scale is reported when there is a clip to play.
    if (clip == nullptr || !ObjectRefBase::IsNativeObjectAlive(clip))
        return;
    if (!std::isfinite(volumeScale))
    {
        WarningString("AudioSource.PlayOneShot: a volume scale that is not finite was ignored");
        return;
    }
    // The clip goes straight to the engine call, so the source's own clip property is not changed
    // here.
    source.PlayOneShot(clip->Native(), volumeScale);
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume)
{
    // The sound gets a game object of its own at the given position, so it does not depend on an
    // object the caller holds. The object's end is arranged here too, as the caller gets nothing
    // back to destroy.
    const GameObjectRef go = GameObjectRef::New("One shot audio");
    TransformRef(go.get_transform()).set_position(position);
    const AudioSource source(go.AddComponent("AudioSource").GetWrapper());
    // Without a clip to time its end by, the new object would stay for ever.
    if (clip == nullptr || !ObjectRefBase::IsNativeObjectAlive(clip))
    {
        // The object must go before the raise, since nothing after the raise runs. The code below
        // uses clip without testing it again, so it depends on RaiseNullReference not returning.
        ObjectRefBase::Destroy(go);
        RaiseNullReference();
    }
    source.set_clip(clip);
    // Full blend makes the sound 3D, so that the position set above is heard. This and the volume
    // are set before Play, so the sound starts with them.
    source.set_spatialBlend(1.0f);
    // A volume that is not finite is refused inside the setter with its warning; the sound still
    // plays, at the new source's starting volume.
    source.set_volume(volume);
    source.Play();
    // The clip length is multiplied by the time scale to get the delay for Destroy: a 2 second
    // clip at scale 0.5 gives 1. The floor of 0.01 keeps a paused game from giving a delay of 0,
    // so the same clip at scale 0 gives 0.02.
    const double scale = std::max(static_cast<double>(Time::get_timeScale()), 0.01);
    ObjectRefBase::Destroy(go, static_cast<float>(clip->get_length() * scale));
}

void AudioSource::GetOutputData(MonoArray* samples, int channel) const
{
    ::AudioSource& source = Native();
    int count = 0;
    // Writes into the script's own array, with count set by FloatElements. When that gives null,
    // the engine is not called and nothing is written.
    if (float* values = AudioAnalysis::FloatElements(samples, count))
        source.GetOutputData(values, count, channel);
}

ScriptRef<MonoArray> AudioSource::GetOutputData(int numSamples, int channel) const
{
    // Makes the array and then fills it through the overload above, so both forms share one path
    // to the engine. The reference is held here until the samples are in.
    ScriptRef<MonoArray> samples = AudioAnalysis::NewFloatArray(numSamples, "AudioSource.GetOutputData");
    GetOutputData(samples.Get(), channel);
    return samples;
}

void AudioSource::GetSpectrumData(MonoArray* samples, int channel, int window) const
{
    ::AudioSource& source = Native();
    int count = 0;
    float* values = AudioAnalysis::FloatElements(samples, count);
    // Has to come before the window test, since the fill below writes through this pointer.
    if (values == nullptr)
        return;
    // An unknown window gives a spectrum of zeros, so the caller does not mistake old array
    // contents for a result. It also keeps the cast below to numbers IsKitWindow accepts as FMOD
    // windows.
    if (!AudioAnalysis::IsKitWindow(window))
        std::fill(values, values + count, 0.0f);
    else
        source.GetSpectrumData(values, count, channel, static_cast<FMOD_DSP_FFT_WINDOW>(window));
}

ScriptRef<MonoArray> AudioSource::GetSpectrumData(int numSamples, int channel, int window) const
{
    // Same pattern as GetOutputData: with an unknown window the new array comes back filled with
    // zeros.
    ScriptRef<MonoArray> samples = AudioAnalysis::NewFloatArray(numSamples, "AudioSource.GetSpectrumData");
    GetSpectrumData(samples.Get(), channel, window);
    return samples;
}

void AudioSource::Register()
{
    // Behaviour is named as the parent and the class is sealed before the builder is handed on for
    // registration.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "AudioSource").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    using Self = AudioSource;
    // Scripts find the calls by the quoted names, and some differ from the C++ ones: Pause is
    // bound as INTERNAL_CALL_Pause, and the array form of GetOutputData as GetOutputDataHelper.
    // Overloaded members need the static_cast to say which form is meant; for the sample calls it
    // is the one that fills an array the script passes in.
    FaceCalls("OrvaneEngine.AudioSource")
        .Bind<&Self::get_clip>("get_clip")
        .Bind<&Self::set_clip>("set_clip")
        .Bind<&Self::get_volume>("get_volume")
        .Bind<&Self::set_volume>("set_volume")
        .Bind<&Self::get_pitch>("get_pitch")
        .Bind<&Self::set_pitch>("set_pitch")
        .Bind<&Self::get_spread>("get_spread")
        .Bind<&Self::set_spread>("set_spread")
        .Bind<&Self::get_reverbZoneMix>("get_reverbZoneMix")
        .Bind<&Self::set_reverbZoneMix>("set_reverbZoneMix")
        .Bind<&Self::get_spatialBlend>("get_spatialBlend")
        .Bind<&Self::set_spatialBlend>("set_spatialBlend")
        .Bind<&Self::get_dopplerLevel>("get_dopplerLevel")
        .Bind<&Self::set_dopplerLevel>("set_dopplerLevel")
        .Bind<&Self::get_minDistance>("get_minDistance")
        .Bind<&Self::set_minDistance>("set_minDistance")
        .Bind<&Self::get_maxDistance>("get_maxDistance")
        .Bind<&Self::set_maxDistance>("set_maxDistance")
        .Bind<&Self::get_panStereo>("get_panStereo")
        .Bind<&Self::set_panStereo>("set_panStereo")
        .Bind<&Self::get_time>("get_time")
        .Bind<&Self::set_time>("set_time")
        .Bind<&Self::get_timeSamples>("get_timeSamples")
        .Bind<&Self::set_timeSamples>("set_timeSamples")
        .Bind<&Self::get_priority>("get_priority")
        .Bind<&Self::set_priority>("set_priority")
        .Bind<&Self::get_loop>("get_loop")
        .Bind<&Self::set_loop>("set_loop")
        .Bind<&Self::get_mute>("get_mute")
        .Bind<&Self::set_mute>("set_mute")
        .Bind<&Self::get_playOnAwake>("get_playOnAwake")
        .Bind<&Self::set_playOnAwake>("set_playOnAwake")
        .Bind<&Self::get_ignoreListenerVolume>("get_ignoreListenerVolume")
        .Bind<&Self::set_ignoreListenerVolume>("set_ignoreListenerVolume")
        .Bind<&Self::get_ignoreListenerPause>("get_ignoreListenerPause")
        .Bind<&Self::set_ignoreListenerPause>("set_ignoreListenerPause")
        .Bind<&Self::get_spatialize>("get_spatialize")
        .Bind<&Self::set_spatialize>("set_spatialize")
        .Bind<&Self::get_bypassEffects>("get_bypassEffects")
        .Bind<&Self::set_bypassEffects>("set_bypassEffects")
        .Bind<&Self::get_bypassListenerEffects>("get_bypassListenerEffects")
        .Bind<&Self::set_bypassListenerEffects>("set_bypassListenerEffects")
        .Bind<&Self::get_bypassReverbZones>("get_bypassReverbZones")
        .Bind<&Self::set_bypassReverbZones>("set_bypassReverbZones")
        .Bind<&Self::get_velocityUpdateMode>("get_velocityUpdateMode")
        .Bind<&Self::set_velocityUpdateMode>("set_velocityUpdateMode")
        .Bind<&Self::get_rolloffMode>("get_rolloffMode")
        .Bind<&Self::set_rolloffMode>("set_rolloffMode")
        .Bind<&Self::get_minVolume>("get_minVolume")
        .Bind<&Self::set_minVolume>("set_minVolume")
        .Bind<&Self::get_maxVolume>("get_maxVolume")
        .Bind<&Self::set_maxVolume>("set_maxVolume")
        .Bind<&Self::get_rolloffFactor>("get_rolloffFactor")
        .Bind<&Self::set_rolloffFactor>("set_rolloffFactor")
        .Bind<&Self::get_outputAudioMixerGroup>("get_outputAudioMixerGroup")
        .Bind<&Self::set_outputAudioMixerGroup>("set_outputAudioMixerGroup")
        .Bind<&Self::get_isPlaying>("get_isPlaying")
        .Bind<static_cast<void (Self::*)(uint64_t) const>(&Self::Play)>("Play")
        .Bind<&Self::PlayDelayed>("PlayDelayed")
        .Bind<&Self::PlayScheduled>("PlayScheduled")
        .Bind<&Self::SetScheduledStartTime>("SetScheduledStartTime")
        .Bind<&Self::SetScheduledEndTime>("SetScheduledEndTime")
        .Bind<&Self::Stop>("Stop")
        .Bind<&Self::Pause>("INTERNAL_CALL_Pause")
        .Bind<&Self::UnPause>("INTERNAL_CALL_UnPause")
        .Bind<&Self::PlayOneShot>("PlayOneShot")
        .Bind<static_cast<void (Self::*)(MonoArray*, int) const>(&Self::GetOutputData)>("GetOutputDataHelper")
        .Bind<static_cast<void (Self::*)(MonoArray*, int, int) const>(&Self::GetSpectrumData)>("GetSpectrumDataHelper")
        .Bind<&Self::SetCustomCurve>("SetCustomCurve")
        .Bind<&Self::GetCustomCurve>("GetCustomCurve")
        .Bind<&Self::SetSpatializerFloat>("SetSpatializerFloat")
        .Bind<&Self::GetSpatializerFloat>("GetSpatializerFloat");
}
} // namespace OrvaneEngine
