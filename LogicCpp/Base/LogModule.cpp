#include "LogicCpp/Base/LogModule.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/Base/BaseFunc.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Platform/Ios/PlatFormDiff.h"

#include <cstdio>
#include <cstring>

namespace LogicCpp
{

namespace
{
const char* LevelWord(int level)
{
    static const char* const kWords[] = {"Log", "Error", "Warn", "Info", "debug", "trace"};
    return level >= 0 && level <= 5 ? kWords[level] : "Log";
}

const char* LevelFileKind(int level)
{
    if (level == LogModule::Err)
        return "CppError";
    if (level == LogModule::Warn)
        return "CppWarn";
    return "CppLog";
}
} // namespace

void LogModule::SetLogFilePath(const std::string& folder)
{
    // Texts end at their first zero byte, as on the managed side.
    m_Folder.assign(folder.c_str());
}

bool LogModule::IsEnableLog(int level) const
{
    AppManager* app = Singleton<AppManager>::Instance();
    if (app->IsOrvaneEditor() || app->IsDebugBuilder())
        return true;
    return level == Err || level == Warn;
}

void LogModule::Error(const char* format, ...)
{
    if (!IsEnableLog(Err))
        return;
    va_list arguments;
    va_start(arguments, format);
    GenAndSaveLog(Err, format, arguments);
    va_end(arguments);
}

void LogModule::LogDebug(const char* format, ...)
{
    if (!IsEnableLog(Debug))
        return;
    va_list arguments;
    va_start(arguments, format);
    GenAndSaveLog(Debug, format, arguments);
    va_end(arguments);
}

void LogModule::GenAndSaveLog(int level, const char* format, va_list arguments)
{
    memset(m_Message, 0, sizeof(m_Message));
    PlatFormDiff::diff_vsprintf(m_Message, sizeof(m_Message), format, arguments);
    // One line per entry: a line break inside a message would forge a second entry.
    for (char& c : m_Message)
    {
        if (c == '\n' || c == '\r')
            c = ' ';
    }

    // One clock reading per entry: a line written at midnight goes to the file of its own date.
    time_t now = ReadWallClock();
    memset(m_Path, 0, sizeof(m_Path));
    std::string date = GetTimeStr(now, "%Y%m%d");
    int pathLength =
        snprintf(m_Path, sizeof(m_Path), "%s/%s_%s.log", m_Folder.c_str(), LevelFileKind(level), date.c_str());
    // A folder too long for the path area would name another file; the entry is dropped.
    if (pathLength < 0 || static_cast<size_t>(pathLength) >= sizeof(m_Path))
        return;

    memset(m_Line, 0, sizeof(m_Line));
    std::string time = GetTimeStr(now, "%H:%M:%S.000");
    PlatFormDiff::diff_sprintf(m_Line, sizeof(m_Line), "[%s:%s]:%s\n", LevelWord(level), time.c_str(), m_Message);
    SaveToFileEnd(m_Path, m_Line);
}

void LogModule::SaveToFileEnd(const char* path, const char* text)
{
    FILE* file = nullptr;
    if (PlatFormDiff::diff_fopen(&file, path, "a+") != 0)
        return;
    fseek(file, 0, SEEK_END);
    fputs(text, file);
    fclose(file);
}

} // namespace LogicCpp
