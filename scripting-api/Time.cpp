/*
 * Answers script reads and writes of engine time by forwarding each one to the time manager, which
 * is fetched through GetTimeManager at every call. Nothing is cached here, so the manager decides
 * which clock or limit applies. Register ties the functions to the names that scripts call them
 * by.
 */
#include "scripting-api/Time.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Input/TimeManager.h"

namespace OrvaneEngine
{
float Time::get_time()
{
    // A float has 24 significant bits, so the result grows coarser as the clock runs: from 131072
    // seconds, about 36 hours, neighbouring values lie 1/64 second apart. Short intervals are
    // better read from the delta properties than from the difference of two readings.
    return static_cast<float>(GetTimeManager().GetCurTime());
}

float Time::get_timeSinceLevelLoad()
{
    return static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
}

float Time::get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time::get_smoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}

float Time::get_fixedTime()
{
    return static_cast<float>(GetTimeManager().GetFixedTime());
}

float Time::get_unscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

float Time::get_unscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}

float Time::get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtime());
}

int Time::get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}

// Reads a different counter from get_frameCount, so a difference of frames has to stay within one
// of the two.
int Time::get_renderedFrameCount()
{
    return GetTimeManager().GetRenderFrameCount();
}

float Time::get_fixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

// The value is passed on as it comes and limits are the manager's business; read the property back
// to learn what took effect.
void Time::set_fixedDeltaTime(float value)
{
    GetTimeManager().SetFixedDeltaTime(value);
}

float Time::get_maximumDeltaTime()
{
    return GetTimeManager().GetMaximumDeltaTime();
}

void Time::set_maximumDeltaTime(float value)
{
    GetTimeManager().SetMaximumDeltaTime(value);
}

float Time::get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

void Time::set_timeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}

int Time::get_captureFramerate()
{
    return GetTimeManager().GetCaptureFramerate();
}

void Time::set_captureFramerate(int value)
{
    GetTimeManager().SetCaptureFramerate(value);
}

// The binder is typed void because none of these functions takes an instance. Getter and setter
// are separate entries, so a new writable property needs two lines here.
void Time::Register()
{
    InternalCallBinder<void>("OrvaneEngine.Time")
        .Static<&get_time>("get_time")
        .Static<&get_timeSinceLevelLoad>("get_timeSinceLevelLoad")
        .Static<&get_deltaTime>("get_deltaTime")
        .Static<&get_smoothDeltaTime>("get_smoothDeltaTime")
        .Static<&get_fixedTime>("get_fixedTime")
        .Static<&get_unscaledTime>("get_unscaledTime")
        .Static<&get_unscaledDeltaTime>("get_unscaledDeltaTime")
        .Static<&get_realtimeSinceStartup>("get_realtimeSinceStartup")
        .Static<&get_frameCount>("get_frameCount")
        .Static<&get_renderedFrameCount>("get_renderedFrameCount")
        .Static<&get_fixedDeltaTime>("get_fixedDeltaTime")
        .Static<&set_fixedDeltaTime>("set_fixedDeltaTime")
        .Static<&get_maximumDeltaTime>("get_maximumDeltaTime")
        .Static<&set_maximumDeltaTime>("set_maximumDeltaTime")
        .Static<&get_timeScale>("get_timeScale")
        .Static<&set_timeScale>("set_timeScale")
        .Static<&get_captureFramerate>("get_captureFramerate")
        .Static<&set_captureFramerate>("set_captureFramerate");
}
} // namespace OrvaneEngine
