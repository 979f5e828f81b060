#include "scripting-api/Time.h"

#include "Runtime/Input/TimeManager.h"
#include "scripting-api/InternalCalls.h"

namespace OrvaneEngine
{
float Time::get_time()
{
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

int Time::get_renderedFrameCount()
{
    return GetTimeManager().GetRenderFrameCount();
}

float Time::get_fixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}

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

void Time::Register()
{
    const InternalCallEntry entries[] = {
        {"get_time", InternalCallAddress(&get_time)},
        {"get_timeSinceLevelLoad", InternalCallAddress(&get_timeSinceLevelLoad)},
        {"get_deltaTime", InternalCallAddress(&get_deltaTime)},
        {"get_smoothDeltaTime", InternalCallAddress(&get_smoothDeltaTime)},
        {"get_fixedTime", InternalCallAddress(&get_fixedTime)},
        {"get_unscaledTime", InternalCallAddress(&get_unscaledTime)},
        {"get_unscaledDeltaTime", InternalCallAddress(&get_unscaledDeltaTime)},
        {"get_realtimeSinceStartup", InternalCallAddress(&get_realtimeSinceStartup)},
        {"get_frameCount", InternalCallAddress(&get_frameCount)},
        {"get_renderedFrameCount", InternalCallAddress(&get_renderedFrameCount)},
        {"get_fixedDeltaTime", InternalCallAddress(&get_fixedDeltaTime)},
        {"set_fixedDeltaTime", InternalCallAddress(&set_fixedDeltaTime)},
        {"get_maximumDeltaTime", InternalCallAddress(&get_maximumDeltaTime)},
        {"set_maximumDeltaTime", InternalCallAddress(&set_maximumDeltaTime)},
        {"get_timeScale", InternalCallAddress(&get_timeScale)},
        {"set_timeScale", InternalCallAddress(&set_timeScale)},
        {"get_captureFramerate", InternalCallAddress(&get_captureFramerate)},
        {"set_captureFramerate", InternalCallAddress(&set_captureFramerate)},
    };
    RegisterInternalCalls("OrvaneEngine.Time", entries);
}
} // namespace OrvaneEngine
