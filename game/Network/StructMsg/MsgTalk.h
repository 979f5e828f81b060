// The chat message: the hero's chat lines with their send checks.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>
#include <string>

namespace Network::StructMsg
{
class MsgTalk : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1004;
    static constexpr uint16_t kPrivateChannel = 2001;
    static constexpr uint16_t kOfflineChannel = 2110;
    // GB bytes a chat line may not reach.
    static constexpr size_t kMaxTextBytes = 101;

    enum SendResult
    {
        Sent = 0,
        TooLong = 1,
        Forbidden = 2,
        EmptyText = 3,
        NoReceiver = 4,
        ReceiverIsHero = 5,
    };

    static int SendMsg(uint16_t channel, const std::string& sender, const std::string& receiver,
                       const std::string& text);
};
} // namespace Network::StructMsg
