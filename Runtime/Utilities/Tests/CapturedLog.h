#pragma once
// Test helper: while alive, collects the text of every log entry and console line instead
// of printing it.
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>
#include <string>

class CapturedLog
{
public:
    CapturedLog()
    {
        s_Text.clear();
        s_Entries = 0;
        SetLogEntryHandler(&Handler);
    }
    ~CapturedLog() { SetLogEntryHandler(nullptr); }

    const std::string& Text() const { return s_Text; }
    bool Contains(const std::string& piece) const { return s_Text.find(piece) != std::string::npos; }
    size_t Count(const std::string& piece) const
    {
        size_t n = 0;
        for (size_t at = s_Text.find(piece); at != std::string::npos; at = s_Text.find(piece, at + piece.size()))
            ++n;
        return n;
    }
    // Entries and console lines collected so far.
    size_t Entries() const { return s_Entries; }
    void Clear()
    {
        s_Text.clear();
        s_Entries = 0;
    }

private:
    static bool Handler(LogType, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        s_Text += buffer;
        s_Text += '\n';
        ++s_Entries;
        return false;
    }

    static inline std::string s_Text;
    static inline size_t s_Entries = 0;
};
