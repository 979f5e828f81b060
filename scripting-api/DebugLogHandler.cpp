/*
 * Turns log calls into engine log entries. Calls from C++ come in through LogFormat, which builds
 * the final text, or LogException; calls from the runtime come in through the two binding
 * functions, which adapt the raw arguments. Both routes meet in Internal_Log and
 * Internal_LogException, where the context is reduced to an instance ID.
 */
#include "scripting-api/DebugLogHandler.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/CompositeFormat.h"

namespace
{
// Indexed by log type: Error, Assert, Warning, Log, Exception.
constexpr int kModeByLogType[5] = {0x4100, 0x204000, 0x4200, 0x4400, 0x24000};
constexpr int kModeOfOtherLogTypes = 0x204000;

int ContextInstanceID(const OrvaneEngine::ObjectRefBase& context)
{
    return Scripting::GetInstanceIDFromScriptingWrapper(context.GetWrapper());
}

// The runtime passes an integer, a string object and a bare wrapper pointer, so they are converted
// to what Internal_Log takes; a null message is logged as empty text.
void Internal_LogBinding(int32_t logType, MonoString* message, OrvaneEngine::Object* context)
{
    OrvaneEngine::DebugLogHandler::Internal_Log(static_cast<OrvaneEngine::LogType>(logType),
                                                message != nullptr ? message->text : "",
                                                OrvaneEngine::ObjectRefBase(context));
}

void Internal_LogExceptionBinding(MonoException* exception, OrvaneEngine::Object* context)
{
    OrvaneEngine::DebugLogHandler::Internal_LogException(exception, OrvaneEngine::ObjectRefBase(context));
}
} // namespace

namespace OrvaneEngine
{
void DebugLogHandler::LogFormat(LogType logType, const ObjectRefBase& context, std::string_view format,
                                std::span<const FormatArgument> args)
{
    Internal_Log(logType, FormatComposite(format, args.data(), args.size()), context);
}

void DebugLogHandler::LogException(MonoException* exception, const ObjectRefBase& context)
{
    Internal_LogException(exception, context);
}

int DebugLogHandler::ModeForLogType(LogType logType)
{
    const auto index = static_cast<uint32_t>(logType);
    // The unsigned index lets a single comparison reject both ends: 2 gives 0x4200, while 5 and -1
    // (as 4294967295) get kModeOfOtherLogTypes.
    return index < 5 ? kModeByLogType[index] : kModeOfOtherLogTypes;
}

void DebugLogHandler::Internal_Log(LogType logType, const std::string& message, const ObjectRefBase& context)
{
    DebugStringToFile(message.c_str(), 0, kBindingFile, kBindingLine, ModeForLogType(logType),
                      ContextInstanceID(context), 0, nullptr);
}

void DebugLogHandler::Internal_LogException(MonoException* exception, const ObjectRefBase& context)
{
    // No mode bits are passed here, so the fifth entry of the mode table is read in this code only
    // for an Internal_Log call of type 4.
    Scripting::LogException(exception, ContextInstanceID(context), "");
}

void DebugLogHandler::Register()
{
    InternalCallBinder<OrvaneEngine::Object*>("OrvaneEngine.DebugLogHandler")
        .Static<&Internal_LogBinding>("Internal_Log")
        .Static<&Internal_LogExceptionBinding>("Internal_LogException");
}
} // namespace OrvaneEngine
