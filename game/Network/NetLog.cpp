#include "game/Network/NetLog.h"

#include <cstdio>
#include <mutex>

namespace Network
{
namespace
{
std::mutex s_SinkLock;
NetLogSink s_Sink;
} // namespace

void SetNetLogSink(NetLogSink sink)
{
    std::lock_guard<std::mutex> lock(s_SinkLock);
    s_Sink = std::move(sink);
}

void NetLog(NetLogLevel level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_SinkLock);
    if (s_Sink)
    {
        s_Sink(level, text);
        return;
    }
    static const char* const kNames[] = {"debug", "warning", "error"};
    std::fprintf(stderr, "[net %s] %s\n", kNames[static_cast<int>(level)], text.c_str());
}
} // namespace Network
