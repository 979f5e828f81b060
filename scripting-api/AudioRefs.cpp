/*
 * Forwards script calls on clips, sources and the listener to the engine objects behind them. An
 * instance call first resolves its native object, which raises if that is gone, and then passes
 * the value on, so nothing about a clip or source is kept here. The listener volume is static
 * instead: it goes to the audio manager while one runs and otherwise to a variable in this unit.
 * The Register methods describe the classes to the scripting runtime, naming their parent classes
 * by string.
 */
#include "scripting-api/AudioRefs.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace OrvaneEngine
{
::AudioClip& AudioClip::Native() const
{
    // The cast is unchecked and relies on the wrapper belonging to a clip.
    return static_cast<::AudioClip&>(ObjectRefBase::NativeObjectOrRaise(this));
}

AudioClip* AudioClip::From(::AudioClip* native)
{
    return native != nullptr ? static_cast<AudioClip*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

float AudioClip::get_length() const
{
    return Native().GetLengthSec();
}

void AudioClip::Register()
{
    EngineClassBuilder("OrvaneEngine", "AudioClip").Parent(EngineClass("Object")).Sealed().CppType<AudioClip>();
}

::AudioSource& AudioSourceRef::Native() const
{
    return static_cast<::AudioSource&>(NativeObjectOrRaise(GetWrapper()));
}

AudioClip* AudioSourceRef::get_clip() const
{
    return AudioClip::From(Native().GetAudioClip());
}

// The source is resolved first, then the clip. If either is destroyed the exception comes before
// SetAudioClip, so the old clip stays. Null takes the clip away.
void AudioSourceRef::set_clip(AudioClip* value) const
{
    ::AudioSource& source = Native();
    source.SetAudioClip(value != nullptr ? &value->Native() : nullptr);
}

float AudioSourceRef::get_volume() const
{
    return Native().GetVolume();
}

void AudioSourceRef::set_volume(float value) const
{
    Native().SetVolume(value);
}

bool AudioSourceRef::get_loop() const
{
    return Native().GetLoop();
}

void AudioSourceRef::set_loop(bool value) const
{
    Native().SetLoop(value);
}

int AudioSourceRef::get_priority() const
{
    return Native().GetPriority();
}

void AudioSourceRef::set_priority(int value) const
{
    Native().SetPriority(value);
}

bool AudioSourceRef::get_isPlaying() const
{
    return Native().IsPlaying();
}

void AudioSourceRef::Play() const
{
    Native().Play();
}

void AudioSourceRef::PlayDelayed(float seconds) const
{
    // The engine source reads a negative start time as "this many seconds from now".
    const bool delayed = std::isfinite(seconds) && seconds > 0.0f;
    // A delay of 1.5 becomes Play(-1.5), while 0, -2, NaN and infinity become Play(0.0), an
    // immediate start. Without the check a negative delay would turn into a positive start time.
    Native().Play(delayed ? -static_cast<double>(seconds) : 0.0);
}

void AudioSourceRef::Stop() const
{
    Native().Stop(true);
}

void AudioSourceRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "AudioSource").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}

namespace
{
// What the volume reads while no audio manager runs, so a setting made before audio starts is
// not lost to its reader.
float s_VolumeWithoutManager = 1.0f;
} // namespace

// The manager is looked up on each call, so the answer switches to the manager's own volume as
// soon as one exists.
float AudioListenerRef::get_volume()
{
    const ::AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : s_VolumeWithoutManager;
}

void AudioListenerRef::set_volume(float value)
{
    if (::AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value); // which refuses a value that is not finite itself
    else if (std::isfinite(value))
        s_VolumeWithoutManager = value;
    else
        WarningString("AudioListener: a volume that is not finite was ignored");
}

void AudioListenerRef::Register()
{
    ManagedClassBuilder builder =
        EngineClassBuilder("OrvaneEngine", "AudioListener").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
