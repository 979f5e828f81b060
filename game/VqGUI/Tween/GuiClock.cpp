/*
 * Supplies the GUI clocks from engine time, through two process-wide pointers: the current clock
 * and an optional touch time source.
 */
#include "game/VqGUI/Tween/GuiClock.h"

#include "scripting-api/Time.h"

namespace VqGUI
{
namespace
{
const GuiClock kEngineClock;
const GuiClock* s_Clock = &kEngineClock;
float (*s_TouchSource)() = nullptr;
} // namespace

float GuiClock::RealTimeSinceStartup() const
{
    return OrvaneEngine::Time::get_realtimeSinceStartup();
}

float GuiClock::GameTime() const
{
    return OrvaneEngine::Time::get_time();
}

float GuiClock::FrameDeltaTime() const
{
    return OrvaneEngine::Time::get_deltaTime();
}

float GuiClock::TouchTime() const
{
    return s_TouchSource != nullptr ? s_TouchSource() : RealTimeSinceStartup();
}

void SetTouchClock(float (*source)())
{
    s_TouchSource = source;
}

const GuiClock& Clock()
{
    return *s_Clock;
}

void SetClockForTests(const GuiClock* clock)
{
    // Only the pointer is kept, so a test's clock must stay alive until null is passed here.
    s_Clock = clock != nullptr ? clock : &kEngineClock;
}
} // namespace VqGUI
