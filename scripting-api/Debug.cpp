/*
 * Holds the out-of-line half of the script logging facade: the shared logger, the asserts, the
 * console and build queries, line drawing and the binding of internal calls. A failed assert
 * becomes an ordinary log entry of type Assert; the assert itself neither throws nor stops the
 * caller. The drawing overloads fill in missing arguments and funnel into the five-argument
 * DrawLine, a ray being first turned into a line. Register makes the bound functions reachable
 * from scripts.
 */
#include "scripting-api/Debug.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Color.h"
#include "scripting-api/DebugLogHandler.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
Logger& Debug::get_logger()
{
    // A function-local static is built on the first call, so code that logs during static
    // initialisation still finds a constructed logger. Callers share this one object, and a change
    // made through the reference reaches them all.
    static Logger s_Logger(std::make_shared<DebugLogHandler>());
    return s_Logger;
}

void Debug::Assert(bool condition)
{
    if (!condition)
        get_logger().Log(LogType::Assert, kAssertionFailedText);
}

void Debug::Assert(bool condition, const ObjectRefBase& context)
{
    if (!condition)
        get_logger().Log(LogType::Assert, kAssertionFailedText, context);
}

void Debug::Assert(bool condition, const FormatArgument& message)
{
    if (!condition)
        get_logger().Log(LogType::Assert, message);
}

void Debug::Assert(bool condition, const FormatArgument& message, const ObjectRefBase& context)
{
    if (!condition)
        get_logger().Log(LogType::Assert, message, context);
}

// The immediate-mode GUI module keeps no developer console: it clears nothing and reports
// the console hidden, so only its presence is asked here.
void Debug::ClearDeveloperConsole()
{
    (void)GetIIMGUI();
}

bool Debug::get_developerConsoleVisible()
{
    return false;
}

void Debug::set_developerConsoleVisible(bool)
{
    (void)GetIIMGUI();
}

bool Debug::get_isDebugBuild()
{
    // A null settings pointer counts as a build that is not a debug build.
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->GetIsDebugBuild();
}

void Debug::OpenConsoleFile()
{
    DeveloperConsole_OpenConsoleFile();
}

void Debug::ResetForTests()
{
    // The logger object stays the same and only its settings are put back, so references taken
    // earlier from get_logger() stay valid.
    Logger& logger = get_logger();
    logger.set_logHandler(std::make_shared<DebugLogHandler>());
    logger.set_logEnabled(true);
    logger.set_filterLogType(LogType::Log);
}

// ---- Line drawing ------------------------------------------------------------------------

void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration, bool depthTest)
{
    INTERNAL_CALL_DrawLine(start, end, color, duration, depthTest);
}
void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration)
{
    DrawLine(start, end, color, duration, true);
}
void Debug::DrawLine(const Vector3& start, const Vector3& end, const Color& color)
{
    DrawLine(start, end, color, 0.0f, true);
}
void Debug::DrawLine(const Vector3& start, const Vector3& end)
{
    DrawLine(start, end, Color::get_white(), 0.0f, true);
}
void Debug::DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration, bool depthTest)
{
    // dir carries length as well as direction: start (1, 0, 0) with dir (0, 2, 0) ends at (1, 2,
    // 0).
    DrawLine(start, start + dir, color, duration, depthTest);
}
void Debug::DrawRay(const Vector3& start, const Vector3& dir, const Color& color, float duration)
{
    DrawRay(start, dir, color, duration, true);
}
void Debug::DrawRay(const Vector3& start, const Vector3& dir, const Color& color)
{
    DrawRay(start, dir, color, 0.0f, true);
}
void Debug::DrawRay(const Vector3& start, const Vector3& dir)
{
    DrawRay(start, dir, Color::get_white(), 0.0f, true);
}
void Debug::INTERNAL_CALL_DrawLine(const Vector3&, const Vector3&, const Color&, float, bool) {}

void Debug::Register()
{
    // Binding takes a function's address as a template argument, which needs a name without
    // overloads; DrawLine is therefore represented by INTERNAL_CALL_DrawLine.
    InternalCallBinder<void>("OrvaneEngine.Debug")
        .Static<&INTERNAL_CALL_DrawLine>("INTERNAL_CALL_DrawLine")
        .Static<&Break>("Break")
        .Static<&DebugBreak>("DebugBreak")
        .Static<&ClearDeveloperConsole>("ClearDeveloperConsole")
        .Static<&get_developerConsoleVisible>("get_developerConsoleVisible")
        .Static<&set_developerConsoleVisible>("set_developerConsoleVisible")
        .Static<&get_isDebugBuild>("get_isDebugBuild")
        .Static<&OpenConsoleFile>("OpenConsoleFile");
}
} // namespace OrvaneEngine
