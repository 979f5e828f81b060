#pragma once
// printf-style formatting into std::string, and the decimal texts of numbers.
// Results go through a fixed 10,240-byte buffer: longer output is cut to 10,239
// characters rather than failing, so a runaway argument can never overrun.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

enum
{
    kFormatBufferSize = 10240
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);

// vsnprintf into the caller's buffer: cut to size - 1 characters and terminated.
// Returns what vsnprintf returns (the untruncated length, or negative on error).
int VFormatBuffer(char* buffer, int size, const char* format, va_list args);

// Format for another string type constructible from a C text (the engine's labelled strings).
template<class TString>
TString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

template<class TString>
TString FormatString(const char* format, ...)
{
    char buffer[kFormatBufferSize];
    va_list args;
    va_start(args, format);
    VFormatBuffer(buffer, kFormatBufferSize, format, args);
    va_end(args);
    return TString(buffer);
}

std::string IntToString(int value);
std::string UnsignedIntToString(unsigned int value);
std::string Int64ToString(long long value);
std::string UnsignedInt64ToString(unsigned long long value);
std::string DoubleToString(double value);
