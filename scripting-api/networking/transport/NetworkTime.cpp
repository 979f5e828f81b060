/*
 * Reads its clocks afresh on each call; the only state kept is the test source for script time.
 */
#include "scripting-api/networking/transport/NetworkTime.h"

#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "scripting-api/Time.h"

namespace OrvaneEngine::Networking
{
float NetworkRealTime()
{
    // Float steps widen with uptime: from 131072 seconds, about 36 hours, they are 1/64 second.
    return static_cast<float>(GetTimeSinceStartup());
}

namespace
{
float (*s_ScriptTimeSource)() = nullptr;
}

void SetNetworkScriptTimeForTests(float (*source)())
{
    s_ScriptTimeSource = source;
}

float NetworkScriptTime()
{
    if (s_ScriptTimeSource != nullptr)
        return s_ScriptTimeSource();
    return GetTimeManagerPtr() != nullptr ? Time::get_time() : 0.0f;
}
} // namespace OrvaneEngine::Networking
