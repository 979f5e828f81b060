#pragma once
// Reading a crash log the capture wrote: its text and the time of the crash.
#include <optional>
#include <string>

namespace CrashCapture
{
struct CrashLog
{
    // The text, in the crash-log layout the capture writes.
    std::string text;
    // Seconds since 1970 (with the fraction the log gives).
    double time = 0.0;
};

// The log held in a file's bytes; none when the bytes are not a text (a NUL byte). The time
// comes from the log's "Date/Time:" line, or, without a readable one, is the file's time.
std::optional<CrashLog> ReadCrashLog(std::string bytes, double fileTime);

// "Date/Time:" line values: "YYYY-MM-DD HH:MM:SS[.fraction] [+HHMM|-HHMM]", in seconds since
// 1970; none when the text does not parse.
std::optional<double> ParseCrashLogDate(const std::string& value);
} // namespace CrashCapture
