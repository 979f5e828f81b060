#include "game/GameLogic/ChatHistory.h"

#include <algorithm>

namespace GameLogic
{
void ChatHistory::GameInit()
{
    for (const int channel : {0, 1, 3, 4, 5, 6, 7})
        m_ChannelLimits[channel] = kHistoryLimit;
}

void ChatHistory::ClearUnPostPigeonMsg()
{
    std::erase_if(m_Items, [](const ChatHistoryItem& i)
                  { return i.ChannelType == ChatHistoryItem::kWorldChannel && i.IsUnPost; });
}

void ChatHistory::ClearWorldChannelMsg()
{
    std::erase_if(m_Items, [](const ChatHistoryItem& i) { return i.ChannelType == ChatHistoryItem::kWorldChannel; });
}
} // namespace GameLogic
