#include "game/Global/LogModule.h"

#include "game/Global/GameLog.h"

void LogModule::LogDebug(const std::string& text)
{
    GameLog(GameLogLevel::Debug, text);
}

void LogModule::Warn(const std::string& text)
{
    GameLog(GameLogLevel::Warning, text);
}

void LogModule::Error(const std::string& text)
{
    GameLog(GameLogLevel::Error, text);
}
