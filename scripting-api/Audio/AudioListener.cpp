/*
 * Carries the script listener's calls into the engine: volume and pause go to the audio manager,
 * the velocity mode goes to the listener component itself, and the sample and spectrum reads go to
 * the kit's master channel group. The manager is looked up again on each call that needs it, and
 * each of those calls copes with it being null. Both reads first go through MasterMix, which
 * settles whether there is a mix to read and whether the channel exists, and then fill the
 * caller's array in place.
 */
#include "scripting-api/Audio/AudioListener.h"

#include "Platform/Audio/AudioKit.h"
#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Audio/AudioAnalysis.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/RendererFaceSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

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
    // The && yields false without a manager and also keeps the null pointer from being used.
    return manager != nullptr && manager->GetListenerPause();
}

void AudioListener::set_pause(bool value)
{
    // Without a manager the write is dropped, so get_pause goes on reading false.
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

namespace
{
// The master group of a running kit, after the channel test; null with the line while audio is
// disabled.
FMOD::ChannelGroup* MasterMix(int channel, const char* member, const char* disabledMessage)
{
    ::AudioManager* manager = GetAudioManagerPtr();
    // A missing manager and disabled audio both end as a null kit, so the test below covers them,
    // and a failed group lookup, with one message.
    FMOD::System* kit = manager != nullptr && !manager->IsAudioDisabled() ? manager->GetFMODSystem() : nullptr;
    FMOD::ChannelGroup* master = nullptr;
    if (kit == nullptr || kit->getMasterChannelGroup(&master) != FMOD_OK || master == nullptr)
    {
        // This exit comes before the channel test, so with audio disabled even channel -1 is
        // logged and does not raise.
        ErrorString(disabledMessage);
        return nullptr;
    }
    // Starts at 0 so that a format query which writes nothing leaves no valid channel. With 2
    // output channels, 0 and 1 pass and 2 raises.
    int channels = 0;
    kit->getSoftwareFormat(nullptr, nullptr, &channels);
    if (channel < 0 || channel >= channels)
        throw System::ArgumentException(std::string("AudioListener.") + member + " failed; invalid channel");
    return master;
}
} // namespace

void AudioListener::GetOutputData(MonoArray* samples, int channel)
{
    // Runs before the array is looked at, so a bad channel raises even when the array cannot be
    // used.
    FMOD::ChannelGroup* master = MasterMix(channel, "GetOutputDataHelper",
                                           "Audio system is disabled, so AudioSettings.GetOutputData cannot be called. "
                                           "Please check the audio project settings.");
    int count = 0;
    float* values = AudioAnalysis::FloatElements(samples, count);
    if (master == nullptr || values == nullptr)
        return;
    // A failed read zeroes the whole array, so its earlier contents are not taken for fresh
    // samples.
    if (master->getWaveData(values, count, channel) != FMOD_OK)
        std::fill(values, values + count, 0.0f);
}

ScriptRef<MonoArray> AudioListener::GetOutputData(int numSamples, int channel)
{
    ScriptRef<MonoArray> samples = AudioAnalysis::NewFloatArray(numSamples, "AudioListener.GetOutputData");
    // The array overload fills the new array in place; with audio disabled it returns early and
    // the array goes back as NewFloatArray made it.
    GetOutputData(samples.Get(), channel);
    return samples;
}

void AudioListener::GetSpectrumData(MonoArray* samples, int channel, int window)
{
    FMOD::ChannelGroup* master = MasterMix(channel, "GetSpectrumDataHelper",
                                           "Audio system is disabled, so AudioSettings.GetSpectrumData cannot be "
                                           "called. Please check the audio project settings.");
    int count = 0;
    float* values = AudioAnalysis::FloatElements(samples, count);
    if (master == nullptr || values == nullptr)
        return;
    // The window is tested first because || stops there, so an unknown number is not cast to the
    // kit's enum. A size the kit refuses, such as 100, fails in getSpectrum and ends in the same
    // zero fill.
    if (!AudioAnalysis::IsKitWindow(window) ||
        master->getSpectrum(values, count, channel, static_cast<FMOD_DSP_FFT_WINDOW>(window)) != FMOD_OK)
        std::fill(values, values + count, 0.0f);
}

ScriptRef<MonoArray> AudioListener::GetSpectrumData(int numSamples, int channel, int window)
{
    ScriptRef<MonoArray> samples = AudioAnalysis::NewFloatArray(numSamples, "AudioListener.GetSpectrumData");
    GetSpectrumData(samples.Get(), channel, window);
    return samples;
}

void AudioListener::Register()
{
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "AudioListener").Parent(EngineClass("Behaviour"));
    builder.Sealed();
    RegisterRendererFaceClass(builder);
    // Static calls need no component; only the velocity mode goes through an instance. The casts
    // pick the array overloads, bound under the same names that MasterMix puts in its exception
    // text.
    FaceCalls("OrvaneEngine.AudioListener")
        .Static<&AudioListener::get_volume>("get_volume")
        .Static<&AudioListener::set_volume>("set_volume")
        .Static<&AudioListener::get_pause>("get_pause")
        .Static<&AudioListener::set_pause>("set_pause")
        .Bind<&AudioListener::get_velocityUpdateMode>("get_velocityUpdateMode")
        .Bind<&AudioListener::set_velocityUpdateMode>("set_velocityUpdateMode")
        .Static<static_cast<void (*)(MonoArray*, int)>(&AudioListener::GetOutputData)>("GetOutputDataHelper")
        .Static<static_cast<void (*)(MonoArray*, int, int)>(&AudioListener::GetSpectrumData)>("GetSpectrumDataHelper");
}
} // namespace OrvaneEngine
