// The log lines of the game's own classes. They go through the managed log (LogModule) unless
// an observer (a test, a fuzz target) installed a sink, which then takes them instead. The
// managed log also shows the sink every entry it writes.
#pragma once

#include <functional>
#include <string>

enum class GameLogLevel
{
    Debug,
    Info,
    Warning,
    Error
};

using GameLogSink = std::function<void(GameLogLevel, const std::string&)>;

void SetGameLogSink(GameLogSink sink);
void GameLog(GameLogLevel level, const std::string& text);
// Called by the managed log for each entry it writes; nothing without a sink.
void NotifyGameLogSink(GameLogLevel level, const std::string& text);
