// Times in the game servers' own zone, UTC+8, whatever the device's zone.
#pragma once

#include "game/Base/DateTimeValue.h"

#include <cstdint>
#include <string>

class DateTimeEx
{
public:
    // The local wall-clock time counted from 1970-01-01 08:00 in seconds (rounded, halves to
    // even): the Unix time on a device that runs in UTC+8. Before that moment it raises
    // System::OverflowException.
    static uint64_t GetCreatetime();
    // The local epoch plus the seconds; text that is no number raises System::FormatException.
    static Base::DateTimeValue GetTime(const std::string& seconds);
    static Base::DateTimeValue GetTime(uint64_t seconds);
    // yyyyMMddHHmmss as seconds since 1970-01-01 08:00; a shorter text raises
    // System::ArgumentException, non-digits System::FormatException.
    static uint64_t GetCreatTime_Format1(const std::string& text);
    // The server time stamp shown in UTC+8 with the display format of the common table.
    static std::string ConvertServerTime(int64_t seconds);

    // The key of the display format in the common table, and the format used while the
    // table has none.
    static constexpr const char* kDisplayFormatKey = "ServerTimeFormat";
    static constexpr const char* kDefaultDisplayFormat = "yyyy-MM-dd HH:mm:ss";
    static void ResetForTests();
};
