#include "game/Global/GameLog.h"

#include <cstdio>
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
    std::lock_guard<std::mutex> lock(s_SinkLock);
    if (s_Sink)
    {
        s_Sink(level, text);
        return;
    }
    static const char* const kNames[] = {"debug", "info", "warning", "error"};
    std::fprintf(stderr, "[game %s] %s\n", kNames[static_cast<int>(level)], text.c_str());
}
