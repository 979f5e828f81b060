#include "game/GameLogic/ChatLogic.h"

#include "game/GameLogic/ChatHistory.h"
#include "game/Global/MessageHelper.h"

namespace GameLogic
{
int32_t ChatLogic::GetClientChannelBySvrChannel(uint32_t serverChannel)
{
    switch (serverChannel)
    {
    case 2001:
    case 2110:
        return Private;
    case 2004:
        return Legion;
    case 2005:
        return System;
    case 2009:
        return Talk;
    default:
        return Other;
    }
}

int32_t ChatLogic::GetSvrChannelByClientChannel(int32_t channel)
{
    switch (channel)
    {
    case System:
        return 2005;
    case Talk:
        return 2009;
    case Private:
        return 2001;
    case Legion:
        return 2004;
    default:
        return 0;
    }
}

void ChatLogic::RecChatMsg(const ChatHistoryItem& item)
{
    if (item.ChannelType == Private)
        MessageHelper::Broadcast<>(MessageName::PrivateChatRecorded);
    MessageHelper::Broadcast<>(MessageName::NormalChannelChatRecorded);
}
} // namespace GameLogic
