#include "game/Network/StructMsg/MsgMessageList.h"

#include "GameMessages.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/PigeonText.h"

namespace Network::StructMsg
{
void MsgMessageList::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgMessageList, &MsgMessageList::HandleStructMsg>(kId);
}

void MsgMessageList::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgMessageList> msg)
{
    if (!msg)
        return;
    LogModule::LogDebug("pigeon message page received");
    GameLogic::ChatHistory& history = *Singleton<GameLogic::ChatHistory>::Instance();
    if (msg->usAmount == 0)
    {
        history.ClearUnPostPigeonMsg();
        return;
    }
    if (msg->usIndex == 0)
        history.ClearUnPostPigeonMsg();
    for (size_t i = 0; i < msg->tMessages.size(); ++i)
    {
        const auto& entry = msg->tMessages[i];
        if (!entry)
            continue;
        uint64_t sender = 0;
        std::string body;
        if (!ParsePigeonText(DecodeGbText(entry->szWords), sender, body))
        {
            LogModule::LogDebug("pigeon page entry " + std::to_string(i) + " skipped: no sender id");
            continue;
        }
        GameLogic::ChatHistoryItem item;
        item.AccountPlayerName = Hero().HeroName;
        item.ChannelType = GameLogic::ChatHistoryItem::kWorldChannel;
        item.SenderName = DecodeGbText(entry->szName);
        item.IsUnPost = true;
        item.Cost = static_cast<uint32_t>(entry->nAddition);
        item.SenderGuid = sender;
        item.ParseText(body);
        history.AddChatHistoryItem(item);
    }
    MessageHelper::Broadcast<uint16_t>(MessageName::MessageListReceived, static_cast<uint16_t>(msg->nPageNo));
}
} // namespace Network::StructMsg
