/*
 * Lets scripts read and replace the engine's audio configuration and hear when it changes. Calls
 * reach the engine through RunningManager, which gives null while audio is off, and the functions
 * then answer with zeros or false. The retired setters read the whole configuration, change one
 * field and send it back through Reset. Change handlers live in one list shared by add, remove and
 * invoke, and AttachToAudioManager connects that list to the manager.
 */
#include "scripting-api/Audio/AudioSettings.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace OrvaneEngine
{
// Five 32-bit fields make 20 bytes, which puts sampleRate at offset 8 and numVirtualVoices at 16.
// The build stops if the engine's struct grows or moves either of these fields.
static_assert(sizeof(AudioConfiguration) == 20 && sizeof(AudioConfiguration) == sizeof(AudioConfigurationScripting));
static_assert(offsetof(AudioConfiguration, sampleRate) == offsetof(AudioConfigurationScripting, sampleRate) &&
              offsetof(AudioConfiguration, numVirtualVoices) ==
                  offsetof(AudioConfigurationScripting, numVirtualVoices));

namespace
{
// A static inside the function is built on first use, so a handler can be added during static
// initialisation. Nothing locks the list, so add, remove and invoke belong on one thread.
std::vector<AudioSettings::AudioConfigurationChangeHandler>& ConfigurationHandlers()
{
    static std::vector<AudioSettings::AudioConfigurationChangeHandler> handlers;
    return handlers;
}

// The running manager, or null with the line the member logs while audio is disabled.
::AudioManager* RunningManager(const char* disabledMessage)
{
    ::AudioManager* manager = GetAudioManagerPtr();
    // The null test has to come first, since the other two call through the pointer. A manager
    // returned from here also has an FMOD system, so callers use GetFMODSystem() without testing
    // it again.
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr)
    {
        if (disabledMessage != nullptr)
            ErrorString(disabledMessage);
        return nullptr;
    }
    return manager;
}

// Copies field by field, so a field added to both structs must also be added here and to the list
// in GetConfiguration.
AudioConfigurationScripting EngineConfigurationOf(const AudioConfiguration& config)
{
    AudioConfigurationScripting engine;
    engine.speakerMode = config.speakerMode;
    engine.dspBufferSize = config.dspBufferSize;
    engine.sampleRate = config.sampleRate;
    engine.numRealVoices = config.numRealVoices;
    engine.numVirtualVoices = config.numVirtualVoices;
    return engine;
}

void AudioSettings_INTERNAL_CALL_GetConfiguration(AudioConfiguration& out)
{
    // Cleared first, so the caller gets five zeros and not stale values when audio is off.
    out = AudioConfiguration();
    if (::AudioManager* manager = RunningManager(nullptr))
    {
        const AudioConfigurationScripting config = manager->GetConfiguration();
        // The values are matched by position, so they must stay in the order AudioConfiguration
        // declares them.
        out = {config.speakerMode, config.dspBufferSize, config.sampleRate, config.numRealVoices,
               config.numVirtualVoices};
    }
}

bool AudioSettings_INTERNAL_CALL_Reset(const AudioConfiguration& config)
{
    ::AudioManager* manager = RunningManager(nullptr);
    // Without a running manager this is false with no log line; reporting is left to the caller.
    return manager != nullptr && manager->SetConfiguration(EngineConfigurationOf(config));
}

// A retired setter: one field of the current configuration replaced, then applied.
template<class Change>
void ReplaceConfiguration(const char* deprecation, const char* failure, Change&& change)
{
    WarningString(deprecation);
    AudioConfiguration config;
    // The current values are read first because Reset takes a whole configuration. With {2, 1024,
    // 48000, 32, 512}, setting the sample rate to 44100 sends {2, 1024, 44100, 32, 512}. While
    // audio is off the read gives zeros, Reset returns false, and the failure line follows the
    // deprecation line.
    AudioSettings_INTERNAL_CALL_GetConfiguration(config);
    change(config);
    if (!AudioSettings_INTERNAL_CALL_Reset(config))
        WarningString(failure);
}

int AudioSettings_get_driverCapabilities()
{
    ::AudioManager* manager = RunningManager(nullptr);
    return manager != nullptr ? manager->GetDriverSpeakerMode() : 0;
}

int AudioSettings_get_speakerMode()
{
    AudioConfiguration config;
    AudioSettings_INTERNAL_CALL_GetConfiguration(config);
    return config.speakerMode;
}

void AudioSettings_set_speakerMode(int value)
{
    ReplaceConfiguration("Setting AudioSettings.speakerMode is deprecated and has been replaced by audio project "
                         "settings and the AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                         "Setting AudioSettings.speakerMode failed",
                         [value](AudioConfiguration& config) { config.speakerMode = value; });
}

double AudioSettings_get_dspTime()
{
    ::AudioManager* manager = RunningManager(nullptr);
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

int AudioSettings_get_outputSampleRate()
{
    // This call is here for its error line; the configuration read below uses the quiet form, so
    // the error is logged once.
    if (RunningManager("Audio system is disabled, so AudioSettings.outputSampleRate cannot be queried. Please check "
                       "the audio project settings.") == nullptr)
        return 0;
    AudioConfiguration config;
    AudioSettings_INTERNAL_CALL_GetConfiguration(config);
    return config.sampleRate;
}

void AudioSettings_set_outputSampleRate(int value)
{
    ReplaceConfiguration("Setting AudioSettings.outputSampleRate is deprecated and has been replaced by audio project "
                         "settings and the AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                         "Setting AudioSettings.outputSampleRate failed",
                         [value](AudioConfiguration& config) { config.sampleRate = value; });
}

void AudioSettings_GetDSPBufferSize(int& bufferLength, int& numBuffers)
{
    // Zeroed before the first exit, so both results are 0 when audio is off or FMOD reports an
    // error. The first case logs an error, the second is silent.
    bufferLength = 0;
    numBuffers = 0;
    ::AudioManager* manager = RunningManager("Audio system is disabled, so AudioSettings.GetDSPBufferSize cannot be "
                                             "called. Please check the audio project settings.");
    if (manager == nullptr)
        return;
    // FMOD writes the length through an unsigned pointer, so it goes into a local and is converted
    // on success.
    unsigned int length = 0;
    int count = 0;
    if (manager->GetFMODSystem()->getDSPBufferSize(&length, &count) == FMOD_OK)
    {
        bufferLength = static_cast<int>(length);
        numBuffers = count;
    }
}

void AudioSettings_SetDSPBufferSize(int bufferLength, int numBuffers)
{
    ReplaceConfiguration("SetDSPBufferSize is deprecated and has been replaced by audio project settings and the "
                         "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                         "SetDSPBufferSize failed",
                         [bufferLength](AudioConfiguration& config) { config.dspBufferSize = bufferLength; });
}
} // namespace

// The public members from here to Reset forward to the functions Register binds, so C++ callers
// and scripts get the same checks and log lines.
int AudioSettings::get_driverCapabilities()
{
    return AudioSettings_get_driverCapabilities();
}

int AudioSettings::get_speakerMode()
{
    return AudioSettings_get_speakerMode();
}

void AudioSettings::set_speakerMode(int value)
{
    AudioSettings_set_speakerMode(value);
}

double AudioSettings::get_dspTime()
{
    return AudioSettings_get_dspTime();
}

int AudioSettings::get_outputSampleRate()
{
    return AudioSettings_get_outputSampleRate();
}

void AudioSettings::set_outputSampleRate(int value)
{
    AudioSettings_set_outputSampleRate(value);
}

void AudioSettings::GetDSPBufferSize(int& bufferLength, int& numBuffers)
{
    AudioSettings_GetDSPBufferSize(bufferLength, numBuffers);
}

void AudioSettings::SetDSPBufferSize(int bufferLength, int numBuffers)
{
    AudioSettings_SetDSPBufferSize(bufferLength, numBuffers);
}

AudioConfiguration AudioSettings::GetConfiguration()
{
    AudioConfiguration config;
    AudioSettings_INTERNAL_CALL_GetConfiguration(config);
    return config;
}

bool AudioSettings::Reset(const AudioConfiguration& config)
{
    return AudioSettings_INTERNAL_CALL_Reset(config);
}

void AudioSettings::add_OnAudioConfigurationChanged(const AudioConfigurationChangeHandler& handler)
{
    if (!handler)
        return;
    // Duplicates are kept: a handler added twice is called twice, and one remove takes away one of
    // them.
    ConfigurationHandlers().push_back(handler);
    AttachToAudioManager();
}

void AudioSettings::remove_OnAudioConfigurationChanged(const AudioConfigurationChangeHandler& handler)
{
    // The last one added goes first, as delegate removal takes it.
    std::vector<AudioConfigurationChangeHandler>& handlers = ConfigurationHandlers();
    const auto found = std::find(handlers.rbegin(), handlers.rend(), handler);
    // A reverse iterator's base() is one place past its element, so stepping on first gives the
    // element itself. With {A, B, A}, removing A finds index 2, erases index 2 and leaves {A, B}.
    if (found != handlers.rend())
        handlers.erase(std::next(found).base());
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // A handler may add or remove handlers: the call goes to those of the moment it started.
    const std::vector<AudioConfigurationChangeHandler> handlers = ConfigurationHandlers();
    // The loop runs over a copy because push_back in a handler could reallocate the shared list
    // and leave the iterators dangling.
    for (const AudioConfigurationChangeHandler& handler : handlers)
        handler(deviceWasChanged);
}

void AudioSettings::AttachToAudioManager()
{
    // Asks for the manager itself and not RunningManager, so the callback is set while audio is
    // disabled too. With no manager nothing is attached, and the handlers wait in the list until a
    // later call finds one.
    if (::AudioManager* manager = GetAudioManagerPtr())
        manager->SetConfigurationChangedCallback([](bool deviceWasChanged)
                                                 { InvokeOnAudioConfigurationChanged(deviceWasChanged); });
}

void AudioSettings::ResetForTests()
{
    // The manager keeps its callback, which then walks an empty list.
    ConfigurationHandlers().clear();
}

void AudioSettings::Register()
{
    EngineClassBuilder("OrvaneEngine", "AudioConfiguration")
        .ValueType(sizeof(AudioConfiguration))
        .Sealed()
        .CppType<AudioConfiguration>();
    EngineClassBuilder("OrvaneEngine", "AudioSettings").Sealed();
    // Scripts find these functions by the quoted names, so a name changed here must change on the
    // managed side too.
    InternalCallBinder<void>("OrvaneEngine.AudioSettings")
        .Static<&AudioSettings_get_driverCapabilities>("get_driverCapabilities")
        .Static<&AudioSettings_get_speakerMode>("get_speakerMode")
        .Static<&AudioSettings_set_speakerMode>("set_speakerMode")
        .Static<&AudioSettings_get_dspTime>("get_dspTime")
        .Static<&AudioSettings_get_outputSampleRate>("get_outputSampleRate")
        .Static<&AudioSettings_set_outputSampleRate>("set_outputSampleRate")
        .Static<&AudioSettings_GetDSPBufferSize>("GetDSPBufferSize")
        .Static<&AudioSettings_SetDSPBufferSize>("SetDSPBufferSize")
        .Static<&AudioSettings_INTERNAL_CALL_GetConfiguration>("INTERNAL_CALL_GetConfiguration")
        .Static<&AudioSettings_INTERNAL_CALL_Reset>("INTERNAL_CALL_Reset");
}
} // namespace OrvaneEngine
