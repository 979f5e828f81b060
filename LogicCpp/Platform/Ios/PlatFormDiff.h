#pragma once
// Runtime-library calls whose bounded forms differ between platforms, and the library's
// millisecond clock. Every copy and every formatted text goes through these.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace LogicCpp
{

class PlatFormDiff
{
public:
    // Copies count bytes, but never more than destinationSize.
    static void diff_memcpy(void* destination, unsigned long destinationSize, const void* source, unsigned long count);
    // printf-style formatting writing at most size bytes including the terminating zero; the
    // result is the length of what was written (a cut text counts what fits), never more.
    static int diff_sprintf(char* buffer, unsigned long size, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static int diff_vsprintf(char* buffer, unsigned int size, const char* format, va_list arguments);
    static void diff_localtime(tm* result, const time_t* when);
    // 0 with *file set on success; 2 on failure, *file untouched.
    static int diff_fopen(FILE** file, const char* path, const char* mode);
    // Milliseconds since the first call (32-bit, wrapping).
    static int TimeGet();

    // Tests drive the clock: microseconds of the time of day. nullptr restores the system clock;
    // ResetClockForTests forgets the zero point.
    using MicrosecondClock = uint64_t (*)();
    static void SetClockForTests(MicrosecondClock clock);
    static void ResetClockForTests();
};

} // namespace LogicCpp
