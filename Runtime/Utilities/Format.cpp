/*
 * Formats printf-style arguments into std::string. The number helpers call Format, which hands its
 * argument list to VFormat; that formats into a stack buffer through VFormatBuffer and copies the
 * text out.
 */
#include "Runtime/Utilities/Format.h"

#include <cstdio>

int VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    if (buffer == nullptr || size <= 0)
        return 0;
    int written = vsnprintf(buffer, static_cast<size_t>(size), format, args);
    // Some C libraries leave the buffer unterminated on an encoding error.
    if (written < 0)
        buffer[0] = '\0';
    return written;
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    // The result can be ignored: the buffer is terminated even on error, where the string comes
    // out empty.
    VFormatBuffer(buffer, kFormatBufferSize, format, args);
    return std::string(buffer);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

std::string IntToString(int value)
{
    return Format("%i", value);
}

std::string UnsignedIntToString(unsigned int value)
{
    return Format("%u", value);
}

std::string Int64ToString(long long value)
{
    return Format("%lli", value);
}

std::string UnsignedInt64ToString(unsigned long long value)
{
    return Format("%llu", value);
}

std::string DoubleToString(double value)
{
    // "%f" prints six decimals: 0.1234567 gives "0.123457".
    return Format("%f", value);
}
