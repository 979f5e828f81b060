#include "scripting-api/networking/transport/NetworkTime.h"

#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "scripting-api/Time.h"

namespace OrvaneEngine::Networking
{
float NetworkRealTime()
{
    return static_cast<float>(GetTimeSinceStartup());
}

float NetworkScriptTime()
{
    return GetTimeManagerPtr() != nullptr ? Time::get_time() : 0.0f;
}
} // namespace OrvaneEngine::Networking
