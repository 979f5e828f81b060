#include "scripting-api/Time.h"

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Input/TimeManager.h"

#include <string>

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
    struct Entry
    {
        const char* member;
        const void* function;
    };
    const Entry entries[] = {
        {"get_time", reinterpret_cast<const void*>(&get_time)},
        {"get_timeSinceLevelLoad", reinterpret_cast<const void*>(&get_timeSinceLevelLoad)},
        {"get_deltaTime", reinterpret_cast<const void*>(&get_deltaTime)},
        {"get_smoothDeltaTime", reinterpret_cast<const void*>(&get_smoothDeltaTime)},
        {"get_fixedTime", reinterpret_cast<const void*>(&get_fixedTime)},
        {"get_unscaledTime", reinterpret_cast<const void*>(&get_unscaledTime)},
        {"get_unscaledDeltaTime", reinterpret_cast<const void*>(&get_unscaledDeltaTime)},
        {"get_realtimeSinceStartup", reinterpret_cast<const void*>(&get_realtimeSinceStartup)},
        {"get_frameCount", reinterpret_cast<const void*>(&get_frameCount)},
        {"get_renderedFrameCount", reinterpret_cast<const void*>(&get_renderedFrameCount)},
        {"get_fixedDeltaTime", reinterpret_cast<const void*>(&get_fixedDeltaTime)},
        {"set_fixedDeltaTime", reinterpret_cast<const void*>(&set_fixedDeltaTime)},
        {"get_maximumDeltaTime", reinterpret_cast<const void*>(&get_maximumDeltaTime)},
        {"set_maximumDeltaTime", reinterpret_cast<const void*>(&set_maximumDeltaTime)},
        {"get_timeScale", reinterpret_cast<const void*>(&get_timeScale)},
        {"set_timeScale", reinterpret_cast<const void*>(&set_timeScale)},
        {"get_captureFramerate", reinterpret_cast<const void*>(&get_captureFramerate)},
        {"set_captureFramerate", reinterpret_cast<const void*>(&set_captureFramerate)},
    };
    for (const Entry& entry : entries)
        mono_add_internal_call((std::string("OrvaneEngine.Time::") + entry.member).c_str(), entry.function);
}
} // namespace OrvaneEngine
