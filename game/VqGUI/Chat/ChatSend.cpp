/*
 * Takes a typed line through checks, address split, talk message and history record, in that
 * order, and each failed step returns before the next. The record is filed only after SendMsg
 * reports Sent, so a refused text never appears in the history as the hero's own message.
 */
#include "game/VqGUI/Chat/ChatSend.h"

#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/VqGUI/Chat/ChatRules.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace VqGUI::Chat
{
namespace
{
void Tip(const std::string& text)
{
    VqGUI::CommonDlg::GuiCommonDlg::ShowTip2(text, kTipSeconds);
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool HasLegion(GameLogic::GameManager& game)
{
    // Syndicate data without attributes counts as no legion, just like id 0.
    const auto& attributes = game.GetSyndicateData().m_AttrInfo;
    return attributes && attributes->idSyndicate != 0;
}
} // namespace

ChatSendResult SendChatInput(int shownChannel, int sendChannel, const std::string& input)
{
    ChatSendResult result;
    std::string text = Trimmed(input);
    // Tests the whole line, address included. "@[Bob]:" passes, and its empty message goes on to
    // SendMsg.
    if (const auto refused = RefuseBeforeSend(text))
    {
        Tip(*refused);
        return result;
    }
    if (const auto address = SplitPrivateAddress(text))
    {
        result.receiver = address->receiver;
        text = address->message;
    }
    GameLogic::GameManager& game = *Singleton<GameLogic::GameManager>::Instance();
    // Depends on the channel shown, not on the one sent into.
    if (shownChannel == GameLogic::ChatLogic::Legion && !HasLegion(game))
    {
        Tip(kTipNoLegion);
        return result;
    }
    const std::string& hero = game.GetHeroData().HeroName;
    const int code = Network::StructMsg::MsgTalk::SendMsg(
        static_cast<uint16_t>(GameLogic::ChatLogic::GetSvrChannelByClientChannel(sendChannel)), hero, result.receiver,
        text);
    if (code != Network::StructMsg::MsgTalk::Sent)
    {
        // A code without a tip still ends the send as unsent.
        if (const auto tip = TipOfSendResult(code))
            Tip(*tip);
        return result;
    }
    auto record = std::make_shared<GameLogic::ChatHistoryItem>();
    record->AccountPlayerName = hero;
    record->SenderName = hero;
    record->ChannelType = sendChannel;
    record->ReceiverName = result.receiver;
    record->TimeTick = DateTimeEx::GetCreatetime();
    // `text` no longer holds the address; the receiver stands in ReceiverName.
    record->ParseText(text);
    Singleton<GameLogic::ChatHistory>::Instance()->AddChatHistoryItem(record);
    result.sent = true;
    return result;
}
} // namespace VqGUI::Chat
