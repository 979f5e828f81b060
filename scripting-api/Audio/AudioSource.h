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
class AudioClip;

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
    bool get_isPlaying() const;
    void Play() const { Play(uint64_t{0}); }
    // A delay in samples at 44100 Hz; a non-zero one warns that the form is deprecated.
    void Play(uint64_t delay) const;
    // A delay that is not a positive finite number plays at once.
    void PlayDelayed(float seconds) const;
    void Stop() const;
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
