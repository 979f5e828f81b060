#include "game/Network/StructMsg/MsgAction2.h"

#include "GameMessages.h"
#include "game/GameLogic/HeroData.h"
#include "game/Global/MessageHelper.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"

namespace Network::StructMsg
{
namespace
{
constexpr const char* kSoulFedText = "The soul has been fed.";

void SendAction2Request(uint16_t action, uint16_t posX = 0, uint32_t target = 0)
{
    CppMsg::CppMsgAction2 msg;
    msg.usAction = action;
    msg.usPosX = posX;
    msg.idTarget = target;
    msg.usDir = 0;
    SendStructMsg(msg, MsgAction2::kId);
}
} // namespace

void MsgAction2::RegisterHandler()
{
    RegisterStructHandler<CppMsg::CppMsgAction2, &MsgAction2::HandleStructMsg>(kId);
}

void MsgAction2::QueryBestBattle()
{
    SendAction2Request(kBestBattle);
}

void MsgAction2::QueryAssetsFreeze()
{
    SendAction2Request(kAssetsFreeze);
}

void MsgAction2::FeedSoulByEmoney(uint16_t a, uint32_t b)
{
    SendAction2Request(kFeedSoul, a, b);
}

void MsgAction2::HandleStructMsg(std::shared_ptr<CppMsg::CppMsgAction2> msg)
{
    if (!msg)
        return;
    switch (msg->usAction)
    {
    case kBestBattle:
        Hero().m_BestBattleLev = static_cast<int32_t>(msg->dwData);
        RaisePlayerWindow(5);
        break;
    case kPigeonTokenTimes:
        // Wrapping unsigned arithmetic: a count above the allowance gives a negative number.
        Hero().m_PigeonSend.SetPigeonTimesByToken(
            static_cast<int32_t>(static_cast<uint32_t>(kPigeonTokenAllowance) - msg->dwData));
        MessageHelper::Broadcast<int>(MessageName::MessageComposerAction, 0);
        break;
    case kFeedSoul:
        if (msg->usPosy == 1)
            ZQ::ADD_MSG(std::string(kSoulFedText));
        break;
    default:
        break;
    }
}
} // namespace Network::StructMsg
