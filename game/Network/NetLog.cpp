/*
 * Translates between the client's three log levels and the game log's four, for lines going out
 * and for lines handed to a sink.
 */
#include "game/Network/NetLog.h"

#include "game/Global/GameLog.h"

namespace Network
{
void SetNetLogSink(NetLogSink sink)
{
    if (!sink)
    {
        // An empty sink must not be wrapped: calling it would throw std::bad_function_call.
        SetGameLogSink(nullptr);
        return;
    }
    SetGameLogSink(
        [sink = std::move(sink)](GameLogLevel level, const std::string& text)
        {
            switch (level)
            {
            case GameLogLevel::Debug:
            case GameLogLevel::Info:
                sink(NetLogLevel::Debug, text);
                break;
            case GameLogLevel::Warning:
                sink(NetLogLevel::Warning, text);
                break;
            case GameLogLevel::Error:
                sink(NetLogLevel::Error, text);
                break;
            }
        });
}

void NetLog(NetLogLevel level, const std::string& text)
{
    // Indexed by NetLogLevel, so the order must match that enum.
    static const GameLogLevel kLevels[] = {GameLogLevel::Debug, GameLogLevel::Warning, GameLogLevel::Error};
    GameLog(kLevels[static_cast<int>(level)], text);
}
} // namespace Network
