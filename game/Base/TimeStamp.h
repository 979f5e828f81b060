// The current UTC time in whole seconds since 1970, as text and as a number. Tests may pin it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Base
{
class TimeStamp
{
public:
    static std::string GetUtcNowTimeStamp();
    static int64_t GetUtcNowTimeStampLong();
    // A pinned clock for tests; nullopt returns to the system clock.
    static void SetNowForTests(std::optional<int64_t> seconds);
};
} // namespace Base
