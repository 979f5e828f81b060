#include "game/Base/TimeStamp.h"

#include <chrono>

namespace Base
{
namespace
{
std::optional<int64_t>& PinnedTimeStampNow()
{
    static std::optional<int64_t> pinned;
    return pinned;
}
} // namespace

std::string TimeStamp::GetUtcNowTimeStamp()
{
    return std::to_string(GetUtcNowTimeStampLong());
}

int64_t TimeStamp::GetUtcNowTimeStampLong()
{
    if (PinnedTimeStampNow())
        return *PinnedTimeStampNow();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void TimeStamp::SetNowForTests(std::optional<int64_t> seconds)
{
    PinnedTimeStampNow() = seconds;
}
} // namespace Base
