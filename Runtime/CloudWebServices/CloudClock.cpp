#include "Runtime/CloudWebServices/CloudClock.h"

#include "PlatformDependent/iPhonePlayer/TimeSinceStartup.h"

#include <atomic>
#include <ctime>

namespace CloudClock
{
namespace
{
std::atomic<WallClockSource> s_WallClock{nullptr};
}

double TimeSinceStartup()
{
    return GetTimeSinceStartup();
}

int64_t SecondsSince1970()
{
    WallClockSource source = s_WallClock.load(std::memory_order_acquire);
    return source != nullptr ? source() : static_cast<int64_t>(std::time(nullptr));
}

void SetWallClockSourceForTests(WallClockSource source)
{
    s_WallClock.store(source, std::memory_order_release);
}
} // namespace CloudClock
