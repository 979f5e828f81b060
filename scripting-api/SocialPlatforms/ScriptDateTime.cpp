/*
 * Converts Unix time, the system clock and day offsets into tick counts, and ticks back into text.
 * The functions that read seconds add them to kUnixEpochTicks, and ToString takes the same epoch
 * off again before it works out the calendar date. No time zone is stored, so ticks alone don't
 * tell a local value from a UTC one.
 */
#include "scripting-api/SocialPlatforms/ScriptDateTime.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/time.h>

namespace OrvaneEngine::SocialPlatforms
{
ScriptDateTime ScriptDateTime::FromUnixSeconds(int64_t seconds)
{
    constexpr int64_t kMinSeconds = -kUnixEpochTicks / kTicksPerSecond;
    constexpr int64_t kMaxSeconds = (kMaxTicks - kUnixEpochTicks) / kTicksPerSecond;
    // Tested before the multiplication below, which could overflow int64_t for far-off seconds.
    // The limits come to -62135596800, which gives tick 0, and 253402300799, the last whole second
    // of the range.
    if (seconds < kMinSeconds || seconds > kMaxSeconds)
    {
        WarningString("Social: a date outside the date range was clamped to its nearest end.");
        return ScriptDateTime{seconds < kMinSeconds ? 0 : kMaxTicks};
    }
    return ScriptDateTime{kUnixEpochTicks + seconds * kTicksPerSecond};
}

ScriptDateTime ScriptDateTime::Now()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    const time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    // Adds the zone's offset from UTC so that the ticks spell local wall time; at UTC+1 this is
    // 3600 seconds more.
    const int64_t localSeconds = static_cast<int64_t>(seconds) + local.tm_gmtoff;
    return ScriptDateTime{kUnixEpochTicks + localSeconds * kTicksPerSecond + static_cast<int64_t>(now.tv_usec) * 10};
}

ScriptDateTime ScriptDateTime::AddDays(int days) const
{
    const int64_t delta = static_cast<int64_t>(days) * 86400 * kTicksPerSecond;
    // Clamps without a log line: one day back from tick 0 stays at tick 0.
    return ScriptDateTime{std::clamp(ticks + delta, int64_t{0}, kMaxTicks)};
}

std::string ScriptDateTime::ToString() const
{
    // Civil date from days since 0001-01-01 (proleptic Gregorian), through days since 1970.
    const int64_t totalSeconds = ticks / kTicksPerSecond;
    const int64_t days = totalSeconds / 86400 - kUnixEpochTicks / kTicksPerSecond / 86400;
    const int64_t secondOfDay = totalSeconds % 86400;
    // Shifts the count to start at 0000-03-01, so a leap day falls at the end of its counted year.
    // For days = 0: z is 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which gives
    // January 1, 1970.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[40];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%02d", static_cast<int>(month), static_cast<int>(day),
                  static_cast<int>(year), static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60),
                  static_cast<int>(secondOfDay % 60));
    return text;
}
} // namespace OrvaneEngine::SocialPlatforms
