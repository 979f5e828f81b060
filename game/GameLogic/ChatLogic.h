// The chat state the message handlers share: the last private talk, kept so that it can be
// sent again as an offline message when the receiver turns out to be away.
#pragma once

#include <string>

namespace GameLogic
{
class ChatLogic
{
public:
    std::string LastTalkTarget;
    std::string LasttTalkMsg;
};
} // namespace GameLogic
