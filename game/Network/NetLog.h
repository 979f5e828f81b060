// The network client's log lines. The game links no engine yet, so the lines go to a sink that
// the owner (or a test) may replace; by default they go to stderr.
#pragma once

#include <functional>
#include <string>

namespace Network
{
enum class NetLogLevel
{
    Debug,
    Warning,
    Error
};

using NetLogSink = std::function<void(NetLogLevel, const std::string&)>;

void SetNetLogSink(NetLogSink sink);
void NetLog(NetLogLevel level, const std::string& text);
} // namespace Network
