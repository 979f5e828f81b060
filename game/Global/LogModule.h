// The behaviours' managed log: level lines over the game's log sink.
#pragma once

#include <string>

class LogModule
{
public:
    static void LogDebug(const std::string& text);
    static void Warn(const std::string& text);
    static void Error(const std::string& text);
};
