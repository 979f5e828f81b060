/*
 * Formats an entry, stamps it with the local time, appends it to a file chosen by level and date,
 * then hands it to the engine log and the game log sink. The public level methods all end in
 * Write, which drops disabled levels before doing any work. The log folder is found at first use
 * and kept in a state guarded by a mutex; GetLogPath refreshes it and ResetForTests clears it. The
 * debug flag is atomic and read without that mutex.
 */
#include "game/Global/LogModule.h"

#include "Platform/ManagedRuntime/MonoException.h"
#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/Global/GameLog.h"
#include "game/Global/PlatFormFunc.h"
#include "scripting-api/CompositeFormat.h"
#include "scripting-api/Debug.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace
{
constexpr const char* kLogFolderName = "Log";
constexpr const char* kErrorFilePattern = "{0}/Error_{1}.log";
constexpr const char* kWarnFilePattern = "{0}/Warn_{1}.log";
constexpr const char* kGeneralFilePattern = "{0}/Log_{1}.log";
// Indexed by the numeric LogLevel, 1 to 5, so the order must follow the enum; the empty text fills
// the unused slot 0.
constexpr const char* kLinePatterns[] = {
    "", "{0} [ERROR] {1}", "{0} [WARN] {1}", "{0} [INFO] {1}", "{0} [DEBUG] {1}", "{0} [TRACE] {1}"};
constexpr const char* kAlertTitle = "Log";
constexpr const char* kAlertText = "No folder for the log files could be made; nothing is logged to files.";

std::atomic<bool> s_Debug{false};

struct LogFolderState
{
    std::mutex mutex;
    // Kept apart from path because an empty path is a valid result: without the flag, a failed
    // search and its alert would be repeated for every entry.
    bool computed = false;
    std::string path;
};

LogFolderState& Folder()
{
    // Built at the first call, so logging also works during the start-up of other static objects.
    static LogFolderState folder;
    return folder;
}

std::string LocalTimeText(const char* format, bool withMilliseconds)
{
    const auto now = Base::TimeStamp::Now();
    const time_t seconds = std::chrono::system_clock::to_time_t(now);
    tm local{};
    // The reentrant form fills the caller's tm, so threads logging at once do not share a buffer.
    localtime_r(&seconds, &local);
    char text[64];
    strftime(text, sizeof(text), format, &local);
    std::string result = text;
    if (withMilliseconds)
    {
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        char fraction[8];
        // The remainder keeps the sign of a time before 1970: -250 becomes 750, which always
        // leaves three digits.
        std::snprintf(fraction, sizeof(fraction), ".%03d", static_cast<int>(millis < 0 ? millis + 1000 : millis));
        result += fraction;
    }
    return result;
}

std::string Fill(const char* pattern, const std::string& first, const std::string& second)
{
    const OrvaneEngine::FormatArgument args[] = {first, second};
    return OrvaneEngine::FormatComposite(pattern, args, 2);
}

// Both callers hold the folder mutex, which is not recursive, so nothing called from here may log
// through this class.
std::string ComputeLogPath()
{
    // The persistent path comes first; the first base that is not empty ends the search.
    for (const std::string& base : {Base::PahtUtils::PersistentDataPath(), Base::PahtUtils::TemporaryCachePath()})
    {
        if (base.empty())
            continue;
        const std::string path = base + "/" + kLogFolderName;
        LogModule::CreateLogDirect(path);
        return path;
    }
    PlatFormFunc::MessageBox(kAlertTitle, kAlertText);
    return std::string();
}

std::string CurrentLogFolder()
{
    LogFolderState& folder = Folder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    if (!folder.computed)
    {
        folder.path = ComputeLogPath();
        folder.computed = true;
    }
    // The text is copied while the lock is held, so file writing happens outside it.
    return folder.path;
}

GameLogLevel GameLevelOf(LogLevel level)
{
    switch (level)
    {
    case LogLevel::Error:
        return GameLogLevel::Error;
    case LogLevel::Warn:
        return GameLogLevel::Warning;
    case LogLevel::Info:
        return GameLogLevel::Info;
    default:
        return GameLogLevel::Debug;
    }
}
} // namespace

bool LogModule::IsEnableLog(LogLevel level)
{
    return IsDebug() || level == LogLevel::Error || level == LogLevel::Warn || level == LogLevel::Info;
}

void LogModule::SetDebugMode(bool debug)
{
    s_Debug = debug;
}

bool LogModule::IsDebug()
{
    return s_Debug;
}

std::string LogModule::GetLogPath()
{
    LogFolderState& folder = Folder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    // Searches even when a folder is already known, so later entries follow a changed base path.
    folder.path = ComputeLogPath();
    folder.computed = true;
    return folder.path;
}

std::string LogModule::LogFolder()
{
    return CurrentLogFolder();
}

bool LogModule::CreateLogDirect(const std::string& path)
{
    std::error_code error;
    // The error_code overloads report a failure without throwing, so a log call is not broken off
    // by the file system; the result is true either way.
    if (!std::filesystem::exists(path, error))
        std::filesystem::create_directories(path, error);
    return true;
}

bool LogModule::WriteLogToFile(const std::string& fileName, const std::string& line)
{
    // Append mode creates a missing file and keeps earlier entries. A file that cannot be opened
    // loses the line but still gives true, so the result says nothing about success.
    FILE* file = std::fopen(fileName.c_str(), "ab");
    if (file == nullptr)
        return true;
    std::fwrite(line.data(), 1, line.size(), file);
    std::fputc('\n', file);
    std::fclose(file);
    return true;
}

std::string LogModule::ByteToString(const std::vector<uint8_t>& bytes, int first, int end)
{
    std::string text;
    if (first < 0 || static_cast<size_t>(first) >= bytes.size())
        return text;
    // The bytes 1, 20, 3 with first = 1 and end = 9 give "203".
    for (size_t i = static_cast<size_t>(first); i < bytes.size() && static_cast<int64_t>(i) < end; ++i)
        text += std::to_string(bytes[i]);
    return text;
}

void LogModule::ResetForTests()
{
    LogFolderState& folder = Folder();
    std::lock_guard<std::mutex> lock(folder.mutex);
    folder.computed = false;
    folder.path.clear();
    s_Debug = false;
}

void LogModule::Write(LogLevel level, std::string_view format, std::initializer_list<OrvaneEngine::FormatArgument> args)
{
    if (!IsEnableLog(level))
        return;
    std::string message;
    bool badFormat = false;
    try
    {
        message = OrvaneEngine::FormatComposite(format, args.begin(), args.size());
    }
    catch (const MonoException&)
    {
        // Outside texts reach the log as formats; a stray brace must not lose the entry.
        message.assign(format);
        // The warning waits until the entry itself is out, since its text refers to the entry
        // above.
        badFormat = true;
    }
    const std::string folder = CurrentLogFolder();
    const char* filePattern = level == LogLevel::Error  ? kErrorFilePattern
                              : level == LogLevel::Warn ? kWarnFilePattern
                                                        : kGeneralFilePattern;
    const std::string fileName = Fill(filePattern, folder, LocalTimeText("%Y-%m-%d", false));
    // The finished message goes in as an argument, so braces inside it are not read as
    // placeholders again.
    const std::string line = Fill(kLinePatterns[static_cast<int>(level)], LocalTimeText("%H:%M:%S", true), message);
    if (!folder.empty())
        WriteLogToFile(fileName, line);
    switch (level)
    {
    case LogLevel::Error:
        OrvaneEngine::Debug::LogError(line);
        break;
    case LogLevel::Warn:
        OrvaneEngine::Debug::LogWarning(line);
        break;
    default:
        OrvaneEngine::Debug::Log(line);
        break;
    }
    // The sink gets the bare message, without time or level tag; LogDebug and Trace both arrive
    // there as Debug.
    NotifyGameLogSink(GameLevelOf(level), message);
    // This enters Write again, but with a valid constant format, so the recursion stops after one
    // round.
    if (badFormat)
        Warn("{0}", std::string("the entry above was written as given: its text is no valid composite format"));
}
