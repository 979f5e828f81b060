#pragma once
// Microphone (script side): recording from the host's capture devices into clips. A device is
// named as `devices` lists it; a name that no device bears is the default microphone. Without
// audio nothing records: Start gives null, the queries false and 0.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"

namespace OrvaneEngine
{
class AudioClip;

class Microphone
{
public:
    // A new clip of lengthSec seconds at frequency, recorded into from now on (from its start
    // again when looping), or null with "Starting Microphone failed". More than an hour is refused.
    static AudioClip* Start(MonoString* deviceName, bool loop, int lengthSec, int frequency);
    static void End(MonoString* deviceName);
    // The recording devices' names, a new array on each call.
    static MonoArray* get_devices();
    static bool IsRecording(MonoString* deviceName);
    // The frame the device writes next.
    static int GetPosition(MonoString* deviceName);
    static void GetDeviceCaps(MonoString* deviceName, int& minFreq, int& maxFreq);

    static void Register();
};
} // namespace OrvaneEngine
