#pragma once
// AudioSettings (script side): the audio configuration as scripts read and replace it, the audio
// clock, and the event the engine raises when the configuration changed (a new device, or a
// Reset). The retired setters still work by replacing one field of the configuration, with the
// warning that says so.
#include "scripting-api/Delegate.h"

#include <cstdint>

struct AudioConfigurationScripting;

namespace OrvaneEngine
{
// Five 32-bit fields, in the order the engine keeps them.
struct AudioConfiguration
{
    int speakerMode = 0;
    int dspBufferSize = 0;
    int sampleRate = 0;
    int numRealVoices = 0;
    int numVirtualVoices = 0;
};

class AudioSettings
{
public:
    using AudioConfigurationChangeHandler = Delegate<void(bool)>;

    static int get_driverCapabilities();
    static int get_speakerMode();
    static void set_speakerMode(int value);
    // Seconds of the audio clock; 0 while audio is off.
    static double get_dspTime();
    static int get_outputSampleRate();
    static void set_outputSampleRate(int value);
    static void GetDSPBufferSize(int& bufferLength, int& numBuffers);
    // numBuffers is not used: the engine keeps its own count.
    static void SetDSPBufferSize(int bufferLength, int numBuffers);
    static AudioConfiguration GetConfiguration();
    // True when audio runs again with the configuration; false while audio is disabled.
    static bool Reset(const AudioConfiguration& config);

    static void add_OnAudioConfigurationChanged(const AudioConfigurationChangeHandler& handler);
    static void remove_OnAudioConfigurationChanged(const AudioConfigurationChangeHandler& handler);
    // Called by the engine on the main thread: every handler of the moment, in the order added.
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
    // Hands the engine's audio manager the call above; adding a handler does it too.
    static void AttachToAudioManager();
    // Forgets every handler.
    static void ResetForTests();

    static void Register();
};
} // namespace OrvaneEngine
