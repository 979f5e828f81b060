#pragma once
// Test helper: while alive, every log entry and console line is kept (and not printed).
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

class LogRecorderGLES
{
public:
    LogRecorderGLES()
    {
        Lines().clear();
        SetLogEntryHandler(&Record);
    }
    ~LogRecorderGLES() { SetLogEntryHandler(nullptr); }
    LogRecorderGLES(const LogRecorderGLES&) = delete;
    LogRecorderGLES& operator=(const LogRecorderGLES&) = delete;

    const std::vector<std::string>& lines() const { return Lines(); }
    // How many kept lines contain the text.
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

private:
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    static bool Record(LogType, const char* format, va_list args)
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        Lines().push_back(text);
        return false;
    }
};
