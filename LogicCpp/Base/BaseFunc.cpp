#include "LogicCpp/Base/BaseFunc.h"

#include "LogicCpp/Platform/Ios/PlatFormDiff.h"

#include <cstring>

namespace LogicCpp
{

namespace
{
WallClock s_WallClock = nullptr;
time_t timeCurr = 0;
tm tmCurr = {};
char buff[32] = {};
} // namespace

void SetWallClockForTests(WallClock clock)
{
    s_WallClock = clock;
}

time_t ReadWallClock()
{
    return s_WallClock != nullptr ? s_WallClock() : time(nullptr);
}

int SysTimeGetEx()
{
    timeCurr = ReadWallClock();
    return static_cast<int>(timeCurr);
}

const char* GetSysTimeStr(const char* format)
{
    timeCurr = ReadWallClock();
    return GetTimeStr(timeCurr, format);
}

const char* GetTimeStr(time_t when, const char* format)
{
    PlatFormDiff::diff_localtime(&tmCurr, &when);
    memset(buff, 0, sizeof(buff));
    // strftime writes nothing useful (and returns 0) when the text would not fit.
    if (strftime(buff, sizeof(buff), format, &tmCurr) == 0)
        buff[0] = '\0';
    return buff;
}

} // namespace LogicCpp
