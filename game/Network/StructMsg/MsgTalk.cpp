#include "game/Network/StructMsg/MsgTalk.h"

#include "GameMessages.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/DateTimeEx.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"

namespace Network::StructMsg
{
namespace
{
constexpr uint32_t kTalkStyle = 64;
constexpr const char* kNoReceiver = "ALL";
// The chat windows' link marks: a typed one would forge a link in every reader's window.
constexpr const char* kForbiddenTalkMarks[] = {"<#", "#>"};

bool HasForbiddenTalkMark(const std::string& text)
{
    for (const char* mark : kForbiddenTalkMarks)
    {
        if (text.find(mark) != std::string::npos)
            return true;
    }
    return false;
}
} // namespace

int MsgTalk::SendMsg(uint16_t channel, const std::string& sender, const std::string& receiver, const std::string& text)
{
    if (text.empty())
        return EmptyText;
    if (channel == kPrivateChannel && receiver.empty())
        return NoReceiver;
    if (channel == kPrivateChannel && receiver == Hero().HeroName)
        return ReceiverIsHero;

    CppMsg::CppMsgTalk msg;
    msg.unTxtAttribute = channel;
    msg.unTxtStyle = kTalkStyle;
    msg.dwTime = static_cast<uint32_t>(DateTimeEx::GetCreatetime());
    const std::string gbText = EncodeGbText(text);
    msg.szBufs = {EncodeGbText(sender), EncodeGbText(receiver.empty() ? kNoReceiver : receiver), std::string(), gbText};
    if (gbText.size() >= kMaxTextBytes)
    {
        LogModule::LogDebug("chat line refused: too long");
        return TooLong;
    }
    if (HasForbiddenTalkMark(text))
    {
        LogModule::LogDebug("chat line refused: forbidden text");
        return Forbidden;
    }
    SendStructMsg(msg, kId);
    if (channel == kPrivateChannel)
    {
        auto* chat = Singleton<GameLogic::ChatLogic>::Instance();
        chat->LastTalkTarget = receiver;
        chat->LasttTalkMsg = text;
    }
    return Sent;
}
} // namespace Network::StructMsg
