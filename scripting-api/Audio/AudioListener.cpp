#include "scripting-api/Audio/AudioListener.h"

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
// What the volume reads while no audio manager runs, so a setting made before audio starts is
// not lost to its reader.
float s_VolumeWithoutManager = 1.0f;
} // namespace

float AudioListener::get_volume()
{
    const ::AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetVolume() : s_VolumeWithoutManager;
}

void AudioListener::set_volume(float value)
{
    if (::AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(value); // which refuses a value that is not finite itself
    else if (std::isfinite(value))
        s_VolumeWithoutManager = value;
    else
        WarningString("AudioListener: a volume that is not finite was ignored");
}

bool AudioListener::get_pause()
{
    const ::AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetListenerPause();
}

void AudioListener::set_pause(bool value)
{
    if (::AudioManager* manager = GetAudioManagerPtr())
        manager->SetListenerPause(value);
}

int AudioListener::get_velocityUpdateMode() const
{
    return static_cast<::AudioListener&>(NativeObjectOrRaise(GetWrapper())).GetVelocityUpdateMode();
}

void AudioListener::set_velocityUpdateMode(int value) const
{
    static_cast<::AudioListener&>(NativeObjectOrRaise(GetWrapper())).SetVelocityUpdateMode(value);
}

void AudioListener::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "AudioListener").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
