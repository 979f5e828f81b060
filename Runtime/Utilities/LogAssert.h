#pragma once
// The engine's one log entry, DebugStringToFile, and the console print beside it.
// The mode flags of an entry choose its log type (what the log callbacks receive) and its
// console writer (the type the console handler receives); the two can differ.
#include <cstdarg>
#include <cstdio>
#include <string>

enum LogType : int
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4, // log callbacks only
    kLogTypeConsole = 5,   // plain console text from printf_console (console handler only)
};

enum LogMode : int
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,
    kLogModeScriptError = 0x100,
    kLogModeScriptWarning = 0x200,
    kLogModeScriptLog = 0x400,
    kLogModeScriptException = 0x20000,
    kLogModeScriptAssert = 0x200000,
};

// Masks over the mode that choose the log type and the console writer.
enum LogModeMask : int
{
    kLogModeMaskException = 0x20000,
    kLogModeMaskError = 0x102951,
    kLogModeMaskAssert = 0x200002,
    kLogModeMaskWarning = 0x1280,
    kLogModeMaskLogWriter = 0x404,
    kLogModeMaskWarningWriter = 0x280,
    kLogModeMaskAlwaysFileAndLine = 0x300,
};

enum StackTraceLogType : int
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

struct CppLogEntry;
using LogEntryCallback = void (*)(const CppLogEntry&);
// Returns true when the text shall also go to the console file.
using LogEntryHandler = bool (*)(LogType type, const char* format, va_list args);
// May fill both stack traces and change the file name and line of an entry.
using LogPreprocessor = void (*)(const char* message, std::string& strippedStackTrace, std::string& stackTrace,
                                 int errorNum, std::string& file, int* line, int mode, int instanceID);

// ---- The log entry ----

// The instance ID, identifier and callback are accepted and reach no receiver here.
void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID = 0,
                       int identifier = 0, LogEntryCallback callback = nullptr);
// The second half of the entry, for callers that have stack traces already. The stack
// trace may be null; the stripped stack trace should not be (null is read as empty).
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStackTrace,
                                              const char* stackTrace, int errorNum, const char* file, int line,
                                              int mode, int instanceID = 0, int identifier = 0,
                                              LogEntryCallback callback = nullptr);

// Maps a mode onto the type the log callbacks receive.
LogType LogTypeFromMode(int mode);

// ---- Console ----

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(LogType type, const char* format, va_list args);

// The four console writers: printf_consolev with log type 3, 2, 1 and 0.
void InternalLogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalWarningConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalAssertConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text through printf_console, one line per piece, cutting lines longer than
// maxLineLength (-1: 1023) and skipping empty lines.
void DebugTextLineByLine(const char* text, int maxLineLength = -1);

void SetLogEntryHandler(LogEntryHandler handler);
void RegisterLogPreprocessor(LogPreprocessor preprocessor);

void SetStackTraceLogType(StackTraceLogType type);
StackTraceLogType GetStackTraceLogType();

// This system keeps no console entries: no effect.
void RemoveErrorWithIdentifierFromConsole(int identifier);
void DeveloperConsole_OpenConsoleFile();
// Run-time clean-up. The console handler and the preprocessor stay as they are.
void ReleaseLogHandlers();

// ---- Once-only messages ----

// Logs once per (message, mode, instance ID) until ClearRepeatingLogMessageState; before
// run-time initialisation every call logs.
void LogRepeatingStringWithFlags(const std::string& message, int mode, int instanceID = 0);
void ClearRepeatingLogMessageState();

// ---- Tests ----

// Redirects the console file (null: standard output again at the next write).
void SetConsoleFileForTests(FILE* file);

// Engine call sites pass the empty file name and their own line.
#define ErrorString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeError)
#define FatalErrorString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeError | kLogModeFatal)
#define WarningString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeScriptWarning)
#define LogString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeLog)
#define ErrorStringObject(message, instanceID)                                                                         \
    DebugStringToFile((message), 0, "", __LINE__, kLogModeError, (instanceID))
