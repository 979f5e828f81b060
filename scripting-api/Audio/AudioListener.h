#pragma once
// AudioListener (script side): the one listener volume of the whole mix; 1 before audio has
// started, and a setting made then is kept for when it starts.
#include "Platform/ManagedRuntime/MonoArray.h"
#include "scripting-api/ComponentRef.h"

namespace OrvaneEngine
{
class AudioListener : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static float get_volume();
    static void set_volume(float value);
    // Pauses every source that does not ignore the listener's pause; false while audio is off.
    static bool get_pause();
    static void set_pause(bool value);
    // How the listener's velocity is updated (0 automatic, 1 fixed steps, 2 every frame).
    int get_velocityUpdateMode() const;
    void set_velocityUpdateMode(int value) const;
    // The last samples of the whole mix on one output channel, as many as the float array holds
    // (the first read starts keeping them, so it reads zeros). A channel outside the output's
    // raises "ArgumentException"; with audio disabled the array is left as it is, with a line.
    static void GetOutputData(MonoArray* samples, int channel);
    static ScriptRef<MonoArray> GetOutputData(int numSamples, int channel);
    // The magnitude spectrum of the same mix (64 to 8,192 bins, a power of two; other sizes and
    // windows give zeros), windowed by the kit's window type.
    static void GetSpectrumData(MonoArray* samples, int channel, int window);
    static ScriptRef<MonoArray> GetSpectrumData(int numSamples, int channel, int window);
    static void Register();
};
} // namespace OrvaneEngine
