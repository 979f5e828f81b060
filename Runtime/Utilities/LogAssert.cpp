// Interim log entry: prints to standard output. The full entry (callbacks, handler,
// console writers, recursion guard) replaces it.
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
LogEntryHandler gCurrentLogEntryHandler = nullptr;
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    gCurrentLogEntryHandler = handler;
}

void printf_consolev(LogType type, const char* format, va_list args)
{
    if (gCurrentLogEntryHandler != nullptr)
    {
        va_list copy;
        va_copy(copy, args);
        bool passOn = gCurrentLogEntryHandler(type, format, copy);
        va_end(copy);
        if (!passOn)
            return;
    }
    vfprintf(stdout, format, args);
    fflush(stdout);
}

void printf_console(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    printf_consolev(kLogTypeConsole, format, args);
    va_end(args);
}

void DebugStringToFile(const char* message, int, const char* file, int line, int, int, int, LogEntryCallback)
{
    printf_console("%s (Filename: %s Line: %i)\n", message, file, line);
}
