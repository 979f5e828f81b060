#include "game/Global/DateTimeEx.h"

#include "game/Base/TimeStamp.h"

#include <ctime>

namespace
{
constexpr int64_t kServerZoneSeconds = 8 * 3600;

int64_t LocalUtcOffsetSeconds(int64_t utc)
{
    const time_t t = static_cast<time_t>(utc);
    tm local{};
    if (localtime_r(&t, &local) == nullptr)
        return 0;
    return local.tm_gmtoff;
}
} // namespace

uint64_t DateTimeEx::GetCreatetime()
{
    const int64_t utc = Base::TimeStamp::GetUtcNowTimeStampLong();
    return static_cast<uint64_t>(utc + LocalUtcOffsetSeconds(utc) - kServerZoneSeconds);
}
