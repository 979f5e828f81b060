#pragma once
// DebugLogHandler: the default log handler. It formats the entry and hands it to the engine
// log with the mode bits of its log type and the context's instance ID.
#include "scripting-api/Logger.h"

#include <string>

namespace OrvaneEngine
{
class DebugLogHandler : public ILogHandler
{
public:
    void LogFormat(LogType logType, const ObjectRefBase& context, std::string_view format,
                   std::span<const FormatArgument> args) override;
    void LogException(MonoException* exception, const ObjectRefBase& context) override;

    // An entry without a stack trace; a type outside 0..4 logs as an assertion.
    static void Internal_Log(LogType logType, const std::string& message, const ObjectRefBase& context);
    // One exception entry with the message and cleaned trace of the exception's chain.
    static void Internal_LogException(MonoException* exception, const ObjectRefBase& context);
    // The engine-log mode bits of a log type.
    static int ModeForLogType(LogType logType);

    // The source file the entries name, with line 37.
    static constexpr const char* kBindingFile = "scripting-api/DebugLogHandler.cpp";
    static constexpr int kBindingLine = 37;

    // The internal calls "OrvaneEngine.DebugLogHandler::Internal_Log" and "...::Internal_LogException".
    static void Register();
};
} // namespace OrvaneEngine
