/*
 * Answers the steady clock's time until a test stores a manual time, which Now() then returns
 * unchanged apart from test steps until it is reset.
 */
#include "scripting-api/GUIRepeatClock.h"

#include <optional>

namespace OrvaneEngine
{
namespace
{
std::optional<GUIRepeatTime> s_GUIRepeatManualTime;
} // namespace

GUIRepeatTime GUIRepeatClock::Now()
{
    return s_GUIRepeatManualTime ? *s_GUIRepeatManualTime : std::chrono::steady_clock::now();
}

void GUIRepeatClock::UseManualForTests()
{
    s_GUIRepeatManualTime = std::chrono::steady_clock::now();
}

void GUIRepeatClock::AdvanceForTests(std::chrono::milliseconds step)
{
    // Without a manual time set, a step has no effect.
    if (s_GUIRepeatManualTime)
        *s_GUIRepeatManualTime += step;
}

void GUIRepeatClock::ResetForTests()
{
    s_GUIRepeatManualTime.reset();
}
} // namespace OrvaneEngine
