/*
 * Turns the system clock, or a pinned time, into Unix stamps, local date-times and clock numbers.
 * The wall-clock readers go through Now, so a pin reaches them, while TimeGet reads the boot clock
 * and ignores it. LocalOffsetAt supplies the zone shift, RoundedSeconds brings ticks back to
 * seconds, and LocalEpoch is the base for converting stamps both ways.
 */
#include "game/Base/TimeStamp.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "game/Global/LogModule.h"

#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>

namespace Base
{
namespace
{
// Unix time in 100-ns ticks while pinned, else kNotPinned. The log reads the clock from any
// thread.
constexpr int64_t kNotPinned = INT64_MIN;
std::atomic<int64_t> s_PinnedNowTicks{kNotPinned};

int64_t UnixTicksNow()
{
    const auto since = TimeStamp::Now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100;
}

tm LocalFieldsNow()
{
    const time_t now = std::chrono::system_clock::to_time_t(TimeStamp::Now());
    tm local{};
    localtime_r(&now, &local);
    return local;
}
} // namespace

std::chrono::system_clock::time_point TimeStamp::Now()
{
    const int64_t pinned = s_PinnedNowTicks.load();
    if (pinned != kNotPinned)
        return std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(pinned * 100)));
    return std::chrono::system_clock::now();
}

void TimeStamp::SetNowForTests(std::optional<int64_t> seconds)
{
    s_PinnedNowTicks = seconds ? *seconds * kTicksPerSecond : kNotPinned;
}

void TimeStamp::SetNowTicksForTests(std::optional<int64_t> unixTicks)
{
    s_PinnedNowTicks = unixTicks ? *unixTicks : kNotPinned;
}

int64_t TimeStamp::LocalOffsetAt(int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    // localtime_r returns null when the year does not fit in tm; the offset then counts as zero.
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}

int64_t TimeStamp::RoundedSeconds(int64_t ticks)
{
    // Whole seconds exactly, then the remainder rounded with halves to even, so large counts
    // keep every digit.
    int64_t seconds = ticks / kTicksPerSecond;
    int64_t rest = ticks % kTicksPerSecond;
    // Division truncates toward zero, so a negative count leaves a negative rest. -1 tick becomes
    // second -1 with a rest of 9999999, which rounds up to 0.
    if (rest < 0)
    {
        rest += kTicksPerSecond;
        --seconds;
    }
    if (rest > kTicksPerSecond / 2 || (rest == kTicksPerSecond / 2 && (seconds & 1) != 0))
        ++seconds;
    return seconds;
}

DateTimeValue TimeStamp::LocalEpoch()
{
    return DateTimeValue{kUnixEpochTicks, DateTimeKind::Local}.AddSeconds(LocalOffsetAt(0));
}

DateTimeValue TimeStamp::LocalNow()
{
    // One clock reading serves both the time and the offset, so they cannot fall on different
    // sides of a zone change.
    const int64_t unixTicks = UnixTicksNow();
    const int64_t offset = LocalOffsetAt(unixTicks / kTicksPerSecond);
    return DateTimeValue{kUnixEpochTicks + unixTicks, DateTimeKind::Local}.AddSeconds(offset);
}

std::string TimeStamp::GetUtcNowTimeStamp()
{
    return std::to_string(GetUtcNowTimeStampLong());
}

int64_t TimeStamp::GetUtcNowTimeStampLong()
{
    return RoundedSeconds(UnixTicksNow());
}

std::string TimeStamp::GetNowTimeStamp()
{
    const int64_t unixTicks = UnixTicksNow();
    return std::to_string(RoundedSeconds(unixTicks + LocalOffsetAt(unixTicks / kTicksPerSecond) * kTicksPerSecond));
}

DateTimeValue TimeStamp::StampToDateTime(const std::string& seconds)
{
    // Seven zeros turn seconds into ticks within the text, so 12 parses as 120000000 and a count
    // too large shows up as a parse error, not as an overflowing multiplication.
    const std::string text = seconds + "0000000";
    int64_t ticks = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars accepts a minus sign but no plus sign.
    if (begin != end && *begin == '+')
        ++begin;
    const auto [stop, error] = std::from_chars(begin, end, ticks);
    // from_chars stops at the first foreign character without an error, so the end has to be
    // checked too.
    if (error != std::errc() || stop != end)
    {
        const char* why = error == std::errc::result_out_of_range
                              ? "Value was either too large or too small for an Int64."
                              : "Input string was not in a correct format.";
        LogModule::LogDebug("time stamp {0} is no count of seconds (at most {1}): {2}", seconds,
                            std::numeric_limits<int64_t>::max(), why);
        // A text such as 12a has already left 12 in ticks.
        ticks = 0;
    }
    return LocalEpoch().AddTicks(ticks);
}

int32_t TimeStamp::DateTimeToStamp(const DateTimeValue& value)
{
    // Only the ticks are compared and the kind is not looked at, so the value has to be in local
    // time.
    return static_cast<int32_t>((value.ticks - LocalEpoch().ticks) / kTicksPerSecond);
}

int32_t TimeStamp::GetTimeUtcOffset()
{
    return static_cast<int32_t>(LocalOffsetAt(std::chrono::system_clock::to_time_t(Now())));
}

int32_t TimeStamp::SysTimeGet()
{
    const tm local = LocalFieldsNow();
    return local.tm_hour * 100 + local.tm_min;
}

int32_t TimeStamp::GetDate()
{
    return LocalFieldsNow().tm_mday;
}

int32_t TimeStamp::TimeGet()
{
    timespec now{};
    // CLOCK_BOOTTIME also counts time spent suspended and does not move when the wall clock is
    // set.
    clock_gettime(CLOCK_BOOTTIME, &now);
    const uint64_t millis = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec / 1000000);
    // The low 32 bits are kept, so the result turns negative after 2147483647 ms, nearly 25 days.
    return static_cast<int32_t>(static_cast<uint32_t>(millis));
}
} // namespace Base
