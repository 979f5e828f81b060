#pragma once
// DateTime: a 48-bit signed count of seconds since 1970-01-01 00:00:00 UTC, held as its
// upper 16 and lower 32 bits, with a 16-bit field between them that is kept 0. The count
// is built from 64-bit seconds, so times past 2038 stay correct. File systems report
// modification times with it; an all-zero value means "no time known".
#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;
    uint16_t fraction = 0;
    uint32_t lowSeconds = 0;

    DateTime() = default;
    // The 48-bit count, sign-extended.
    int64_t GetSeconds() const;
    bool IsEmpty() const { return highSeconds == 0 && fraction == 0 && lowSeconds == 0; }
    bool operator==(const DateTime& other) const = default;
};
static_assert(sizeof(DateTime) == 8, "DateTime is 8 bytes");

DateTime GetCurrentTimeAsDateTime();
// The seconds, sign-extended into the 48-bit count (kept modulo 2^48 beyond its range).
void UnixTimeToOrvaneTime(int64_t seconds, DateTime& dateTime);
