/*
 * Gives scripts one static entry point for messages, warnings, errors, assertions and exceptions.
 * The plain forms hand a FormatArgument straight to the logger, while the format templates first
 * collect their arguments in LogFormatOf; both end in the logger returned by get_logger() and
 * differ in the log type and context they pass. Settings changed on that logger thus affect all
 * these calls at once. The drawing, console and break members stand beside this and do not use the
 * logger.
 */
#pragma once
// Debug: the static facade scripts log through. Every member goes to the default logger (a
// Logger over a DebugLogHandler, made on first use and never replaced); scripts change its
// behaviour through get_logger(). An Assert tests its condition before touching its
// message, so a true condition never formats anything.
#include "scripting-api/Logger.h"

#include <span>
#include <string_view>

namespace OrvaneEngine
{
// Named only in reference parameters here, so declarations are enough; code that builds arguments
// for the drawing members needs the full types.
struct Color;
struct Vector3;

struct Debug
{
    static Logger& get_logger();

    static void Log(const FormatArgument& message) { get_logger().Log(LogType::Log, message); }
    static void Log(const FormatArgument& message, const ObjectRefBase& context)
    {
        get_logger().Log(LogType::Log, message, context);
    }
    static void LogWarning(const FormatArgument& message) { get_logger().Log(LogType::Warning, message); }
    static void LogWarning(const FormatArgument& message, const ObjectRefBase& context)
    {
        get_logger().Log(LogType::Warning, message, context);
    }
    static void LogError(const FormatArgument& message) { get_logger().Log(LogType::Error, message); }
    static void LogError(const FormatArgument& message, const ObjectRefBase& context)
    {
        get_logger().Log(LogType::Error, message, context);
    }
    static void LogAssertion(const FormatArgument& message) { get_logger().Log(LogType::Assert, message); }
    static void LogAssertion(const FormatArgument& message, const ObjectRefBase& context)
    {
        get_logger().Log(LogType::Assert, message, context);
    }

    // The arguments keep their own types up to LogFormatOf, where they are converted. A form
    // without a context passes nullptr, which becomes a temporary ObjectRefBase that lives until
    // the call returns.
    template<class... Args>
    static void LogFormat(std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Log, nullptr, format, args...);
    }
    template<class... Args>
    static void LogFormat(const ObjectRefBase& context, std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Log, context, format, args...);
    }
    template<class... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Warning, nullptr, format, args...);
    }
    template<class... Args>
    static void LogWarningFormat(const ObjectRefBase& context, std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Warning, context, format, args...);
    }
    template<class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Error, nullptr, format, args...);
    }
    template<class... Args>
    static void LogErrorFormat(const ObjectRefBase& context, std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Error, context, format, args...);
    }
    template<class... Args>
    static void LogAssertionFormat(std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Assert, nullptr, format, args...);
    }
    template<class... Args>
    static void LogAssertionFormat(const ObjectRefBase& context, std::string_view format, const Args&... args)
    {
        LogFormatOf(LogType::Assert, context, format, args...);
    }

    // No format or log type is chosen here; the logger gets the exception object itself.
    static void LogException(MonoException* exception) { get_logger().LogException(exception, nullptr); }
    static void LogException(MonoException* exception, const ObjectRefBase& context)
    {
        get_logger().LogException(exception, context);
    }

    static void Assert(bool condition);
    static void Assert(bool condition, const ObjectRefBase& context);
    // The message is already a FormatArgument when the condition is tested, so a conversion from
    // another type happens at the call even if the condition is true.
    static void Assert(bool condition, const FormatArgument& message);
    static void Assert(bool condition, const FormatArgument& message, const ObjectRefBase& context);
    // A true condition skips the conversion to FormatArgument as well as the formatting, but the
    // caller's argument expressions are still evaluated, so a costly one is paid for either way.
    template<class... Args>
    static void AssertFormat(bool condition, std::string_view format, const Args&... args)
    {
        if (!condition)
            LogFormatOf(LogType::Assert, nullptr, format, args...);
    }
    template<class... Args>
    static void AssertFormat(bool condition, const ObjectRefBase& context, std::string_view format, const Args&... args)
    {
        if (!condition)
            LogFormatOf(LogType::Assert, context, format, args...);
    }

    // Lines are not drawn here: the binding does nothing. The shorter forms draw white, for
    // one frame, depth tested.
    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration, bool depthTest);
    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration);
    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color);
    static void DrawLine(const Vector3& start, const Vector3& end);
    static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration, bool depthTest);
    static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration);
    static void DrawRay(const Vector3& start, const Vector3& dir, const Color& color);
    static void DrawRay(const Vector3& start, const Vector3& dir);
    static void INTERNAL_CALL_DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration,
                                       bool depthTest);
    // The internal calls "OrvaneEngine.Debug::<member>".
    static void Register();

    // No effect here.
    static void Break() {}
    static void DebugBreak() {}
    static void ClearDeveloperConsole();
    static bool get_developerConsoleVisible();
    static void set_developerConsoleVisible(bool visible);
    static bool get_isDebugBuild();
    static void OpenConsoleFile();

    // The message of an Assert that was given none, with or without a context.
    static constexpr const char* kAssertionFailedText = "Assertion failed";

    // Tests only: the default logger as first made (its handler, flag and level).
    static void ResetForTests();

private:
    // The common end of the format templates and of both AssertFormat overloads, which have tested
    // their condition before coming here.
    template<class... Args>
    static void LogFormatOf(LogType logType, const ObjectRefBase& context, std::string_view format, const Args&... args)
    {
        // With no arguments the array below would have zero length, which C++ does not allow, so
        // an empty span goes instead. The text still passes through the logger's LogFormat as a
        // format.
        if constexpr (sizeof...(Args) == 0)
            get_logger().LogFormat(logType, context, format, std::span<const FormatArgument>());
        else
        {
            // The braces convert from left to right, so the order of the call is kept:
            // LogFormat("{0} of {1}", 3, 8) makes list[0] from 3 and list[1] from 8. The array
            // lives in this stack frame, so a handler must not keep the span after it returns.
            const FormatArgument list[] = {FormatArgument(args)...};
            get_logger().LogFormat(logType, context, format, list);
        }
    }
};
} // namespace OrvaneEngine
