#pragma once
// The engine's one log entry, DebugStringToFile, and the console print beside it.
// The mode flags of an entry choose its log type and its console writer.
#include <cstdarg>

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

enum StackTraceLogType : int
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

struct CppLogEntry;
using LogEntryCallback = void (*)(const CppLogEntry&);
using LogEntryHandler = bool (*)(LogType type, const char* format, va_list args);

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode, int instanceID = 0,
                       int identifier = 0, LogEntryCallback callback = nullptr);

void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void printf_consolev(LogType type, const char* format, va_list args);

void SetLogEntryHandler(LogEntryHandler handler);

// Engine call sites pass the empty file name and their own line.
#define ErrorString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeError)
#define FatalErrorString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeError | kLogModeFatal)
#define WarningString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeScriptWarning)
#define LogString(message) DebugStringToFile((message), 0, "", __LINE__, kLogModeLog)
#define ErrorStringObject(message, instanceID) DebugStringToFile((message), 0, "", __LINE__, kLogModeError, (instanceID))
