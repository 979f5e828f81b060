#pragma once
// The native library's log: one line per entry, appended to dated files in the folder the
// behaviours push ("CppError_<date>.log", "CppWarn_<date>.log", "CppLog_<date>.log"). Outside
// debug builds and the editor only errors and warnings are written. Entries never carry a
// session, a device serial, a phone number or a key piece.
#include <cstdarg>
#include <string>

namespace LogicCpp
{

class LogModule
{
public:
    enum LogLevel
    {
        Log = 0,
        Err = 1,
        Warn = 2,
        Info = 3,
        Debug = 4,
        Trace = 5,
    };

    void SetLogFilePath(const std::string& folder);
    const std::string& GetLogFilePath() const { return m_Folder; }
    bool IsEnableLog(int level) const;

    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void LogDebug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void GenAndSaveLog(int level, const char* format, va_list arguments);
    static void SaveToFileEnd(const char* path, const char* text);

private:
    std::string m_Folder;
    char m_Message[1024] = {};
    char m_Path[512] = {};
    char m_Line[1152] = {};
};

} // namespace LogicCpp
