/*
 * Splits 64-bit seconds into the two stored parts and joins them again.
 */
#include "Runtime/Utilities/DateTime.h"

#include <ctime>

int64_t DateTime::GetSeconds() const
{
    // For -1 the parts are 0xFFFF and 0xFFFFFFFF; bit 47 is set, so the upper 16 bits are filled
    // and -1 comes back.
    const uint64_t count = (uint64_t(highSeconds) << 32) | lowSeconds;
    // Bit 47 is the sign of the 48-bit count.
    return (count & (uint64_t(1) << 47)) != 0 ? int64_t(count | 0xFFFF000000000000ull) : int64_t(count);
}

void UnixTimeToOrvaneTime(int64_t seconds, DateTime& dateTime)
{
    const uint64_t count = uint64_t(seconds);
    dateTime.highSeconds = uint16_t(count >> 32);
    dateTime.fraction = 0;
    dateTime.lowSeconds = uint32_t(count);
}

DateTime GetCurrentTimeAsDateTime()
{
    DateTime dateTime;
    UnixTimeToOrvaneTime(int64_t(std::time(nullptr)), dateTime);
    return dateTime;
}
