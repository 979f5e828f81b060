// The log lines of the game's own classes. The game links no engine yet, so the lines go to a
// sink that the owner (or a test) may replace; by default they go to stderr.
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
