// The chat state the message handlers share: the last private talk, kept so that it can be
// sent again as an offline message when the receiver turns out to be away; the client channel
// of a server channel; and the events of a received chat record.
#pragma once

#include <cstdint>
#include <string>

namespace GameLogic
{
class ChatHistoryItem;

class ChatLogic
{
public:
    // Client channels by number.
    enum ChannelType : int32_t
    {
        System = 1,
        World = 3,
        Talk = 4,
        Private = 5,
        Legion = 6,
        Other = 7,
    };

    std::string LastTalkTarget;
    std::string LasttTalkMsg;

    static int32_t GetClientChannelBySvrChannel(uint32_t serverChannel);
    // 0 for a client channel no server channel carries.
    static int32_t GetSvrChannelByClientChannel(int32_t channel);
    // Event 26 for a private record, then event 27.
    void RecChatMsg(const ChatHistoryItem& item);
};
} // namespace GameLogic
