#pragma once
// The scripting runtime's date and time value as the social objects carry it: 100-nanosecond
// ticks since 0001-01-01 00:00:00, within the type's range (to 9999-12-31 23:59:59.9999999).
#include <cstdint>
#include <string>

namespace OrvaneEngine::SocialPlatforms
{
struct ScriptDateTime
{
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kUnixEpochTicks = 621355968000000000;
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    int64_t ticks = 0;

    // 1970-01-01 00:00:00 plus the seconds; seconds outside the type's range are clamped to its
    // ends with a log line.
    static ScriptDateTime FromUnixSeconds(int64_t seconds);
    // The current local date and time.
    static ScriptDateTime Now();
    ScriptDateTime AddDays(int days) const;
    // "MM/dd/yyyy HH:mm:ss", the runtime's default text form.
    std::string ToString() const;
    bool operator==(const ScriptDateTime& other) const = default;
};
} // namespace OrvaneEngine::SocialPlatforms
