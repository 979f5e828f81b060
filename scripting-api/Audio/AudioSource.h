#pragma once
// AudioSource (script side): the component that plays a clip at its game object. A destroyed
// one raises the null-reference exception, as every other component face does; volumes, pitches
// and delays that are not finite are refused with a log line.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Vector3.h"

#include <cstdint>

class AudioSource;

namespace OrvaneEngine
{
class AnimationCurve;
class AudioClip;
namespace Audio
{
class AudioMixerGroup;
}

class AudioSource : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioSource& Native() const;

    AudioClip* get_clip() const;
    void set_clip(AudioClip* value) const;
    // Clamped to 0..1 by the engine source.
    float get_volume() const;
    void set_volume(float value) const;
    float get_pitch() const;
    void set_pitch(float value) const;
    // Degrees, clamped to 0..360; kept as a one-key curve of value / 360.
    float get_spread() const;
    void set_spread(float value) const;
    // Clamped to 0..1.1; kept as a one-key curve.
    float get_reverbZoneMix() const;
    void set_reverbZoneMix(float value) const;
    float get_spatialBlend() const;
    void set_spatialBlend(float value) const;
    bool get_loop() const;
    void set_loop(bool value) const;
    // 0 is the most important voice, 256 the least.
    int get_priority() const;
    void set_priority(int value) const;
    float get_dopplerLevel() const;
    void set_dopplerLevel(float value) const;
    float get_minDistance() const;
    void set_minDistance(float value) const;
    float get_maxDistance() const;
    void set_maxDistance(float value) const;
    float get_panStereo() const;
    void set_panStereo(float value) const;
    // The play position in seconds, and in sample frames.
    float get_time() const;
    void set_time(float value) const;
    int get_timeSamples() const;
    void set_timeSamples(int value) const;
    bool get_mute() const;
    void set_mute(bool value) const;
    bool get_playOnAwake() const;
    void set_playOnAwake(bool value) const;
    bool get_ignoreListenerVolume() const;
    void set_ignoreListenerVolume(bool value) const;
    bool get_ignoreListenerPause() const;
    void set_ignoreListenerPause(bool value) const;
    bool get_spatialize() const;
    void set_spatialize(bool value) const;
    bool get_bypassEffects() const;
    void set_bypassEffects(bool value) const;
    bool get_bypassListenerEffects() const;
    void set_bypassListenerEffects(bool value) const;
    bool get_bypassReverbZones() const;
    void set_bypassReverbZones(bool value) const;
    // 0 automatic, 1 fixed steps, 2 every frame.
    int get_velocityUpdateMode() const;
    void set_velocityUpdateMode(int value) const;
    // 0 logarithmic, 1 linear, 2 the custom rolloff curve.
    int get_rolloffMode() const;
    void set_rolloffMode(int value) const;
    // Retired: each read and write logs that it is no longer supported; reads give 0.
    float get_minVolume() const;
    void set_minVolume(float value) const;
    float get_maxVolume() const;
    void set_maxVolume(float value) const;
    float get_rolloffFactor() const;
    void set_rolloffFactor(float value) const;
    // The mixer group the source plays into (null: straight to the listener).
    Audio::AudioMixerGroup* get_outputAudioMixerGroup() const;
    void set_outputAudioMixerGroup(Audio::AudioMixerGroup* group) const;
    bool get_isPlaying() const;
    void Play() const { Play(uint64_t{0}); }
    // A delay in samples at 44100 Hz; a non-zero one warns that the form is deprecated.
    void Play(uint64_t delay) const;
    // A delay that is not a positive finite number plays at once.
    void PlayDelayed(float seconds) const;
    // Starts at this time of the audio clock (AudioSettings.dspTime); a negative one counts as 0.
    void PlayScheduled(double time) const;
    void SetScheduledStartTime(double time) const;
    void SetScheduledEndTime(double time) const;
    void Stop() const;
    void Pause() const;
    void UnPause() const;
    // The curve of a type: 0 custom rolloff, 1 spatial blend, 2 reverb zone mix, 3 spread. A curve
    // without keys, or another type, logs and changes nothing; the getter gives a copy, or null.
    void SetCustomCurve(int type, AnimationCurve* curve) const;
    ScriptRef<AnimationCurve> GetCustomCurve(int type) const;
    bool SetSpatializerFloat(int index, float value) const;
    bool GetSpatializerFloat(int index, float& value) const;
    // A null or destroyed clip plays nothing and raises nothing.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f) const;
    // Plays the clip from a new object at the position, fully 3D, and destroys the object once
    // the clip has played (its length scaled by the time scale, which counts as 0.01 at least).
    // A null clip raises the null-reference error; the object is left to be destroyed at once.
    static void PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume = 1.0f);

    // The last samples of the source's output on one channel (zeros while it sends none), as many
    // as the float array holds; an array of anything but floats is left alone.
    void GetOutputData(MonoArray* samples, int channel) const;
    // A new array of numSamples; a negative count or one past 16,384 logs an error and gives an
    // empty array.
    ScriptRef<MonoArray> GetOutputData(int numSamples, int channel) const;
    // The magnitude spectrum of the same output (64 to 8,192 bins, a power of two; other sizes and
    // windows give zeros), windowed by the kit's window type.
    void GetSpectrumData(MonoArray* samples, int channel, int window) const;
    ScriptRef<MonoArray> GetSpectrumData(int numSamples, int channel, int window) const;

    static void Register();
};
} // namespace OrvaneEngine
