#pragma once
// Sound from scripts: the AudioClip asset, the AudioSource component that plays one at its game
// object and the listener's global volume. Each reaches the engine object; a destroyed one
// raises the null-reference exception, as every other component face does.
#include "scripting-api/ComponentRef.h"

class AudioClip;
class AudioSource;

namespace OrvaneEngine
{
class AudioClip : public Object
{
public:
    ::AudioClip& Native() const;
    // The wrapper of a native clip (null for null).
    static AudioClip* From(::AudioClip* native);
    float get_length() const;
    static void Register();
};

class AudioSourceRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    ::AudioSource& Native() const;

    AudioClip* get_clip() const;
    void set_clip(AudioClip* value) const;
    // Clamped to 0..1 by the engine source.
    float get_volume() const;
    void set_volume(float value) const;
    bool get_loop() const;
    void set_loop(bool value) const;
    // 0 is the most important voice, 256 the least.
    int get_priority() const;
    void set_priority(int value) const;
    bool get_isPlaying() const;
    void Play() const;
    // A delay that is not a positive finite number plays at once.
    void PlayDelayed(float seconds) const;
    void Stop() const;

    static void Register();
};

// The one listener volume of the whole mix; 1 before audio has started.
class AudioListenerRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static float get_volume();
    static void set_volume(float value);
    static void Register();
};
} // namespace OrvaneEngine
