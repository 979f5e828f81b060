#include "game/Global/GameLog.h"

#include "game/Global/LogModule.h"

#include <mutex>

namespace
{
// The connect thread logs too, so the sink is guarded.
std::mutex s_SinkLock;
GameLogSink s_Sink;
} // namespace

void SetGameLogSink(GameLogSink sink)
{
    std::lock_guard<std::mutex> lock(s_SinkLock);
    s_Sink = std::move(sink);
}

void GameLog(GameLogLevel level, const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(s_SinkLock);
        if (s_Sink)
        {
            s_Sink(level, text);
            return;
        }
    }
    // The text is an argument, never a format: these lines carry outside texts.
    switch (level)
    {
    case GameLogLevel::Debug:
        LogModule::LogDebug("{0}", text);
        break;
    case GameLogLevel::Info:
        LogModule::Info("{0}", text);
        break;
    case GameLogLevel::Warning:
        LogModule::Warn("{0}", text);
        break;
    case GameLogLevel::Error:
        LogModule::Error("{0}", text);
        break;
    }
}

void NotifyGameLogSink(GameLogLevel level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_SinkLock);
    if (s_Sink)
        s_Sink(level, text);
}
