// The platform's date-time value as the game code uses it: 100-ns ticks from 0001-01-01
// 00:00:00, a kind (local or unspecified), calendar fields and the custom format syntax
// ("yyyy-MM-dd HH:mm:ss"). No zone conversion happens here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Base
{
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kMaxDateTimeTicks = 3155378975999999999; // 9999-12-31 23:59:59.9999999

enum class DateTimeKind
{
    Unspecified,
    Utc,
    Local
};

struct DateTimeValue
{
    int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // Fields out of their ranges raise System::ArgumentException.
    static DateTimeValue FromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                    DateTimeKind kind = DateTimeKind::Unspecified);
    // Raises System::ArgumentException beyond the representable range.
    DateTimeValue AddTicks(int64_t delta) const;
    DateTimeValue AddSeconds(int64_t seconds) const;

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;

    // The custom format syntax: y, M, d, H, h, m, s, f and t runs, quoted and escaped
    // literals; any other character stands for itself. The empty format is
    // "yyyy-MM-dd HH:mm:ss".
    std::string ToString(std::string_view format) const;
    bool operator==(const DateTimeValue& other) const { return ticks == other.ticks; }
};

// Ticks of 1970-01-01 00:00:00.
constexpr int64_t kUnixEpochTicks = 621355968000000000;
} // namespace Base
