/*
 * Hooks the global log callbacks for the recorder's lifetime. The hooks are static functions, so
 * entries go to one static list shared by all recorders; constructing one empties it, destroying
 * one does not, and entries stay readable afterwards.
 */
#pragma once
// Test helper: while alive, every log entry is kept with its mode and context object (and not
// printed).
#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <string>
#include <vector>

class AnimationLogRecorder
{
public:
    struct Entry
    {
        std::string message;
        int mode;
        int instanceID;
    };
    AnimationLogRecorder()
    {
        Entries().clear();
        RegisterLogPreprocessor(&Record);
        SetLogEntryHandler(&Quiet);
    }
    ~AnimationLogRecorder()
    {
        RegisterLogPreprocessor(nullptr);
        SetLogEntryHandler(nullptr);
    }
    AnimationLogRecorder(const AnimationLogRecorder&) = delete;
    AnimationLogRecorder& operator=(const AnimationLogRecorder&) = delete;

    static std::vector<Entry>& Entries()
    {
        // Created on first use, so it exists whichever caller asks first.
        static std::vector<Entry> s_Entries;
        return s_Entries;
    }
    static std::vector<std::string> Messages()
    {
        std::vector<std::string> messages;
        for (const Entry& entry : Entries())
            messages.push_back(entry.message);
        return messages;
    }

private:
    static void Record(const char* message, std::string&, std::string&, int, std::string&, int*, int mode,
                       int instanceID)
    {
        // A null message is stored as an empty string, since std::string cannot be built from
        // null.
        Entries().push_back({message != nullptr ? message : "", mode, instanceID});
    }
    // Answering false keeps the entry from being printed; recording has its own hook.
    static bool Quiet(LogType, const char*, va_list) { return false; }
};
