#include "Runtime/Utilities/DateTime.h"

#include <ctime>

void UnixTimeToOrvaneTime(int32_t seconds, DateTime& dateTime)
{
    const int64_t extended = seconds;
    dateTime.highSeconds = static_cast<uint16_t>((static_cast<uint64_t>(extended) >> 32) & 0xFFFF);
    dateTime.fraction = 0;
    dateTime.lowSeconds = static_cast<uint32_t>(static_cast<uint64_t>(extended) & 0xFFFFFFFFu);
}

DateTime GetCurrentTimeAsDateTime()
{
    DateTime result;
    UnixTimeToOrvaneTime(static_cast<int32_t>(time(nullptr)), result);
    return result;
}
