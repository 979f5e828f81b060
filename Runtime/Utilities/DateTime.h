#pragma once
// DateTime: the engine's time stamp, a 48-bit signed count of seconds since 1970-01-01 UTC
// split into a high 16-bit and a low 32-bit word. File systems report modification times
// with it; an all-zero value means "no time known".
#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;
    uint16_t fraction = 0; // always 0 here
    uint32_t lowSeconds = 0;

    bool IsEmpty() const { return highSeconds == 0 && fraction == 0 && lowSeconds == 0; }
    int64_t GetSeconds() const
    {
        // Sign-extend the 48-bit count.
        const int64_t raw = (static_cast<int64_t>(highSeconds) << 32) | lowSeconds;
        return (raw ^ (int64_t(1) << 47)) - (int64_t(1) << 47);
    }
    bool operator==(const DateTime& other) const
    {
        return highSeconds == other.highSeconds && fraction == other.fraction && lowSeconds == other.lowSeconds;
    }
    bool operator!=(const DateTime& other) const { return !(*this == other); }
};
static_assert(sizeof(DateTime) == 8, "DateTime is 8 bytes");

// The 32-bit signed Unix seconds, sign-extended into the 48-bit count.
void UnixTimeToOrvaneTime(int32_t seconds, DateTime& dateTime);
DateTime GetCurrentTimeAsDateTime();
