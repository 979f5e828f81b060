/*
 * Turns a message and its mode flags into one log entry that goes first to the registered log
 * callbacks and then to the console. DebugStringToFile lets the preprocessor supply stack traces;
 * DebugStringToFilePostprocessedStacktrace then counts errors, stops recursion, invokes the
 * callbacks and picks a console writer. The writers end in printf_consolev, where an installed
 * handler sees the text first and decides whether it also reaches the console file. The settings
 * are shared by the whole process, while the recursion flag and the error count belong to one
 * thread.
 */
#include "Runtime/Utilities/LogAssert.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LogErrorCount.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

namespace
{
// Any thread may log while the shell or a test swaps the handler: all shared settings are
// atomics.
std::atomic<LogEntryHandler> gCurrentLogEntryHandler{nullptr};
std::atomic<LogPreprocessor> gPreprocessor{nullptr};
std::atomic<FILE*> gConsoleFile{nullptr};
std::atomic<int> gStackTraceLogType{kStackTraceLogScriptOnly};

// 1 while this thread is inside the log entry: a callback or handler that logs would
// otherwise recurse without end.
thread_local int gRecursionLock = 0;

// Clears the flag on every way out of the entry: a callback or a string that throws would
// otherwise leave it set and silence this thread's log for good.
struct LogRecursionLockReset
{
    ~LogRecursionLockReset() { gRecursionLock = 0; }
};

// Key of a once-only message: calls count as repeats when text, mode and instance ID all match, so
// the same text logged for two objects appears twice.
struct RepeatingLogMessage
{
    std::string text;
    int mode;
    int instanceID;

    // Compares the integers first, so the strings are looked at only when both are equal. The
    // three fields together give the strict weak ordering that std::set needs.
    bool operator<(const RepeatingLogMessage& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return text < other.text;
    }
};

using RepeatingLogMessageSet = std::set<RepeatingLogMessage>;

RuntimeStatic<RepeatingLogMessageSet>
    s_RepeatingLogMessages(kMemUtility, 16, "LogMessages", "",
                           RuntimeStatic<RepeatingLogMessageSet>::kInitializeAtRuntimeInit, 0);
// std::mutex is constant-initialised, so once-only logging works from static initialisers.
std::mutex s_RepeatingLogMessagesMutex;

void WriteToConsoleFile(const char* format, va_list args)
{
    FILE* file = gConsoleFile.load();
    if (file == nullptr)
    {
        file = stdout;
        if (file == nullptr)
            return;
        FILE* expected = nullptr;
        // Installs stdout only while the setting is still null. If another thread has set a file
        // in between, the exchange fails and loads that file into expected, so this write follows
        // the redirect instead of undoing it.
        if (!gConsoleFile.compare_exchange_strong(expected, file))
            file = expected;
    }
    vfprintf(file, format, args);
    // Flushing on each write hands the text to the system at once, so an entry is not lost in the
    // buffer if the process crashes right after it.
    fflush(file);
}

bool ContainsLineFeed(const std::string& text)
{
    return text.find('\n') != std::string::npos;
}
} // namespace

// ---- Console ----

void printf_consolev(LogType type, const char* format, va_list args)
{
    // Loaded once, so the null test and the call use the same handler even when another thread
    // swaps it in between.
    LogEntryHandler handler = gCurrentLogEntryHandler.load();
    if (handler != nullptr)
    {
        // A va_list cannot be reused once the handler has walked it, so the handler gets a copy
        // and args stays intact for the console file.
        va_list copy;
        va_copy(copy, args);
        bool passOn = handler(type, format, copy);
        va_end(copy);
        if (!passOn)
            return;
    }
    WriteToConsoleFile(format, args);
}

// Bypasses the log entry: no callbacks, no error count and no recursion check, so text printed
// from inside a log callback still comes out.
void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(kLogTypeConsole, format, args);
    va_end(args);
}

// The generated writers differ only in their type. They share one signature so that the log entry
// can hold the chosen one in a single function pointer.
#define ORVANE_DEFINE_CONSOLE_WRITER(name, type)                                                                       \
    void name(const char* format, ...)                                                                                 \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        printf_consolev((type), format, args);                                                                         \
        va_end(args);                                                                                                  \
    }

ORVANE_DEFINE_CONSOLE_WRITER(InternalLogConsole, kLogTypeLog)
ORVANE_DEFINE_CONSOLE_WRITER(InternalWarningConsole, kLogTypeWarning)
ORVANE_DEFINE_CONSOLE_WRITER(InternalAssertConsole, kLogTypeAssert)
ORVANE_DEFINE_CONSOLE_WRITER(InternalErrorConsole, kLogTypeError)
#undef ORVANE_DEFINE_CONSOLE_WRITER

void SetLogEntryHandler(LogEntryHandler handler)
{
    // Null takes the handler out, and text then goes straight to the console file.
    gCurrentLogEntryHandler.store(handler);
}

void RegisterLogPreprocessor(LogPreprocessor preprocessor)
{
    // There is one slot: a new preprocessor replaces the previous one, and null turns
    // preprocessing off.
    gPreprocessor.store(preprocessor);
}

void SetStackTraceLogType(StackTraceLogType type)
{
    gStackTraceLogType.store(type);
}

StackTraceLogType GetStackTraceLogType()
{
    return static_cast<StackTraceLogType>(gStackTraceLogType.load());
}

void SetConsoleFileForTests(FILE* file)
{
    gConsoleFile.store(file);
}

// ---- The log entry ----

LogType LogTypeFromMode(int mode)
{
    // The order of the tests decides when several flags are set: 0x20001 carries an exception and
    // an error bit and yields the exception type, and 0x201 yields error rather than warning.
    if (mode & kLogModeMaskException)
        return kLogTypeException;
    if (mode & kLogModeMaskError)
        return kLogTypeError;
    if (mode & kLogModeMaskAssert)
        return kLogTypeAssert;
    if (mode & kLogModeMaskWarning)
        return kLogTypeWarning;
    return kLogTypeLog;
}

namespace
{
// Kept per thread so that a comparison before and after a step is not disturbed by errors other
// threads log meanwhile.
thread_local unsigned t_ErrorEntriesOnThread = 0;
} // namespace

unsigned ErrorEntriesLoggedOnThisThread()
{
    return t_ErrorEntriesOnThread;
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID,
                       int identifier, LogEntryCallback callback)
{
    std::string strippedStackTrace;
    std::string stackTrace;
    // A string of its own, because the preprocessor may replace the name; line is likewise a local
    // copy that it can change through the pointer.
    std::string fileName(file != nullptr ? file : "");

    if (LogPreprocessor preprocessor = gPreprocessor.load())
        preprocessor(message, strippedStackTrace, stackTrace, errorNum, fileName, &line, mode, instanceID);

    // Cleared after the preprocessor has run, so its changes to file and line are kept while its
    // traces reach neither the callbacks nor the console.
    if (gStackTraceLogType.load() == kStackTraceLogNone)
    {
        strippedStackTrace.clear();
        stackTrace.clear();
    }

    // c_str() is never null, so the second half adds a line break after the message even when the
    // trace is empty.
    DebugStringToFilePostprocessedStacktrace(message, strippedStackTrace.c_str(), stackTrace.c_str(), errorNum,
                                             fileName.c_str(), line, mode, instanceID, identifier, callback);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStackTrace,
                                              const char* stackTrace, int errorNum, const char* file, int line,
                                              int mode, int, int, LogEntryCallback)
{
    // stackTrace is not replaced here, because null has its own meaning below: no line break and
    // no trace are appended.
    if (message == nullptr)
        message = "";
    if (strippedStackTrace == nullptr)
        strippedStackTrace = "";
    if (file == nullptr)
        file = "";

    // Counted ahead of the recursion check, so an error logged from inside a callback still shows
    // in ErrorEntriesLoggedOnThisThread although its text is dropped.
    const LogType logType = LogTypeFromMode(mode);
    if (logType == kLogTypeError || logType == kLogTypeAssert || logType == kLogTypeException)
        ++t_ErrorEntriesOnThread;

    // A nested entry leaves before the reset object exists; otherwise its exit would clear the
    // flag that the outer entry still relies on.
    if (gRecursionLock == 1)
        return;
    gRecursionLock = 1;
    // Lives until the function returns, so the console handler called by the writers below is
    // covered as well as the callbacks.
    const LogRecursionLockReset resetOnExit;

    {
        const std::string messageText(message);
        const std::string strippedText(strippedStackTrace);
        const bool isMainThread = Thread::CurrentThreadIsMainThread();
        GlobalCallbacks::Get().logMessage.Invoke(messageText, strippedText, logType, isMainThread);
    }

    std::string consoleText(message);
    if (stackTrace != nullptr)
    {
        consoleText += '\n';
        consoleText += stackTrace;
    }

    // Chosen by separate masks, not by logType: a script exception (0x20000) is type 4 for the
    // callbacks but matches none of the three masks here, so the console handler receives type 0.
    void (*writer)(const char*, ...);
    if (mode & kLogModeMaskLogWriter)
        writer = &InternalLogConsole;
    else if (mode & kLogModeMaskWarningWriter)
        writer = &InternalWarningConsole;
    else if (mode & kLogModeMaskAssert)
        writer = &InternalAssertConsole;
    else
        writer = &InternalErrorConsole;

    const bool multiLine = ContainsLineFeed(consoleText);
    if (errorNum != 0)
    {
        writer(multiLine ? "%s \n(Error: %i Filename: %s Line: %i)\n\n" : "%s (Error: %i Filename: %s Line: %i)\n",
               consoleText.c_str(), errorNum, file, line);
    }
    else if (gStackTraceLogType.load() == kStackTraceLogNone && (mode & kLogModeMaskAlwaysFileAndLine) == 0)
    {
        // Prints message and not consoleText, so a trace handed directly to this function is left
        // out too. Modes with a bit of 0x300 do not come here.
        writer("%s\n", message);
    }
    else if (file[0] == '\0')
    {
        // No file to name (the engine's own call sites pass only their line): a
        // "(Filename:  Line: N)" would only add noise to every entry. The text ends as the
        // entry with its suffix ended, the message's own line breaks kept; with no line
        // either, trailing breaks are dropped.
        if (line == 0)
        {
            // For a message "a\n" with an empty trace the text is "a\n\n": this loop leaves "a",
            // while the single removal for a nonzero line leaves "a\n".
            while (!consoleText.empty() && consoleText.back() == '\n')
                consoleText.pop_back();
        }
        else if (!consoleText.empty() && consoleText.back() == '\n')
            consoleText.pop_back();
        writer("%s\n", consoleText.c_str());
    }
    else
    {
        writer(multiLine ? "%s \n(Filename: %s Line: %i)\n\n" : "%s (Filename: %s Line: %i)\n", consoleText.c_str(),
               file, line);
    }
}

// ---- Utilities ----

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    if (text == nullptr)
        return;
    // -1 is the documented default; 0 and other negatives would never advance.
    const size_t maxLength = maxLineLength > 0 ? static_cast<size_t>(maxLineLength) : 1023;

    auto isLineBreak = [](char c) { return c == '\n' || c == '\r'; };
    while (isLineBreak(*text))
        ++text;
    // On each pass text stands on a character that is no line break, so length is at least 1 and
    // the loop advances.
    while (*text != '\0')
    {
        // With a limit of 4, "abcdef\ngh" prints as "abcd", "ef" and "gh": after a cut there is no
        // break to skip, and the next pass takes the rest of the line.
        size_t length = std::strcspn(text, "\n\r");
        if (length > maxLength)
            length = maxLength;
        std::string piece(text, length);
        printf_console("%s\n", piece.c_str());
        text += length;
        while (isLineBreak(*text))
            ++text;
    }
}

void RemoveErrorWithIdentifierFromConsole(int) {}

void DeveloperConsole_OpenConsoleFile()
{
    // This is an ordinary error entry, so it also raises the calling thread's error count.
    ErrorString("Opening Console File is not supported on this platform.");
}

void ReleaseLogHandlers()
{
    // The log callbacks live in GlobalCallbacks and are removed by those who registered them;
    // this module owns no other handler list.
}

void LogRepeatingStringWithFlags(const std::string& message, int mode, int instanceID)
{
    {
        // The lock covers only the set. It is released before DebugStringToFile, because a log
        // callback may log a once-only message itself and would then lock the same mutex again on
        // this thread.
        std::lock_guard<std::mutex> lock(s_RepeatingLogMessagesMutex);
        if (RepeatingLogMessageSet* logged = s_RepeatingLogMessages.Get())
        {
            // insert looks up and records in one step under the lock, so of two threads with the
            // same new message only one goes on to log it.
            if (!logged->insert(RepeatingLogMessage{message, mode, instanceID}).second)
                return;
        }
    }
    DebugStringToFile(message.c_str(), 0, "", 0, mode, instanceID, 0, nullptr);
}

void ClearRepeatingLogMessageState()
{
    std::lock_guard<std::mutex> lock(s_RepeatingLogMessagesMutex);
    if (RepeatingLogMessageSet* logged = s_RepeatingLogMessages.Get())
        logged->clear();
}
