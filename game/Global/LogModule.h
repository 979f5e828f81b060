// The game code's log: five levels, each entry formatted (composite formatting), stamped with
// the local time, appended to a dated file of its kind in the log folder and passed to the
// engine log. LogDebug and Trace are written only in debug mode. A bad format writes the raw
// text with a warning; logging never throws.
#pragma once

#include "scripting-api/FormatArgument.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel : int32_t
{
    Error = 1,
    Warn = 2,
    Info = 3,
    LogDebug = 4,
    Trace = 5
};

class LogModule
{
public:
    template<class... Args>
    static void Error(std::string_view format, const Args&... args)
    {
        Write(LogLevel::Error, format, {OrvaneEngine::FormatArgument(args)...});
    }
    template<class... Args>
    static void Warn(std::string_view format, const Args&... args)
    {
        Write(LogLevel::Warn, format, {OrvaneEngine::FormatArgument(args)...});
    }
    template<class... Args>
    static void Info(std::string_view format, const Args&... args)
    {
        Write(LogLevel::Info, format, {OrvaneEngine::FormatArgument(args)...});
    }
    template<class... Args>
    static void LogDebug(std::string_view format, const Args&... args)
    {
        Write(LogLevel::LogDebug, format, {OrvaneEngine::FormatArgument(args)...});
    }
    template<class... Args>
    static void Trace(std::string_view format, const Args&... args)
    {
        Write(LogLevel::Trace, format, {OrvaneEngine::FormatArgument(args)...});
    }

    // Debug mode or one of the three levels always written.
    static bool IsEnableLog(LogLevel level);
    // The application manager's debug mode (its IsDebug); off until it says otherwise.
    static void SetDebugMode(bool debug);
    static bool IsDebug();

    // The log folder below the persistent (else the temporary) path, created when missing;
    // the empty text, after an alert, when neither path is writable. Entries then go to the
    // engine log only: a file at the root of the file system is never written.
    static std::string GetLogPath();
    // The folder entries are written to: computed once (GetLogPath computes it again).
    static std::string LogFolder();
    static bool CreateLogDirect(const std::string& path);
    // Appends the line and a line break, opening and closing the file.
    static bool WriteLogToFile(const std::string& fileName, const std::string& line);
    // The decimal texts of bytes[first, end), clipped to the array, with no separator.
    static std::string ByteToString(const std::vector<uint8_t>& bytes, int first, int end);

    // The log folder is computed again at the next entry (tests).
    static void ResetForTests();

private:
    static void Write(LogLevel level, std::string_view format,
                      std::initializer_list<OrvaneEngine::FormatArgument> args);
};
