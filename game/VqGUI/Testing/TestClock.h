#pragma once
// The clocks a game window reads, pinned for a test: the real time since start-up and the
// frame's time step (the GUI clock), the UTC time of the game's time stamps, and the local
// zone (TZ). Everything returns to the machine's clocks at the end.
#include "game/Base/TimeStamp.h"
#include "game/VqGUI/Tween/GuiClock.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace GameWindowTesting
{
class TestClock
{
public:
    TestClock()
    {
        if (const char* zone = std::getenv("TZ"))
            m_Zone = zone;
        VqGUI::SetClockForTests(&gui);
    }
    ~TestClock()
    {
        VqGUI::SetClockForTests(nullptr);
        Base::TimeStamp::SetNowForTests(std::nullopt);
        if (m_Zone)
            setenv("TZ", m_Zone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    // Moves the real and game clocks; the step becomes the frame's time step.
    void Advance(float seconds) { gui.Advance(seconds); }
    float RealTime() const { return gui.realTime; }
    // Unix seconds of the game's UTC clock.
    void SetUtc(int64_t unixSeconds) { Base::TimeStamp::SetNowForTests(unixSeconds); }
    // A POSIX zone ("UTC0", "CST-8") for local times.
    void SetZone(const std::string& zone)
    {
        setenv("TZ", zone.c_str(), 1);
        tzset();
    }

    VqGUI::ManualGuiClock gui;

private:
    std::optional<std::string> m_Zone;
};
} // namespace GameWindowTesting
