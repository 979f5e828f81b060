#pragma once
// Time: the script view of the engine's clocks and frame counters. Inside the fixed-step loop
// the active clock is the fixed-step one, elsewhere the frame clock; clocks held in double
// are read as float.
namespace OrvaneEngine
{
struct Time
{
    static float get_time();
    static float get_timeSinceLevelLoad();
    static float get_deltaTime();
    static float get_smoothDeltaTime();
    static float get_fixedTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    // Read from the monotonic clock at the call: it moves within a frame.
    static float get_realtimeSinceStartup();
    static int get_frameCount();
    static int get_renderedFrameCount();

    static float get_fixedDeltaTime();
    // Clamped to 0.0001..10; raises the maximum timestep to it when that is smaller.
    static void set_fixedDeltaTime(float value);
    static float get_maximumDeltaTime();
    // Never below the fixed timestep.
    static void set_maximumDeltaTime(float value);
    static float get_timeScale();
    // 0..100; anything else is refused with an error entry and the old scale stays.
    static void set_timeScale(float value);
    static int get_captureFramerate();
    static void set_captureFramerate(int value);

    // The internal calls "OrvaneEngine.Time::<member>".
    static void Register();
};
} // namespace OrvaneEngine
