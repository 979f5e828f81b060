#pragma once
// Wall-clock helpers of the library: the time in seconds and the local time as text.
#include <ctime>

namespace LogicCpp
{

// Current time in seconds since 1970; also kept as the last time read.
int SysTimeGetEx();

// Current local time formatted with strftime into one shared 32-byte buffer; valid until
// the next call. An expansion that does not fit gives the empty text, never an overrun.
const char* GetSysTimeStr(const char* format);

// A given time as local time text, into the same shared buffer and with the same bounds.
const char* GetTimeStr(time_t when, const char* format);

// The clock every wall-time reading of the library goes through; tests inject their own.
using WallClock = time_t (*)();
void SetWallClockForTests(WallClock clock); // nullptr restores the system clock
time_t ReadWallClock();

} // namespace LogicCpp
