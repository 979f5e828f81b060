#include "PlatformDependent/iPhonePlayer/iPhoneSettings.h"

#include <atomic>

namespace
{
// The host has no screen to dim; the flag is kept so that what scripts set reads back.
std::atomic<bool> s_IdleTimerDisabled{false};
} // namespace

bool IsIdleTimerEnabled()
{
    return !s_IdleTimerDisabled.load();
}

void SetIdleTimerEnabled(bool enabled)
{
    s_IdleTimerDisabled.store(!enabled);
}
