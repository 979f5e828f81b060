// The platform clock against Unix time stamps (whole seconds since 1970-01-01 00:00 UTC) and
// local date-times. One clock serves the game's time helpers, so tests may pin it.
#pragma once

#include "game/Base/DateTimeValue.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace Base
{
class TimeStamp
{
public:
    // Rounded to the nearest second, halves to even.
    static std::string GetUtcNowTimeStamp();
    static int64_t GetUtcNowTimeStampLong();
    static int64_t SysTimeGetEx() { return GetUtcNowTimeStampLong(); }
    // As GetUtcNowTimeStamp from the local wall clock (Unix time shifted by the zone offset).
    static std::string GetNowTimeStamp();
    // The local epoch plus the text as seconds; a text that is no number gives the local
    // epoch and a debug line.
    static DateTimeValue StampToDateTime(const std::string& seconds);
    // Seconds from the local epoch, truncated toward zero.
    static int32_t DateTimeToStamp(const DateTimeValue& value);
    // The zone's offset from UTC now, in seconds.
    static int32_t GetTimeUtcOffset();
    // Local hour × 100 + minute.
    static int32_t SysTimeGet();
    static int32_t GetDate();
    static int32_t GetNowDays() { return 0; }
    // Milliseconds since system start, wrapping at 32 bits.
    static int32_t TimeGet();

    // ---- The clock the game's time helpers share ----
    static std::chrono::system_clock::time_point Now();
    // 1970-01-01 00:00:00 in local time (the zone's offset at that moment applied).
    static DateTimeValue LocalEpoch();
    // The current local date-time.
    static DateTimeValue LocalNow();
    // The zone's offset from UTC at the given Unix second.
    static int64_t LocalOffsetAt(int64_t unixSeconds);
    // Seconds of a tick difference rounded to the nearest, halves to even.
    static int64_t RoundedSeconds(int64_t ticks);
    // A pinned clock for tests, in seconds or ticks of Unix time; nullopt returns to the
    // system clock.
    static void SetNowForTests(std::optional<int64_t> seconds);
    static void SetNowTicksForTests(std::optional<int64_t> unixTicks);
};
} // namespace Base
