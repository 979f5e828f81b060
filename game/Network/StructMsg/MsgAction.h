// The action message: the requests that the login and the other handlers send.
#pragma once

#include "game/Network/StructMsg/StructMsgBase.h"

#include <cstdint>

namespace Network::StructMsg
{
class MsgAction : public StructMsgBase
{
public:
    static constexpr int16_t kId = 1010;
    static void SendMsg(uint32_t userId, uint16_t action, uint16_t direction, uint32_t timeStamp, uint32_t target);
};
} // namespace Network::StructMsg
