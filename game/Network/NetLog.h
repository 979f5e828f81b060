// The network client's log lines: the game's log with the three levels the client uses.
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

// Replaces the game's log sink; information lines of the other classes arrive as debug lines.
void SetNetLogSink(NetLogSink sink);
void NetLog(NetLogLevel level, const std::string& text);
} // namespace Network
