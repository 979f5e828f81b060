#include "LogicCpp/Platform/Ios/PlatFormDiff.h"

#include <cstring>
#include <sys/time.h>

namespace LogicCpp
{

namespace
{
// 64-bit storage holding a 32-bit millisecond count; zero means not yet set.
uint64_t g_timeInit = 0;
PlatFormDiff::MicrosecondClock s_Clock = nullptr;

uint64_t SystemMicroseconds()
{
    timeval now = {};
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}
} // namespace

void PlatFormDiff::diff_memcpy(void* destination, unsigned long destinationSize, const void* source,
                               unsigned long count)
{
    if (destination == nullptr || source == nullptr)
        return;
    memcpy(destination, source, count < destinationSize ? count : destinationSize);
}

int PlatFormDiff::diff_vsprintf(char* buffer, unsigned int size, const char* format, va_list arguments)
{
    if (buffer == nullptr || size == 0)
        return 0;
    int length = vsnprintf(buffer, size, format, arguments);
    if (length < 0)
    {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<unsigned>(length) < size ? length : static_cast<int>(size - 1);
}

int PlatFormDiff::diff_sprintf(char* buffer, unsigned long size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    unsigned int bounded = size > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<unsigned int>(size);
    int length = diff_vsprintf(buffer, bounded, format, arguments);
    va_end(arguments);
    return length;
}

void PlatFormDiff::diff_localtime(tm* result, const time_t* when)
{
    if (result == nullptr || when == nullptr)
        return;
    localtime_r(when, result);
}

int PlatFormDiff::diff_fopen(FILE** file, const char* path, const char* mode)
{
    if (file == nullptr || path == nullptr || mode == nullptr)
        return 2;
    FILE* opened = fopen(path, mode);
    if (opened == nullptr)
        return 2;
    *file = opened;
    return 0;
}

int PlatFormDiff::TimeGet()
{
    uint64_t micros = s_Clock != nullptr ? s_Clock() : SystemMicroseconds();
    uint32_t seconds = static_cast<uint32_t>(micros / 1000000u);
    uint32_t now = seconds * 1000u + static_cast<uint32_t>(micros % 1000000u) / 1000u;
    if (g_timeInit == 0)
        g_timeInit = now;
    return static_cast<int>(now - static_cast<uint32_t>(g_timeInit));
}

void PlatFormDiff::SetClockForTests(MicrosecondClock clock)
{
    s_Clock = clock;
}

void PlatFormDiff::ResetClockForTests()
{
    g_timeInit = 0;
}

} // namespace LogicCpp
