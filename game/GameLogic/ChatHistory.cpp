#include "game/GameLogic/ChatHistory.h"

#include <algorithm>

namespace GameLogic
{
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
