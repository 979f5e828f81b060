#include "scripting-api/Debug.h"

#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/DebugLogHandler.h"

namespace OrvaneEngine
{
Logger& Debug::get_logger()
{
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
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->GetIsDebugBuild();
}

void Debug::OpenConsoleFile()
{
    DeveloperConsole_OpenConsoleFile();
}

void Debug::ResetForTests()
{
    Logger& logger = get_logger();
    logger.set_logHandler(std::make_shared<DebugLogHandler>());
    logger.set_logEnabled(true);
    logger.set_filterLogType(LogType::Log);
}
} // namespace OrvaneEngine
