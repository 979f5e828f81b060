// Times in the game servers' own zone, UTC+8, whatever the device's zone.
#pragma once

#include <cstdint>

class DateTimeEx
{
public:
    // The local wall-clock time counted from 1970-01-01 08:00 in seconds: the Unix time on a
    // device that runs in UTC+8.
    static uint64_t GetCreatetime();
};
